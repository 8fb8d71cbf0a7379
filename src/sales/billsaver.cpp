#include "sales/billsaver.h"

#include "sales/countermessenger.h"
#include "sales/offline/networkstatusservice.h"
#include "sales/offline/offlinecounter.h"
#include "sales/offline/offlinedbservice.h"
#include "sales/offline/syncqueueservice.h"
#include "sales/paymentdesk.h"
#include "sales/poscontroller.h"
#include "sales/posservice.h"
#include "sales/wirejson.h"

#include "core/api/answershape.h"
#include "core/api/apiclient.h"
#include "core/clock.h"
#include "core/i18n/languageservice.h"

#include <QJsonArray>
#include <QLoggingCategory>

#include <utility>

Q_LOGGING_CATEGORY(lcSave, "velmo.pos.save")

namespace velmo::sales {

namespace {

QLatin1String k(const char *key) {
    return QLatin1String(key);
}

QString txt(const char *key, const QVariantMap &params = {}) {
    return core::t(QString::fromUtf8(key), params);
}

PosMessage::Button okButton() {
    return {txt("OK"), QStringLiteral("ok"), true, QStringLiteral("Enter")};
}

} // namespace

BillSaver::BillSaver(PosController &counter)
    : QObject(&counter)
    , m_counter(counter) {
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(PosController::DefaultSaveDeadlineMs);
    connect(&m_deadline, &QTimer::timeout, this, &BillSaver::abandon);
}

void BillSaver::restoreIdentity(const QString &billKey, bool uncertainCreate) {
    m_billKey = billKey;
    m_uncertainCreate = uncertainCreate;
}

void BillSaver::forgetBill() {
    m_uncertainCreate = false;
    m_billKey.clear();
}

void BillSaver::setSaving(bool saving) {
    if (saving == m_saving)
        return;
    m_saving = saving;
    Q_EMIT savingChanged(saving);
}

void BillSaver::watch(core::ApiRequest *request, std::function<void(const core::ApiResult &)> handler) {
    m_request = request;
    m_handler = std::move(handler);
    connect(request, &core::ApiRequest::finished, this, [this](const core::ApiResult &result) {
        if (auto handler = std::exchange(m_handler, {}))
            handler(result);
    });
    m_deadline.start();
}

void BillSaver::refuse(const QString &id, const QString &title, const QString &text,
                       const QJsonObject &before, const After &after) {
    m_counter.m_header = before;
    setSaving(false);
    m_counter.m_messenger->ask(id, PosMessage::Level::Error, title, text, {okButton()}, {});
    if (after)
        after(false);
}

void BillSaver::save(SaveKind kind, const QJsonObject &changes, After after) {
    if (m_saving)
        return; // one save at a time: a second key press never sends the bill twice
    // A bill already saved whose outcome is still on screen (the box, the print overlay) is done:
    // a stray F6 must not turn a completed sale into a pending one, nor queue it a second time.
    // A high bill discount still waiting for its answer is not on the bill yet either.
    if (m_counter.m_awaitingNewBill || m_counter.m_pendingDiscount || m_counter.m_model->rowCount() == 0) {
        if (after)
            after(false);
        return;
    }
    const QJsonObject before = m_counter.m_header;
    for (auto it = changes.begin(); it != changes.end(); ++it)
        m_counter.m_header.insert(it.key(), it.value());
    // Offline, a new bill goes to the queue, also one whose first save got no answer: it keeps the
    // key that save carried, so the server keeps one sale for it whichever copy reaches it first.
    if (m_counter.m_saleId == 0 && m_counter.isOffline())
        queueOffline(kind, before, std::move(after));
    else if (m_counter.m_saleId == 0 && m_uncertainCreate)
        reconcileThenSave(kind, before, std::move(after));
    else
        sendSave(kind, before, std::move(after));
}

// The last create got no answer: the server may have saved it. Look for this bill (its token) among
// the counter's recent bills before sending it again; found, it is updated instead of created twice.
void BillSaver::reconcileThenSave(SaveKind kind, const QJsonObject &before, After after) {
    setSaving(true);
    const QString token = m_counter.m_header.value(k("token_number")).toString();
    QVariantMap filters{{QStringLiteral("terminal_id"), m_counter.terminalId()}};
    core::ApiRequest *request = m_counter.m_pos->paginateSales(1, 25, QString(), filters, this);
    watch(request, [this, kind, before, after, token](const core::ApiResult &result) {
        m_request = nullptr;
        m_deadline.stop();
        if (!result.success()) {
            refuse(QStringLiteral("save-failed"), txt("POS Creation Failed"),
                   result.failureText(txt("Failed to create POS entry.")), before, after);
            return;
        }
        for (const QJsonValue &v : result.list()) {
            const QJsonObject row = v.toObject();
            if (!token.isEmpty() && row.value(k("token_number")).toString() == token) {
                m_counter.m_saleId = wire::integer(row, k("id"));
                qCInfo(lcSave) << "bill found on the server after a lost answer; updating it";
                break;
            }
        }
        m_uncertainCreate = false;
        setSaving(false);
        sendSave(kind, before, after);
    });
}

void BillSaver::sendSave(SaveKind kind, const QJsonObject &before, After after) {
    const bool creating = m_counter.m_saleId == 0;
    QJsonObject payload = m_counter.payload(creating);
    if (creating) {
        // The bill's own key, the same on every attempt: a create whose answer is lost and is sent
        // again (or queued) is known to the server as the same bill.
        if (m_billKey.isEmpty())
            m_billKey = offline::newBillKey(m_counter.terminalId(), m_counter.m_clock->nowMs());
        payload.insert(k("temp_invoice_no"), m_billKey);
    }
    setSaving(true);
    PosService *pos = m_counter.m_pos;
    core::ApiRequest *request = creating ? pos->createPosEntry(payload, this)
                                         : pos->updatePosEntry(m_counter.m_saleId, payload, this);
    watch(request, [this, kind, creating, before, after](const core::ApiResult &result) {
        onSaveFinished(result, kind, creating, before, after);
    });
}

void BillSaver::abandon() {
    if (!m_request && !m_handler)
        return;
    if (m_request) {
        m_request->abort();
        m_request->deleteLater();
        m_request = nullptr;
    }
    if (auto handler = std::exchange(m_handler, {}))
        handler(core::ApiResult::transportFailed(core::ApiFailure::TimedOut,
                                                 QStringLiteral("The server did not answer in time.")));
}

void BillSaver::onSaveFinished(const core::ApiResult &result, SaveKind kind, bool creating,
                               const QJsonObject &before, After after) {
    m_request = nullptr;
    m_deadline.stop();
    const QJsonObject sale = result.data.toObject();
    if (m_counter.m_offline)
        m_counter.m_offline->network()->observe(result);
    if (!result.success() || sale.isEmpty()) {
        // No answer, a server error or an answer that came but could not be read: the server may
        // have saved the bill, so it is looked up before it is sent again.
        if (creating && (result.status == 0 || result.status >= 500 || core::isUnreadable(result)) &&
            result.mayHaveReachedServer())
            m_uncertainCreate = true;
        const QString title = creating ? txt("POS Creation Failed") : txt("POS Update Failed");
        const QString fallback =
            creating ? txt("Failed to create POS entry.") : txt("Failed to update POS entry.");
        refuse(QStringLiteral("save-failed"), title, result.failureText(fallback), before, after);
        return;
    }
    m_uncertainCreate = false;
    m_counter.takeSavedSale(sale, kind);
    setSaving(false);
    if (after)
        after(true);
}

// A new bill while the server cannot be reached: it goes into the offline queue under a temporary
// number, the local stock is lowered, and the screen shows it as saved.
void BillSaver::queueOffline(SaveKind kind, const QJsonObject &before, After after) {
    setSaving(true);
    offline::OfflineCounter *offline = m_counter.m_offline;
    const QString limitText = txt("Maximum {{max}} offline sales reached. Please connect to the internet to "
                                  "sync before creating new sales.",
                                  {{QStringLiteral("max"), offline::SyncQueueService::MAX_OFFLINE_SALES}});
    offline->queue()->canQueueMore(this, [this, offline, kind, before, after, limitText](bool can) {
        if (!can) {
            refuse(QStringLiteral("offline-limit"), txt("Offline Limit Reached"), limitText, before, after);
            return;
        }
        if (m_billKey.isEmpty())
            m_billKey = offline::newBillKey(m_counter.terminalId(), m_counter.m_clock->nowMs());
        const QString temp = m_billKey;
        QJsonObject payload = m_counter.payload(true);
        payload.insert(k("invoice_no"), temp);
        payload.insert(k("temp_invoice_no"), temp);
        if (m_uncertainCreate)
            payload.insert(k("after_lost_answer"), true);
        offline->queue()->queueSale(
            payload, this,
            [this, offline, kind, before, after, limitText, payload,
             temp](const offline::QueueOutcome &outcome) {
                if (!outcome.success) {
                    if (outcome.limitReached)
                        refuse(QStringLiteral("offline-limit"), txt("Offline Limit Reached"), limitText,
                               before, after);
                    else
                        refuse(QStringLiteral("offline-save-failed"), txt("Offline Save Failed"),
                               outcome.error.isEmpty() ? txt("Failed to save offline sale.") : outcome.error,
                               before, after);
                    return;
                }
                for (const QJsonValue &v : payload.value(k("items")).toArray()) {
                    const QJsonObject item = v.toObject();
                    const qint64 batch = wire::integer(item, k("stock_batch_id"));
                    double units = wire::number(item, k("total_base_units"));
                    if (units <= 0)
                        units = wire::number(item, k("total_units"));
                    if (batch > 0 && units > 0)
                        offline->db()->deductLocalStock(QString::number(batch), units);
                }
                QJsonObject sale = payload;
                for (const char *key : {"invoice_status", "payment_status"}) {
                    if (wire::text(sale, k(key)).isEmpty())
                        sale.insert(k(key), QStringLiteral("completed"));
                }
                m_counter.takeQueuedSale(sale, temp, kind);
                setSaving(false);
                if (after)
                    after(true);
            });
    });
}

} // namespace velmo::sales
