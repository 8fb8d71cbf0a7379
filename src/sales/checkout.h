#pragma once

#include <QList>
#include <QString>

namespace velmo::sales {

// How a bill is paid. The counter only records card and UPI: they are settled outside the system.
enum class PaymentMode { None, Cash, Card, Upi };

QString toWire(PaymentMode mode); // "", "cash", "card", "upi"
PaymentMode paymentModeFromWire(const QString &text);
// The circle cash -> card -> upi -> cash (and back); from none, cash.
PaymentMode nextPaymentMode(PaymentMode mode);
PaymentMode previousPaymentMode(PaymentMode mode);

// Round amounts a customer is likely to hand over for `payable`: the amount itself, the next 10,
// 50, 100 and 500 (or 500 itself below 500), without repeats, ascending, at most five.
QList<double> quickCashSuggestions(double payable);

// The outcome of checking a payment before the sale is completed.
enum class PaymentCheck { Ok, MethodRequired, InsufficientCash };
PaymentCheck checkPayment(PaymentMode mode, double cashReceived, double payable);

// What the sale records as paid: the cash handed over, or the amount payable for card and UPI.
double amountPaid(PaymentMode mode, double cashReceived, double payable);

} // namespace velmo::sales
