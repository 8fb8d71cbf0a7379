/*
 * The sales history screen: a tab bar over a stack of two server-backed tables, one for bills and
 * one for the audit log, with figure cards above the bills. The sales, pending and due tabs all
 * reuse the bills table and only change its fixed "tab" parameter; the audit tab shows the second
 * table. The figures are fetched separately, using the bills table's filters. Row actions, clicks
 * and the New Sale button never open screens themselves; they only emit navigateRequested with a
 * route for the owner to follow. The constructor ends by loading the bills and the figures.
 */
#include "sales/views/saleshistoryview.h"

#include "core/api/apiclient.h"
#include "core/appservices.h"
#include "core/i18n/languageservice.h"
#include "core/session/authservice.h"
#include "core/shell/routes.h"
#include "core/views/theme.h"
#include "core/widgets/views/basetable.h"
#include "core/widgets/views/modalalert.h"
#include "core/widgets/views/statcards.h"
#include "core/wirejson.h"
#include "reporting/views/reportlauncher.h"
#include "sales/salesdocs.h"
#include "sales/salesdocservices.h"
#include "sales/views/salesdocwidgets.h"

#include <QHBoxLayout>
#include <QHash>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace velmo::sales {

using core::t;
using namespace velmo::widgets;

namespace {

// The same string names the row button and is matched in the actionTriggered handler. Changing one
// side alone would make the button do nothing.
const QString kReturnAction = QStringLiteral("return");
namespace routes = core::DASHBOARD_ROUTES;

// Used by the status columns of both tables. Each call builds a fresh map.
QMap<QString, QString> invoiceColours() {
    return {{QStringLiteral("completed"), QStringLiteral("success")},
            {QStringLiteral("pending"), QStringLiteral("warning")},
            {QStringLiteral("hold"), QStringLiteral("info")},
            {QStringLiteral("cancelled"), QStringLiteral("danger")},
            {QStringLiteral("returned"), QStringLiteral("danger")},
            {QStringLiteral("partially_returned"), QStringLiteral("warning")},
            {QStringLiteral("_default"), QStringLiteral("secondary")}};
}

QMap<QString, QString> paymentColours() {
    return {{QStringLiteral("paid"), QStringLiteral("success")},
            {QStringLiteral("completed"), QStringLiteral("success")},
            {QStringLiteral("unpaid"), QStringLiteral("danger")},
            {QStringLiteral("processing"), QStringLiteral("warning")},
            {QStringLiteral("pending"), QStringLiteral("info")},
            {QStringLiteral("refunded"), QStringLiteral("info")},
            {QStringLiteral("_default"), QStringLiteral("secondary")}};
}

// Small builders for column and filter definitions from Latin-1 literals. The type defaults to
// plain text, or to a text input for filters.
ColumnDef column(const char *key, const char *header, const char *type = "text") {
    ColumnDef c;
    c.key = QString::fromLatin1(key);
    c.header = QString::fromLatin1(header);
    c.type = QString::fromLatin1(type);
    return c;
}

FilterDef filter(const char *key, const char *label, const char *type = "input",
                 QVector<OptionItem> options = {}) {
    FilterDef f;
    f.key = QString::fromLatin1(key);
    f.label = QString::fromLatin1(label);
    f.type = QString::fromLatin1(type);
    f.options = std::move(options);
    return f;
}

} // namespace

// The order must match the tab captions added in the constructor: index 0 to 2 map to the bills
// table, index 3 to the audit table.
const QStringList SalesHistoryView::Tabs{QStringLiteral("sales"), QStringLiteral("pending"),
                                         QStringLiteral("due"), QStringLiteral("audit")};

SalesHistoryView::SalesHistoryView(SalesService *service, QWidget *parent)
    : QWidget(parent)
    , m_service(service) {
    setObjectName(QStringLiteral("app-all-sales"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(core::theme::SpaceSm);

    auto *bar = new QHBoxLayout;
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("salesTabs"));
    for (const char *caption : {"Sales", "Pending Sales", "Due Sales", "Sales Audit"})
        m_tabs->addTab(t(caption));
    m_tabs->setDrawBase(false);
    bar->addWidget(m_tabs);
    bar->addStretch();
    auto *newSale = new QPushButton(t("New Sale (POS)"), this);
    newSale->setObjectName(QStringLiteral("newSale"));
    newSale->setProperty("role", QStringLiteral("primary"));
    bar->addWidget(newSale);
    layout->addLayout(bar);

    // The card object names here are the ones statValue looks up.
    m_statsRow = new widgets::StatCards({{QStringLiteral("statTodaySales"), QStringLiteral("Today Sales"),
                                          QStringLiteral("Current day turnover")},
                                         {QStringLiteral("statTodayProfit"), QStringLiteral("Today Profit"),
                                          QStringLiteral("Estimated net margin")},
                                         {QStringLiteral("statMonthSales"), QStringLiteral("Month Sales"),
                                          QStringLiteral("Monthly accumulation")},
                                         {QStringLiteral("statMonthProfit"), QStringLiteral("Month Profit"),
                                          QStringLiteral("Monthly net margin")}},
                                        this);
    m_stack = new QStackedWidget(this);
    m_sales = makeSalesTable();
    // The figure cards are placed inside the bills table, so they belong to that page of the
    // stack. setTab hides them on the audit page.
    m_sales->addTopWidget(m_statsRow);
    m_audit = makeAuditTable();
    m_stack->addWidget(m_sales);
    m_stack->addWidget(m_audit);
    layout->addWidget(m_stack, 1);

    connect(newSale, &QPushButton::clicked, this,
            [this] { Q_EMIT navigateRequested(QStringLiteral("/pos")); });
    connect(m_tabs, &QTabBar::currentChanged, this, &SalesHistoryView::setTab);
    // The figures follow the bills' filters, not their pages or searches.
    connect(m_sales->query(), &ListQueryController::reloadRequested, this, [this] {
        if (m_sales->query()->lastChange() == ListQueryController::Change::Filters)
            loadStats();
    });
    connect(m_sales, &BaseTable::actionTriggered, this,
            [this](const QString &action, const QJsonObject &row) {
                // The handler checks the row with canReturnSale again instead of relying on the
                // button being hidden. For bill 42 the address ends in
                // "?action=create&invoice_id=42", and the router wiring keeps that query for the
                // return screen.
                if (action == kReturnAction && canReturnSale(row))
                    Q_EMIT navigateRequested(routes::SALES::CREATE_RETURN +
                                             QStringLiteral("?action=create&invoice_id=") +
                                             QString::number(row.value(QStringLiteral("id")).toInteger()));
            });
    connect(m_sales, &BaseTable::viewRequested, this, [this](const QJsonObject &row) {
        Q_EMIT navigateRequested(
            core::routePath(routes::SALES::VIEW_HISTORY, row.value(QStringLiteral("id")).toInteger()));
    });
    // Only the invoice number column is a link, so the column name is ignored and any link click
    // opens the bill.
    connect(m_sales, &BaseTable::cellLinkClicked, this, [this](const QJsonObject &row, const QString &) {
        Q_EMIT navigateRequested(
            core::routePath(routes::SALES::VIEW_HISTORY, row.value(QStringLiteral("id")).toInteger()));
    });
    // The first load always fetches the figures, since the view starts on the sales tab.
    reload(true);
}

void SalesHistoryView::connectTable(BaseTable *table) {
    connect(table, &BaseTable::navigateRequested, this, &SalesHistoryView::navigateRequested);
    // The lambda captures the table rather than this, so the alert shows on the table whose load
    // failed.
    connect(table, &BaseTable::loaded, this, [table](const core::ApiResult &result) {
        if (result.success())
            return;
        // The list keeps its rows; the alert says what went wrong in the server's words.
        AlertRecord alert;
        alert.status = QStringLiteral("error");
        alert.title = t("Failed to load sales history");
        alert.description = docs::failureText(result);
        // The alert closes itself after five seconds.
        alert.autoDismissSeconds = 5;
        table->alert()->showAlert(alert);
    });
}

BaseTable *SalesHistoryView::makeSalesTable() {
    BaseTableConfig config;
    config.title = QStringLiteral("Sales History");
    config.subtitle = QStringLiteral("Manage sales history, pending bills, dues, and audit logs");
    config.eyebrow = QStringLiteral("Retail Sales");
    config.resourceName = QStringLiteral("Sale");
    config.resourcePlural = QStringLiteral("sales history");
    ColumnDef invoice = column("invoice_no", "Invoice No", "link");
    ColumnDef status = column("invoice_status", "Inv Status", "status-chip");
    status.colours = invoiceColours();
    ColumnDef payment = column("payment_status", "Pay.Status", "status-chip");
    payment.colours = paymentColours();
    config.tableColumns = {invoice,
                           column("invoice_date", "Inv Date", "date"),
                           column("customer_name", "Customer Name"),
                           column("created_by_name", "Cashier"),
                           column("subtotal", "Subtotal", "currency"),
                           column("discount", "Discount", "currency"),
                           column("taxable_amount", "Taxable", "currency"),
                           column("net_amount", "Net Amount", "currency"),
                           column("payment_mode", "Payment Mode"),
                           status,
                           payment};
    // The counter filter offers "All", with an empty value, plus the session's own counter. That
    // counter is added only when the auth service exists and the counter id is positive.
    QVector<OptionItem> counters{OptionItem(t("All"), QString())};
    if (core::services().auth) {
        const QJsonObject counter = core::services().auth->getCounter();
        const qint64 id = counter.value(QStringLiteral("id")).toInteger();
        if (id > 0)
            counters.append(
                OptionItem(counter.value(QStringLiteral("name")).toString(), QString::number(id)));
    }
    // The first four sit in the filter bar (the dates are the narrow ones), the rest in the
    // advanced filters.
    config.filterColumns = {
        filter("invoice_no", "Invoice No"),
        filter("customer_name", "Customer Name"),
        filter("invoice_date_from", "From Date", "date"),
        filter("invoice_date_to", "To Date", "date"),
        filter("doctor_name", "Doctor Name"),
        filter("created_by_name", "Cashier"),
        filter("terminal_id", "Counter", "dropdown", counters),
        filter("payment_status", "Payment Status", "dropdown",
               {OptionItem(t("All"), QString()), OptionItem(t("Paid"), QStringLiteral("paid")),
                OptionItem(t("Unpaid"), QStringLiteral("unpaid")),
                OptionItem(t("Pending"), QStringLiteral("pending")),
                OptionItem(t("Refunded"), QStringLiteral("refunded"))})};
    config.pageSize = 10;
    config.inLineView = false;
    config.inLineEdit = false;
    config.showAddButton = false;
    // A bill is only deactivated from its own page, behind the administrator PIN.
    config.showEditAction = false;
    config.showDeleteAction = false;
    config.viewPermission = QStringLiteral("view_sales_invoices");
    ActionButton correct;
    correct.label = QStringLiteral("Correct/Return Sale");
    correct.action = kReturnAction;
    // The same function decides, row by row, whether the button is shown.
    correct.visible = &canReturnSale;
    config.actionButtons = {correct};
    config.reportAction = [this] { reporting::launchReport(this, QStringLiteral("sales_invoices")); };
    // The list call gets the table's current query and an owner object supplied by the table.
    config.source = [this](const core::ListQuery &query, QObject *owner) {
        return m_service->list(query, owner);
    };
    config.queryOptions =
        salesListQueryOptions({QStringLiteral("invoice_no"), QStringLiteral("customer_name"),
                               QStringLiteral("doctor_name"), QStringLiteral("created_by_name")});
    // This starting value is replaced by setTab through setFixedParam whenever one of the first
    // three tabs is chosen.
    config.queryOptions.fixedParams.insert(QStringLiteral("tab"), QStringLiteral("sales"));
    auto *table = new BaseTable(config, this);
    table->setObjectName(QStringLiteral("salesTable"));
    connectTable(table);
    return table;
}

BaseTable *SalesHistoryView::makeAuditTable() {
    BaseTableConfig config;
    config.title = QStringLiteral("Sales Audit");
    config.subtitle = QStringLiteral("Manage sales history, pending bills, dues, and audit logs");
    config.eyebrow = QStringLiteral("Retail Sales");
    config.resourceName = QStringLiteral("Sale");
    config.resourcePlural = QStringLiteral("sales history");
    ColumnDef action = column("action", "Action", "status-chip");
    action.colours = {{QStringLiteral("created"), QStringLiteral("success")},
                      {QStringLiteral("updated"), QStringLiteral("warning")},
                      {QStringLiteral("deleted"), QStringLiteral("danger")}};
    ColumnDef status = column("invoice_status", "Bill Status", "status-chip");
    status.colours = invoiceColours();
    config.tableColumns = {column("created_at", "Date/Time", "datetime"), column("invoice_no", "Invoice No"),
                           column("user_name", "Modified By"), action, status};
    config.filterColumns = {
        filter("user_name", "Modified By"),
        filter("action", "Action", "dropdown",
               {OptionItem(t("All"), QString()), OptionItem(t("Created"), QStringLiteral("created")),
                OptionItem(t("Updated"), QStringLiteral("updated")),
                OptionItem(t("Deleted"), QStringLiteral("deleted"))}),
        filter("invoice_date_from", "From Date", "date"), filter("invoice_date_to", "To Date", "date")};
    config.pageSize = 10;
    // The audit log has no row actions, no add button and no figure cards.
    config.showActions = false;
    config.showAddButton = false;
    config.source = [this](const core::ListQuery &query, QObject *owner) {
        return m_service->list(query, owner);
    };
    config.queryOptions = salesListQueryOptions({QStringLiteral("user_name")});
    // The same service call serves the audit log. Only the fixed "tab" parameter tells the server
    // which list to send.
    config.queryOptions.fixedParams.insert(QStringLiteral("tab"), QStringLiteral("audit"));
    auto *table = new BaseTable(config, this);
    table->setObjectName(QStringLiteral("salesAuditTable"));
    connectTable(table);
    return table;
}

BaseTable *SalesHistoryView::currentTable() const {
    // Any tab other than "audit" shows the bills table.
    return m_tab == QLatin1String("audit") ? m_audit : m_sales;
}

QLabel *SalesHistoryView::statValue(const QString &key) const {
    // Maps the keys of the figures reply to the object names of the stat cards.
    static const QHash<QString, QString> cards = {
        {QStringLiteral("today_sales"), QStringLiteral("statTodaySales")},
        {QStringLiteral("today_profit"), QStringLiteral("statTodayProfit")},
        {QStringLiteral("month_sales"), QStringLiteral("statMonthSales")},
        {QStringLiteral("month_profit"), QStringLiteral("statMonthProfit")}};
    return m_statsRow->value(cards.value(key));
}

void SalesHistoryView::setTab(int index) {
    // Out-of-range indexes are ignored, such as the -1 a tab bar reports when it has no current
    // tab.
    if (index < 0 || index >= Tabs.size())
        return;
    if (m_tabs->currentIndex() != index) {
        m_tabs->setCurrentIndex(index); // comes back here through currentChanged
        return;
    }
    // From here on, the tab bar and the index agree.
    m_tab = Tabs.at(index);
    BaseTable *table = currentTable();
    // A new tab starts without filters or search, at page 1, in one load.
    {
        // The blocker keeps clearFilters from starting a load of its own. It goes out of scope
        // before the single load below, so that load's signals still get through.
        const QSignalBlocker quiet(table->query());
        table->clearFilters();
    }
    m_stack->setCurrentWidget(table);
    // The figure cards show on the three bill tabs and are hidden on the audit tab.
    m_statsRow->setVisible(table == m_sales);
    if (table == m_sales)
        table->query()->setFixedParam(QStringLiteral("tab"), m_tab); // reloads, with the figures
    else
        table->reload();
}

void SalesHistoryView::refresh() {
    // The audit tab reloads without figures, because its cards are hidden.
    reload(m_tab != QLatin1String("audit"));
}

ListQueryController *SalesHistoryView::query() const {
    return currentTable()->query();
}

void SalesHistoryView::reload(bool withStats) {
    currentTable()->reload();
    if (withStats)
        loadStats();
}

void SalesHistoryView::loadStats() {
    // The earlier request, if still alive, is freed before a new one starts. Once that request has
    // been freed through deleteLater, the QPointer is null and the delete does nothing.
    delete m_statsRequest;
    // The figures use the bills table's filters even when called from another tab, but never its
    // page or search.
    core::ApiRequest *request = m_service->getSalesStats(m_sales->query()->query().filters, this);
    m_statsRequest = request;
    core::onFinished(request, this, [this, request](const core::ApiResult &result) {
        // The request is freed only after this callback has run.
        request->deleteLater();
        const QJsonObject stats = result.data.toObject();
        for (const char *key : {"today_sales", "today_profit", "month_sales", "month_profit"}) {
            // A failed load, or a figure that is missing or unreadable, leaves its card empty rather
            // than showing ₹0.00 as if nothing was sold. Figures sent as text ("1234.50") count.
            const auto amount = core::wire::optNumber(stats.value(QLatin1String(key)));
            statValue(QString::fromLatin1(key))
                ->setText(result.success() && amount ? docs::rupees(*amount) : QStringLiteral("-"));
        }
    });
}

} // namespace velmo::sales
