/*
 * Runs checkout for a PosController, reading and writing its totals, header, customer, messenger,
 * saver and signals directly. Opening the dialog refuses an empty or already saved bill, defaults
 * the method to cash and starts a loyalty lookup for a chosen customer; that lookup's answer
 * recomputes the redemption through refreshAfterTotals. The amount payable is the counter's total
 * less the loyalty discount, and the balance, the quick-cash amounts and the amount paid all
 * derive from it. processPayment and expressCheckout both end in completeSale, which hands a
 * completed-status record to the counter's saver.
 */
#include "sales/paymentdesk.h"

#include "sales/billsaver.h"
#include "sales/countermessenger.h"
#include "sales/poscontroller.h"
#include "sales/posservice.h"
#include "sales/wirejson.h"

#include "core/api/apiclient.h"
#include "core/i18n/languageservice.h"
#include "core/money.h"

#include <algorithm>
#include <cmath>

namespace velmo::sales {

namespace {

// Wraps a key literal as QLatin1String for the JSON lookups and inserts.
QLatin1String k(const char *key) {
    return QLatin1String(key);
}

// Passes the UTF-8 text through core::t before it is shown in a notice.
QString txt(const char *key) {
    return core::t(QString::fromUtf8(key));
}

} // namespace

// Parented to the counter, so Qt deletes the desk along with it.
PaymentDesk::PaymentDesk(PosController &counter)
    : QObject(&counter)
    , m_counter(counter) {}

// Example: a total of 500 with a loyalty discount of 40 gives 460.
double PaymentDesk::amountPayable() const {
    return m_counter.m_totals.total_amount - m_loyaltyDiscount;
}

// Re-runs the redemption against the new total, so the kept points and discount are whatever
// applyLoyaltyRedemption allows for it; with no points redeemed, the discount is cleared. The
// header totals are written in either case.
void PaymentDesk::refreshAfterTotals() {
    if (m_loyaltyPoints > 0) {
        const auto redemption =
            counter::applyLoyaltyRedemption(m_counter.m_totals.total_amount, m_loyalty, m_loyaltyPoints);
        m_loyaltyPoints = redemption.points;
        m_loyaltyDiscount = redemption.discount;
    } else {
        m_loyaltyDiscount = 0;
    }
    m_counter.writeHeaderTotals();
}

// Non-positive ids are ignored. An earlier lookup is handed to deleteLater, and only the newest
// request is kept in m_loyaltyRequest.
void PaymentDesk::loadLoyalty(qint64 customerId) {
    if (customerId <= 0)
        return;
    if (m_loyaltyRequest)
        m_loyaltyRequest->deleteLater();
    m_loyaltyLoading = true;
    core::ApiRequest *request =
        m_counter.m_pos->getCustomerLoyaltySummary(customerId, m_counter.m_totals.total_amount, this);
    m_loyaltyRequest = request;
    connect(request, &core::ApiRequest::finished, this, [this, customerId](const core::ApiResult &result) {
        m_loyaltyLoading = false;
        if (wire::integer(m_counter.m_customer, k("id")) != customerId)
            return; // another customer was chosen meanwhile
        // Only a successful object answer replaces the summary. On failure the previous summary
        // and loaded flag stay, but the loading flag is already cleared and both signals still
        // fire.
        if (result.success() && result.data.isObject()) {
            m_loyalty = counter::LoyaltySummary::fromJson(result.data.toObject());
            m_loyaltyLoaded = true;
            refreshAfterTotals();
        }
        Q_EMIT m_counter.totalsChanged();
        Q_EMIT m_counter.customerChanged();
    });
}

// The points asked for pass through applyLoyaltyRedemption, and the points and discount it returns
// are what is stored.
void PaymentDesk::applyRedemption(double points) {
    const auto redemption =
        counter::applyLoyaltyRedemption(m_counter.m_totals.total_amount, m_loyalty, points);
    m_loyaltyPoints = redemption.points;
    m_loyaltyDiscount = redemption.discount;
    m_counter.writeHeaderTotals();
    Q_EMIT m_counter.totalsChanged();
    Q_EMIT m_counter.paymentChanged();
}

void PaymentDesk::resetLoyalty() {
    m_loyalty = counter::LoyaltySummary();
    m_loyaltyLoaded = false;
    m_loyaltyPoints = 0;
    m_loyaltyDiscount = 0;
}

void PaymentDesk::reset() {
    resetLoyalty();
    m_mode = PaymentMode::None;
    m_cashReceived = 0;
}

// Refused while a save is running, while the dialog is already open, or while a saved bill waits
// for the next one.
bool PaymentDesk::openDialog() {
    if (m_counter.isSaving() || m_open || m_counter.m_awaitingNewBill)
        return false;
    if (m_counter.m_totals.total_amount <= 0) {
        m_counter.m_messenger->notice(PosMessage::Level::Warning, txt("Empty Bill"),
                                      txt("Please add items to the bill before checking out."), 3);
        return false;
    }
    if (m_counter.refuseUnregistered())
        return false;
    // Cash becomes the method only when none is chosen; a method picked earlier is kept.
    if (m_mode == PaymentMode::None)
        m_mode = PaymentMode::Cash;
    m_counter.m_header.insert(k("payment_mode"), toWire(m_mode));
    const qint64 customer = wire::integer(m_counter.m_customer, k("id"));
    if (customer > 0)
        loadLoyalty(customer);
    m_open = true;
    Q_EMIT m_counter.paymentChanged();
    Q_EMIT m_counter.paymentDialogRequested();
    return true;
}

void PaymentDesk::closeDialog() {
    if (!m_open)
        return;
    m_open = false;
    Q_EMIT m_counter.paymentDialogClosed();
}

// Leaving cash drops the cash entered, so the balance and the amount paid carry no stale figure.
void PaymentDesk::selectMethod(PaymentMode mode) {
    m_mode = mode;
    m_counter.m_header.insert(k("payment_mode"), toWire(mode));
    if (mode != PaymentMode::Cash)
        m_cashReceived = 0;
    Q_EMIT m_counter.paymentChanged();
}

void PaymentDesk::setCashReceived(double amount) {
    // NaN and infinity become 0, and negative amounts clamp to 0.
    m_cashReceived = std::isfinite(amount) ? std::max(0.0, amount) : 0.0;
    Q_EMIT m_counter.paymentChanged();
}

// Only cash gives change. Example: 500 received against 460 payable gives 40; cash that falls
// short gives a negative balance.
double PaymentDesk::balance() const {
    if (m_mode != PaymentMode::Cash)
        return 0;
    return core::r2(m_cashReceived - amountPayable());
}

QList<double> PaymentDesk::quickCash() const {
    return quickCashSuggestions(amountPayable());
}

// Does nothing outside cash mode or for an out-of-range index; otherwise it takes that amount and
// completes the payment at once.
void PaymentDesk::takeQuickCash(int index) {
    if (m_mode != PaymentMode::Cash)
        return;
    const QList<double> amounts = quickCash();
    if (index < 0 || index >= amounts.size())
        return;
    setCashReceived(amounts.at(index));
    processPayment();
}

void PaymentDesk::processPayment() {
    if (m_counter.isSaving() || m_counter.refuseUnregistered())
        return;
    // A failed check shows a notice and returns with the dialog open and nothing saved; only Ok
    // goes on to close the dialog and save.
    switch (checkPayment(m_mode, m_cashReceived, amountPayable())) {
    case PaymentCheck::MethodRequired:
        m_counter.m_messenger->notice(PosMessage::Level::Warning, txt("Payment Method Required"),
                                      txt("Please select a payment method."), 3);
        return;
    case PaymentCheck::InsufficientCash:
        m_counter.m_messenger->notice(PosMessage::Level::Error, txt("Insufficient Cash"),
                                      txt("Amount received is less than the bill amount."), 3);
        return;
    case PaymentCheck::Ok:
        break;
    }
    closeDialog();
    completeSale(false);
}

void PaymentDesk::expressCheckout() {
    // A bill already saved and waiting for the next one is never sent again by a stray key.
    if (m_counter.isSaving() || m_counter.m_awaitingNewBill || m_counter.m_totals.total_amount <= 0 ||
        m_counter.refuseUnregistered())
        return;
    closeDialog();
    m_mode = PaymentMode::Cash;
    // Cash equal to the payable amount, so the balance comes to 0.
    m_cashReceived = amountPayable();
    Q_EMIT m_counter.paymentChanged();
    completeSale(true);
}

// Both statuses are completed and amount_due is always 0; amountPaid derives the paid figure from
// the mode, the cash and the payable amount. The express flag only picks the SaveKind.
void PaymentDesk::completeSale(bool express) {
    const double payable = amountPayable();
    m_counter.m_saver->save(
        express ? SaveKind::Express : SaveKind::Completed,
        QJsonObject{{QStringLiteral("invoice_status"), QStringLiteral("completed")},
                    {QStringLiteral("payment_status"), QStringLiteral("completed")},
                    {QStringLiteral("payment_mode"), toWire(m_mode)},
                    {QStringLiteral("amount_paid"), amountPaid(m_mode, m_cashReceived, payable)},
                    {QStringLiteral("amount_due"), 0},
                    {QStringLiteral("payment_reference"), QString()}});
}

} // namespace velmo::sales
