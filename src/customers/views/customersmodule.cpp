/*
 * Registers the customer and doctor screens with the router and adds a separate route for a
 * customer's ledger statement. Customer screens get the report launcher and a credit tab. A panel
 * on that tab reloads the profile after a receipt and opens the ledger route for its statement.
 * Doctor screens get only the report launcher. Each screen or route builds its own service
 * objects, which are owned by a view.
 */
#include "customers/views/customersmodule.h"

#include "core/appservices.h"
#include "core/shell/routes.h"
#include "core/shell/views/shellmodule.h"
#include "core/widgets/views/resourcescreens.h"
#include "customers/customerfields.h"
#include "customers/customerledgerservice.h"
#include "customers/customerservice.h"
#include "customers/doctorfields.h"
#include "customers/doctorservice.h"
#include "customers/views/creditpanel.h"
#include "customers/views/customerledgerview.h"
#include "reporting/views/reportlauncher.h"

namespace velmo::customers {

namespace {

// The profile's "Credit & Receipts" tab: a receipt recorded there loads the profile again, and the
// statement opens the customer's ledger.
void addCreditTab(widgets::ResourceDetailView *view) {
    // Created once for each detail view and owned by it, so every panel this tab builds shares
    // these two services.
    auto *customers = new CustomerService(core::services().api, core::services().auth, view);
    auto *ledger = new CustomerLedgerService(core::services().api, view);
    view->addRecordTab(
        QStringLiteral("Credit & Receipts"),
        [view, customers, ledger](const QJsonObject &record, QWidget *parent) -> QWidget * {
            auto *panel = new CreditPanel(record, customers, ledger, parent);
            // A recorded receipt reloads the whole profile view; a statement request navigates to
            // the ledger route with the customer's id.
            QObject::connect(panel, &CreditPanel::receiptRecorded, view, &widgets::DetailPage::reload);
            QObject::connect(panel, &CreditPanel::statementRequested, view, [view](const QString &id) {
                Q_EMIT view->navigateRequested(
                    core::routePath(core::DASHBOARD_ROUTES::FINANCE::CUSTOMER_LEDGER, id));
            });
            return panel;
        });
}

} // namespace

void registerCustomersModule(core::Router &router) {
    widgets::registerResourceScreens(
        router, customerDefinition(),
        [] { return new CustomerService(core::services().api, core::services().auth); },
        {&reporting::launchReport, &addCreditTab});
    // The router is captured by pointer so each ledger view's back signal can be wired to it; the
    // router must outlive those views.
    core::Router *r = &router;
    core::Router::Route ledger = core::shellRoute(
        core::routePattern(core::DASHBOARD_ROUTES::FINANCE::CUSTOMER_LEDGER),
        [r](const core::RouteMatch &match) -> QWidget * {
            auto *customers = new CustomerService(core::services().api, core::services().auth);
            auto *ledger = new CustomerLedgerService(core::services().api);
            auto *view = new CustomerLedgerView(match.params.value(QStringLiteral("id")), customers, ledger);
            // The services are created without a parent and then given the view as parent, so they
            // are deleted along with it.
            customers->setParent(view);
            ledger->setParent(view);
            QObject::connect(view, &widgets::DetailPage::backRequested, r, &core::Router::back);
            return view;
        });
    // The permission list is stored in the route's data before the route is set on the router.
    ledger.data.insert(QStringLiteral("permission"), QStringList{QStringLiteral("manage_customers")});
    router.setRoute(ledger);
    widgets::registerResourceScreens(
        router, doctorDefinition(),
        [] { return new DoctorService(core::services().api, core::services().auth); },
        {&reporting::launchReport});
}

} // namespace velmo::customers
