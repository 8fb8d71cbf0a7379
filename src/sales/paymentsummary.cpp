/*
 * Converts a bill's payment summary to and from JSON, using the same key names in both directions,
 * including a per-rate list under gst_rates. It also fills the tax figures and the rounded total
 * from a tax split. Values are read through wire::integer and wire::number.
 */
#include "sales/paymentsummary.h"

#include "core/money.h"
#include "sales/wirejson.h"

#include <QJsonArray>

namespace velmo::sales {

namespace {
QLatin1String k(const char *key) {
    return QLatin1String(key);
}
} // namespace

// Each field reads the key of the same name, and total_items is narrowed to int. A missing or
// non-array gst_rates yields no rows, because toArray returns an empty array.
PaymentSummary PaymentSummary::fromJson(const QJsonObject &json) {
    using namespace wire;
    PaymentSummary s;
    s.total_items = static_cast<int>(integer(json, k("total_items")));
    s.total_quantity = number(json, k("total_quantity"));
    s.total = number(json, k("total"));
    s.subtotal = number(json, k("subtotal"));
    s.discount = number(json, k("discount"));
    s.product_discount_total = number(json, k("product_discount_total"));
    s.taxable_amount = number(json, k("taxable_amount"));
    s.gst_amount = number(json, k("gst_amount"));
    s.cgst_amount = number(json, k("cgst_amount"));
    s.sgst_amount = number(json, k("sgst_amount"));
    s.igst_amount = number(json, k("igst_amount"));
    s.round_off = number(json, k("round_off"));
    s.total_amount = number(json, k("total_amount"));
    s.total_profit = number(json, k("total_profit"));
    for (const QJsonValue &value : json.value(k("gst_rates")).toArray()) {
        // A non-object entry becomes an empty object here, so its row is read from no keys.
        const QJsonObject r = value.toObject();
        taxrule::RateTotals row;
        row.rate = number(r, k("rate"));
        row.split.amount = number(r, k("amount"));
        row.split.taxable = number(r, k("taxable_amount"));
        row.split.cgst = number(r, k("cgst_amount"));
        row.split.sgst = number(r, k("sgst_amount"));
        row.split.igst = number(r, k("igst_amount"));
        s.rate_totals.append(row);
    }
    return s;
}

// Leaves total, discount and the other counts untouched. The total is the subtotal rounded by
// core::r0, and round_off holds the gap: if r0 turns 104.6 into 105, round_off is 0.4.
void PaymentSummary::setTaxFigures(const taxrule::TaxSplit &split) {
    subtotal = split.amount;
    taxable_amount = split.taxable;
    cgst_amount = split.cgst;
    sgst_amount = split.sgst;
    igst_amount = split.igst;
    gst_amount = split.tax();
    total_amount = core::r0(subtotal);
    round_off = core::r2(total_amount - subtotal);
}

QJsonObject PaymentSummary::toJson() const {
    QJsonObject o;
    o.insert(k("total_items"), total_items);
    o.insert(k("total_quantity"), total_quantity);
    o.insert(k("total"), total);
    o.insert(k("subtotal"), subtotal);
    o.insert(k("discount"), discount);
    o.insert(k("product_discount_total"), product_discount_total);
    o.insert(k("taxable_amount"), taxable_amount);
    o.insert(k("gst_amount"), gst_amount);
    o.insert(k("cgst_amount"), cgst_amount);
    o.insert(k("sgst_amount"), sgst_amount);
    o.insert(k("igst_amount"), igst_amount);
    o.insert(k("round_off"), round_off);
    o.insert(k("total_amount"), total_amount);
    o.insert(k("total_profit"), total_profit);
    // gst_rates is written only when there are rows; fromJson reads a missing key as no rows, so
    // an empty list round-trips as empty.
    if (!rate_totals.isEmpty()) {
        QJsonArray rates;
        for (const taxrule::RateTotals &r : rate_totals)
            rates.append(QJsonObject{{k("rate"), r.rate},
                                     {k("amount"), r.split.amount},
                                     {k("taxable_amount"), r.split.taxable},
                                     {k("cgst_amount"), r.split.cgst},
                                     {k("sgst_amount"), r.split.sgst},
                                     {k("igst_amount"), r.split.igst}});
        o.insert(k("gst_rates"), rates);
    }
    return o;
}

} // namespace velmo::sales
