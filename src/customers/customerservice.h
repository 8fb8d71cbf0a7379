#pragma once

#include "core/api/resourceservice.h"

namespace velmo::customers {

// The /customers resource: the shared list, record, save and statistics, and a customer's own answers.
class CustomerService : public core::ResourceService {
    Q_OBJECT
public:
    explicit CustomerService(core::ApiClient *client, core::AuthService *auth, QObject *parent = nullptr);

    // GET /customers/{id}/invoices: the customer's bills with their paid and open amounts.
    core::ApiRequest *getCustomerInvoices(const QVariant &id, QObject *owner);
    // GET /customers/{id}/aging: what the customer owes by the age of the bills.
    core::ApiRequest *getAging(const QVariant &id, QObject *owner);
};

} // namespace velmo::customers
