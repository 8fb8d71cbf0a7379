/*
 * Refreshes the counter's offline copy: customers, doctors, discount policies, business details
 * and every stock batch, pulled from the server and written through OfflineDbService. syncAll
 * chains the bulk master data and then the stock pages, allows one refresh at a time through
 * m_refreshing, and reports through refreshingChanged, refreshed and the caller's callback. Every
 * server answer is also handed to the network status service, when there is one, as evidence of
 * being online or offline. The single-store sync methods and the staleness queries work on the
 * same stores for callers that need less than a full refresh.
 */
#include "sales/offline/offlinecacheservice.h"

#include "core/api/apiclient.h"
#include "sales/offline/networkstatusservice.h"
#include "sales/offline/offlinedbservice.h"
#include "sales/posservice.h"

#include <QLoggingCategory>
#include <QSharedPointer>

Q_LOGGING_CATEGORY(lcOfflineCache, "velmo.sales.offline.cache")

namespace velmo::sales::offline {

OfflineCacheService::OfflineCacheService(PosService *pos, OfflineDbService *db, NetworkStatusService *network,
                                         QObject *parent)
    : QObject(parent)
    , m_pos(pos)
    , m_db(db)
    , m_network(network) {}

// Business details may come wrapped in a branch or a company object; a branch wins over a company,
// and an unwrapped object is used as it is.
QJsonObject OfflineCacheService::unwrapBusiness(const QJsonObject &details) {
    if (details.value(QStringLiteral("branch")).isObject())
        return details.value(QStringLiteral("branch")).toObject();
    if (details.value(QStringLiteral("company")).isObject())
        return details.value(QStringLiteral("company")).toObject();
    return details;
}

// Accepts a bare array or an object holding the array under "data"; anything else gives an empty
// list, and elements that are not objects are dropped.
QList<QJsonObject> OfflineCacheService::listOf(const QJsonValue &value) {
    QJsonArray array = value.toArray();
    if (!value.isArray())
        array = value.toObject().value(QStringLiteral("data")).toArray();
    QList<QJsonObject> out;
    out.reserve(array.size());
    for (const QJsonValue &v : std::as_const(array)) {
        if (v.isObject())
            out << v.toObject();
    }
    return out;
}

void OfflineCacheService::syncAll(qint64 companyId, Done done) {
    // A call made while a refresh is running fails at once with false instead of waiting, and
    // emits no signals.
    if (m_refreshing) {
        if (done)
            done(false);
        return;
    }
    m_refreshing = true;
    Q_EMIT refreshingChanged(true);
    // Stock is fetched even when the bulk step failed, so one failing half does not stop the
    // other; success needs both.
    syncBulkMasterData(companyId, [this, done](bool bulkOk) {
        syncStockBatches([this, done, bulkOk](bool stockOk) {
            m_refreshing = false;
            Q_EMIT refreshingChanged(false);
            if (!bulkOk || !stockOk)
                qCWarning(lcOfflineCache)
                    << "offline copy refresh incomplete: master data" << bulkOk << "stock" << stockOk;
            Q_EMIT refreshed(bulkOk && stockOk);
            if (done)
                done(bulkOk && stockOk);
        });
    });
}

void OfflineCacheService::syncIfStale(qint64 companyId, Done done) {
    // A refresh is due when any of these stores was never synced or was last synced more than
    // StaleThresholdMin minutes before now; business details are not checked.
    const QStringList watched{QStringLiteral("stock_batches"), QStringLiteral("customers"),
                              QStringLiteral("doctors"), QStringLiteral("discount_policies")};
    // Taken once before the query, so every store is compared with the same instant.
    const QDateTime now = m_db->clock()->now();
    m_db->run(
        [watched, now](OfflineStore &s) {
            OfflineAnswer a;
            for (const QString &store : watched) {
                const OfflineAnswer last = s.getLastSync(store);
                if (!last.ok)
                    return last;
                if (!last.found ||
                    last.when.msecsTo(now) > qint64(OfflineDbService::StaleThresholdMin) * 60'000)
                    a.found = true;
            }
            return a;
        },
        this,
        [this, companyId, done](const OfflineAnswer &a) {
            // A readable, fresh copy reports true without refreshing.
            if (a.ok && a.found) {
                syncAll(companyId, done);
                return;
            }
            if (done)
                done(a.ok);
        });
}

void OfflineCacheService::syncBulkMasterData(qint64 companyId, Done done) {
    core::ApiRequest *request = m_pos->getBulkSyncData(this);
    connect(request, &core::ApiRequest::finished, this,
            [this, companyId, done](const core::ApiResult &result) {
                if (m_network)
                    m_network->observe(result);
                const QJsonObject data = result.data.toObject();
                // A successful answer with no data object counts as a failure, and nothing is
                // written.
                if (!result.success() || data.isEmpty()) {
                    qCWarning(lcOfflineCache) << "bulk data not loaded, status" << result.status;
                    if (done)
                        done(false);
                    return;
                }
                // Each list replaces its store in a transaction of its own (with its sync time). A member
                // the answer does not carry leaves its store as it was.
                for (const char *name : {"customers", "doctors", "discount_policies"}) {
                    const QString store = QLatin1String(name);
                    if (data.contains(store))
                        m_db->replaceStore(store, listOf(data.value(store)), true);
                }
                const QJsonValue details = data.value(QStringLiteral("business_details"));
                if (details.isObject()) {
                    QJsonObject business = unwrapBusiness(details.toObject());
                    // A positive companyId is the record's key; otherwise the business's own id is
                    // used, so the stored record always carries a company_id.
                    const QJsonValue key =
                        companyId > 0 ? QJsonValue(companyId) : business.value(QStringLiteral("id"));
                    business.insert(QStringLiteral("company_id"), key);
                    // Neither write is awaited; the empty run below gives the callback its place
                    // behind them.
                    m_db->putAll(QStringLiteral("business_details"), {business});
                    m_db->setLastSync(QStringLiteral("business_details"));
                }
                // Answers after the writes above (the worker runs them in order).
                m_db->run([](OfflineStore &) { return OfflineAnswer(); }, this,
                          [done](const OfflineAnswer &) {
                              if (done)
                                  done(true);
                          });
            });
}

void OfflineCacheService::syncStockBatches(Done done) {
    fetchStockPage(1, {}, std::move(done));
}

// Pages gather in `batches`, which moves into each next request's handler; nothing is written
// before the last page, so a failure on any page leaves the store as it was and drops the pages
// already read.
void OfflineCacheService::fetchStockPage(int page, QList<QJsonObject> batches, Done done) {
    core::ApiRequest *request = m_pos->searchStockBatches(QString(), page, StockPageSize, {}, this);
    connect(request, &core::ApiRequest::finished, this,
            [this, page, batches = std::move(batches), done](const core::ApiResult &result) mutable {
                if (m_network)
                    m_network->observe(result);
                if (!result.success()) {
                    qCWarning(lcOfflineCache)
                        << "stock page" << page << "not loaded, status" << result.status;
                    if (done)
                        done(false);
                    return;
                }
                const QJsonArray list = result.list();
                for (const QJsonValue &v : list)
                    batches << flattenStockBatch(v.toObject());
                // An empty page ends the paging even when lastPage reports more: with lastPage 3,
                // an empty page 2 stops after page 2.
                if (!list.isEmpty() && page < result.lastPage()) {
                    fetchStockPage(page + 1, std::move(batches), std::move(done));
                    return;
                }
                const qsizetype total = batches.size();
                // The whole store is replaced with the gathered batches, so a batch the server no
                // longer lists drops out of the offline copy.
                m_db->replaceStore(QStringLiteral("stock_batches"), batches, true, this,
                                   [done, total](const OfflineAnswer &a) {
                                       if (a.ok)
                                           qCInfo(lcOfflineCache)
                                               << total << "stock batches in the offline copy";
                                       if (done)
                                           done(a.ok);
                                   });
            });
}

void OfflineCacheService::syncList(const QString &store, core::ApiRequest *request, Done done) {
    connect(request, &core::ApiRequest::finished, this, [this, store, done](const core::ApiResult &result) {
        if (m_network)
            m_network->observe(result);
        if (!result.success()) {
            if (done)
                done(false);
            return;
        }
        // The store is replaced only after a successful answer; a failed call leaves the old copy
        // in place.
        m_db->replaceStore(store, listOf(result.data), true, this, [done](const OfflineAnswer &a) {
            if (done)
                done(a.ok);
        });
    });
}

void OfflineCacheService::syncCustomers(Done done) {
    // One page of up to 1000 customers is requested, so the store holds at most that many; doctors
    // below are fetched the same way.
    syncList(QStringLiteral("customers"), m_pos->getCustomers(1, 1000, QString(), this), std::move(done));
}

void OfflineCacheService::syncDoctors(Done done) {
    syncList(QStringLiteral("doctors"), m_pos->getDoctors(1, 1000, QString(), this), std::move(done));
}

void OfflineCacheService::syncDiscountPolicies(Done done) {
    syncList(QStringLiteral("discount_policies"), m_pos->getDiscountPolicies(this), std::move(done));
}

void OfflineCacheService::syncBusinessDetails(qint64 companyId, Done done) {
    core::ApiRequest *request = m_pos->getCompanyById(companyId, this);
    connect(request, &core::ApiRequest::finished, this,
            [this, companyId, done](const core::ApiResult &result) {
                if (m_network)
                    m_network->observe(result);
                // The answer is unwrapped as in the bulk path; an empty object after unwrapping
                // counts as a failure.
                QJsonObject business = unwrapBusiness(result.data.toObject());
                if (!result.success() || business.isEmpty()) {
                    if (done)
                        done(false);
                    return;
                }
                // Here the given companyId is always the key, whereas the bulk path falls back to
                // the record's own id.
                business.insert(QStringLiteral("company_id"), companyId);
                m_db->putAll(QStringLiteral("business_details"), {business});
                m_db->setLastSync(QStringLiteral("business_details"), this, [done](const OfflineAnswer &a) {
                    if (done)
                        done(a.ok);
                });
            });
}

void OfflineCacheService::isCacheStale(const QString &store, int minutes, QObject *context,
                                       std::function<void(bool)> done) {
    // A failed query is reported as stale, so the caller refreshes rather than relying on a store
    // it could not read.
    m_db->isCacheStale(store, minutes, context, [done](const OfflineAnswer &a) { done(!a.ok || a.found); });
}

void OfflineCacheService::getLastSyncTime(const QString &store, QObject *context,
                                          std::function<void(const QDateTime &)> done) {
    // With no recorded sync the callback gets an invalid QDateTime.
    m_db->getLastSync(store, context,
                      [done](const OfflineAnswer &a) { done(a.found ? a.when : QDateTime()); });
}

} // namespace velmo::sales::offline
