#include "catalogue/productcache/productcatalogue.h"

#include "catalogue/productcache/productcachedb.h"
#include "catalogue/productcache/productsyncservice.h"
#include "catalogue/productservice.h"
#include "core/appservices.h"
#include "core/session/authservice.h"

#include <QCoreApplication>
#include <QPointer>

namespace velmo::catalogue {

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
    core::AuthService *auth = app.auth;
    if (auth)
        shared->setTenantProvider([auth] { return auth->getTenantId(); });
    return shared;
}

} // namespace velmo::catalogue
