#pragma once

// A supplier's account as the server reckons it from the documents it stores: its bills raise what is
// owed, its payments lower it. Every figure is summed in whole paise.

#include "database.h"

#include <QJsonArray>
#include <QJsonObject>

#include <optional>

namespace velmo::demo {

struct InvoiceAccount {
    qint64 id = 0;
    QString invoiceNumber;
    QString supplierInvoiceNumber;
    QString invoiceDate;
    qint64 netPaise = 0;
    qint64 paidPaise = 0;
    qint64 duePaise() const { return std::max<qint64>(0, netPaise - paidPaise); }
};

struct PaymentEntry {
    qint64 id = 0;
    qint64 invoiceId = 0;
    qint64 paise = 0;
    QString method;
    QString date;
    QString reference;
};

struct SupplierAccount {
    QList<InvoiceAccount> invoices; // active bills, oldest first
    QList<PaymentEntry> payments;   // oldest first

    qint64 purchasesPaise() const;
    qint64 paidPaise() const;
    qint64 duePaise() const; // the sum of what each bill still owes
    int pendingCount() const;

    // total_invoices, pending_invoice_count, total_pending_due, pending_orders, total_purchases,
    // total_returns, total_paid, total_due.
    void addFigures(QJsonObject &supplier) const;
    // Entries oldest first, each with the running balance after it.
    QJsonArray ledger() const;
    QJsonArray pendingInvoices() const;
};

// The account of one supplier of the request's company; nullopt on a database failure.
std::optional<SupplierAccount> supplierAccount(Database &db, qint64 tenantId, qint64 companyId,
                                               qint64 supplierId);

// What is still due on one bill of the request's company (nullopt: no such active bill or a failure).
std::optional<InvoiceAccount> invoiceAccount(Database &db, qint64 tenantId, qint64 companyId,
                                             qint64 invoiceId, qint64 *supplierId);

} // namespace velmo::demo
