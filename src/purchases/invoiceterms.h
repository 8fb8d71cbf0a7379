#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace velmo::purchases {

// Days of credit written in a supplier's payment terms: the first run of digits ("45 days" gives
// 45); no digits, or a number too large to be a credit period, give 0.
int paymentTermDays(const QString &paymentTerms);

// When a supplier's bill falls due: the invoice date (today when there is none) plus the days of the
// supplier's payment terms.
QDate dueDate(const QDate &invoiceDate, const QString &paymentTerms, const QDate &today);

// The amount the supplier's bill states, against the net amount reckoned from its lines. A
// difference of up to 2.01 rupees (rounding on the supplier's side) still matches.
enum class AmountMatch { NotTyped, Matched, Mismatch };
AmountMatch matchSupplierAmount(const QString &typedAmount, double netAmount);

// The payment fields of a bill after an amount is applied. In create mode the typed amount is what
// is paid, so applying it again changes nothing; on a saved bill it is paid on top of what was
// paid before.
struct PaymentState {
    double amountPaid = 0;
    double amountDue = 0;
    QString paymentStatus; // "unpaid", "partial", "paid"
};
PaymentState paymentState(double netAmount, double amountPaid);
PaymentState applyPayment(double netAmount, double alreadyPaid, double typedAmount, bool editing);

// Whether an expiry month ("YYYY-MM", or a full date) lies before the month of `today`. A text that
// is not a month is not in the past.
bool isPastExpiryMonth(const QString &expiry, const QDate &today);

} // namespace velmo::purchases
