/*
 * Wires one billing screen's offline pieces around a single OfflineDbService: the cache refresher
 * and the sync queue both work through that store, and the network service decides when they run.
 * start records the company and turns on the onlineChanged handler, so from then on every return
 * to online asks the queue to send before asking the copy to refresh. Reads for the counter
 * (master data, batch search, barcode lookup) go straight to the store's worker and answer on the
 * caller's thread through the given context.
 */
#include "sales/offline/offlinecounter.h"

#include "sales/offline/networkstatusservice.h"
#include "sales/offline/offlinecacheservice.h"
#include "sales/offline/offlinedbservice.h"
#include "sales/offline/syncqueueservice.h"
#include "sales/posservice.h"

#include "core/clock.h"
#include "inventory/batchpicking.h"

#include <QHash>

namespace velmo::sales::offline {

// Of the batches under one code, the one a cashier would be offered first: in date, earliest
// expiry. An expired batch comes back only when no other is left, so the counter can say why it
// will not sell it.
QJsonObject pickForSale(const QList<QJsonObject> &batches, qint64 nowMs) {
    // Precondition: batches is not empty, because first() is used for both fallbacks;
    // findByBarcode calls this only after the store found a batch. The StockBatch form is what the
    // picking rules read, and byId maps the chosen one back to its full JSON record.
    QList<inventory::StockBatch> records;
    QHash<qint64, QJsonObject> byId;
    for (const QJsonObject &b : batches) {
        const inventory::StockBatch record = inventory::StockBatch::fromJson(b);
        records.append(record);
        byId.insert(record.id, b);
    }
    const QList<inventory::OfferedBatch> offered = inventory::batchpicking::offerForSale(records, nowMs);
    // When nothing is offered for sale, the first batch given comes back unchanged.
    if (offered.isEmpty())
        return batches.first();
    return byId.value(offered.first().batch.id, batches.first());
}

OfflineCounter::OfflineCounter(core::ApiClient *api, PosService *pos, const core::Clock *clock,
                               const QString &filePath, NetworkStatusService *network, QObject *parent)
    : QObject(parent)
    , m_db(new OfflineDbService(clock, filePath, this))
    , m_network(network ? network : new NetworkStatusService(NetworkStatusService::Platform::Follow, this))
    , m_cache(new OfflineCacheService(pos, m_db, m_network, this))
    , m_queue(new SyncQueueService(m_db, api, m_network, this)) {
    // A cheap call that tells whether the server is back after calls failed.
    m_network->setProbe([pos, this](QObject *context, std::function<void(bool)> reached) {
        // m_companyId is read when the probe runs, not when it is set, so a later setCompany
        // changes the company asked for. Any reply with a positive status counts as reached.
        core::ApiRequest *request = pos->getCompanyById(m_companyId, context);
        connect(request, &core::ApiRequest::finished, context,
                [reached](const core::ApiResult &result) { reached(result.status > 0); });
    });
    connect(m_network, &NetworkStatusService::onlineChanged, this, [this](bool online) {
        // Before start, or without a company, nothing happens. The queue's send is asked for
        // before the copy's refresh.
        if (!online || !m_started || m_companyId <= 0)
            return;
        m_queue->syncAll();
        m_cache->syncAll(m_companyId);
    });
}

OfflineCounter::~OfflineCounter() = default;

bool OfflineCounter::isOnline() const {
    return m_network->isOnline();
}

void OfflineCounter::start(qint64 companyId) {
    m_companyId = companyId;
    m_started = true;
    // The start result is ignored: once the queue is ready, its pending bills are sent only if the
    // connection is up at that moment.
    m_queue->start([this](bool) {
        if (isOnline())
            m_queue->syncAll();
    });
    if (isOnline() && companyId > 0)
        m_cache->syncIfStale(companyId);
}

void OfflineCounter::loadMasterData(QObject *context, std::function<void(const MasterData &)> done) {
    m_db->run(
        [](OfflineStore &s) {
            OfflineAnswer a;
            a.records = s.getAll(stores::Customers).records;
            a.count = a.records.size();
            const QList<QJsonObject> doctors = s.getAll(stores::Doctors).records;
            const QList<QJsonObject> policies = s.getAll(stores::DiscountPolicies).records;
            a.records << doctors << policies;
            a.record = QJsonObject{{QStringLiteral("doctors"), doctors.size()}};
            return a;
        },
        context,
        [done](const OfflineAnswer &a) {
            // Splits the single answer back into three lists. With 3 customers, 2 doctors and 4
            // policies, records holds 9 entries, count is 3 and doctors is 2, so customers are
            // entries 0–2, doctors 3–4 and policies 5–8.
            MasterData m;
            const qsizetype customers = a.count;
            const qsizetype doctors = a.record.value(QStringLiteral("doctors")).toInteger();
            m.customers = a.records.mid(0, customers);
            m.doctors = a.records.mid(customers, doctors);
            m.policies = a.records.mid(customers + doctors);
            done(m);
        });
}

void OfflineCounter::searchBatches(const QString &text, QObject *context,
                                   std::function<void(const Batches &)> done) {
    m_db->searchStockBatches(text, context, [done](const OfflineAnswer &a) { done(a.records); });
}

void OfflineCounter::findByBarcode(const QString &code, QObject *context,
                                   std::function<void(const std::optional<QJsonObject> &)> done) {
    // The clock is taken here so the callback needs no this. The time used for picking is read
    // when the answer arrives.
    const core::Clock *clock = m_db->clock();
    m_db->run([code](OfflineStore &s) { return s.findBatchByCode(code); }, context,
              [done, clock](const OfflineAnswer &a) {
                  if (!a.found) {
                      done(std::nullopt);
                      return;
                  }
                  done(pickForSale(a.records, clock->nowMs()));
              });
}

} // namespace velmo::sales::offline
