#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace velmo::core {
class ApiRequest;
struct ApiResult;
} // namespace velmo::core

namespace velmo::sales {

class PosController;

// What a save makes of the bill: kept as pending, completed (with its outcome box or printed at once
// by express checkout), or cancelled.
enum class SaveKind { Pending, Completed, Express, Cancel };

// Sending the counter's bill: created or updated on the server, looked up first when an earlier
// create got no answer, or queued on this machine while the server is away. It holds what makes
// one bill one sale across attempts (its key, and whether a create may have reached the server) and
// the one save that may run at a time, with its deadline; the bill itself stays with the counter.
//
// Invariants: one save at a time; a failed save leaves the bill's header as it was before the
// attempt; every create of a bill carries the same key, so the server keeps one sale for it.
class BillSaver : public QObject {
    Q_OBJECT
public:
    using After = std::function<void(bool saved)>;

    explicit BillSaver(PosController &counter);

    bool isSaving() const { return m_saving; }
    void setDeadline(int ms) { m_deadline.setInterval(ms); }

    // Applies `changes` to the bill's header and sends it; `after` learns whether it was saved.
    void save(SaveKind kind, const QJsonObject &changes, After after = {});
    // Gives up waiting for the running save (its deadline passed); the bill stays as it was.
    void abandon();

    // The bill's identity across attempts; a fresh bill has neither.
    QString billKey() const { return m_billKey; }
    bool uncertainCreate() const { return m_uncertainCreate; }
    void restoreIdentity(const QString &billKey, bool uncertainCreate);
    void forgetBill();

Q_SIGNALS:
    void savingChanged(bool saving);

private:
    void setSaving(bool saving);
    void reconcileThenSave(SaveKind kind, const QJsonObject &before, After after);
    void sendSave(SaveKind kind, const QJsonObject &before, After after);
    void queueOffline(SaveKind kind, const QJsonObject &before, After after);
    void onSaveFinished(const core::ApiResult &result, SaveKind kind, bool creating,
                        const QJsonObject &before, After after);
    void watch(core::ApiRequest *request, std::function<void(const core::ApiResult &)> handler);
    void refuse(const QString &id, const QString &title, const QString &text, const QJsonObject &before,
                const After &after);

    PosController &m_counter;
    QTimer m_deadline;
    bool m_saving = false;
    QPointer<core::ApiRequest> m_request;
    std::function<void(const core::ApiResult &)> m_handler;
    // A new bill whose create request got no answer: it may exist on the server under its key.
    bool m_uncertainCreate = false;
    // The key every create of this bill carries (temp_invoice_no), and its number if it is queued.
    QString m_billKey;
};

} // namespace velmo::sales
