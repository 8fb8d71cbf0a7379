/*
 * Builds the stock list screen around a server-paged BaseTable, with stat cards and a filter bar
 * above it and refresh, report and add buttons in its header. A StockListController fetches pages
 * through InventoryService::list. The controller's loadStarted, pageLoaded, rowsChanged and
 * loadFailed signals drive the spinner, showPage and showFailure. Filter widgets push each change
 * into the controller's query, and m_clearing holds those pushes back while Clear resets them. One
 * StockCellDelegate per column draws stacked facts, and fitColumns re-splits the width on viewport
 * resize, on each shown page and on a mode switch. The product link, Enter and F2 reach this view
 * through openRow and the table's edit.
 */
#include "inventory/views/stocklistview.h"

#include "catalogue/views/productlistview.h"
#include "core/api/apiclient.h"
#include "core/appservices.h"
#include "core/clock.h"
#include "core/i18n/languageservice.h"
#include "core/session/authservice.h"
#include "core/shell/permissions.h"
#include "core/shell/routes.h"
#include "core/views/theme.h"
#include "core/widgets/jsonrowmodel.h"
#include "core/widgets/views/basetable.h"
#include "core/widgets/views/dialogseams.h"
#include "core/widgets/views/liststate.h"
#include "core/widgets/views/loadingspinner.h"
#include "core/widgets/views/modalalert.h"
#include "core/widgets/views/pageheader.h"
#include "core/widgets/views/statcards.h"
#include "core/widgets/withloadingandalert.h"
#include "inventory/inventoryservice.h"
#include "inventory/views/stockcelldelegate.h"
#include "reporting/views/reportlauncher.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHeaderView>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QTableView>
#include <QUrl>

// Failed report exports and failed CSV file writes are logged under this category.
Q_LOGGING_CATEGORY(lcStockList, "velmo.inventory.stocklist")

namespace velmo::inventory {

using core::t;
using namespace velmo::widgets;

namespace {

// Means "no expiry filter". It is also the date edit's minimum date, so the edit shows its special
// text for it, and the filter sends an empty string for it.
const QDate kNoDate(1900, 1, 1);

// These indexes must follow the order of stockColumns and of the cell list in the constructor.
// Delegates, hidden state and widths are all set by these numbers.
enum Column { ProductColumn, BatchColumn, PackColumn, QuantityColumn, PriceColumn, TaxColumn };

// Uses the registered service clock when there is one, otherwise the system clock. It converts to
// local time before taking the date, so an export file is named after the local day.
QDate today() {
    const core::Clock *clock =
        core::services().clock ? core::services().clock : core::SystemClock::instance();
    return clock->now().toLocalTime().date();
}

// Only the key and the header are set. Every other ColumnDef field keeps its default.
ColumnDef column(const char *key, const QString &header) {
    ColumnDef c;
    c.key = QString::fromLatin1(key);
    c.header = header;
    return c;
}

// The price header depends on the mode: "PTR Info" when wholesale, "MRP Info" otherwise. The
// entries run in Column order.
QVector<ColumnDef> stockColumns(bool wholesale) {
    return {column("product_name", QStringLiteral("Product Details")),
            column("batch_no", QStringLiteral("Batch Info")),
            column("pack_size_text", QStringLiteral("Pack Info")),
            column("quantity_text", QStringLiteral("Quantity Info")),
            column("price_text", wholesale ? QStringLiteral("PTR Info") : QStringLiteral("MRP Info")),
            column("gst_info", QStringLiteral("Tax Details"))};
}

// A null caption gives an empty label, which the delegate draws as a line without a caption. A
// non-null caption is translated here, once, when the delegate is built.
StockCellLine line(const char *label, const char *field) {
    return {label ? t(QString::fromUtf8(label)) : QString(), QString::fromLatin1(field)};
}

// Enter opens the product of the current row, F2 edits its reorder level. Installed after the
// table's own key handling, so it sees the keys first.
class StockRowKeys : public QObject {
public:
    // Parented to the table, so the filter is destroyed with it.
    StockRowKeys(StockListView *view, QTableView *table)
        : QObject(table)
        , m_view(view)
        , m_table(table) {}
    // Anything other than a key press goes to the base filter untouched. With no current cell the
    // key is not consumed, so the table still handles it.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const int key = static_cast<QKeyEvent *>(event)->key();
        const QModelIndex current = m_table->currentIndex();
        if (!current.isValid())
            return false;
        // The whole row record comes from RowRole, not just the text of the cell.
        const QJsonObject row = current.data(JsonRowModel::RowRole).toJsonObject();
        // Returning true consumes the key, so the table does not also act on Enter or F2.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_view->openRow(row);
            return true;
        }
        if (key == Qt::Key_F2) {
            // Starts the table's own row edit, the reorder level form built by getEditFormFields.
            m_view->table()->editRow(row);
            return true;
        }
        return false;
    }

private:
    StockListView *m_view;
    QTableView *m_table;
};

} // namespace

// Percent-encoded and passed as returnUrl by navigateWithReturn, so the add-stock screens can come
// back here.
QString StockListView::routePath() {
    return core::DASHBOARD_ROUTES::INVENTORY::ALL;
}

// The controller gets a lambda rather than the service, and every list request goes through
// InventoryService::list with the controller as the query source.
StockListView::StockListView(InventoryService *service, core::AuthService *auth, QWidget *parent)
    : QWidget(parent)
    , m_service(service)
    , m_auth(auth)
    , m_controller(new StockListController(
          [service](const core::ListQuery &query, QObject *owner) { return service->list(query, owner); },
          this)) {
    setObjectName(QStringLiteral("app-all-stocks"));
    // A null auth service counts as not wholesale. The flag picks the price header and is handed
    // to the controller before the first load.
    const bool wholesale = auth && auth->getOperationMode() == QLatin1String("wholesale");
    m_controller->setWholesaleMode(wholesale);

    BaseTableConfig config;
    config.title = QStringLiteral("Stock List");
    config.subtitle = QStringLiteral("Monitor quantity, value, and risk concentration across current stock");
    config.eyebrow = QStringLiteral("Stock Hub");
    config.resourceName = QStringLiteral("Reorder Level");
    config.tableColumns = stockColumns(wholesale);
    // Paging happens on the server. The table's page changes are forwarded to the controller below
    // rather than being sliced locally.
    config.backendPagination = true;
    config.dbQuery = true;
    config.pageSize = StockListController::PageSize;
    config.pageSizes = {25, 50, 100, 200};
    // The header's buttons are the list's own menus; the table offers only the reorder level edit.
    config.showAddButton = false;
    config.showExport = false;
    config.showRefresh = false;
    config.showViewAction = false;
    config.showDeleteAction = false;
    config.editTitle = QStringLiteral("Edit Reorder Level");
    config.editPermission = core::PERMISSIONS::UPDATE_STOCK_LIST;
    config.viewPermission = core::PERMISSIONS::VIEW_STOCK_LIST;
    // Of the three fields, only reorder_level can be edited. The product name and current quantity
    // are shown disabled for context.
    config.getEditFormFields = [](const QJsonObject &row) {
        FieldDef name;
        name.name = QStringLiteral("product_name");
        name.label = QStringLiteral("Product Name");
        name.value = row.value(QStringLiteral("product_name"));
        name.disabled = true;
        FieldDef level;
        level.name = QStringLiteral("reorder_level");
        level.label = QStringLiteral("Reorder Level");
        level.type = QStringLiteral("number");
        level.value = row.value(QStringLiteral("reorder_level"));
        level.required = true;
        // An empty string means the value passes. For example, -1 gives the error message, while 0
        // or 12 pass.
        level.check = [](const QJsonValue &value) {
            return value.toDouble() < 0 ? QStringLiteral("Reorder level cannot be below 0.") : QString();
        };
        FieldDef quantity;
        quantity.name = QStringLiteral("current_quantity");
        quantity.label = QStringLiteral("Total Quantity");
        quantity.type = QStringLiteral("number");
        quantity.value = row.value(QStringLiteral("current_quantity"));
        quantity.disabled = true;
        return QVector<FieldDef>{name, level, quantity};
    };
    // The row id is converted to a QVariant, and the form values go to updateStockList unchanged.
    config.updateItem = [this](const QJsonValue &id, const QJsonObject &values, QObject *owner) {
        return m_service->updateStockList(id.toVariant(), values, owner);
    };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(core::theme::SpaceSm);
    // The hub tabs sit above the table, and their navigation requests are forwarded as this view's
    // own signal.
    auto *tabs = new catalogue::StockHubTabs(catalogue::StockHubTabs::StockList, this);
    layout->addWidget(tabs);
    connect(tabs, &catalogue::StockHubTabs::navigateRequested, this, &StockListView::navigateRequested);
    m_table = new BaseTable(config, this);
    layout->addWidget(m_table, 1);

    // The cards and the toolbar share one container, placed above the table. It must be built
    // after m_table, because it is parented to it.
    auto *top = new QWidget(m_table);
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(core::theme::SpaceMd);
    topLayout->addWidget(buildCards());
    topLayout->addWidget(buildToolbar());
    m_table->addTopWidget(top);
    // This must run after the table exists, because it adds to m_table->header(). It also creates
    // the menus and report actions that setMode and the shortcuts use.
    addHeaderButtons();

    // Each column stacks its facts; the product column gets the room that is left.
    QTableView *view = m_table->view();
    // The index in this list is the column index. The product cell draws the name link first, then
    // the generic name without a caption and the manufacturer, so it also has three lines.
    const QVector<QPair<StockCellDelegate::Kind, QVector<StockCellLine>>> cells = {
        {StockCellDelegate::Kind::Product, {line(nullptr, "generic_name"), line("MFR", "manufacturer")}},
        {StockCellDelegate::Kind::Lines,
         {line("Batch", "batch_no"), line("EXP", "expiry_date"), line("Loc", "rack_info")}},
        {StockCellDelegate::Kind::Lines, {line("Pack", "pack_size_text"), line("Base Unit", "pack_info")}},
        {StockCellDelegate::Kind::Lines, {line("Qty", "quantity_text"), line("Opening", "opening_text")}},
        {StockCellDelegate::Kind::Lines, {line("Price", "price_text"), line("Cost", "purchase_price_info")}},
        {StockCellDelegate::Kind::Lines, {line("GST", "gst_info"), line("HSN", "hsn_code")}},
    };
    for (int c = 0; c < cells.size(); ++c) {
        auto *delegate = new StockCellDelegate(cells.at(c).first, cells.at(c).second, view);
        view->setItemDelegateForColumn(c, delegate);
        // Only the product column's link opens a product. The other delegates' signals are left
        // unconnected.
        if (c == ProductColumn)
            connect(delegate, &StockCellDelegate::linkActivated, this, [this](const QModelIndex &index) {
                openRow(index.data(JsonRowModel::RowRole).toJsonObject());
            });
    }
    // Three lines is the most any cell draws (the product cell, or Batch/EXP/Loc), so each row
    // fits its tallest cell.
    view->verticalHeader()->setDefaultSectionSize(StockCellDelegate::rowHeight(view->font(), 3));
    // Interactive mode lets fitColumns set widths and lets the user drag them.
    for (int c = ProductColumn; c <= TaxColumn; ++c)
        view->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Interactive);
    // Viewport resizes reach eventFilter, which refits the columns.
    view->viewport()->installEventFilter(this);
    view->installEventFilter(new StockRowKeys(this, view));

    // Each new request gets the shared spinner and loading alert handling, and the table is marked
    // as loading until a page or a failure replaces it.
    connect(m_controller, &StockListController::loadStarted, this, [this](core::ApiRequest *request) {
        LoadingSpinner::ensureFor(this);
        withLoadingAndAlert(request, this, BusyState::instance(), {}, LoadingAlertOptions{});
        showListLoading(m_table);
    });
    // A new page and a local change to the rows both re-render the cards and the table through the
    // same path.
    connect(m_controller, &StockListController::pageLoaded, this, &StockListView::showPage);
    connect(m_controller, &StockListController::rowsChanged, this, &StockListView::showPage);
    connect(m_controller, &StockListController::loadFailed, this, &StockListView::showFailure);
    // Page number changes in the table become controller page loads, because paging is done on the
    // server.
    connect(m_table, &BaseTable::pageChanged, m_controller, &StockListController::setPage);
    // A saved reorder level shows on the list at once.
    connect(m_table, &BaseTable::changed, m_controller, &StockListController::load);

    // With WidgetWithChildrenShortcut, a shortcut only fires while focus is inside this view, so
    // other screens' Alt keys are not caught.
    auto shortcut = [this](QKeyCombination keys, auto slot) {
        auto *s = new QShortcut(QKeySequence(keys), this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, slot);
    };
    shortcut(Qt::ALT | Qt::Key_Z, [this] { m_controller->load(); });
    // The button is found by the object name set in addHeaderButtons. If it is missing, the
    // shortcut does nothing.
    shortcut(Qt::ALT | Qt::Key_X, [this] {
        if (auto *button = findChild<QPushButton *>(QStringLiteral("stockReport")))
            m_reportMenu->popup(button->mapToGlobal(button->rect().bottomLeft()));
    });
    shortcut(Qt::ALT | Qt::Key_N, [this] {
        if (auto *button = findChild<QPushButton *>(QStringLiteral("addStock")))
            m_addMenu->popup(button->mapToGlobal(button->rect().bottomLeft()));
    });

    // The first load comes last, after every signal is connected, so its loadStarted and
    // pageLoaded reach the handlers above.
    m_controller->load();
}

// The card keys given here are the ones showPage passes to setValue, so the two must match.
QWidget *StockListView::buildCards() {
    m_cards = new StatCards({{QStringLiteral("kpiTotalStockWorth"), QStringLiteral("Total Stock Worth"),
                              QStringLiteral("based on purchase cost")},
                             {QStringLiteral("kpiPotentialMargin"), QStringLiteral("Potential Margin"),
                              QStringLiteral("profit from current stock")},
                             {QStringLiteral("kpiNearExpiryWorth"), QStringLiteral("Near Expiry Worth"),
                              QStringLiteral("expiring within 90 days")},
                             {QStringLiteral("kpiLowStockItems"), QStringLiteral("Low Stock Items"),
                              QStringLiteral("qty <= 10 in stock")}},
                            this);
    return m_cards;
}

QWidget *StockListView::buildToolbar() {
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("stockFilterBar"));
    bar->setProperty("role", QStringLiteral("card"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(core::theme::SpaceMd, core::theme::SpaceSm, core::theme::SpaceMd,
                            core::theme::SpaceSm);
    row->setSpacing(core::theme::SpaceSm);

    // The view toggle: every batch, or one row per product with its quantities summed.
    m_batchesButton = new QPushButton(t("Batches"), bar);
    m_batchesButton->setObjectName(QStringLiteral("viewBatches"));
    m_productsButton = new QPushButton(t("Products"), bar);
    m_productsButton->setObjectName(QStringLiteral("viewProducts"));
    // A QButtonGroup is exclusive by default, so at most one of the two chips stays checked.
    auto *group = new QButtonGroup(bar);
    for (QPushButton *button : {m_batchesButton, m_productsButton}) {
        button->setCheckable(true);
        button->setAutoDefault(false);
        button->setProperty("role", QStringLiteral("chip"));
        group->addButton(button);
        row->addWidget(button);
    }
    m_batchesButton->setChecked(true);
    connect(m_batchesButton, &QPushButton::clicked, this,
            [this] { setMode(StockListController::ViewMode::Batches); });
    connect(m_productsButton, &QPushButton::clicked, this,
            [this] { setMode(StockListController::ViewMode::Products); });
    row->addSpacing(core::theme::SpaceLg);

    auto *label = new QLabel(t("Filter"), bar);
    label->setStyleSheet(QStringLiteral("font-weight: 600;"));
    row->addWidget(label);
    // Each text box filters on its own field as soon as its text changes. The object name becomes
    // filter_<field>, for example filter_manufacturer.
    auto text = [this, bar, row](const char *key, const char *caption) {
        auto *edit = new QLineEdit(bar);
        edit->setObjectName(QStringLiteral("filter_") + QString::fromLatin1(key));
        edit->setPlaceholderText(t(QString::fromUtf8(caption)));
        edit->setClearButtonEnabled(true);
        edit->setMinimumWidth(120);
        const QString field = QString::fromLatin1(key);
        connect(edit, &QLineEdit::textChanged, this, [this, field](const QString &value) {
            // While Clear resets the boxes, each box's own filter call is skipped in favour of the
            // single clearFilters call.
            if (!m_clearing)
                m_controller->query()->applyFilter(value, field);
        });
        row->addWidget(edit, 1);
        return edit;
    };
    m_productName = text("product_name", "Product Name");
    m_generic = text("generic_name", "Salt/Generic");
    m_manufacturer = text("manufacturer", "Mfg");

    m_schedule = new QComboBox(bar);
    m_schedule->setObjectName(QStringLiteral("filter_drug_schedule"));
    // The first entry carries empty data, which sends an empty filter value, meaning any schedule.
    m_schedule->addItem(t("Sched"), QString());
    // For these entries the display text and the filter value are the same string.
    for (const char *schedule : {"NONE", "OTC", "H", "H1", "X", "G"})
        m_schedule->addItem(QString::fromLatin1(schedule), QString::fromLatin1(schedule));
    connect(m_schedule, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_clearing)
            m_controller->query()->applyFilter(m_schedule->itemData(index).toString(),
                                               QStringLiteral("drug_schedule"));
    });
    row->addWidget(m_schedule);

    m_expiry = new QDateEdit(bar);
    m_expiry->setObjectName(QStringLiteral("filter_expiry_date"));
    m_expiry->setCalendarPopup(true);
    m_expiry->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // The minimum date is also the sentinel, so the special value text "Expiry Date" appears while
    // no date is chosen.
    m_expiry->setMinimumDate(kNoDate);
    m_expiry->setSpecialValueText(t("Expiry Date"));
    m_expiry->setDate(kNoDate);
    // The sentinel sends an empty value. Any other date is sent as ISO text (yyyy-MM-dd).
    connect(m_expiry, &QDateEdit::userDateChanged, this, [this](const QDate &value) {
        if (!m_clearing)
            m_controller->query()->applyFilter(value == kNoDate ? QString() : value.toString(Qt::ISODate),
                                               QStringLiteral("expiry_date"));
    });
    row->addWidget(m_expiry);

    auto *clear = new QPushButton(t("Clear"), bar);
    clear->setObjectName(QStringLiteral("clearFilters"));
    clear->setAutoDefault(false);
    // Setting the flag first keeps the five resets below from each sending a filter call. The flag
    // is lowered before the single clearFilters call.
    connect(clear, &QPushButton::clicked, this, [this] {
        m_clearing = true;
        m_productName->clear();
        m_generic->clear();
        m_manufacturer->clear();
        m_schedule->setCurrentIndex(0);
        m_expiry->setDate(kNoDate);
        m_clearing = false;
        m_controller->query()->clearFilters();
    });
    row->addWidget(clear);
    return bar;
}

void StockListView::addHeaderButtons() {
    auto *refresh = new QPushButton(t("Refresh"), this);
    refresh->setObjectName(QStringLiteral("stockRefresh"));
    refresh->setToolTip(t("Refresh Data (Alt+Z)"));
    connect(refresh, &QPushButton::clicked, m_controller, &StockListController::load);

    auto *report = new QPushButton(t("Report"), this);
    report->setObjectName(QStringLiteral("stockReport"));
    report->setToolTip(t("Export CSV Report (Alt+X)"));
    m_reportMenu = new QMenu(this);
    m_reportMenu->setObjectName(QStringLiteral("stockReportMenu"));
    // The type string ("all" or "expired") goes to the export request and to the suggested file
    // name.
    connect(m_reportMenu->addAction(t("Current Stock CSV")), &QAction::triggered, this,
            [this] { exportReport(QStringLiteral("all")); });
    connect(m_reportMenu->addAction(t("Expired Stock CSV")), &QAction::triggered, this,
            [this] { exportReport(QStringLiteral("expired")); });
    // The server-made report of what the list shows: batches, or the stock of each product.
    m_reportMenu->addSeparator();
    // Only one of the two server report actions is visible at a time: the batch report here, the
    // product report in products mode. setMode swaps them.
    m_batchReport = m_reportMenu->addAction(t("Generate Stock Batch Report"));
    m_batchReport->setObjectName(QStringLiteral("stockBatchReport"));
    connect(m_batchReport, &QAction::triggered, this,
            [this] { reporting::launchReport(this, QStringLiteral("stock_batches")); });
    m_productReport = m_reportMenu->addAction(t("Generate Stock List Report"));
    m_productReport->setObjectName(QStringLiteral("stockListReport"));
    // Hidden because the list starts in batches mode.
    m_productReport->setVisible(false);
    connect(m_productReport, &QAction::triggered, this,
            [this] { reporting::launchReport(this, QStringLiteral("stock-list")); });
    connect(report, &QPushButton::clicked, this,
            [this, report] { m_reportMenu->popup(report->mapToGlobal(report->rect().bottomLeft())); });

    auto *add = new QPushButton(QStringLiteral("+ ") + t("Add Stock"), this);
    add->setObjectName(QStringLiteral("addStock"));
    add->setToolTip(t("Add New Record (Alt+N)"));
    add->setProperty("role", QStringLiteral("primary"));
    m_addMenu = new QMenu(this);
    m_addMenu->setObjectName(QStringLiteral("addStockMenu"));
    connect(m_addMenu->addAction(t("With Supplier Invoice")), &QAction::triggered, this,
            [this] { navigateWithReturn(core::DASHBOARD_ROUTES::STOCK_ENTRY_HUB::STOCK_ENTRY); });
    connect(m_addMenu->addAction(t("Quick Inventory Add")), &QAction::triggered, this, [this] {
        navigateWithReturn(core::routePath(core::DASHBOARD_ROUTES::INVENTORY::ADD_ADJUSTMENT));
    });
    connect(add, &QPushButton::clicked, this,
            [this, add] { m_addMenu->popup(add->mapToGlobal(add->rect().bottomLeft())); });
    // A null auth service shows the button. Otherwise privileged users, root admins and holders of
    // CREATE_STOCK_LIST see it.
    const bool canAdd = !m_auth || m_auth->isPrivileged() || m_auth->isRootAdmin() ||
                        m_auth->hasPermission(core::PERMISSIONS::CREATE_STOCK_LIST);
    add->setVisible(canAdd);

    // The buttons sit in the table's header row, beside the title.
    for (QPushButton *button : {refresh, report, add}) {
        button->setAutoDefault(false);
        // Buttons are added in the order refresh, report, add.
        m_table->header()->addWidget(button);
    }
}

// Only viewport resizes trigger a refit. Every event is still passed on to the base filter, so
// none is swallowed here.
bool StockListView::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Resize && watched == m_table->view()->viewport())
        fitColumns();
    return QWidget::eventFilter(watched, event);
}

// Worked through with 1000 px of room in batches mode and pack/qty/price/tax needing
// 200/120/120/100 (540 in all): nothing shrinks, 460 is left, and the product gets 253 and the
// batch 207. At 800 px the overflow is 540+340-800=80, so pack drops to 140, 320 is left, and the
// product gets 176 and the batch 144.
void StockListView::fitColumns() {
    // The short facts take the width their texts need (Tamil captions are longer); the product and
    // the batch columns share what is left, the product getting the larger part. In a narrow window
    // the pack column gives way too, so the row menu never leaves the screen.
    QTableView *view = m_table->view();
    const int actions = m_table->model()->actionsColumn();
    // The actions column's width is kept out of the share. A negative index means there is no
    // actions column.
    const int room = view->viewport()->width() - (actions >= 0 ? view->columnWidth(actions) : 0);
    // Whether the batch column is visible decides both the space reserved and whether the leftover
    // is split two ways.
    const bool batches = !view->isColumnHidden(BatchColumn);
    // Space reserved for the wide columns before the pack column has to shrink: 340 for product
    // plus batch, 200 for the product alone.
    const int wideMinimum = batches ? 340 : 200;
    QVector<int> widths;
    int needed = 0;
    for (int c = PackColumn; c <= TaxColumn; ++c) {
        // The cast reaches the public base-class sizeHintForColumn, since QTableView's override is
        // protected. Each width is the larger of the content hint and the header hint.
        widths << qMax(static_cast<QAbstractItemView *>(view)->sizeHintForColumn(c),
                       view->horizontalHeader()->sectionSizeHint(c));
        needed += widths.last();
    }
    // An unlaid-out viewport or columns without hints give no usable numbers, so the current
    // widths are kept.
    if (room <= 0 || needed <= 0)
        return;
    // The pack column (the longest, least read texts) gives way first; the figures keep their width.
    const int packWidth = qMax(140, widths.first() - qMax(0, needed + wideMinimum - room));
    // qMin means the pack column only ever shrinks here, never widens past its hint. The floor of
    // 140 keeps it readable.
    widths[0] = qMin(widths.first(), packWidth);
    int left = room;
    for (int c = PackColumn; c <= TaxColumn; ++c) {
        view->setColumnWidth(c, widths.at(c - PackColumn));
        left -= widths.at(c - PackColumn);
    }
    // In batches mode the product gets 55% of what is left and the batch column the rest. Floors
    // of 120 and 100 can push the total past the room.
    const int product = qMax(120, batches ? left * 55 / 100 : left);
    view->setColumnWidth(ProductColumn, product);
    if (batches)
        view->setColumnWidth(BatchColumn, qMax(100, left - product));
}

// Updates the chips, the visible columns and the report actions first, then hands the mode to the
// controller.
void StockListView::setMode(StockListController::ViewMode mode) {
    m_batchesButton->setChecked(mode == StockListController::ViewMode::Batches);
    m_productsButton->setChecked(mode == StockListController::ViewMode::Products);
    // The product summary has no batch, expiry or supplier to show.
    m_table->view()->setColumnHidden(BatchColumn, mode == StockListController::ViewMode::Products);
    m_batchReport->setVisible(mode == StockListController::ViewMode::Batches);
    m_productReport->setVisible(mode == StockListController::ViewMode::Products);
    // Refitting here gives the product column the freed batch width at once, without waiting for
    // the next page.
    fitColumns();
    m_controller->setViewMode(mode);
}

// The controller's current page is repacked into the JSON shape that BaseTable::setResult reads
// (data, total, per_page, current_page), wrapped as a successful 200 result. The table then
// renders it as if the server had answered.
void StockListView::showPage() {
    const stocklist::Page &page = m_controller->currentPage();
    if (page.kpis.present) {
        m_cards->setValue(QStringLiteral("kpiTotalStockWorth"),
                          StockListController::rupeeText(page.kpis.total_stock_worth));
        m_cards->setValue(QStringLiteral("kpiPotentialMargin"),
                          StockListController::rupeeText(page.kpis.potential_profit_margin));
        m_cards->setValue(QStringLiteral("kpiNearExpiryWorth"),
                          StockListController::rupeeText(page.kpis.near_expiry_worth));
        m_cards->setValue(QStringLiteral("kpiLowStockItems"),
                          QString::number(qint64(page.kpis.low_stock_count)));
    } else {
        // Figures the answer did not carry are not zero: the cards stay blank.
        m_cards->clear();
    }

    QJsonArray rows;
    // tableRows, not the raw page, supplies the rows, so local row changes show too.
    for (const QJsonObject &row : m_controller->tableRows())
        rows.append(row);
    const QJsonObject data{{QStringLiteral("data"), rows},
                           {QStringLiteral("total"), page.total},
                           {QStringLiteral("per_page"), m_controller->perPage()},
                           {QStringLiteral("current_page"), m_controller->page()}};
    core::ApiResult shown;
    shown.ok = true;
    shown.status = 200;
    shown.data = data;
    shown.body = QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("data"), data}};
    m_table->setResult(shown);
    // New content changes the column size hints, so widths are refit after every render.
    fitColumns();
}

// Filter failures and plain load failures get different titles. The alert closes by itself after 5
// seconds.
void StockListView::showFailure(StockListController::LoadKind kind, const QString &message) {
    AlertRecord alert;
    alert.status = QStringLiteral("error");
    alert.title =
        kind == StockListController::LoadKind::Filter ? t("Search failed") : t("Failed to load stocks");
    alert.description = message;
    alert.autoDismissSeconds = 5;
    alert.buttons = {{t("OK"), QStringLiteral("primary"), QStringLiteral("ok")}};
    m_table->alert()->showAlert(alert);
    // With nothing listed yet the list says why, instead of "No data available".
    showListFailure(m_table, message);
}

// Reached from the product link and from the Enter key. The route comes from the parsed batch
// record, and an empty route gives a warning alert instead of navigation.
void StockListView::openRow(const QJsonObject &row) {
    const QString route = stocklist::productRoute(StockBatch::fromJson(row));
    if (!route.isEmpty()) {
        Q_EMIT navigateRequested(route);
        return;
    }
    AlertRecord alert;
    alert.status = QStringLiteral("warning");
    alert.title = t("Product not found");
    alert.description = t("Unable to open product details for this stock row.");
    alert.buttons = {{t("OK"), QStringLiteral("primary"), QStringLiteral("ok")}};
    m_table->alert()->showAlert(alert);
}

// The list's own route is percent-encoded, so slashes in it arrive as %2F and do not break the
// query string of the target path.
void StockListView::navigateWithReturn(const QString &path) {
    Q_EMIT navigateRequested(path + QStringLiteral("?returnUrl=") +
                             QString::fromLatin1(QUrl::toPercentEncoding(routePath())));
}

// A null request means nothing was sent, so no spinner is shown and there is nothing to wait for.
void StockListView::exportReport(const QString &type) {
    core::ApiRequest *request = m_service->exportStockReport(type, this);
    if (!request)
        return;
    // The file name is fixed when the request starts, from today's local date and the type.
    const QString name = stocklist::exportFileName(type, today());
    const QString caption =
        type == QLatin1String("expired") ? t("Expired Stock CSV") : t("Current Stock CSV");
    LoadingSpinner::ensureFor(this);
    withLoadingAndAlert(
        request, this, BusyState::instance(), {}, LoadingAlertOptions{},
        [this, name, caption](const core::ApiResult &result) {
            // If there is no file, the result is only logged, and no save dialog opens.
            const std::optional<QByteArray> file = InventoryService::exportedFile(result);
            if (!file) {
                qCWarning(lcStockList) << "stock report export failed:" << result.failureText();
                return;
            }
            DialogSeams::chooseSaveFile(
                this, caption, name, t("CSV files") + QStringLiteral(" (*.csv)"),
                [bytes = *file](const QString &path) {
                    // An empty path means the dialog was cancelled, and nothing is written.
                    if (path.isEmpty())
                        return;
                    // QSaveFile writes to a temporary file and replaces the target only on commit,
                    // so a failed write leaves any earlier file intact. Open, short write and
                    // commit failures are all just logged.
                    QSaveFile out(path);
                    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
                        qCWarning(lcStockList) << "could not write" << path << out.errorString();
                });
        });
}

} // namespace velmo::inventory
