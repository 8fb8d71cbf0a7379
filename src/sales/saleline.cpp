/*
 * Converts one bill line between the server's JSON and the typed SaleLine, and works out unit
 * defaults from the pack fields. fromJson reads each known key through the wire helpers, fills
 * defaults where the server left a value out, and keeps every other key in `extra`. toJson starts
 * from `extra` and writes the known fields over it, so keys this code does not model still go back
 * to the server. The key list and the two converters must name the same keys.
 */
#include "sales/saleline.h"

#include "sales/wirejson.h"

#include <QJsonArray>

namespace velmo::sales {

namespace {

// Every key that fromJson reads into a field, except the fallback tax_percent. fromJson strips
// these from `extra`, so `extra` holds only the keys no field models. A new field needs its key
// added here, or `extra` will also hold the raw server copy of that key.
constexpr const char *knownKeys[] = {"id",
                                     "stock_batch_id",
                                     "product_id",
                                     "product_name",
                                     "generic_name",
                                     "brand_name",
                                     "manufacturer",
                                     "supplier_name",
                                     "hsn_code",
                                     "product_type",
                                     "category_id",
                                     "batch_no",
                                     "expiry_date",
                                     "drug_schedule",
                                     "pack_type",
                                     "pack_size",
                                     "base_unit",
                                     "purchased_unit",
                                     "selected_unit",
                                     "allowed_units",
                                     "current_quantity",
                                     "max_quantity",
                                     "mrp_per_unit",
                                     "mrp",
                                     "selling_price_per_unit",
                                     "ptr_per_unit",
                                     "purchase_price_per_unit",
                                     "landed_cost",
                                     "gst_percent",
                                     "gst_rate",
                                     "is_prescription_item",
                                     "clinic_prescription_item_id",
                                     "duration_days",
                                     "original_total_units",
                                     "original_total_base_units",
                                     "quantity",
                                     "discount_percent",
                                     "total_units",
                                     "display_units",
                                     "unit_price",
                                     "normalized_mrp",
                                     "discount_amount",
                                     "final_price",
                                     "taxable_amount",
                                     "gst_amount",
                                     "cgst_amount",
                                     "sgst_amount",
                                     "igst_amount",
                                     "subtotal",
                                     "total_profit"};

// Wraps an ASCII literal as QLatin1String, the key type QJsonObject lookups accept without
// building a QString.
QLatin1String k(const char *key) {
    return QLatin1String(key);
}

} // namespace

// The first non-empty of purchased_unit, pack_type and base_unit. With purchased_unit empty and
// pack_type "Strip" it gives "Strip". With all three empty it gives an empty string.
QString SaleLine::purchasedUnitOrDefault() const {
    if (!purchased_unit.isEmpty())
        return purchased_unit;
    if (!pack_type.isEmpty())
        return pack_type;
    return base_unit;
}

// A non-empty server list is returned as it is. Otherwise the list is built from pack_type then
// base_unit, and base_unit is skipped when it matches ignoring case: "Strip"/"tablet" gives
// ["Strip","tablet"], while "Tablet"/"tablet" gives ["Tablet"]. If both are empty the list is
// empty.
QStringList SaleLine::allowedUnitsOrDefault() const {
    if (!allowed_units.isEmpty())
        return allowed_units;
    QStringList units;
    if (!pack_type.isEmpty())
        units.append(pack_type);
    if (!base_unit.isEmpty() && !units.contains(base_unit, Qt::CaseInsensitive))
        units.append(base_unit);
    return units;
}

// Never zero or negative: a pack_size of 0 or -5 gives 1.0, while 10 gives 10.
double SaleLine::effectivePackSize() const {
    return pack_size > 0 ? pack_size : 1.0;
}

// True only when a pack type exists and the selected unit equals it, ignoring case. An empty
// pack_type gives false even when selected_unit is also empty.
bool SaleLine::sellsPacks() const {
    return !pack_type.isEmpty() && pack_type.compare(selected_unit, Qt::CaseInsensitive) == 0;
}

SaleLine SaleLine::fromJson(const QJsonObject &json) {
    using namespace wire;
    SaleLine l;
    l.id = integer(json, k("id"));
    l.stock_batch_id = integer(json, k("stock_batch_id"));
    l.product_id = integer(json, k("product_id"));
    l.product_name = text(json, k("product_name"));
    l.generic_name = text(json, k("generic_name"));
    l.brand_name = text(json, k("brand_name"));
    l.manufacturer = text(json, k("manufacturer"));
    l.supplier_name = text(json, k("supplier_name"));
    l.hsn_code = text(json, k("hsn_code"));
    l.product_type = text(json, k("product_type"));
    // A missing or empty product_type counts as "medicine".
    if (l.product_type.isEmpty())
        l.product_type = QStringLiteral("medicine");
    l.category_id = integer(json, k("category_id"));
    l.batch_no = text(json, k("batch_no"));
    l.expiry_date = text(json, k("expiry_date"));
    l.drug_schedule = text(json, k("drug_schedule"));
    // A missing or empty schedule becomes "NONE", so the field is never empty after reading.
    if (l.drug_schedule.isEmpty())
        l.drug_schedule = QStringLiteral("NONE");
    l.pack_type = text(json, k("pack_type"));
    // A line without pack_size counts as one unit per pack.
    l.pack_size = number(json, k("pack_size"), 1.0);
    l.base_unit = text(json, k("base_unit"));
    l.purchased_unit = text(json, k("purchased_unit"));
    l.selected_unit = text(json, k("selected_unit"));
    l.allowed_units = textList(json, k("allowed_units"));
    // Kept optional so that stock not reported stays distinct from a stock of zero.
    l.current_quantity = optNumber(json, k("current_quantity"));
    // With no max_quantity from the server, the limit is 9999.
    l.max_quantity = number(json, k("max_quantity"), 9999);
    l.mrp_per_unit = number(json, k("mrp_per_unit"));
    l.mrp = number(json, k("mrp"));
    l.selling_price_per_unit = number(json, k("selling_price_per_unit"));
    l.ptr_per_unit = number(json, k("ptr_per_unit"));
    l.purchase_price_per_unit = number(json, k("purchase_price_per_unit"));
    l.landed_cost = number(json, k("landed_cost"));
    // Saved bills may carry the rate as gst_rate or, from older servers, tax_percent.
    if (const auto g = optNumber(json, k("gst_percent")))
        l.gst_percent = *g;
    else if (const auto r = optNumber(json, k("gst_rate")))
        l.gst_percent = *r;
    else
        l.gst_percent = number(json, k("tax_percent"));
    // gst_rate keeps its own value when the server sent one; otherwise it copies the rate just
    // resolved. For example, a line carrying only tax_percent 12 gets gst_percent 12 and gst_rate
    // 12.
    l.gst_rate = number(json, k("gst_rate"), l.gst_percent);
    l.is_prescription_item = boolean(json, k("is_prescription_item"));
    l.clinic_prescription_item_id = optInteger(json, k("clinic_prescription_item_id"));
    l.duration_days = optInteger(json, k("duration_days"));
    l.original_total_units = number(json, k("original_total_units"));
    l.original_total_base_units = number(json, k("original_total_base_units"));
    l.quantity = number(json, k("quantity"));
    l.discount_percent = number(json, k("discount_percent"));
    l.total_units = number(json, k("total_units"));
    l.display_units = text(json, k("display_units"));
    l.unit_price = number(json, k("unit_price"));
    l.normalized_mrp = number(json, k("normalized_mrp"));
    l.discount_amount = number(json, k("discount_amount"));
    l.final_price = number(json, k("final_price"));
    l.taxable_amount = number(json, k("taxable_amount"));
    l.gst_amount = number(json, k("gst_amount"));
    l.cgst_amount = number(json, k("cgst_amount"));
    l.sgst_amount = number(json, k("sgst_amount"));
    l.igst_amount = number(json, k("igst_amount"));
    l.subtotal = number(json, k("subtotal"));
    l.total_profit = number(json, k("total_profit"));

    // `extra` starts as the whole answer and loses every known key. tax_percent is not on the
    // list, so when present it stays in `extra` and is written back unchanged by toJson.
    l.extra = json;
    for (const char *key : knownKeys)
        l.extra.remove(k(key));
    return l;
}

// The known fields are inserted after `extra` is copied, so a field always overrides a key of the
// same name in `extra`.
QJsonObject SaleLine::toJson() const {
    QJsonObject o = extra;
    o.insert(k("id"), id);
    o.insert(k("stock_batch_id"), stock_batch_id);
    o.insert(k("product_id"), product_id);
    o.insert(k("product_name"), product_name);
    o.insert(k("generic_name"), generic_name);
    o.insert(k("brand_name"), brand_name);
    o.insert(k("manufacturer"), manufacturer);
    o.insert(k("supplier_name"), supplier_name);
    o.insert(k("hsn_code"), hsn_code);
    o.insert(k("product_type"), product_type);
    o.insert(k("category_id"), category_id);
    o.insert(k("batch_no"), batch_no);
    o.insert(k("expiry_date"), expiry_date);
    o.insert(k("drug_schedule"), drug_schedule);
    o.insert(k("pack_type"), pack_type);
    o.insert(k("pack_size"), pack_size);
    o.insert(k("base_unit"), base_unit);
    o.insert(k("purchased_unit"), purchased_unit);
    o.insert(k("selected_unit"), selected_unit);
    o.insert(k("allowed_units"), QJsonArray::fromStringList(allowed_units));
    // Unset optionals go through wire::optionalValue. duration_days is handled differently below,
    // and is left out entirely when unset.
    o.insert(k("current_quantity"), wire::optionalValue(current_quantity));
    o.insert(k("max_quantity"), max_quantity);
    o.insert(k("mrp_per_unit"), mrp_per_unit);
    // A zero mrp is not written, so the key is absent rather than 0. mrp_per_unit is always
    // written.
    if (mrp != 0.0)
        o.insert(k("mrp"), mrp);
    o.insert(k("selling_price_per_unit"), selling_price_per_unit);
    o.insert(k("ptr_per_unit"), ptr_per_unit);
    o.insert(k("purchase_price_per_unit"), purchase_price_per_unit);
    o.insert(k("landed_cost"), landed_cost);
    // Both rate keys are written, so a later fromJson finds gst_percent first and never reaches
    // the fallbacks.
    o.insert(k("gst_percent"), gst_percent);
    o.insert(k("gst_rate"), gst_rate);
    o.insert(k("is_prescription_item"), is_prescription_item);
    o.insert(k("clinic_prescription_item_id"), wire::optionalValue(clinic_prescription_item_id));
    if (duration_days) // absent, not null, when not set
        o.insert(k("duration_days"), *duration_days);
    o.insert(k("original_total_units"), original_total_units);
    o.insert(k("original_total_base_units"), original_total_base_units);
    o.insert(k("quantity"), quantity);
    o.insert(k("discount_percent"), discount_percent);
    o.insert(k("total_units"), total_units);
    o.insert(k("display_units"), display_units);
    o.insert(k("unit_price"), unit_price);
    o.insert(k("normalized_mrp"), normalized_mrp);
    o.insert(k("discount_amount"), discount_amount);
    o.insert(k("final_price"), final_price);
    o.insert(k("taxable_amount"), taxable_amount);
    o.insert(k("gst_amount"), gst_amount);
    o.insert(k("cgst_amount"), cgst_amount);
    o.insert(k("sgst_amount"), sgst_amount);
    o.insert(k("igst_amount"), igst_amount);
    o.insert(k("subtotal"), subtotal);
    o.insert(k("total_profit"), total_profit);
    return o;
}

} // namespace velmo::sales
