#pragma once

#include "inventory/stockbatch.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace velmo::inventory {

// How soon a batch must go, by days left before expiry.
enum class ExpiryPriority { Critical, High, Medium, Normal, Low };

// "CRITICAL", "HIGH", "MEDIUM", "NORMAL", "LOW".
QString toText(ExpiryPriority priority);

// A batch as offered for picking, with its place in the first-expiry-first-out order.
struct OfferedBatch {
    StockBatch batch;
    std::optional<qint64> days_to_expire; // none when the batch has no readable expiry
    ExpiryPriority priority = ExpiryPriority::Low;
    bool is_fifo_priority = false; // the batch to sell first
    bool expired = false;          // past its expiry: shown, never sold
    QString expiryText;            // "Exp: YYYY-MM-DD", empty without an expiry
};

namespace batchpicking {

inline constexpr qint64 MsPerDay = 86'400'000;
inline constexpr qint64 NearExpiryForTransferDays = 90;

// The expiry as a date: "YYYY-MM" is the first day of that month (a month picker's value, read the
// way a date parser reads it), "YYYY-MM-DD" and full timestamps give their date.
std::optional<QDate> parseExpiry(const QString &expiry);

// Whole days left, rounded up: ceiling((expiry at 00:00 UTC - now) / one day). Negative once expired.
std::optional<qint64> daysToExpire(const QString &expiry, qint64 nowMs);

// Below 30 days CRITICAL, below 60 HIGH, below 180 MEDIUM, below 365 NORMAL, otherwise (or no
// expiry) LOW.
ExpiryPriority priorityFor(std::optional<qint64> days);

// A batch is near expiry for a transfer when fewer than 90 days are left.
bool isNearExpiryForTransfer(std::optional<qint64> days);

// No whole day left: the batch may no longer be sold. A batch without a readable expiry is not
// expired.
bool isExpired(std::optional<qint64> days);

// Earliest expiry first (batches without an expiry last, the received order kept among equals);
// the first batch is the FIFO priority unless it has already expired.
QList<OfferedBatch> orderByExpiry(const QList<StockBatch> &batches, qint64 nowMs);

// The same, for a sale: batches with nothing on hand are left out, and expired batches (which the
// law forbids selling) follow every batch still in date, so the first offer is always sellable.
QList<OfferedBatch> offerForSale(const QList<StockBatch> &batches, qint64 nowMs);

} // namespace batchpicking

} // namespace velmo::inventory
