#pragma once

namespace velmo::core {
class Router;
}

namespace velmo::catalogue {

// /dashboard/categories/all, /add-new-category, /view/:id and /edit/:id.
void registerCategoryRoutes(core::Router &router);

} // namespace velmo::catalogue
