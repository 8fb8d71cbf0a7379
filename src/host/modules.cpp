#include "host/modules.h"

#include "catalogue/views/categoryroutes.h"
#include "core/views/clientapp.h"

namespace velmo::host {

void registerModules()
{
    // Feature modules add one line each: core::ClientApp::addRegistrar(&module::registerRoutes);
    core::ClientApp::addRegistrar(&catalogue::registerCategoryRoutes);
}

} // namespace velmo::host
