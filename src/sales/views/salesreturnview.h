#pragma once

#include "sales/salesreturnform.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace velmo::core {
class ApiRequest;
}
namespace velmo::widgets {
class GenericSelectorDialog;
class ModalAlert;
} // namespace velmo::widgets

namespace velmo::sales {

class SalesReturnService;
class SalesService;

// The return screen (app-create-sales-return): a bill's items with what goes back of each, the
// return's date, status and reason, and the refund. Opened to create ("create"), to edit a saved
// return ("edit") or to look at it ("view").
class SalesReturnView : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Create, Edit, View };
    static constexpr int OpenListAfterSaveMs = 2000;
    static constexpr int BillSearchDelayMs = 500;
    static constexpr int BillPageSize = 5;

    struct Options {
        Mode mode = Mode::Create;
        qint64 returnId = 0;  // edit and view
        qint64 invoiceId = 0; // the query's invoice_id
        qint64 itemId = 0;    // the query's item_id: preselect that item at its full quantity
        qint64 companyId = 0;
        QDate today;
    };

    SalesReturnView(const Options &options, SalesService *sales, SalesReturnService *returns,
                    QWidget *parent = nullptr);

    static Mode modeFromAction(const QString &action, bool hasId);

    const SalesReturnForm &form() const { return m_form; }
    QTableWidget *itemsTable() const { return m_table; }
    QPushButton *saveButton() const { return m_save; }
    QLabel *totalLabel() const { return m_total; }
    QLabel *messageLabel() const { return m_message; }
    widgets::ModalAlert *alert() const { return m_alert; }
    qint64 savedId() const { return m_savedId; }

public Q_SLOTS:
    void loadInvoice(qint64 id);
    void openBillPicker();
    void toggleSelectAll();
    void setLineSelected(int row, bool selected);
    void setLineQuantity(int row, double quantity);
    void save();
    void download();
    void emailReturn();

Q_SIGNALS:
    void navigateRequested(const QString &path);
    void backRequested();
    void invoiceLoaded();
    void saved(qint64 id);

private:
    void loadReturn();
    void fillInvoice();
    void fillLines();
    void refreshLine(int row);
    void refreshFooter();
    void showMessage(const QString &status, const QString &text);
    void showAlert(const QString &status, const QString &title, const QString &text, int seconds = 5);

    Options m_options;
    SalesService *m_sales;
    SalesReturnService *m_returns;
    SalesReturnForm m_form;
    QJsonObject m_savedReturn;
    qint64 m_savedId = 0;
    bool m_updatingTable = false;

    QLabel *m_title;
    QHash<QString, QLabel *> m_invoiceFields;
    QDateEdit *m_date;
    QComboBox *m_status;
    QLineEdit *m_reason;
    QTableWidget *m_table;
    QPushButton *m_selectAll;
    QPushButton *m_loadInvoice;
    QPushButton *m_save;
    QPushButton *m_download;
    QPushButton *m_email;
    QLabel *m_selectedCount;
    QLabel *m_total;
    QLabel *m_message;
    widgets::ModalAlert *m_alert;
    QPointer<core::ApiRequest> m_loading;

    QPointer<widgets::GenericSelectorDialog> m_picker;
};

} // namespace velmo::sales
