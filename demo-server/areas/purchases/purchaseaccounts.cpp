/*
 * Builds a supplier's purchase account from the database: its active purchase invoices and the
 * payments made on them. Amounts are held as 64-bit paise and turned back into decimal values with
 * fromPaise only when they are written to JSON. supplierAccount loads the bills first and then
 * credits each payment to its bill's paidPaise, so those totals are filled in before any
 * SupplierAccount method reads them. addFigures, ledger and pendingInvoices then turn the loaded
 * account into JSON. invoiceAccount reaches a single bill by loading its supplier's whole account.
 */
#include "purchaseaccounts.h"

#include "sales/taxrule.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>

namespace velmo::demo {

using sales::taxrule::fromPaise;
using sales::taxrule::toPaise;

// Sums the net of every loaded bill, so an account with no bills gives zero.
qint64 SupplierAccount::purchasesPaise() const {
    qint64 sum = 0;
    for (const InvoiceAccount &invoice : invoices)
        sum += invoice.netPaise;
    return sum;
}

// Covers only the payments supplierAccount loaded, which are limited to payments on active bills.
qint64 SupplierAccount::paidPaise() const {
    qint64 sum = 0;
    for (const PaymentEntry &payment : payments)
        sum += payment.paise;
    return sum;
}

// Adds each bill's own duePaise rather than taking paidPaise away from purchasesPaise, so the
// total is built from the same per-bill figures that the ledger rows show.
qint64 SupplierAccount::duePaise() const {
    qint64 sum = 0;
    for (const InvoiceAccount &invoice : invoices)
        sum += invoice.duePaise();
    return sum;
}

// A bill is pending only when its due is strictly above zero, so bills with zero due are not
// counted.
int SupplierAccount::pendingCount() const {
    return int(std::count_if(invoices.cbegin(), invoices.cend(),
                             [](const InvoiceAccount &invoice) { return invoice.duePaise() > 0; }));
}

// Writes into an existing supplier object and replaces any key already there. total_pending_due
// and total_due always carry the same value, and pending_orders and total_returns are always
// written as zero.
void SupplierAccount::addFigures(QJsonObject &supplier) const {
    supplier.insert(QStringLiteral("total_invoices"), int(invoices.size()));
    supplier.insert(QStringLiteral("pending_invoice_count"), pendingCount());
    supplier.insert(QStringLiteral("total_pending_due"), fromPaise(duePaise()));
    supplier.insert(QStringLiteral("pending_orders"), 0);
    supplier.insert(QStringLiteral("total_purchases"), fromPaise(purchasesPaise()));
    supplier.insert(QStringLiteral("total_returns"), 0.0);
    supplier.insert(QStringLiteral("total_paid"), fromPaise(paidPaise()));
    supplier.insert(QStringLiteral("total_due"), fromPaise(duePaise()));
}

// Merges bills and payments into one statement with a running balance. A bill raises the balance
// by its net and a payment lowers it by its amount.
QJsonArray SupplierAccount::ledger() const {
    struct Entry {
        QString date;
        int order; // a bill before the payments of its day
        qint64 id;
        QJsonObject row;
        qint64 change;
    };
    QList<Entry> entries;
    for (const InvoiceAccount &invoice : invoices) {
        entries.append(Entry{invoice.invoiceDate, 0, invoice.id,
                             QJsonObject{{QStringLiteral("type"), QStringLiteral("Invoice")},
                                         {QStringLiteral("reference"), invoice.supplierInvoiceNumber},
                                         {QStringLiteral("description"),
                                          QStringLiteral("Purchase invoice %1").arg(invoice.invoiceNumber)},
                                         {QStringLiteral("amount"), fromPaise(invoice.netPaise)},
                                         {QStringLiteral("amount_due"), fromPaise(invoice.duePaise())},
                                         {QStringLiteral("invoice_id"), invoice.id}},
                             invoice.netPaise});
    }
    for (const PaymentEntry &payment : payments) {
        entries.append(Entry{
            payment.date, 1, payment.id,
            QJsonObject{{QStringLiteral("type"), QStringLiteral("Payment")},
                        {QStringLiteral("reference"), payment.reference},
                        {QStringLiteral("description"), QStringLiteral("Payment (%1)").arg(payment.method)},
                        {QStringLiteral("amount"), fromPaise(payment.paise)},
                        {QStringLiteral("invoice_id"), payment.invoiceId}},
            -payment.paise});
    }
    // Entries sort by date, then bills before payments, then id. Dates compare as strings, so the
    // order is chronological only for a format that sorts as text, such as year-month-day.
    // Example: a 1000-paise bill and a 400-paise payment on the same day give running balances of
    // 1000 and then 600 paise.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return std::tie(a.date, a.order, a.id) < std::tie(b.date, b.order, b.id);
    });
    QJsonArray out;
    qint64 balance = 0;
    // The balance builds up only after sorting, so each row shows the balance as of that entry.
    // The date is added to the row here because Entry keeps it as a separate field for sorting.
    for (Entry &entry : entries) {
        balance += entry.change;
        entry.row.insert(QStringLiteral("date"), entry.date);
        entry.row.insert(QStringLiteral("running_balance"), fromPaise(balance));
        out.append(entry.row);
    }
    return out;
}

QJsonArray SupplierAccount::pendingInvoices() const {
    QJsonArray out;
    for (const InvoiceAccount &invoice : invoices) {
        // Skips every bill whose due is zero or below.
        if (invoice.duePaise() <= 0)
            continue;
        out.append(QJsonObject{{QStringLiteral("id"), invoice.id},
                               {QStringLiteral("invoice_number"), invoice.invoiceNumber},
                               {QStringLiteral("supplier_invoice_number"), invoice.supplierInvoiceNumber},
                               {QStringLiteral("invoice_date"), invoice.invoiceDate},
                               {QStringLiteral("net_amount"), fromPaise(invoice.netPaise)},
                               {QStringLiteral("amount_paid"), fromPaise(invoice.paidPaise)},
                               {QStringLiteral("amount_due"), fromPaise(invoice.duePaise())}});
    }
    return out;
}

// Returns nullopt when either query fails. A supplier with no active bills gives an empty account
// rather than nullopt.
std::optional<SupplierAccount> supplierAccount(Database &db, qint64 tenantId, qint64 companyId,
                                               qint64 supplierId) {
    SupplierAccount account;
    auto bills =
        db.exec(QStringLiteral("SELECT id, invoice_number, supplier_invoice_number, invoice_date, net_amount "
                               "FROM purchase_invoices WHERE tenant_id = ? AND company_id = ? AND "
                               "supplier_id = ? AND is_active = 1 ORDER BY invoice_date, id"),
                {tenantId, companyId, supplierId});
    if (!bills)
        return std::nullopt;
    // Maps each bill id to its position in account.invoices, so a payment finds its bill without a
    // search. The positions stay valid because the list is only appended to while loading.
    QHash<qint64, qsizetype> byId;
    while (bills->next()) {
        InvoiceAccount invoice;
        invoice.id = bills->value(0).toLongLong();
        invoice.invoiceNumber = bills->value(1).toString();
        invoice.supplierInvoiceNumber = bills->value(2).toString();
        invoice.invoiceDate = bills->value(3).toString();
        invoice.netPaise = toPaise(bills->value(4).toDouble());
        byId.insert(invoice.id, account.invoices.size());
        account.invoices.append(invoice);
    }
    // Payments on a bill that was deactivated leave the account with the bill.
    auto paid = db.exec(
        QStringLiteral("SELECT p.id, p.purchase_invoice_id, p.amount, p.payment_method, p.payment_date, "
                       "p.reference_no FROM supplier_payments p JOIN purchase_invoices i ON i.id = "
                       "p.purchase_invoice_id WHERE p.tenant_id = ? AND p.company_id = ? AND "
                       "p.supplier_id = ? AND i.is_active = 1 ORDER BY p.payment_date, p.id"),
        {tenantId, companyId, supplierId});
    if (!paid)
        return std::nullopt;
    while (paid->next()) {
        PaymentEntry payment;
        payment.id = paid->value(0).toLongLong();
        payment.invoiceId = paid->value(1).toLongLong();
        payment.paise = toPaise(paid->value(2).toDouble());
        payment.method = paid->value(3).toString();
        payment.date = paid->value(4).toString();
        payment.reference = paid->value(5).toString();
        // A payment whose bill id is not in byId is still listed, but it credits no bill.
        if (const auto it = byId.constFind(payment.invoiceId); it != byId.cend())
            account.invoices[*it].paidPaise += payment.paise;
        account.payments.append(payment);
    }
    return account;
}

// supplierId must point to writable storage. It is set as soon as the bill is found, even if
// loading the account fails afterwards. The whole supplier account is loaded so that the returned
// bill's paidPaise includes all of its payments.
std::optional<InvoiceAccount> invoiceAccount(Database &db, qint64 tenantId, qint64 companyId,
                                             qint64 invoiceId, qint64 *supplierId) {
    auto row =
        db.exec(QStringLiteral("SELECT supplier_id FROM purchase_invoices WHERE id = ? AND tenant_id = ? AND "
                               "company_id = ? AND is_active = 1"),
                {invoiceId, tenantId, companyId});
    // Fails both on a query error and when no active bill with this id belongs to the tenant and
    // company.
    if (!row || !row->next())
        return std::nullopt;
    *supplierId = row->value(0).toLongLong();
    const auto account = supplierAccount(db, tenantId, companyId, *supplierId);
    if (!account)
        return std::nullopt;
    for (const InvoiceAccount &invoice : account->invoices) {
        if (invoice.id == invoiceId)
            return invoice;
    }
    return std::nullopt;
}

} // namespace velmo::demo
