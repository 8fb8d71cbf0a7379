/*
 * Builds a SaleLine for a fixed product from a LineInput, whose defaults describe one strip of 10
 * tablets at 12% GST with no discount.
 */
#pragma once

#include "sales/saleline.h"

#include <QString>

// Builds bill lines the way the billing screen fills them from a batch.
namespace velmo::sales::fixtures {

struct LineInput {
    QString packType = QStringLiteral("Strip");
    double packSize = 10;
    QString baseUnit = QStringLiteral("Tablet");
    QString purchasedUnit = QStringLiteral("Strip");
    QString selectedUnit = QStringLiteral("Strip");
    double quantity = 1;
    double sellingPrice = 0;
    double mrp = 0;
    double gstPercent = 12;
    double discountPercent = 0;
    double landedCost = 0;
    double purchasePrice = 0;
};

inline SaleLine makeLine(const LineInput &s) {
    SaleLine l;
    l.product_id = 1;
    l.product_name = QStringLiteral("Paracetamol 500");
    l.pack_type = s.packType;
    l.pack_size = s.packSize;
    l.base_unit = s.baseUnit;
    l.purchased_unit = s.purchasedUnit;
    l.selected_unit = s.selectedUnit;
    l.quantity = s.quantity;
    l.selling_price_per_unit = s.sellingPrice;
    // A zero MRP falls back to the selling price: sellingPrice 5 with mrp 0 gives an MRP of 5.
    l.mrp_per_unit = s.mrp != 0 ? s.mrp : s.sellingPrice;
    l.gst_percent = s.gstPercent;
    // Both GST fields take the same input percentage.
    l.gst_rate = s.gstPercent;
    l.discount_percent = s.discountPercent;
    l.landed_cost = s.landedCost;
    l.purchase_price_per_unit = s.purchasePrice;
    return l;
}

} // namespace velmo::sales::fixtures
