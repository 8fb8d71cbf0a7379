#include "printing/views/printingmodule.h"

#include "core/shell/routes.h"
#include "core/shell/views/shellmodule.h"
#include "core/views/router.h"
#include "printing/views/scheduleregisterprintview.h"

namespace velmo::printing {

void registerPrintingModule(core::Router &router) {
    core::Router::Route route = core::shellRoute(
        core::DASHBOARD_ROUTES::PRINT_SCHEDULE_REGISTER, [&router](const core::RouteMatch &) -> QWidget * {
            auto *view = new ScheduleRegisterPrintView();
            // The page is a view of the one window: leaving it goes back rather than closing the
            // program.
            QObject::connect(view, &ScheduleRegisterPrintView::closeRequested, &router,
                             [&router] { router.back(); });
            return view;
        });
    // Signed in is enough: the register prints for whoever opened it from the counter.
    route.authGuard = false;
    route.loginGuard = true;
    router.setRoute(route);
}

} // namespace velmo::printing
