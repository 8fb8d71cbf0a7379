#pragma once

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmo::sales::admission {

// The units a line may be sold in, and the one it starts in.
struct SaleUnits {
    QStringList allowed;
    QString selected;
};

// A line starts in the pack type (the strip, the bottle), else in the base unit. The base unit is
// offered only when the product allows loose sale: a syrup that may not be sold by the millilitre
// offers its bottle alone, whatever its unit list says. `listed` is the batch's or product's own
// list (empty: pack type and base unit).
SaleUnits saleUnits(const QString &packType, const QString &baseUnit, const QStringList &listed,
                    std::optional<bool> allowBaseUnitSale);

// How a new line that starts as whole packs fits the batch's stock (in base units). A batch left
// with less than one pack cannot give a whole one: the line goes loose when the base unit is
// offered, else it is refused — a line cut to nothing would be silently left out of the sale.
enum class PackFit { Fits, Loose, Refused };
PackFit fitWholePacks(double stockBaseUnits, double packSize, bool startsAsPack, bool baseUnitOffered);

// "Only {{qty}} {{unit}} of {{name}} left, less than one {{pack}}. It cannot be sold loose."
QString partPackRefusal(const QString &name, double stock, const QString &baseUnit, const QString &pack);

// `allow_base_unit_sale` of a batch, else of its product; none when neither says.
std::optional<bool> allowBaseUnitSale(const QJsonObject &batch);

// The last day a batch may be sold, from "YYYY-MM-DD" (or a timestamp), "YYYY-MM" or the bill's
// "MM/YY" (the end of that month); none when the text is not an expiry.
std::optional<QDate> expiryDate(const QString &expiry);

// True when the batch has no whole day left (the picker's rule): selling it is against the law.
bool isExpired(const QString &expiry, qint64 nowMs);

// "Batch {{batch}} of {{name}} expired on {{expiry}}. Expired medicine cannot be sold."
QString expiredRefusal(const QString &name, const QString &batchNo, const QString &expiry);

} // namespace velmo::sales::admission
