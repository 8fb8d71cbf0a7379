#pragma once

#include "core/api/apiresult.h"
#include "core/widgets/views/hubtabs.h"

#include <QWidget>

class QPushButton;

namespace velmo::widgets {
class BaseTable;
class ListQueryController;
class StatCards;
} // namespace velmo::widgets

namespace velmo::core {
class AuthService;
}

namespace velmo::catalogue {

class ProductService;

// The stock hub's three tabs (app-stock-hub-layout): Stock List, Product List, TNMSC Rates.
class StockHubTabs : public widgets::HubTabs {
    Q_OBJECT
public:
    enum Tab { StockList, ProductList, TnmscRates };
    explicit StockHubTabs(Tab current, QWidget *parent = nullptr);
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
    void loadSummary();
    void onLoaded(const core::ApiResult &result);
    void setOnlyMine(bool onlyMine);

    ProductService *m_service;
    core::AuthService *m_auth;
    widgets::BaseTable *m_table = nullptr;
    QPushButton *m_allButton = nullptr;
    QPushButton *m_mineButton = nullptr;
    widgets::StatCards *m_cards = nullptr;
    bool m_mapping = false;
};

} // namespace velmo::catalogue
