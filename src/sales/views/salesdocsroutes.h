#pragma once

namespace velmo::core {
class Router;
}

namespace velmo::sales {

// /dashboard/sales: the sales history (also the empty path), a bill, the return screen (new, for a
// bill or an item, edit and view), the returns list, a return and the sold items.
void registerSalesDocsRoutes(core::Router &router);

} // namespace velmo::sales
