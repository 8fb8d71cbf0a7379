/*
 * Converts one wholesale bill line between its wire JSON and WholesaleLine, reading through the
 * shared lenient wire readers with a default for each missing field. fromJson fills every modelled
 * field, then keeps all remaining keys in extra. toJson starts from extra and writes the modelled
 * fields over it. Keys the struct does not model therefore survive a read and write unchanged,
 * while modelled keys always come from the struct.
 */
#include "sales/wholesaleline.h"

#include "sales/wirejson.h"

namespace velmo::sales {

namespace {

// Every key read or written below, including the aliases stock_batch_id and sale_price. fromJson
// strips all of them from extra, so an incoming sale_price is dropped rather than carried along.
constexpr const char *knownKeys[] = {"product_id",  "product_name",   "batch_id",         "stock_batch_id",
                                     "batch_no",    "expiry_date",    "pack_size",        "uom",
                                     "pack_type",   "purchased_unit", "base_unit",        "quantity",
                                     "free_qty",    "ptr_per_unit",   "ptr_per_pack",     "discount_percent",
                                     "gst_percent", "drug_schedule",  "discount_amount",  "taxable_amount",
                                     "gst_amount",  "cgst_amount",    "sgst_amount",      "igst_amount",
                                     "net_amount",  "subtotal",       "total_base_units", "sale_price"};

// Wraps a key as QLatin1String so the lookups and inserts below can take plain string literals.
QLatin1String k(const char *key) {
    return QLatin1String(key);
}

} // namespace

WholesaleLine WholesaleLine::fromJson(const QJsonObject &json) {
    using namespace wire;
    WholesaleLine l;
    l.product_id = integer(json, k("product_id"));
    l.product_name = text(json, k("product_name"));
    // Prefers batch_id and falls back to stock_batch_id: {"stock_batch_id": 42} with no batch_id
    // yields batch_id 42.
    l.batch_id = integer(json, k("batch_id"), integer(json, k("stock_batch_id")));
    l.batch_no = text(json, k("batch_no"));
    l.expiry_date = text(json, k("expiry_date"));
    l.pack_size = number(json, k("pack_size"), 1.0);
    l.pack_type = text(json, k("pack_type"), QStringLiteral("Strip"));
    // Must follow the pack_type read: a line with pack_type "Box" and no uom gets uom "BOX", and
    // purchased_unit "Box".
    l.uom = text(json, k("uom"), l.pack_type.toUpper());
    l.purchased_unit = text(json, k("purchased_unit"), l.pack_type);
    l.base_unit = text(json, k("base_unit"), QStringLiteral("Tablet"));
    l.quantity = number(json, k("quantity"), 1.0);
    l.free_qty = number(json, k("free_qty"));
    l.ptr_per_unit = number(json, k("ptr_per_unit"));
    l.ptr_per_pack = number(json, k("ptr_per_pack"));
    l.discount_percent = number(json, k("discount_percent"));
    l.gst_percent = number(json, k("gst_percent"));
    l.drug_schedule = text(json, k("drug_schedule"), QStringLiteral("NONE"));
    l.discount_amount = number(json, k("discount_amount"));
    l.taxable_amount = number(json, k("taxable_amount"));
    l.gst_amount = number(json, k("gst_amount"));
    l.cgst_amount = number(json, k("cgst_amount"));
    l.sgst_amount = number(json, k("sgst_amount"));
    l.igst_amount = number(json, k("igst_amount"));
    l.net_amount = number(json, k("net_amount"));
    l.subtotal = number(json, k("subtotal"));
    l.total_base_units = number(json, k("total_base_units"));
    // Takes a full copy first; the loop then leaves only the unmodelled keys.
    l.extra = json;
    for (const char *key : knownKeys)
        l.extra.remove(k(key));
    return l;
}

QJsonObject WholesaleLine::toJson() const {
    // Inserting after copying extra lets the struct's values win over any same-named key in extra.
    QJsonObject o = extra;
    o.insert(k("product_id"), product_id);
    o.insert(k("product_name"), product_name);
    o.insert(k("batch_id"), batch_id);
    // Both batch names carry the same id, whichever name the reader prefers.
    o.insert(k("stock_batch_id"), batch_id);
    o.insert(k("batch_no"), batch_no);
    o.insert(k("expiry_date"), expiry_date);
    o.insert(k("pack_size"), pack_size);
    o.insert(k("uom"), uom);
    o.insert(k("pack_type"), pack_type);
    o.insert(k("purchased_unit"), purchased_unit);
    o.insert(k("base_unit"), base_unit);
    o.insert(k("quantity"), quantity);
    o.insert(k("free_qty"), free_qty);
    o.insert(k("ptr_per_unit"), ptr_per_unit);
    o.insert(k("ptr_per_pack"), ptr_per_pack);
    // sale_price is always written as the per-unit price to retailer.
    o.insert(k("sale_price"), ptr_per_unit);
    o.insert(k("discount_percent"), discount_percent);
    o.insert(k("gst_percent"), gst_percent);
    o.insert(k("drug_schedule"), drug_schedule);
    o.insert(k("discount_amount"), discount_amount);
    o.insert(k("taxable_amount"), taxable_amount);
    o.insert(k("gst_amount"), gst_amount);
    o.insert(k("cgst_amount"), cgst_amount);
    o.insert(k("sgst_amount"), sgst_amount);
    o.insert(k("igst_amount"), igst_amount);
    o.insert(k("net_amount"), net_amount);
    o.insert(k("subtotal"), subtotal);
    o.insert(k("total_base_units"), total_base_units);
    return o;
}

} // namespace velmo::sales
