/*
 * Builds the JSON a counter bill travels in, and reads saved bills back into bill lines.
 * newBillHeader seeds the header form with defaults, a temporary invoice number and a token.
 * writeTotals refreshes that form whenever the totals change. buildSalePayload copies the form,
 * the context, the totals and each line (through saleItem) into the create or update payload. On
 * the way back, SavedSale::fromJson and linesFromSavedItems turn the server's answer into a record
 * and editable lines, with expiryShort normalising each expiry.
 */
#include "sales/salepayload.h"

#include "core/money.h"
#include "sales/wirejson.h"

#include <QDate>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>

namespace velmo::sales {

namespace {

// Wraps a literal key for the QJsonObject lookups and inserts below.
QLatin1String k(const char *key) {
    return QLatin1String(key);
}

// Null for a missing or zero id: the server reads 0 as a reference to nothing that exists.
QJsonValue idOrNull(const QJsonValue &value) {
    // The value is wrapped in a one-key object so the same wire::optInteger parsing used for
    // fields also applies to a bare value, whether it is a number or numeric text.
    const auto id = wire::optInteger(QJsonObject{{QStringLiteral("v"), value}}, k("v"));
    return id && *id > 0 ? QJsonValue(*id) : QJsonValue(QJsonValue::Null);
}

QJsonValue idOrNull(qint64 id) {
    return id > 0 ? QJsonValue(id) : QJsonValue(QJsonValue::Null);
}

// An empty or missing header field gives the fallback. This is how a blank form field still sends
// the server's default, such as "gst" for invoice_type.
QString textOf(const QJsonObject &header, const char *key, const QString &fallback = {}) {
    const QString value = wire::text(header, k(key));
    return value.isEmpty() ? fallback : value;
}

double numberOf(const QJsonObject &header, const char *key) {
    return wire::number(header, k(key));
}

} // namespace

// Only the remainder modulo 1,000,000 is used, so any quint32 works. For example, 4,123,456,789
// gives "INV123456789"[the remainder 456789], i.e. "INV456789".
QString temporaryInvoiceNumber(quint32 random) {
    return QStringLiteral("INV") + QString::number(random % 1000000u);
}

QString tokenNumber(quint32 random) {
    // Zero-padded to six digits in base 10, so 42 gives "000042".
    return QStringLiteral("%1").arg(random % 1000000u, 6, 10, QLatin1Char('0'));
}

// Every key the payload later reads from the header is present here, so a form that is never
// edited still yields a complete payload.
QJsonObject newBillHeader(const QString &isoDate, qint64 userId, const QString &userName,
                          const std::function<quint32()> &random) {
    QJsonObject h;
    h.insert(k("customer_type"), QStringLiteral("walk_in"));
    h.insert(k("delivery_type"), QStringLiteral("instore_pickup"));
    for (const char *key : {"customer_name", "customer_email", "customer_phone", "customer_address",
                            "customer_gst", "doctor_name", "doctor_specialization", "doctor_address",
                            "prescription_file_path", "prescription_date", "prescription_number",
                            "discount_method", "payment_mode", "payment_status", "payment_reference"})
        h.insert(k(key), QString());
    // Walk-in bills have no customer or doctor; null rather than 0 avoids referencing a record
    // that does not exist.
    h.insert(k("customer_id"), QJsonValue::Null);
    h.insert(k("doctor_id"), QJsonValue::Null);
    h.insert(k("customer_points"), 0);
    h.insert(k("prescription_attached"), false);
    // random is called twice, once for the invoice number and once for the token, so the two
    // numbers are drawn independently.
    h.insert(k("invoice_no"), temporaryInvoiceNumber(random()));
    h.insert(k("invoice_type"), QStringLiteral("gst"));
    h.insert(k("invoice_date"), isoDate);
    h.insert(k("token_number"), tokenNumber(random()));
    h.insert(k("invoice_status"), QStringLiteral("pending"));
    h.insert(k("created_by"), userId);
    h.insert(k("updated_by"), userId);
    h.insert(k("created_by_name"), userName);
    h.insert(k("updated_by_name"), userName);
    h.insert(k("order_channel"), QStringLiteral("in_shop"));
    h.insert(k("order_status"), QStringLiteral("pending"));
    h.insert(k("tax_type"), QStringLiteral("inclusive"));
    for (const char *key :
         {"total_items", "subtotal", "discount", "cgst_amount", "sgst_amount", "igst_amount",
          "taxable_amount", "amount_paid", "amount_due", "round_off", "net_amount"})
        h.insert(k(key), 0);
    return h;
}

// Writes the same figures buildSalePayload sends, so the form shown to the cashier matches what
// will be saved.
void writeTotals(QJsonObject &header, const PaymentSummary &totals, const QString &discountMethod,
                 int lineCount, double loyaltyDiscount) {
    header.insert(k("total_items"), lineCount);
    header.insert(k("subtotal"), totals.subtotal);
    header.insert(k("discount"), totals.discount);
    header.insert(k("discount_method"), discountMethod);
    header.insert(k("cgst_amount"), totals.cgst_amount);
    header.insert(k("sgst_amount"), totals.sgst_amount);
    header.insert(k("igst_amount"), totals.igst_amount);
    header.insert(k("taxable_amount"), totals.taxable_amount);
    header.insert(k("round_off"), totals.round_off);
    // The loyalty discount is taken off the grand total, and the result is passed through core::r2
    // and clamped at zero, so a redemption larger than the bill never shows a negative net amount.
    header.insert(k("net_amount"), std::max(0.0, core::r2(totals.total_amount - loyaltyDiscount)));
}

// The line must already have been through the calculator. The price, tax and subtotal fields are
// sent exactly as the calculator left them, not recomputed here.
QJsonObject saleItem(const SaleLine &line, qint64 companyId) {
    QJsonObject o;
    o.insert(k("stock_batch_id"), line.stock_batch_id);
    o.insert(k("product_id"), line.product_id);
    // An empty product type is replaced by "medicine", the same default SaleLine starts with.
    o.insert(k("product_type"), line.product_type.isEmpty() ? QStringLiteral("medicine") : line.product_type);
    o.insert(k("product_name"), line.product_name);
    o.insert(k("company_id"), companyId);
    o.insert(k("brand_name"), line.brand_name);
    o.insert(k("manufacturer"), line.manufacturer);
    o.insert(k("hsn_code"), line.hsn_code);
    o.insert(k("gst_percent"), line.gst_percent);
    o.insert(k("supplier_name"), line.supplier_name);
    o.insert(k("pack_size"), line.pack_size);
    // Sends the defaulted unit, so the server always learns which unit the batch prices refer to.
    o.insert(k("purchased_unit"), line.purchasedUnitOrDefault());
    o.insert(k("pack_type"), line.pack_type);
    o.insert(k("base_unit"), line.base_unit);
    o.insert(k("expiry_date"), line.expiry_date);
    o.insert(k("batch_no"), line.batch_no);
    o.insert(k("purchase_price_per_unit"), line.purchase_price_per_unit);
    o.insert(k("mrp_per_unit"), line.mrp_per_unit);
    o.insert(k("ptr_per_unit"), line.ptr_per_unit);
    o.insert(k("landed_cost"), line.landed_cost);
    // sale_price carries the same value as final_price.
    o.insert(k("sale_price"), line.final_price);
    // The rate and MRP per sold unit as billed, so a reprint shows the bill as it was made.
    o.insert(k("unit_price"), line.unit_price);
    o.insert(k("normalized_mrp"), line.normalized_mrp);
    // The sold unit and the selected unit are the same value under two wire names.
    o.insert(k("sold_unit"), line.selected_unit);
    o.insert(k("selected_unit"), line.selected_unit);
    o.insert(k("quantity"), line.quantity);
    o.insert(k("total_units"), line.total_units);
    // Base units sent equal total_units, as the calculator writes total_units in base units for
    // the stock check.
    o.insert(k("total_base_units"), line.total_units);
    o.insert(k("discount_percent"), line.discount_percent);
    o.insert(k("discount_amount"), line.discount_amount);
    o.insert(k("final_price"), line.final_price);
    o.insert(k("profit_per_unit"), 0);
    o.insert(k("total_profit"), line.total_profit);
    // A zero gst_rate falls back to gst_percent, so the rate is never sent as 0 when the percent
    // is known.
    o.insert(k("gst_rate"), line.gst_rate != 0.0 ? line.gst_rate : line.gst_percent);
    o.insert(k("gst_amount"), line.gst_amount);
    o.insert(k("taxable_amount"), line.taxable_amount);
    o.insert(k("cgst_amount"), line.cgst_amount);
    o.insert(k("sgst_amount"), line.sgst_amount);
    o.insert(k("igst_amount"), line.igst_amount);
    o.insert(k("subtotal"), line.subtotal);
    o.insert(k("total"), line.subtotal);
    o.insert(k("is_prescription_item"), line.is_prescription_item);
    o.insert(k("clinic_prescription_item_id"), wire::optionalValue(line.clinic_prescription_item_id));
    // An unset duration is left out entirely rather than sent as null.
    if (line.duration_days)
        o.insert(k("duration_days"), *line.duration_days);
    // A schedule that is empty or only whitespace is sent as "NONE".
    o.insert(k("drug_schedule"),
             line.drug_schedule.trimmed().isEmpty() ? QStringLiteral("NONE") : line.drug_schedule);
    return o;
}

// The header supplies the text fields, totals supplies the money, and context supplies where and
// by whom. The items are built from lines in their given order.
QJsonObject buildSalePayload(const QJsonObject &header, const QList<SaleLine> &lines,
                             const PaymentSummary &totals, const SaleContext &context,
                             const LoyaltyOnBill &loyalty, bool creating) {
    QJsonObject p;
    p.insert(k("invoice_no"), textOf(header, "invoice_no"));
    p.insert(k("invoice_type"), textOf(header, "invoice_type", QStringLiteral("gst")));
    p.insert(k("invoice_date"), textOf(header, "invoice_date"));
    p.insert(k("company_id"), context.companyId);
    p.insert(k("terminal_id"), context.terminalId);
    // counter_id repeats terminal_id.
    p.insert(k("counter_id"), context.terminalId);
    // A shift session of 0 becomes null, matching a business that runs without shifts.
    p.insert(k("shift_session_id"), idOrNull(context.shiftSessionId));
    p.insert(k("employee_id"), context.employeeId);
    p.insert(k("token_number"), textOf(header, "token_number"));
    p.insert(k("order_channel"), textOf(header, "order_channel", QStringLiteral("in_shop")));
    p.insert(k("delivery_type"), textOf(header, "delivery_type", QStringLiteral("instore_pickup")));
    p.insert(k("invoice_status"), textOf(header, "invoice_status", QStringLiteral("pending")));
    p.insert(k("order_status"), textOf(header, "order_status", QStringLiteral("pending")));
    p.insert(k("customer_type"), textOf(header, "customer_type", QStringLiteral("walk_in")));
    // Customer and doctor ids in the form may be numbers, text or null; any of these that is not a
    // positive id is sent as null.
    p.insert(k("customer_id"), idOrNull(header.value(k("customer_id"))));
    p.insert(k("doctor_id"), idOrNull(header.value(k("doctor_id"))));
    // sale_id is always 0 in the payload; the bill being updated is identified outside this
    // object.
    p.insert(k("sale_id"), 0);
    p.insert(k("created_by"), wire::integer(header, k("created_by")));
    p.insert(k("updated_by"), wire::integer(header, k("updated_by")));
    for (const char *key :
         {"customer_name", "customer_email", "customer_phone", "customer_address", "doctor_name",
          "doctor_specialization", "doctor_address", "created_by_name", "updated_by_name",
          "prescription_file_path", "prescription_date", "prescription_number"})
        p.insert(k(key), textOf(header, key));
    p.insert(k("prescription_attached"), wire::boolean(header, k("prescription_attached")));
    // total_items is counted from the lines passed in, not read from the header.
    p.insert(k("total_items"), int(lines.size()));
    p.insert(k("tax_type"), textOf(header, "tax_type", QStringLiteral("inclusive")));
    p.insert(k("subtotal"), totals.subtotal);
    p.insert(k("discount"), totals.discount);
    p.insert(k("round_off"), totals.round_off);
    p.insert(k("cgst_amount"), totals.cgst_amount);
    p.insert(k("sgst_amount"), totals.sgst_amount);
    p.insert(k("igst_amount"), totals.igst_amount);
    p.insert(k("taxable_amount"), totals.taxable_amount);
    p.insert(k("discount_method"), textOf(header, "discount_method"));
    // An update leaves the loyalty fields out, so the redemption recorded at the first save stays
    // in place.
    if (creating) {
        p.insert(k("loyalty_points_redeemed"), loyalty.points);
        p.insert(k("loyalty_discount"), loyalty.discount);
    }
    // Unlike the loyalty fields, the net amount subtracts loyalty.discount on every call. It is
    // clamped at zero as in writeTotals.
    p.insert(k("net_amount"), std::max(0.0, core::r2(totals.total_amount - loyalty.discount)));
    p.insert(k("payment_mode"), textOf(header, "payment_mode"));
    p.insert(k("payment_status"), textOf(header, "payment_status"));
    p.insert(k("payment_reference"), textOf(header, "payment_reference"));
    p.insert(k("amount_paid"), numberOf(header, "amount_paid"));
    p.insert(k("amount_due"), numberOf(header, "amount_due"));
    QJsonArray items;
    for (const SaleLine &line : lines)
        items.append(saleItem(line, context.companyId));
    p.insert(k("items"), items);
    // Written directly, so only an absent id becomes null; a present 0 is sent as 0.
    p.insert(k("clinic_prescription_id"), context.clinicPrescriptionId
                                              ? QJsonValue(*context.clinicPrescriptionId)
                                              : QJsonValue(QJsonValue::Null));
    return p;
}

SavedSale SavedSale::fromJson(const QJsonObject &json) {
    SavedSale s;
    s.id = wire::integer(json, k("id"));
    s.invoice_no = wire::text(json, k("invoice_no"));
    s.token_number = wire::text(json, k("token_number"));
    s.invoice_status = wire::text(json, k("invoice_status"));
    s.payment_status = wire::text(json, k("payment_status"));
    // The whole answer is kept in record, so fields not copied into members can still be read
    // later.
    s.record = json;
    return s;
}

// Examples: "2027-08-31" and "2027-08-31T10:00:00Z" both give "08/27", and "2027-08" gives
// "08/27".
QString expiryShort(const QString &expiry) {
    const QString text = expiry.trimmed();
    if (text.isEmpty())
        return {};
    // Any two digits, a slash and two digits are taken as already short and returned without
    // checking the month.
    static const QRegularExpression shortForm(QStringLiteral("^\\d{2}/\\d{2}$"));
    if (shortForm.match(text).hasMatch())
        return text;
    // The first ten characters cover both a plain date and the date part of an ISO timestamp.
    QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    if (!date.isValid())
        date = QDate::fromString(text.left(7) + QStringLiteral("-01"), Qt::ISODate);
    if (!date.isValid())
        return text;
    return date.toString(QStringLiteral("MM/yy"));
}

QList<SaleLine> linesFromSavedItems(const QJsonArray &items) {
    QList<SaleLine> lines;
    lines.reserve(items.size());
    for (const QJsonValue &value : items) {
        const QJsonObject item = value.toObject();
        SaleLine line = SaleLine::fromJson(item);
        line.expiry_date = expiryShort(line.expiry_date);
        // The quantity is taken from the first source present: quantity, then pivot.quantity, then
        // qty, which gives 0 when it too is missing.
        if (const auto q = wire::optNumber(item, k("quantity")))
            line.quantity = *q;
        else if (const auto pivot = wire::optNumber(item.value(k("pivot")).toObject(), k("quantity")))
            line.quantity = *pivot;
        else
            line.quantity = wire::number(item, k("qty"));
        // The stock limit is the stated max_quantity, else the batch's current stock, else 99999,
        // so a saved line without stock data is not blocked.
        if (const auto max = wire::optNumber(item, k("max_quantity")))
            line.max_quantity = *max;
        else if (line.current_quantity)
            line.max_quantity = *line.current_quantity;
        else
            line.max_quantity = 99999;
        // The units the saved bill already holds are remembered. A missing total_base_units falls
        // back to total_units.
        line.original_total_units = wire::number(item, k("total_units"));
        line.original_total_base_units = wire::number(item, k("total_base_units"), line.original_total_units);
        // Stored explicitly, so the unit chooser works even when the saved item listed no units.
        line.allowed_units = line.allowedUnitsOrDefault();
        lines.append(line);
    }
    return lines;
}

} // namespace velmo::sales
