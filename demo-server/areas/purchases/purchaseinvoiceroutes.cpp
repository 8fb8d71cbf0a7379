// A supplier's bill: its lines are reckoned by the purchase calculator the invoice screen uses, each
// line of an approved bill comes into stock as a batch, and what was paid with it is the bill's first
// payment.
#include "backend.h"
#include "core/wirejson.h"
#include "purchaseaccounts.h"
#include "purchases/invoiceterms.h"
#include "purchases/purchasecalculator.h"
#include "resource.h"
#include "sales/taxrule.h"
#include "schema.h"
#include "seeder.h"

#include <QJsonArray>
#include <QSqlQuery>

namespace velmo::demo {

namespace {

using sales::taxrule::fromPaise;
using sales::taxrule::toPaise;

// Trims the text the wire helper reads, so a value of only spaces counts as empty in every later
// isEmpty check and length limit.
QString textOf(const QJsonObject &body, const char *key) {
    return core::wire::text(body, QLatin1String(key)).trimmed();
}

// A month as the grid keeps it ("YYYY-MM", or a date of that month); empty when it is none.
QDate expiryMonth(const QString &text) {
    // Only the first seven characters are parsed, so a full YYYY-MM-DD date keeps its year and
    // month and the day falls to the first. Text that does not parse gives a null date, which
    // createInvoice reports as an expiry error.
    const QDate month = QDate::fromString(text.left(7), QStringLiteral("yyyy-MM"));
    return month.isValid() ? month : QDate();
}

// Holds one checked line between the checking loop and the writing loop, so the product row read
// during checking is used again for the batch and line inserts without a second query.
struct ItemIn {
    QJsonObject product; // the stored product
    QJsonObject body;    // the line as sent
    purchases::PurchaseLineInput input;
    purchases::PurchaseLineAmounts amounts;
    QDate expiry;
};

// Serves the bill list. It never creates, updates or deletes, and it has no get, because the
// single bill is routed to getInvoice so that it can carry its lines. The database pointer is kept
// for decorate.
Resource purchaseInvoiceResource(Database *db) {
    Resource r;
    r.path = QStringLiteral("/purchase-invoices");
    r.table = QStringLiteral("purchase_invoices");
    r.label = QStringLiteral("Purchase invoice");
    r.searchColumns = {QStringLiteral("t.invoice_number"), QStringLiteral("t.supplier_invoice_number"),
                       QStringLiteral("t.supplier_name")};
    r.filters = {
        {QStringLiteral("invoice_number"), Filter{QStringLiteral("t.invoice_number"), FilterKind::Like}},
        {QStringLiteral("supplier_name"), Filter{QStringLiteral("t.supplier_name"), FilterKind::Like}},
        {QStringLiteral("supplier_invoice_number"),
         Filter{QStringLiteral("t.supplier_invoice_number"), FilterKind::Like}},
        {QStringLiteral("supplier_id"), Filter{QStringLiteral("t.supplier_id"), FilterKind::Exact}}};
    r.queryFilters = {QStringLiteral("supplier_id")};
    // Every listing is limited to active bills.
    r.baseWhere = [](const RequestContext &, Where &where) { where.add(QStringLiteral("t.is_active = 1")); };
    r.orderBy = QStringLiteral("t.invoice_date DESC, t.id DESC");
    r.canCreate = r.canUpdate = r.canDelete = false;
    r.canGet = false; // the record carries its lines, see below
    r.readPermission = QStringLiteral("view_suppliers");
    // Runs once per listed row and makes one invoiceAccount query for each. If that lookup fails
    // or finds no active bill, net and paid are both passed as 0, so the row still gets payment
    // fields.
    r.decorate = [db](const RequestContext &ctx, QJsonObject &row) {
        qint64 supplierId = 0;
        const auto invoice = invoiceAccount(*db, ctx.tenantId, ctx.companyId,
                                            row.value(QStringLiteral("id")).toInteger(), &supplierId);
        // The account keeps whole paise and paymentState takes rupees, so 12345 paise goes in as
        // 123.45.
        const purchases::PaymentState state = purchases::paymentState(
            invoice ? fromPaise(invoice->netPaise) : 0.0, invoice ? fromPaise(invoice->paidPaise) : 0.0);
        row.insert(QStringLiteral("amount_paid"), state.amountPaid);
        row.insert(QStringLiteral("amount_due"), state.amountDue);
        row.insert(QStringLiteral("payment_status"), state.paymentStatus);
        // The stored idempotency key is kept out of every listed row.
        row.remove(QStringLiteral("request_key"));
    };
    return r;
}

// Reads the header through the store's own visibility rules plus the id, so a bill the caller may
// not see answers not found. A store failure answers a server error. The lines follow in id order.
// `created` only chooses between a created reply and an ok reply.
Reply invoiceRecord(Backend &backend, const ResourceStore &store, const RequestContext &ctx, qint64 id,
                    const QString &message = QString(), bool created = false) {
    auto rows = store.rows(
        ctx,
        [&] {
            Where where = store.visibility(ctx);
            where.add(QStringLiteral("t.id = ?"), {id});
            return where;
        }(),
        ListOptions{1, 1, false, {}, {}});
    if (!rows)
        return Reply::serverError();
    if (rows->isEmpty())
        return Reply::notFound(QStringLiteral("Purchase invoice"));
    QJsonObject invoice = rows->first().toObject();
    // The lines are matched on tenant and bill id. The header has already passed the visibility
    // check above.
    auto items = backend.db().exec(QStringLiteral("SELECT * FROM purchase_invoice_items WHERE "
                                                  "purchase_invoice_id = ? AND tenant_id = ? ORDER BY id"),
                                   {id, ctx.tenantId});
    if (!items)
        return Reply::serverError();
    QJsonArray lines;
    while (items->next())
        lines.append(backend.db().rowToJson(*items, &table(u"purchase_invoice_items")));
    invoice.insert(QStringLiteral("items"), lines);
    return created ? Reply::created(invoice, message) : Reply::ok(invoice, message);
}

Reply getInvoice(Backend &backend, const ResourceStore &store, RequestContext &ctx) {
    return invoiceRecord(backend, store, ctx, ctx.idParam());
}

// Runs in two phases. The first checks the key, the supplier, the header fields and every line,
// and gathers field errors so that all of them are returned together before anything is written.
// The second writes the header, the generated number, the batches, the lines and the first payment
// inside one transaction. A database error during checking returns at once and drops the errors
// gathered so far.
Reply createInvoice(Backend &backend, const ResourceStore &store, RequestContext &ctx) {
    Database &db = backend.db();
    const QJsonObject &body = ctx.body;
    FieldErrors errors;

    // A bill sent again with the same key (an answer lost on the way) is not entered twice.
    const QString key = textOf(body, "idempotency_key");
    // The lookup below is skipped when the key is too long, so an oversized key never reaches the
    // query.
    if (key.size() > kMaxTextLength)
        errors.add(QStringLiteral("idempotency_key"), QStringLiteral("The text is too long."));
    if (!key.isEmpty() && errors.isEmpty()) {
        // Scoped to tenant and company. A match returns the stored bill with the same success
        // message, as an ok reply rather than a created one. The repeated body is neither checked
        // nor compared.
        const QVariant earlier = db.scalar(QStringLiteral("SELECT id FROM purchase_invoices WHERE tenant_id "
                                                          "= ? AND company_id = ? AND request_key = ?"),
                                           {ctx.tenantId, ctx.companyId, key});
        if (earlier.isValid() && !earlier.isNull())
            return invoiceRecord(backend, store, ctx, earlier.toLongLong(),
                                 QStringLiteral("Purchase Invoice created successfully!"));
    }

    // `supplier` is filled only when a positive id names a supplier of this tenant and company. So
    // a non-empty supplier means supplierId holds a value, and the header insert reads *supplierId
    // on that basis. The name, GST, address and phone read here are copied onto the bill.
    const std::optional<qint64> supplierId = core::wire::optInteger(body, QLatin1String("supplier_id"));
    QJsonObject supplier;
    if (supplierId && *supplierId > 0) {
        auto row = db.exec(
            QStringLiteral("SELECT name, gst, address, phone, payment_terms FROM suppliers WHERE id = ? "
                           "AND tenant_id = ? AND company_id = ?"),
            {*supplierId, ctx.tenantId, ctx.companyId});
        if (!row)
            return Reply::serverError();
        if (row->next())
            supplier = QJsonObject{{QStringLiteral("name"), row->value(0).toString()},
                                   {QStringLiteral("gst"), row->value(1).toString()},
                                   {QStringLiteral("address"), row->value(2).toString()},
                                   {QStringLiteral("phone"), row->value(3).toString()},
                                   {QStringLiteral("payment_terms"), row->value(4).toString()}};
    }
    if (supplier.isEmpty())
        errors.add(QStringLiteral("supplier_id"), QStringLiteral("Choose a supplier of this company."));
    const QString supplierNumber = textOf(body, "supplier_invoice_number");
    if (supplierNumber.isEmpty() || supplierNumber.size() > 50)
        errors.add(QStringLiteral("supplier_invoice_number"),
                   QStringLiteral("The supplier's invoice number is required (at most 50 characters)."));
    const QString ownNumber = textOf(body, "invoice_number");
    if (ownNumber.size() > 50)
        errors.add(QStringLiteral("invoice_number"),
                   QStringLiteral("The purchase number has at most 50 characters."));
    // left(10) keeps the date part when a timestamp is sent.
    const QDate invoiceDate = QDate::fromString(textOf(body, "invoice_date").left(10), Qt::ISODate);
    if (!invoiceDate.isValid())
        errors.add(QStringLiteral("invoice_date"), QStringLiteral("The invoice date must be a date."));
    // Unlike the invoice date, a missing or bad purchase date is not an error: it becomes today
    // from the request clock.
    QDate purchaseDate = QDate::fromString(textOf(body, "purchase_date").left(10), Qt::ISODate);
    if (!purchaseDate.isValid())
        purchaseDate = ctx.now.date();
    // An empty tax type passes this check and is left to taxTypeFromWire.
    const QString taxTypeText = textOf(body, "tax_type").toLower();
    if (!taxTypeText.isEmpty() && taxTypeText != u"inclusive" && taxTypeText != u"exclusive" &&
        taxTypeText != u"no")
        errors.add(QStringLiteral("tax_type"),
                   QStringLiteral("The tax type must be inclusive, exclusive or no."));
    const purchases::TaxType taxType = purchases::taxTypeFromWire(taxTypeText);
    // A new bill defaults to approved. Only approved bills create stock batches further down.
    const QString status = textOf(body, "invoice_status").isEmpty()
                               ? QStringLiteral("approved")
                               : textOf(body, "invoice_status").toLower();
    if (status != u"approved" && status != u"draft")
        errors.add(QStringLiteral("invoice_status"), QStringLiteral("A new invoice is approved or a draft."));
    // A missing payment type becomes cash. It is stored only on the header.
    QString paymentType = textOf(body, "payment_type").toLower();
    if (paymentType.isEmpty())
        paymentType = QStringLiteral("cash");
    if (paymentType != u"cash" && paymentType != u"credit" && paymentType != u"mixed")
        errors.add(QStringLiteral("payment_type"),
                   QStringLiteral("The payment type must be cash, credit or mixed."));

    // One calculator built for the bill's tax type is used for every line and for the summary.
    const purchases::PurchaseCalculator calculator(taxType);
    QList<ItemIn> items;
    const QJsonArray sent = body.value(QStringLiteral("items")).toArray();
    if (sent.isEmpty())
        errors.add(QStringLiteral("items"), QStringLiteral("An invoice needs at least one line."));
    for (qsizetype i = 0; i < sent.size(); ++i) {
        const QJsonObject line = sent.at(i).toObject();
        // Error keys carry the line index, so the third line's quantity is reported as
        // items.2.quantity.
        const QString at = QStringLiteral("items.%1.").arg(i);
        ItemIn item;
        item.body = line;
        const std::optional<qint64> productId = core::wire::optInteger(line, QLatin1String("product_id"));
        // A line may use the tenant's own products or global ones. A missing product_id is looked
        // up as id 0.
        auto product = db.exec(
            QStringLiteral("SELECT * FROM products WHERE id = ? AND (tenant_id = ? OR is_global = 1)"),
            {productId.value_or(0), ctx.tenantId});
        if (!product)
            return Reply::serverError();
        if (!product->next()) {
            errors.add(at + QStringLiteral("product_id"),
                       QStringLiteral("The product is not in the catalogue."));
            // A line without a product skips its remaining checks and is not added to items. That
            // is harmless because an error is already recorded.
            continue;
        }
        item.product = db.rowToJson(*product, &table(u"products"));
        // Blank fields are skipped here and take defaults below. Any field that is present must be
        // a number from 0 to 1e9.
        for (const char *field : {"quantity", "free_quantity", "purchase_price_per_unit", "mrp_per_unit",
                                  "selling_price_per_unit", "ptr_per_unit", "purchase_discount_percent",
                                  "discount_percent", "gst_percent", "pack_size"}) {
            const QJsonValue value = line.value(QLatin1String(field));
            if (isBlank(value))
                continue;
            const std::optional<double> number = core::wire::optNumber(value);
            if (!number || *number < 0 || *number > 1e9)
                errors.add(at + QString::fromLatin1(field),
                           QStringLiteral("The value must be a number, 0 or more."));
        }
        // fromJson reads the line whatever the checks above found. The over-100 check uses the
        // parsed discountPercent but reports it under the wire name purchase_discount_percent.
        item.input = purchases::PurchaseLineInput::fromJson(line);
        if (item.input.discountPercent > 100)
            errors.add(at + QStringLiteral("purchase_discount_percent"),
                       QStringLiteral("The discount is at most 100 %."));
        // Blank GST and pack size come from the product, with pack size falling back to 1. Blank
        // pack type and base unit also come from the product, and the selected unit falls back to
        // the pack type.
        if (isBlank(line.value(QStringLiteral("gst_percent"))))
            item.input.gstPercent = core::wire::number(item.product, QLatin1String("gst_percent"));
        if (isBlank(line.value(QStringLiteral("pack_size"))))
            item.input.packSize = core::wire::number(item.product, QLatin1String("pack_size"), 1);
        if (item.input.packType.isEmpty())
            item.input.packType = core::wire::text(item.product, QLatin1String("pack_type"));
        if (item.input.baseUnit.isEmpty())
            item.input.baseUnit = core::wire::text(item.product, QLatin1String("base_unit"));
        if (item.input.selectedUnit.isEmpty())
            item.input.selectedUnit = item.input.packType;
        // The check is on the sum, so a line of only free goods (quantity 0, free 5) passes.
        if (item.input.quantity + item.input.freeQuantity <= 0)
            errors.add(at + QStringLiteral("quantity"), QStringLiteral("The quantity must be above 0."));
        // Either price is enough, because each fills in for the other when the rows are written.
        if (core::wire::number(line, QLatin1String("mrp_per_unit")) == 0 &&
            core::wire::number(line, QLatin1String("selling_price_per_unit")) == 0)
            errors.add(at + QStringLiteral("mrp_per_unit"),
                       QStringLiteral("The line needs an MRP or a selling price."));
        item.expiry = expiryMonth(textOf(line, "expiry_date"));
        if (!item.expiry.isValid())
            errors.add(at + QStringLiteral("expiry_date"),
                       QStringLiteral("The expiry must be a month (YYYY-MM)."));
        for (const char *field : {"batch_no", "rack_number"}) {
            if (textOf(line, field).size() > 50)
                errors.add(at + QString::fromLatin1(field), QStringLiteral("At most 50 characters."));
        }
        // Amounts are worked out even for lines that have errors. They are thrown away if any
        // error stops the request below.
        item.amounts = calculator.lineAmounts(item.input);
        items.append(item);
    }
    // Every field error is returned at once, before any row is written.
    if (!errors.isEmpty())
        return errors.reply();

    QList<purchases::PurchaseLineAmounts> amounts;
    for (const ItemIn &item : items)
        amounts.append(item.amounts);
    const purchases::PurchaseSummary summary =
        calculator.summaryWithDiscount(amounts, core::wire::number(body, QLatin1String("discount")));
    // Amount paid is checked in paise against the net amount, after the field errors and as its
    // own reply. With a net of 1000.50 the limit is 100050 paise, so 1000.51 is refused.
    const std::optional<double> paidSent = core::wire::optNumber(body, QLatin1String("amount_paid"));
    const qint64 paid = paidSent ? toPaise(*paidSent) : 0;
    if (paid < 0 || paid > toPaise(summary.netAmount))
        return Reply::invalidField(QStringLiteral("amount_paid"),
                                   QStringLiteral("The amount paid must be from 0 to the net amount %1.")
                                       .arg(QString::number(summary.netAmount, 'f', 2)));
    // A sent due date wins. Otherwise it is worked out from the invoice date and the supplier's
    // payment terms, with today passed as well.
    QDate due = QDate::fromString(textOf(body, "due_date").left(10), Qt::ISODate);
    if (!due.isValid())
        due = purchases::dueDate(invoiceDate, supplier.value(QStringLiteral("payment_terms")).toString(),
                                 ctx.now.date());

    // Each serverError return below comes before commit, so no part of the bill is committed.
    Transaction tx(db);
    if (!tx.isActive())
        return Reply::serverError();
    // An empty key is stored as NULL. The lookup at the top only runs for a non-empty key.
    const qint64 id = db.insert(
        QStringLiteral(
            "INSERT INTO purchase_invoices (tenant_id, company_id, supplier_id, invoice_number, "
            "supplier_invoice_number, "
            "invoice_date, purchase_date, due_date, invoice_status, tax_type, supplier_name, supplier_gst, "
            "supplier_address, supplier_contact, delivered_by, notes, created_by, created_by_name, "
            "total_amount, "
            "discount, taxable_amount, cgst_amount, sgst_amount, igst_amount, round_off, net_amount, "
            "total_items, "
            "total_quantity, total_units, payment_type, request_key, is_active, created_at, updated_at) "
            "VALUES (?, ?, "
            "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, "
            "?) "),
        {ctx.tenantId,
         ctx.companyId,
         *supplierId,
         ownNumber,
         supplierNumber,
         invoiceDate.toString(Qt::ISODate),
         purchaseDate.toString(Qt::ISODate),
         due.toString(Qt::ISODate),
         status,
         purchases::taxTypeToWire(taxType),
         supplier.value(QStringLiteral("name")).toString(),
         supplier.value(QStringLiteral("gst")).toString(),
         supplier.value(QStringLiteral("address")).toString(),
         supplier.value(QStringLiteral("phone")).toString(),
         textOf(body, "delivered_by").left(200),
         textOf(body, "notes").left(kMaxTextLength),
         ctx.user.id,
         ctx.user.name,
         summary.total,
         summary.discount,
         summary.taxable,
         summary.cgst,
         summary.sgst,
         summary.igst,
         summary.roundOff,
         summary.netAmount,
         summary.totalItems,
         summary.totalQuantity,
         summary.totalUnits,
         paymentType,
         key.isEmpty() ? QVariant() : QVariant(key),
         ctx.timestamp(),
         ctx.timestamp()});
    if (id <= 0)
        return Reply::serverError();
    // The generated number needs the new row id, so it is written by an update after the insert.
    // Id 42 gives PUR-000042.
    const QString number =
        ownNumber.isEmpty() ? QStringLiteral("PUR-%1").arg(id, 6, 10, QLatin1Char('0')) : ownNumber;
    if (ownNumber.isEmpty() &&
        !db.exec(QStringLiteral("UPDATE purchase_invoices SET invoice_number = ? WHERE id = ?"),
                 {number, id}))
        return Reply::serverError();

    for (const ItemIn &item : items) {
        const purchases::PurchaseLineAmounts &a = item.amounts;
        const QJsonObject &line = item.body;
        const QJsonObject &product = item.product;
        // For a descriptive field, the line's own text wins over the product column of the same
        // name.
        auto pick = [&](const char *key) {
            const QString sent = textOf(line, key);
            return sent.isEmpty() ? core::wire::text(product, QLatin1String(key)) : sent;
        };
        QString batchNo = textOf(line, "batch_no");
        // A line without a batch number is stored under NEW.
        if (batchNo.isEmpty())
            batchNo = QStringLiteral("NEW");
        double mrp = core::wire::number(line, QLatin1String("mrp_per_unit"));
        double selling = core::wire::number(line, QLatin1String("selling_price_per_unit"));
        // MRP and selling price fill each other in: MRP 0 with selling 50 stores 50 for both.
        if (mrp == 0)
            mrp = selling;
        if (selling == 0)
            selling = mrp;
        // Free goods are converted to base units at the line's units per purchased unit. Quantity
        // 10 with 100 total units gives 10 each, so 2 free become 20. A zero quantity gives 0 free
        // units instead of dividing by zero.
        const double freeUnits = item.input.freeQuantity * (a.quantity > 0 ? a.totalUnits / a.quantity : 0.0);
        qint64 batchId = 0;
        // Draft bills create no batch, so their lines keep a null stock_batch_id.
        if (status == u"approved") {
            // Received, opening and current quantity all start at the line's total units. The
            // branch is NULL without a positive branch id. The expiry is stored as the month's
            // last day, while the line keeps yyyy-MM. A pack size of 0 is stored as 1 here but
            // unchanged on the line.
            batchId = db.insert(
                QStringLiteral("INSERT INTO stock_batches (tenant_id, company_id, branch_id, product_id, "
                               "batch_no, expiry_date, "
                               "received_quantity, free_quantity, opening_quantity, current_quantity, "
                               "pack_type, pack_size, "
                               "base_unit, purchased_unit, purchase_price_per_unit, landed_cost, "
                               "ptr_per_unit, mrp_per_unit, "
                               "selling_price_per_unit, gst_percent, hsn_code, rack_number, supplier_name, "
                               "supplier_invoice_number, invoice_number, invoice_date, status, created_at, "
                               "updated_at) VALUES (?, "
                               "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                               "'active', ?, ?) "),
                {ctx.tenantId,
                 ctx.companyId,
                 ctx.branchId > 0 ? QVariant(ctx.branchId) : QVariant(),
                 product.value(QStringLiteral("id")).toInteger(),
                 batchNo,
                 lastDayOfMonth(item.expiry),
                 a.totalUnits,
                 freeUnits,
                 a.totalUnits,
                 a.totalUnits,
                 item.input.packType,
                 item.input.packSize == 0 ? 1.0 : item.input.packSize,
                 item.input.baseUnit,
                 item.input.selectedUnit,
                 item.input.purchasePrice,
                 a.landedCost,
                 core::wire::number(line, QLatin1String("ptr_per_unit")),
                 mrp,
                 selling,
                 a.gstPercent,
                 pick("hsn_code"),
                 textOf(line, "rack_number"),
                 supplier.value(QStringLiteral("name")).toString(),
                 supplierNumber,
                 number,
                 invoiceDate.toString(Qt::ISODate),
                 ctx.timestamp(),
                 ctx.timestamp()});
            if (batchId <= 0)
                return Reply::serverError();
        }
        // The selected unit fills both selected_unit and purchased_unit, and the subtotal fills
        // both subtotal and net_amount.
        const qint64 lineId = db.insert(
            QStringLiteral(
                "INSERT INTO purchase_invoice_items (tenant_id, company_id, purchase_invoice_id, product_id, "
                "stock_batch_id, product_name, generic_name, brand_name, manufacturer, hsn_code, "
                "gst_percent, pack_size, "
                "pack_type, base_unit, batch_no, expiry_date, selected_unit, purchased_unit, quantity, "
                "free_quantity, "
                "total_units, purchase_price_per_unit, mrp_per_unit, selling_price_per_unit, ptr_per_unit, "
                "landed_cost, "
                "purchase_discount_percent, discount_amount, taxable_amount, cgst_amount, sgst_amount, "
                "igst_amount, "
                "subtotal, net_amount, rack_number, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                "?, ?, ?, ?, "
                "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {ctx.tenantId,
             ctx.companyId,
             id,
             product.value(QStringLiteral("id")).toInteger(),
             batchId > 0 ? QVariant(batchId) : QVariant(),
             pick("product_name"),
             pick("generic_name"),
             pick("brand_name"),
             pick("manufacturer"),
             pick("hsn_code"),
             a.gstPercent,
             item.input.packSize,
             item.input.packType,
             item.input.baseUnit,
             batchNo,
             item.expiry.toString(QStringLiteral("yyyy-MM")),
             item.input.selectedUnit,
             item.input.selectedUnit,
             item.input.quantity,
             item.input.freeQuantity,
             a.totalUnits,
             item.input.purchasePrice,
             mrp,
             selling,
             core::wire::number(line, QLatin1String("ptr_per_unit")),
             a.landedCost,
             a.discountPercent,
             a.discount,
             a.split.taxable,
             a.split.cgst,
             a.split.sgst,
             a.split.igst,
             a.subtotal,
             a.subtotal,
             textOf(line, "rack_number"),
             ctx.timestamp(),
             ctx.timestamp()});
        if (lineId <= 0)
            return Reply::serverError();
    }
    // Nothing paid writes no payment. A positive amount becomes one cash payment on this bill,
    // dated with the purchase date and referenced by the bill number. Because the header stores no
    // paid figure, this row is what gives the bill its amount paid.
    if (paid > 0 &&
        db.insert(
            QStringLiteral(
                "INSERT INTO supplier_payments (tenant_id, company_id, supplier_id, purchase_invoice_id, "
                "amount, payment_method, payment_date, reference_no, notes, created_at, updated_at) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {ctx.tenantId, ctx.companyId, *supplierId, id, fromPaise(paid), QStringLiteral("cash"),
             purchaseDate.toString(Qt::ISODate), number, QStringLiteral("Paid with the invoice"),
             ctx.timestamp(), ctx.timestamp()}) <= 0)
        return Reply::serverError();
    // The reply is read back after commit, so it shows the stored bill with its lines.
    if (!tx.commit())
        return Reply::serverError();
    return invoiceRecord(backend, store, ctx, id, QStringLiteral("Purchase Invoice created successfully!"),
                         true);
}

} // namespace

// Adds the list resource, a single-bill GET that attaches the lines and the POST that creates
// bills. Reading needs view_suppliers and creating needs manage_suppliers.
void registerPurchaseInvoiceRoutes(Backend &backend) {
    Backend *b = &backend;
    Router &r = backend.router();
    auto invoices = registerResource(backend, purchaseInvoiceResource(&backend.db()));
    r.add(
        Method::Get, QStringLiteral("/purchase-invoices/{id}"),
        [b, invoices](RequestContext &ctx) { return getInvoice(*b, *invoices, ctx); },
        QStringLiteral("view_suppliers"));
    r.add(
        Method::Post, QStringLiteral("/purchase-invoices"),
        [b, invoices](RequestContext &ctx) { return createInvoice(*b, *invoices, ctx); },
        QStringLiteral("manage_suppliers"));
}

} // namespace velmo::demo
