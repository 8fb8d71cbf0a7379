#pragma once

namespace velmo::core {
class Router;
}

namespace velmo::inventory {

// /dashboard/inventory (the stock hub's first tab) and /dashboard/inventory/all: the stock list.
void registerInventoryModule(core::Router &router);

} // namespace velmo::inventory
