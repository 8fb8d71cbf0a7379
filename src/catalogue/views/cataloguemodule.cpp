/*
 * Registers the catalogue's routes on the shell router and gives the header its product sync
 * source. Category routes carry permission lists, while product editing routes carry the editor
 * roles that may manage products. Each root path redirects to its list. Every route factory
 * creates a fresh service and its view, then reparents the service to the view so both are deleted
 * together. Navigation requests go to the router through wire, and back requests go to
 * Router::back. HeaderSyncSource adapts the one shared ProductSyncService to the header's
 * ProductSyncSource interface.
 */
#include "catalogue/views/cataloguemodule.h"

#include "catalogue/categoryservice.h"
#include "catalogue/productcache/productcatalogue.h"
#include "catalogue/productcache/productsyncservice.h"
#include "catalogue/productform.h"
#include "catalogue/productservice.h"
#include "catalogue/views/categoryformview.h"
#include "catalogue/views/categorylistview.h"
#include "catalogue/views/productdetailsview.h"
#include "catalogue/views/productformview.h"
#include "catalogue/views/productimportexportview.h"
#include "catalogue/views/productlistview.h"
#include "core/appservices.h"
#include "core/shell/permissions.h"
#include "core/shell/routes.h"
#include "core/shell/shellhooks.h"
#include "core/shell/views/shellmodule.h"
#include "core/views/router.h"

#include <QPointer>

namespace velmo::catalogue {

namespace {

namespace routes = core::DASHBOARD_ROUTES;

// The header's view of the application's one sync: it starts the automatic sync when the header
// opens and cancels on "Cancel". A header made while a sync runs shows it at once.
class HeaderSyncSource : public core::ProductSyncSource {
public:
    HeaderSyncSource(ProductSyncService *sync, QObject *parent)
        : ProductSyncSource(parent)
        , m_sync(sync) {
        // Both connections have this source as their context, so they end when the header's source
        // is destroyed, even though the sync lives on.
        connect(sync, &ProductSyncService::isSyncingChanged, this, &ProductSyncSource::syncingChanged);
        connect(sync, &ProductSyncService::syncProgressChanged, this, &ProductSyncSource::progressChanged);
    }

    void startAutoSync() override {
        if (!m_sync)
            return;
        // A sync that is already running has sent its signals before this source existed, so its
        // current state is emitted again for the new header.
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
    // QPointer becomes null if the sync service is destroyed, which is why each method checks it
    // before use.
    QPointer<ProductSyncService> m_sync;
};

template <typename View>
View *wire(View *view, core::Router *router) {
    // Returning the view lets each route factory wire it up and hand it back in one expression.
    QObject::connect(view, &View::navigateRequested, router, &core::Router::navigate);
    return view;
}

// A route of the route table, with the permissions a category screen asks for.
core::Router::Route withPermissions(const QString &path, const QStringList &permissions,
                                    core::Router::Factory factory) {
    core::Router::Route route = core::shellRoute(core::routePattern(path), std::move(factory));
    // The permission list is stored under the route's "permission" data key.
    route.data.insert(QStringLiteral("permission"), permissions);
    return route;
}

// A product screen that changes the catalogue: open to the roles that may edit products.
core::Router::Route forEditors(const QString &path, core::Router::Factory factory) {
    core::Router::Route route = core::shellRoute(core::routePattern(path), std::move(factory));
    QStringList roles;
    // Keeps only those product editor roles that canManageProductRoutes accepts. If one of three
    // editor roles is refused, the route lists the other two.
    for (const QString &role : core::productEditorRoles()) {
        if (canManageProductRoutes(role))
            roles << role;
    }
    route.data.insert(QStringLiteral("roles"), roles);
    return route;
}

void registerCategories(core::Router &router) {
    core::Router *r = &router;
    // The list and view routes name both permissions, while the add and edit routes name only the
    // create permission.
    const QStringList view{core::PERMISSIONS::VIEW_CATEGORIES, core::PERMISSIONS::CREATE_CATEGORIES};
    const QStringList manage{core::PERMISSIONS::CREATE_CATEGORIES};

    core::Router::Route home;
    home.pattern = routes::CATEGORIES::ROOT;
    home.redirectTo = routes::CATEGORIES::ALL;
    router.setRoute(home);

    router.setRoute(
        withPermissions(routes::CATEGORIES::ALL, view, [r](const core::RouteMatch &) -> QWidget * {
            // The service lives as long as the view that uses it.
            auto *service = new CategoryService(core::services().api, core::services().auth);
            auto *list = new CategoryListView(service, core::services().auth);
            service->setParent(list);
            return wire(list, r);
        }));
    // Returns one factory per mode. The mode is captured by value, so each of the three routes
    // keeps its own.
    auto form = [r](CategoryFormView::Mode mode) {
        return [r, mode](const core::RouteMatch &match) -> QWidget * {
            auto *service = new CategoryService(core::services().api, core::services().auth);
            // The form reads its id from the route's "id" parameter.
            auto *view = new CategoryFormView(mode, match.params.value(QStringLiteral("id")), service);
            service->setParent(view);
            QObject::connect(view, &CategoryFormView::backRequested, r, &core::Router::back);
            return wire(view, r);
        };
    };
    router.setRoute(withPermissions(routes::CATEGORIES::ADD, manage, form(CategoryFormView::Mode::Create)));
    router.setRoute(withPermissions(routes::CATEGORIES::VIEW, view, form(CategoryFormView::Mode::View)));
    router.setRoute(withPermissions(routes::CATEGORIES::EDIT, manage, form(CategoryFormView::Mode::Edit)));
}

void registerProducts(core::Router &router) {
    // The header gets no source when sharedProductSync returns null.
    core::setProductSyncFactory([](QObject *parent) -> core::ProductSyncSource * {
        ProductSyncService *sync = sharedProductSync();
        return sync ? new HeaderSyncSource(sync, parent) : nullptr;
    });

    core::Router *r = &router;
    core::Router::Route home;
    home.pattern = routes::PRODUCTS::ROOT;
    home.redirectTo = routes::PRODUCTS::ALL;
    router.setRoute(home);

    // This route is added with no permission or role data, unlike the editing routes below.
    router.setRoute(core::shellRoute(routes::PRODUCTS::ALL, [r](const core::RouteMatch &) -> QWidget * {
        // The service lives as long as the view that uses it.
        auto *service = new ProductService(core::services().api, core::services().auth);
        auto *list = new ProductListView(service, core::services().auth);
        service->setParent(list);
        return wire(list, r);
    }));
    // The add, edit and correction routes share this factory; only the route pattern and its "id"
    // parameter differ.
    auto form = [r](const core::RouteMatch &match) -> QWidget * {
        auto *service = new ProductService(core::services().api, core::services().auth);
        auto *view = new ProductFormView(match.params.value(QStringLiteral("id")), service);
        service->setParent(view);
        QObject::connect(view, &ProductFormView::backRequested, r, &core::Router::back);
        return wire(view, r);
    };
    router.setRoute(forEditors(routes::PRODUCTS::ADD, form));
    router.setRoute(forEditors(routes::PRODUCTS::IMPORT_EXPORT, [r](const core::RouteMatch &) -> QWidget * {
        auto *service = new ProductService(core::services().api, core::services().auth);
        auto *view = new ProductImportExportView(service, core::services().auth);
        service->setParent(view);
        return wire(view, r);
    }));
    router.setRoute(forEditors(routes::PRODUCTS::EDIT, form));
    router.setRoute(forEditors(routes::PRODUCTS::CORRECTION, form));
    // The details route carries no role data, so it is not limited to editors the way the editing
    // routes are.
    router.setRoute(core::shellRoute(
        core::routePattern(routes::PRODUCTS::VIEW), [r](const core::RouteMatch &match) -> QWidget * {
            auto *service = new ProductService(core::services().api, core::services().auth);
            auto *view = new ProductDetailsView(match.params.value(QStringLiteral("id")), service);
            service->setParent(view);
            QObject::connect(view, &ProductDetailsView::backRequested, r, &core::Router::back);
            return wire(view, r);
        }));
}

} // namespace

void registerCatalogueModule(core::Router &router) {
    // Categories are registered before products; the two sets share no routes.
    registerCategories(router);
    registerProducts(router);
}

} // namespace velmo::catalogue
