#pragma once

#include <QJsonObject>
#include <QString>

namespace velmo::sales {

// One line of a wholesale (trade) bill: priced per pack at the price to retailer, tax-exclusive.
// Member names are the wire names of the wholesale bill's items.
struct WholesaleLine {
    qint64 product_id = 0;
    QString product_name;
    qint64 batch_id = 0; // sent also as stock_batch_id
    QString batch_no;
    QString expiry_date;
    double pack_size = 1;
    QString uom = QStringLiteral("STRIP"); // shown only; does not change the amounts
    QString pack_type = QStringLiteral("Strip");
    QString purchased_unit = QStringLiteral("Strip");
    QString base_unit = QStringLiteral("Tablet");
    double quantity = 1; // packs sold
    double free_qty = 0; // free packs: recorded, never priced
    double ptr_per_unit = 0;
    double ptr_per_pack = 0;
    double discount_percent = 0;
    double gst_percent = 0;
    QString drug_schedule = QStringLiteral("NONE");

    // Written by the calculator.
    double discount_amount = 0;
    double taxable_amount = 0;
    double gst_amount = 0;
    double cgst_amount = 0;
    double sgst_amount = 0;
    double igst_amount = 0;
    double net_amount = 0;
    double subtotal = 0;
    double total_base_units = 0;

    double effectivePackSize() const { return pack_size > 0 ? pack_size : 1.0; }

    static WholesaleLine fromJson(const QJsonObject &json);
    // Every line field plus stock_batch_id (= batch_id) and sale_price (= ptr_per_unit).
    QJsonObject toJson() const;

    QJsonObject extra; // fields not modelled here, written back unchanged
};

} // namespace velmo::sales
