#pragma once

#include <cmath>

namespace velmo::core {

// Money travels as double rupees, as on the wire. Every rounding of money in the product goes
// through these two so that the client's figures match the server's to the paisa.
//
// Halves go away from zero, and the rule is applied to the double as it is stored: no epsilon
// is added, because the server rounds the same stored value and the two must agree.
inline double r2(double value) {
    if (!std::isfinite(value))
        return 0.0;
    // value × 100 is itself rounded: 0.245 (stored as 0.24499999999999999…) becomes exactly 24.5.
    // fma gives the part that rounding lost, so a product that landed on a half is settled by which
    // side of the half the stored value really lies.
    const double scaled = value * 100.0;
    const double lost = std::fma(value, 100.0, -scaled);
    double paise = std::round(scaled);
    if (std::fabs(scaled - std::trunc(scaled)) == 0.5) {
        if (scaled > 0 && lost < 0)
            paise = std::floor(scaled);
        else if (scaled < 0 && lost > 0)
            paise = std::ceil(scaled);
    }
    return paise / 100.0 + 0.0; // + 0.0 turns -0.0 into 0.0
}

// Whole rupees, halves away from zero.
inline double r0(double value) {
    if (!std::isfinite(value))
        return 0.0;
    return std::round(value) + 0.0;
}

} // namespace velmo::core
