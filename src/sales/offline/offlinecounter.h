#pragma once

#include "sales/countersearchsource.h"

#include <QJsonObject>
#include <QList>
#include <QObject>

#include <functional>

namespace velmo::core {
class ApiClient;
class Clock;
} // namespace velmo::core

namespace velmo::sales {
class PosService;
}

namespace velmo::sales::offline {

// Of several batches sold under one code, the one to sell now (in date, earliest expiry first).
QJsonObject pickForSale(const QList<QJsonObject> &batches, qint64 nowMs);

class NetworkStatusService;
class OfflineCacheService;
class OfflineDbService;
class SyncQueueService;

// The offline side of one billing screen: the store, the copy's refresher, the queue and the
// online state, wired together, plus the local stock search the counter asks first.
class OfflineCounter : public QObject, public CounterSearchSource {
    Q_OBJECT
public:
    struct MasterData {
        QList<QJsonObject> customers;
        QList<QJsonObject> doctors;
        QList<QJsonObject> policies;
    };

    // Builds its own services; `network` may be shared (else one is made that follows the platform).
    OfflineCounter(core::ApiClient *api, PosService *pos, const core::Clock *clock,
                   const QString &filePath = {}, NetworkStatusService *network = nullptr,
                   QObject *parent = nullptr);
    ~OfflineCounter() override;

    OfflineDbService *db() const { return m_db; }
    OfflineCacheService *cache() const { return m_cache; }
    SyncQueueService *queue() const { return m_queue; }
    NetworkStatusService *network() const { return m_network; }
    bool isOnline() const;

    // The screen is open for this company: clean the queue, refresh the copy when stale, and
    // whenever the connection comes back send the queue and refresh the copy.
    void start(qint64 companyId);
    void setCompany(qint64 companyId) { m_companyId = companyId; }

    void loadMasterData(QObject *context, std::function<void(const MasterData &)> done);

    void searchBatches(const QString &text, QObject *context,
                       std::function<void(const Batches &)> done) override;
    void findByBarcode(const QString &code, QObject *context,
                       std::function<void(const std::optional<QJsonObject> &)> done) override;

private:
    OfflineDbService *m_db;
    NetworkStatusService *m_network;
    OfflineCacheService *m_cache;
    SyncQueueService *m_queue;
    qint64 m_companyId = 0;
    bool m_started = false;
};

} // namespace velmo::sales::offline
