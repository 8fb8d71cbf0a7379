/*
 * Formats stock quantities for display. getDisplayQuantity decides whether a quantity is shown per
 * container or pack, or counted in base units, and attaches a three-letter unit. quantityText
 * turns numbers into text, and packsAndLooseText splits a quantity into whole packs and a
 * remainder. All of these are static and keep no state. Non-finite inputs are read as 0
 * throughout.
 */
#include "inventory/stockdisplayservice.h"

#include "core/money.h"

#include <cmath>

namespace velmo::inventory {

namespace {

// Pack types that are containers: the stock is counted in their contents, shown per container.
bool isContainerPack(const QString &packType) {
    // Matching is exact and expects text already trimmed and in lower case, so "bottles" does not
    // count as a container.
    static const char *const containers[] = {"bottle", "tube", "jar",    "vial",    "ampoule",
                                             "piece",  "tin",  "sachet", "inhaler", "spray",
                                             "drops",  "pack", "syringe"};
    for (const char *c : containers) {
        if (packType == QLatin1String(c))
            return true;
    }
    return false;
}

// Base units that are measures (volume or weight) rather than countable pieces.
bool isMeasureUnit(const QString &baseUnit) {
    static const char *const measures[] = {"ml", "gm", "mg", "l", "kg", "mcg", "g"};
    for (const char *m : measures) {
        if (baseUnit == QLatin1String(m))
            return true;
    }
    return false;
}

double finite(double v) {
    return std::isfinite(v) ? v : 0.0;
}

} // namespace

QString StockDisplayService::abbreviation(const QString &text) {
    // "tablet" becomes "TAB" and " ml" becomes "ML"; a text shorter than three characters is kept
    // whole.
    return text.trimmed().left(3).toUpper();
}

QString StockDisplayService::packAbbreviation(const QString &packLabel, const QString &packType) {
    if (!packLabel.trimmed().isEmpty())
        return abbreviation(packLabel);
    if (!packType.trimmed().isEmpty())
        return abbreviation(packType);
    // With no label and no pack type, the unit falls back to "UNI".
    return abbreviation(QStringLiteral("Unit"));
}

QString StockDisplayService::quantityText(double value) {
    value = finite(value);
    // Only fractional values are rounded; whole values pass through unchanged.
    if (value != std::trunc(value))
        value = core::r2(value);
    // Whole values are printed without a decimal point, so 12.0 gives "12". Values of 1e15 or more
    // use the 'g' form, for example "1e+20".
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 15);
}

DisplayQuantity StockDisplayService::getDisplayQuantity(double quantity, double packSize,
                                                        const QString &packType, const QString &baseUnit,
                                                        const QString &packLabel) {
    const double q = finite(quantity);
    // A missing or zero pack size is one: a quantity is never divided by zero.
    const double s = finite(packSize) > 0 ? packSize : 1.0;
    const QString pt = packType.trimmed().toLower();
    const QString bu = baseUnit.trimmed().toLower();

    DisplayQuantity d;
    // A container or a measured base unit is shown per pack: 300 ml with a pack size of 100 in a
    // "bottle" gives "3 BOT". A "strip" of tablets is neither, so 30 is shown as "30 TAB".
    if (isContainerPack(pt) || isMeasureUnit(bu)) {
        d.value = q / s;
        d.unit = packAbbreviation(packLabel, packType);
    } else {
        d.value = q;
        d.unit = abbreviation(baseUnit);
    }
    if (d.value != std::trunc(d.value))
        d.value = core::r2(d.value);
    // A blank base unit in the counted branch gives an empty unit, so only the number is shown.
    d.displayString = d.unit.isEmpty() ? quantityText(d.value) : quantityText(d.value) + u' ' + d.unit;
    return d;
}

QString StockDisplayService::packsAndLooseText(double quantity, double packSize,
                                               const QString &packAbbreviation,
                                               const QString &looseAbbreviation) {
    const double q = finite(quantity);
    const double s = finite(packSize) > 0 ? packSize : 1.0;
    // For 25 with a pack size of 10 this gives 2 packs and 5 loose, shown as "2 STR + 5 TAB" with
    // those abbreviations. For 20 the loose part is 0 and only "2 STR" is shown.
    const double packs = std::floor(q / s);
    const double loose = std::fmod(q, s);
    QString text = quantityText(packs) + u' ' + packAbbreviation;
    if (loose != 0)
        text += QStringLiteral(" + ") + quantityText(loose) + u' ' + looseAbbreviation;
    return text;
}

} // namespace velmo::inventory
