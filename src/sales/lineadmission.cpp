/*
 * Decides how a batch may enter the sale as a line: which units it may be sold in and which it
 * starts in, whether a batch with less than one pack in stock goes loose or is refused, and
 * whether its expiry bars it, with the refusal texts for those two cases. The loose-sale flag is
 * read leniently from the batch JSON and falls back to the product's flag. The short "MM/YY"
 * expiry is parsed here; every other form goes to the batch-picking parser, and the expiry rule is
 * the picker's own.
 */
#include "sales/lineadmission.h"

#include "core/i18n/languageservice.h"
#include "inventory/batchpicking.h"

#include <QDate>
#include <QJsonValue>
#include <QRegularExpression>

#include <cmath>

namespace velmo::sales::admission {

namespace {

bool sameUnit(const QString &a, const QString &b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// Accepts a bool, a number (non-zero is true) or the texts "1", "true", "0" and "false" in any
// case; anything else, a missing key included, gives none, so the caller can fall back to the
// product.
std::optional<bool> flag(const QJsonValue &value) {
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    if (value.isString()) {
        const QString text = value.toString().trimmed().toLower();
        if (text == QLatin1String("1") || text == QLatin1String("true"))
            return true;
        if (text == QLatin1String("0") || text == QLatin1String("false"))
            return false;
    }
    return std::nullopt;
}

} // namespace

SaleUnits saleUnits(const QString &packType, const QString &baseUnit, const QStringList &listed,
                    std::optional<bool> allowBaseUnitSale) {
    const QString pack = packType.trimmed();
    const QString base = baseUnit.trimmed();
    QStringList units;
    // Duplicates are found without case and spaces, so the first spelling seen is the one kept.
    const auto add = [&units](const QString &unit) {
        if (unit.trimmed().isEmpty())
            return;
        for (const QString &u : std::as_const(units)) {
            if (sameUnit(u, unit))
                return;
        }
        units.append(unit.trimmed());
    };
    for (const QString &unit : listed)
        add(unit);
    // Pack and base are added only when the listed units give nothing, so a non-empty list is used
    // as it stands.
    if (units.isEmpty()) {
        add(pack);
        add(base);
    }
    // Loose sale forbidden: the base unit goes, unless it is the pack itself (a loose-only item).
    const bool looseForbidden = allowBaseUnitSale.has_value() && !*allowBaseUnitSale && !pack.isEmpty() &&
                                !base.isEmpty() && !sameUnit(pack, base);
    if (looseForbidden) {
        units.removeIf([&base](const QString &u) { return sameUnit(u, base); });
        // A list that held only the base unit would be left empty here, so the pack is put in to
        // keep the line sellable.
        if (units.isEmpty())
            add(pack);
    }
    SaleUnits out;
    out.allowed = units;
    // Example: pack "Strip", base "Tablet", no list, loose sale allowed: allowed is Strip and
    // Tablet, selected Strip. With no match the line starts in the first allowed unit.
    const QString wanted = pack.isEmpty() ? base : pack;
    for (const QString &u : std::as_const(units)) {
        if (sameUnit(u, wanted))
            out.selected = u;
    }
    if (out.selected.isEmpty() && !units.isEmpty())
        out.selected = units.first();
    return out;
}

PackFit fitWholePacks(double stockBaseUnits, double packSize, bool startsAsPack, bool baseUnitOffered) {
    // A line fits when it does not start as a pack, the pack holds at most one unit, the stock is
    // not finite or covers a whole pack. Example: 6 tablets left, pack of 10: Loose when tablets
    // are offered, else Refused.
    if (!startsAsPack || packSize <= 1 || !std::isfinite(stockBaseUnits) || stockBaseUnits >= packSize)
        return PackFit::Fits;
    if (stockBaseUnits <= 0)
        return PackFit::Fits; // out of stock: the stock rule says so as for any line
    return baseUnitOffered ? PackFit::Loose : PackFit::Refused;
}

QString partPackRefusal(const QString &name, double stock, const QString &baseUnit, const QString &pack) {
    return core::t("Only {{qty}} {{unit}} of {{name}} left, less than one {{pack}}. It cannot be sold loose.",
                   {{QStringLiteral("qty"), QString::number(stock, 'g', 10)},
                    {QStringLiteral("unit"), baseUnit},
                    {QStringLiteral("name"), name},
                    {QStringLiteral("pack"), pack}});
}

std::optional<bool> allowBaseUnitSale(const QJsonObject &batch) {
    if (const auto own = flag(batch.value(QLatin1String("allow_base_unit_sale"))))
        return own;
    return flag(
        batch.value(QLatin1String("product")).toObject().value(QLatin1String("allow_base_unit_sale")));
}

std::optional<QDate> expiryDate(const QString &expiry) {
    const QString text = expiry.trimmed();
    // In "MM/YY" the first group is the month and the second the year after 2000; the date is the
    // last day of that month, and a month such as 13 gives none.
    static const QRegularExpression shortForm(QStringLiteral("^(\\d{2})/(\\d{2})$"));
    if (const auto m = shortForm.match(text); m.hasMatch()) {
        const QDate first(2000 + m.captured(2).toInt(), m.captured(1).toInt(), 1);
        if (!first.isValid())
            return std::nullopt;
        return QDate(first.year(), first.month(), first.daysInMonth());
    }
    return inventory::batchpicking::parseExpiry(text);
}

bool isExpired(const QString &expiry, qint64 nowMs) {
    const auto date = expiryDate(expiry);
    // Text that is no recognisable expiry never counts as expired, so this check does not block
    // such a line.
    if (!date)
        return false;
    return inventory::batchpicking::isExpired(
        inventory::batchpicking::daysToExpire(date->toString(Qt::ISODate), nowMs));
}

QString expiredRefusal(const QString &name, const QString &batchNo, const QString &expiry) {
    const auto date = expiryDate(expiry);
    // When the expiry cannot be parsed, the message shows the text as it was given.
    return core::t(
        "Batch {{batch}} of {{name}} expired on {{expiry}}. Expired medicine cannot be sold.",
        {{QStringLiteral("batch"), batchNo},
         {QStringLiteral("name"), name},
         {QStringLiteral("expiry"), date ? date->toString(QStringLiteral("dd/MM/yyyy")) : expiry}});
}

} // namespace velmo::sales::admission
