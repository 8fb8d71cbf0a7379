#pragma once

#include "core/widgets/views/detailpage.h"

#include <QJsonObject>

class QLabel;
class QTableView;

namespace velmo::widgets {
class JsonRowModel;
}

namespace velmo::customers {

class CustomerService;
class CustomerLedgerService;

// One customer's statement: every entry of the account with the balance after it, the current
// outstanding, and "Record Receipt" (Alt+R), after which the statement loads again.
class CustomerLedgerView : public widgets::DetailPage {
    Q_OBJECT
public:
    CustomerLedgerView(const QString &customerId, CustomerService *customers, CustomerLedgerService *ledger,
                       QWidget *parent = nullptr);

    widgets::JsonRowModel *model() const { return m_model; }
    const QJsonObject &customer() const { return m_customer; }
    void recordReceipt();

private:
    void present(const QJsonObject &statement);

    QString m_customerId;
    CustomerService *m_customers;
    CustomerLedgerService *m_ledger;
    QJsonObject m_customer;
    QLabel *m_name;
    QLabel *m_outstanding;
    QTableView *m_view;
    widgets::JsonRowModel *m_model;
};

} // namespace velmo::customers
