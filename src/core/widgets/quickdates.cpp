/*
 * Works out the date ranges of a list's quick buttons from the given `today`: the last N months
 * end today, and the expiry ranges cover a whole calendar month or year.
 */
#include "core/widgets/quickdates.h"

namespace velmo::widgets::quickdates {

DateRange lastMonths(const QDate &today, int months) {
    return {today.addMonths(-months), today};
}

static DateRange monthOf(const QDate &day) {
    const QDate first(day.year(), day.month(), 1);
    // The month's last day is the first of the next month minus one day, which handles 28-, 29-,
    // 30- and 31-day months alike.
    return {first, first.addMonths(1).addDays(-1)};
}

DateRange expiryThisMonth(const QDate &today) {
    return monthOf(today);
}

DateRange expiryNextMonth(const QDate &today) {
    return monthOf(QDate(today.year(), today.month(), 1).addMonths(1));
}

DateRange expiryNextYear(const QDate &today) {
    return {QDate(today.year() + 1, 1, 1), QDate(today.year() + 1, 12, 31)};
}

} // namespace velmo::widgets::quickdates
