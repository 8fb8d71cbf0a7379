#pragma once

namespace velmo::core {
class Router;
}

namespace velmo::sales {

// Every route of sales: the counter (/pos) and the sales area (bills, returns, sold items).
void registerSalesModule(core::Router &router);

} // namespace velmo::sales
