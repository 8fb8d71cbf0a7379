#pragma once

#include "sales/offline/offlinestore.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QThread;

namespace velmo::core {
class Clock;
}

namespace velmo::sales::offline {

// The counter's offline store for the interface thread. Every operation is handed to one worker
// thread that owns the SQLite connection and runs them in the order they were asked for (so a read
// after a write sees it, and the open always comes first); the answer comes back on the asking
// thread through `done`, bound to `context`: once the context is gone the callback never runs.
//
// Why a worker thread rather than small batches on the interface thread: a refresh writes 20,000
// batches in one transaction, and every bill is written with a full flush to disk — either can take
// longer than a frame on a slow counter disk, and neither can be cut into pieces without giving up
// the one-transaction rule.
class OfflineDbService : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const OfflineAnswer &)>;
    using Job = std::function<OfflineAnswer(OfflineStore &)>;

    // Opens `filePath` (the user's data folder when empty) on the worker at once.
    explicit OfflineDbService(const core::Clock *clock, const QString &filePath = {},
                              QObject *parent = nullptr);
    // Finishes every operation already asked for, then closes the file.
    ~OfflineDbService() override;

    static QString defaultFilePath();
    QString filePath() const { return m_path; }
    const core::Clock *clock() const { return m_clock; }

    // Runs `job` on the worker. Every operation below is one of these.
    void run(Job job, QObject *context = nullptr, Done done = {});

    void putAll(const QString &store, const QList<QJsonObject> &records, QObject *context = nullptr,
                Done done = {});
    void replaceStore(const QString &store, const QList<QJsonObject> &records, bool recordSync,
                      QObject *context = nullptr, Done done = {});
    void getAll(const QString &store, QObject *context, Done done);
    void getByKey(const QString &store, const QString &key, QObject *context, Done done);
    void deleteByKey(const QString &store, const QString &key, QObject *context = nullptr, Done done = {});
    void clearStore(const QString &store, QObject *context = nullptr, Done done = {});
    void count(const QString &store, QObject *context, Done done);
    void searchByIndex(const QString &store, const QString &index, const QString &text, QObject *context,
                       Done done);
    void searchStockBatches(const QString &text, QObject *context, Done done);
    void deductLocalStock(const QString &batchId, double units, QObject *context = nullptr, Done done = {});
    void addOfflineSale(const QJsonObject &record, int maxPending, QObject *context, Done done);
    void getOfflineSales(const QString &status, QObject *context, Done done);
    void getOfflineSaleCount(const QString &status, QObject *context, Done done);
    // "synced" also sets synced_at to now; the extra's invoice_no, sale_id and error_message
    // become server_invoice_no, server_sale_id and error_message.
    void updateSaleStatus(const QString &tempInvoiceNo, const QString &status, const QJsonObject &extra,
                          QObject *context = nullptr, Done done = {});
    void setLastSync(const QString &store, QObject *context = nullptr, Done done = {});
    void getLastSync(const QString &store, QObject *context, Done done);
    // found = true when never synced or last synced more than `minutes` ago (answer.found is the verdict).
    void isCacheStale(const QString &store, int minutes, QObject *context, Done done);

    static constexpr int StaleThresholdMin = 30;

Q_SIGNALS:
    // The file was opened (or could not be: every operation then fails).
    void opened(bool ok, const QString &error);

private:
    QString m_path;
    const core::Clock *m_clock;
    std::unique_ptr<QThread> m_thread;
    QObject *m_worker = nullptr;           // lives on m_thread
    std::unique_ptr<OfflineStore> m_store; // used only on m_thread
};

} // namespace velmo::sales::offline
