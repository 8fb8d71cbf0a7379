// Counter bills: the server's invoice number, stock movement, loyalty, and the offline queue's entry.
//
// Invariant: a sale row with stock_applied = 1 has taken exactly the total_base_units of its items
// out of their batches (and its loyalty points into the customer's balance). Every change of a bill
// first undoes what it applied, then applies its new state, inside one transaction, so a refused
// change leaves stock, loyalty and the invoice sequence exactly as they were.
#include "areas/compliance/scheduleentries.h"
#include "backend.h"
#include "resource.h"
#include "schema.h"

#include "core/money.h"
#include "sales/billingcalculatorservice.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <variant>

namespace velmo::demo {

namespace {

const QStringList kInvoiceStatuses{QStringLiteral("pending"), QStringLiteral("completed"),
                                   QStringLiteral("hold"), QStringLiteral("cancelled")};

// Columns a client may not set on a bill: the server assigns or derives them.
const QStringList kServerSaleColumns{
    QStringLiteral("invoice_no"),      QStringLiteral("temp_invoice_no"),
    QStringLiteral("stock_applied"),   QStringLiteral("loyalty_points_earned"),
    QStringLiteral("branch_id"),       QStringLiteral("cashier_name"),
    QStringLiteral("created_by"),      QStringLiteral("updated_by"),
    QStringLiteral("created_by_name"), QStringLiteral("updated_by_name"),
    QStringLiteral("invoice_date")};

// Whole numbers print with no decimals and the rest with two, so 20.0 gives "20" and 2.5 gives
// "2.50". This is the form the refusal messages use when they quote base units.
QString unitsText(double units) {
    return std::floor(units) == units ? QString::number(qint64(units)) : QString::number(units, 'f', 2);
}

// Describes pos_sales to the generic resource layer: columns the server owns, search columns, list
// filters, the visibility rule and the money bounds. Reading one bill, creating, updating and
// deleting are all switched off here, so every request that changes a bill goes through
// SalesService.
Resource saleResource() {
    Resource r;
    r.path = QStringLiteral("/pos/sales");
    r.table = QStringLiteral("pos_sales");
    r.label = QStringLiteral("Sale");
    // The columns in kServerSaleColumns are marked read-only for this resource. The values the
    // server writes for them are inserted by SalesService::create and update.
    r.readOnly = kServerSaleColumns;
    r.searchColumns = {QStringLiteral("t.invoice_no"), QStringLiteral("t.customer_name"),
                       QStringLiteral("t.customer_phone"), QStringLiteral("t.temp_invoice_no")};
    // Each of these keys filters on the column of the same name on the sales row t.
    const QStringList exactKeys{QStringLiteral("invoice_status"), QStringLiteral("payment_status"),
                                QStringLiteral("payment_mode"),   QStringLiteral("customer_id"),
                                QStringLiteral("doctor_id"),      QStringLiteral("terminal_id"),
                                QStringLiteral("counter_id"),     QStringLiteral("shift_session_id"),
                                QStringLiteral("invoice_type"),   QStringLiteral("order_status")};
    for (const QString &key : exactKeys)
        r.filters.insert(key, Filter{QStringLiteral("t.") + key});
    // Filters on customer_name use FilterKind::Like rather than the exact kind used by the keys
    // above.
    r.filters.insert(QStringLiteral("customer_name"),
                     Filter{QStringLiteral("t.customer_name"), FilterKind::Like});
    // invoice_date is stored as a day followed by a time (see saleTimestamp). The filter therefore
    // compares only the first ten characters of both the column and the value, so a full timestamp
    // sent as the value still matches the whole day.
    r.filters.insert(
        QStringLiteral("invoice_date"),
        Filter{QString(), FilterKind::Custom, [](const RequestContext &, Where &where, const QString &value) {
                   where.add(QStringLiteral("substr(t.invoice_date, 1, 10) = ?"), {value.left(10)});
               }});
    // The bound includes its own day. Comparing ISO day text as strings orders it the same way as
    // the dates themselves.
    r.filters.insert(
        QStringLiteral("from_date"),
        Filter{QString(), FilterKind::Custom, [](const RequestContext &, Where &where, const QString &value) {
                   where.add(QStringLiteral("substr(t.invoice_date, 1, 10) >= ?"), {value.left(10)});
               }});
    // This is the upper bound of the range started by from_date, also inclusive and also compared
    // on the day part only.
    r.filters.insert(
        QStringLiteral("to_date"),
        Filter{QString(), FilterKind::Custom, [](const RequestContext &, Where &where, const QString &value) {
                   where.add(QStringLiteral("substr(t.invoice_date, 1, 10) <= ?"), {value.left(10)});
               }});
    // The sales list sends its filters as plain parameters (?invoice_status=pending).
    r.queryFilters = r.filters.keys();
    // Without the sales-invoice permission a counter user sees his own bills and the open (pending or
    // held) bills of the company that any counter may take up; finished bills of others stay hidden.
    r.baseWhere = [](const RequestContext &ctx, Where &where) {
        // The condition is added per request. A user who holds view_sales_invoices gets no extra
        // condition and sees every bill the store otherwise shows. Anyone else has their own id
        // bound to created_by.
        if (!ctx.user.can(QStringLiteral("view_sales_invoices")))
            where.add(QStringLiteral("(t.created_by = ? OR t.invoice_status IN ('pending', 'hold'))"),
                      {ctx.user.id});
    };
    r.canGet = r.canCreate = r.canUpdate = r.canDelete = false; // handled below with the bill rules
    // Money on a bill is never negative; the rounding to the rupee moves it by less than a rupee.
    for (const char *key :
         {"subtotal", "discount", "taxable_amount", "cgst_amount", "sgst_amount", "igst_amount", "net_amount",
          "amount_paid", "amount_due", "loyalty_points_redeemed", "loyalty_discount"})
        r.bounds.insert(QString::fromLatin1(key), {0, 1e9});
    // round_off may go either way, so its bounds straddle zero, unlike the other money columns.
    r.bounds.insert(QStringLiteral("round_off"), {-1, 1});
    return r;
}

// One stock batch joined with its product. fields holds the whole joined row as JSON and is used
// both to fill gaps in a sent line and to price it again.
struct BatchInfo {
    qint64 id = 0;
    double currentQuantity = 0;
    QJsonObject fields; // product and batch fields used to complete an item
};

// Three outcomes. A failed query sets *failed and returns nothing. A missing row returns nothing
// and leaves *failed alone; this covers an unknown id and a batch of another tenant or company.
// Otherwise the batch is returned. The caller must start with *failed false to tell the first two
// apart.
std::optional<BatchInfo> loadBatch(Database &db, const RequestContext &ctx, qint64 batchId, bool *failed) {
    auto query = db.exec(
        QStringLiteral("SELECT t.id, t.current_quantity, t.product_id, t.batch_no, t.expiry_date, "
                       "t.hsn_code, t.gst_percent, t.pack_type, t.pack_size, t.base_unit, "
                       "t.purchased_unit, t.mrp_per_unit, t.purchase_price_per_unit, t.ptr_per_unit, "
                       "t.selling_price_per_unit, "
                       "t.landed_cost, t.supplier_name, p.product_name, p.generic_name, p.manufacturer, "
                       "p.brand_name, p.drug_schedule, p.product_type, p.allowed_units "
                       "FROM stock_batches t JOIN products p ON p.id = t.product_id "
                       "WHERE t.id = ? AND t.tenant_id = ? AND t.company_id = ?"),
        {batchId, ctx.tenantId, ctx.companyId});
    if (!query) {
        *failed = true;
        return std::nullopt;
    }
    if (!query->next())
        return std::nullopt;
    BatchInfo info;
    info.id = query->value(0).toLongLong();
    info.currentQuantity = query->value(1).toDouble();
    // allowed_units belongs to the product, not to stock_batches, so its column type is given
    // explicitly as Json.
    info.fields =
        db.rowToJson(*query, &table(u"stock_batches"), {{QStringLiteral("allowed_units"), ColumnType::Json}});
    return info;
}

// The last day a batch may be sold: its expiry as a date, or the last day of its month when only the
// year and month are kept.
QDate expiryDay(const QString &expiry) {
    // A full ISO day is used as it stands.
    const QDate day = QDate::fromString(expiry.left(10), Qt::ISODate);
    if (day.isValid())
        return day;
    // A value holding only year and month, such as "YYYY-MM", becomes the first of that month. One
    // month is added and one day taken off, which gives the month's last day; for February of a
    // leap year that is the 29th.
    const QDate month = QDate::fromString(expiry.left(7) + QStringLiteral("-01"), Qt::ISODate);
    // Text that is neither form gives an invalid date, and readSale then skips the expiry check
    // for that line.
    return month.isValid() ? month.addMonths(1).addDays(-1) : QDate();
}

// Base units in one of the line's selling units: a whole pack of the batch, or one base unit.
double unitFactor(const BatchInfo &batch, const QJsonObject &item) {
    // selected_unit comes first, and sold_unit is read only when selected_unit is empty. The seed
    // sends both.
    QString unit = item.value(QStringLiteral("selected_unit")).toString();
    if (unit.isEmpty())
        unit = item.value(QStringLiteral("sold_unit")).toString();
    const QString pack = batch.fields.value(QStringLiteral("pack_type")).toString();
    const double size = batch.fields.value(QStringLiteral("pack_size")).toDouble();
    // Only the batch's pack type counts as a pack, compared without case. With pack_type "Strip"
    // and pack_size 10, a line sold in "strip" counts 10 base units per quantity. Any other unit,
    // including an empty one, counts 1. A pack size of 0 or below also counts 1.
    if (!pack.isEmpty() && pack.compare(unit, Qt::CaseInsensitive) == 0)
        return size > 0 ? size : 1.0;
    return 1.0;
}

// One checked line of a bill. values holds the pos_sale_items columns already converted to their
// types. batchId is 0 for a line without a batch. baseUnits is what stock moves by.
struct SaleItemInput {
    QHash<QString, QVariant> values; // pos_sale_items columns
    qint64 batchId = 0;
    double baseUnits = 0;
};

// A checked bill, ready to store. itemsGiven records whether the body carried an items key. On an
// update without one, items stays empty and the stored lines are kept.
struct SaleInput {
    QHash<QString, QVariant> header; // pos_sales columns from the body
    QList<SaleItemInput> items;
    bool itemsGiven = false;
    // Each line as sent with the fields of its batch, for working out the bill's figures.
    QList<QPair<QJsonObject, QJsonObject>> priced; // (line as sent, its batch)
    // Cleared by any line without a batch. checkFigures then leaves the whole bill's figures as
    // sent.
    bool everyLineHasBatch = true;
};

// Reads and checks a bill payload. `existing` is the stored bill on update (items may then be omitted).
std::variant<SaleInput, Reply> readSale(Database &db, const ResourceStore &sales, const RequestContext &ctx,
                                        const QJsonObject *existing) {
    // Errors are collected over the whole payload and answered together. The only early return is
    // a database failure while loading a batch, which becomes a server error.
    SaleInput input;
    FieldErrors errors;
    // Header columns are read from the body into the same error list as the item checks.
    input.header = sales.columnValues(ctx.body, errors);

    // The status comes from the body when given (trimmed and lowercased), otherwise from the
    // stored bill on update. A new bill with no status is pending.
    const QString status =
        ctx.body.contains(QStringLiteral("invoice_status"))
            ? ctx.body.value(QStringLiteral("invoice_status")).toString().trimmed().toLower()
            : (existing ? existing->value(QStringLiteral("invoice_status")).toString()
                        : QStringLiteral("pending"));
    // Only the four statuses in kInvoiceStatuses pass this check.
    if (!kInvoiceStatuses.contains(status))
        errors.add(QStringLiteral("invoice_status"),
                   QStringLiteral("The invoice status must be pending, completed, hold or cancelled."));
    // The normalised status goes into the header even when it failed the check. The error list
    // then refuses the bill before anything is stored.
    input.header.insert(QStringLiteral("invoice_status"), status);

    // A zero id from the counter means "none".
    for (const QString &key :
         {QStringLiteral("customer_id"), QStringLiteral("doctor_id"), QStringLiteral("shift_session_id"),
          QStringLiteral("terminal_id"), QStringLiteral("counter_id"), QStringLiteral("employee_id"),
          QStringLiteral("clinic_prescription_id")}) {
        // A value of 0 or below becomes NULL. A customer_id of 0 is therefore stored as no
        // customer, and checkOwned skips it.
        if (input.header.contains(key) && input.header.value(key).toLongLong() <= 0)
            input.header.insert(key, QVariant());
    }
    // A counter that sends only terminal_id gets the same id as counter_id. The seed sends both
    // with the same value.
    if (input.header.contains(QStringLiteral("terminal_id")) &&
        !input.header.contains(QStringLiteral("counter_id")))
        input.header.insert(QStringLiteral("counter_id"), input.header.value(QStringLiteral("terminal_id")));

    // An id must belong to the request's tenant and company. A foreign or unknown id adds a field
    // error rather than failing the request.
    const auto checkOwned = [&](const QString &key, const QString &tableName, const QString &label) {
        const QVariant id = input.header.value(key);
        if (id.isNull() || !id.isValid())
            return;
        const QVariant found =
            db.scalar(QStringLiteral("SELECT id FROM %1 WHERE id = ? AND tenant_id = ? AND company_id = ?")
                          .arg(tableName),
                      {id, ctx.tenantId, ctx.companyId});
        // scalar gives an invalid value when no row matched.
        if (!found.isValid())
            errors.add(key, QStringLiteral("The selected %1 does not exist.").arg(label));
    };
    // The customer id is checked against customers.
    checkOwned(QStringLiteral("customer_id"), QStringLiteral("customers"), QStringLiteral("customer"));
    // The doctor id is checked against doctors.
    checkOwned(QStringLiteral("doctor_id"), QStringLiteral("doctors"), QStringLiteral("doctor"));
    // The counter id is checked against counters, after the terminal_id copy above.
    checkOwned(QStringLiteral("counter_id"), QStringLiteral("counters"), QStringLiteral("counter"));
    // The shift session id is checked against pos_shifts.
    checkOwned(QStringLiteral("shift_session_id"), QStringLiteral("pos_shifts"), QStringLiteral("shift"));

    const QJsonValue items = ctx.body.value(QStringLiteral("items"));
    input.itemsGiven = ctx.body.contains(QStringLiteral("items"));
    // Lines are always read for a new bill. On update they are read only when the body sends them,
    // and they then replace every stored line.
    if (input.itemsGiven || !existing) {
        // A missing, non-array or empty items value is refused. The loop below then simply has
        // nothing to read.
        if (!items.isArray() || items.toArray().isEmpty())
            errors.add(QStringLiteral("items"), QStringLiteral("The bill needs at least one item."));
        const TableSpec &itemSpec = table(u"pos_sale_items");
        const QJsonArray list = items.toArray();
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QString prefix = QStringLiteral("items.%1.").arg(i);
            QJsonObject item = list.at(i).toObject();
            SaleItemInput line;
            QJsonObject batchFields;
            const auto batchId = fromJson(ColumnType::Int, item.value(QStringLiteral("stock_batch_id")));
            // A value that cannot be read as a whole number becomes -1 and is refused. A value
            // read as 0, or a null that reads as 0, leaves the line without a batch.
            line.batchId = batchId ? batchId->toLongLong() : -1;
            if (line.batchId < 0) {
                errors.add(prefix + QStringLiteral("stock_batch_id"),
                           QStringLiteral("The stock batch id must be a whole number."));
                continue;
            }
            // A missing, null or non-positive quantity is an error, but the line goes on so its
            // other fields are checked too.
            const auto quantity = fromJson(ColumnType::Real, item.value(QStringLiteral("quantity")));
            if (!quantity || quantity->isNull() || quantity->toDouble() <= 0)
                errors.add(prefix + QStringLiteral("quantity"),
                           QStringLiteral("The quantity must be above 0."));
            // Stock moves by total_base_units; older payloads only carry total_units.
            QJsonValue units = item.value(QStringLiteral("total_base_units"));
            if (isBlank(units))
                units = item.value(QStringLiteral("total_units"));
            if (isBlank(units))
                units = item.value(QStringLiteral("quantity"));
            const auto baseUnits = fromJson(ColumnType::Real, units);
            // Zero, negative, infinite or unreadable units stop this line. Nothing else about it
            // can be checked without them.
            if (!baseUnits || baseUnits->isNull() || baseUnits->toDouble() <= 0 ||
                !std::isfinite(baseUnits->toDouble())) {
                errors.add(prefix + QStringLiteral("total_base_units"),
                           QStringLiteral("The total base units must be above 0."));
                continue;
            }
            line.baseUnits = baseUnits->toDouble();
            // The settled figure is written back into the line, so the stored row always carries
            // total_base_units whichever key the client used.
            item.insert(QStringLiteral("total_base_units"), line.baseUnits);
            // A line without a batch skips the expiry, unit and gap-filling steps.
            if (line.batchId > 0) {
                bool failed = false;
                const auto batch = loadBatch(db, ctx, line.batchId, &failed);
                // A database error is answered at once as a server error.
                if (failed)
                    return Reply::serverError();
                if (!batch) {
                    errors.add(prefix + QStringLiteral("stock_batch_id"),
                               QStringLiteral("The selected stock batch does not exist."));
                    continue;
                }
                batchFields = batch->fields;
                // An expired batch is not sold, whatever the counter's copy of the stock says (a held
                // bill may still list it until the cashier takes it off).
                const QString expiry = batch->fields.value(QStringLiteral("expiry_date")).toString();
                const QDate expires = expiryDay(expiry);
                // Only a completed bill is refused for expiry, so pending and held bills may still
                // list the batch. A batch expiring today is still sold; only a day before today
                // counts as expired.
                if (expires.isValid() && expires < ctx.now.date() && status == u"completed")
                    errors.add(prefix + QStringLiteral("stock_batch_id"),
                               QStringLiteral("The batch %1 expired on %2.")
                                   .arg(batch->fields.value(QStringLiteral("batch_no")).toString(), expiry));
                // The units taken from stock follow from the quantity and the batch's own pack.
                const double expected = quantity && !quantity->isNull()
                                            ? quantity->toDouble() * unitFactor(*batch, item)
                                            : line.baseUnits;
                // The allowance is one millionth of the expected units, but never below one
                // millionth of a unit.
                if (std::abs(expected - line.baseUnits) > 1e-6 * std::max(1.0, expected))
                    errors.add(prefix + QStringLiteral("total_base_units"),
                               QStringLiteral("The total base units must be %1 for this quantity and unit.")
                                   .arg(unitsText(expected)));
                // Lines keep what the counter sent; gaps are filled from the batch and its product.
                for (auto it = batch->fields.begin(); it != batch->fields.end(); ++it) {
                    // Only blank fields that are pos_sale_items columns are filled. Batch fields
                    // that the items table lacks are not copied, and values the counter sent are
                    // never overwritten.
                    if (itemSpec.column(it.key()) && isBlank(item.value(it.key())))
                        item.insert(it.key(), it.value());
                }
            }
            // Negative or non-finite money is refused. Absent and null fields pass.
            for (const char *key :
                 {"sale_price", "mrp_per_unit", "final_price", "subtotal", "total", "discount_amount",
                  "taxable_amount", "gst_amount", "cgst_amount", "sgst_amount", "igst_amount"}) {
                const auto money = fromJson(ColumnType::Real, item.value(QString::fromLatin1(key)));
                if (money && !money->isNull() && (money->toDouble() < 0 || !std::isfinite(money->toDouble())))
                    errors.add(prefix + QString::fromLatin1(key),
                               QStringLiteral("The %1 may not be negative.")
                                   .arg(fieldLabel(QString::fromLatin1(key))));
            }
            const auto percent = fromJson(ColumnType::Real, item.value(QStringLiteral("discount_percent")));
            // Both ends are allowed, so 0 and 100 percent pass.
            if (percent && !percent->isNull() && (percent->toDouble() < 0 || percent->toDouble() > 100))
                errors.add(prefix + QStringLiteral("discount_percent"),
                           QStringLiteral("The discount percent must be between 0 and 100."));
            FieldErrors itemErrors;
            // sale_id is dropped here, and insertItems skips it as well. The bill's id always
            // comes from the server.
            QJsonObject writable = item;
            writable.remove(QStringLiteral("sale_id"));
            // Only keys that are columns of pos_sale_items are kept. Each is converted to its
            // column's type, and a wrong type or overlong text is refused field by field.
            for (const Column &column : itemSpec.columns) {
                if (!writable.contains(column.name))
                    continue;
                const auto value = fromJson(column.type, writable.value(column.name));
                if (!value)
                    errors.add(prefix + column.name,
                               QStringLiteral("The %1 has the wrong type.").arg(fieldLabel(column.name)));
                else if (column.type == ColumnType::Text && value->toString().size() > kMaxTextLength)
                    errors.add(prefix + column.name,
                               QStringLiteral("The %1 may not be longer than %2 characters.")
                                   .arg(fieldLabel(column.name))
                                   .arg(kMaxTextLength));
                else
                    line.values.insert(column.name, *value);
            }
            // Set after the column loop so it overrides whatever the line sent. A batch id of 0 is
            // stored as NULL.
            line.values.insert(QStringLiteral("stock_batch_id"),
                               line.batchId > 0 ? QVariant(line.batchId) : QVariant());
            input.items << line;
            // The line is kept for repricing exactly as it arrived, before any gaps were filled.
            // checkFigures therefore prices the client's own quantity, unit and discount on the
            // server's batch prices.
            if (line.batchId > 0)
                input.priced.append({list.at(i).toObject(), batchFields});
            else
                input.everyLineHasBatch = false;
        }
        // total_items counts the lines sent.
        input.header.insert(QStringLiteral("total_items"), qint64(list.size()));
    }
    // Any collected error refuses the bill as a whole.
    if (!errors.isEmpty())
        return errors.reply();
    return input;
}

// A line as the counter prices it: the cashier's quantity, unit and discount on the batch's own
// prices, pack and tax rate.
sales::SaleLine counterLine(const QJsonObject &sent, const QJsonObject &batch) {
    // The line starts from what was sent, for its quantity, unit and discount. Every price, pack
    // and tax field is then taken from the batch, so prices the client sent play no part.
    sales::SaleLine line = sales::SaleLine::fromJson(sent);
    const auto number = [&batch](const char *key) { return batch.value(QLatin1String(key)).toDouble(); };
    const auto text = [&batch](const char *key) { return batch.value(QLatin1String(key)).toString(); };
    line.pack_type = text("pack_type");
    // A pack size of 0 or below counts as 1.
    line.pack_size = number("pack_size") > 0 ? number("pack_size") : 1;
    line.base_unit = text("base_unit");
    line.purchased_unit = text("purchased_unit");
    if (line.purchased_unit.isEmpty())
        line.purchased_unit = line.pack_type.isEmpty() ? line.base_unit : line.pack_type;
    line.mrp_per_unit = number("mrp_per_unit");
    line.mrp = 0;
    line.selling_price_per_unit = number("selling_price_per_unit");
    // A batch without its own selling price sells at MRP per unit.
    if (line.selling_price_per_unit == 0.0)
        line.selling_price_per_unit = line.mrp_per_unit;
    line.purchase_price_per_unit = number("purchase_price_per_unit");
    // A landed cost of zero falls back to the purchase price.
    line.landed_cost = number("landed_cost") != 0.0 ? number("landed_cost") : line.purchase_price_per_unit;
    line.gst_percent = number("gst_percent");
    // gst_rate is set to the same figure as gst_percent.
    line.gst_rate = line.gst_percent;
    return line;
}

// Works the bill out again with the counter's own arithmetic from the batches' prices and refuses a
// figure that differs by more than the rounding allows (a paisa), naming it. Figures the client left
// out are filled in. Lines without a batch carry no price of the server's, so such bills keep
// their figures.
std::optional<Reply> checkFigures(SaleInput &input, const QJsonObject &body) {
    // Nothing is repriced when any line lacks a batch, or when there are no priced lines at all
    // (an update that sent no items).
    if (!input.everyLineHasBatch || input.priced.isEmpty())
        return std::nullopt;
    // One paisa plus a tiny margin for floating error. With an expected 105.00, a sent 105.01
    // passes and 105.02 is refused.
    constexpr double kTolerance = 0.01 + 1e-9;
    const auto given = [](const QJsonObject &o, const QString &key) -> std::optional<double> {
        const auto value = fromJson(ColumnType::Real, o.value(key));
        if (!value || value->isNull())
            return std::nullopt;
        return value->toDouble();
    };
    // A bill is priced interstate (IGST) as soon as the header or any line sends a positive
    // igst_amount. Otherwise it is priced as CGST plus SGST.
    bool inter = given(body, QStringLiteral("igst_amount")).value_or(0) > 0;
    QList<sales::SaleLine> lines;
    for (const auto &[sent, batch] : std::as_const(input.priced)) {
        inter = inter || given(sent, QStringLiteral("igst_amount")).value_or(0) > 0;
        lines << counterLine(sent, batch);
    }
    const sales::TaxMode mode = inter ? sales::TaxMode::Inter : sales::TaxMode::Intra;
    const sales::InvoiceType type =
        sales::invoiceTypeFromWire(body.value(QStringLiteral("invoice_type")).toString());
    // Lines are totalled first. The header discount sent in the body is then applied when the bill
    // is finalised. The discount itself is taken as given and not compared.
    const sales::PaymentSummary lineTotals =
        sales::BillingCalculatorService::calculatePOSTableSubtotal(lines, mode, type);
    const sales::PaymentSummary totals = sales::BillingCalculatorService::finalizePOSPaymentSummary(
        lineTotals, given(body, QStringLiteral("discount")).value_or(0));

    FieldErrors errors;
    // Only figures the client sent are compared, so a line that leaves out its taxable_amount is
    // never refused for it.
    const auto compare = [&](const QJsonObject &sent, const QString &prefix, const QString &key,
                             double expected) {
        const auto value = given(sent, key);
        if (value && std::abs(*value - expected) > kTolerance)
            errors.add(
                prefix + key,
                QStringLiteral("The %1 must be %2.").arg(fieldLabel(key), QString::number(expected, 'f', 2)));
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const sales::SaleLine &line = lines.at(i);
        const QJsonObject &sent = input.priced.at(i).first;
        const QString prefix = QStringLiteral("items.%1.").arg(i);
        // final_price and sale_price name the same figure, and both are checked against it.
        compare(sent, prefix, QStringLiteral("final_price"), line.final_price);
        compare(sent, prefix, QStringLiteral("sale_price"), line.final_price);
        compare(sent, prefix, QStringLiteral("discount_amount"), line.discount_amount);
        compare(sent, prefix, QStringLiteral("taxable_amount"), line.taxable_amount);
        compare(sent, prefix, QStringLiteral("cgst_amount"), line.cgst_amount);
        compare(sent, prefix, QStringLiteral("sgst_amount"), line.sgst_amount);
        compare(sent, prefix, QStringLiteral("igst_amount"), line.igst_amount);
        // subtotal and total name the same figure, and both are checked against the line's
        // subtotal.
        compare(sent, prefix, QStringLiteral("subtotal"), line.subtotal);
        compare(sent, prefix, QStringLiteral("total"), line.subtotal);
    }
    const double loyalty = given(body, QStringLiteral("loyalty_discount")).value_or(0);
    const QList<QPair<QString, double>> header{
        {QStringLiteral("subtotal"), totals.subtotal},
        {QStringLiteral("taxable_amount"), totals.taxable_amount},
        {QStringLiteral("cgst_amount"), totals.cgst_amount},
        {QStringLiteral("sgst_amount"), totals.sgst_amount},
        {QStringLiteral("igst_amount"), totals.igst_amount},
        {QStringLiteral("round_off"), totals.round_off},
        {QStringLiteral("net_amount"), std::max(0.0, core::r2(totals.total_amount - loyalty))}};
    // Each header figure is compared when sent. When it is missing, the server's figure goes into
    // the header, so the stored bill always carries the worked-out amount.
    for (const auto &[key, expected] : header) {
        compare(body, QString(), key, expected);
        if (!given(body, key))
            input.header.insert(key, expected);
    }
    if (!errors.isEmpty())
        return errors.reply();
    return std::nullopt;
}

// What a bill with stock_applied = 1 took: base units per batch, and the loyalty figures needed to
// take them back from its customer.
struct Applied {
    QHash<qint64, double> units; // batch id -> base units taken
    qint64 customerId = 0;
    qint64 pointsEarned = 0;
    qint64 pointsRedeemed = 0;
    double netAmount = 0;
};

// Returns nothing on a query failure or an unknown sale. A bill with stock_applied = 0 yields an
// empty Applied, with no units and customer 0, so undo then only clears the flags.
std::optional<Applied> appliedOf(Database &db, qint64 saleId) {
    auto sale = db.exec(
        QStringLiteral("SELECT stock_applied, customer_id, loyalty_points_earned, loyalty_points_redeemed, "
                       "net_amount FROM pos_sales WHERE id = ?"),
        {saleId});
    if (!sale || !sale->next())
        return std::nullopt;
    Applied applied;
    if (sale->value(0).toLongLong() == 0)
        return applied;
    applied.customerId = sale->value(1).toLongLong();
    applied.pointsEarned = sale->value(2).toLongLong();
    applied.pointsRedeemed = sale->value(3).toLongLong();
    applied.netAmount = sale->value(4).toDouble();
    // The header query is released before the item query runs.
    sale.reset();
    auto items = db.exec(
        QStringLiteral("SELECT stock_batch_id, total_base_units FROM pos_sale_items WHERE sale_id = ? "
                       "AND stock_batch_id IS NOT NULL"),
        {saleId});
    if (!items)
        return std::nullopt;
    // Two lines of the same batch add up. Lines of 10 and 5 units from one batch give back 15.
    while (items->next())
        applied.units[items->value(0).toLongLong()] += items->value(1).toDouble();
    return applied;
}

// Puts back what a bill took: its units into the batches, its points out of the customer's balance.
bool undo(Database &db, const RequestContext &ctx, qint64 saleId, const Applied &applied) {
    for (auto it = applied.units.constBegin(); it != applied.units.constEnd(); ++it) {
        if (!db.exec(QStringLiteral(
                         "UPDATE stock_batches SET current_quantity = current_quantity + ?, updated_at = ? "
                         "WHERE id = ?"),
                     {it.value(), ctx.timestamp(), it.key()}))
            return false;
    }
    // Only a bill booked to a customer has points, orders and spend to take back.
    if (applied.customerId > 0) {
        if (!takeBackFromCustomer(db, saleId, applied.customerId, applied.pointsEarned,
                                  applied.pointsRedeemed, applied.netAmount, ctx.timestamp()))
            return false;
    }
    // What the bill put on the customer's account leaves it with the bill.
    return db.exec(QStringLiteral(
                       "UPDATE pos_sales SET stock_applied = 0, loyalty_points_earned = 0 WHERE id = ?"),
                   {saleId})
               .has_value() &&
           refreshCustomerAccount(db, applied.customerId, ctx.timestamp());
}

// Takes a completed bill's units out of its batches and books its loyalty points. Answers a refusal
// (without having changed anything the caller's transaction will keep) when a batch is short.
std::optional<Reply> apply(Database &db, const RequestContext &ctx, qint64 saleId, bool *failed) {
    // Lines without a batch move no stock and are left out.
    auto items =
        db.exec(QStringLiteral("SELECT stock_batch_id, total_base_units, product_name, batch_no FROM "
                               "pos_sale_items WHERE sale_id = ? AND stock_batch_id IS NOT NULL ORDER BY id"),
                {saleId});
    if (!items) {
        *failed = true;
        return std::nullopt;
    }
    QHash<qint64, double> wanted;
    QHash<qint64, QPair<QString, QString>> names;
    QList<qint64> order;
    while (items->next()) {
        const qint64 batch = items->value(0).toLongLong();
        // Batches are checked in the order their first line was entered. The refusal therefore
        // names the earliest short batch on the bill.
        if (!wanted.contains(batch))
            order << batch;
        // Units of lines sharing a batch add up before the check. Lines of 10 and 5 from a batch
        // holding 12 are refused as 15 requested.
        wanted[batch] += items->value(1).toDouble();
        names.insert(batch, {items->value(2).toString(), items->value(3).toString()});
    }
    items.reset();

    for (qint64 batch : order) {
        const QVariant available =
            db.scalar(QStringLiteral("SELECT current_quantity FROM stock_batches WHERE id = ? "
                                     "AND tenant_id = ? AND company_id = ?"),
                      {batch, ctx.tenantId, ctx.companyId});
        // A query failure, as opposed to a missing row, is reported through *failed.
        if (!db.ok()) {
            *failed = true;
            return std::nullopt;
        }
        const double have = available.toDouble();
        // A batch of another tenant or company reads as missing and is refused like a short one.
        // For example, 12 units held and 15 wanted gives "12 units available, 15 requested."
        // Batches checked before it have already been reduced, and the caller returns this refusal
        // without committing.
        if (!available.isValid() || have + 1e-9 < wanted.value(batch)) {
            const QString message =
                QStringLiteral("Insufficient stock for %1 (batch %2): %3 units available, %4 requested.")
                    .arg(names.value(batch).first, names.value(batch).second, unitsText(have),
                         unitsText(wanted.value(batch)));
            FieldErrors errors;
            errors.add(QStringLiteral("items"), message);
            return Reply::invalid(errors.toJson(), message);
        }
        if (!db.exec(QStringLiteral(
                         "UPDATE stock_batches SET current_quantity = current_quantity - ?, updated_at = ? "
                         "WHERE id = ?"),
                     {wanted.value(batch), ctx.timestamp(), batch})) {
            *failed = true;
            return std::nullopt;
        }
    }

    auto sale =
        db.exec(QStringLiteral(
                    "SELECT customer_id, net_amount, loyalty_points_redeemed, invoice_no, loyalty_discount "
                    "FROM pos_sales WHERE id = ?"),
                {saleId});
    if (!sale || !sale->next()) {
        *failed = true;
        return std::nullopt;
    }
    const qint64 customerId = sale->value(0).toLongLong();
    const double net = sale->value(1).toDouble();
    // Redeemed points and the loyalty discount are read as at least zero.
    const qint64 redeemed = std::max<qint64>(0, sale->value(2).toLongLong());
    const QString invoiceNo = sale->value(3).toString();
    const double discount = std::max(0.0, sale->value(4).toDouble());
    sale.reset();
    // Points or a loyalty discount on a bill without a customer are refused before anything is
    // booked.
    if (customerId <= 0 && (redeemed > 0 || discount > 0.005))
        return Reply::invalidField(redeemed > 0 ? QStringLiteral("loyalty_points_redeemed")
                                                : QStringLiteral("loyalty_discount"),
                                   QStringLiteral("Loyalty points need a customer on the bill."));

    qint64 earned = 0;
    if (customerId > 0) {
        // An unknown customer reads as a balance of 0, so any redemption is then refused.
        const QVariant balance =
            db.scalar(QStringLiteral("SELECT loyalty_points FROM customers WHERE id = ?"), {customerId});
        if (redeemed > balance.toLongLong()) {
            const QString message =
                QStringLiteral("The customer has only %1 loyalty points.").arg(balance.toLongLong());
            return Reply::invalidField(QStringLiteral("loyalty_points_redeemed"), message);
        }
        auto settings = db.exec(
            QStringLiteral("SELECT is_active, min_purchase_amount, amount_per_point, points_value, "
                           "min_redemption_points, allow_redemption_as_discount, max_redemption_per_bill, "
                           "max_discount_percent_from_loyalty FROM loyalty_settings WHERE tenant_id = ? AND "
                           "company_id = ?"),
            {ctx.tenantId, ctx.companyId});
        if (!settings) {
            *failed = true;
            return std::nullopt;
        }
        const bool found = settings->next();
        const bool active = found && settings->value(0).toLongLong() != 0;
        // Points are earned only when the scheme is active, net meets the minimum purchase and
        // amount_per_point is positive. Net 1249.50 at 100 per point earns floor(12.495) = 12
        // points; a net below the minimum earns none.
        if (active && net >= settings->value(1).toDouble() && settings->value(2).toDouble() > 0)
            earned = static_cast<qint64>(std::floor(net / settings->value(2).toDouble()));
        if (redeemed > 0) {
            // Redemption within the company's rules: the scheme is on, at least its minimum, at most its
            // per-bill cap and its share of the bill, and worth exactly the points' value.
            const double pointValue = found ? settings->value(3).toDouble() : 0;
            const qint64 minimum = found ? settings->value(4).toLongLong() : 0;
            const bool asDiscount = found && settings->value(5).toLongLong() != 0;
            const QVariant perBill = found ? settings->value(6) : QVariant();
            const QVariant share = found ? settings->value(7) : QVariant();
            // gross is the bill before loyalty, which is what the maximum share is measured
            // against.
            const double gross = net + discount;
            QString problem;
            // The rules are tried in order and the first one broken is answered. With a point
            // worth 0.25, a 10 % share and a gross of 500, at most 50 rupees, or 200 points, may
            // be redeemed. 240 points is refused, and 200 points must come with a discount of
            // exactly 50.00.
            if (!active || !asDiscount || pointValue <= 0)
                problem = QStringLiteral("Loyalty points cannot be redeemed on bills of this company.");
            else if (redeemed < minimum)
                problem =
                    QStringLiteral("At least %1 loyalty points must be redeemed at a time.").arg(minimum);
            else if (!perBill.isNull() && perBill.toLongLong() > 0 && redeemed > perBill.toLongLong())
                problem = QStringLiteral("At most %1 loyalty points may be redeemed on one bill.")
                              .arg(perBill.toLongLong());
            else if (!share.isNull() && share.toDouble() > 0 &&
                     redeemed * pointValue > gross * share.toDouble() / 100.0 + 0.005)
                problem = QStringLiteral("Loyalty may pay at most %1 % of the bill.").arg(share.toDouble());
            else if (std::abs(discount - redeemed * pointValue) > 0.005)
                problem = QStringLiteral("The loyalty discount must be %1 for %2 points.")
                              .arg(QString::number(redeemed * pointValue, 'f', 2))
                              .arg(redeemed);
            if (!problem.isEmpty())
                return Reply::invalidField(QStringLiteral("loyalty_points_redeemed"), problem);
        } else if (discount > 0.005) {
            return Reply::invalidField(QStringLiteral("loyalty_discount"),
                                       QStringLiteral("A loyalty discount needs redeemed points."));
        }
        settings.reset();
        // One update moves the balance by earned minus redeemed, counts an order and a visit, and
        // adds net to lifetime spend. A transaction row is written only for a non-zero figure, and
        // a redemption is recorded as negative points.
        const bool ok =
            db.exec(QStringLiteral(
                        "UPDATE customers SET loyalty_points = loyalty_points + ? - ?, number_of_orders = "
                        "number_of_orders + 1, number_of_visits = number_of_visits + 1, "
                        "total_lifetime_spend = total_lifetime_spend + ?, updated_at = ? WHERE id = ?"),
                    {earned, redeemed, net, ctx.timestamp(), customerId})
                .has_value() &&
            (earned == 0 ||
             db.exec(
                   QStringLiteral(
                       "INSERT INTO loyalty_transactions (tenant_id, company_id, customer_id, sale_id, type, "
                       "points, description, created_at, updated_at) VALUES (?, ?, ?, ?, 'earn', ?, ?, ?, "
                       "?)"),
                   {ctx.tenantId, ctx.companyId, customerId, saleId, earned,
                    QStringLiteral("Earned on bill %1").arg(invoiceNo), ctx.timestamp(), ctx.timestamp()})
                 .has_value()) &&
            (redeemed == 0 ||
             db.exec(
                   QStringLiteral(
                       "INSERT INTO loyalty_transactions (tenant_id, company_id, customer_id, sale_id, type, "
                       "points, description, created_at, updated_at) VALUES (?, ?, ?, ?, 'redeem', ?, ?, ?, "
                       "?)"),
                   {ctx.tenantId, ctx.companyId, customerId, saleId, -redeemed,
                    QStringLiteral("Redeemed on bill %1").arg(invoiceNo), ctx.timestamp(), ctx.timestamp()})
                 .has_value());
        if (!ok) {
            *failed = true;
            return std::nullopt;
        }
    }
    // A bill on credit raises what the customer owes.
    if (!db.exec(
            QStringLiteral("UPDATE pos_sales SET stock_applied = 1, loyalty_points_earned = ? WHERE id = ?"),
            {earned, saleId}) ||
        !refreshCustomerAccount(db, customerId, ctx.timestamp()))
        *failed = true;
    return std::nullopt;
}

// The next invoice number of the company: its billing prefix and a six-digit running number.
std::optional<QString> nextInvoiceNumber(Database &db, const RequestContext &ctx) {
    // Reads the company's sequence. A company without one starts at 1 with its billing prefix, or
    // "INV" when that is empty, and the row is created on the spot.
    auto query =
        db.exec(QStringLiteral("SELECT prefix, next_number FROM invoice_sequences WHERE company_id = ?"),
                {ctx.companyId});
    if (!query)
        return std::nullopt;
    QString prefix;
    qint64 number = 1;
    if (query->next()) {
        prefix = query->value(0).toString();
        number = query->value(1).toLongLong();
        query.reset();
    } else {
        query.reset();
        prefix =
            db.scalar(QStringLiteral("SELECT billing_prefix FROM companies WHERE id = ?"), {ctx.companyId})
                .toString();
        if (prefix.isEmpty())
            prefix = QStringLiteral("INV");
        if (!db.exec(
                QStringLiteral(
                    "INSERT INTO invoice_sequences (tenant_id, company_id, prefix, next_number, created_at, "
                    "updated_at) VALUES (?, ?, ?, 1, ?, ?)"),
                {ctx.tenantId, ctx.companyId, prefix, ctx.timestamp(), ctx.timestamp()}))
            return std::nullopt;
    }
    // The number handed out is the stored one. The row then moves one past it.
    if (!db.exec(QStringLiteral(
                     "UPDATE invoice_sequences SET next_number = ?, updated_at = ? WHERE company_id = ?"),
                 {number + 1, ctx.timestamp(), ctx.companyId}))
        return std::nullopt;
    // The number is zero-padded to at least six digits: prefix "INV" and number 42 give
    // "INV-000042". From 1000000 up the number simply grows wider.
    return QStringLiteral("%1-%2").arg(prefix).arg(number, 6, 10, QLatin1Char('0'));
}

// One insert per line, with tenant, company and sale id first and the timestamps last. There is
// one placeholder per column, and the column names come from keys readSale took from the items
// table's own columns.
bool insertItems(Database &db, const RequestContext &ctx, qint64 saleId, const QList<SaleItemInput> &items) {
    for (const SaleItemInput &item : items) {
        QStringList columns{QStringLiteral("tenant_id"), QStringLiteral("company_id"),
                            QStringLiteral("sale_id")};
        QVariantList args{ctx.tenantId, ctx.companyId, saleId};
        for (auto it = item.values.constBegin(); it != item.values.constEnd(); ++it) {
            if (it.key() == u"sale_id")
                continue;
            columns << it.key();
            args << it.value();
        }
        columns << QStringLiteral("created_at") << QStringLiteral("updated_at");
        args << ctx.timestamp() << ctx.timestamp();
        const QStringList marks(columns.size(), QStringLiteral("?"));
        if (!db.exec(QStringLiteral("INSERT INTO pos_sale_items (%1) VALUES (%2)")
                         .arg(columns.join(u", "), marks.join(u", ")),
                     args))
            return false;
    }
    return true;
}

// A bill is dated today, or (a bill made offline, or held overnight) up to a week back; never ahead.
// `kept` is the stored bill's own day, which an update may repeat.
constexpr int kMaxBillAgeDays = 7;
// A missing or unreadable date passes, and saleTimestamp then uses today. A date equal to the
// stored bill's own day also passes, so an older held bill can be saved again without changing its
// day.
std::optional<Reply> checkInvoiceDate(const RequestContext &ctx, const QJsonValue &date,
                                      const QString &kept) {
    const QString text = date.toString().left(10);
    const QDate day = QDate::fromString(text, Qt::ISODate);
    if (!day.isValid() || text == kept)
        return std::nullopt;
    // The window runs from today back seven days, both ends included. Seven days back is accepted;
    // eight days back, or tomorrow, is refused.
    if (day > ctx.now.date() || day < ctx.now.date().addDays(-kMaxBillAgeDays))
        return Reply::invalidField(
            QStringLiteral("invoice_date"),
            QStringLiteral("The invoice date must be today or within the last %1 days.")
                .arg(kMaxBillAgeDays));
    return std::nullopt;
}

// The stored invoice date is the sent day, or today, followed by the request's current clock time.
// This is why the list filters compare only the first ten characters.
QString saleTimestamp(const RequestContext &ctx, const QJsonValue &date) {
    const QDate day = QDate::fromString(date.toString().left(10), Qt::ISODate);
    return (day.isValid() ? day : ctx.now.date()).toString(Qt::ISODate) + u' ' +
           ctx.now.time().toString(QStringLiteral("HH:mm:ss"));
}

// Handles every bill route on top of the shared resource store, which it uses for
// visibility-checked reads and header inserts.
class SalesService {
public:
    SalesService(Backend &backend, std::shared_ptr<ResourceStore> store)
        : m_backend(backend)
        , m_store(std::move(store)) {}

    Database &db() { return m_backend.db(); }

    // The saved bill as the counter reads it back: header, items with their batch's stock, customer, doctor.
    std::optional<QJsonObject> load(const RequestContext &ctx, qint64 id) {
        // find returns nothing on failure and an empty object when the bill is absent or hidden.
        // Both are passed on unchanged.
        const auto sale = m_store->find(ctx, id);
        if (!sale || sale->isEmpty())
            return sale;
        QJsonObject record = *sale;
        // The internal stock flag is kept out of the answer.
        record.remove(QStringLiteral("stock_applied"));
        // Left joins keep a line listed even when its batch or product no longer exists.
        auto items = db().exec(
            QStringLiteral("SELECT i.*, b.current_quantity AS batch_quantity, p.allowed_units AS "
                           "product_allowed_units FROM pos_sale_items i LEFT JOIN stock_batches b ON "
                           "b.id = i.stock_batch_id LEFT JOIN products p ON p.id = i.product_id "
                           "WHERE i.sale_id = ? ORDER BY i.id"),
            {id});
        if (!items)
            return std::nullopt;
        QJsonArray list;
        while (items->next()) {
            QJsonObject item = db().rowToJson(*items, &table(u"pos_sale_items"),
                                              {{QStringLiteral("batch_quantity"), ColumnType::Real},
                                               {QStringLiteral("product_allowed_units"), ColumnType::Json}});
            const QJsonValue stock = item.take(QStringLiteral("batch_quantity"));
            QJsonValue units = item.take(QStringLiteral("product_allowed_units"));
            // When the product has no unit list, one is built from the line's base unit and pack
            // type without repeats: "tablet" and "strip" give ["tablet", "strip"].
            if (!units.isArray()) {
                QJsonArray derived;
                for (const QString &key : {QStringLiteral("base_unit"), QStringLiteral("pack_type")}) {
                    const QString unit = item.value(key).toString();
                    if (!unit.isEmpty() && !derived.contains(unit))
                        derived.append(unit);
                }
                units = derived;
            }
            // A line whose batch is gone shows 0 in stock and a maximum of 9999. Otherwise both
            // figures are the batch's current quantity.
            item.insert(QStringLiteral("current_quantity"), stock.isNull() ? QJsonValue(0) : stock);
            item.insert(QStringLiteral("max_quantity"), stock.isNull() ? QJsonValue(9999) : stock);
            item.insert(QStringLiteral("allowed_units"), units);
            // tax_percent repeats gst_percent.
            item.insert(QStringLiteral("tax_percent"), item.value(QStringLiteral("gst_percent")));
            list.append(item);
        }
        items.reset();
        record.insert(QStringLiteral("items"), list);

        // An id of 0 or below, or an id matching no row, attaches null. Only a failed query
        // returns false, and that makes the whole load fail.
        auto attach = [&](const QString &key, const QString &tableName, const QString &objectKey) -> bool {
            const qint64 ref = record.value(key).toInteger();
            if (ref <= 0) {
                record.insert(objectKey, QJsonValue::Null);
                return true;
            }
            auto row = db().exec(QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(tableName), {ref});
            if (!row)
                return false;
            record.insert(objectKey,
                          row->next() ? QJsonValue(db().rowToJson(*row, &table(tableName))) : QJsonValue());
            return true;
        };
        if (!attach(QStringLiteral("customer_id"), QStringLiteral("customers"), QStringLiteral("customer")) ||
            !attach(QStringLiteral("doctor_id"), QStringLiteral("doctors"), QStringLiteral("doctor")))
            return std::nullopt;
        // A bill saved without a GST number shows its customer's tax_id in its place.
        if (record.value(QStringLiteral("customer_gst")).toString().isEmpty() &&
            record.value(QStringLiteral("customer")).isObject())
            record.insert(
                QStringLiteral("customer_gst"),
                record.value(QStringLiteral("customer")).toObject().value(QStringLiteral("tax_id")));
        return record;
    }

    // Creates a bill. With a temporary number it is the offline queue's bill, which is stored once only.
    Reply create(RequestContext &ctx, const QString &tempInvoiceNo = QString()) {
        // All checks run before the transaction opens, so a refused payload never takes an invoice
        // number.
        auto parsed = readSale(db(), *m_store, ctx, nullptr);
        if (auto *refusal = std::get_if<Reply>(&parsed))
            return *refusal;
        SaleInput &input = std::get<SaleInput>(parsed);
        if (auto refusal = checkInvoiceDate(ctx, ctx.body.value(QStringLiteral("invoice_date")), QString()))
            return *refusal;
        // Figures are checked only for a completed bill. A pending or held bill keeps its figures
        // as sent.
        if (input.header.value(QStringLiteral("invoice_status")).toString() == u"completed") {
            if (auto refusal = checkFigures(input, ctx.body))
                return *refusal;
        }

        Transaction tx(db());
        if (!tx.isActive())
            return Reply::serverError();
        // The number is taken inside the transaction together with the bill.
        const auto invoiceNo = nextInvoiceNumber(db(), ctx);
        if (!invoiceNo)
            return Reply::serverError();

        QHash<QString, QVariant> values = input.header;
        values.insert(QStringLiteral("invoice_no"), *invoiceNo);
        values.insert(QStringLiteral("temp_invoice_no"),
                      tempInvoiceNo.isEmpty() ? QVariant() : QVariant(tempInvoiceNo));
        values.insert(QStringLiteral("invoice_date"),
                      saleTimestamp(ctx, ctx.body.value(QStringLiteral("invoice_date"))));
        // The branch comes from the request's context, not from the body.
        values.insert(QStringLiteral("branch_id"), ctx.branchId > 0 ? QVariant(ctx.branchId) : QVariant());
        values.insert(QStringLiteral("created_by"), ctx.user.id);
        values.insert(QStringLiteral("updated_by"), ctx.user.id);
        values.insert(QStringLiteral("created_by_name"), ctx.user.name);
        values.insert(QStringLiteral("updated_by_name"), ctx.user.name);
        values.insert(QStringLiteral("cashier_name"), ctx.user.name);
        // An employee id sent in the body is kept. Otherwise the signed-in user's employee id is
        // used, or NULL when the user has none.
        if (!values.contains(QStringLiteral("employee_id")) ||
            values.value(QStringLiteral("employee_id")).isNull())
            values.insert(QStringLiteral("employee_id"),
                          ctx.user.employeeId > 0 ? QVariant(ctx.user.employeeId) : QVariant());
        // Every bill starts with stock_applied = 0. apply sets it to 1 only for a completed bill.
        values.insert(QStringLiteral("stock_applied"), 0);

        const qint64 id = m_store->insert(ctx, values);
        // The header must be stored before its lines, which need the new id.
        if (id <= 0 || !insertItems(db(), ctx, id, input.items))
            return Reply::serverError();
        // Stock is applied after the lines are stored, since apply reads them back from the table.
        if (auto refusal =
                applyIfCompleted(ctx, id, values.value(QStringLiteral("invoice_status")).toString()))
            return *refusal;
        if (!tx.commit())
            return Reply::serverError();
        // The bill is read back after commit, so the answer shows it exactly as stored.
        const auto record = load(ctx, id);
        if (!record)
            return Reply::serverError();
        qCInfo(lcDemo).noquote() << "bill" << *invoiceNo << "saved as"
                                 << values.value(QStringLiteral("invoice_status")).toString();
        return Reply::created(*record, QStringLiteral("Sale saved successfully."));
    }

    // A completed bill takes its stock (and books its loyalty) as it is saved; a pending or held one
    // waits. The refusal or failure to answer, nothing when the bill stands.
    // A completed bill also writes the drug register's entries it carries, in the same transaction.
    std::optional<Reply> applyIfCompleted(const RequestContext &ctx, qint64 id, const QString &status) {
        // Pending, held and cancelled bills take no stock.
        if (status != u"completed")
            return std::nullopt;
        bool failed = false;
        if (auto refusal = apply(db(), ctx, id, &failed))
            return refusal;
        // The drug-register entries come from the body's schedule_registers and are written under
        // the new sale's id.
        if (failed ||
            !writeScheduleEntries(db(), ctx, id, ctx.body.value(QStringLiteral("schedule_registers"))))
            return Reply::serverError();
        return std::nullopt;
    }

    Reply update(RequestContext &ctx) {
        const qint64 id = ctx.idParam();
        // As in load, nothing means failure and an empty object means absent or hidden.
        const auto existing = m_store->find(ctx, id);
        if (!existing)
            return Reply::serverError();
        if (existing->isEmpty())
            return Reply::notFound(QStringLiteral("Sale"));
        // The repeat check comes before refuseFinished. A completed bill sent again unchanged is
        // answered as saved, while any other change to it is refused.
        if (sameCompletedBill(id, *existing, ctx.body)) {
            // The counter saving again a bill whose first answer it lost: nothing changes.
            const auto record = load(ctx, id);
            return record ? Reply::ok(*record, QStringLiteral("Sale already saved.")) : Reply::serverError();
        }
        if (auto refusal = refuseFinished(*existing))
            return *refusal;
        auto parsed = readSale(db(), *m_store, ctx, &*existing);
        if (auto *refusal = std::get_if<Reply>(&parsed))
            return *refusal;
        SaleInput &input = std::get<SaleInput>(parsed);
        if (auto refusal =
                checkInvoiceDate(ctx, ctx.body.value(QStringLiteral("invoice_date")),
                                 existing->value(QStringLiteral("invoice_date")).toString().left(10)))
            return *refusal;
        // Completing needs the lines in the same request so their figures can be priced.
        if (input.header.value(QStringLiteral("invoice_status")).toString() == u"completed") {
            // A bill is completed with its lines, so that its figures can be worked out.
            if (!input.itemsGiven)
                return Reply::invalidField(QStringLiteral("items"),
                                           QStringLiteral("A bill is completed with its items."));
            if (auto refusal = checkFigures(input, ctx.body))
                return *refusal;
        }

        Transaction tx(db());
        if (!tx.isActive())
            return Reply::serverError();
        // What the bill applied before is undone first. For a pending or held bill that is only
        // clearing the flags, since stock_applied is 0.
        const auto applied = appliedOf(db(), id);
        if (!applied || !undo(db(), ctx, id, *applied))
            return Reply::serverError();

        // Only columns present in the checked header are rewritten, together with the figures
        // checkFigures filled in. The rest of the stored row stays.
        QHash<QString, QVariant> values = input.header;
        if (ctx.body.contains(QStringLiteral("invoice_date")))
            values.insert(QStringLiteral("invoice_date"),
                          saleTimestamp(ctx, ctx.body.value(QStringLiteral("invoice_date"))));
        values.insert(QStringLiteral("updated_by"), ctx.user.id);
        values.insert(QStringLiteral("updated_by_name"), ctx.user.name);
        QStringList sets;
        QVariantList args;
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            sets << it.key() + QStringLiteral(" = ?");
            args << it.value();
        }
        sets << QStringLiteral("updated_at = ?");
        // The values bind in SET order, then updated_at, then the id for WHERE.
        args << ctx.timestamp() << id;
        if (!db().exec(QStringLiteral("UPDATE pos_sales SET %1 WHERE id = ?").arg(sets.join(u", ")), args))
            return Reply::serverError();
        // Lines are replaced as a whole, and only when sent.
        if (input.itemsGiven) {
            if (!db().exec(QStringLiteral("DELETE FROM pos_sale_items WHERE sale_id = ?"), {id}) ||
                !insertItems(db(), ctx, id, input.items))
                return Reply::serverError();
        }
        // Apply runs after the lines are replaced, so it takes the new lines' units.
        if (auto refusal =
                applyIfCompleted(ctx, id, input.header.value(QStringLiteral("invoice_status")).toString()))
            return *refusal;
        if (!tx.commit())
            return Reply::serverError();
        const auto record = load(ctx, id);
        if (!record)
            return Reply::serverError();
        return Reply::ok(*record, QStringLiteral("Sale updated successfully."));
    }

    // Only pending and held bills can be deleted. refuseFinished refuses the other two statuses.
    Reply remove(RequestContext &ctx) {
        const qint64 id = ctx.idParam();
        const auto existing = m_store->find(ctx, id);
        if (!existing)
            return Reply::serverError();
        if (existing->isEmpty())
            return Reply::notFound(QStringLiteral("Sale"));
        if (auto refusal = refuseFinished(*existing))
            return *refusal;
        Transaction tx(db());
        // A pending or held bill has normally applied nothing, so undo here mostly clears flags.
        // Lines go before the header row.
        const auto applied = appliedOf(db(), id);
        // A deleted bill gives its stock back, like a cancelled one.
        if (!tx.isActive() || !applied || !undo(db(), ctx, id, *applied) ||
            !db().exec(QStringLiteral("DELETE FROM pos_sale_items WHERE sale_id = ?"), {id}) ||
            !db().exec(QStringLiteral("DELETE FROM pos_sales WHERE id = ?"), {id}) || !tx.commit())
            return Reply::serverError();
        return Reply::ok(QJsonValue::Null, QStringLiteral("Sale deleted successfully."));
    }

    // Reading a bill shares load with every write answer, so all of them show a bill the same way.
    Reply get(RequestContext &ctx) {
        const auto record = load(ctx, ctx.idParam());
        if (!record)
            return Reply::serverError();
        if (record->isEmpty())
            return Reply::notFound(QStringLiteral("Sale"));
        return Reply::ok(*record);
    }

    // A counter bill carries its own key (temp_invoice_no): sent again after its answer was lost, it
    // answers the sale made the first time instead of making a second one.
    Reply createOnce(RequestContext &ctx) {
        // A blank key makes a plain bill with no temporary number. The lookup is bounded by tenant
        // only, not by company or counter.
        const QString key = ctx.body.value(QStringLiteral("temp_invoice_no")).toString().trimmed();
        if (!key.isEmpty()) {
            auto known = db().exec(
                QStringLiteral("SELECT id FROM pos_sales WHERE tenant_id = ? AND temp_invoice_no = ?"),
                {ctx.tenantId, key});
            if (!known)
                return Reply::serverError();
            if (known->next()) {
                const qint64 id = known->value(0).toLongLong();
                known.reset();
                const auto record = load(ctx, id);
                if (!record || record->isEmpty())
                    return Reply::serverError();
                // A repeat is answered 200 with the stored bill rather than 201, and nothing new
                // is made.
                return Reply::ok(*record, QStringLiteral("This bill was already saved."));
            }
        }
        return create(ctx, key);
    }

    // A bill made offline. The temporary number is its idempotency key: a second post of the same bill
    // (the answer to the first was lost, the queue was retried) answers the first sale.
    Reply offlineSync(RequestContext &ctx) {
        // An offline bill may carry its key as temp_invoice_no, or as an invoice_no beginning with
        // "OFF-".
        QString temp = ctx.body.value(QStringLiteral("temp_invoice_no")).toString().trimmed();
        if (temp.isEmpty() &&
            ctx.body.value(QStringLiteral("invoice_no")).toString().startsWith(QStringLiteral("OFF-")))
            temp = ctx.body.value(QStringLiteral("invoice_no")).toString().trimmed();
        if (temp.isEmpty())
            return Reply::invalidField(QStringLiteral("temp_invoice_no"),
                                       QStringLiteral("The temp invoice no field is required."));

        // Temporary numbers are made by each counter on its own: only the same company's same counter
        // can send the same bill twice.
        const qint64 counter = offlineCounter(ctx);
        // COALESCE makes bills without a counter match one another as counter 0.
        auto known = db().exec(
            QStringLiteral("SELECT id, invoice_no FROM pos_sales WHERE tenant_id = ? AND company_id = ? AND "
                           "temp_invoice_no = ? AND COALESCE(counter_id, 0) = ?"),
            {ctx.tenantId, ctx.companyId, temp, counter});
        if (!known)
            return Reply::serverError();
        if (known->next()) {
            const qint64 id = known->value(0).toLongLong();
            const QString invoiceNo = known->value(1).toString();
            known.reset();
            // The stored sale's real number is returned with already_synced set, and nothing is
            // created.
            return Reply::ok(syncAnswer(id, invoiceNo, temp, true),
                             QStringLiteral("This offline bill was already synced."));
        }
        known.reset();
        // Any answer other than 201 from create, refusal or failure, is passed back as it is.
        const Reply created = create(ctx, temp);
        if (created.status != 201)
            return created;
        // The new sale is read from the data member of create's answer.
        const QJsonObject sale = created.body.value(QStringLiteral("data")).toObject();
        QJsonObject answer = syncAnswer(sale.value(QStringLiteral("id")).toInteger(),
                                        sale.value(QStringLiteral("invoice_no")).toString(), temp, false);
        answer.insert(QStringLiteral("sale"), sale);
        return Reply::ok(answer, QStringLiteral("Offline bill synced."));
    }

    // The counter an offline bill names (as readSale stores it), or the request's counter.
    static qint64 offlineCounter(const RequestContext &ctx) {
        // counter_id is tried first, then terminal_id. Only a positive whole number counts,
        // otherwise 0.
        for (const QString &key : {QStringLiteral("counter_id"), QStringLiteral("terminal_id")}) {
            const auto id = fromJson(ColumnType::Int, ctx.body.value(key));
            if (id && !id->isNull() && id->toLongLong() > 0)
                return id->toLongLong();
        }
        return 0;
    }

    Reply pendingOld(RequestContext &ctx) {
        bool ok = false;
        // hours defaults to 2 when missing, unreadable or negative. A fractional value works, so
        // 1.5 sets the cut-off 5400 seconds before now.
        double hours = ctx.queryValue(QStringLiteral("hours")).toDouble(&ok);
        if (!ok || hours < 0)
            hours = 2;
        // The list starts from the store's visibility rule, so a counter user sees the same bills
        // as in the plain list.
        Where where = m_store->visibility(ctx);
        where.add(QStringLiteral("t.invoice_status IN ('pending', 'hold')"));
        where.add(QStringLiteral("t.created_at <= ?"),
                  {ctx.now.addSecs(qint64(-hours * 3600)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
        const qint64 terminal = ctx.queryValue(QStringLiteral("terminal_id")).toLongLong();
        // A positive terminal_id narrows the list to that terminal.
        if (terminal > 0)
            where.add(QStringLiteral("t.terminal_id = ?"), {terminal});
        ListOptions all;
        // Every matching row is returned in one answer, without pages.
        all.paged = false;
        const auto rows = m_store->rows(ctx, where, all, QStringLiteral("t.id"));
        return rows ? Reply::ok(*rows) : Reply::serverError();
    }

private:
    // True when `body` completes the stored completed bill with the very same lines and amount.
    bool sameCompletedBill(qint64 id, const QJsonObject &stored, const QJsonObject &body) {
        // A body without net_amount reads as -1, so it never matches a stored bill.
        if (stored.value(QStringLiteral("invoice_status")).toString() != u"completed" ||
            body.value(QStringLiteral("invoice_status")).toString().trimmed().toLower() != u"completed" ||
            std::abs(body.value(QStringLiteral("net_amount")).toDouble(-1) -
                     stored.value(QStringLiteral("net_amount")).toDouble()) > 0.005)
            return false;
        auto query = db().exec(
            QStringLiteral("SELECT stock_batch_id, total_base_units FROM pos_sale_items WHERE sale_id = ?"),
            {id});
        if (!query)
            return false;
        QList<QPair<qint64, double>> kept;
        while (query->next())
            kept.append({query->value(0).toLongLong(), query->value(1).toDouble()});
        query.reset();
        QList<QPair<qint64, double>> sent;
        for (const QJsonValue &value : body.value(QStringLiteral("items")).toArray()) {
            const QJsonObject item = value.toObject();
            QJsonValue units = item.value(QStringLiteral("total_base_units"));
            if (isBlank(units))
                units = item.value(QStringLiteral("total_units"));
            // Units fall back to total_units only, with no quantity fallback as in readSale. A
            // line with neither counts 0.
            sent.append({item.value(QStringLiteral("stock_batch_id")).toInteger(), units.toDouble()});
        }
        // Both sides are sorted, so line order does not matter. Stored (7, 20) and (9, 5) match
        // sent (9, 5) and (7, 20).
        std::sort(kept.begin(), kept.end());
        std::sort(sent.begin(), sent.end());
        if (kept.size() != sent.size())
            return false;
        for (qsizetype i = 0; i < kept.size(); ++i) {
            if (kept.at(i).first != sent.at(i).first ||
                std::abs(kept.at(i).second - sent.at(i).second) > 1e-6)
                return false;
        }
        return true;
    }

    // A finished bill is a tax document: it changes only through a return or a deactivation behind
    // the administrator PIN (both audited), never by rewriting or deleting it here, whatever the role.
    static std::optional<Reply> refuseFinished(const QJsonObject &sale) {
        // Pending and held bills pass; completed and cancelled ones are refused with their own
        // messages.
        const QString status = sale.value(QStringLiteral("invoice_status")).toString();
        if (status != u"completed" && status != u"cancelled")
            return std::nullopt;
        return Reply::invalidField(
            QStringLiteral("invoice_status"),
            status == u"completed"
                ? QStringLiteral("A completed bill cannot be changed. Make a return or deactivate it.")
                : QStringLiteral("A cancelled bill cannot be changed."));
    }

    // The sale id is repeated as id and sale_id, and the invoice number as invoice_no and
    // real_invoice_no.
    static QJsonObject syncAnswer(qint64 id, const QString &invoiceNo, const QString &temp, bool duplicate) {
        return QJsonObject{{QStringLiteral("id"), id},
                           {QStringLiteral("sale_id"), id},
                           {QStringLiteral("invoice_no"), invoiceNo},
                           {QStringLiteral("real_invoice_no"), invoiceNo},
                           {QStringLiteral("temp_invoice_no"), temp},
                           {QStringLiteral("already_synced"), duplicate}};
    }

    Backend &m_backend;
    std::shared_ptr<ResourceStore> m_store;
};

} // namespace

// Reverses one bill on its customer. Points move by redeemed minus earned, so a bill that earned
// 12 and redeemed 200 gives back 188. Orders, visits, spend and points never drop below zero, and
// the bill's loyalty_transactions rows are deleted.
bool takeBackFromCustomer(Database &db, qint64 saleId, qint64 customerId, qint64 pointsEarned,
                          qint64 pointsRedeemed, double netAmount, const QString &timestamp) {
    const qint64 points = pointsRedeemed - pointsEarned;
    return db.exec(
               QStringLiteral(
                   "UPDATE customers SET "
                   "loyalty_points = CASE WHEN loyalty_points + ? > 0 THEN loyalty_points + ? ELSE 0 END, "
                   "number_of_orders = CASE WHEN number_of_orders > 1 THEN number_of_orders - 1 ELSE 0 END, "
                   "number_of_visits = CASE WHEN number_of_visits > 1 THEN number_of_visits - 1 ELSE 0 END, "
                   "total_lifetime_spend = CASE WHEN total_lifetime_spend - ? > 0 "
                   "THEN total_lifetime_spend - ? ELSE 0 END, updated_at = ? WHERE id = ?"),
               {points, points, netAmount, netAmount, timestamp, customerId}) &&
           db.exec(QStringLiteral("DELETE FROM loyalty_transactions WHERE sale_id = ?"), {saleId});
}

// Bill writes require the use_pos permission. The two reads are added without one and rely on the
// store's visibility rule.
void registerSalesRoutes(Backend &backend) {
    auto store = registerResource(backend, saleResource());
    auto sales = std::make_shared<SalesService>(backend, store);
    Router &r = backend.router();
    const QString usePos = QStringLiteral("use_pos");
    // Creating goes through createOnce, so a retried post with the same temporary number answers
    // the first bill.
    r.add(
        Method::Post, QStringLiteral("/pos/sales"),
        [sales](RequestContext &ctx) { return sales->createOnce(ctx); }, usePos);
    r.add(Method::Get, QStringLiteral("/pos/sales/pending-old"),
          [sales](RequestContext &ctx) { return sales->pendingOld(ctx); });
    r.add(Method::Get, QStringLiteral("/pos/sales/{id}"),
          [sales](RequestContext &ctx) { return sales->get(ctx); });
    // POST and PUT on a bill's id both update it.
    r.add(
        Method::Post, QStringLiteral("/pos/sales/{id}"),
        [sales](RequestContext &ctx) { return sales->update(ctx); }, usePos);
    r.add(
        Method::Put, QStringLiteral("/pos/sales/{id}"),
        [sales](RequestContext &ctx) { return sales->update(ctx); }, usePos);
    r.add(
        Method::Delete, QStringLiteral("/pos/sales/{id}"),
        [sales](RequestContext &ctx) { return sales->remove(ctx); }, usePos);
    // Offline bills have their own route, keyed by temporary number and counter.
    r.add(
        Method::Post, QStringLiteral("/pos/offline-sync"),
        [sales](RequestContext &ctx) { return sales->offlineSync(ctx); }, usePos);
}

} // namespace velmo::demo
