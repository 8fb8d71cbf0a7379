/*
 * Rules for supplier bills: credit days read from the payment-terms text, the due date derived
 * from them, a check of the amount the supplier typed, payment status after a payment, and whether
 * an expiry month has passed. Money is compared in whole paise through taxrule::toPaise, so
 * floating-point noise in rupee values does not decide a match or a due amount.
 */
#include "purchases/invoiceterms.h"

#include "core/money.h"
#include "sales/taxrule.h"

#include <QRegularExpression>

#include <algorithm>

namespace velmo::purchases {

namespace taxrule = sales::taxrule;

int paymentTermDays(const QString &paymentTerms) {
    // Takes the first run of digits anywhere, so "Net 30/60" gives 30.
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    const QRegularExpressionMatch match = digits.match(paymentTerms);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const int days = match.captured().toInt(&ok);
    // toInt fails on a digit run beyond int range, which gives 0 days.
    return ok ? days : 0;
}

QDate dueDate(const QDate &invoiceDate, const QString &paymentTerms, const QDate &today) {
    // An invalid (null) invoice date counts from `today`.
    const QDate from = invoiceDate.isValid() ? invoiceDate : today;
    return from.addDays(paymentTermDays(paymentTerms));
}

AmountMatch matchSupplierAmount(const QString &typedAmount, double netAmount) {
    bool ok = false;
    const double typed = typedAmount.trimmed().toDouble(&ok);
    // Empty, non-numeric, infinite or NaN text all count as not typed.
    if (!ok || !std::isfinite(typed))
        return AmountMatch::NotTyped;
    const qint64 difference = std::llabs(taxrule::toPaise(typed) - taxrule::toPaise(netAmount));
    // Tolerance of 201 paise: typed 1002.01 against 1000.00 differs by 201 and matches; 1002.02
    // does not.
    return difference <= 201 ? AmountMatch::Matched : AmountMatch::Mismatch;
}

PaymentState paymentState(double netAmount, double amountPaid) {
    PaymentState state;
    // A negative payment is treated as nothing paid.
    state.amountPaid = core::r2(std::max(0.0, amountPaid));
    const qint64 due = taxrule::toPaise(netAmount) - taxrule::toPaise(state.amountPaid);
    // Overpayment leaves 0 due rather than a negative amount. Nothing paid is "unpaid" even when
    // the net is 0.
    state.amountDue = due > 0 ? taxrule::fromPaise(due) : 0.0;
    if (state.amountPaid > 0)
        state.paymentStatus = state.amountDue == 0.0 ? QStringLiteral("paid") : QStringLiteral("partial");
    else
        state.paymentStatus = QStringLiteral("unpaid");
    return state;
}

PaymentState applyPayment(double netAmount, double alreadyPaid, double typedAmount, bool editing) {
    const double typed = std::isfinite(typedAmount) ? typedAmount : 0.0;
    // On a saved bill the typed amount adds to what was paid; in create mode it replaces it. A
    // non-finite amount counts as 0.
    return paymentState(netAmount, editing ? alreadyPaid + typed : typed);
}

bool isPastExpiryMonth(const QString &expiry, const QDate &today) {
    const QString text = expiry.trimmed();
    // Only the first seven characters are parsed, so a full date is judged by its year and month.
    const QDate month = QDate::fromString(text.left(7), QStringLiteral("yyyy-MM"));
    if (!month.isValid())
        return false;
    // Both sides are the first of their month, so an expiry in the current month is not yet past.
    return month < QDate(today.year(), today.month(), 1);
}

} // namespace velmo::purchases
