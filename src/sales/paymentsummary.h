#pragma once

#include <QJsonObject>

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

    static PaymentSummary fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    friend bool operator==(const PaymentSummary &, const PaymentSummary &) = default;
};

} // namespace velmo::sales
