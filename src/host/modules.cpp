#include "host/modules.h"

#include "catalogue/views/cataloguemodule.h"
#include "core/shell/views/shellmodule.h"
#include "core/views/clientapp.h"
#include "customers/views/customersmodule.h"
#include "inventory/views/inventorymodule.h"
#include "organisation/views/organisationmodule.h"
#include "printing/views/printingmodule.h"
#include "purchases/views/purchasesmodule.h"
#include "sales/views/salesmodule.h"

namespace velmo::host {

void registerModules() {
    // One line a module: its views/<module>module.cpp registers every route it has.
    // The shell comes first: it lays out the route tree that modules then fill with their views.
    core::ClientApp::addRegistrar(&core::registerShell);
    core::ClientApp::addRegistrar(&catalogue::registerCatalogueModule);
    core::ClientApp::addRegistrar(&printing::registerPrintingModule);
    core::ClientApp::addRegistrar(&sales::registerSalesModule);
    core::ClientApp::addRegistrar(&inventory::registerInventoryModule);
    core::ClientApp::addRegistrar(&organisation::registerOrganisationModule);
    core::ClientApp::addRegistrar(&customers::registerCustomersModule);
    core::ClientApp::addRegistrar(&purchases::registerPurchasesModule);
}

} // namespace velmo::host
