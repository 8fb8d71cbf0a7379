// Suppliers, their accounts and payments, and the supplier bills that bring stock in.
#include "backend.h"
#include "core/money.h"
#include "core/wirejson.h"
#include "purchaseaccounts.h"
#include "purchases/invoiceterms.h"
#include "purchases/purchasecalculator.h"
#include "resource.h"
#include "sales/taxrule.h"
#include "schema.h"

#include <QJsonArray>
#include <QSet>
#include <QSqlQuery>

namespace velmo::demo {

namespace {

using sales::taxrule::fromPaise;
using sales::taxrule::toPaise;

// Read key for the supplier list and for the record, ledger, summary and pending-payment routes
// below; kManageSuppliers guards creating suppliers and both payment routes.
const QString kViewSuppliers = QStringLiteral("view_suppliers");
const QString kManageSuppliers = QStringLiteral("manage_suppliers");

// Builders for the resource's filter map: like() gives a Like match on the column expression and
// exact() an Exact one. The expression text comes from literals in this file, never from the
// request.
Filter like(const char *expr) {
    return Filter{QString::fromLatin1(expr), FilterKind::Like};
}
Filter exact(const char *expr) {
    return Filter{QString::fromLatin1(expr), FilterKind::Exact};
}

// Reads a text field through core::wire::text and trims it. readPayment uses it for every text it
// keeps, so surrounding spaces never reach a stored payment.
QString trimmedText(const QJsonObject &body, const char *key) {
    return core::wire::text(body, QLatin1String(key)).trimmed();
}

// Describes the suppliers table to the generic resource layer. It covers list, search, filters,
// uniqueness and permissions, a prepare step that normalises a body before it is written, and
// decorate, which adds account figures to each listed row.
Resource supplierResource(Database *db) {
    Resource r;
    r.path = QStringLiteral("/suppliers");
    r.table = QStringLiteral("suppliers");
    r.label = QStringLiteral("Supplier");
    r.required = {QStringLiteral("name")};
    // is_master cannot be set through the API; the seeder writes it as 0.
    r.readOnly = {QStringLiteral("is_master")};
    r.searchColumns = {QStringLiteral("t.name"), QStringLiteral("t.phone"), QStringLiteral("t.gst"),
                       QStringLiteral("t.address")};
    // Phone and GST number match exactly: the new-supplier form asks whether that very number is known.
    r.filters = {{QStringLiteral("name"), like("t.name")},
                 {QStringLiteral("phone"), exact("t.phone")},
                 {QStringLiteral("gst"), exact("t.gst")},
                 {QStringLiteral("address"), like("t.address")},
                 {QStringLiteral("status"), exact("t.status")}};
    // Phone and GST are each a unique key on their own, not as a pair.
    r.uniqueKeys = {{QStringLiteral("phone")}, {QStringLiteral("gst")}};
    r.orderBy = QStringLiteral("t.name, t.id");
    r.canGet = false; // the record carries its bills and payments, see below
    r.readPermission = kViewSuppliers;
    r.createPermission = kManageSuppliers;
    // Editing and deleting need manage_partners, not the manage_suppliers key that creating needs.
    r.updatePermission = r.deletePermission = QStringLiteral("manage_partners");
    // existing is null on create. The step edits body in place and returns a field-error reply, or
    // nullopt when the body passes.
    r.prepare = [](const RequestContext &, QJsonObject &body,
                   const QJsonObject *existing) -> std::optional<Reply> {
        // Only string values are trimmed; a number or null sent for these keys is left as it is.
        for (const char *key : {"name", "phone", "gst", "whatsapp_number", "email"}) {
            const QString name = QString::fromLatin1(key);
            if (body.value(name).isString())
                body.insert(name, body.value(name).toString().trimmed());
        }
        // An empty phone or GST number is no number at all, and never clashes with another empty one.
        for (const char *key : {"phone", "gst"}) {
            const QString name = QString::fromLatin1(key);
            if (body.contains(name) && isBlank(body.value(name)))
                body.insert(name, QJsonValue());
        }
        // GST numbers are stored upper-case, so a lower-case entry and its upper-case form are one
        // value for the gst unique key and for the exact gst filter.
        if (body.contains(QStringLiteral("gst")) && body.value(QStringLiteral("gst")).isString())
            body.insert(QStringLiteral("gst"), body.value(QStringLiteral("gst")).toString().toUpper());
        // Status is normalised on every create and on each update that sends it; an update without
        // status keeps the stored one. Any casing and spacing is accepted: " INACTIVE " becomes
        // Inactive, and an empty or missing status becomes Active.
        if (body.contains(QStringLiteral("status")) || !existing) {
            const QString status = body.value(QStringLiteral("status")).toString().trimmed().toLower();
            if (!status.isEmpty() && status != u"active" && status != u"inactive")
                return Reply::invalidField(QStringLiteral("status"),
                                           QStringLiteral("The status must be Active or Inactive."));
            body.insert(QStringLiteral("status"),
                        status == u"inactive" ? QStringLiteral("Inactive") : QStringLiteral("Active"));
        }
        const QJsonValue expiry = body.value(QStringLiteral("license_expiry"));
        // Only the first ten characters must parse as an ISO date, so a full timestamp passes, and
        // a blank expiry is allowed. The value itself is stored as sent, not cut to ten
        // characters.
        if (!isBlank(expiry) && !QDate::fromString(expiry.toString().left(10), Qt::ISODate).isValid())
            return Reply::invalidField(QStringLiteral("license_expiry"),
                                       QStringLiteral("The licence expiry must be a date."));
        return std::nullopt;
    };
    // Runs one supplierAccount lookup per listed row. If a lookup fails, that row goes out without
    // the figures instead of failing the whole list.
    r.decorate = [db](const RequestContext &ctx, QJsonObject &row) {
        const auto account =
            supplierAccount(*db, ctx.tenantId, ctx.companyId, row.value(QStringLiteral("id")).toInteger());
        if (account)
            account->addFigures(row);
    };
    return r;
}

// Builds the full supplier profile. It returns the stored row with account figures, the active
// bills each with paid, due and status, the payments and ledger newest first, and the pending
// invoices.
Reply supplierRecord(Backend &backend, const ResourceStore &store, RequestContext &ctx) {
    const auto supplier = store.find(ctx, ctx.idParam());
    // find gives nullopt on a database error, which becomes a 500, and an empty object when the
    // supplier is not found, which becomes a 404.
    if (!supplier)
        return Reply::serverError();
    if (supplier->isEmpty())
        return Reply::notFound(QStringLiteral("Supplier"));
    // Only active bills are listed, newest invoice date first, with ties broken by the higher id.
    auto bills =
        backend.db().exec(QStringLiteral("SELECT * FROM purchase_invoices WHERE tenant_id = ? AND "
                                         "company_id = ? AND supplier_id = ? AND is_active = 1 ORDER BY "
                                         "invoice_date DESC, id DESC"),
                          {ctx.tenantId, ctx.companyId, ctx.idParam()});
    const auto account = supplierAccount(backend.db(), ctx.tenantId, ctx.companyId, ctx.idParam());
    if (!bills || !account)
        return Reply::serverError();
    // Indexes the account's invoice figures by id so each bill row can find its net and paid
    // amounts. A bill with no entry gets a default-constructed InvoiceAccount from QHash::value.
    QHash<qint64, InvoiceAccount> owed;
    for (const InvoiceAccount &invoice : account->invoices)
        owed.insert(invoice.id, invoice);
    QJsonArray invoices;
    while (bills->next()) {
        QJsonObject bill = backend.db().rowToJson(*bills, &table(u"purchase_invoices"));
        const InvoiceAccount invoice = owed.value(bill.value(QStringLiteral("id")).toInteger());
        // Paid, due and status come from purchases::paymentState on the account's net and paid
        // amounts, converted from paise. They overwrite any same-named fields of the bill row.
        const purchases::PaymentState state =
            purchases::paymentState(fromPaise(invoice.netPaise), fromPaise(invoice.paidPaise));
        bill.insert(QStringLiteral("amount_paid"), state.amountPaid);
        bill.insert(QStringLiteral("amount_due"), state.amountDue);
        bill.insert(QStringLiteral("payment_status"), state.paymentStatus);
        invoices.append(bill);
    }
    QJsonArray payments;
    // Walks the account's payments backwards, so they appear in the reverse of the order the
    // account holds them, with amounts converted from paise.
    for (auto it = account->payments.crbegin(); it != account->payments.crend(); ++it)
        payments.append(QJsonObject{{QStringLiteral("id"), it->id},
                                    {QStringLiteral("purchase_invoice_id"), it->invoiceId},
                                    {QStringLiteral("amount"), fromPaise(it->paise)},
                                    {QStringLiteral("payment_method"), it->method},
                                    {QStringLiteral("payment_date"), it->date},
                                    {QStringLiteral("reference_no"), it->reference}});
    QJsonObject record = *supplier;
    account->addFigures(record);
    record.insert(QStringLiteral("purchaseinvoices"), invoices);
    record.insert(QStringLiteral("payments"), payments);
    // The profile reads the account newest first; the running balance is that of the oldest-first walk.
    const QJsonArray ledger = account->ledger();
    // Reversing after ledger() has run keeps each entry's running balance as computed oldest
    // first; only the display order flips.
    QJsonArray newestFirst;
    for (qsizetype i = ledger.size() - 1; i >= 0; --i)
        newestFirst.append(ledger.at(i));
    record.insert(QStringLiteral("ledger"), newestFirst);
    record.insert(QStringLiteral("pending_invoices"), account->pendingInvoices());
    return Reply::ok(record);
}

// Returns the ledger view on its own. Unlike supplierRecord, the ledger keeps the order
// account->ledger() gives, and it comes with pending invoices, the total due and the supplier row.
Reply supplierLedger(Backend &backend, const ResourceStore &store, RequestContext &ctx) {
    const auto supplier = store.find(ctx, ctx.idParam());
    if (!supplier)
        return Reply::serverError();
    if (supplier->isEmpty())
        return Reply::notFound(QStringLiteral("Supplier"));
    const auto account = supplierAccount(backend.db(), ctx.tenantId, ctx.companyId, ctx.idParam());
    if (!account)
        return Reply::serverError();
    // available_credit is sent as 0.0 on every call; total_due is the account's due converted from
    // paise.
    return Reply::ok(QJsonObject{{QStringLiteral("ledger"), account->ledger()},
                                 {QStringLiteral("pending_invoices"), account->pendingInvoices()},
                                 {QStringLiteral("available_credit"), 0.0},
                                 {QStringLiteral("total_due"), fromPaise(account->duePaise())},
                                 {QStringLiteral("supplier"), *supplier}});
}

// Each pair holds a summary row of one supplier (id, name, phone, status) and that supplier's
// computed account.
struct CompanySuppliers {
    QList<QPair<QJsonObject, SupplierAccount>> rows;
};

// Loads every supplier of the company, inactive ones too, in name order, and computes each
// account. One failed account makes the whole result nullopt, so no total is ever built from part
// of the suppliers.
std::optional<CompanySuppliers> companySuppliers(Backend &backend, const RequestContext &ctx) {
    auto query = backend.db().exec(
        QStringLiteral("SELECT id, name, phone, status FROM suppliers WHERE tenant_id = ? AND company_id = ? "
                       "ORDER BY name, id"),
        {ctx.tenantId, ctx.companyId});
    if (!query)
        return std::nullopt;
    CompanySuppliers out;
    while (query->next()) {
        const QJsonObject supplier{{QStringLiteral("id"), query->value(0).toLongLong()},
                                   {QStringLiteral("name"), query->value(1).toString()},
                                   {QStringLiteral("phone"), query->value(2).toString()},
                                   {QStringLiteral("status"), query->value(3).toString()}};
        const auto account =
            supplierAccount(backend.db(), ctx.tenantId, ctx.companyId, query->value(0).toLongLong());
        if (!account)
            return std::nullopt;
        out.rows.append({supplier, *account});
    }
    return out;
}

// Totals over all suppliers. active counts the exact status Active, which prepare and the seeder
// write. The due adds every account's duePaise as it is, while pendingPayments below keeps only
// accounts with a positive due.
Reply supplierSummary(Backend &backend, RequestContext &ctx) {
    const auto all = companySuppliers(backend, ctx);
    if (!all)
        return Reply::serverError();
    // Sums stay in integer paise and are converted to money once, at the end.
    qint64 due = 0;
    int active = 0, pending = 0;
    for (const auto &[supplier, account] : all->rows) {
        active += supplier.value(QStringLiteral("status")).toString() == u"Active" ? 1 : 0;
        pending += account.pendingCount();
        due += account.duePaise();
    }
    return Reply::ok(QJsonObject{{QStringLiteral("total_suppliers"), int(all->rows.size())},
                                 {QStringLiteral("active_suppliers"), active},
                                 {QStringLiteral("pending_invoice_count"), pending},
                                 {QStringLiteral("total_pending_due"), fromPaise(due)}});
}

// Lists only the suppliers that have something due, and its stats count just those suppliers.
Reply pendingPayments(Backend &backend, RequestContext &ctx) {
    const auto all = companySuppliers(backend, ctx);
    if (!all)
        return Reply::serverError();
    qint64 due = 0;
    int bills = 0;
    QJsonArray rows;
    for (const auto &[supplier, account] : all->rows) {
        // Accounts with a zero or negative due are left out of both the list and the totals.
        if (account.duePaise() <= 0)
            continue;
        due += account.duePaise();
        bills += account.pendingCount();
        rows.append(QJsonObject{{QStringLiteral("supplier_id"), supplier.value(QStringLiteral("id"))},
                                {QStringLiteral("supplier_name"), supplier.value(QStringLiteral("name"))},
                                {QStringLiteral("phone"), supplier.value(QStringLiteral("phone"))},
                                {QStringLiteral("pending_bills_count"), account.pendingCount()},
                                {QStringLiteral("total_pending_amount"), fromPaise(account.duePaise())}});
    }
    return Reply::ok(QJsonObject{
        {QStringLiteral("stats"), QJsonObject{{QStringLiteral("total_pending_amount"), fromPaise(due)},
                                              {QStringLiteral("total_pending_bills"), bills},
                                              {QStringLiteral("suppliers_with_dues"), int(rows.size())}}},
        {QStringLiteral("suppliers"), rows}});
}

// The parts of a payment every payment route reads. Errors name the field.
struct PaymentInput {
    // Amount in integer paise, through toPaise; it stays 0 when the amount is rejected.
    qint64 paise = 0;
    QString method;
    QString date;
    QString reference;
    QString notes;
    // Idempotency key; empty when none was sent.
    QString key;
};

// Checks every field before returning, so one reply names all the bad fields. It returns nullopt
// when errors holds anything, which in both callers means an entry added here.
std::optional<PaymentInput> readPayment(const RequestContext &ctx, FieldErrors &errors) {
    const QJsonObject &body = ctx.body;
    PaymentInput in;
    const std::optional<double> amount = core::wire::optNumber(body, QLatin1String("amount"));
    // Rejects a missing or non-numeric amount, zero, negatives, and anything above 1e11; only an
    // accepted amount is converted.
    if (!amount || *amount <= 0 || *amount > 1e11)
        errors.add(QStringLiteral("amount"), QStringLiteral("The amount must be a number above 0."));
    else
        in.paise = toPaise(*amount);
    // payment_mode wins over payment_method. Both are lower-cased, so "UPI" is accepted as upi,
    // and with neither present the payment is cash.
    in.method = trimmedText(body, "payment_mode").toLower();
    if (in.method.isEmpty())
        in.method = trimmedText(body, "payment_method").toLower();
    if (in.method.isEmpty())
        in.method = QStringLiteral("cash");
    if (!QStringList{QStringLiteral("cash"), QStringLiteral("upi"), QStringLiteral("cheque"),
                     QStringLiteral("bank_transfer")}
             .contains(in.method))
        errors.add(QStringLiteral("payment_mode"),
                   QStringLiteral("The payment mode must be cash, upi, cheque or bank_transfer."));
    in.date = trimmedText(body, "payment_date");
    // An empty date takes the request's today(); a date that does not parse is reported, and the
    // whole input is then dropped.
    if (in.date.isEmpty())
        in.date = ctx.today();
    else if (!QDate::fromString(in.date.left(10), Qt::ISODate).isValid())
        errors.add(QStringLiteral("payment_date"), QStringLiteral("The payment date must be a date."));
    // Keeps only the date part, so a timestamp is stored as its day.
    in.date = in.date.left(10);
    in.reference = trimmedText(body, "reference_no");
    in.notes = trimmedText(body, "notes");
    in.key = trimmedText(body, "idempotency_key");
    // Length checks run on the trimmed texts against kMaxTextLength, each naming its own field.
    for (const auto &[field, value] : {std::pair{"reference_no", in.reference}, std::pair{"notes", in.notes},
                                       std::pair{"idempotency_key", in.key}}) {
        if (value.size() > kMaxTextLength)
            errors.add(QString::fromLatin1(field), QStringLiteral("The text is too long."));
    }
    if (!errors.isEmpty())
        return std::nullopt;
    return in;
}

// A payment sent again with the same key (an answer that was lost on the way) is not applied twice:
// the first one's answer is given again.
std::optional<Reply> repeatedPayment(Database &db, const RequestContext &ctx, const QString &key,
                                     const QString &message) {
    // Without a key, every payment is treated as new.
    if (key.isEmpty())
        return std::nullopt;
    // Looks up by tenant and key only, not by company or invoice. SUM covers every row with the
    // key, so a repeated bulk payment, stored as one row per bill under the same key, answers with
    // its whole amount.
    auto query =
        db.exec(QStringLiteral("SELECT COALESCE(SUM(amount), 0), COUNT(*) FROM supplier_payments WHERE "
                               "tenant_id = ? AND request_key = ?"),
                {ctx.tenantId, key});
    // The aggregate yields one row; a failed query or a missing row is a server error.
    if (!query || !query->next())
        return Reply::serverError();
    if (query->value(1).toLongLong() == 0)
        return std::nullopt;
    // The repeat reply carries only the amount and repeated: true, not the invoice or allocation
    // details of the first answer.
    return Reply::ok(QJsonObject{{QStringLiteral("amount"), core::r2(query->value(0).toDouble())},
                                 {QStringLiteral("repeated"), true}},
                     message);
}

// Writes one supplier_payments row with the amount converted back from paise; an empty key is
// stored as NULL. A positive result from db.insert counts as success.
bool insertPayment(Database &db, const RequestContext &ctx, qint64 supplierId, qint64 invoiceId, qint64 paise,
                   const PaymentInput &in) {
    return db.insert(QStringLiteral(
                         "INSERT INTO supplier_payments (tenant_id, company_id, supplier_id, "
                         "purchase_invoice_id, amount, payment_method, payment_date, reference_no, notes, "
                         "request_key, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "),
                     {ctx.tenantId, ctx.companyId, supplierId, invoiceId, fromPaise(paise), in.method,
                      in.date, in.reference, in.notes, in.key.isEmpty() ? QVariant() : QVariant(in.key),
                      ctx.timestamp(), ctx.timestamp()}) > 0;
}

// Pays one invoice. It validates the input first, then, inside one transaction, checks for a
// repeat, loads the invoice, refuses overpayment and inserts the payment.
Reply payInvoice(Backend &backend, RequestContext &ctx) {
    FieldErrors errors;
    const auto in = readPayment(ctx, errors);
    if (!in)
        return errors.reply();
    Database &db = backend.db();
    // The repeat check, the due check and the insert run in this transaction and are committed
    // together only at the end.
    Transaction tx(db);
    if (!tx.isActive())
        return Reply::serverError();
    const QString done = QStringLiteral("Payment recorded successfully");
    if (auto again = repeatedPayment(db, ctx, in->key, done))
        return *again;
    qint64 supplierId = 0;
    // invoiceAccount also reports the bill's supplier through supplierId, which the payment row
    // records; this route names no supplier.
    const auto invoice = invoiceAccount(db, ctx.tenantId, ctx.companyId,
                                        ctx.idParam(QStringLiteral("invoice_id")), &supplierId);
    if (!invoice)
        return Reply::notFound(QStringLiteral("Purchase invoice"));
    // Paying exactly the due is allowed; one paisa more is refused. With 150000 paise due, the
    // message shows 1500.00.
    if (in->paise > invoice->duePaise())
        return Reply::invalidField(QStringLiteral("amount"),
                                   QStringLiteral("The amount is more than the %1 due on this invoice.")
                                       .arg(QString::number(fromPaise(invoice->duePaise()), 'f', 2)));
    if (!insertPayment(db, ctx, supplierId, invoice->id, in->paise, *in) || !tx.commit())
        return Reply::serverError();
    // amount_due is the due before this payment minus the amount, worked out here rather than read
    // back.
    return Reply::ok(QJsonObject{{QStringLiteral("amount"), fromPaise(in->paise)},
                                 {QStringLiteral("purchase_invoice_id"), invoice->id},
                                 {QStringLiteral("amount_due"), fromPaise(invoice->duePaise() - in->paise)}},
                     done);
}

// One amount over several bills of a supplier: the oldest bill is settled first.
Reply payBulk(Backend &backend, RequestContext &ctx) {
    FieldErrors errors;
    const auto in = readPayment(ctx, errors);
    // Only positive whole numbers become ids. Anything else in the list is skipped silently, and
    // repeated ids collapse in the set.
    QSet<qint64> chosen;
    for (const QJsonValue &id : ctx.body.value(QStringLiteral("invoice_ids")).toArray()) {
        const std::optional<double> number = core::wire::optNumber(id);
        if (number && *number > 0 && *number == std::trunc(*number))
            chosen.insert(qint64(*number));
    }
    // Checked even when readPayment failed, so one reply lists both kinds of problem.
    if (chosen.isEmpty())
        errors.add(QStringLiteral("invoice_ids"), QStringLiteral("Choose the invoices to pay."));
    if (!in || !errors.isEmpty())
        return errors.reply();
    Database &db = backend.db();
    Transaction tx(db);
    if (!tx.isActive())
        return Reply::serverError();
    const QString done = QStringLiteral("Bulk payment recorded successfully");
    if (auto again = repeatedPayment(db, ctx, in->key, done))
        return *again;
    // The supplier comes from the path, and bills are picked only from this supplier's account.
    const qint64 supplierId = ctx.idParam();
    const auto account = supplierAccount(db, ctx.tenantId, ctx.companyId, supplierId);
    if (!account)
        return Reply::serverError();
    QList<InvoiceAccount> bills;
    qint64 due = 0;
    // Keeps the account's invoice order, which the allocation below settles in turn.
    for (const InvoiceAccount &invoice : account->invoices) {
        if (chosen.contains(invoice.id)) {
            bills.append(invoice);
            due += invoice.duePaise();
        }
    }
    // Any chosen id not among the account's invoices makes the counts differ. The whole request
    // then fails, and none of the other bills is paid.
    if (bills.size() != chosen.size())
        return Reply::invalidField(
            QStringLiteral("invoice_ids"),
            QStringLiteral("Every invoice must be an active invoice of this supplier."));
    // The limit is the due of all the chosen bills together.
    if (in->paise > due)
        return Reply::invalidField(QStringLiteral("amount"),
                                   QStringLiteral("The amount is more than the %1 due on these invoices.")
                                       .arg(QString::number(fromPaise(due), 'f', 2)));
    // Spreads the amount in account order: 1000.00 over bills due 600.00 and 700.00 pays 600.00
    // and 400.00. Each part is its own payment row with the same method, date, reference and key.
    qint64 left = in->paise;
    QJsonArray applied;
    for (const InvoiceAccount &invoice : bills) { // oldest first
        const qint64 part = std::min(left, invoice.duePaise());
        // Skips bills with nothing due, and every later bill once the amount is used up.
        if (part <= 0)
            continue;
        // A failed insert returns before commit, so no allocation of this request is committed.
        if (!insertPayment(db, ctx, supplierId, invoice.id, part, *in))
            return Reply::serverError();
        applied.append(QJsonObject{{QStringLiteral("purchase_invoice_id"), invoice.id},
                                   {QStringLiteral("amount"), fromPaise(part)}});
        left -= part;
    }
    if (!tx.commit())
        return Reply::serverError();
    return Reply::ok(QJsonObject{{QStringLiteral("amount"), fromPaise(in->paise)},
                                 {QStringLiteral("allocations"), applied}},
                     done);
}

} // namespace

void registerPurchaseInvoiceRoutes(Backend &backend);

// Registers the generic supplier resource and then the routes it does not give: the full record,
// the ledger, the summary under two paths, pending payments and the two payment routes. The bill
// routes come last.
void registerPurchasesRoutes(Backend &backend) {
    Backend *b = &backend;
    Router &r = backend.router();
    // suppliers is the store the resource registered; the record and ledger handlers read through
    // it.
    auto suppliers = registerResource(backend, supplierResource(&backend.db()));
    r.add(
        Method::Get, QStringLiteral("/suppliers/{id}"),
        [b, suppliers](RequestContext &ctx) { return supplierRecord(*b, *suppliers, ctx); }, kViewSuppliers);
    r.add(
        Method::Get, QStringLiteral("/suppliers/{id}/ledger"),
        [b, suppliers](RequestContext &ctx) { return supplierLedger(*b, *suppliers, ctx); }, kViewSuppliers);
    for (const char *path : {"/suppliers/summary", "/suppliers/stats"})
        r.add(
            Method::Get, QString::fromLatin1(path),
            [b](RequestContext &ctx) { return supplierSummary(*b, ctx); }, kViewSuppliers);
    r.add(
        Method::Get, QStringLiteral("/suppliers/pending-payments"),
        [b](RequestContext &ctx) { return pendingPayments(*b, ctx); }, kViewSuppliers);
    r.add(
        Method::Post, QStringLiteral("/suppliers/pay-invoice/{invoice_id}"),
        [b](RequestContext &ctx) { return payInvoice(*b, ctx); }, kManageSuppliers);
    r.add(
        Method::Post, QStringLiteral("/suppliers/{id}/pay-bulk-invoices"),
        [b](RequestContext &ctx) { return payBulk(*b, ctx); }, kManageSuppliers);
    registerPurchaseInvoiceRoutes(backend);
}

} // namespace velmo::demo
