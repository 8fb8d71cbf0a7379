#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmo::sales {

// One line of a counter bill: one stock batch of one product. Member names are the wire names of
// the sale item, so a line read with fromJson and written with toJson keeps every field the server
// sent, including those this record does not model.
struct SaleLine {
    // Set by the screen from the batch and its product.
    qint64 id = 0;
    qint64 stock_batch_id = 0;
    qint64 product_id = 0;
    QString product_name;
    QString generic_name;
    QString brand_name;
    QString manufacturer;
    QString supplier_name;
    QString hsn_code;
    QString product_type = QStringLiteral("medicine");
    qint64 category_id = 0;
    QString batch_no;
    QString expiry_date;
    QString drug_schedule = QStringLiteral("NONE");
    QString pack_type;
    double pack_size = 1;
    QString base_unit;
    QString purchased_unit;
    QString selected_unit;
    QStringList allowed_units;
    std::optional<double> current_quantity; // stock of the batch in base units; unknown when absent
    double max_quantity = 9999;
    double mrp_per_unit = 0;
    double mrp = 0; // read only when mrp_per_unit is missing
    double selling_price_per_unit = 0;
    double ptr_per_unit = 0;
    double purchase_price_per_unit = 0;
    double landed_cost = 0;
    double gst_percent = 0;
    double gst_rate = 0;
    bool is_prescription_item = false;
    std::optional<qint64> clinic_prescription_item_id;
    std::optional<qint64> duration_days;
    double original_total_units = 0;
    double original_total_base_units = 0;

    // Set by the cashier (or a discount policy).
    double quantity = 0;
    double discount_percent = 0;

    // Written by the calculator.
    double total_units = 0;
    QString display_units;
    double unit_price = 0;
    double normalized_mrp = 0;
    double discount_amount = 0;
    double final_price = 0;
    double taxable_amount = 0;
    double gst_amount = 0;
    double cgst_amount = 0;
    double sgst_amount = 0;
    double igst_amount = 0;
    double subtotal = 0;
    double total_profit = 0;

    // The unit the batch prices are expressed in: the stated one, else the pack type, else the base
    // unit. Without this default a strip price would be charged for a single tablet.
    QString purchasedUnitOrDefault() const;
    // The units the cashier may choose: the stated ones, else the pack type and the base unit.
    QStringList allowedUnitsOrDefault() const;
    // Base units per pack; a missing, zero or negative size counts as 1 so nothing divides by zero.
    double effectivePackSize() const;
    // True when the line sells whole packs (the selected unit is the pack type).
    bool sellsPacks() const;

    static SaleLine fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    // Fields the server sent that this record does not model; written back unchanged.
    QJsonObject extra;
};

} // namespace velmo::sales
