#include "organisation/views/organisationmodule.h"

#include "core/appservices.h"
#include "core/shell/permissions.h"
#include "core/shell/routes.h"
#include "core/shell/views/shellmodule.h"
#include "core/views/router.h"
#include "organisation/counteradminservice.h"
#include "organisation/views/counterlistview.h"

namespace velmo::organisation {

void registerOrganisationModule(core::Router &router) {
    core::Router *r = &router;
    core::Router::Route counters = core::shellRoute(
        core::DASHBOARD_ROUTES::SETTINGS::TERMINALS, [r](const core::RouteMatch &) -> QWidget * {
            // The service lives as long as the view that uses it.
            auto *service = new CounterAdminService(core::services().api, core::services().auth);
            auto *view = new CounterListView(service, core::services().auth, core::services().context);
            service->setParent(view);
            QObject::connect(view, &CounterListView::navigateRequested, r, &core::Router::navigate);
            return view;
        });
    // Signed in is enough: the first counter of a branch is added before any counter can be chosen.
    counters.authGuard = false;
    counters.loginGuard = true;
    counters.data.insert(QStringLiteral("permission"),
                         QStringList{core::PERMISSIONS::VIEW_TERMINALS, QStringLiteral("view_counters")});
    router.setRoute(counters);
}

} // namespace velmo::organisation
