/*
 * Registers the suppliers' screens from their single definition, with a factory that builds a
 * SupplierService on the app-wide API client and auth service, and hands the report launcher
 * along.
 */
#include "purchases/views/purchasesmodule.h"

#include "core/appservices.h"
#include "core/widgets/views/resourcescreens.h"
#include "purchases/supplierfields.h"
#include "purchases/supplierservice.h"
#include "reporting/views/reportlauncher.h"

namespace velmo::purchases {

void registerPurchasesModule(core::Router &router) {
    widgets::registerResourceScreens(
        router, supplierDefinition(),
        [] { return new SupplierService(core::services().api, core::services().auth); },
        {&reporting::launchReport});
}

} // namespace velmo::purchases
