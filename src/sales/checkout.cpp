/*
 * Free functions for the payment step of a sale, with no shared state. They convert the payment
 * mode to and from wire text and step through the modes in a fixed cycle. quickCashSuggestions
 * proposes round cash amounts. checkPayment and amountPaid take the same mode, cash and payable
 * values to decide whether a sale may complete and what it records as paid.
 */
#include "sales/checkout.h"

#include "core/money.h"

#include <algorithm>
#include <cmath>

namespace velmo::sales {

QString toWire(PaymentMode mode) {
    switch (mode) {
    case PaymentMode::None:
        return {};
    case PaymentMode::Cash:
        return QStringLiteral("cash");
    case PaymentMode::Card:
        return QStringLiteral("card");
    case PaymentMode::Upi:
        return QStringLiteral("upi");
    }
    return {};
}

PaymentMode paymentModeFromWire(const QString &text) {
    // Trimmed and lowercased first, so "Cash " and "CASH" both read as Cash; empty or unknown text
    // gives None.
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("cash"))
        return PaymentMode::Cash;
    if (t == QLatin1String("card"))
        return PaymentMode::Card;
    if (t == QLatin1String("upi"))
        return PaymentMode::Upi;
    return PaymentMode::None;
}

PaymentMode nextPaymentMode(PaymentMode mode) {
    switch (mode) {
    case PaymentMode::Cash:
        return PaymentMode::Card;
    case PaymentMode::Card:
        return PaymentMode::Upi;
    case PaymentMode::Upi:
    case PaymentMode::None:
        return PaymentMode::Cash;
    }
    return PaymentMode::Cash;
}

PaymentMode previousPaymentMode(PaymentMode mode) {
    switch (mode) {
    case PaymentMode::Cash:
        return PaymentMode::Upi;
    case PaymentMode::Card:
        return PaymentMode::Cash;
    case PaymentMode::Upi:
        return PaymentMode::Card;
    case PaymentMode::None:
        return PaymentMode::Cash;
    }
    return PaymentMode::Cash;
}

QList<double> quickCashSuggestions(double payable) {
    QList<double> amounts;
    if (!std::isfinite(payable) || payable <= 0)
        return amounts;
    const auto add = [&amounts](double v) {
        if (!amounts.contains(v))
            amounts.append(v);
    };
    // A paisa of floating noise must not push 287.00 up to 288.
    const double a = core::r2(payable);
    // An exact zero remainder on a, the value r2 returns for payable; for a = 250, 50 divides it
    // and 100 does not.
    const auto multipleOf = [a](double step) { return std::fmod(a, step) == 0.0; };
    const auto ceilTo = [a](double step) { return std::ceil(a / step) * step; };
    // For a = 287 this adds 287, then 290 and 300. The next 100 is 300 again and is skipped as a
    // repeat. Then 500 is added because a is below 500, giving 287, 290, 300, 500.
    add(std::ceil(a));
    if (!multipleOf(10))
        add(ceilTo(10));
    if (!multipleOf(50))
        add(ceilTo(50));
    if (!multipleOf(100))
        add(ceilTo(100));
    // Below 500 the plain 500 is offered; from 500 up, the next multiple of 500, unless a already
    // is one.
    if (a < 500)
        add(500);
    else if (!multipleOf(500))
        add(ceilTo(500));
    std::sort(amounts.begin(), amounts.end());
    if (amounts.size() > 5)
        amounts.resize(5);
    return amounts;
}

PaymentCheck checkPayment(PaymentMode mode, double cashReceived, double payable) {
    if (mode == PaymentMode::None)
        return PaymentCheck::MethodRequired;
    // Both sides go through r2 before the comparison; card and UPI are never checked against the
    // cash entered.
    if (mode == PaymentMode::Cash && core::r2(cashReceived) < core::r2(payable))
        return PaymentCheck::InsufficientCash;
    return PaymentCheck::Ok;
}

double amountPaid(PaymentMode mode, double cashReceived, double payable) {
    return mode == PaymentMode::Cash ? cashReceived : payable;
}

} // namespace velmo::sales
