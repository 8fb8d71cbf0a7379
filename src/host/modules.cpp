#include "host/modules.h"

#include "core/views/clientapp.h"

namespace velmo::host {

void registerModules()
{
    // Feature modules add one line each: core::ClientApp::addRegistrar(&module::registerRoutes);
}

} // namespace velmo::host
