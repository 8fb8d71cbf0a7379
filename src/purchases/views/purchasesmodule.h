#pragma once

namespace velmo::core {
class Router;
}

namespace velmo::purchases {

// The purchases screens (today: the suppliers' register with each supplier's account).
void registerPurchasesModule(core::Router &router);

} // namespace velmo::purchases
