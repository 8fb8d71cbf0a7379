/*
 * Turns the expiry text of stock batches into whole days left and uses those days to rank batches
 * for picking and selling. parseExpiry reads the text as a date, and daysToExpire measures it
 * against a clock the caller passes in. priorityFor and isExpired classify the days, and
 * orderByExpiry wraps each batch in an OfferedBatch and sorts them by date. offerForSale first
 * drops batches with nothing on hand, then moves expired ones behind the rest. Nothing is shared
 * between calls, so the same batches and nowMs always give the same result.
 */
#include "inventory/batchpicking.h"

#include "core/i18n/languageservice.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace velmo::inventory {

// Every enumerator has a case, so the trailing return is reached only by a value outside the
// enumeration, such as one cast from an integer.
QString toText(ExpiryPriority priority) {
    switch (priority) {
    case ExpiryPriority::Critical:
        return QStringLiteral("CRITICAL");
    case ExpiryPriority::High:
        return QStringLiteral("HIGH");
    case ExpiryPriority::Medium:
        return QStringLiteral("MEDIUM");
    case ExpiryPriority::Normal:
        return QStringLiteral("NORMAL");
    case ExpiryPriority::Low:
        return QStringLiteral("LOW");
    }
    return QStringLiteral("LOW");
}

namespace batchpicking {

std::optional<QDate> parseExpiry(const QString &expiry) {
    const QString text = expiry.trimmed();
    // Only the first ten characters are read, so a full timestamp "YYYY-MM-DDThh:mm:ss" yields
    // just its date part.
    if (text.size() >= 10) {
        const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
        if (date.isValid())
            return date;
    }
    // Only a text of exactly seven characters is tried as a month, with "-01" appended; any other
    // unreadable text gives no date.
    if (text.size() == 7) {
        const QDate month = QDate::fromString(text + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
        if (month.isValid())
            return month;
    }
    return std::nullopt;
}

std::optional<qint64> daysToExpire(const QString &expiry, qint64 nowMs) {
    const auto date = parseExpiry(expiry);
    if (!date)
        return std::nullopt;
    // The expiry instant is 00:00 UTC of the date. Twelve hours before it, 43,200,000 / 86,400,000
    // = 0.5 rounds up to 1 day left; twelve hours after it, -0.5 rounds up to 0, which counts as
    // expired.
    const qint64 expiryMs = QDateTime(*date, QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    return static_cast<qint64>(std::ceil(static_cast<double>(expiryMs - nowMs) / MsPerDay));
}

// Each bound is exclusive: 29 days is CRITICAL and 30 is HIGH, 364 is NORMAL and 365 is LOW.
// Negative days, meaning already expired, also land in CRITICAL.
ExpiryPriority priorityFor(std::optional<qint64> days) {
    if (!days)
        return ExpiryPriority::Low;
    if (*days < 30)
        return ExpiryPriority::Critical;
    if (*days < 60)
        return ExpiryPriority::High;
    if (*days < 180)
        return ExpiryPriority::Medium;
    if (*days < 365)
        return ExpiryPriority::Normal;
    return ExpiryPriority::Low;
}

bool isNearExpiryForTransfer(std::optional<qint64> days) {
    return days && *days < NearExpiryForTransferDays;
}

// With the rounding up in daysToExpire, a batch counts as expired from 00:00 UTC of its expiry
// date onward.
bool isExpired(std::optional<qint64> days) {
    return days && *days <= 0;
}

QList<OfferedBatch> orderByExpiry(const QList<StockBatch> &batches, qint64 nowMs) {
    QList<OfferedBatch> offered;
    offered.reserve(batches.size());
    for (const StockBatch &b : batches) {
        OfferedBatch o;
        o.batch = b;
        o.days_to_expire = daysToExpire(b.expiry_date, nowMs);
        o.priority = priorityFor(o.days_to_expire);
        o.expired = isExpired(o.days_to_expire);
        if (const auto date = parseExpiry(b.expiry_date))
            o.expiryText = core::t("Exp") + QStringLiteral(": ") + date->toString(Qt::ISODate);
        offered.append(o);
    }

    // The comparator parses the dates again instead of using days_to_expire. Between two undated
    // batches it returns false both ways, so stable_sort keeps them in received order at the end.
    std::stable_sort(offered.begin(), offered.end(), [](const OfferedBatch &a, const OfferedBatch &b) {
        const auto da = parseExpiry(a.batch.expiry_date);
        const auto db = parseExpiry(b.batch.expiry_date);
        if (da && db)
            return *da < *db;
        return da.has_value() && !db.has_value(); // a batch without an expiry goes last
    });

    // First expiry, first out: the earliest batch goes first, unless it can no longer be sold.
    if (!offered.isEmpty() && offered.first().days_to_expire && *offered.first().days_to_expire > 0)
        offered.first().is_fifo_priority = true;
    return offered;
}

// The FIFO flag that orderByExpiry sets is worked out again here, because the partition below can
// move the batch that held it.
QList<OfferedBatch> offerForSale(const QList<StockBatch> &batches, qint64 nowMs) {
    QList<StockBatch> sellable;
    sellable.reserve(batches.size());
    for (const StockBatch &b : batches) {
        if (b.isSellable())
            sellable.append(b);
    }
    QList<OfferedBatch> offered = orderByExpiry(sellable, nowMs);
    // stable_partition keeps the date order within each group. For example, a batch that expired
    // yesterday and one due next month leave the sort in that order and leave the partition with
    // next month's batch first.
    std::stable_partition(offered.begin(), offered.end(), [](const OfferedBatch &o) { return !o.expired; });
    for (OfferedBatch &o : offered)
        o.is_fifo_priority = false;
    // No batch is flagged when every batch is expired, or when the first one has no readable
    // expiry.
    if (!offered.isEmpty() && !offered.first().expired && offered.first().days_to_expire)
        offered.first().is_fifo_priority = true;
    return offered;
}

} // namespace batchpicking

} // namespace velmo::inventory
