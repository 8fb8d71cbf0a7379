#pragma once

#include "sales/offline/offlinestore.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

namespace velmo::core {
class ApiClient;
struct ApiResult;
} // namespace velmo::core

namespace velmo::sales::offline {

class NetworkStatusService;
class OfflineDbService;

// What sending one queued bill came to.
struct SyncResult {
    QString temp_invoice_no;
    bool success = false;
    QString server_invoice_no;
    QString server_sale_id;
    QString error;
    QString conflict_type; // "stock_insufficient", "validation" or empty
};

// What queueing a bill came to: the temporary number, or why it was not stored. `limitReached` is
// the refusal of a full queue.
struct QueueOutcome {
    bool success = false;
    bool limitReached = false;
    QString temp_invoice_no;
    QString error;
};

// "stock_insufficient", "validation" or empty for a server's error text.
QString conflictTypeFor(const QString &error);
// "OFF-<counter>-<milliseconds>".
QString offlineInvoiceNumber(qint64 counterId, qint64 msSinceEpoch);
// A bill's own key in the same form, never handed out twice in this process: two bills begun in the
// same millisecond, or under a clock that stands still or steps back, still get different keys, so the
// server never takes a new bill for a repeat of the previous one.
QString newBillKey(qint64 counterId, qint64 msSinceEpoch);

// The queue of bills made while offline, and sending them. One run at a time; within a run the
// bills go one after another, oldest first. A bill found in "syncing" (a run cut short by a crash or
// a power cut) goes back to "pending" when the queue starts and before every run: the server keys
// offline bills by their temporary number and answers a repeat with the sale it already made, so
// sending it again cannot make a second sale.
class SyncQueueService : public QObject {
    Q_OBJECT
public:
    static constexpr int MAX_OFFLINE_SALES = 50;
    static constexpr int OnlineSettleMs = 2000;
    static constexpr qint64 SyncedKeepMs = 24LL * 3600 * 1000;
    static inline const QString SyncPath = QStringLiteral("/pos/offline-sync");

    // Runs `elapsed` after `ms` (tests run it by hand instead of waiting).
    using DelayStarter = std::function<void(QObject *context, int ms, std::function<void()> elapsed)>;
    using ResultDone = std::function<void(const SyncResult &)>;
    using ResultsDone = std::function<void(const QList<SyncResult> &)>;
    using SalesDone = std::function<void(const QList<QJsonObject> &)>;
    using Done = std::function<void(bool ok)>;

    SyncQueueService(OfflineDbService *db, core::ApiClient *api, NetworkStatusService *network,
                     QObject *parent = nullptr);

    void setDelayStarter(DelayStarter starter) { m_delay = std::move(starter); }

    // Puts interrupted bills back to pending, clears old synced ones and counts the pending.
    void start(Done done = {});

    int pendingCount() const { return m_pendingCount; }
    bool isSyncing() const { return m_syncing; }

    // Stores the bill as pending (its temp_invoice_no, else a new one made from its counter_id and
    // now); refused when MAX_OFFLINE_SALES are pending.
    void queueSale(const QJsonObject &payload, QObject *context,
                   std::function<void(const QueueOutcome &)> done);
    void canQueueMore(QObject *context, std::function<void(bool)> done);
    void getAllSales(QObject *context, SalesDone done);
    void getPendingSales(QObject *context, SalesDone done);
    // Bills in "failed" or "conflict".
    void getFailedSales(QObject *context, SalesDone done);

    // Sends every pending bill; skipped (empty results at once) while a run is going, offline, or
    // with nothing pending.
    void syncAll(QObject *context = nullptr, ResultsDone done = {});
    void syncOne(const QString &tempInvoiceNo, QObject *context = nullptr, ResultDone done = {});
    void retryFailed(const QString &tempInvoiceNo, QObject *context = nullptr, ResultDone done = {});
    void discardSale(const QString &tempInvoiceNo, QObject *context = nullptr, Done done = {});
    // Deletes synced bills synced more than 24 hours ago (or without a time).
    void cleanSynced(QObject *context = nullptr, Done done = {});
    void refreshPendingCount();

Q_SIGNALS:
    void pendingCountChanged(int count);
    void syncingChanged(bool syncing);
    // A bill changed state (queued, sent, failed, retried, discarded).
    void queueChanged();
    // A run is over.
    void syncFinished(const QList<SyncResult> &results);

private:
    void onOnlineChanged(bool online);
    void sendNext(QList<QString> queue, QList<SyncResult> results, QObject *context, ResultsDone done);
    void finishRun(const QList<SyncResult> &results, QObject *context, ResultsDone done);
    void post(const QString &tempInvoiceNo, const QJsonObject &record, QObject *context, ResultDone done);
    void settle(const QString &tempInvoiceNo, const core::ApiResult &answer, QObject *context,
                ResultDone done);
    void setSyncing(bool syncing);

    OfflineDbService *m_db;
    core::ApiClient *m_api;
    NetworkStatusService *m_network;
    DelayStarter m_delay;
    int m_pendingCount = 0;
    bool m_syncing = false;
    quint64 m_onlineGeneration = 0;
    QSet<QString> m_inFlight;
};

} // namespace velmo::sales::offline

Q_DECLARE_METATYPE(velmo::sales::offline::SyncResult)
