#include "inventory/views/inventorymodule.h"

#include "core/appservices.h"
#include "core/shell/permissions.h"
#include "core/shell/routes.h"
#include "core/shell/views/shellmodule.h"
#include "core/views/router.h"
#include "inventory/inventoryservice.h"
#include "inventory/views/stocklistview.h"

namespace velmo::inventory {

void registerInventoryModule(core::Router &router) {
    // The area's root opens its first view, as the stock hub's "Stock List" tab expects.
    core::Router::Route home;
    home.pattern = core::DASHBOARD_ROUTES::INVENTORY::ROOT;
    home.redirectTo = core::DASHBOARD_ROUTES::INVENTORY::ALL;
    router.setRoute(home);

    core::Router *r = &router;
    core::Router::Route list =
        core::shellRoute(core::DASHBOARD_ROUTES::INVENTORY::ALL, [r](const core::RouteMatch &) -> QWidget * {
            // The service lives as long as the view that uses it.
            auto *service = new InventoryService(core::services().api);
            auto *view = new StockListView(service, core::services().auth);
            service->setParent(view);
            QObject::connect(view, &StockListView::navigateRequested, r, &core::Router::navigate);
            return view;
        });
    list.data.insert(QStringLiteral("permission"), core::PERMISSIONS::VIEW_STOCK_LIST);
    router.setRoute(list);
}

} // namespace velmo::inventory
