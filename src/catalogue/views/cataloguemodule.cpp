#include "catalogue/views/cataloguemodule.h"

#include "catalogue/views/categoryroutes.h"
#include "catalogue/views/productroutes.h"

namespace velmo::catalogue {

void registerCatalogueModule(core::Router &router) {
    registerCategoryRoutes(router);
    registerProductRoutes(router);
}

} // namespace velmo::catalogue
