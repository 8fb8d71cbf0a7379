#pragma once

namespace velmo::core {
class Router;
}

namespace velmo::customers {

// The customers and prescribers screens (today: the doctors' register).
void registerCustomersModule(core::Router &router);

} // namespace velmo::customers
