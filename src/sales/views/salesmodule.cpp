/*
 * Registers this module's screens with the router: the full-window counter, and the sales area
 * with its history, bill, return, returns list, return detail and sold items screens. Each route
 * factory creates its own services and parents them to the view, so they are destroyed with it.
 * wire() sends every view's navigateRequested through navigateWithQuery. That function stores the
 * address's query before navigating, so a factory can still read values such as invoice_id when
 * the router's match carries no query.
 */
#include "sales/views/salesmodule.h"

#include "core/appservices.h"
#include "core/clock.h"
#include "core/session/authservice.h"
#include "core/shell/permissions.h"
#include "core/shell/routes.h"
#include "core/shell/views/shellmodule.h"
#include "core/views/router.h"
#include "sales/salesdocservices.h"
#include "sales/views/posview.h"
#include "sales/views/saledetailview.h"
#include "sales/views/saleshistoryview.h"
#include "sales/views/salesreturnlistview.h"
#include "sales/views/salesreturnview.h"

#include <QUrl>
#include <QUrlQuery>

namespace velmo::sales {

namespace {

namespace routes = core::DASHBOARD_ROUTES;

// The query of the last address this module navigated to ("?action=create&invoice_id=5"), for a
// router that hands views the path without it.
struct PendingQuery {
    // path is compared with the match's path, and query holds the decoded items of that same
    // address.
    QString path;
    QUrlQuery query;
};
PendingQuery &pendingQuery() {
    // There is only one stored query, and each navigation through navigateWithQuery overwrites it.
    // Only the latest address is remembered.
    static PendingQuery pending;
    return pending;
}

void navigateWithQuery(core::Router *router, const QString &address) {
    const QUrl url(address);
    // The query is stored before navigate is called, so a view built during that navigation can
    // already read it. For "/sales/return?action=create&invoice_id=5" it stores the path
    // "/sales/return" with action=create and invoice_id=5.
    pendingQuery() = PendingQuery{url.path(), QUrlQuery(url.query(QUrl::FullyDecoded))};
    router->navigate(address);
}

template <typename Match>
QString queryValue(const Match &match, const QString &key) {
    // If the match type has a query member, its value wins. Otherwise, or when the key is missing
    // there, the stored query is used, but only if it belongs to the same path.
    if constexpr (requires { match.query; }) {
        if (match.query.contains(key))
            return match.query.value(key);
    }
    const PendingQuery &pending = pendingQuery();
    // A key found nowhere gives an empty string, which later reads as 0 through toLongLong.
    return pending.path == match.path ? pending.query.queryItemValue(key, QUrl::FullyDecoded) : QString();
}

// A screen of the route table that asks for `permission`.
core::Router::Route route(const QString &path, const QString &permission, core::Router::Factory factory) {
    core::Router::Route r = core::shellRoute(core::routePattern(path), std::move(factory));
    // The permission is stored in the route's data under "permission" for the shell to check.
    r.data.insert(QStringLiteral("permission"), permission);
    return r;
}

template <typename View>
void wire(View *view, core::Router *router) {
    // Works for any view type that has a navigateRequested signal. The router is the connection's
    // context object, so the connection ends when the router is destroyed.
    QObject::connect(view, &View::navigateRequested, router,
                     [router](const QString &address) { navigateWithQuery(router, address); });
}

// The counter: full window, outside the shell.
void registerCounter(core::Router &router) {
    core::Router *r = &router;
    router.setRoute(core::shellRoute(routes::POS, [r](const core::RouteMatch &) -> QWidget * {
        core::AppServices &app = core::services();
        auto *view = new PosView(app.api, app.auth, app.clock);
        view->enableOffline();
        // The counter connects straight to Router::navigate, so its addresses do not replace the
        // stored query.
        QObject::connect(view, &PosView::navigateRequested, r, &core::Router::navigate);
        return view;
    }));
}

// The sales area: the sales history (also the empty path), a bill, the return screen (new, for a
// bill or an item, edit and view), the returns list, a return and the sold items.
void registerSalesDocs(core::Router &router) {
    core::Router *r = &router;
    const QString viewSales = core::PERMISSIONS::VIEW_SALES_INVOICES;
    const QString viewReturns = core::PERMISSIONS::VIEW_SALES_RETURNS;

    core::Router::Route home;
    home.pattern = routes::SALES::ROOT;
    // The bare sales path only redirects to the history screen.
    home.redirectTo = routes::SALES::ALL;
    router.setRoute(home);

    router.setRoute(route(routes::SALES::ALL, viewSales, [r](const core::RouteMatch &) -> QWidget * {
        auto *service = new SalesService(core::services().api);
        auto *view = new SalesHistoryView(service);
        service->setParent(view);
        wire(view, r);
        return view;
    }));
    router.setRoute(
        route(routes::SALES::VIEW_HISTORY, viewSales, [r](const core::RouteMatch &match) -> QWidget * {
            auto *sales = new SalesService(core::services().api);
            auto *pins = new AdminPinService(core::services().api);
            auto *view =
                new SaleDetailView(match.params.value(QStringLiteral("id")).toLongLong(), sales, pins);
            sales->setParent(view);
            pins->setParent(view);
            wire(view, r);
            QObject::connect(view, &SaleDetailView::backRequested, r, &core::Router::back);
            return view;
        }));
    // The create and edit routes share this one factory. The mode comes from the action value and
    // from whether the route carried a positive return id.
    auto returnScreen = [r](const core::RouteMatch &match) -> QWidget * {
        core::AppServices &app = core::services();
        SalesReturnView::Options options;
        options.returnId = match.params.value(QStringLiteral("id")).toLongLong();
        options.mode = SalesReturnView::modeFromAction(queryValue(match, QStringLiteral("action")),
                                                       options.returnId > 0);
        options.invoiceId = queryValue(match, QStringLiteral("invoice_id")).toLongLong();
        options.itemId = queryValue(match, QStringLiteral("item_id")).toLongLong();
        // The company id falls back to 0 without an auth service, and the date falls back to the
        // system date without the app clock.
        options.companyId = app.auth ? app.auth->getCompanyId() : 0;
        options.today = app.clock ? app.clock->now().date() : QDate::currentDate();
        auto *sales = new SalesService(app.api);
        auto *returns = new SalesReturnService(app.api);
        auto *view = new SalesReturnView(options, sales, returns);
        sales->setParent(view);
        returns->setParent(view);
        wire(view, r);
        // Like the bill screen, the return screen can go back; the list screens can only navigate.
        QObject::connect(view, &SalesReturnView::backRequested, r, &core::Router::back);
        return view;
    };
    router.setRoute(route(routes::SALES::CREATE_RETURN, viewReturns, returnScreen));
    router.setRoute(route(routes::SALES::EDIT_RETURN, viewReturns, returnScreen));
    router.setRoute(
        route(routes::SALES::ALL_RETURNS, viewReturns, [r](const core::RouteMatch &) -> QWidget * {
            auto *service = new SalesReturnService(core::services().api);
            auto *view = new SalesReturnListView(service);
            service->setParent(view);
            wire(view, r);
            return view;
        }));
    router.setRoute(
        route(routes::SALES::VIEW_RETURN, viewReturns, [r](const core::RouteMatch &match) -> QWidget * {
            auto *service = new SalesReturnService(core::services().api);
            auto *view =
                new SalesReturnDetailView(match.params.value(QStringLiteral("id")).toLongLong(), service);
            service->setParent(view);
            wire(view, r);
            return view;
        }));
    router.setRoute(route(routes::SALES::ITEMS, viewSales, [r](const core::RouteMatch &) -> QWidget * {
        auto *service = new SalesItemService(core::services().api);
        auto *view = new SalesItemsView(service);
        service->setParent(view);
        wire(view, r);
        return view;
    }));
}

} // namespace

void registerSalesModule(core::Router &router) {
    // The counter is registered before the sales area.
    registerCounter(router);
    registerSalesDocs(router);
}

} // namespace velmo::sales
