#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>

#include <functional>

namespace velmo::core {
class ApiRequest;
}

namespace velmo::sales {
class PosService;
}

namespace velmo::sales::offline {

class NetworkStatusService;
class OfflineDbService;

// Keeps the counter's copy of the stock batches, customers, doctors, discount policies and the
// business record fresh. One refresh at a time (a second request while one runs returns at once
// with false). A failed refresh leaves the previous copy and its sync times: each store is replaced
// in one transaction only once everything it needs has arrived.
class OfflineCacheService : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(bool ok)>;
    static constexpr int StockPageSize = 500;

    OfflineCacheService(PosService *pos, OfflineDbService *db, NetworkStatusService *network = nullptr,
                        QObject *parent = nullptr);

    bool isRefreshing() const { return m_refreshing; }

    void syncAll(qint64 companyId, Done done = {});
    // Runs syncAll when any of the batches, customers, doctors or policies is stale.
    void syncIfStale(qint64 companyId, Done done = {});
    void syncBulkMasterData(qint64 companyId, Done done = {});
    void syncStockBatches(Done done = {});
    void syncCustomers(Done done = {});
    void syncDoctors(Done done = {});
    void syncDiscountPolicies(Done done = {});
    void syncBusinessDetails(qint64 companyId, Done done = {});
    void isCacheStale(const QString &store, int minutes, QObject *context, std::function<void(bool)> done);
    void getLastSyncTime(const QString &store, QObject *context, std::function<void(const QDateTime &)> done);

    // The business record out of its wrapping (branch, else company, else itself).
    static QJsonObject unwrapBusiness(const QJsonObject &details);
    // A list given as itself or as a page whose data is the list.
    static QList<QJsonObject> listOf(const QJsonValue &value);

Q_SIGNALS:
    void refreshingChanged(bool refreshing);
    void refreshed(bool ok);

private:
    void fetchStockPage(int page, QList<QJsonObject> batches, Done done);
    void syncList(const QString &store, core::ApiRequest *request, Done done);

    PosService *m_pos;
    OfflineDbService *m_db;
    NetworkStatusService *m_network;
    bool m_refreshing = false;
};

} // namespace velmo::sales::offline
