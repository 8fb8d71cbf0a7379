#pragma once

namespace velmo::core {
class Router;
}

namespace velmo::organisation {

// The settings screens of the shop's structure (today: counters).
void registerOrganisationModule(core::Router &router);

} // namespace velmo::organisation
