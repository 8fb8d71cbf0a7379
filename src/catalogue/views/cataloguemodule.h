#pragma once

namespace velmo::core {
class Router;
}

namespace velmo::catalogue {

// Every route of the catalogue: categories and products, and the header's catalogue sync bar.
void registerCatalogueModule(core::Router &router);

} // namespace velmo::catalogue
