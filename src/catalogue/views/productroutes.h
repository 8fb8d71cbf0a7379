#pragma once

namespace velmo::core {
class Router;
}

namespace velmo::catalogue {

// /dashboard/products: the list (also the empty path), add-new-product, edit/:id, correction/:id
// and view/:id; and the header's catalogue sync bar.
void registerProductRoutes(core::Router &router);

} // namespace velmo::catalogue
