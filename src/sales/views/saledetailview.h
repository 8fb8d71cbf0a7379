#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;

namespace velmo::core {
class ApiRequest;
}
namespace velmo::widgets {
class DetailPage;
class ModalAlert;
class StatusChip;
} // namespace velmo::widgets

namespace velmo::sales {

class AdminPinService;
class SalesService;

// "Sales Invoice Details" (app-view-sales-history): one saved bill with its customer, its items,
// what was paid, and the actions on it: reprint, PDF through the print dialog, returns, sharing,
// and deactivation behind the administrator PIN.
class SaleDetailView : public QWidget {
    Q_OBJECT
public:
    static constexpr int BackAfterDeactivateMs = 2500;

    SaleDetailView(qint64 id, SalesService *sales, AdminPinService *pins, QWidget *parent = nullptr);

    const QJsonObject &sale() const { return m_sale; }
    QTableWidget *itemsTable() const { return m_items; }
    widgets::ModalAlert *alert() const { return m_alert; }
    QLabel *field(const QString &name) const;

public Q_SLOTS:
    void load();
    void reprint();
    void downloadPdf();
    void returnSale();
    void returnItem(qint64 itemId);
    void sendWhatsApp();
    void sendEmail();
    void deactivate();

Q_SIGNALS:
    void navigateRequested(const QString &path);
    void backRequested();
    void loaded();

private:
    void display(const QJsonObject &sale);
    void showAlert(const QString &status, const QString &title, const QString &description, int seconds = 5);
    void removeBill(const QString &pinToken);

    qint64 m_id;
    SalesService *m_sales;
    AdminPinService *m_pins;
    QJsonObject m_sale;
    QHash<QString, QLabel *> m_fields;
    QLabel *m_title = nullptr;
    widgets::StatusChip *m_status = nullptr;
    widgets::DetailPage *m_page = nullptr;
    QTableWidget *m_items = nullptr;
    QList<QPushButton *> m_actions;
    widgets::ModalAlert *m_alert;
};

// Reprints a saved bill through the invoice print host in the counter's configured format.
void reprintSavedSale(QWidget *parent, const QJsonObject &sale);

} // namespace velmo::sales
