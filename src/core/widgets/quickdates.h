#pragma once

#include "core/widgets/rowfilter.h"

namespace velmo::widgets {

// The quick date and expiry buttons of a list, relative to `today`.
namespace quickdates {
// A range ending today that starts `months` back (1, 6 or 12).
DateRange lastMonths(const QDate &today, int months);
DateRange expiryThisMonth(const QDate &today);
DateRange expiryNextMonth(const QDate &today);
// The whole next calendar year.
DateRange expiryNextYear(const QDate &today);
} // namespace quickdates

} // namespace velmo::widgets
