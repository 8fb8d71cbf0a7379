#pragma once

#include "core/money.h"

#include <QString>

#include <cmath>

namespace velmo::sales {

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
    return QStringLiteral("₹") + twoDecimals(core::r2(value));
}

} // namespace velmo::sales
