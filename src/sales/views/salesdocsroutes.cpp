/*
 * Registers the sales document screens on the router under one root: a redirect from the root to
 * the invoice list, and guarded routes for invoices, returns and sold items, each tied to a view
 * permission. Each factory creates its service objects, parents them to the new view so they are
 * deleted with it, and routes the view's navigateRequested through navigateWithQuery.
 * navigateWithQuery records the target's path and query in one static record before navigating;
 * queryValue later reads a parameter from the route match when it carries a query, else from that
 * record when the paths agree, which is how the return screen gets action, invoice_id and item_id.
 */
#include "sales/views/salesdocsroutes.h"

#include "core/appservices.h"
#include "core/clock.h"
#include "core/session/authservice.h"
#include "core/views/router.h"
#include "sales/salesdocservices.h"
#include "sales/views/saledetailview.h"
#include "sales/views/saleshistoryview.h"
#include "sales/views/salesreturnlistview.h"
#include "sales/views/salesreturnview.h"

#include <QUrl>
#include <QUrlQuery>

namespace velmo::sales {

namespace {

const QString kRoot = QStringLiteral("/dashboard/sales");

// The query of the last address this module navigated to ("?action=create&invoice_id=5"), for a
// router that hands views the path without it.
struct PendingQuery {
    QString path;
    QUrlQuery query;
};
// A function-local static: a single record for the whole process, created on first use and
// overwritten by every navigation made through navigateWithQuery.
PendingQuery &pendingQuery() {
    static PendingQuery pending;
    return pending;
}

void navigateWithQuery(core::Router *router, const QString &address) {
    const QUrl url(address);
    // The path is kept without its query so queryValue can compare it with a match's path.
    pendingQuery() = PendingQuery{url.path(), QUrlQuery(url.query(QUrl::FullyDecoded))};
    router->navigate(address);
}

template <typename Match>
QString queryValue(const Match &match, const QString &key) {
    // Checked at compile time: when the match type has a query member, its value wins over the
    // stored record.
    if constexpr (requires { match.query; }) {
        if (match.query.contains(key))
            return match.query.value(key);
    }
    const PendingQuery &pending = pendingQuery();
    // The stored query is used only when its path equals the match's path exactly; otherwise the
    // value is an empty string, which toLongLong() turns into 0.
    return pending.path == match.path ? pending.query.queryItemValue(key, QUrl::FullyDecoded) : QString();
}

// Every route made here needs both guards; an empty permission leaves no permission entry in the
// route data.
core::Router::Route route(const QString &pattern, const QString &permission, core::Router::Factory factory) {
    core::Router::Route r;
    r.pattern = pattern;
    r.authGuard = true;
    r.loginGuard = true;
    if (!permission.isEmpty())
        r.data.insert(QStringLiteral("permission"), permission);
    r.factory = std::move(factory);
    return r;
}

template <typename View>
void wire(View *view, core::Router *router) {
    // The router is the connection context, so the lambda is disconnected when the router is
    // destroyed.
    QObject::connect(view, &View::navigateRequested, router,
                     [router](const QString &address) { navigateWithQuery(router, address); });
}

} // namespace

void registerSalesDocsRoutes(core::Router &router) {
    core::Router *r = &router;
    const QString viewSales = QStringLiteral("view_sales_invoices");
    const QString viewReturns = QStringLiteral("view_sales_returns");

    core::Router::Route home;
    home.pattern = kRoot;
    // The bare root only redirects to the invoice list.
    home.redirectTo = kRoot + QStringLiteral("/all");
    router.setRoute(home);

    router.setRoute(
        route(kRoot + QStringLiteral("/all"), viewSales, [r](const core::RouteMatch &) -> QWidget * {
            // The service is created without a parent and then parented to the view, which deletes
            // it with itself.
            auto *service = new SalesService(core::services().api);
            auto *view = new SalesHistoryView(service);
            service->setParent(view);
            wire(view, r);
            return view;
        }));
    router.setRoute(route(kRoot + QStringLiteral("/view-sales-history/:id"), viewSales,
                          [r](const core::RouteMatch &match) -> QWidget * {
                              auto *sales = new SalesService(core::services().api);
                              auto *pins = new AdminPinService(core::services().api);
                              auto *view = new SaleDetailView(
                                  match.params.value(QStringLiteral("id")).toLongLong(), sales, pins);
                              sales->setParent(view);
                              pins->setParent(view);
                              wire(view, r);
                              QObject::connect(view, &SaleDetailView::backRequested, r, &core::Router::back);
                              return view;
                          }));
    // One factory serves both return patterns; without ":id" returnId is 0, and the mode is chosen
    // from the action parameter and whether returnId is above 0.
    auto returnScreen = [r](const core::RouteMatch &match) -> QWidget * {
        core::AppServices &app = core::services();
        SalesReturnView::Options options;
        options.returnId = match.params.value(QStringLiteral("id")).toLongLong();
        options.mode = SalesReturnView::modeFromAction(queryValue(match, QStringLiteral("action")),
                                                       options.returnId > 0);
        options.invoiceId = queryValue(match, QStringLiteral("invoice_id")).toLongLong();
        options.itemId = queryValue(match, QStringLiteral("item_id")).toLongLong();
        // Without an auth service the company id is 0, and without a clock today's date comes from
        // the system.
        options.companyId = app.auth ? app.auth->getCompanyId() : 0;
        options.today = app.clock ? app.clock->now().date() : QDate::currentDate();
        auto *sales = new SalesService(app.api);
        auto *returns = new SalesReturnService(app.api);
        auto *view = new SalesReturnView(options, sales, returns);
        sales->setParent(view);
        returns->setParent(view);
        wire(view, r);
        QObject::connect(view, &SalesReturnView::backRequested, r, &core::Router::back);
        return view;
    };
    router.setRoute(route(kRoot + QStringLiteral("/create-sales-return"), viewReturns, returnScreen));
    router.setRoute(route(kRoot + QStringLiteral("/create-sales-return/:id"), viewReturns, returnScreen));
    router.setRoute(route(kRoot + QStringLiteral("/all-returns"), viewReturns,
                          [r](const core::RouteMatch &) -> QWidget * {
                              auto *service = new SalesReturnService(core::services().api);
                              auto *view = new SalesReturnListView(service);
                              service->setParent(view);
                              wire(view, r);
                              return view;
                          }));
    router.setRoute(route(kRoot + QStringLiteral("/view-sales-return/:id"), viewReturns,
                          [r](const core::RouteMatch &match) -> QWidget * {
                              auto *service = new SalesReturnService(core::services().api);
                              auto *view = new SalesReturnDetailView(
                                  match.params.value(QStringLiteral("id")).toLongLong(), service);
                              service->setParent(view);
                              wire(view, r);
                              return view;
                          }));
    router.setRoute(
        route(kRoot + QStringLiteral("/items"), viewSales, [r](const core::RouteMatch &) -> QWidget * {
            auto *service = new SalesItemService(core::services().api);
            auto *view = new SalesItemsView(service);
            service->setParent(view);
            wire(view, r);
            return view;
        }));
}

} // namespace velmo::sales
