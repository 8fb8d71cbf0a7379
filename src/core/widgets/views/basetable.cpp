/*
 * Runs a generic list screen built on a chain of models: rows go into a JsonRowModel, through a
 * RowFilterProxy for filtering and sorting and a PageProxyModel for paging, and then into the
 * QTableView. With a configured source, filters and page changes leave as filterApplied and
 * pageChanged signals to a ListQueryController, which asks for reload(). Without one, filtering
 * and paging happen locally in the proxies. View, add, edit and delete open inline dialogs when
 * the config supplies the callbacks; otherwise they emit request signals for the owner to handle.
 * A stacked widget switches between the table and an empty page that can also show loading and
 * failure notes.
 */
#include "core/widgets/views/basetable.h"
#include "core/widgets/views/liststate.h"
#include "core/widgets/views/pageheader.h"

#include "core/api/answershape.h"
#include "core/api/apiclient.h"
#include "core/appservices.h"
#include "core/clock.h"
#include "core/i18n/languageservice.h"
#include "core/notificationcenter.h"
#include "core/session/authservice.h"
#include "core/shell/keymap.h"
#include "core/views/keyrouting.h"
#include "core/views/theme.h"
#include "core/widgets/csvservice.h"
#include "core/widgets/jsonrowmodel.h"
#include "core/widgets/jsonvalues.h"
#include "core/widgets/quickdates.h"
#include "core/widgets/views/celldelegate.h"
#include "core/widgets/views/confirmdialogs.h"
#include "core/widgets/views/detailsdialog.h"
#include "core/widgets/views/dialogseams.h"
#include "core/widgets/views/dynamicform.h"
#include "core/widgets/views/dynamicformdialog.h"
#include "core/widgets/views/exportdialog.h"
#include "core/widgets/views/loadingspinner.h"
#include "core/widgets/views/modalalert.h"
#include "core/widgets/views/retranslate.h"
#include "core/widgets/withloadingandalert.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace velmo::widgets {

namespace {

// Sentinel for "no date": it is every date editor's minimum, so the editor shows its special value
// text, and it is turned into an empty filter value or an invalid QDate.
const QDate kNoDate(1900, 1, 1);

// Prefers the clock injected into the app services, so quick-date chips follow it, and falls back
// to the system clock; the result is the local calendar date.
QDate today() {
    const core::Clock *clock =
        core::services().clock ? core::services().clock : core::SystemClock::instance();
    return clock->now().toLocalTime().date();
}

// Enter views the current row and Delete deletes it; other keys go to the table.
class RowKeys : public QObject {
public:
    // Parented to the view, so the filter is destroyed with it.
    RowKeys(BaseTable *table, QTableView *view)
        : QObject(view)
        , m_table(table)
        , m_view(view) {}
    // Only key presses are examined. Without a current row the key returns false and the view
    // handles it as usual. viewRow() and deleteRow() still run their own permission checks.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto *key = static_cast<QKeyEvent *>(event);
        const QModelIndex current = m_view->currentIndex();
        if (!current.isValid())
            return false;
        const QJsonObject row = current.data(JsonRowModel::RowRole).toJsonObject();
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            m_table->viewRow(row);
            return true;
        }
        // Delete is claimed only when the config offers deletion; otherwise the key passes to the
        // view.
        if (key->key() == Qt::Key_Delete && m_table->config().showDeleteAction &&
            m_table->config().deleteItem) {
            m_table->deleteRow(row);
            return true;
        }
        return false;
    }

private:
    BaseTable *m_table;
    QTableView *m_view;
};

} // namespace

namespace {
// Set on the empty page while it says something other than "No data available".
constexpr const char *NoteProperty = "velmoEmptyNote";

// The note's texts are translation keys (or the server's own words, shown as they are).
void setEmptyNote(BaseTable *table, const QString &title, const QString &text) {
    // The labels are found by the object names given to them in the constructor.
    if (auto *label = table->findChild<QLabel *>(QStringLiteral("emptyTitle")))
        tr::text(label, title);
    if (auto *label = table->findChild<QLabel *>(QStringLiteral("emptyText")))
        tr::text(label, text);
}

// A note shows only while the model is empty, so reloading a filled list keeps its rows visible.
// The property marks the page so that setRows() restores the default texts once an answer arrives.
void showNote(BaseTable *table, const QString &title, const QString &text) {
    if (table->model()->rowCount(QModelIndex()) > 0)
        return;
    QWidget *empty = table->findChild<QWidget *>(QStringLiteral("emptyState"));
    if (!empty)
        return;
    empty->setProperty(NoteProperty, true);
    setEmptyNote(table, title, text);
    // The empty page is the stack's second page; showing it here does not wait for
    // syncEmptyState().
    if (auto *stack = qobject_cast<QStackedWidget *>(empty->parentWidget()))
        stack->setCurrentWidget(empty);
}
} // namespace

void showListLoading(BaseTable *table) {
    showNote(table, QStringLiteral("Loading, please wait..."), QString());
}

void showListFailure(BaseTable *table, const QString &text) {
    showNote(table, QStringLiteral("The list could not be loaded."), text);
}

// Each proxy is given its source in the order model, filter, page, and the view reads the last
// one. The layout is built top to bottom: header, top area, filter bar, table card, footer.
BaseTable::BaseTable(const BaseTableConfig &config, QWidget *parent)
    : QWidget(parent)
    , m_config(config)
    , m_model(new JsonRowModel(this))
    , m_filter(new RowFilterProxy(this))
    , m_page(new PageProxyModel(this)) {
    setObjectName(QStringLiteral("baseTable"));
    // A configured source means the table loads its own data, so server-side filtering and paging
    // are forced on. The controller receives the page size, and its reload requests come back to
    // reload().
    if (m_config.source) {
        m_config.dbQuery = true;
        m_config.backendPagination = true;
        m_config.queryOptions.pageSize = config.pageSize;
        m_query = new ListQueryController(m_config.queryOptions, this);
        connect(this, &BaseTable::filterApplied, m_query, &ListQueryController::applyFilter);
        connect(this, &BaseTable::pageChanged, m_query, &ListQueryController::setPage);
        connect(m_query, &ListQueryController::reloadRequested, this, &BaseTable::reload);
    }
    // qMax keeps a zero or negative configured size from reaching the local paging.
    m_paging.pageSize = qMax(1, config.pageSize);

    m_model->setColumns(config.tableColumns);
    // The check column is needed both for plain check boxes and for choosing rows to bulk-delete.
    m_model->setCheckable(config.showCheckbox || config.showBulkDelete);
    m_model->setActionsColumn(config.showActions);
    m_filter->setSourceModel(m_model);
    m_filter->setFilters(config.filterColumns);
    m_page->setSourceModel(m_filter);
    // With backend pagination the server sends a single page, so the proxy gets a size of 0
    // instead of the local page size.
    m_page->setPage(0, m_config.backendPagination ? 0 : m_paging.pageSize);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(core::theme::SpaceXl, core::theme::SpaceLg, core::theme::SpaceXl,
                               core::theme::SpaceLg);
    layout->setSpacing(core::theme::SpaceMd);
    buildHeader(layout);
    // Holds widgets added later through addTopWidget(), between the header and the filter bar.
    m_topArea = new QVBoxLayout;
    m_topArea->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_topArea);
    buildFilterBar(layout);

    auto *card = new QFrame(this);
    card->setProperty("role", QStringLiteral("card"));
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(1, 1, 1, 1);
    // Page 0 is the table and page 1 the empty state; syncEmptyState() depends on this order of
    // addWidget calls.
    m_stack = new QStackedWidget(card);
    m_view = new QTableView(m_stack);
    m_view->setObjectName(QStringLiteral("table"));
    m_view->setModel(m_page);
    m_delegate = new CellDelegate(m_view);
    m_view->setItemDelegate(m_delegate);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // A double click also opens viewRow() unless the cell is an editable number (see the
    // doubleClicked handler below).
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_view->setAlternatingRowColors(false);
    m_view->setShowGrid(false);
    m_view->setMouseTracking(true);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(42);
    m_view->horizontalHeader()->setStretchLastSection(false);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (config.showActions)
        m_view->horizontalHeader()->setSectionResizeMode(m_model->actionsColumn(), QHeaderView::Fixed);
    // 84 pixels leaves room for the actions button; with showActions the section is also fixed so
    // stretching cannot resize it.
    m_view->setColumnWidth(m_model->actionsColumn(), 84);
    // Sorting on the columns that allow it; the proxy sorts by number or text.
    m_view->setSortingEnabled(false);
    // Sections past the configured columns, such as the actions column, and unsortable columns are
    // ignored. A click on the column that is already ascending sorts it descending; any other
    // click sorts ascending. For example, three clicks on column 2 give ascending, descending,
    // then ascending again.
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section < 0 || section >= m_config.tableColumns.size() ||
            !m_config.tableColumns.at(section).sortable)
            return;
        const Qt::SortOrder order =
            m_filter->sortColumn() == section && m_filter->sortOrder() == Qt::AscendingOrder
                ? Qt::DescendingOrder
                : Qt::AscendingOrder;
        m_filter->sort(section, order);
        m_view->horizontalHeader()->setSortIndicatorShown(true);
        m_view->horizontalHeader()->setSortIndicator(section, order);
    });
    m_view->installEventFilter(new RowKeys(this, m_view));
    connect(m_delegate, &CellDelegate::cellActivated, this, &BaseTable::onCellActivated);
    // On editable-number cells a double click starts the inline editor instead of opening the row.
    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.data(JsonRowModel::ColumnTypeRole).toString() != QLatin1String("editable-number"))
            viewRow(rowAt(index));
    });
    m_stack->addWidget(m_view);

    // The object names on this page and its labels are how showNote(), setEmptyNote() and
    // setRows() find them.
    auto *empty = new QWidget(m_stack);
    empty->setObjectName(QStringLiteral("emptyState"));
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addStretch();
    auto *emptyIcon = new QLabel(QStringLiteral("🗂"), empty);
    emptyIcon->setAlignment(Qt::AlignCenter);
    emptyIcon->setStyleSheet(QStringLiteral("font-size: 36px;"));
    auto *emptyTitle = new QLabel(empty);
    tr::text(emptyTitle, QStringLiteral("No data available"));
    emptyTitle->setObjectName(QStringLiteral("emptyTitle"));
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyTitle->setProperty("role", QStringLiteral("subheading"));
    auto *emptyText = new QLabel(empty);
    tr::text(emptyText, QStringLiteral("Try adjusting your filters or adding new records"));
    emptyText->setObjectName(QStringLiteral("emptyText"));
    emptyText->setWordWrap(true);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setProperty("role", QStringLiteral("muted"));
    emptyLayout->addWidget(emptyIcon);
    emptyLayout->addWidget(emptyTitle);
    emptyLayout->addWidget(emptyText);
    emptyLayout->addStretch();
    m_stack->addWidget(empty);
    cardLayout->addWidget(m_stack);
    layout->addWidget(card, 1);
    buildFooter(layout);

    m_alert = new ModalAlert(this);
    // Every change in the filtered row set recomputes the totals, the page labels and the empty
    // page.
    connect(m_filter, &QAbstractItemModel::modelReset, this, &BaseTable::refreshPaging);
    connect(m_filter, &QAbstractItemModel::rowsInserted, this, &BaseTable::refreshPaging);
    connect(m_filter, &QAbstractItemModel::rowsRemoved, this, &BaseTable::refreshPaging);
    connect(m_filter, &QAbstractItemModel::layoutChanged, this, &BaseTable::refreshPaging);

    // The list's keys act wherever the focus is in the window while the list is shown, ahead of
    // the shell's; with a dialog open only Alt+C (clear the filters) still acts.
    core::setKeyHandler(this, core::KeyReach::Window,
                        [this](const core::KeyOffer &offer) { return onKey(offer); });
    // m_filterOrder holds only the inline filter controls, so it is filled by buildFilterBar()
    // above.
    if (!m_filterOrder.isEmpty())
        core::setDefaultFocus(m_filterOrder.constFirst());
    else
        core::setDefaultFocus(m_view);
    // Fills the footer labels once before any rows arrive.
    refreshPaging();
    tr::follow(this, [this] { retranslate(); });
}

// Items are rewritten by position: item 0 is "All …" and option i sits at item i + 1. The count
// check stops at the combo's real size.
void BaseTable::retranslate() {
    // What the kept keys cannot say: the drop-downs' items, the empty dates and the figures.
    for (const FilterDef &filter : std::as_const(m_config.filterColumns)) {
        QWidget *control = m_filterControls.value(filter.key);
        if (auto *combo = qobject_cast<QComboBox *>(control)) {
            combo->setItemText(0,
                               core::t("All {{label}}", {{QStringLiteral("label"), core::t(filter.label)}}));
            for (int i = 0; i < filter.options.size() && i + 1 < combo->count(); ++i)
                combo->setItemText(i + 1, core::t(filter.options.at(i).label));
        } else if (auto *date = qobject_cast<QDateEdit *>(control)) {
            date->setSpecialValueText(core::t(filter.label));
        }
    }
    // The page labels embed translated text, so refreshPaging() writes them again.
    m_model->retranslate();
    refreshPaging();
}

// Falls back to "Item" and always returns translated text.
QString BaseTable::resourceName() const {
    return core::t(m_config.resourceName.isEmpty() ? QStringLiteral("Item") : m_config.resourceName);
}

// Without a configured plural, an "s" is appended to the translated singular, so "Item" becomes
// "Items".
QString BaseTable::resourcePlural() const {
    return m_config.resourcePlural.isEmpty() ? resourceName() + QLatin1Char('s')
                                             : core::t(m_config.resourcePlural);
}

// An empty permission, or the absence of an auth service, allows everything. Otherwise a
// privileged user, a root admin or a holder of the permission passes.
bool BaseTable::allowed(const QString &permission) const {
    if (permission.isEmpty())
        return true;
    const core::AuthService *auth = core::services().auth;
    if (!auth)
        return true;
    return auth->isPrivileged() || auth->isRootAdmin() || auth->hasPermission(permission);
}

namespace {

// Left and Right move between filter fields only from the edge of a text, so a typed filter can
// still be edited; a drop-down or check box has no text to move in.
bool leavesField(QWidget *field, bool forward) {
    // Fully selected text, as left by focusFilter(), counts as being at the edge, so one key moves
    // on. Otherwise the cursor must be at the end to go forward or at the start to go back.
    if (auto *edit = qobject_cast<QLineEdit *>(field)) {
        if (edit->hasSelectedText() && edit->selectedText() == edit->text())
            return true;
        return forward ? edit->cursorPosition() >= edit->text().size() : edit->cursorPosition() <= 0;
    }
    // A date editor leaves only from its last section going forward or its first going back.
    if (auto *date = qobject_cast<QDateEdit *>(field))
        return forward ? date->currentSectionIndex() >= date->sectionCount() - 1
                       : date->currentSectionIndex() <= 0;
    return true;
}

} // namespace

// Builds what the shared key map needs to know about this list and lets it choose the action; Pass
// hands the key on to the shell.
core::KeyClaim BaseTable::onKey(const core::KeyOffer &offer) {
    QWidget *bar = findChild<QWidget *>(QStringLiteral("filterBar"));
    core::ListKeyContext context;
    context.offersAdd = m_config.showAddButton && allowed(m_config.createPermission);
    context.offersExport = m_config.showExport;
    context.offersRefresh = m_config.showRefresh;
    context.hasFilters = !m_filterOrder.isEmpty();
    context.dialogOpen = offer.dialogAbove;
    // Relies on the filter bar's object name; without a bar the focus is never treated as being in
    // it.
    context.focusInFilterBar = bar && bar->isAncestorOf(offer.target);
    const core::KeyChord chord = core::KeyChord::from(offer.event->key(), offer.event->modifiers());
    const core::ListKeyAction action = core::resolveListKey(chord, context);
    // Auto-repeat is swallowed for every action except moving between filters, which may repeat.
    if (action != core::ListKeyAction::None && offer.event->isAutoRepeat() &&
        action != core::ListKeyAction::PreviousFilter && action != core::ListKeyAction::NextFilter)
        return core::KeyClaim::Handled; // a held key opens one dialog, not a pile of them
    switch (action) {
    case core::ListKeyAction::None:
        return core::KeyClaim::Pass;
    case core::ListKeyAction::Add:
        openAdd();
        break;
    case core::ListKeyAction::Export:
        openExport();
        break;
    case core::ListKeyAction::Reload:
        reload();
        break;
    case core::ListKeyAction::ClearFilters:
        clearFilters();
        break;
    case core::ListKeyAction::FocusFirstFilter:
        focusFilter(0);
        break;
    case core::ListKeyAction::PreviousFilter:
    case core::ListKeyAction::NextFilter: {
        const bool forward = action == core::ListKeyAction::NextFilter;
        int index = -1;
        // A focused child of a filter control, such as a date editor's line edit, also counts; the
        // last match wins.
        for (int i = 0; i < m_filterOrder.size(); ++i) {
            if (m_filterOrder.at(i) == offer.target || m_filterOrder.at(i)->isAncestorOf(offer.target))
                index = i;
        }
        // Pass lets the key move the cursor inside a text when the focus is not in a filter or not
        // yet at an edge.
        if (index < 0 || !leavesField(m_filterOrder.at(index), forward))
            return core::KeyClaim::Pass;
        const int next = index + (forward ? 1 : -1);
        if (next >= 0 && next < m_filterOrder.size())
            focusFilter(next);
        break; // at either end the key stops there
    }
    }
    return core::KeyClaim::Handled;
}

// value() gives nullptr for an index out of range, so a bar with no filters ignores the call.
void BaseTable::focusFilter(int index) {
    QWidget *field = m_filterOrder.value(index);
    if (!field)
        return;
    field->setFocus(Qt::ShortcutFocusReason);
    // Selecting the text means typing replaces it, and the next Left or Right leaves the field at
    // once.
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        edit->selectAll();
}

// Inline edit also needs both updateItem and getEditFormFields, because editRow() calls each of
// them.
bool BaseTable::canEdit(const QJsonObject &row) const {
    return m_config.showEditAction && allowed(m_config.editPermission) &&
           (!m_config.canEditRow || m_config.canEditRow(row)) &&
           (!m_config.inLineEdit || (m_config.updateItem && m_config.getEditFormFields));
}

// Applies the same config gates as the Delete key and the row menu, plus the delete permission and
// the optional per-row check.
bool BaseTable::canDelete(const QJsonObject &row) const {
    return m_config.showDeleteAction && m_config.deleteItem && allowed(m_config.deletePermission) &&
           (!m_config.canDeleteRow || m_config.canDeleteRow(row));
}

void BaseTable::buildHeader(QVBoxLayout *layout) {
    m_header = new PageHeader(this);
    m_header->setEyebrow(m_config.eyebrow);
    m_header->setTitle(m_config.title.isEmpty() ? QStringLiteral("List") : m_config.title);
    m_header->title()->setObjectName(QStringLiteral("tableTitle"));
    m_header->setSubtitle(m_config.subtitle);

    // A null role keeps the default style. format wraps the translated caption, so "%1" leaves it
    // as it is and "+ %1" prefixes a plus sign.
    auto button = [this](const QString &text, const QString &tip, const char *name, const char *role,
                         const QString &format = QStringLiteral("%1")) {
        PageAction action;
        action.caption = text;
        action.objectName = QString::fromLatin1(name);
        action.toolTip = tip;
        action.format = format;
        if (role)
            action.role = QString::fromLatin1(role);
        return m_header->addAction(action);
    };
    // Bulk delete only emits the chosen ids, but it is still offered only when a delete callback
    // exists.
    if (m_config.showBulkDelete && m_config.deleteItem) {
        auto *bulk = button(QStringLiteral("Delete Selected"), QString(), "bulkDelete", nullptr);
        connect(bulk, &QPushButton::clicked, this, &BaseTable::bulkDelete);
    }
    if (m_config.showImport) {
        auto *import = button(QStringLiteral("Import CSV"), QString(), "importCsv", nullptr);
        connect(import, &QPushButton::clicked, this, &BaseTable::openImport);
    }
    if (m_config.showRefresh) {
        auto *refresh =
            button(QStringLiteral("Refresh"), QStringLiteral("Refresh Data (Alt+Z)"), "refresh", nullptr);
        connect(refresh, &QPushButton::clicked, this, &BaseTable::reload);
    }
    if (m_config.showExport) {
        auto *report =
            button(QStringLiteral("Report"), QStringLiteral("Export CSV Report (Alt+X)"), "report", nullptr);
        connect(report, &QPushButton::clicked, this, &BaseTable::openExport);
    }
    // Uses the same test as openAdd() and the offersAdd flag in onKey(), so the button, the
    // shortcut and the action agree.
    if (m_config.showAddButton && allowed(m_config.createPermission)) {
        auto *add =
            button(m_config.addLabel.isEmpty() ? QStringLiteral("Add New") : m_config.addLabel,
                   QStringLiteral("Add New Record (Alt+N)"), "addNew", "primary", QStringLiteral("+ %1"));
        connect(add, &QPushButton::clicked, this, &BaseTable::openAdd);
    }
    layout->addWidget(m_header);
}

// Each control reports through onFilterChanged() under the filter's key. An empty value means "no
// filter" and removes the key from the state.
QWidget *BaseTable::makeFilterControl(const FilterDef &filter, QWidget *parent) {
    const QString key = filter.key;
    if (filter.type == QLatin1String("dropdown")) {
        auto *combo = new QComboBox(parent);
        // Item 0 carries an empty value, so choosing "All …" clears this filter.
        combo->addItem(core::t("All {{label}}", {{QStringLiteral("label"), core::t(filter.label)}}),
                       QString());
        for (const OptionItem &option : filter.options)
            combo->addItem(core::t(option.label), plainText(option.value));
        combo->setMinimumWidth(160);
        connect(combo, &QComboBox::currentIndexChanged, this,
                [this, combo, key](int index) { onFilterChanged(key, combo->itemData(index).toString()); });
        return combo;
    }
    if (filter.type == QLatin1String("checkbox")) {
        auto *box = new QCheckBox(parent);
        tr::text(box, filter.label);
        // Unchecked sends an empty value, so unchecking removes the filter rather than filtering
        // on false.
        connect(box, &QCheckBox::toggled, this,
                [this, key](bool on) { onFilterChanged(key, on ? QStringLiteral("true") : QString()); });
        return box;
    }
    if (filter.type == QLatin1String("date")) {
        auto *date = new QDateEdit(parent);
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        date->setMinimumDate(kNoDate);
        date->setSpecialValueText(core::t(filter.label));
        date->setDate(kNoDate);
        connect(date, &QDateEdit::userDateChanged, this, [this, key](const QDate &value) {
            // kNoDate becomes an empty value; any other date is sent in ISO form, yyyy-MM-dd.
            onFilterChanged(key, value == kNoDate ? QString() : value.toString(Qt::ISODate));
        });
        return date;
    }
    auto *edit = new QLineEdit(parent);
    tr::placeholder(edit, filter.label);
    edit->setClearButtonEnabled(true);
    // Four of these share the bar with its buttons: at 1366 pixels beside the sidebar they must fit.
    edit->setMinimumWidth(140);
    // textChanged also fires on setText(), which setFilterValue() relies on to apply a value.
    connect(edit, &QLineEdit::textChanged, this,
            [this, key](const QString &text) { onFilterChanged(key, text); });
    return edit;
}

// Only the first four filters become inline controls, and only they enter m_filterControls and
// m_filterOrder. The rest are reachable only through the advanced filters dialog.
void BaseTable::buildFilterBar(QVBoxLayout *layout) {
    const bool any = !m_config.filterColumns.isEmpty() || m_config.showDateRange || m_config.showQuickDates ||
                     m_config.showExpiryFilters;
    if (!any)
        return;
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("filterBar"));
    bar->setProperty("role", QStringLiteral("card"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(core::theme::SpaceMd, core::theme::SpaceSm, core::theme::SpaceMd,
                            core::theme::SpaceSm);
    row->setSpacing(core::theme::SpaceSm);
    auto *label = new QLabel(bar);
    tr::text(label, QStringLiteral("Filter"));
    label->setStyleSheet(QStringLiteral("font-weight: 600;"));
    row->addWidget(label);
    int inlineCount = 0;
    for (const FilterDef &filter : std::as_const(m_config.filterColumns)) {
        if (inlineCount >= 4)
            break; // the rest live in the advanced filters
        QWidget *control = makeFilterControl(filter, bar);
        control->setObjectName(QStringLiteral("filter_") + filter.key);
        m_filterControls.insert(filter.key, control);
        m_filterOrder.append(control);
        row->addWidget(control);
        ++inlineCount;
    }
    // Quick-date and expiry chips share this look; none of them is an auto-default button, so
    // Enter in a filter does not press one.
    auto chip = [this, bar, row](const QString &text, const char *name, auto onClick) {
        auto *push = new QPushButton(bar);
        tr::text(push, text);
        push->setObjectName(QString::fromLatin1(name));
        push->setProperty("role", QStringLiteral("chip"));
        push->setAutoDefault(false);
        connect(push, &QPushButton::clicked, this, onClick);
        row->addWidget(push);
    };
    // Quick dates always target the "invoice_date" range and the expiry chips the "expiry_date"
    // range, each replacing any earlier range on that field.
    if (m_config.showQuickDates) {
        chip(QStringLiteral("1 Month"), "quick1m",
             [this] { applyRange(QStringLiteral("invoice_date"), quickdates::lastMonths(today(), 1)); });
        chip(QStringLiteral("6 Months"), "quick6m",
             [this] { applyRange(QStringLiteral("invoice_date"), quickdates::lastMonths(today(), 6)); });
        chip(QStringLiteral("1 Year"), "quick1y",
             [this] { applyRange(QStringLiteral("invoice_date"), quickdates::lastMonths(today(), 12)); });
    }
    if (m_config.showExpiryFilters) {
        chip(QStringLiteral("Expiring This Month"), "expiryThisMonth",
             [this] { applyRange(QStringLiteral("expiry_date"), quickdates::expiryThisMonth(today())); });
        chip(QStringLiteral("Next Month"), "expiryNextMonth",
             [this] { applyRange(QStringLiteral("expiry_date"), quickdates::expiryNextMonth(today())); });
        chip(QStringLiteral("Next Year"), "expiryNextYear",
             [this] { applyRange(QStringLiteral("expiry_date"), quickdates::expiryNextYear(today())); });
    }
    row->addStretch();
    // The advanced button is needed when filters overflow the four inline slots or a date range is
    // offered, since the range editors exist only in that dialog.
    if (m_config.filterColumns.size() > 4 || m_config.showDateRange) {
        auto *advanced = new QPushButton(bar);
        tr::text(advanced, QStringLiteral("ADVANCED FILTERS"));
        advanced->setObjectName(QStringLiteral("advancedFilters"));
        advanced->setProperty("role", QStringLiteral("link"));
        advanced->setAutoDefault(false);
        connect(advanced, &QPushButton::clicked, this, &BaseTable::openAdvancedFilters);
        row->addWidget(advanced);
    }
    auto *apply = new QPushButton(bar);
    tr::text(apply, QStringLiteral("Filter"));
    apply->setObjectName(QStringLiteral("applyFilters"));
    apply->setAutoDefault(false);
    connect(apply, &QPushButton::clicked, this, [this] {
        if (!m_config.dbQuery)
            return; // local filters already apply as they are typed
        // Re-sends each current filter value with its key, so the server query sees the whole
        // state again.
        for (auto it = m_state.values.begin(); it != m_state.values.end(); ++it)
            Q_EMIT filterApplied(it.value(), it.key());
    });
    row->addWidget(apply);
    auto *clear = new QPushButton(bar);
    tr::text(clear, QStringLiteral("Clear"));
    clear->setObjectName(QStringLiteral("clearFilters"));
    clear->setAutoDefault(false);
    connect(clear, &QPushButton::clicked, this, &BaseTable::clearFilters);
    row->addWidget(clear);
    layout->addWidget(bar);
}

// Builds the range text, the page-size choice and the previous and next controls; refreshPaging()
// fills their texts.
void BaseTable::buildFooter(QVBoxLayout *layout) {
    auto *row = new QHBoxLayout;
    m_rangeLabel = new QLabel(this);
    m_rangeLabel->setObjectName(QStringLiteral("pageRange"));
    m_rangeLabel->setProperty("role", QStringLiteral("muted"));
    row->addWidget(m_rangeLabel);
    row->addStretch();
    auto *sizeLabel = new QLabel(this);
    tr::text(sizeLabel, QStringLiteral("Rows per page"));
    sizeLabel->setProperty("role", QStringLiteral("muted"));
    row->addWidget(sizeLabel);
    m_pageSizeBox = new QComboBox(this);
    m_pageSizeBox->setObjectName(QStringLiteral("pageSize"));
    // The current size joins the configured ones and the list is sorted. For example, sizes 10, 25
    // and 50 with a page size of 20 give 10, 20, 25, 50.
    QVector<int> sizes = m_config.pageSizes;
    if (!sizes.contains(m_paging.pageSize))
        sizes.append(m_paging.pageSize);
    std::sort(sizes.begin(), sizes.end());
    for (int size : std::as_const(sizes))
        m_pageSizeBox->addItem(QString::number(size), size);
    m_pageSizeBox->setCurrentIndex(m_pageSizeBox->findData(m_paging.pageSize));
    // activated fires only on a user's choice, so the setCurrentIndex() call in setResult() does
    // not call setPageSize().
    connect(m_pageSizeBox, &QComboBox::activated, this,
            [this](int index) { setPageSize(m_pageSizeBox->itemData(index).toInt()); });
    row->addWidget(m_pageSizeBox);
    row->addSpacing(core::theme::SpaceLg);
    m_prev = new QPushButton(this);
    tr::text(m_prev, QStringLiteral("Previous"), {}, QStringLiteral("‹ %1"));
    m_prev->setObjectName(QStringLiteral("previousPage"));
    m_prev->setAutoDefault(false);
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("pageLabel"));
    m_next = new QPushButton(this);
    tr::text(m_next, QStringLiteral("Next"), {}, QStringLiteral("%1 ›"));
    m_next->setObjectName(QStringLiteral("nextPage"));
    m_next->setAutoDefault(false);
    // Both buttons go through setPage(), which bounds the index and ignores a click that would not
    // change it.
    connect(m_prev, &QPushButton::clicked, this, [this] { setPage(m_paging.pageIndex - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { setPage(m_paging.pageIndex + 1); });
    row->addWidget(m_prev);
    row->addWidget(m_pageLabel);
    row->addWidget(m_next);
    layout->addLayout(row);
}

void BaseTable::addTopWidget(QWidget *widget) {
    // Reparenting lets this widget own the added one.
    widget->setParent(this);
    m_topArea->addWidget(widget);
}

// RowRole carries the whole record, so any index of the view gives the source row without mapping
// through the proxies.
QJsonObject BaseTable::rowAt(const QModelIndex &viewIndex) const {
    return viewIndex.data(JsonRowModel::RowRole).toJsonObject();
}

// Returns every row that passes the local filter, in sorted order, across all local pages and not
// just the visible one.
QVector<QJsonObject> BaseTable::filteredRows() const {
    QVector<QJsonObject> rows;
    rows.reserve(m_filter->rowCount());
    for (int r = 0; r < m_filter->rowCount(); ++r)
        rows.append(m_filter->index(r, 0).data(JsonRowModel::RowRole).toJsonObject());
    return rows;
}

// An answer has come, so a loading or failure note gives way to the usual empty-list texts.
void BaseTable::setRows(const QVector<QJsonObject> &rows) {
    // An answer came: the empty page means an empty list again.
    if (QWidget *empty = findChild<QWidget *>(QStringLiteral("emptyState"));
        empty && empty->property(NoteProperty).toBool()) {
        empty->setProperty(NoteProperty, false);
        setEmptyNote(this, QStringLiteral("No data available"),
                     QStringLiteral("Try adjusting your filters or adding new records"));
    }
    m_model->setRows(rows);
    // With backend pagination the total comes from the server answer in setResult(), not from the
    // row count.
    if (!m_config.backendPagination)
        m_paging.setTotal(int(m_filter->rowCount()));
    refreshPaging();
}

// With backend pagination the answer's page data updates m_paging first. The size box follows only
// when the server's size is one of its items.
void BaseTable::setResult(const core::ApiResult &result) {
    if (m_config.backendPagination) {
        m_paging.readPage(result);
        if (m_pageSizeBox && m_pageSizeBox->findData(m_paging.pageSize) >= 0)
            m_pageSizeBox->setCurrentIndex(m_pageSizeBox->findData(m_paging.pageSize));
    }
    // Both a bare array and an object whose "data" member is an array count as a list.
    const bool isList =
        result.data.isArray() || result.data.toObject().value(QLatin1String("data")).isArray();
    if (!isList) {
        // A record, text or number where the rows belong is a broken answer, not an empty list.
        m_model->setRows(QVector<QJsonObject>());
        refreshPaging();
        showListFailure(this, core::unreadableAnswerText());
        return;
    }
    QVector<QJsonObject> rows;
    for (const QJsonValue &row : result.list()) {
        // Only records are rows; anything else in the list would be a blank phantom row.
        if (!row.isObject())
            continue;
        QJsonObject record = row.toObject();
        // decorateRow may add or change fields before the row reaches the model.
        if (m_config.decorateRow)
            m_config.decorateRow(record);
        rows.append(record);
    }
    setRows(rows);
}

// A success alert appears only when a success message is given, which reload() does not do. Errors
// and other alerts go through this table's ModalAlert.
void BaseTable::runCall(core::ApiRequest *request, const QString &loading, const QString &success,
                        const QString &error, std::function<void(const core::ApiResult &)> done) {
    LoadingAlertOptions options;
    options.loadingMessage = loading;
    options.successMessage = success;
    options.errorMessage = error;
    options.showSuccess = !success.isEmpty();
    LoadingSpinner::ensureFor(this);
    withLoadingAndAlert(
        request, this, BusyState::instance(), [this](const AlertRecord &alert) { m_alert->showAlert(alert); },
        options, std::move(done));
}

// Only a table with a source loads itself; others receive rows through setRows() or setResult().
void BaseTable::reload() {
    if (!m_config.source)
        return;
    // A newer load replaces an older one that has not answered.
    delete m_loading;
    core::ApiRequest *request = m_config.source(m_query->query(), this);
    // A source that returns no request leaves the table as it is, with no loading note.
    if (!request)
        return;
    m_loading = request;
    showListLoading(this);
    // The same name map feeds the loading text, the error text and the failure note.
    const QVariantMap names{{QStringLiteral("names"), resourcePlural()}};
    runCall(request, core::t("Loading {{names}}...", names), QString(),
            core::t("Failed to load {{names}}.", names), [this, names](const core::ApiResult &result) {
                // A success with data fills the table. A success with null or undefined data, and
                // any failure, shows a failure note on the empty page. loaded is emitted in every
                // case.
                if (result.success() && !result.data.isNull() && !result.data.isUndefined())
                    setResult(result);
                else if (result.success()) // a success without data is a broken answer too
                    showListFailure(this, core::unreadableAnswerText());
                else
                    showListFailure(this, result.failureText(core::t("Failed to load {{names}}.", names)));
                Q_EMIT loaded(result);
            });
}

// Ignored while clearFilters() resets the controls, so clearing them does not send one change per
// control.
void BaseTable::onFilterChanged(const QString &key, const QString &value) {
    if (m_applyingFilters)
        return;
    if (value.trimmed().isEmpty())
        m_state.values.remove(key);
    else
        m_state.values.insert(key, value);
    // The server path emits even an empty value, so the query controller can drop that filter.
    if (m_config.dbQuery) {
        Q_EMIT filterApplied(value.trimmed(), key);
        return;
    }
    m_filter->setFilterState(m_state);
    // A changed filter always returns local paging to the first page.
    m_paging.pageIndex = 0;
    refreshPaging();
}

// The range replaces any earlier one on the same field. An open end is an invalid QDate, whose ISO
// text is empty.
void BaseTable::applyRange(const QString &field, const DateRange &range) {
    m_state.ranges.insert(field, range);
    if (m_config.dbQuery) {
        // "invoice_date" maps to the server's fromDate and toDate; any other field gets _from and
        // _to suffixes, so "expiry_date" becomes expiry_date_from and expiry_date_to.
        const QString from = field == QLatin1String("invoice_date") ? QStringLiteral("fromDate")
                                                                    : field + QStringLiteral("_from");
        const QString to =
            field == QLatin1String("invoice_date") ? QStringLiteral("toDate") : field + QStringLiteral("_to");
        Q_EMIT filterApplied(range.from.toString(Qt::ISODate), from);
        Q_EMIT filterApplied(range.to.toString(Qt::ISODate), to);
        return;
    }
    m_filter->setFilterState(m_state);
    m_paging.pageIndex = 0;
    refreshPaging();
}

// Setting the inline control lets its own signal call onFilterChanged(), so the control and the
// state agree. Keys without an inline line edit or drop-down, and check boxes or date editors, go
// straight to the state.
void BaseTable::setFilterValue(const QString &key, const QString &value) {
    if (QWidget *control = m_filterControls.value(key)) {
        if (auto *edit = qobject_cast<QLineEdit *>(control)) {
            edit->setText(value);
            return;
        }
        if (auto *combo = qobject_cast<QComboBox *>(control)) {
            // A value that no item carries selects item 0, "All …", which clears the filter. If
            // the index does not change, no signal fires.
            const int index = combo->findData(value);
            combo->setCurrentIndex(index < 0 ? 0 : index);
            return;
        }
    }
    onFilterChanged(key, value);
}

// Controls are reset first with change handling muted, then the state is cleared once.
void BaseTable::clearFilters() {
    m_applyingFilters = true;
    for (QWidget *control : std::as_const(m_filterControls)) {
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            edit->clear();
        else if (auto *combo = qobject_cast<QComboBox *>(control))
            combo->setCurrentIndex(0);
        else if (auto *box = qobject_cast<QCheckBox *>(control))
            box->setChecked(false);
        else if (auto *date = qobject_cast<QDateEdit *>(control))
            date->setDate(kNoDate);
    }
    m_applyingFilters = false;
    m_state = FilterState();
    if (m_config.dbQuery) {
        // The server path gets one "all" signal with an empty value instead of one signal per
        // filter.
        Q_EMIT filterApplied(QString(), QStringLiteral("all"));
        return;
    }
    m_filter->setFilterState(m_state);
    m_paging.pageIndex = 0;
    refreshPaging();
}

// Every filter, inline or not, gets a plain text field filled from the current state. The dialog
// is window-modal, deletes itself on close, and open() returns at once.
void BaseTable::openAdvancedFilters() {
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("advancedFiltersDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(core::t("ADVANCED FILTERS"));
    dialog->setMinimumWidth(520);
    auto *layout = new QVBoxLayout(dialog);
    auto *heading = new QLabel(core::t("ADVANCED FILTERS"), dialog);
    heading->setProperty("role", QStringLiteral("subheading"));
    layout->addWidget(heading);
    auto *form = new QFormLayout;
    QHash<QString, QLineEdit *> edits;
    for (const FilterDef &filter : std::as_const(m_config.filterColumns)) {
        auto *edit = new QLineEdit(m_state.values.value(filter.key), dialog);
        edit->setObjectName(QStringLiteral("advanced_") + filter.key);
        edits.insert(filter.key, edit);
        form->addRow(core::t(filter.label), edit);
    }
    QDateEdit *from = nullptr;
    QDateEdit *to = nullptr;
    if (m_config.showDateRange) {
        // The editors edit the "invoice_date" range, which the quick-date chips also set; an open
        // end is shown as kNoDate with a blank special text.
        const DateRange current = m_state.ranges.value(QStringLiteral("invoice_date"));
        for (QDateEdit **edit : {&from, &to}) {
            *edit = new QDateEdit(dialog);
            (*edit)->setCalendarPopup(true);
            (*edit)->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
            (*edit)->setMinimumDate(kNoDate);
            (*edit)->setSpecialValueText(QStringLiteral(" "));
        }
        from->setDate(current.from.isValid() ? current.from : kNoDate);
        to->setDate(current.to.isValid() ? current.to : kNoDate);
        form->addRow(core::t("From Date"), from);
        form->addRow(core::t("To Date"), to);
    }
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(core::t("Cancel"), dialog);
    auto *apply = new QPushButton(core::t("Apply Filters"), dialog);
    apply->setObjectName(QStringLiteral("applyAdvancedFilters"));
    apply->setProperty("role", QStringLiteral("primary"));
    apply->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // Values go through setFilterValue() so inline controls mirror them. The date editors exist
    // only with showDateRange, and the range then replaces the whole "invoice_date" range.
    connect(apply, &QPushButton::clicked, dialog, [this, dialog, edits, from, to] {
        for (auto it = edits.begin(); it != edits.end(); ++it)
            setFilterValue(it.key(), it.value()->text());
        if (from && to) {
            const DateRange range{from->date() == kNoDate ? QDate() : from->date(),
                                  to->date() == kNoDate ? QDate() : to->date()};
            applyRange(QStringLiteral("invoice_date"), range);
        }
        dialog->accept();
    });
    dialog->open();
}

// The index is bounded to the known page count, and setting the current page again does nothing.
void BaseTable::setPage(int pageIndex) {
    const int bounded = qBound(0, pageIndex, m_paging.pageCount() - 1);
    if (bounded == m_paging.pageIndex)
        return;
    m_paging.pageIndex = bounded;
    // With backend pagination the signal goes out first so the query controller can load that
    // page; locally the proxy shows the page before listeners hear of it.
    if (m_config.backendPagination) {
        Q_EMIT pageChanged(m_paging.pageIndex, m_paging.pageSize);
        refreshPaging();
        return;
    }
    refreshPaging();
    Q_EMIT pageChanged(m_paging.pageIndex, m_paging.pageSize);
}

// A new size re-emits pageChanged even when the page index stays the same.
void BaseTable::setPageSize(int pageSize) {
    m_paging.setPageSize(pageSize);
    refreshPaging();
    Q_EMIT pageChanged(m_paging.pageIndex, m_paging.pageSize);
}

// Locally, the total and the page proxy follow the filtered row count. With backend pagination
// both come from the server page read in setResult().
void BaseTable::refreshPaging() {
    if (!m_config.backendPagination) {
        m_paging.setTotal(int(m_filter->rowCount()));
        m_page->setPage(m_paging.pageIndex, m_paging.pageSize);
    }
    // The footer labels exist only once buildFooter() has run.
    if (m_rangeLabel) {
        m_rangeLabel->setText(
            core::t("Showing {{from}}–{{to}} of {{total}}",
                    {{QStringLiteral("from"), m_paging.firstRow()},
                     {QStringLiteral("to"), m_config.backendPagination
                                                ? m_paging.pageIndex * m_paging.pageSize + m_page->rowCount()
                                                : m_paging.lastRow()},
                     {QStringLiteral("total"), m_paging.total}}));
        m_pageLabel->setText(
            core::t("Page {{page}} of {{pages}}", {{QStringLiteral("page"), m_paging.pageIndex + 1},
                                                   {QStringLiteral("pages"), m_paging.pageCount()}}));
        m_prev->setEnabled(m_paging.hasPrevious());
        m_next->setEnabled(m_paging.hasNext());
    }
    syncEmptyState();
}

// Index 1 is the empty page added after the table in the constructor.
void BaseTable::syncEmptyState() {
    m_stack->setCurrentIndex(m_page->rowCount() == 0 ? 1 : 0);
}

void BaseTable::onCellActivated(const QModelIndex &index, const QString &type, const QRect &cell) {
    const QJsonObject row = rowAt(index);
    // Columns past the configured ones, such as the actions column, give an empty key.
    const QString key = index.column() < m_config.tableColumns.size()
                            ? m_config.tableColumns.at(index.column()).key
                            : QString();
    if (type == QLatin1String("actions")) {
        showRowMenu(index, cell);
    } else if (type == QLatin1String("link")) {
        Q_EMIT cellLinkClicked(row, key);
        viewRow(row);
    } else if (type == QLatin1String("button")) {
        Q_EMIT cellButtonClicked(row, key);
    } else if (type == QLatin1String("toggle") || type == QLatin1String("checkbox")) {
        Q_EMIT cellToggled(row, key);
    } else {
        Q_EMIT cellLinkClicked(row, key);
    }
}

// Entries appear in this order: View, Edit, the configured action buttons that pass their visible
// test, then Delete after a separator.
void BaseTable::showRowMenu(const QModelIndex &index, const QRect &cell) {
    const QJsonObject row = rowAt(index);
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("rowMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (m_config.showViewAction && allowed(m_config.viewPermission))
        connect(menu->addAction(core::t("View")), &QAction::triggered, this, [this, row] { viewRow(row); });
    if (canEdit(row))
        connect(menu->addAction(core::t("Edit")), &QAction::triggered, this, [this, row] { editRow(row); });
    for (const ActionButton &button : std::as_const(m_config.actionButtons)) {
        if (button.visible && !button.visible(row))
            continue;
        const QString action = button.action;
        connect(menu->addAction(core::t(button.label)), &QAction::triggered, this,
                [this, action, row] { Q_EMIT actionTriggered(action, row); });
    }
    if (canDelete(row)) {
        menu->addSeparator();
        connect(menu->addAction(core::t("Delete")), &QAction::triggered, this,
                [this, row] { deleteRow(row); });
    }
    // With nothing to offer, no menu appears.
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    // The cell rectangle is in viewport coordinates, so its bottom-left corner is mapped to the
    // screen to drop the menu under the cell.
    menu->popup(m_view->viewport()->mapToGlobal(cell.bottomLeft()));
}

// Without inline view, the owner is asked to show the row. With it, getViewFields decides the
// fields, or else every column's header and cell text is shown.
void BaseTable::viewRow(const QJsonObject &row) {
    if (!allowed(m_config.viewPermission) || !m_config.showViewAction)
        return;
    if (!m_config.inLineView) {
        Q_EMIT viewRequested(row);
        return;
    }
    ViewFields fields;
    if (m_config.getViewFields) {
        fields = m_config.getViewFields(row);
    } else {
        for (const ColumnDef &column : std::as_const(m_config.tableColumns))
            fields.append({core::t(column.header), JsonRowModel::cellText(column, row)});
    }
    auto *dialog = new DetailsDialog(core::t("{{name}} Details", {{QStringLiteral("name"), resourceName()}}),
                                     fields, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void BaseTable::editRow(const QJsonObject &row) {
    if (!canEdit(row))
        return;
    if (!m_config.inLineEdit) {
        Q_EMIT editRequested(row);
        return;
    }
    // A configured edit title is translated as it is; otherwise the title is built from the
    // resource name.
    const QString title = m_config.editTitle.isEmpty()
                              ? core::t("Edit {{name}}", {{QStringLiteral("name"), resourceName()}})
                              : core::t(m_config.editTitle);
    auto *dialog = new DynamicFormDialog(title, m_config.getEditFormFields(row), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The form stays open on submit so a failed save can be corrected, and finishSaving() reports
    // the result to it.
    dialog->setKeepOpenOnSubmit(true);
    // The id is read once, when the dialog opens, and every submit of this form uses it.
    const QJsonValue id = valueAt(row, m_config.idKey);
    // Only a submitted form sends anything; closing the dialog sends nothing.
    connect(dialog, &DynamicFormDialog::completed, this, [this, dialog, id](const QJsonObject &values) {
        core::ApiRequest *request = m_config.updateItem(id, values, dialog);
        // With no request, the form gets an empty result through finishSaving().
        if (!request) {
            dialog->finishSaving(core::ApiResult{});
            return;
        }
        const QVariantMap name{{QStringLiteral("name"), resourceName()}};
        runCall(request, core::t("Updating {{name}}", name), core::t("{{name}} updated!", name),
                core::t("Failed to update {{name}}", name), [this, dialog](const core::ApiResult &result) {
                    if (dialog)
                        dialog->finishSaving(result);
                    // Only a successful save emits changed and reloads the list.
                    if (result.success()) {
                        Q_EMIT changed();
                        reload();
                    }
                });
    });
    Q_EMIT formDialogOpened(dialog, row);
    dialog->open();
}

// Checked in order: permission, a navigation target, a missing inline add or create callback, then
// the inline add form.
void BaseTable::openAdd() {
    if (!m_config.showAddButton || !allowed(m_config.createPermission))
        return;
    if (!m_config.addNavigateTo.isEmpty()) {
        Q_EMIT navigateRequested(m_config.addNavigateTo);
        return;
    }
    if (!m_config.inLineAdd || !m_config.createItem) {
        Q_EMIT addRequested();
        return;
    }
    auto *dialog = new DynamicFormDialog(core::t("Add {{name}}", {{QStringLiteral("name"), resourceName()}}),
                                         m_config.addFormFields, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setKeepOpenOnSubmit(true);
    connect(dialog, &DynamicFormDialog::completed, this, [this, dialog](const QJsonObject &values) {
        core::ApiRequest *request = m_config.createItem(values, dialog);
        if (!request) {
            dialog->finishSaving(core::ApiResult{});
            return;
        }
        const QVariantMap name{{QStringLiteral("name"), resourceName()}};
        runCall(request, core::t("Creating {{name}}", name), core::t("{{name}} created!", name),
                core::t("Failed to create {{name}}", name), [this, dialog](const core::ApiResult &result) {
                    if (dialog)
                        dialog->finishSaving(result);
                    if (result.success()) {
                        Q_EMIT changed();
                        reload();
                    }
                });
    });
    Q_EMIT formDialogOpened(dialog, QJsonObject());
    dialog->open();
}

void BaseTable::deleteRow(const QJsonObject &row) {
    if (!canDelete(row))
        return;
    // The row's id is captured now; only the "confirm" choice sends the delete request, and the
    // list reloads only after it succeeds.
    auto *confirm = new ConfirmModal(this);
    confirm->setAttribute(Qt::WA_DeleteOnClose);
    confirm->setContent(core::t("Are you sure?"), QString(), QStringLiteral("!"));
    const QJsonValue id = valueAt(row, m_config.idKey);
    connect(confirm, &ConfirmModal::chosen, this, [this, id](const QString &action) {
        if (action != QLatin1String("confirm"))
            return;
        core::ApiRequest *request = m_config.deleteItem(id, this);
        if (!request)
            return;
        const QVariantMap name{{QStringLiteral("name"), resourceName()}};
        runCall(request, core::t("Deleting {{name}}", name), core::t("{{name}} deleted.", name),
                core::t("Failed to delete {{name}}", name), [this](const core::ApiResult &result) {
                    if (result.success()) {
                        Q_EMIT changed();
                        reload();
                    }
                });
    });
    confirm->open();
}

// Collects the ids of the checked rows. With none checked it warns; otherwise it emits the ids and
// leaves the delete to the owner.
void BaseTable::bulkDelete() {
    QJsonArray ids;
    for (const QJsonObject &row : m_model->checkedRows())
        ids.append(valueAt(row, m_config.idKey));
    if (ids.isEmpty()) {
        AlertRecord alert;
        alert.status = QStringLiteral("warning");
        alert.title = core::t("Warning");
        alert.description = core::t("Please select at least one item to delete.");
        alert.buttons = {{core::t("OK"), QStringLiteral("primary"), QStringLiteral("ok")}};
        m_alert->showAlert(alert);
        return;
    }
    Q_EMIT bulkDeleteRequested(ids);
}

// A configured report action replaces the export dialog. The dialog gets the columns and every row
// that passes the local filter.
void BaseTable::openExport() {
    if (!m_config.showExport)
        return;
    if (m_config.reportAction) {
        m_config.reportAction();
        return;
    }
    auto *dialog =
        new ExportDialog(core::t(m_config.title.isEmpty() ? QStringLiteral("List") : m_config.title),
                         m_config.tableColumns, filteredRows(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// The QPointer lets the callback do nothing if the list closed while the file was being chosen, or
// if no file was chosen.
void BaseTable::openImport() {
    DialogSeams::chooseOpenFile(
        this, core::t("Import CSV"), core::t("CSV files") + QStringLiteral(" (*.csv)"),
        [self = QPointer<BaseTable>(this)](const QString &path) {
            if (!self || path.isEmpty())
                return;
            const int token = BusyState::instance()->show({core::t("Reading the file..."), {}, 0});
            LoadingSpinner::ensureFor(self);
            // The busy token goes back even if the list closes before the file is read.
            auto *hold = new QObject(self);
            QObject::connect(hold, &QObject::destroyed, BusyState::instance(),
                             [token] { BusyState::instance()->hide(token); });
            CsvService::parseCsvFile(path, self, [self, hold](const CsvParseResult &result) {
                delete hold;
                if (!result.ok) {
                    AlertRecord alert;
                    alert.status = QStringLiteral("error");
                    alert.title = core::t("Error");
                    alert.description = CsvService::parseFailureText();
                    alert.buttons = {{core::t("OK"), QStringLiteral("primary"), QStringLiteral("ok")}};
                    self->m_alert->showAlert(alert);
                    return;
                }
                // The parsed records are only handed on; the table does not insert them itself.
                Q_EMIT self->importRowsReady(result.records);
            });
        });
}

} // namespace velmo::widgets
