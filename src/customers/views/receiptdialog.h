#pragma once

#include "customers/receiptallocation.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace velmo::core {
class ApiRequest;
}

namespace velmo::customers {

class CustomerService;
class CustomerLedgerService;

// Records money a customer paid in and shares it over the customer's open bills: oldest first as the
// amount is typed (or on "Smart FIFO Allocate"), then by hand per bill. Money beyond what is owed is
// recorded only once the user confirms it as an advance. The dialog sends one key with every attempt,
// so a save repeated after a lost answer finds the receipt the first one made.
class ReceiptDialog : public QDialog {
    Q_OBJECT
public:
    ReceiptDialog(const QVariant &customerId, const QString &customerName, CustomerService *customers,
                  CustomerLedgerService *ledger, QWidget *parent = nullptr);

    const QVector<OpenBill> &bills() const { return m_bills; }
    QTableWidget *table() const { return m_table; }
    bool loaded() const { return m_loaded; }

Q_SIGNALS:
    // The server kept the receipt (its record).
    void recorded(const QJsonObject &receipt);

private:
    void load();
    void totalChanged();
    void fifo();
    void showBills();
    void showTotals();
    void save();
    void send(bool allowAdvance);
    void showError(const QString &text);

    QVariant m_customerId;
    CustomerService *m_customers;
    CustomerLedgerService *m_ledger;
    QVector<OpenBill> m_bills;
    bool m_loaded = false;
    bool m_busy = false;
    bool m_filling = false;
    QString m_key;
    QLineEdit *m_amount;
    QComboBox *m_type;
    QLineEdit *m_notes;
    QTableWidget *m_table;
    QLabel *m_allocated;
    QLabel *m_unallocated;
    QLabel *m_error;
    QPushButton *m_save;
    QPointer<core::ApiRequest> m_pending;
};

} // namespace velmo::customers
