/*
 * Builds a sales return against a saved bill. loadInvoice turns each bill item into a ReturnLine
 * and shares the bill's net amount over the lines as their paid shares. applyExistingReturn,
 * called after it, lays an earlier saved return over those lines. The selection and quantity
 * setters keep each line's return quantity between 0 and what is still returnable, and keep its
 * base units in step. payload sends each selected line's tax-inclusive split and the sum of those
 * splits as the request body. A refund is based on the line's paid share rather than its list
 * price.
 */
#include "sales/salesreturnform.h"

#include "core/money.h"
#include "sales/wirejson.h"

#include <QJsonArray>

#include <algorithm>

namespace velmo::sales {

namespace {

// Quantities are typed and summed as doubles; anything closer than this to the limit is the limit.
constexpr double kQuantityEpsilon = 1e-9;

// Because NaN > 0 is false, NaN also maps to 0.
double nonNegative(double v) {
    return v > 0 ? v : 0.0;
}

} // namespace

// For example, 10 sold with 4 returned leaves 6. A line already over-returned leaves 0.
double ReturnLine::returnable() const {
    return nonNegative(quantity - returnedQuantity);
}

// sold_unit falls back to base_unit, and the match with pack_type ignores case. An empty sold unit
// means the line is counted loose.
bool ReturnLine::soldInPacks() const {
    QString sold = wire::text(item, QLatin1String("sold_unit")).trimmed();
    if (sold.isEmpty())
        sold = wire::text(item, QLatin1String("base_unit")).trimmed();
    const QString pack = wire::text(item, QLatin1String("pack_type")).trimmed();
    return !sold.isEmpty() && sold.compare(pack, Qt::CaseInsensitive) == 0;
}

// For example, 2 packs of size 10 give 20 base units. Loose lines count one for one.
double ReturnLine::baseUnitsFor(double q) const {
    return soldInPacks() ? q * packSize : q;
}

// Nothing to return gives 0. A line with a sold quantity refunds through lineRefund from its paid
// share, by base units when the bill recorded them and by quantities otherwise. A line with no
// sold quantity refunds returnQuantity × mrpPerUnit, rounded.
double ReturnLine::refund() const {
    if (returnQuantity <= 0)
        return 0.0;
    if (quantity > 0) {
        // Counted in base units when the bill recorded them, as the server counts them.
        if (totalUnits > 0)
            return taxrule::lineRefund(paidShare, totalUnits, returnedUnits, returnedAmount,
                                       returnTotalUnits);
        return taxrule::lineRefund(paidShare, quantity, returnedQuantity, returnedAmount, returnQuantity);
    }
    return core::r2(returnQuantity * mrpPerUnit);
}

// The refund is treated as a tax-inclusive amount and split at the line's GST rate, with
// interState passed through.
taxrule::TaxSplit ReturnLine::taxSplit() const {
    return taxrule::splitInclusive(refund(), gstPercent, interState);
}

// A pack_size of 0 or less becomes 1, so baseUnitsFor never scales by zero or a negative number.
// mrpPerUnit is subtotal ÷ quantity, for example 150 ÷ 3 = 50, and mrp less discount when nothing
// was sold. paidShare starts at subtotal until loadInvoice shares out the bill. Returned units are
// derived from the returned quantity when the item does not record them.
ReturnLine returnLineFromSaleItem(const QJsonObject &item) {
    ReturnLine line;
    line.item = item;
    line.itemId = wire::integer(item, QLatin1String("id"));
    line.quantity = wire::number(item, QLatin1String("quantity"));
    line.gstPercent = wire::number(item, QLatin1String("gst_percent"));
    const double pack = wire::number(item, QLatin1String("pack_size"), 1);
    line.packSize = pack > 0 ? pack : 1;
    line.totalUnits = wire::optNumber(item, QLatin1String("total_units"))
                          .value_or(wire::number(item, QLatin1String("total_base_units")));
    line.subtotal = wire::number(item, QLatin1String("subtotal"));
    line.discountAmount = wire::number(item, QLatin1String("discount_amount"));
    line.mrp = wire::optNumber(item, QLatin1String("mrp"))
                   .value_or(wire::number(item, QLatin1String("mrp_per_unit")));
    line.mrpPerUnit = line.quantity > 0 ? line.subtotal / line.quantity : line.mrp - line.discountAmount;
    line.paidShare = line.subtotal;
    line.returnedQuantity = nonNegative(wire::number(item, QLatin1String("returned_quantity")));
    line.returnedUnits = nonNegative(wire::optNumber(item, QLatin1String("returned_units"))
                                         .value_or(line.baseUnitsFor(line.returnedQuantity)));
    line.returnedAmount = nonNegative(wire::number(item, QLatin1String("returned_amount")));
    return line;
}

// The previous invoice, its lines and their selections are all replaced.
void SalesReturnForm::loadInvoice(const QJsonObject &invoice) {
    m_invoice = invoice;
    m_lines.clear();
    for (const QJsonValue &value : invoice.value(QStringLiteral("items")).toArray())
        m_lines.append(returnLineFromSaleItem(value.toObject()));

    // What the customer paid (after the bill discount, round-off and loyalty), shared over the
    // lines; a bill that does not say keeps each line's own amount.
    const bool interState = wire::number(invoice, QLatin1String("igst_amount")) > 0;
    // The bill is inter-state when igst_amount > 0. The amounts are the subtotals in line order,
    // so shares.value(i) belongs to m_lines[i]. A bill with no net_amount keeps the subtotals.
    QList<double> amounts;
    for (const ReturnLine &line : std::as_const(m_lines))
        amounts.append(line.subtotal);
    const auto paid = wire::optNumber(invoice, QLatin1String("net_amount"));
    const QList<double> shares = paid ? taxrule::shareOut(amounts, *paid) : amounts;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        ReturnLine &line = m_lines[i];
        line.interState = interState;
        line.paidShare = shares.value(i);
        // The per-unit price follows the paid share, for example 135 ÷ 3 = 45.
        if (line.quantity > 0)
            line.mrpPerUnit = line.paidShare / line.quantity;
    }
}

// Must follow loadInvoice, because saved items are matched to lines by sales_invoice_item_id and
// items that match no line are skipped. An unparsable date or an empty status keeps the current
// value.
void SalesReturnForm::applyExistingReturn(const QJsonObject &saved) {
    reason = saved.value(QStringLiteral("reason")).toString();
    const QDate date = returnDateFromWire(saved.value(QStringLiteral("return_date")).toString());
    if (date.isValid())
        returnDate = date;
    const QString savedStatus = saved.value(QStringLiteral("status")).toString();
    if (!savedStatus.isEmpty())
        status = savedStatus;
    for (const QJsonValue &value : saved.value(QStringLiteral("items")).toArray()) {
        const QJsonObject item = value.toObject();
        const int index = lineIndexOfItem(wire::integer(item, QLatin1String("sales_invoice_item_id")));
        if (index < 0)
            continue;
        ReturnLine &line = m_lines[index];
        const double q = wire::number(item, QLatin1String("quantity"));
        // The bill's returned figures count this return too while it is not cancelled.
        if (savedStatus != QLatin1String("cancelled")) {
            // This return's own figures are taken out so it can be edited up to its original size.
            // For example, 10 sold with 6 returned, 4 of them here, gives 2 returned and 8
            // returnable.
            line.returnedQuantity = nonNegative(line.returnedQuantity - q);
            line.returnedUnits = nonNegative(
                line.returnedUnits -
                wire::optNumber(item, QLatin1String("total_units")).value_or(line.baseUnitsFor(q)));
            line.returnedAmount =
                nonNegative(line.returnedAmount - wire::number(item, QLatin1String("total")));
        }
        line.selected = q > 0;
        // The saved quantity is clamped to the recomputed returnable amount.
        setReturnQuantity(index, q);
        const auto units = wire::optNumber(item, QLatin1String("total_units"));
        // Saved units are kept, but capped at the base units of the clamped quantity so they never
        // exceed what that quantity holds.
        if (units && *units > 0)
            line.returnTotalUnits =
                std::min(*units, line.baseUnitsFor(line.returnQuantity) + kQuantityEpsilon);
    }
}

// With duplicate ids the first line wins. Returns -1 when no line matches.
int SalesReturnForm::lineIndexOfItem(qint64 itemId) const {
    for (int i = 0; i < m_lines.size(); ++i) {
        if (m_lines.at(i).itemId == itemId)
            return i;
    }
    return -1;
}

// An index out of range is ignored. Deselecting clears the quantity and the units. Selecting fills
// in the whole returnable amount.
void SalesReturnForm::setSelected(int index, bool selected) {
    if (index < 0 || index >= m_lines.size())
        return;
    ReturnLine &line = m_lines[index];
    if (!selected) {
        line.selected = false;
        line.returnQuantity = 0;
        line.returnTotalUnits = 0;
        return;
    }
    line.selected = true;
    setReturnQuantity(index, line.returnable());
}

// An empty form is never all selected.
bool SalesReturnForm::allSelected() const {
    if (m_lines.isEmpty())
        return false;
    return std::all_of(m_lines.begin(), m_lines.end(), [](const ReturnLine &l) { return l.selected; });
}

// When every line is selected, all are deselected. Otherwise each line with something returnable
// is selected, and fully returned lines are deselected.
void SalesReturnForm::toggleSelectAll() {
    const bool select = !allSelected();
    for (int i = 0; i < m_lines.size(); ++i)
        setSelected(i, select && m_lines.at(i).returnable() > 0);
}

// NaN and infinities become 0, and the value is clamped to [0, returnable]. For example, typing 8
// with 6 left gives 6. Amounts below the epsilon become 0.
void SalesReturnForm::setReturnQuantity(int index, double quantity) {
    if (index < 0 || index >= m_lines.size())
        return;
    ReturnLine &line = m_lines[index];
    const double left = line.returnable();
    double q = std::isfinite(quantity) ? std::clamp(quantity, 0.0, left) : 0.0;
    if (q < kQuantityEpsilon)
        q = 0;
    // In every case except a whole first return, the units are computed, for example 3 packs of 10
    // give 30.
    line.returnQuantity = q;
    // The whole line back (nothing returned before): its sold base units as recorded.
    if (q > 0 && line.returnedQuantity <= 0 && q >= line.quantity - kQuantityEpsilon && line.totalUnits > 0)
        line.returnTotalUnits = line.totalUnits;
    else
        line.returnTotalUnits = line.baseUnitsFor(q);
    // A positive quantity selects the line, but 0 does not deselect it. selectedCount and payload
    // therefore also check the quantity.
    if (q > 0)
        line.selected = true;
}

int SalesReturnForm::selectedCount() const {
    return int(std::count_if(m_lines.begin(), m_lines.end(),
                             [](const ReturnLine &l) { return l.selected && l.returnQuantity > 0; }));
}

// Rounding is done once, after the sum, so per-line rounding errors do not pile up.
double SalesReturnForm::totalReturnAmount() const {
    double total = 0;
    for (const ReturnLine &line : m_lines) {
        if (line.selected)
            total += line.refund();
    }
    return core::r2(total);
}

// The bill discount is added back to the subtotal, for example 900 + 100 = 1000.
double SalesReturnForm::grossTotal() const {
    return core::r2(wire::number(m_invoice, QLatin1String("subtotal")) +
                    wire::number(m_invoice, QLatin1String("discount")));
}

double SalesReturnForm::totalDiscount() const {
    return core::r2(wire::number(m_invoice, QLatin1String("discount")));
}

// On failure the body is empty and *error, when given, holds the message. A body is built only
// with an invoice loaded and at least one selected line with a quantity.
QJsonObject SalesReturnForm::payload(qint64 companyId, QString *error) const {
    if (!hasInvoice()) {
        if (error)
            *error = QStringLiteral("No invoice loaded");
        return {};
    }
    QJsonArray items;
    taxrule::TaxTotals tax; // the return's figures are the sums of its lines' splits
    for (const ReturnLine &line : m_lines) {
        if (!line.selected || line.returnQuantity <= 0)
            continue;
        const QJsonObject &i = line.item;
        // Keys missing from the bill item are sent as null, so every listed key is present.
        auto copy = [&i](QJsonObject &o, const char *key) {
            const QString k = QString::fromLatin1(key);
            o.insert(k, i.value(k).isUndefined() ? QJsonValue() : i.value(k));
        };
        QJsonObject out;
        out.insert(QStringLiteral("product_id"), i.value(QStringLiteral("product_id")));
        out.insert(QStringLiteral("sales_invoice_item_id"), line.itemId);
        out.insert(QStringLiteral("company_id"), companyId);
        for (const char *key :
             {"product_name", "brand_name", "manufacturer", "hsn_code", "batch_no", "expiry_date",
              "pack_type", "base_unit", "purchase_price_per_unit", "landed_cost"})
            copy(out, key);
        out.insert(QStringLiteral("gst_percent"), line.gstPercent);
        out.insert(QStringLiteral("pack_size"), line.packSize);
        // Same fallback as soldInPacks, but the text is not trimmed here.
        QString sold = wire::text(i, QLatin1String("sold_unit"));
        if (sold.isEmpty())
            sold = wire::text(i, QLatin1String("base_unit"));
        out.insert(QStringLiteral("sold_unit"), sold);
        out.insert(QStringLiteral("quantity"), line.returnQuantity);
        out.insert(QStringLiteral("total_base_units"), line.returnTotalUnits);
        out.insert(QStringLiteral("mrp_per_unit"), core::r2(line.mrpPerUnit));
        const taxrule::TaxSplit split = line.taxSplit();
        out.insert(QStringLiteral("taxable_amount"), split.taxable);
        out.insert(QStringLiteral("igst_amount"), split.igst);
        out.insert(QStringLiteral("cgst_amount"), split.cgst);
        out.insert(QStringLiteral("sgst_amount"), split.sgst);
        out.insert(QStringLiteral("total"), split.amount);
        items.append(out);
        tax.add(line.gstPercent, split);
    }
    if (items.isEmpty()) {
        if (error)
            *error = QStringLiteral("Please select at least one item to return");
        return {};
    }
    // The header totals are the sums of the line splits, so total equals net_amount and both match
    // the items.
    const taxrule::TaxSplit total = tax.sum();
    QString phone = wire::text(m_invoice, QLatin1String("phone"));
    if (phone.isEmpty())
        phone = wire::text(m_invoice, QLatin1String("customer_phone"));
    QString address = wire::text(m_invoice, QLatin1String("address"));
    if (address.isEmpty())
        address = wire::text(m_invoice, QLatin1String("customer_address"));
    const QJsonValue customerId = m_invoice.value(QStringLiteral("customer_id"));
    // An unset or invalid date becomes today, an empty status becomes "draft", and a missing
    // customer_id is sent as null.
    QJsonObject body{{QStringLiteral("sales_invoice_id"), m_invoice.value(QStringLiteral("id"))},
                     {QStringLiteral("customer_id"), customerId.isUndefined() ? QJsonValue() : customerId},
                     {QStringLiteral("customer_name"), wire::text(m_invoice, QLatin1String("customer_name"))},
                     {QStringLiteral("phone"), phone},
                     {QStringLiteral("address"), address},
                     {QStringLiteral("company_id"), companyId},
                     {QStringLiteral("return_date"),
                      (returnDate.isValid() ? returnDate : QDate::currentDate()).toString(Qt::ISODate)},
                     {QStringLiteral("reason"), reason},
                     {QStringLiteral("total"), total.amount},
                     {QStringLiteral("net_amount"), total.amount},
                     {QStringLiteral("taxable_amount"), total.taxable},
                     {QStringLiteral("igst_amount"), total.igst},
                     {QStringLiteral("cgst_amount"), total.cgst},
                     {QStringLiteral("sgst_amount"), total.sgst},
                     {QStringLiteral("status"), status.isEmpty() ? QStringLiteral("draft") : status},
                     {QStringLiteral("items"), items}};
    return body;
}

// Only the first 10 characters are read, so a timestamp keeps its date. ISO yyyy-MM-dd is tried
// first, then dd-MM-yyyy. Anything else gives an invalid QDate.
QDate returnDateFromWire(const QString &text) {
    const QString day = text.left(10);
    QDate date = QDate::fromString(day, Qt::ISODate);
    if (!date.isValid())
        date = QDate::fromString(day, QStringLiteral("dd-MM-yyyy"));
    return date;
}

} // namespace velmo::sales
