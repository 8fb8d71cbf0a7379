#pragma once

#include "core/api/resourceservice.h"

namespace velmo::purchases {

// The /suppliers resource: the shared list, record, save and statistics, and the supplier's account.
class SupplierService : public core::ResourceService {
    Q_OBJECT
public:
    explicit SupplierService(core::ApiClient *client, core::AuthService *auth, QObject *parent = nullptr);

    // GET /suppliers/summary
    core::ApiRequest *getSummary(QObject *owner);
    // GET /suppliers/pending-payments
    core::ApiRequest *getPendingPayments(QObject *owner);
    // GET /suppliers?search=
    core::ApiRequest *searchSuppliers(const QString &text, QObject *owner);
    // GET /suppliers?filters[phone]= or filters[gst]=: the suppliers already known by that number.
    core::ApiRequest *findByContact(const QString &field, const QString &value, QObject *owner);
    // GET /suppliers/{id}/ledger
    core::ApiRequest *getSupplierLedger(const QVariant &id, QObject *owner);
    // POST /suppliers/pay-invoice/{invoiceId}. `payment` carries an idempotency key, so a payment sent
    // again after a lost answer is applied once.
    core::ApiRequest *recordPayment(const QVariant &invoiceId, const QJsonObject &payment, QObject *owner);
    // POST /suppliers/{supplierId}/pay-bulk-invoices with `invoice_ids` in the payment.
    core::ApiRequest *payBulkInvoices(const QVariant &supplierId, const QJsonObject &payment, QObject *owner);
};

} // namespace velmo::purchases
