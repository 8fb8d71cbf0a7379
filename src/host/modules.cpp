#include "host/modules.h"

#include "catalogue/views/categoryroutes.h"
#include "catalogue/views/productroutes.h"
#include "core/shell/views/shellmodule.h"
#include "core/views/clientapp.h"
#include "inventory/views/inventoryroutes.h"
#include "organisation/views/organisationroutes.h"
#include "printing/views/scheduleregisterprintview.h"
#include "sales/views/posview.h"
#include "sales/views/salesdocsroutes.h"

namespace velmo::host {

void registerModules() {
    // Feature modules add one line each: core::ClientApp::addRegistrar(&module::registerRoutes);
    // The shell comes first: it lays out the route tree that modules then fill with their views.
    core::ClientApp::addRegistrar(&core::registerShell);
    core::ClientApp::addRegistrar(&catalogue::registerCategoryRoutes);
    core::ClientApp::addRegistrar(&catalogue::registerProductRoutes);
    core::ClientApp::addRegistrar(&printing::registerRoutes);
    core::ClientApp::addRegistrar(&sales::registerPosRoutes);
    core::ClientApp::addRegistrar(&sales::registerSalesDocsRoutes);
    core::ClientApp::addRegistrar(&inventory::registerInventoryRoutes);
    core::ClientApp::addRegistrar(&organisation::registerOrganisationRoutes);
}

} // namespace velmo::host
