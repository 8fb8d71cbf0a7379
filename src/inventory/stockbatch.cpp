/*
 * Converts a StockBatch to and from the JSON object used on the wire, with the members named after
 * their wire keys. fromJson reads each modelled key through the wire helpers, then keeps every
 * other key of the input in extra. toJson starts from extra and inserts the modelled keys over it,
 * so fields the struct does not model survive a read and write. knownKeys has to match the keys
 * both functions handle. A key read but missing from the list would also stay in extra. A key
 * listed but never read would be dropped on the way back out.
 */
#include "inventory/stockbatch.h"

#include "inventory/wirejson.h"

namespace velmo::inventory {

namespace {

// The keys that fromJson removes from extra. Add a key here whenever a member is added to fromJson
// and toJson.
constexpr const char *knownKeys[] = {"id",
                                     "tenant_id",
                                     "company_id",
                                     "product_id",
                                     "product_name",
                                     "display_name",
                                     "generic_name",
                                     "manufacturer",
                                     "brand_name",
                                     "drug_schedule",
                                     "prescription_required",
                                     "category",
                                     "subcategory",
                                     "batch_no",
                                     "expiry_date",
                                     "received_quantity",
                                     "free_quantity",
                                     "opening_quantity",
                                     "current_quantity",
                                     "pack_type",
                                     "pack_size",
                                     "base_unit",
                                     "purchased_unit",
                                     "stock_unit",
                                     "purchase_price_per_unit",
                                     "landed_cost",
                                     "ptr_per_unit",
                                     "mrp_per_unit",
                                     "selling_price_per_unit",
                                     "max_discount_percent",
                                     "gst_percent",
                                     "hsn_code",
                                     "rack_number",
                                     "barcode",
                                     "supplier_name",
                                     "supplier_invoice_number",
                                     "invoice_number",
                                     "invoice_date",
                                     "reorder_level",
                                     "total_value"};

// Wraps a key literal for QJsonObject lookups. The literals in knownKeys and at each call site are
// static, so the view never outlives its text.
QLatin1String k(const char *key) {
    return QLatin1String(key);
}

} // namespace

// Each member is read with the wire helper matching its type: integer for ids, text for strings,
// boolean for the prescription flag and number for quantities and prices.
StockBatch StockBatch::fromJson(const QJsonObject &json) {
    using namespace wire;
    StockBatch b;
    b.id = integer(json, k("id"));
    b.tenant_id = integer(json, k("tenant_id"));
    b.company_id = integer(json, k("company_id"));
    b.product_id = integer(json, k("product_id"));
    b.product_name = text(json, k("product_name"));
    b.display_name = text(json, k("display_name"));
    b.generic_name = text(json, k("generic_name"));
    b.manufacturer = text(json, k("manufacturer"));
    b.brand_name = text(json, k("brand_name"));
    b.drug_schedule = text(json, k("drug_schedule"));
    b.prescription_required = boolean(json, k("prescription_required"));
    b.category = text(json, k("category"));
    b.subcategory = text(json, k("subcategory"));
    b.batch_no = text(json, k("batch_no"));
    b.expiry_date = text(json, k("expiry_date"));
    b.received_quantity = number(json, k("received_quantity"));
    b.free_quantity = number(json, k("free_quantity"));
    b.opening_quantity = number(json, k("opening_quantity"));
    b.current_quantity = number(json, k("current_quantity"));
    b.pack_type = text(json, k("pack_type"));
    // pack_size is the only key read with an explicit fallback. The 1.0 matches the member's
    // default of 1, which quantities are divided by when shown per pack.
    b.pack_size = number(json, k("pack_size"), 1.0);
    b.base_unit = text(json, k("base_unit"));
    b.purchased_unit = text(json, k("purchased_unit"));
    b.stock_unit = text(json, k("stock_unit"));
    b.purchase_price_per_unit = number(json, k("purchase_price_per_unit"));
    b.landed_cost = number(json, k("landed_cost"));
    b.ptr_per_unit = number(json, k("ptr_per_unit"));
    b.mrp_per_unit = number(json, k("mrp_per_unit"));
    b.selling_price_per_unit = number(json, k("selling_price_per_unit"));
    b.max_discount_percent = number(json, k("max_discount_percent"));
    b.gst_percent = number(json, k("gst_percent"));
    b.hsn_code = text(json, k("hsn_code"));
    b.rack_number = text(json, k("rack_number"));
    b.barcode = text(json, k("barcode"));
    b.supplier_name = text(json, k("supplier_name"));
    b.supplier_invoice_number = text(json, k("supplier_invoice_number"));
    b.invoice_number = text(json, k("invoice_number"));
    b.invoice_date = text(json, k("invoice_date"));
    b.reorder_level = number(json, k("reorder_level"));
    b.total_value = number(json, k("total_value"));
    // extra starts as the whole input and the modelled keys are then taken out. A row carrying
    // "days_to_expire", for example, keeps it only in extra.
    b.extra = json;
    for (const char *key : knownKeys)
        b.extra.remove(k(key));
    return b;
}

QJsonObject StockBatch::toJson() const {
    // Starting from extra puts the unmodelled fields back. The modelled values are inserted
    // afterwards, so they win if extra ever holds the same key.
    QJsonObject o = extra;
    // Every modelled key is written whatever its value, including zeros and empty strings.
    o.insert(k("id"), id);
    o.insert(k("tenant_id"), tenant_id);
    o.insert(k("company_id"), company_id);
    o.insert(k("product_id"), product_id);
    o.insert(k("product_name"), product_name);
    o.insert(k("display_name"), display_name);
    o.insert(k("generic_name"), generic_name);
    o.insert(k("manufacturer"), manufacturer);
    o.insert(k("brand_name"), brand_name);
    o.insert(k("drug_schedule"), drug_schedule);
    o.insert(k("prescription_required"), prescription_required);
    o.insert(k("category"), category);
    o.insert(k("subcategory"), subcategory);
    o.insert(k("batch_no"), batch_no);
    o.insert(k("expiry_date"), expiry_date);
    o.insert(k("received_quantity"), received_quantity);
    o.insert(k("free_quantity"), free_quantity);
    o.insert(k("opening_quantity"), opening_quantity);
    o.insert(k("current_quantity"), current_quantity);
    o.insert(k("pack_type"), pack_type);
    o.insert(k("pack_size"), pack_size);
    o.insert(k("base_unit"), base_unit);
    o.insert(k("purchased_unit"), purchased_unit);
    o.insert(k("stock_unit"), stock_unit);
    o.insert(k("purchase_price_per_unit"), purchase_price_per_unit);
    o.insert(k("landed_cost"), landed_cost);
    o.insert(k("ptr_per_unit"), ptr_per_unit);
    o.insert(k("mrp_per_unit"), mrp_per_unit);
    o.insert(k("selling_price_per_unit"), selling_price_per_unit);
    o.insert(k("max_discount_percent"), max_discount_percent);
    o.insert(k("gst_percent"), gst_percent);
    o.insert(k("hsn_code"), hsn_code);
    o.insert(k("rack_number"), rack_number);
    o.insert(k("barcode"), barcode);
    o.insert(k("supplier_name"), supplier_name);
    o.insert(k("supplier_invoice_number"), supplier_invoice_number);
    o.insert(k("invoice_number"), invoice_number);
    o.insert(k("invoice_date"), invoice_date);
    o.insert(k("reorder_level"), reorder_level);
    o.insert(k("total_value"), total_value);
    return o;
}

} // namespace velmo::inventory
