#pragma once

#include "core/api/apiresult.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTabBar;

namespace velmo::widgets {
class BaseTable;
class ListQueryController;
} // namespace velmo::widgets

namespace velmo::core {
class AuthService;
}

namespace velmo::catalogue {

class ProductService;

// The stock hub's three tabs (app-stock-hub-layout): Stock List, Product List, TNMSC Rates.
class StockHubTabs : public QWidget {
    Q_OBJECT
public:
    enum Tab { StockList, ProductList, TnmscRates };
    explicit StockHubTabs(Tab current, QWidget *parent = nullptr);
    QTabBar *tabBar() const { return m_tabs; }

Q_SIGNALS:
    void navigateRequested(const QString &path);

private:
    QTabBar *m_tabs;
};

// app-all-products: summary cards, the origin toggle and the server-paged product list.
class ProductListView : public QWidget {
    Q_OBJECT
public:
    ProductListView(ProductService *service, core::AuthService *auth, QWidget *parent = nullptr);

    widgets::BaseTable *table() const { return m_table; }
    widgets::ListQueryController *query() const;

Q_SIGNALS:
    void navigateRequested(const QString &path);

private:
    QWidget *statCard(const QString &caption, const QString &note, const char *name, QLabel **value);
    void loadSummary();
    void onLoaded(const core::ApiResult &result);
    void setOnlyMine(bool onlyMine);

    ProductService *m_service;
    core::AuthService *m_auth;
    widgets::BaseTable *m_table = nullptr;
    QPushButton *m_allButton = nullptr;
    QPushButton *m_mineButton = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_mine = nullptr;
    QLabel *m_stock = nullptr;
    QLabel *m_categories = nullptr;
    bool m_mapping = false;
};

} // namespace velmo::catalogue
