#pragma once

#include "core/api/apiresult.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <functional>

namespace velmo::core {
class ApiRequest;
class Clock;
class LocalStorageService;
} // namespace velmo::core

namespace velmo::catalogue {

class ProductCacheDb;
class ProductService;

// Fills the local product cache from the server and answers product searches from it first.
//
// A sync fetches the tenant's own products ("mine") in pages of 500, strictly one after another
// (never two requests at once); each page is stored in one transaction on the cache's worker
// thread while the next one is on its way, and the progress of a page is published once it is
// stored. The time of the last complete sync is kept under "velmo_last_product_sync"; an interrupted
// sync keeps the pages it stored and is retried by the next autoSync().
//
// Searches answer through `done`, always later on the event loop and never after `owner` is gone,
// whether the rows come from the cache or from the server.
class ProductSyncService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY isSyncingChanged)
    Q_PROPERTY(int syncProgress READ syncProgress NOTIFY syncProgressChanged)
public:
    static constexpr qint64 SyncThresholdMs = 3'600'000;
    static constexpr int SyncPageSize = 500;
    static constexpr int CompleteHoldMs = 2000;
    static constexpr int DefaultSearchPerPage = 20;
    static constexpr int DefaultFastSearchLimit = 20;
    static constexpr int FastSearchMinLength = 3;
    static inline const QString LastSyncKey = QStringLiteral("velmo_last_product_sync");
    static inline const QString LocalMessage = QStringLiteral("Fetched from local DB");

    using ResultHandler = std::function<void(const core::ApiResult &result)>;
    // Runs `fn` after `ms` unless `context` is gone first; tests replace it to move time by hand.
    using DelayStarter = std::function<void(QObject *context, int ms, std::function<void()> fn)>;
    // The session's tenant; the cache keeps each tenant's rows apart.
    using TenantProvider = std::function<qint64()>;

    ProductSyncService(ProductService *products, ProductCacheDb *cache, core::LocalStorageService *storage,
                       const core::Clock *clock, QObject *parent = nullptr);
    ~ProductSyncService() override;

    void setDelayStarter(DelayStarter starter) { m_delay = std::move(starter); }
    void setTenantProvider(TenantProvider provider) { m_tenant = std::move(provider); }

    ProductCacheDb *cache() const { return m_cache; }
    bool isSyncing() const { return m_syncing; }
    int syncProgress() const { return m_progress; }
    // The last complete sync (ms since the epoch), 0 when none is recorded.
    qint64 lastSyncMs() const;

    // Syncs when the cache holds no product of the tenant, or the last complete sync is more than
    // an hour old.
    void autoSync();
    // Starts a sync unless one is running.
    void syncCatalog();
    // Asks the running sync to stop before its next request (or when the pending answer arrives).
    void cancelSync();
    // Not syncing, progress 0, no cancel request; a pending page answer is dropped. Also called
    // when the session ends, so no page of the leaving user is stored under the next one.
    void resetSync();

    // A product page in the list envelope. With a filter or a blank term the server answers;
    // otherwise the cache does (as one page, "Fetched from local DB") when it has matches, and the
    // server when it has none. Server answers are passed on and never written into the cache.
    void searchProducts(const QString &term, int page, int perPage, const QVariantMap &filters,
                        QObject *owner, ResultHandler done);
    // Names starting with the term: nothing for terms under three characters, else the cache's
    // prefix search, else the server's name search.
    void fastSearchByName(const QString &term, int limit, QObject *owner, ResultHandler done);

Q_SIGNALS:
    void isSyncingChanged(bool syncing);
    void syncProgressChanged(int percent);
    // The last page is stored and the last-sync time written.
    void syncCompleted();
    // A sync stopped early: cancelled, refused, unreachable server or a failed write.
    void syncStopped(const QString &reason);

private:
    void applyTenant();
    // The session's tenant is no longer the one the running sync started under.
    bool sessionChanged() const;
    void fetchPage(int page);
    void onPage(quint64 generation, int page, const core::ApiResult &result);
    void onSaved(int ticket, bool ok, const QString &error);
    void complete();
    void stop(const QString &reason);
    void setSyncing(bool syncing);
    void setProgress(int percent);
    void answerLater(QObject *owner, ResultHandler done, const core::ApiResult &result);
    void passOn(core::ApiRequest *request, QObject *owner, ResultHandler done);

    ProductService *m_products;
    ProductCacheDb *m_cache;
    core::LocalStorageService *m_storage;
    const core::Clock *m_clock;
    DelayStarter m_delay;
    TenantProvider m_tenant;

    bool m_syncing = false;
    int m_progress = 0;
    bool m_cancelRequested = false;
    // Every sync and every reset gets a new number, so an answer of an earlier run is ignored.
    quint64 m_generation = 0;
    qint64 m_syncTenant = 0;
    QPointer<core::ApiRequest> m_pending;
    struct StoredPage {
        int page = 0;
        int lastPage = 0;
        int progress = 0;
    };
    // Pages handed to the cache and not yet reported back, by write ticket.
    QHash<int, StoredPage> m_writes;
};

// A local answer shaped like the server's list envelope: one page holding every row.
core::ApiResult localProductPage(const QJsonArray &rows);
// A local answer whose `data` is the list itself.
core::ApiResult localProductList(const QJsonArray &rows);

} // namespace velmo::catalogue
