#pragma once

#include "core/environment.h"

namespace velmo::core {
class ClientApp;
}

namespace velmo::host {

// `--screenshot ROUTE FILE.png`: signs in (in demo mode, as the demo owner), opens ROUTE, waits
// until the network is quiet, renders the window to FILE.png and exits.
void takeScreenshot(core::ClientApp *client, const core::Environment &env);

} // namespace velmo::host
