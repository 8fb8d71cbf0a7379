#pragma once

#include <QJsonObject>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace velmo::customers {

class CustomerService;
class CustomerLedgerService;

// The credit part of a customer's profile: the limit, what is outstanding and the share of the limit
// in use as a gauge (never above 100 %), with "Record Receipt" and the ledger statement.
class CreditPanel : public QWidget {
    Q_OBJECT
public:
    CreditPanel(const QJsonObject &customer, CustomerService *customers, CustomerLedgerService *ledger,
                QWidget *parent = nullptr);

    QProgressBar *gauge() const { return m_gauge; }

Q_SIGNALS:
    void receiptRecorded();
    void statementRequested(const QString &customerId);

private:
    QJsonObject m_customer;
    CustomerService *m_customers;
    CustomerLedgerService *m_ledger;
    QProgressBar *m_gauge;
};

} // namespace velmo::customers
