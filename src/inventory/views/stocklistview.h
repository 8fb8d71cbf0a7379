#pragma once

#include "inventory/stocklistcontroller.h"

#include <QWidget>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace velmo::core {
class AuthService;
}

namespace velmo::widgets {
class BaseTable;
class StatCards;
} // namespace velmo::widgets

namespace velmo::inventory {

class InventoryService;

// app-all-stocks: the stock hub's stock list. Summary cards, the batch or product view, the
// filter bar and the server-paged table of stock rows; the product name opens the product.
class StockListView : public QWidget {
    Q_OBJECT
public:
    StockListView(InventoryService *service, core::AuthService *auth, QWidget *parent = nullptr);

    widgets::BaseTable *table() const { return m_table; }
    StockListController *controller() const { return m_controller; }
    QMenu *reportMenu() const { return m_reportMenu; }
    QMenu *addStockMenu() const { return m_addMenu; }

    // The route the list lives on; "Add Stock" comes back here.
    static QString routePath();

public Q_SLOTS:
    void openRow(const QJsonObject &row);
    void exportReport(const QString &type);

Q_SIGNALS:
    void navigateRequested(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitColumns();
    QWidget *buildCards();
    QWidget *buildToolbar();
    void addHeaderButtons();
    void showPage();
    void showFailure(StockListController::LoadKind kind, const QString &message);
    void setMode(StockListController::ViewMode mode);
    void navigateWithReturn(const QString &path);

    InventoryService *m_service;
    core::AuthService *m_auth;
    StockListController *m_controller;
    widgets::BaseTable *m_table = nullptr;
    widgets::StatCards *m_cards = nullptr;
    QPushButton *m_batchesButton = nullptr;
    QPushButton *m_productsButton = nullptr;
    QLineEdit *m_productName = nullptr;
    QLineEdit *m_generic = nullptr;
    QLineEdit *m_manufacturer = nullptr;
    QComboBox *m_schedule = nullptr;
    QDateEdit *m_expiry = nullptr;
    QMenu *m_reportMenu = nullptr;
    QAction *m_batchReport = nullptr;
    QAction *m_productReport = nullptr;
    QMenu *m_addMenu = nullptr;
    bool m_clearing = false;
};

} // namespace velmo::inventory
