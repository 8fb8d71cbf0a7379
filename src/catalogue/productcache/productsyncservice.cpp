/*
 * Runs the catalogue sync and the cache-first searches. fetchPage asks for one page at a time.
 * onPage hands each page to the cache writer under a ticket and asks for the next page. onSaved
 * turns finished tickets into progress, and complete() records the sync time. m_generation goes up
 * on every start, reset and completion, so answers and timers from an earlier run fall through.
 * Searches answer from the cache when it can, and always through a queued call or a request
 * callback, so `done` never runs inside the call.
 */
#include "catalogue/productcache/productsyncservice.h"

#include "catalogue/productcache/productcachedb.h"
#include "catalogue/productservice.h"
#include "core/api/apiclient.h"
#include "core/api/listquery.h"
#include "core/clock.h"
#include "core/session/localstorageservice.h"

#include <QJsonObject>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>

#include <cmath>

Q_DECLARE_LOGGING_CATEGORY(lcProductCache)

namespace velmo::catalogue {

namespace {

// Fills both the parsed fields and the raw envelope, so a caller reading either one sees the same
// successful answer.
core::ApiResult localAnswer(const QJsonValue &data, const QString &message) {
    core::ApiResult result;
    result.ok = true;
    result.status = 200;
    result.data = data;
    result.message = message;
    result.body = QJsonObject{{QStringLiteral("success"), true},
                              {QStringLiteral("data"), data},
                              {QStringLiteral("message"), message}};
    return result;
}

// An empty store error gets a fixed text, so the failure never reaches the screen blank.
core::ApiResult storeFailure(const QString &error) {
    return core::ApiResult::transportFailed(
        core::ApiFailure::LocalStore,
        error.isEmpty() ? QStringLiteral("The product cache cannot be read.") : error);
}

// One filter with a non-empty value is enough: the cache search takes only a term and a limit, so
// any filter has to go to the server.
bool hasFilter(const QVariantMap &filters) {
    for (auto it = filters.begin(); it != filters.end(); ++it) {
        if (!core::isEmptyQueryValue(it.value()))
            return true;
    }
    return false;
}

} // namespace

// Presents every row as the only page. For example, 12 rows give current_page 1, last_page 1,
// per_page 12 and total 12, so a pager offers no next page.
core::ApiResult localProductPage(const QJsonArray &rows) {
    const int count = int(rows.size());
    return localAnswer(QJsonObject{{QStringLiteral("data"), rows},
                                   {QStringLiteral("current_page"), 1},
                                   {QStringLiteral("last_page"), 1},
                                   {QStringLiteral("per_page"), count},
                                   {QStringLiteral("total"), count}},
                       ProductSyncService::LocalMessage);
}

core::ApiResult localProductList(const QJsonArray &rows) {
    return localAnswer(rows, ProductSyncService::LocalMessage);
}

ProductSyncService::ProductSyncService(ProductService *products, ProductCacheDb *cache,
                                       core::LocalStorageService *storage, const core::Clock *clock,
                                       QObject *parent)
    : QObject(parent)
    , m_products(products)
    , m_cache(cache)
    , m_storage(storage)
    , m_clock(clock ? clock : core::SystemClock::instance())
    , m_delay([](QObject *context, int ms, std::function<void()> fn) {
        // The timer is bound to `context`, so `fn` is dropped if the context is destroyed before
        // it fires.
        QTimer::singleShot(ms, context, std::move(fn));
    }) {
    // Every save of the cache reports here; onSaved ignores tickets this service did not hand out.
    connect(m_cache, &ProductCacheDb::saved, this, &ProductSyncService::onSaved);
}

ProductSyncService::~ProductSyncService() = default;

qint64 ProductSyncService::lastSyncMs() const {
    return m_storage ? m_storage->getNumber(LastSyncKey) : 0;
}

void ProductSyncService::applyTenant() {
    if (m_tenant)
        m_cache->setTenantId(m_tenant());
}

// For example, a last sync 3,600,001 ms ago exceeds the threshold and syncs, while one exactly an
// hour old does not. Without storage, `last` is 0 and the age is the whole clock value.
void ProductSyncService::autoSync() {
    applyTenant();
    const qint64 last = lastSyncMs();
    // An unreadable cache counts as empty: a sync is the only thing that can help it.
    const bool empty = m_cache->getCount().value_or(0) == 0;
    if (empty || m_clock->nowMs() - last > SyncThresholdMs)
        syncCatalog();
}

void ProductSyncService::syncCatalog() {
    if (m_syncing)
        return;
    applyTenant();
    // The tenant is fixed for the whole run, so every page is stored under the tenant the sync
    // started with, even if the cache's tenant changes.
    m_syncTenant = m_cache->tenantId();
    ++m_generation;
    m_cancelRequested = false;
    setSyncing(true);
    setProgress(0);
    fetchPage(1);
}

void ProductSyncService::cancelSync() {
    // Only sets a flag; fetchPage or onPage acts on it at the next step.
    if (m_syncing)
        m_cancelRequested = true;
}

void ProductSyncService::resetSync() {
    // Raising the generation makes a page answer still in flight fall through in onPage.
    ++m_generation;
    if (m_pending) {
        m_pending->abort();
        m_pending->deleteLater();
    }
    m_pending = nullptr;
    // Pages already handed to the writer still finish; their reports then find no ticket and are
    // ignored.
    m_writes.clear();
    m_cancelRequested = false;
    setSyncing(false);
    setProgress(0);
}

void ProductSyncService::stop(const QString &reason) {
    qCInfo(lcProductCache) << "product sync stopped:" << reason;
    resetSync();
    Q_EMIT syncStopped(reason);
}

bool ProductSyncService::sessionChanged() const {
    // With no tenant provider set, the session never counts as changed.
    return m_tenant && m_tenant() != m_syncTenant;
}

void ProductSyncService::fetchPage(int page) {
    if (m_cancelRequested) {
        stop(QStringLiteral("cancelled"));
        return;
    }
    // A page asked for now would carry another session's token and be stored under this one.
    if (sessionChanged()) {
        stop(QStringLiteral("the session changed"));
        return;
    }
    // Captured so that onPage can recognise an answer that belongs to an earlier run.
    const quint64 generation = m_generation;
    core::ApiRequest *request = m_products->paginateProducts(
        page, SyncPageSize, QString(), {{QStringLiteral("origin"), QStringLiteral("mine")}}, this);
    m_pending = request;
    core::onFinished(request, this, [this, request, generation, page](const core::ApiResult &result) {
        request->deleteLater();
        // resetSync may already have dropped this request, so m_pending is cleared only while it
        // still points at it.
        if (m_pending == request)
            m_pending = nullptr;
        onPage(generation, page, result);
    });
}

void ProductSyncService::onPage(quint64 generation, int page, const core::ApiResult &result) {
    // The cancel and session checks run again here, because either can change while the request is
    // on the wire.
    if (generation != m_generation)
        return;
    if (m_cancelRequested) {
        stop(QStringLiteral("cancelled"));
        return;
    }
    if (sessionChanged()) {
        stop(QStringLiteral("the session changed"));
        return;
    }
    if (!result.ok) {
        stop(result.failureText());
        return;
    }
    if (!result.success() || result.data.isNull() || result.data.isUndefined()) {
        stop(result.failureText(QStringLiteral("no data")));
        return;
    }
    const QJsonArray rows = result.list();
    // The page is counted by the number asked for, so a server that keeps answering page 1 cannot
    // keep the sync going for ever.
    const int lastPage = std::max(1, result.lastPage());
    const int current =
        result.data.toObject().contains(QLatin1String("current_page")) ? result.currentPage() : page;
    StoredPage stored;
    stored.page = page;
    stored.lastPage = lastPage;
    // For example, page 3 of 8 gives 3/8 = 0.375, which is 38%. min caps a current_page above
    // last_page at 100.
    stored.progress = int(std::lround(std::min(1.0, double(current) / double(lastPage)) * 100.0));
    // Every page goes through the writer, an empty one too, so pages are reported in order.
    m_writes.insert(m_cache->saveProducts(rows, m_syncTenant), stored);
    // The next page is asked for while this one is written; still one request at a time.
    if (page < lastPage)
        fetchPage(page + 1);
}

void ProductSyncService::onSaved(int ticket, bool ok, const QString &error) {
    const auto it = m_writes.constFind(ticket);
    if (it == m_writes.cend())
        return;
    const StoredPage stored = *it;
    m_writes.erase(it);
    if (!ok) {
        // Going on would record a complete sync over a hole.
        stop(error);
        return;
    }
    // Writes finish in the order they were handed over, so this page and all before it are stored.
    setProgress(stored.progress);
    // Comparing with >= also completes when a later answer lowered last_page below a page already
    // asked for.
    if (stored.page >= stored.lastPage)
        complete();
}

void ProductSyncService::complete() {
    // The new generation cancels timers from an earlier completion. The hold timer below resets
    // progress to 0 after 2000 ms, but only if no new sync has started by then.
    ++m_generation;
    m_cancelRequested = false;
    setSyncing(false);
    setProgress(100);
    if (m_storage) {
        m_storage->setNumber(LastSyncKey, m_clock->nowMs());
        // Flushes the stored time at once, so a crash right after completion still finds it.
        m_storage->sync();
    }
    const quint64 generation = m_generation;
    m_delay(this, CompleteHoldMs, [this, generation] {
        if (generation == m_generation && !m_syncing)
            setProgress(0);
    });
    Q_EMIT syncCompleted();
}

void ProductSyncService::setSyncing(bool syncing) {
    if (m_syncing == syncing)
        return;
    m_syncing = syncing;
    Q_EMIT isSyncingChanged(syncing);
}

void ProductSyncService::setProgress(int percent) {
    // Page figures come from the server; whatever they say, progress reads 0 to 100.
    percent = std::clamp(percent, 0, 100);
    // The signal fires only on a real change, so repeated equal values from the pages cause no
    // redraws.
    if (m_progress == percent)
        return;
    m_progress = percent;
    Q_EMIT syncProgressChanged(percent);
}

void ProductSyncService::answerLater(QObject *owner, ResultHandler done, const core::ApiResult &result) {
    // Queued on `owner`: if the owner is deleted before the event runs, the answer is dropped with
    // it.
    QMetaObject::invokeMethod(
        owner ? owner : this, [done = std::move(done), result] { done(result); }, Qt::QueuedConnection);
}

void ProductSyncService::passOn(core::ApiRequest *request, QObject *owner, ResultHandler done) {
    // The request is deleted after it answers; the handler runs only while `owner` exists.
    core::onFinished(request, owner, [request, done = std::move(done)](const core::ApiResult &result) {
        request->deleteLater();
        done(result);
    });
}

void ProductSyncService::searchProducts(const QString &term, int page, int perPage,
                                        const QVariantMap &filters, QObject *owner, ResultHandler done) {
    QObject *asker = owner ? owner : this;
    // A blank term (spaces only) or any filter bypasses the cache entirely.
    if (hasFilter(filters) || term.trimmed().isEmpty()) {
        passOn(m_products->paginateProducts(page, perPage, term, filters, asker), asker, std::move(done));
        return;
    }
    applyTenant();
    // The cache search is capped at perPage and ignores `page`.
    const ProductCacheAnswer local = m_cache->searchProducts(term, perPage);
    if (!local.ok) {
        answerLater(asker, std::move(done), storeFailure(local.error));
        return;
    }
    if (!local.rows.isEmpty()) {
        answerLater(asker, std::move(done), localProductPage(local.rows));
        return;
    }
    // No local match falls back to the server with the original paging and filters.
    passOn(m_products->paginateProducts(page, perPage, term, filters, asker), asker, std::move(done));
}

void ProductSyncService::fastSearchByName(const QString &term, int limit, QObject *owner,
                                          ResultHandler done) {
    QObject *asker = owner ? owner : this;
    // The length counts after trimming: "ab " has 2 characters and returns an empty list.
    if (term.trimmed().size() < FastSearchMinLength) {
        answerLater(asker, std::move(done), localProductList({}));
        return;
    }
    applyTenant();
    const ProductCacheAnswer local = m_cache->fastSearchByName(term, limit);
    if (!local.ok) {
        answerLater(asker, std::move(done), storeFailure(local.error));
        return;
    }
    if (!local.rows.isEmpty()) {
        answerLater(asker, std::move(done), localProductList(local.rows));
        return;
    }
    passOn(m_products->searchByName(term, asker), asker, std::move(done));
}

} // namespace velmo::catalogue
