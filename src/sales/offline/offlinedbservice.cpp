/*
 * Runs every OfflineStore operation on one dedicated thread. run posts each job as a queued call
 * to a worker object living there, so jobs run one at a time in the order asked. It then posts the
 * answer back as a queued call on the service itself, where the context check decides whether done
 * runs. The constructor queues the open before any caller can queue anything, and the destructor
 * queues the store's deletion last and waits for it. Operations that need the current time read
 * the clock on the asking thread when they are asked, not when the job runs.
 */
#include "sales/offline/offlinedbservice.h"

#include "core/clock.h"

#include <QDir>
#include <QStandardPaths>
#include <QThread>

namespace velmo::sales::offline {

OfflineDbService::OfflineDbService(const core::Clock *clock, const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_path(filePath.isEmpty() ? defaultFilePath() : filePath)
    , m_clock(clock)
    , m_thread(std::make_unique<QThread>())
    , m_store(std::make_unique<OfflineStore>()) {
    m_thread->setObjectName(QStringLiteral("velmo-offline-db"));
    // The worker has no parent so it can be moved to the thread; it is deleted there once the
    // thread's loop ends.
    m_worker = new QObject;
    m_worker->moveToThread(m_thread.get());
    connect(m_thread.get(), &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
    const QString path = m_path;
    run(
        [path](OfflineStore &store) {
            OfflineAnswer a;
            a.ok = store.open(path);
            a.error = store.openError();
            return a;
        },
        this, [this](const OfflineAnswer &a) { Q_EMIT opened(a.ok, a.error); });
}

OfflineDbService::~OfflineDbService() {
    // The last job: everything asked before it has run; the connection closes on its own thread.
    OfflineStore *store = m_store.release();
    QMetaObject::invokeMethod(
        m_worker,
        [store] {
            delete store;
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    // Blocks until every job queued earlier, then the deletion, has run.
    m_thread->wait();
}

QString OfflineDbService::defaultFilePath() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return QDir(dir).filePath(OfflineStore::DatabaseName + QStringLiteral(".sqlite"));
}

void OfflineDbService::run(Job job, QObject *context, Done done) {
    OfflineStore *store = m_store.get();
    // bound separates "no context given" from "context destroyed". A null guard alone would drop
    // every answer that was asked for without a context.
    QPointer<QObject> guard(context);
    const bool bound = context != nullptr;
    QMetaObject::invokeMethod(
        m_worker,
        [store, job = std::move(job), done = std::move(done), guard, bound, service = this]() mutable {
            // The job runs even when no one waits for its answer, so writes without a callback
            // still happen.
            OfflineAnswer answer = job(*store);
            if (!done)
                return;
            // Back to the service's thread; the service outlives the worker, and a context that
            // is gone by then drops the answer.
            QMetaObject::invokeMethod(
                service,
                [done = std::move(done), guard, bound, answer = std::move(answer)] {
                    if (bound && !guard)
                        return;
                    done(answer);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void OfflineDbService::putAll(const QString &store, const QList<QJsonObject> &records, QObject *context,
                              Done done) {
    run([store, records](OfflineStore &s) { return s.putAll(store, records); }, context, std::move(done));
}

void OfflineDbService::replaceStore(const QString &store, const QList<QJsonObject> &records, bool recordSync,
                                    QObject *context, Done done) {
    // An invalid time tells the store to leave the store's last sync time untouched.
    const QDateTime now = recordSync ? m_clock->now() : QDateTime();
    run([store, records, now](OfflineStore &s) { return s.replaceStore(store, records, now); }, context,
        std::move(done));
}

void OfflineDbService::getAll(const QString &store, QObject *context, Done done) {
    run([store](OfflineStore &s) { return s.getAll(store); }, context, std::move(done));
}

void OfflineDbService::getByKey(const QString &store, const QString &key, QObject *context, Done done) {
    run([store, key](OfflineStore &s) { return s.getByKey(store, key); }, context, std::move(done));
}

void OfflineDbService::deleteByKey(const QString &store, const QString &key, QObject *context, Done done) {
    run([store, key](OfflineStore &s) { return s.deleteByKey(store, key); }, context, std::move(done));
}

void OfflineDbService::clearStore(const QString &store, QObject *context, Done done) {
    run([store](OfflineStore &s) { return s.clearStore(store); }, context, std::move(done));
}

void OfflineDbService::count(const QString &store, QObject *context, Done done) {
    run([store](OfflineStore &s) { return s.count(store); }, context, std::move(done));
}

void OfflineDbService::searchByIndex(const QString &store, const QString &index, const QString &text,
                                     QObject *context, Done done) {
    run([store, index, text](OfflineStore &s) { return s.searchByIndex(store, index, text); }, context,
        std::move(done));
}

void OfflineDbService::searchStockBatches(const QString &text, QObject *context, Done done) {
    run([text](OfflineStore &s) { return s.searchStockBatches(text); }, context, std::move(done));
}

void OfflineDbService::deductLocalStock(const QString &batchId, double units, QObject *context, Done done) {
    run([batchId, units](OfflineStore &s) { return s.deductLocalStock(batchId, units); }, context,
        std::move(done));
}

void OfflineDbService::addOfflineSale(const QJsonObject &record, int maxPending, QObject *context,
                                      Done done) {
    run([record, maxPending](OfflineStore &s) { return s.addOfflineSale(record, maxPending); }, context,
        std::move(done));
}

void OfflineDbService::getOfflineSales(const QString &status, QObject *context, Done done) {
    run([status](OfflineStore &s) { return s.getOfflineSales(status); }, context, std::move(done));
}

void OfflineDbService::getOfflineSaleCount(const QString &status, QObject *context, Done done) {
    run([status](OfflineStore &s) { return s.getOfflineSaleCount(status); }, context, std::move(done));
}

void OfflineDbService::updateSaleStatus(const QString &tempInvoiceNo, const QString &status,
                                        const QJsonObject &extra, QObject *context, Done done) {
    // now is fixed when the request is made, so synced_at records that moment even if queued jobs
    // delay the update.
    const QDateTime now = m_clock->now();
    run([tempInvoiceNo, status, extra,
         now](OfflineStore &s) { return s.updateSaleStatus(tempInvoiceNo, status, extra, now); },
        context, std::move(done));
}

void OfflineDbService::setLastSync(const QString &store, QObject *context, Done done) {
    const QDateTime now = m_clock->now();
    run([store, now](OfflineStore &s) { return s.setLastSync(store, now); }, context, std::move(done));
}

void OfflineDbService::getLastSync(const QString &store, QObject *context, Done done) {
    run([store](OfflineStore &s) { return s.getLastSync(store); }, context, std::move(done));
}

void OfflineDbService::isCacheStale(const QString &store, int minutes, QObject *context, Done done) {
    const QDateTime now = m_clock->now();
    run(
        [store, minutes, now](OfflineStore &s) {
            OfflineAnswer a = s.getLastSync(store);
            // A failed read passes its error through, and found is then not a verdict.
            if (!a.ok)
                return a;
            const bool never = !a.found;
            // Stale when never synced or when the gap is over the limit. With minutes = 30, a sync
            // 31 minutes before now gives 1,860,000 ms > 1,800,000 and is stale, while exactly 30
            // minutes is not. The product is taken in qint64 so a large minutes value cannot
            // overflow int.
            a.found = never || a.when.msecsTo(now) > qint64(minutes) * 60'000;
            return a;
        },
        context, std::move(done));
}

} // namespace velmo::sales::offline
