#pragma once

#include "core/money.h"

#include <QString>

#include <cmath>

// Money and numbers as text: on screens, in messages and on printed invoices.
namespace velmo::core {

// A number as a person reads it in a message or a unit text: whole numbers without decimals
// ("30"), others with the digits they have ("2.5"), never in exponent form for shop-sized values.
inline QString plainNumber(double value) {
    if (!std::isfinite(value))
        return QStringLiteral("0");
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 15);
}

// Two decimals, as money is shown in messages ("40.00").
inline QString twoDecimals(double value) {
    return QString::number(std::isfinite(value) ? value : 0.0, 'f', 2);
}

// Money as the screens show it: the rupee sign and two decimals, rounded as money is everywhere
// ("₹40.00").
inline QString rupees(double value) {
    return QStringLiteral("₹") + twoDecimals(r2(value));
}

// Money with two decimals and Indian digit grouping: 1234567.891 gives "12,34,567.89".
QString formatMoney(double amount);

// "Zero Rupees Only" for exactly 0; any other amount in words in the Indian system (lakh, crore),
// in capitals, with the paise when there are any: 1234567.89 gives "RUPEES TWELVE LAKH THIRTY FOUR
// THOUSAND FIVE HUNDRED SIXTY SEVEN AND EIGHTY NINE PAISE ONLY". The amount is taken to the paisa
// first (halves away from zero), so the words match the printed figure.
QString amountToWords(double amount);

// The whole-number part of amountToWords: 100000 gives "ONE LAKH". Exposed for the tests of the
// lakh and crore groups.
QString indianNumberWords(quint64 number);

} // namespace velmo::core
