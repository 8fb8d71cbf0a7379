#pragma once

#include <QJsonObject>
#include <QObject>
#include <QVariant>

namespace velmo::core {
class ApiClient;
class ApiRequest;
} // namespace velmo::core

namespace velmo::customers {

// A customer's account on the server: money paid in, the statement and who owes.
class CustomerLedgerService : public QObject {
    Q_OBJECT
public:
    explicit CustomerLedgerService(core::ApiClient *client, QObject *parent = nullptr);

    // POST /customer-ledgers/{customerId}/transactions
    core::ApiRequest *postTransaction(const QVariant &customerId, const QJsonObject &body, QObject *owner);
    // GET /customer-ledgers/{customerId}/statement: `customer` and its `ledgers`
    core::ApiRequest *getStatement(const QVariant &customerId, QObject *owner);
    // GET /customer-ledgers/reminders
    core::ApiRequest *getReminders(QObject *owner);

private:
    core::ApiClient *m_client;
};

} // namespace velmo::customers
