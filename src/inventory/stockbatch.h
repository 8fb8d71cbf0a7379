#pragma once

#include <QJsonObject>
#include <QString>

namespace velmo::inventory {

// One lot of one product received in one company (the stock location). Quantities are in base
// units of the product; money is in rupees. Member names are the wire names of /stock-batches and
// of the rows of /inventory/list. The client never writes a batch quantity: documents move stock
// on the server.
struct StockBatch {
    qint64 id = 0;
    qint64 tenant_id = 0;
    qint64 company_id = 0;
    qint64 product_id = 0;
    QString product_name;
    QString display_name;
    QString generic_name;
    QString manufacturer;
    QString brand_name;
    QString drug_schedule; // may arrive as "SCHEDULE H", "SCHEDULE H1" or "NRX"
    bool prescription_required = false;
    QString category;
    QString subcategory;
    QString batch_no;    // "NEW" when the purchase line had none
    QString expiry_date; // "YYYY-MM", or a full date
    double received_quantity = 0;
    double free_quantity = 0;
    double opening_quantity = 0;
    double current_quantity = 0;
    QString pack_type;
    double pack_size = 1;
    QString base_unit;
    QString purchased_unit;
    QString stock_unit; // the unit current_quantity is counted in, when not base_unit
    double purchase_price_per_unit = 0;
    double landed_cost = 0;
    double ptr_per_unit = 0;
    double mrp_per_unit = 0;
    double selling_price_per_unit = 0;
    double max_discount_percent = 0;
    double gst_percent = 0;
    QString hsn_code;
    QString rack_number;
    QString barcode;
    QString supplier_name;
    QString supplier_invoice_number;
    QString invoice_number;
    QString invoice_date;
    double reorder_level = 0;
    double total_value = 0;

    // A batch with nothing on hand is never offered for sale.
    bool isSellable() const { return current_quantity > 0; }

    static StockBatch fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    QJsonObject extra; // fields not modelled here (joined product fields, days_to_expire, ...), kept as sent
};

} // namespace velmo::inventory
