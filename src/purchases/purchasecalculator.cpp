/*
 * Turns keyed purchase lines into line figures exact to the paisa and a bill rounded to the rupee.
 * A grid row is read leniently into PurchaseLineInput. lineAmounts converts the quantity to base
 * units, applies the trade discount in the calculator's DiscountMode and splits GST by its TaxType
 * and interstate flag, and writeTo stores the results back under their wire names. summary or
 * summaryWithDiscount then adds up the lines, applies the bill discount and raises the payable to
 * the next rupee. recalculate runs that whole path over a grid, and money moves between steps as
 * integer paise so that sums do not drift.
 */
#include "purchases/purchasecalculator.h"

#include "core/money.h"
#include "core/moneytext.h"
#include "core/wirejson.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace velmo::purchases {

namespace taxrule = sales::taxrule;
using core::r2;
using taxrule::fromPaise;
using taxrule::toPaise;

namespace {

double lenient(const QJsonObject &line, const char *key) {
    return core::wire::number(line, QLatin1String(key), 0.0);
}

// A zero under the first key also falls back, so purchase_discount_percent 0 with discount_percent
// 5 reads as 5.
double firstNonZero(const QJsonObject &line, const char *key, const char *fallbackKey) {
    const double first = lenient(line, key);
    return first != 0.0 ? first : lenient(line, fallbackKey);
}

// Halves away from zero, as money is rounded everywhere.
qint64 roundHalfAway(double value) {
    return static_cast<qint64>(std::llround(value));
}

} // namespace

TaxType taxTypeFromWire(const QString &text) {
    // The text is trimmed and lower-cased, so " Exclusive " reads as Exclusive; empty or unknown
    // text reads as Inclusive.
    const QString type = text.trimmed().toLower();
    if (type == QLatin1String("no"))
        return TaxType::NoTax;
    if (type == QLatin1String("exclusive"))
        return TaxType::Exclusive;
    return TaxType::Inclusive;
}

QString taxTypeToWire(TaxType type) {
    switch (type) {
    case TaxType::NoTax:
        return QStringLiteral("no");
    case TaxType::Exclusive:
        return QStringLiteral("exclusive");
    case TaxType::Inclusive:
        // Inclusive breaks out to the final return, which also answers any value outside the three
        // cases.
        break;
    }
    return QStringLiteral("inclusive");
}

PurchaseLineInput PurchaseLineInput::fromJson(const QJsonObject &line) {
    PurchaseLineInput in;
    in.quantity = lenient(line, "quantity");
    in.freeQuantity = lenient(line, "free_quantity");
    in.packSize = lenient(line, "pack_size");
    in.packType = core::wire::text(line, QLatin1String("pack_type"));
    in.selectedUnit = core::wire::text(line, QLatin1String("selected_unit"));
    in.baseUnit = core::wire::text(line, QLatin1String("base_unit"));
    in.purchasePrice = lenient(line, "purchase_price_per_unit");
    in.discountPercent = firstNonZero(line, "purchase_discount_percent", "discount_percent");
    in.discountAmount = firstNonZero(line, "purchase_discount_amount", "discount_amount");
    in.gstPercent = lenient(line, "gst_percent");
    return in;
}

double PurchaseLineAmounts::costOfUnits(double units) const {
    // A line with no units, or a request for none, costs 0; NaN fails both tests and also gives 0.
    if (!(totalUnits > 0) || !(units > 0))
        return 0.0;
    // All the line's units (or more, from binary noise) cost exactly the subtotal.
    constexpr double UnitTolerance = 1e-9;
    if (units >= totalUnits - UnitTolerance)
        return subtotal;
    // The subtotal is shared in paise: subtotal 100.00 over 3 units with 1 asked gives 10000 × 1 /
    // 3 = 3333.33, rounded to 3333 paise, which is 33.33.
    return fromPaise(roundHalfAway(static_cast<double>(toPaise(subtotal)) * units / totalUnits));
}

void PurchaseLineAmounts::writeTo(QJsonObject &line, const QString &baseUnit) const {
    line.insert(QStringLiteral("total_units"), totalUnits);
    line.insert(QStringLiteral("display_units"),
                QString(core::plainNumber(totalUnits) + QLatin1Char(' ') + baseUnit));
    line.insert(QStringLiteral("taxable_amount"), split.taxable);
    line.insert(QStringLiteral("cgst_amount"), split.cgst);
    line.insert(QStringLiteral("sgst_amount"), split.sgst);
    line.insert(QStringLiteral("igst_amount"), split.igst);
    line.insert(QStringLiteral("subtotal"), subtotal);
    // net_amount repeats subtotal, and the discount goes under both key names, so whichever key
    // fromJson tries first on the next pass finds the same value.
    line.insert(QStringLiteral("net_amount"), subtotal);
    line.insert(QStringLiteral("landed_cost"), landedCost);
    line.insert(QStringLiteral("purchase_discount_amount"), discount);
    line.insert(QStringLiteral("discount_amount"), discount);
    line.insert(QStringLiteral("purchase_discount_percent"), discountPercent);
    line.insert(QStringLiteral("discount_percent"), discountPercent);
}

QJsonObject PurchaseSummary::toJson() const {
    return QJsonObject{{QStringLiteral("total_items"), totalItems},
                       {QStringLiteral("total"), total},
                       {QStringLiteral("total_amount"), total},
                       {QStringLiteral("product_discount_total"), productDiscountTotal},
                       {QStringLiteral("discount"), discount},
                       {QStringLiteral("taxable_amount"), taxable},
                       {QStringLiteral("cgst_amount"), cgst},
                       {QStringLiteral("sgst_amount"), sgst},
                       {QStringLiteral("igst_amount"), igst},
                       {QStringLiteral("round_off"), roundOff},
                       {QStringLiteral("net_amount"), netAmount},
                       {QStringLiteral("total_quantity"), totalQuantity},
                       {QStringLiteral("total_units"), totalUnits}};
}

PurchaseCalculator::PurchaseCalculator(TaxType taxType, bool interState, DiscountMode mode)
    : m_taxType(taxType)
    , m_interState(interState)
    , m_mode(mode) {}

double PurchaseCalculator::totalUnits(const PurchaseLineInput &line) {
    const double q = line.quantity + line.freeQuantity;
    // The pack test is exact text equality. Quantity 2, free 1 and pack size 10, with the selected
    // unit equal to the pack type, give 30 base units; any other unit text gives 3.
    if (line.packType == line.selectedUnit) {
        const double packSize = line.packSize == 0.0 ? 1.0 : line.packSize;
        return q * packSize;
    }
    return q;
}

PurchaseLineAmounts PurchaseCalculator::lineAmounts(const PurchaseLineInput &line) const {
    PurchaseLineAmounts out;
    out.quantity = line.quantity + line.freeQuantity;
    out.totalUnits = totalUnits(line);

    const qint64 gross = toPaise(line.purchasePrice * line.quantity);
    qint64 discount = 0;
    if (m_mode == DiscountMode::Percent) {
        out.discountPercent = r2(line.discountPercent);
        if (line.discountPercent != 0.0)
            discount = toPaise(static_cast<double>(gross) * line.discountPercent / 10000.0);
    } else {
        // A keyed amount is held within 0 and the gross. With a gross of 25000 paise, 300.00 keyed
        // is capped at 25000, while 30.00 keyed is 3000 paise and is shown as 12%.
        discount = std::clamp<qint64>(toPaise(line.discountAmount), 0, std::max<qint64>(0, gross));
        out.discountPercent =
            gross > 0 ? r2(static_cast<double>(discount) * 100.0 / static_cast<double>(gross)) : 0.0;
    }
    out.gross = fromPaise(gross);
    out.discount = fromPaise(discount);
    const double net = fromPaise(gross - discount);

    switch (m_taxType) {
    case TaxType::Inclusive:
        out.gstPercent = line.gstPercent;
        out.split = taxrule::splitInclusive(net, line.gstPercent, m_interState);
        break;
    case TaxType::Exclusive:
        out.gstPercent = line.gstPercent;
        out.split = taxrule::splitExclusive(net, line.gstPercent, m_interState);
        break;
    case TaxType::NoTax:
        out.gstPercent = 0;
        // Without GST the line still passes through the split at a 0 rate, so its split fields are
        // filled and the bill counts it under rate 0.
        out.split = taxrule::splitExclusive(net, 0.0, m_interState);
        break;
    }
    out.subtotal = out.split.amount;
    // For example, subtotal 100.00 over 3 units gives 33.33; a line with no units gives 0 rather
    // than a division by zero.
    out.landedCost = out.totalUnits > 0 ? r2(out.subtotal / out.totalUnits) : 0.0;
    return out;
}

PurchaseSummary PurchaseCalculator::summary(const QList<PurchaseLineAmounts> &lines,
                                            double billDiscountPercent) const {
    qint64 total = 0;
    for (const PurchaseLineAmounts &line : lines)
        total += toPaise(line.subtotal);
    qint64 discount = 0;
    if (total > 0 && billDiscountPercent > 0)
        discount = toPaise(static_cast<double>(total) * billDiscountPercent / 10000.0);
    return summaryWithDiscount(lines, fromPaise(discount));
}

PurchaseSummary PurchaseCalculator::summaryWithDiscount(const QList<PurchaseLineAmounts> &lines,
                                                        double discountAmount) const {
    PurchaseSummary s;
    s.totalItems = int(lines.size());
    taxrule::TaxTotals totals;
    qint64 productDiscount = 0;
    for (const PurchaseLineAmounts &line : lines) {
        totals.add(line.gstPercent, line.split);
        productDiscount += toPaise(line.discount);
        s.totalQuantity += line.quantity;
        s.totalUnits += line.totalUnits;
    }
    s.productDiscountTotal = fromPaise(productDiscount);
    // This total comes from the per-rate totals, not from this function summing the line subtotals
    // itself.
    const qint64 total = toPaise(totals.sum().amount);
    s.total = fromPaise(total);

    // A discount above the bill total is capped to it, and a negative one counts as 0.
    const qint64 discount = std::clamp<qint64>(toPaise(discountAmount), 0, std::max<qint64>(0, total));
    // The discount goes to totals.discounted along with the interstate flag, and the taxable and
    // tax figures reported come from that result's sum, not from the lines' own splits.
    const taxrule::TaxTotals after = totals.discounted(fromPaise(discount), m_interState);
    const taxrule::TaxSplit sum = after.sum();
    s.discount = fromPaise(discount);
    s.taxable = sum.taxable;
    s.cgst = sum.cgst;
    s.sgst = sum.sgst;
    s.igst = sum.igst;
    s.rates = after.rates();

    // The supplier is paid in whole rupees, raised to the next rupee, never lowered.
    const qint64 beforeRounding = total - discount;
    // Whole rupees up: 12345 paise becomes 12400 with a round off of 55 paise, an exact 12300
    // stays as it is, and a bill of 0 stays 0 with no round off.
    const qint64 raised = beforeRounding > 0 ? (beforeRounding + 99) / 100 * 100 : 0;
    s.roundOff = fromPaise(raised - std::max<qint64>(0, beforeRounding));
    s.netAmount = fromPaise(raised);
    return s;
}

PurchaseSummary PurchaseCalculator::recalculate(QList<QJsonObject> &lines, double billDiscountPercent) const {
    QList<PurchaseLineAmounts> amounts;
    amounts.reserve(lines.size());
    for (QJsonObject &line : lines) {
        // Each line's inputs are read before writeTo overwrites its discount fields, and the
        // figures are kept in grid order for the summary.
        const PurchaseLineInput in = PurchaseLineInput::fromJson(line);
        const PurchaseLineAmounts a = lineAmounts(in);
        a.writeTo(line, in.baseUnit);
        amounts.append(a);
    }
    return summary(amounts, billDiscountPercent);
}

} // namespace velmo::purchases
