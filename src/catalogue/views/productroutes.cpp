/*
 * Registers the catalogue pages on the router and installs the factory the shell header uses to
 * get a sync source. Each page factory makes its own ProductService, hands it to a new view,
 * reparents it to that view so both go together, and connects the view's navigation signals to the
 * router. Every product route is guarded by both auth and login; editor routes also carry a
 * "roles" list. The bare products path only redirects to the list.
 */
#include "catalogue/views/productroutes.h"

#include "catalogue/productcache/productcatalogue.h"
#include "catalogue/productcache/productsyncservice.h"
#include "catalogue/productform.h"
#include "catalogue/productservice.h"
#include "catalogue/views/productdetailsview.h"
#include "catalogue/views/productformview.h"
#include "catalogue/views/productimportexportview.h"
#include "catalogue/views/productlistview.h"
#include "core/appservices.h"
#include "core/shell/shellhooks.h"
#include "core/views/router.h"

#include <QPointer>

namespace velmo::catalogue {

namespace {

// The header's view of the application's one sync: it starts the automatic sync when the header
// opens and cancels on "Cancel". A header made while a sync runs shows it at once.
class HeaderSyncSource : public core::ProductSyncSource {
public:
    HeaderSyncSource(ProductSyncService *sync, QObject *parent)
        : ProductSyncSource(parent)
        , m_sync(sync) {
        // Both signals are forwarded unchanged, so the header follows the shared sync's state and
        // progress whether the header started it or not.
        connect(sync, &ProductSyncService::isSyncingChanged, this, &ProductSyncSource::syncingChanged);
        connect(sync, &ProductSyncService::syncProgressChanged, this, &ProductSyncSource::progressChanged);
    }

    void startAutoSync() override {
        if (!m_sync)
            return;
        // A sync already running is re-announced instead of started again, so the new header
        // catches up without a second autoSync call.
        if (m_sync->isSyncing()) {
            Q_EMIT syncingChanged(true);
            Q_EMIT progressChanged(m_sync->syncProgress());
            return;
        }
        m_sync->autoSync();
    }

    void cancel() override {
        if (m_sync)
            m_sync->cancelSync();
    }

private:
    // Becomes null if the service is deleted, so startAutoSync and cancel then do nothing.
    QPointer<ProductSyncService> m_sync;
};

// Builds a route guarded by auth and login. When editors is true, it also stores the roles allowed
// to edit under "roles".
core::Router::Route route(const QString &pattern, bool editors, core::Router::Factory factory) {
    core::Router::Route r;
    r.pattern = pattern;
    r.authGuard = true;
    r.loginGuard = true;
    if (editors) {
        QStringList roles;
        // Only these three roles are offered, and only those that canManageProductRoutes accepts
        // are kept. If it accepts just "owner" and "admin", the route gets ["owner", "admin"]; if
        // it accepts none, the list is empty but still stored.
        for (const char *role : {"owner", "admin", "super_admin"}) {
            if (canManageProductRoutes(QString::fromLatin1(role)))
                roles << QString::fromLatin1(role);
        }
        r.data.insert(QStringLiteral("roles"), roles);
    }
    r.factory = std::move(factory);
    return r;
}

} // namespace

void registerProductRoutes(core::Router &router) {
    // When there is no shared sync, the factory returns nullptr instead of a source with nothing
    // behind it.
    core::setProductSyncFactory([](QObject *parent) -> core::ProductSyncSource * {
        ProductSyncService *sync = sharedProductSync();
        return sync ? new HeaderSyncSource(sync, parent) : nullptr;
    });

    // The factories below capture the router by pointer and use it as the receiver of the views'
    // navigation connections.
    core::Router *r = &router;
    core::Router::Route home;
    home.pattern = QStringLiteral("/dashboard/products");
    home.redirectTo = QStringLiteral("/dashboard/products/all");
    router.setRoute(home);

    // The list is not an editor route, so it carries no roles entry.
    router.setRoute(
        route(QStringLiteral("/dashboard/products/all"), false, [r](const core::RouteMatch &) -> QWidget * {
            // The service lives as long as the view that uses it.
            auto *service = new ProductService(core::services().api, core::services().auth);
            auto *list = new ProductListView(service, core::services().auth);
            // The service is reparented only after the view exists, because the view is built from
            // the service.
            service->setParent(list);
            QObject::connect(list, &ProductListView::navigateRequested, r, &core::Router::navigate);
            return list;
        }));
    // One factory serves add-new, edit and correction. On add-new-product the pattern has no :id,
    // so the view gets an empty id.
    auto form = [r](const core::RouteMatch &match) -> QWidget * {
        auto *service = new ProductService(core::services().api, core::services().auth);
        auto *view = new ProductFormView(match.params.value(QStringLiteral("id")), service);
        service->setParent(view);
        QObject::connect(view, &ProductFormView::navigateRequested, r, &core::Router::navigate);
        QObject::connect(view, &ProductFormView::backRequested, r, &core::Router::back);
        return view;
    };
    router.setRoute(route(QStringLiteral("/dashboard/products/add-new-product"), true, form));
    router.setRoute(route(QStringLiteral("/dashboard/products/import-export"), true,
                          [r](const core::RouteMatch &) -> QWidget * {
                              auto *service = new ProductService(core::services().api, core::services().auth);
                              auto *view = new ProductImportExportView(service, core::services().auth);
                              service->setParent(view);
                              QObject::connect(view, &ProductImportExportView::navigateRequested, r,
                                               &core::Router::navigate);
                              return view;
                          }));
    // Edit and correction go through the same form factory, which passes only the id; here the two
    // differ only in path.
    router.setRoute(route(QStringLiteral("/dashboard/products/edit/:id"), true, form));
    router.setRoute(route(QStringLiteral("/dashboard/products/correction/:id"), true, form));
    router.setRoute(
        route(QStringLiteral("/dashboard/products/view/:id"), false,
              [r](const core::RouteMatch &match) -> QWidget * {
                  auto *service = new ProductService(core::services().api, core::services().auth);
                  auto *view = new ProductDetailsView(match.params.value(QStringLiteral("id")), service);
                  service->setParent(view);
                  QObject::connect(view, &ProductDetailsView::navigateRequested, r, &core::Router::navigate);
                  QObject::connect(view, &ProductDetailsView::backRequested, r, &core::Router::back);
                  return view;
              }));
}

} // namespace velmo::catalogue
