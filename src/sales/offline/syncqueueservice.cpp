/*
 * Queues bills made while offline in the local store and later sends them to the server one at a
 * time, all through OfflineDbService, whose calls run on its worker and answer back on this
 * object. queueSale writes a pending record, capped at MAX_OFFLINE_SALES inside the store's
 * transaction. syncAll turns bills left in "syncing" back to pending, reads the pending ones and
 * hands their keys to sendNext, which chains syncOne, post and settle per bill before taking the
 * next. m_inFlight holds the keys of bills between being marked syncing and having their outcome
 * written, so resets skip them. m_syncing keeps runs from overlapping, m_onlineGeneration drops
 * stale online changes, and m_pendingCount mirrors the store's pending count.
 */
#include "sales/offline/syncqueueservice.h"

#include "core/api/apiclient.h"
#include "core/clock.h"
#include "sales/offline/networkstatusservice.h"
#include "sales/offline/offlinedbservice.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <atomic>

Q_LOGGING_CATEGORY(lcSyncQueue, "velmo.sales.offline.queue")

namespace velmo::sales::offline {

namespace {

// Runs `fn` unless the caller asked with a context that is gone by now.
template <typename Fn>
auto guarded(QObject *context, Fn fn) {
    // bound records whether a context was given at all: a null context always runs, while a given
    // one is skipped once its QPointer has gone null. An empty fn is skipped too, so callers may
    // pass no callback.
    return
        [guard = QPointer<QObject>(context), bound = context != nullptr, fn = std::move(fn)](auto &&...args) {
            if (bound && !guard)
                return;
            if (fn)
                fn(std::forward<decltype(args)>(args)...);
        };
}

} // namespace

// Sorts a failure text, ignoring case, into a conflict type; the stock phrases are tested first,
// so "Insufficient stock: quantity required" gives "stock_insufficient", not "validation". An
// empty answer means an ordinary failure, which settle stores as Failed rather than Conflict.
QString conflictTypeFor(const QString &error) {
    const QString lowered = error.toLower();
    if (lowered.contains(QLatin1String("stock not enough")) ||
        lowered.contains(QLatin1String("stock_insufficient")) ||
        lowered.contains(QLatin1String("insufficient stock")))
        return QStringLiteral("stock_insufficient");
    if (lowered.contains(QLatin1String("validation")) || lowered.contains(QLatin1String("required")))
        return QStringLiteral("validation");
    return {};
}

QString offlineInvoiceNumber(qint64 counterId, qint64 msSinceEpoch) {
    // A missing or negative counter becomes 0: counter 7 at 1000 ms gives "OFF-7-1000", counter -1
    // gives "OFF-0-1000".
    return QStringLiteral("OFF-%1-%2").arg(counterId > 0 ? counterId : 0).arg(msSinceEpoch);
}

QString newBillKey(qint64 counterId, qint64 msSinceEpoch) {
    // Shared by every call in the process, so keys rise strictly even for bills made in the same
    // millisecond: with lastMs at 1000, a call at 1000 gets 1001 and a following call at 1000 gets
    // 1002.
    static std::atomic<qint64> lastMs{0};
    qint64 seen = lastMs.load();
    qint64 next = 0;
    // compare_exchange_weak reloads `seen` when another thread got in first, so the maximum is
    // taken again against the newer value.
    do {
        next = std::max(msSinceEpoch, seen + 1);
    } while (!lastMs.compare_exchange_weak(seen, next));
    return offlineInvoiceNumber(counterId, next);
}

SyncQueueService::SyncQueueService(OfflineDbService *db, core::ApiClient *api, NetworkStatusService *network,
                                   QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_api(api)
    , m_network(network) {
    // Registered so SyncResult can travel in queued signal connections such as syncFinished.
    qRegisterMetaType<SyncResult>();
    // QTimer::singleShot with this as context drops the callback if the service is destroyed
    // before the wait ends.
    m_delay = [](QObject *context, int ms, std::function<void()> elapsed) {
        QTimer::singleShot(ms, context, std::move(elapsed));
    };
    if (m_network)
        connect(m_network, &NetworkStatusService::onlineChanged, this, &SyncQueueService::onOnlineChanged);
}

void SyncQueueService::onOnlineChanged(bool online) {
    // Counts going offline as well, so a settle wait begun before a drop is void even if the link
    // comes back.
    ++m_onlineGeneration;
    if (!online)
        return;
    // Links flap: only the last change to online, once it has held for a moment, starts a run.
    const quint64 generation = m_onlineGeneration;
    // Online (generation 1), offline (2), online (3) within OnlineSettleMs: the first timer sees
    // 3, not 1, and does nothing; only the third calls syncAll.
    m_delay(this, OnlineSettleMs, [this, generation] {
        if (generation == m_onlineGeneration)
            syncAll();
    });
}

void SyncQueueService::start(Done done) {
    // Snapshot taken here because the lambda runs on the store's worker and must not touch
    // m_inFlight; bills being sent right now stay in "syncing".
    const QStringList busy(m_inFlight.cbegin(), m_inFlight.cend());
    m_db->run(
        [busy](OfflineStore &s) {
            OfflineAnswer a = s.resetInterruptedSales(busy);
            if (a.ok && a.count > 0)
                qCInfo(lcSyncQueue) << a.count << "interrupted bills are pending again";
            return a;
        },
        this,
        [this, done = guarded(nullptr, std::move(done))](const OfflineAnswer &reset) mutable {
            cleanSynced(this, [this, done, ok = reset.ok](bool cleaned) mutable {
                refreshPendingCount();
                Q_EMIT queueChanged();
                done(ok && cleaned);
            });
        });
}

void SyncQueueService::refreshPendingCount() {
    m_db->getOfflineSaleCount(sale_status::Pending, this, [this](const OfflineAnswer &a) {
        if (!a.ok)
            return;
        if (int(a.count) != m_pendingCount) {
            m_pendingCount = int(a.count);
            Q_EMIT pendingCountChanged(m_pendingCount);
        }
    });
}

void SyncQueueService::queueSale(const QJsonObject &payload, QObject *context,
                                 std::function<void(const QueueOutcome &)> done) {
    const QDateTime now = m_db->clock()->now();
    QString temp = payload.value(QStringLiteral("temp_invoice_no")).toString();
    // A key the caller already set is kept; otherwise counter_id, then terminal_id, then 0 names
    // the counter in a fresh key.
    if (temp.isEmpty()) {
        qint64 counter = payload.value(QStringLiteral("counter_id")).toInteger();
        if (counter <= 0)
            counter = payload.value(QStringLiteral("terminal_id")).toInteger();
        temp = newBillKey(counter, now.toMSecsSinceEpoch());
    }
    // Both numbers in the bill equal the queue key, so a printed offline bill carries the same
    // number the queue is keyed by.
    QJsonObject data = payload;
    data.insert(QStringLiteral("invoice_no"), temp);
    data.insert(QStringLiteral("temp_invoice_no"), temp);
    const QJsonObject record{{QStringLiteral("temp_invoice_no"), temp},
                             {QStringLiteral("data"), data},
                             {QStringLiteral("status"), sale_status::Pending},
                             {QStringLiteral("created_at"), now.toUTC().toString(Qt::ISODateWithMs)}};
    // A full queue comes back as ok with found = false, tested in the same transaction as the
    // insert, so two quick calls cannot both slip under the cap.
    m_db->addOfflineSale(
        record, MAX_OFFLINE_SALES, this,
        [this, temp, done = guarded(context, std::move(done))](const OfflineAnswer &a) mutable {
            QueueOutcome outcome;
            outcome.temp_invoice_no = temp;
            if (!a.ok) {
                outcome.error = a.error;
            } else if (!a.found) {
                outcome.limitReached = true;
                outcome.error = QStringLiteral("Maximum ") + QString::number(MAX_OFFLINE_SALES) +
                                QStringLiteral(" offline sales reached. Please connect to sync "
                                               "before creating new sales.");
            } else {
                outcome.success = true;
                qCInfo(lcSyncQueue).noquote() << "bill queued as" << temp;
            }
            // Refreshed on every outcome, so the count stays right even when the write failed.
            refreshPendingCount();
            Q_EMIT queueChanged();
            done(outcome);
        });
}

void SyncQueueService::canQueueMore(QObject *context, std::function<void(bool)> done) {
    m_db->getOfflineSaleCount(sale_status::Pending, this,
                              [done = guarded(context, std::move(done))](const OfflineAnswer &a) mutable {
                                  // A failed read answers false; queueSale still checks the cap
                                  // itself when writing.
                                  done(a.ok && a.count < MAX_OFFLINE_SALES);
                              });
}

void SyncQueueService::getAllSales(QObject *context, SalesDone done) {
    m_db->getOfflineSales(
        {}, this,
        [done = guarded(context, std::move(done))](const OfflineAnswer &a) mutable { done(a.records); });
}

void SyncQueueService::getPendingSales(QObject *context, SalesDone done) {
    m_db->getOfflineSales(
        sale_status::Pending, this,
        [done = guarded(context, std::move(done))](const OfflineAnswer &a) mutable { done(a.records); });
}

void SyncQueueService::getFailedSales(QObject *context, SalesDone done) {
    // Reads every bill and filters here, so both Failed and Conflict bills count as failed.
    m_db->getOfflineSales({}, this,
                          [done = guarded(context, std::move(done))](const OfflineAnswer &a) mutable {
                              QList<QJsonObject> failed;
                              for (const QJsonObject &sale : a.records) {
                                  const QString status = sale.value(QStringLiteral("status")).toString();
                                  if (status == sale_status::Failed || status == sale_status::Conflict)
                                      failed << sale;
                              }
                              done(failed);
                          });
}

void SyncQueueService::setSyncing(bool syncing) {
    if (syncing == m_syncing)
        return;
    m_syncing = syncing;
    Q_EMIT syncingChanged(syncing);
}

void SyncQueueService::syncAll(QObject *context, ResultsDone done) {
    auto finish = guarded(context, std::move(done));
    // An overlapping or offline call ends at once with an empty list and emits no syncFinished.
    if (m_syncing || (m_network && !m_network->isOnline())) {
        finish(QList<SyncResult>());
        return;
    }
    // Set before the first asynchronous step, so a second call while the store is being read is
    // refused.
    setSyncing(true);
    const QStringList busy(m_inFlight.cbegin(), m_inFlight.cend());
    // Reset and read in one worker call, so bills an interrupted run left in "syncing" are sent in
    // this run, while keys in `busy` stay out; a failed reset returns no records and the run ends.
    m_db->run(
        [busy](OfflineStore &s) {
            const OfflineAnswer reset = s.resetInterruptedSales(busy);
            if (!reset.ok)
                return reset;
            return s.getOfflineSales(sale_status::Pending);
        },
        this,
        [this, finish](const OfflineAnswer &a) mutable {
            QList<QString> queue;
            for (const QJsonObject &sale : a.records)
                queue << sale.value(QStringLiteral("temp_invoice_no")).toString();
            // An empty queue ends here without finishRun: no syncFinished and no clean-up of
            // synced bills.
            if (queue.isEmpty()) {
                setSyncing(false);
                refreshPendingCount();
                finish(QList<SyncResult>());
                return;
            }
            qCInfo(lcSyncQueue) << "sending" << queue.size() << "queued bills";
            // nullptr because finish is already guarded against its caller's context.
            sendNext(queue, {}, nullptr, finish);
        });
}

// Queue and results travel by value in each callback, so a bill is sent only after the previous
// one has been settled; the online check runs before every bill.
void SyncQueueService::sendNext(QList<QString> queue, QList<SyncResult> results, QObject *context,
                                ResultsDone done) {
    // Losing the connection halfway leaves the rest pending for the next run.
    if (queue.isEmpty() || (m_network && !m_network->isOnline())) {
        finishRun(results, context, std::move(done));
        return;
    }
    const QString next = queue.takeFirst();
    syncOne(next, this, [this, queue, results, context, done](const SyncResult &result) mutable {
        results << result;
        sendNext(queue, results, context, std::move(done));
    });
}

void SyncQueueService::finishRun(const QList<SyncResult> &results, QObject *context, ResultsDone done) {
    Q_UNUSED(context);
    setSyncing(false);
    refreshPendingCount();
    // Started without waiting for its answer; syncFinished is emitted whether or not a done
    // callback was given.
    cleanSynced(this, {});
    Q_EMIT syncFinished(results);
    if (done)
        done(results);
}

// Fails with "Sale not found in queue" when the key is gone, for example after discardSale, and
// with a generic error when the read itself failed.
void SyncQueueService::syncOne(const QString &tempInvoiceNo, QObject *context, ResultDone done) {
    auto finish = guarded(context, std::move(done));
    m_db->getByKey(stores::OfflineSales, tempInvoiceNo, this,
                   [this, tempInvoiceNo, finish](const OfflineAnswer &found) mutable {
                       SyncResult result;
                       result.temp_invoice_no = tempInvoiceNo;
                       if (!found.ok || !found.found) {
                           result.error = found.ok ? QStringLiteral("Sale not found in queue")
                                                   : QStringLiteral("Unexpected error during sync");
                           finish(result);
                           return;
                       }
                       // Added before the status write so a reset started meanwhile leaves the
                       // bill in "syncing".
                       m_inFlight.insert(tempInvoiceNo);
                       m_db->updateSaleStatus(tempInvoiceNo, sale_status::Syncing, {}, this,
                                              [this, tempInvoiceNo, record = found.record,
                                               finish](const OfflineAnswer &marked) mutable {
                                                  // A bill that could not be marked is reported
                                                  // without contacting the server.
                                                  if (!marked.ok) {
                                                      m_inFlight.remove(tempInvoiceNo);
                                                      SyncResult failed;
                                                      failed.temp_invoice_no = tempInvoiceNo;
                                                      failed.error =
                                                          QStringLiteral("Unexpected error during sync");
                                                      finish(failed);
                                                      return;
                                                  }
                                                  post(tempInvoiceNo, record, nullptr, finish);
                                              });
                   });
}

void SyncQueueService::post(const QString &tempInvoiceNo, const QJsonObject &record, QObject *context,
                            ResultDone done) {
    // Changes here touch only the copy being sent; the stored record keeps its data as it was.
    QJsonObject data = record.value(QStringLiteral("data")).toObject();
    // The server keys an offline bill by this number; a bill stored without it still carries it.
    data.insert(QStringLiteral("temp_invoice_no"), tempInvoiceNo);
    // A bill queued after its online save got no answer may be on the server already under this
    // number. The server then answers that sale, and the queued copy (the cashier's last word:
    // completed, pending or cancelled) is sent to it as an update.
    const bool afterLostAnswer = data.take(QStringLiteral("after_lost_answer")).toBool();
    core::ApiRequest *request = m_api->post(SyncPath, data, this);
    connect(
        request, &core::ApiRequest::finished, this,
        [this, tempInvoiceNo, context, done, data, afterLostAnswer](const core::ApiResult &answer) mutable {
            // Each answer is passed to the network service, which may change the online state from
            // it.
            if (m_network)
                m_network->observe(answer);
            const QJsonObject sale = answer.body.toObject().value(QStringLiteral("data")).toObject();
            QJsonValue id = sale.value(QStringLiteral("id"));
            if (id.isUndefined() || id.isNull())
                id = sale.value(QStringLiteral("sale_id"));
            // The second request is made only when the bill was queued after a lost answer, the
            // first request succeeded, the server marks the sale already_synced and gives an id;
            // otherwise the first answer decides.
            if (!afterLostAnswer || !answer.ok || !answer.success() ||
                !sale.value(QStringLiteral("already_synced")).toBool() || keyText(id).isEmpty()) {
                settle(tempInvoiceNo, answer, context, std::move(done));
                return;
            }
            QJsonObject update = data;
            update.remove(QStringLiteral("invoice_no")); // the server's number stays
            core::ApiRequest *again = m_api->post(QStringLiteral("/pos/sales/") + keyText(id), update, this);
            connect(again, &core::ApiRequest::finished, this,
                    [this, tempInvoiceNo, context, done, answer](const core::ApiResult &updated) mutable {
                        if (m_network)
                            m_network->observe(updated);
                        // A successful update settles with the first answer, which holds the
                        // server's sale and number; a failed update settles with its own answer,
                        // so the bill becomes failed or conflict.
                        settle(tempInvoiceNo, updated.ok && updated.success() ? answer : updated, context,
                               std::move(done));
                    });
        });
}

void SyncQueueService::settle(const QString &tempInvoiceNo, const core::ApiResult &answer, QObject *context,
                              ResultDone done) {
    Q_UNUSED(context);
    SyncResult result;
    result.temp_invoice_no = tempInvoiceNo;
    // The envelope's own data member: an answer without one did not make a sale.
    const QJsonObject data = answer.body.toObject().value(QStringLiteral("data")).toObject();
    QJsonObject extra;
    QString status;
    if (answer.ok && answer.success() && !data.isEmpty()) {
        result.success = true;
        result.server_invoice_no = data.value(QStringLiteral("invoice_no")).toString();
        if (result.server_invoice_no.isEmpty())
            result.server_invoice_no = data.value(QStringLiteral("real_invoice_no")).toString();
        QJsonValue id = data.value(QStringLiteral("id"));
        if (id.isUndefined() || id.isNull())
            id = data.value(QStringLiteral("sale_id"));
        result.server_sale_id = keyText(id);
        status = sale_status::Synced;
        extra = {{QStringLiteral("invoice_no"), result.server_invoice_no},
                 {QStringLiteral("sale_id"), result.server_sale_id}};
    } else {
        // Status 0 means no HTTP answer arrived, which picks the network fallback; the conflict
        // type is read from whichever text results.
        result.error = answer.failureText(answer.status == 0 ? QStringLiteral("Network error during sync")
                                                             : QStringLiteral("Unknown server error"));
        result.conflict_type = conflictTypeFor(result.error);
        status = result.conflict_type.isEmpty() ? sale_status::Failed : sale_status::Conflict;
        extra = {{QStringLiteral("error_message"), result.error}};
        qCInfo(lcSyncQueue).noquote() << "bill" << tempInvoiceNo << status << ":" << result.error;
    }
    // m_inFlight is cleared only after this write answers, so until then no reset can put the bill
    // back to pending.
    m_db->updateSaleStatus(
        tempInvoiceNo, status, extra, this,
        [this, tempInvoiceNo, result, done = std::move(done)](const OfflineAnswer &a) mutable {
            m_inFlight.remove(tempInvoiceNo);
            // If the status cannot be written, the bill stays "syncing" in the store and the next
            // run's reset makes it pending again, so it will be sent once more.
            if (!a.ok) {
                result.success = false;
                result.error = QStringLiteral("Unexpected error during sync");
            }
            refreshPendingCount();
            Q_EMIT queueChanged();
            if (done)
                done(result);
        });
}

void SyncQueueService::retryFailed(const QString &tempInvoiceNo, QObject *context, ResultDone done) {
    // Clears the stored error and sets the bill pending, then sends it whatever the write
    // answered; it checks neither m_syncing nor the network state.
    m_db->updateSaleStatus(
        tempInvoiceNo, sale_status::Pending, {{QStringLiteral("error_message"), QString()}}, this,
        [this, tempInvoiceNo, context = QPointer<QObject>(context), bound = context != nullptr,
         done = std::move(done)](const OfflineAnswer &) mutable {
            // Checked by hand rather than with guarded because the context itself is passed on to
            // syncOne.
            if (bound && !context)
                return;
            syncOne(tempInvoiceNo, context, std::move(done));
        });
}

void SyncQueueService::discardSale(const QString &tempInvoiceNo, QObject *context, Done done) {
    // Deletes the bill whatever its status; done gets whether the delete succeeded.
    m_db->deleteByKey(
        stores::OfflineSales, tempInvoiceNo, this,
        [this, tempInvoiceNo, done = guarded(context, std::move(done))](const OfflineAnswer &a) mutable {
            qCInfo(lcSyncQueue).noquote() << "bill" << tempInvoiceNo << "discarded";
            refreshPendingCount();
            Q_EMIT queueChanged();
            done(a.ok);
        });
}

void SyncQueueService::cleanSynced(QObject *context, Done done) {
    // With SyncedKeepMs of one hour, bills synced more than an hour before now, or with no sync
    // time, are removed; queueChanged is emitted only when at least one was.
    const QDateTime cutoff = m_db->clock()->now().addMSecs(-SyncedKeepMs);
    m_db->run([cutoff](OfflineStore &s) { return s.deleteSyncedBefore(cutoff); }, this,
              [this, done = guarded(context, std::move(done))](const OfflineAnswer &a) mutable {
                  if (a.ok && a.count > 0)
                      Q_EMIT queueChanged();
                  done(a.ok);
              });
}

} // namespace velmo::sales::offline
