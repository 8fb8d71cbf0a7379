#include "sales/views/salesmodule.h"

#include "sales/views/posview.h"
#include "sales/views/salesdocsroutes.h"

namespace velmo::sales {

void registerSalesModule(core::Router &router) {
    registerPosRoutes(router);
    registerSalesDocsRoutes(router);
}

} // namespace velmo::sales
