#pragma once

#include "sales/billingtypes.h"
#include "sales/billsaver.h"
#include "sales/checkout.h"
#include "sales/counteropening.h"
#include "sales/counterrules.h"
#include "sales/discountpolicy.h"
#include "sales/paymentsummary.h"
#include "sales/posbillmodel.h"
#include "sales/posmessage.h"
#include "sales/salepayload.h"
#include "sales/scheduleregister.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>

#include <functional>

namespace velmo::core {
class ApiRequest;
class AuthService;
class Clock;
struct ApiResult;
} // namespace velmo::core

namespace velmo::sales {

class CounterMessenger;
class CounterSearchSource;
class IntervalReminder;
class PaymentDesk;
namespace offline {
class OfflineCounter;
}
class PosService;
class SearchZoneModel;

// What the printing side needs to print a saved bill.
struct PosPrintRequest {
    QJsonObject sale; // the saved sale as the server answered it
    QList<SaleLine> lines;
    PaymentSummary totals;
    QString invoiceType;
    QString taxMode;
    QJsonObject customer;
    QJsonObject doctor;
    bool autoPrint = false; // express checkout: print at once, then start the next bill
    bool reprint = false;   // printed again from the sales area: a marked copy
};

// The counter's brain (`app-pos` without its pixels): it owns the bill model, the search results,
// the header values of the bill, the payment state and every request; the billing view only shows
// what this says and reports what the cashier did. Every rule runs here so it is tested without a
// window.
//
// It is the front of three parts with their own state: `CounterOpening` (the context, the shift and
// the master data), `BillSaver` (sending or queueing the bill, one save at a time) and `PaymentDesk`
// (the payment dialog and loyalty); they share one `CounterMessenger` for what the cashier is told.
//
// Invariants: one save request at a time (a second F12, F6 or Shift+F12 while one is running is
// ignored); a failed save leaves the bill exactly as it was; a new bill whose first save got no
// answer is looked up on the server before it is sent again, so a lost answer never makes two sales.
class PosController : public QObject {
    Q_OBJECT
public:
    using Random = std::function<quint32()>;

    enum class Mode { Create, Edit, CompletedEdit };
    using Opening = CounterOpening::State;
    using SaveKind = sales::SaveKind;

    static constexpr qint64 IdleReminderMs = 3'600'000;
    static constexpr int IdleCheckMs = 60'000;
    static constexpr qint64 PendingReminderMs = 2 * 3'600'000;
    static constexpr int PendingCheckMs = 60'000;
    static constexpr int DefaultSaveDeadlineMs = 30'000;
    static inline const QString HeaderPinnedKey = QStringLiteral("velmo_pos_header_pinned");

    PosController(PosService *pos, core::AuthService *auth, const core::Clock *clock,
                  QObject *parent = nullptr);
    ~PosController() override;

    void setRandom(Random random) { m_random = std::move(random); }
    void setLocalSearch(CounterSearchSource *source);
    // The counter's offline side: local stock search, and bills queued while the server is away.
    void setOffline(offline::OfflineCounter *offline);
    offline::OfflineCounter *offline() const { return m_offline; }
    bool isOffline() const;
    int pendingSyncCount() const;
    void setSaveDeadline(int ms);

    PosService *service() const { return m_pos; }
    PosBillModel *model() const { return m_model; }
    SearchZoneModel *searchZone() const { return m_search; }
    IntervalReminder *idleReminder() const { return m_idle; }
    IntervalReminder *pendingReminder() const { return m_pendingReminder; }

    // ---- Opening the counter -----------------------------------------------------------------
    void open();
    Opening openingState() const;
    // The opening has started and not passed (the shift check unanswered or failed, the opening
    // cash not given): the counter takes no bill input and says it is busy.
    bool isOpeningUnfinished() const;
    void submitShiftStart(double openingCash);
    void cancelShiftStart();
    void requestEndShift();
    void submitEndShift(double closingCash, const QString &status);
    void cancelEndShift();

    QString cashierName() const;
    QDateTime loginTime() const;
    QJsonObject shift() const;
    QString counterName() const;
    qint64 companyId() const;
    qint64 terminalId() const;
    bool headerPinned() const;
    void toggleHeaderPinned();

    // ---- The bill ------------------------------------------------------------------------------
    Mode mode() const { return m_mode; }
    QString invoiceNoText() const { return m_invoiceNoText; }
    QString tokenText() const { return m_tokenText; }
    QString statusText() const { return m_statusText; }
    QString paymentStatusText() const { return m_paymentText; }
    const QJsonObject &header() const { return m_header; }
    const PaymentSummary &totals() const { return m_totals; }
    const QList<SaleLine> &lines() const;
    qint64 saleId() const { return m_saleId; }
    bool hasActiveBill() const;
    bool isSaving() const;
    // Total less the loyalty discount: what the customer pays.
    double amountPayable() const;
    double highDiscountThreshold() const { return data().highDiscountThreshold; }
    QList<DiscountPolicy> policies() const { return data().policies; }
    void setPolicies(const QList<DiscountPolicy> &policies) { data().policies = policies; }

    counter::BillTaxSettings taxSettings() const { return m_tax; }
    void toggleInvoiceType();
    void setTaxDetermination(TaxDetermination mode);

    double billDiscountEntry() const { return m_discountEntry; }
    counter::BillDiscountType billDiscountType() const { return m_discountType; }
    void setBillDiscount(double entry);
    void toggleBillDiscountType();

    QJsonObject customer() const { return m_customer; }
    // The business the counter bills for (the branch, or the bulk data's business details).
    QJsonObject business() const { return data().business; }
    QJsonObject doctor() const { return m_doctor; }
    void chooseCustomer(const QJsonObject &customer);
    void chooseDoctor(const QJsonObject &doctor);
    QList<QJsonObject> knownCustomers() const { return data().customers; }
    QList<QJsonObject> knownDoctors() const { return data().doctors; }
    // Quick creation from the pickers; the new record is chosen when the server takes it.
    core::ApiRequest *createCustomer(const QJsonObject &values, QObject *owner);
    core::ApiRequest *createDoctor(const QJsonObject &values, QObject *owner);
    core::ApiRequest *fetchCustomers(int page, const QString &search, QObject *owner);
    core::ApiRequest *fetchDoctors(int page, const QString &search, QObject *owner);

    // A prescription file chosen at the counter: only its name travels with the bill.
    void attachPrescriptionFile(const QString &fileName);
    QString prescriptionFile() const;

    bool refillMode() const { return m_refill; }
    void toggleRefillMode();

    // ---- Lines -----------------------------------------------------------------------------------
    // From the search box, with the entry row's quantity and discount: the same batch adds the
    // quantity to its row; a new one goes on top.
    void addBatchFromSearch(const QJsonObject &batch, double quantity = 1, double discount = 0);
    // From a dialog, a prescription, a combo or an order: with a stock check; new lines at the end.
    void addBatchToBill(const QJsonObject &batch, double quantity);
    void scanBarcode(const QString &code);
    // An edit of the Pack, Qty, Disc or Duration cell; false when refused (the cell keeps its value).
    bool editLine(int row, PosBillModel::Column column, const QVariant &value);
    void increaseQuantity(int row);
    void decreaseQuantity(int row);
    void requestDelete(int row);
    void confirmDelete();
    void cancelDelete();
    int pendingDeleteRow() const;
    void removeLine(int row);

    // ---- Bill lifecycle ------------------------------------------------------------------------
    void createNewBill(bool force = false);
    // After a saved bill's outcome (its box, its printing): a fresh bill, unless one was begun.
    void startNextBill();
    void saveAsPending();
    // The leave guard: asks "Unsaved Bill Detected" when a bill is active.
    void confirmLeave(std::function<void(bool leave)> decided);
    void confirmClose(std::function<void(bool leave)> decided);
    // Gives up waiting for the running save (its deadline passed); the bill stays as it was.
    void abandonSave();
    // The active bill as a snapshot that survives the session (empty without an active bill): the
    // server ended the session under it and takes nothing more, so it is kept on this machine.
    QJsonObject keptBill() const;
    // Puts a kept bill back on a fresh screen, with a word to the cashier; false when none of it
    // can be sold any more (or the screen already has an active bill).
    bool restoreKeptBill(const QJsonObject &kept);

    // ---- Checkout ----------------------------------------------------------------------------------
    bool openPaymentModal();
    void closePaymentModal();
    bool isPaymentOpen() const;
    PaymentMode paymentMode() const;
    void selectPaymentMethod(PaymentMode mode);
    void setCashReceived(double amount);
    double cashReceived() const;
    double balance() const;
    QList<double> quickCash() const;
    // Ctrl+1..5: that amount as the cash received, and the sale completed at once.
    void takeQuickCash(int index);
    void processPayment();
    void expressCheckout();

    const counter::LoyaltySummary &loyalty() const;
    bool hasLoyalty() const;
    bool isLoyaltyLoading() const;
    double loyaltyPoints() const;
    double loyaltyDiscount() const;
    void applyLoyaltyRedemption(double points);
    void loadLoyaltyForCustomer(qint64 customerId);
    void resetLoyalty();

    // ---- Schedule register ----------------------------------------------------------------------
    // The register entries of the open bill (one per scheduled batch) and the template for the rest.
    const ScheduleRegisterBook &scheduleRegister() const { return m_register; }
    // The register dialog's answer for the batch it was opened for.
    void submitScheduleRegister(const ScheduleEntry &entry, bool sameForRemaining);
    // The dialog was cancelled: a line just added goes again (`removeLine`); one asked about at
    // checkout stays, still without its entry.
    void cancelScheduleRegister(qint64 stockBatchId, bool removeLine);

    // ---- Bill list and reminders -------------------------------------------------------------------
    core::ApiRequest *fetchBills(int page, int perPage, const QString &search, const QVariantMap &filters,
                                 QObject *owner);
    void loadBill(const QJsonObject &row);
    void resolvePendingBill(const QJsonObject &sale);

    // ---- Messages ------------------------------------------------------------------------------------
    // The cashier's answer to a box; "close" when it was dismissed.
    void answer(const QString &id, const QString &action);
    bool isAwaitingAnswer(const QString &id) const;

Q_SIGNALS:
    void message(const velmo::sales::PosMessage &message);
    void headerChanged();
    void totalsChanged();
    void customerChanged();
    void doctorChanged();
    void paymentChanged();
    void paymentDialogRequested();
    void paymentDialogClosed();
    void shiftStartRequested(const QJsonObject &form);
    void endShiftRequested(const QJsonObject &form);
    void openingFinished();
    void openingStateChanged();
    void leaveRequested(const QString &route);
    void savingChanged(bool saving);
    void lineAdded(int row);
    void billReset();
    void refillModeChanged(bool on);
    void deleteRequested(int row);
    // A scheduled line needs its register entry: the dialog opens with `draft`, the line's quantity,
    // and whether cancelling removes the line (it was just added) or only closes.
    void scheduleRegisterRequested(const velmo::sales::ScheduleEntry &draft, double quantity,
                                   bool removeOnCancel);
    void scheduleRegisterChanged();
    void printRequested(const velmo::sales::PosPrintRequest &request);
    void pendingBillsDue(const QList<QJsonObject> &sales);
    void idleReminderDue();
    // Online or offline, the queue's pending count or its sending changed.
    void offlineStateChanged();

private:
    friend class BillSaver;
    friend class PaymentDesk;
    using Answer = std::function<void(const QString &action)>;

    const CounterMasterData &data() const;
    CounterMasterData &data();
    void takeCashier(const QString &name, qint64 userId);
    void finishOpening();

    // lines
    SaleLine lineFromBatch(const QJsonObject &batch) const;
    // An expired batch is never sold: says so, naming its expiry, and answers true.
    bool refuseExpired(const QJsonObject &batch);
    // The lines of a saved bill that may be sold now (a pending bill drops expired batches).
    QList<SaleLine> admitSavedLines(QList<SaleLine> lines);
    bool hasMissingPricing(const QJsonObject &batch) const;
    // False when the line was refused (a part pack that may not be sold loose).
    bool insertNewLine(int row, SaleLine line);
    void addScanned(const QJsonObject &batch);
    void scanNotFound(const QString &code);
    // Re-prices every line; `changedRow` is the line the cashier just changed (-1: none).
    void reprice(int changedRow = -1);
    void showAlerts(const QList<CounterAlert> &alerts);
    void writeHeaderTotals();
    // A scheduled line just added: its entry from the template, else the dialog.
    void checkScheduleRegister(const SaleLine &line);
    // Checkout waits for every scheduled line's entry: says which are missing, asks for the first,
    // and answers true.
    bool refuseUnregistered();
    void submitScheduleRegisters(const QJsonObject &sale);

    // saving: what the bill sends, and what it becomes once the server (or the queue) took it
    SaleContext saleContext() const;
    QJsonObject payload(bool creating) const;
    void takeSavedSale(const QJsonObject &sale, SaveKind kind);
    void takeQueuedSale(const QJsonObject &sale, const QString &tempNo, SaveKind kind);
    void onSavingChanged(bool saving);
    void showOutcome(const QJsonObject &sale, SaveKind kind);
    void askUnsavedBill(std::function<void(const QString &choice)> chosen);
    void resetBill();
    void setDisplayedStatus(const QJsonObject &sale);

    // messages
    void notice(PosMessage::Level level, const QString &title, const QString &text, int seconds = 3);
    void ask(const QString &id, PosMessage::Level level, const QString &title, const QString &text,
             const QList<PosMessage::Button> &buttons, Answer answer);

    QString todayIso() const;

    PosService *m_pos;
    core::AuthService *m_auth;
    const core::Clock *m_clock;
    Random m_random;
    CounterMessenger *m_messenger;
    CounterOpening *m_opening;
    BillSaver *m_saver;
    PaymentDesk *m_desk;
    PosBillModel *m_model;
    SearchZoneModel *m_search;
    CounterSearchSource *m_local = nullptr;
    offline::OfflineCounter *m_offline = nullptr;
    IntervalReminder *m_idle;
    IntervalReminder *m_pendingReminder;

    Mode m_mode = Mode::Create;
    bool m_pendingSaved = false;
    qint64 m_saleId = 0;
    QJsonObject m_header;
    QString m_invoiceNoText;
    QString m_tokenText;
    QString m_statusText;
    QString m_paymentText;
    PaymentSummary m_totals;
    PaymentSummary m_baseTotals;
    counter::BillTaxSettings m_tax;
    double m_discountEntry = 0;
    counter::BillDiscountType m_discountType = counter::BillDiscountType::Flat;
    std::optional<counter::BillDiscountOutcome> m_pendingDiscount;
    QJsonObject m_customer;
    QJsonObject m_doctor;
    bool m_refill = false;
    std::optional<qint64> m_prescriptionId;
    ScheduleRegisterBook m_register;

    // The bill was saved and its outcome is on screen: the next line starts a new bill.
    bool m_awaitingNewBill = false;
    bool m_leaving = false;
    // Lines that arrived while a save was running, added once it is over.
    QList<std::function<void()>> m_deferred;
};

} // namespace velmo::sales

Q_DECLARE_METATYPE(velmo::sales::PosPrintRequest)
