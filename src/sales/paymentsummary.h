#pragma once

#include "sales/taxrule.h"

#include <QJsonObject>
#include <QList>

namespace velmo::sales {

// The totals of a bill. An empty bill has every field 0. Member names are the wire names.
struct PaymentSummary {
    int total_items = 0;
    double total_quantity = 0;         // summed total_units (base units)
    double total = 0;                  // summed line subtotals before any bill discount
    double subtotal = 0;               // after a bill discount: taxable plus tax; else equal to total
    double discount = 0;               // the bill discount in rupees
    double product_discount_total = 0; // summed line discount_amount
    double taxable_amount = 0;
    double gst_amount = 0;
    double cgst_amount = 0;
    double sgst_amount = 0;
    double igst_amount = 0;
    double round_off = 0;    // rupees added (positive) or taken off (negative) to reach a whole rupee
    double total_amount = 0; // the bill total in whole rupees
    double total_profit = 0; // summed line profit less the bill discount

    // The bill's figures per GST rate, sorted by rate; they add up to the tax figures above. Kept
    // with the totals (as "gst_rates" in JSON) so a bill discount can be spread over the rates.
    QList<taxrule::RateTotals> rate_totals;

    // Sets subtotal, the taxable value and taxes from `split`, and the whole-rupee total with its
    // round-off: the bill total follows the amount the parts add up to.
    void setTaxFigures(const taxrule::TaxSplit &split);

    static PaymentSummary fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    friend bool operator==(const PaymentSummary &, const PaymentSummary &) = default;
};

} // namespace velmo::sales
