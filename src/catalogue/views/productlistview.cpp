/*
 * Builds the product list page: Stock Hub tabs above a BaseTable configured for products, with
 * stat cards and an All/Only Mine toggle placed as the table's top widget. The table fetches pages
 * through ProductService::list. onLoaded maps each returned row with productTableRow, hands the
 * mapped result back to the table with setResult, and fills the total card. A separate summary
 * request fills two other cards. The table's view, edit and correction requests become
 * navigateRequested with the row's id placed in the matching product route.
 */
#include "catalogue/views/productlistview.h"

#include "catalogue/productfields.h"
#include "catalogue/productlist.h"
#include "catalogue/productservice.h"
#include "core/api/apiclient.h"
#include "core/i18n/languageservice.h"
#include "core/session/authservice.h"
#include "core/shell/routes.h"
#include "core/views/theme.h"
#include "core/widgets/views/basetable.h"
#include "core/widgets/views/hubtabs.h"
#include "core/widgets/views/statcards.h"
#include "core/wirejson.h"
#include "reporting/views/reportlauncher.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace velmo::catalogue {

using core::t;
using namespace velmo::widgets;

namespace {
// kView and kManage gate the table's view, edit and create actions; kCorrection is the id of the
// row action matched in actionTriggered.
const QString kView = QStringLiteral("view_products");
const QString kManage = QStringLiteral("manage_products");
const QString kCorrection = QStringLiteral("correction");
} // namespace

namespace {
// Any change of tab opens its page: a click, the arrow keys on the bar, or the window's
// Alt+Left / Alt+Right.
QList<HubTab> stockHubTabs() {
    // StockHubTabs uses its Tab value as an index into this list to find the current path.
    // QList::value gives an empty HubTab for an index outside it.
    return {{core::DASHBOARD_ROUTES::INVENTORY::ROOT, QStringLiteral("Stock List")},
            {core::DASHBOARD_ROUTES::PRODUCTS::ROOT, QStringLiteral("Product List")},
            {core::DASHBOARD_ROUTES::TNMSC::ROOT, QStringLiteral("TNMSC Rates")}};
}
} // namespace

// Builds the tab list twice: once for the tabs and once to look up the current path.
StockHubTabs::StockHubTabs(Tab current, QWidget *parent)
    : HubTabs(stockHubTabs(), stockHubTabs().value(current).path, parent) {
    setObjectName(QStringLiteral("app-stock-hub-layout"));
    tabBar()->setObjectName(QStringLiteral("stockHubTabs"));
}

ProductListView::ProductListView(ProductService *service, core::AuthService *auth, QWidget *parent)
    : QWidget(parent)
    , m_service(service)
    , m_auth(auth) {
    setObjectName(QStringLiteral("app-all-products"));

    BaseTableConfig config;
    config.title = QStringLiteral("Product Catalog");
    config.subtitle =
        QStringLiteral("Medicines and other articles with their packs, schedules and tax details");
    config.eyebrow = QStringLiteral("Stock Hub");
    config.resourceName = QStringLiteral("Product");
    config.resourcePlural = QStringLiteral("Products");
    config.tableColumns = productListColumns();
    config.filterColumns = productListFilters();
    config.pageSize = ProductListPageSize;
    // With no delete button and no inline view or edit, the table's view and edit requests turn
    // into page navigation below.
    config.showDeleteAction = false;
    config.inLineView = false;
    config.inLineEdit = false;
    config.viewPermission = kView;
    config.editPermission = kManage;
    config.createPermission = kManage;
    config.addNavigateTo = core::DASHBOARD_ROUTES::PRODUCTS::ADD;
    // "Report" asks the server for the product report instead of exporting the visible page.
    config.reportAction = [this] { reporting::launchReport(this, QStringLiteral("products")); };
    // Each page request passes the table's query straight to the server list call.
    config.source = [this](const core::ListQuery &query, QObject *owner) {
        return m_service->list(query, owner);
    };
    config.queryOptions = productListQueryOptions();
    // With no AuthService the tenant id passed is 0.
    config.canEditRow = [this](const QJsonObject &row) {
        return canEditProductRow(row, m_auth ? m_auth->getTenantId() : 0);
    };
    // Shown only on rows that canCorrectProductRow accepts; a click comes back through
    // actionTriggered.
    ActionButton correction;
    correction.label = QStringLiteral("Correction");
    correction.action = kCorrection;
    correction.visible = &canCorrectProductRow;
    config.actionButtons = {correction};

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(core::theme::SpaceSm);
    auto *tabs = new StockHubTabs(StockHubTabs::ProductList, this);
    layout->addWidget(tabs);
    connect(tabs, &StockHubTabs::navigateRequested, this, &ProductListView::navigateRequested);
    m_table = new BaseTable(config, this);
    layout->addWidget(m_table, 1);

    // The cards and toggle are parented to the table and handed to it as its top widget.
    auto *top = new QWidget(m_table);
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    // "-" until the server's figures are in: a card never shows 0 for a count it does not have.
    m_cards = new StatCards({{QStringLiteral("statTotalProducts"), QStringLiteral("Total Products"),
                              QStringLiteral("active catalog size")},
                             {QStringLiteral("statMyProducts"), QStringLiteral("My Products"),
                              QStringLiteral("custom catalog size")},
                             {QStringLiteral("statStock"), QStringLiteral("Available Stock"),
                              QStringLiteral("tracked stock batches")},
                             {QStringLiteral("statCategories"), QStringLiteral("Categories"),
                              QStringLiteral("categorized inventory")}},
                            top);
    m_cards->setValueCaption(QStringLiteral("statCategories"), QStringLiteral("Active"));
    topLayout->addWidget(m_cards);

    auto *toggle = new QHBoxLayout;
    m_allButton = new QPushButton(t("All Products"), top);
    m_allButton->setObjectName(QStringLiteral("originAll"));
    m_mineButton = new QPushButton(t("Only Mine"), top);
    m_mineButton->setObjectName(QStringLiteral("originMine"));
    // A QButtonGroup is exclusive by default, so exactly one of All and Only Mine stays checked.
    auto *group = new QButtonGroup(this);
    for (QPushButton *button : {m_allButton, m_mineButton}) {
        button->setCheckable(true);
        button->setProperty("role", QStringLiteral("chip"));
        group->addButton(button);
        toggle->addWidget(button);
    }
    m_allButton->setChecked(true);
    toggle->addStretch();
    topLayout->addLayout(toggle);
    m_table->addTopWidget(top);

    connect(m_allButton, &QPushButton::clicked, this, [this] { setOnlyMine(false); });
    connect(m_mineButton, &QPushButton::clicked, this, [this] { setOnlyMine(true); });
    connect(m_table, &BaseTable::navigateRequested, this, &ProductListView::navigateRequested);
    connect(m_table, &BaseTable::loaded, this, &ProductListView::onLoaded);
    // The row's id is read as an integer and placed in the matching product route.
    connect(m_table, &BaseTable::viewRequested, this, [this](const QJsonObject &row) {
        Q_EMIT navigateRequested(core::routePath(core::DASHBOARD_ROUTES::PRODUCTS::VIEW,
                                                 row.value(QStringLiteral("id")).toInteger()));
    });
    connect(m_table, &BaseTable::editRequested, this, [this](const QJsonObject &row) {
        Q_EMIT navigateRequested(core::routePath(core::DASHBOARD_ROUTES::PRODUCTS::EDIT,
                                                 row.value(QStringLiteral("id")).toInteger()));
    });
    // Only the correction action is handled; any other action id is ignored.
    connect(m_table, &BaseTable::actionTriggered, this,
            [this](const QString &action, const QJsonObject &row) {
                if (action == kCorrection)
                    Q_EMIT navigateRequested(core::routePath(core::DASHBOARD_ROUTES::PRODUCTS::CORRECTION,
                                                             row.value(QStringLiteral("id")).toInteger()));
            });

    // The summary and the first page load together.
    loadSummary();
    // Both requests are asynchronous and neither waits for the other.
    m_table->reload();
}

ListQueryController *ProductListView::query() const {
    return m_table->query();
}

// Checks the buttons explicitly so a call from code also moves the toggle. The fixed "origin"
// filter is "mine" for Only Mine and an empty string for all products.
void ProductListView::setOnlyMine(bool onlyMine) {
    m_allButton->setChecked(!onlyMine);
    m_mineButton->setChecked(onlyMine);
    query()->setFixedFilter(QStringLiteral("origin"), onlyMine ? QStringLiteral("mine") : QString());
}

// Fills only the My Products and Available Stock cards: the total comes from onLoaded, and
// Categories is not set here.
void ProductListView::loadSummary() {
    core::ApiRequest *request = m_service->getSummary(this);
    core::onFinished(request, this, [this, request](const core::ApiResult &result) {
        request->deleteLater();
        // A failed load, or a count missing from the answer, shows "-" rather than 0 products;
        // counts sent as text are read.
        const QJsonObject summary = result.data.toObject();
        const auto count = [&](const char *key) {
            const std::optional<double> value = core::wire::optNumber(summary, QLatin1String(key));
            // The count is truncated to a whole number, so 12.7 shows as "12".
            return result.success() && value ? QString::number(qint64(*value)) : QStringLiteral("-");
        };
        m_cards->setValue(QStringLiteral("statMyProducts"), count("my_products"));
        m_cards->setValue(QStringLiteral("statStock"), count("total_stock_batches"));
    });
}

// On failure the total card gets an empty value rather than 0. A page can arrive as a bare array
// or as an object holding a "data" array, and the mapped rows go back in the same shape.
void ProductListView::onLoaded(const core::ApiResult &result) {
    if (!result.success() || result.data.isNull() || result.data.isUndefined()) {
        m_cards->setValue(QStringLiteral("statTotalProducts"),
                          {}); // the list says why; the card has no count
        return;
    }
    // The rows as the table shows them: derived lines and badges beside the server's fields.
    core::ApiResult mapped = result;
    QJsonArray rows;
    for (const QJsonValue &row : result.list())
        rows.append(productTableRow(row.toObject()));
    if (mapped.data.isArray()) {
        mapped.data = rows;
    } else {
        QJsonObject page = mapped.data.toObject();
        page.insert(QStringLiteral("data"), rows);
        mapped.data = page;
    }
    m_table->setResult(mapped);
    // The total is read from the unmapped result, so mapping the rows cannot change it.
    m_cards->setValue(QStringLiteral("statTotalProducts"), QString::number(result.total()));
}

} // namespace velmo::catalogue
