#include "catalogue/productcache/productcatalogue.h"

#include "catalogue/productcache/productcachedb.h"
#include "catalogue/productcache/productsyncservice.h"
#include "catalogue/productservice.h"
#include "core/appservices.h"
#include "core/session/authservice.h"

#include <QCoreApplication>
#include <QPointer>

namespace velmo::catalogue {

void followSession(ProductSyncService *sync, core::AuthService *auth) {
    sync->setTenantProvider([auth] { return auth->getTenantId(); });
    QObject::connect(auth, &core::AuthService::sessionEnded, sync, &ProductSyncService::resetSync);
}

ProductSyncService *sharedProductSync() {
    static QPointer<ProductSyncService> shared;
    if (shared)
        return shared;
    const core::AppServices &app = core::services();
    if (!app.api || !QCoreApplication::instance())
        return nullptr;
    auto *products = new ProductService(app.api, QCoreApplication::instance());
    auto *cache = new ProductCacheDb(QCoreApplication::instance());
    shared = new ProductSyncService(products, cache, app.storage, app.clock, QCoreApplication::instance());
    if (app.auth)
        followSession(shared, app.auth);
    // The cache's writer thread must be stopped while the application still runs: left to the
    // application object's own teardown, the wait for that thread never ends and the program
    // hangs on exit.
    QPointer<ProductService> productsGuard = products;
    QPointer<ProductCacheDb> cacheGuard = cache;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                     QCoreApplication::instance(), [productsGuard, cacheGuard] {
                         delete shared.data();
                         delete cacheGuard.data();
                         delete productsGuard.data();
                     });
    return shared;
}

} // namespace velmo::catalogue
