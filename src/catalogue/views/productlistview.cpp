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
#include "core/wirejson.h"
#include "reporting/views/reportlauncher.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace velmo::catalogue {

using core::t;
using namespace velmo::widgets;

namespace {
const QString kView = QStringLiteral("view_products");
const QString kManage = QStringLiteral("manage_products");
const QString kCorrection = QStringLiteral("correction");
} // namespace

StockHubTabs::StockHubTabs(Tab current, QWidget *parent)
    : QWidget(parent)
    , m_tabs(new QTabBar(this)) {
    setObjectName(QStringLiteral("app-stock-hub-layout"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs->setObjectName(QStringLiteral("stockHubTabs"));
    m_tabs->addTab(t("Stock List"));
    m_tabs->addTab(t("Product List"));
    m_tabs->addTab(t("TNMSC Rates"));
    m_tabs->setCurrentIndex(current);
    m_tabs->setDrawBase(false);
    layout->addWidget(m_tabs);
    layout->addStretch();
    // Any change of tab opens its page: a click, the arrow keys on the bar, or the window's
    // Alt+Left / Alt+Right.
    connect(m_tabs, &QTabBar::currentChanged, this, [this, current](int index) {
        if (index == current || index < 0)
            return;
        const QString paths[] = {core::DASHBOARD_ROUTES::INVENTORY::ROOT,
                                 core::DASHBOARD_ROUTES::PRODUCTS::ROOT, core::DASHBOARD_ROUTES::TNMSC::ROOT};
        Q_EMIT navigateRequested(paths[index]);
    });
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
    config.showDeleteAction = false;
    config.inLineView = false;
    config.inLineEdit = false;
    config.viewPermission = kView;
    config.editPermission = kManage;
    config.createPermission = kManage;
    config.addNavigateTo = core::DASHBOARD_ROUTES::PRODUCTS::ADD;
    // "Report" asks the server for the product report instead of exporting the visible page.
    config.reportAction = [this] { reporting::launchReport(this, QStringLiteral("products")); };
    config.source = [this](const core::ListQuery &query, QObject *owner) {
        return m_service->list(query, owner);
    };
    config.queryOptions = productListQueryOptions();
    config.canEditRow = [this](const QJsonObject &row) {
        return canEditProductRow(row, m_auth ? m_auth->getTenantId() : 0);
    };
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

    auto *top = new QWidget(m_table);
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    auto *cards = new QHBoxLayout;
    cards->setSpacing(core::theme::SpaceMd);
    cards->addWidget(statCard(t("Total Products"), t("active catalog size"), "statTotalProducts", &m_total));
    cards->addWidget(statCard(t("My Products"), t("custom catalog size"), "statMyProducts", &m_mine));
    cards->addWidget(statCard(t("Available Stock"), t("tracked stock batches"), "statStock", &m_stock));
    cards->addWidget(statCard(t("Categories"), t("categorized inventory"), "statCategories", &m_categories));
    m_categories->setText(t("Active"));
    topLayout->addLayout(cards);

    auto *toggle = new QHBoxLayout;
    m_allButton = new QPushButton(t("All Products"), top);
    m_allButton->setObjectName(QStringLiteral("originAll"));
    m_mineButton = new QPushButton(t("Only Mine"), top);
    m_mineButton->setObjectName(QStringLiteral("originMine"));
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
    connect(m_table, &BaseTable::viewRequested, this, [this](const QJsonObject &row) {
        Q_EMIT navigateRequested(core::routePath(core::DASHBOARD_ROUTES::PRODUCTS::VIEW,
                                                 row.value(QStringLiteral("id")).toInteger()));
    });
    connect(m_table, &BaseTable::editRequested, this, [this](const QJsonObject &row) {
        Q_EMIT navigateRequested(core::routePath(core::DASHBOARD_ROUTES::PRODUCTS::EDIT,
                                                 row.value(QStringLiteral("id")).toInteger()));
    });
    connect(m_table, &BaseTable::actionTriggered, this,
            [this](const QString &action, const QJsonObject &row) {
                if (action == kCorrection)
                    Q_EMIT navigateRequested(core::routePath(core::DASHBOARD_ROUTES::PRODUCTS::CORRECTION,
                                                             row.value(QStringLiteral("id")).toInteger()));
            });

    // The summary and the first page load together.
    loadSummary();
    m_table->reload();
}

QWidget *ProductListView::statCard(const QString &caption, const QString &note, const char *name,
                                   QLabel **value) {
    auto *card = new QFrame(this);
    card->setProperty("role", QStringLiteral("card"));
    auto *box = new QVBoxLayout(card);
    box->setContentsMargins(core::theme::SpaceLg, core::theme::SpaceMd, core::theme::SpaceLg,
                            core::theme::SpaceMd);
    auto *label = new QLabel(caption, card);
    label->setProperty("role", QStringLiteral("statLabel"));
    // "-" until the server's figures are in: a card never shows 0 for a count it does not have.
    *value = new QLabel(QStringLiteral("-"), card);
    (*value)->setObjectName(QString::fromLatin1(name));
    (*value)->setProperty("role", QStringLiteral("statValue"));
    auto *hint = new QLabel(note, card);
    hint->setProperty("role", QStringLiteral("muted"));
    box->addWidget(label);
    box->addWidget(*value);
    box->addWidget(hint);
    return card;
}

ListQueryController *ProductListView::query() const {
    return m_table->query();
}

void ProductListView::setOnlyMine(bool onlyMine) {
    m_allButton->setChecked(!onlyMine);
    m_mineButton->setChecked(onlyMine);
    query()->setFixedFilter(QStringLiteral("origin"), onlyMine ? QStringLiteral("mine") : QString());
}

void ProductListView::loadSummary() {
    core::ApiRequest *request = m_service->getSummary(this);
    core::onFinished(request, this, [this, request](const core::ApiResult &result) {
        request->deleteLater();
        // A failed load, or a count missing from the answer, shows "-" rather than 0 products;
        // counts sent as text are read.
        const QJsonObject summary = result.data.toObject();
        const auto count = [&](const char *key) {
            const std::optional<double> value = core::wire::optNumber(summary, QLatin1String(key));
            return result.success() && value ? QString::number(qint64(*value)) : QStringLiteral("-");
        };
        m_mine->setText(count("my_products"));
        m_stock->setText(count("total_stock_batches"));
    });
}

void ProductListView::onLoaded(const core::ApiResult &result) {
    if (!result.success() || result.data.isNull() || result.data.isUndefined()) {
        m_total->setText(QStringLiteral("-")); // the list says why; the card has no count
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
    m_total->setText(QString::number(result.total()));
}

} // namespace velmo::catalogue
