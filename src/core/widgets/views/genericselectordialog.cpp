/*
 * Shows a modal picker that lists JSON records either as a table or as a grid of cards, with
 * filter controls above and paging below. Rows flow from JsonRowModel through RowFilterProxy to
 * PageProxyModel and then into the view. Without a source function all data is local: filters set
 * the proxy's state and paging counts the filtered rows. With a source, a ListQueryController
 * turns filter and page changes into reload requests, and the answers come back through
 * updateData. Choosing a row, Add New, or a successful quick create emits chosen and accepts the
 * dialog, while onKey moves the keyboard between filters, rows and the quick-create form.
 */
#include "core/widgets/views/genericselectordialog.h"

#include "core/api/apiclient.h"
#include "core/i18n/languageservice.h"
#include "core/views/keyrouting.h"
#include "core/views/theme.h"
#include "core/widgets/jsonrowmodel.h"
#include "core/widgets/jsonvalues.h"
#include "core/widgets/views/celldelegate.h"
#include "core/widgets/views/dynamicform.h"
#include "core/widgets/views/retranslate.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace velmo::widgets {

namespace {

// A record as a card: the first column as its name, the others as lines below.
class CardDelegate : public QStyledItemDelegate {
public:
    // `columns` lists record keys; the first becomes the card's bold name and each later one
    // becomes a "Header: value" line, with `headers` mapping a key to its label.
    CardDelegate(QStringList columns, QMap<QString, QString> headers, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_columns(std::move(columns))
        , m_headers(std::move(headers)) {}
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override {
        // Each card is 220 wide and 40 plus 20 per column after the first, counting at least one.
        // For example, 3 columns give 40 + 2 * 20 = 80.
        return QSize(220, 40 + 20 * qMax(1, int(m_columns.size()) - 1));
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        // Reads the whole record through RowRole, so any column can be read with valueAt rather
        // than only the cell this index stands for.
        const QJsonObject row = index.data(JsonRowModel::RowRole).toJsonObject();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Inset by 4 on every side so neighbouring cards keep a gap, with corners rounded at
        // radius 10.
        const QRectF card = QRectF(option.rect).adjusted(4, 4, -4, -4);
        QPainterPath path;
        path.addRoundedRect(card, 10, 10);
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillPath(path, selected ? core::theme::PrimarySoft : core::theme::Surface);
        // A selected card gets a 2-pixel primary-colour border over a soft primary fill; others
        // get a 1-pixel border.
        painter->setPen(QPen(selected ? core::theme::Primary : core::theme::Border, selected ? 2 : 1));
        painter->drawPath(path);
        // The first text line starts 12 pixels in from each side and 10 from the top, is 22 high,
        // and each later line moves down 20.
        QRectF line = card.adjusted(12, 10, -12, 0);
        line.setHeight(22);
        QFont strong = option.font;
        strong.setWeight(QFont::DemiBold);
        painter->setFont(strong);
        painter->setPen(core::theme::Text);
        // With no columns configured only the empty card is drawn; the name line is elided to fit
        // the card width.
        if (!m_columns.isEmpty())
            painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                              QFontMetrics(strong).elidedText(plainText(valueAt(row, m_columns.first())),
                                                              Qt::ElideRight, int(line.width())));
        painter->setFont(option.font);
        painter->setPen(core::theme::TextMuted);
        for (int i = 1; i < m_columns.size(); ++i) {
            line.translate(0, 20);
            // The header is looked up per key and falls back to the key itself, then translated.
            const QString text = core::t(m_headers.value(m_columns.at(i), m_columns.at(i))) +
                                 QStringLiteral(": ") + plainText(valueAt(row, m_columns.at(i)));
            painter->drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                              option.fontMetrics.elidedText(text, Qt::ElideRight, int(line.width())));
        }
        painter->restore();
    }

private:
    QStringList m_columns;
    QMap<QString, QString> m_headers;
};

} // namespace

// m_server is fixed by whether a source function was given, and it decides between local and
// server paging everywhere below.
GenericSelectorDialog::GenericSelectorDialog(const SelectorConfig &config, QWidget *parent)
    : QDialog(parent)
    , m_config(config)
    , m_model(new JsonRowModel(this))
    , m_filter(new RowFilterProxy(this))
    , m_page(new PageProxyModel(this))
    , m_server(bool(config.source)) {
    setObjectName(QStringLiteral("genericSelectorDialog"));
    setModal(true);
    tr::windowTitle(this, config.title);
    // Width follows the parent window when a fraction and a parent are both given; height is
    // always 560. For example, 0.6 of a 1500-pixel window gives 900.
    if (config.widthFraction > 0 && parent)
        resize(int(parent->window()->width() * config.widthFraction), 560);
    else
        resize(config.gridView ? 920 : 760, 560);

    QVector<ColumnDef> columns;
    for (const QString &key : config.displayedColumns) {
        ColumnDef column;
        column.key = key;
        column.header = config.columnHeaders.value(key, key);
        columns.append(column);
    }
    m_model->setColumns(columns);
    // The picker's filters all match by "contains".
    QVector<FilterDef> filters = config.filterColumns;
    for (FilterDef &filter : filters)
        filter.type = QStringLiteral("input");
    // The global search becomes one more input filter keyed by unifiedSearchColumnKey with an
    // empty label, so the search box goes through the same filter state.
    if (config.enableGlobalSearch)
        filters.append({config.unifiedSearchColumnKey, QString(), QStringLiteral("input"), {}});
    m_filter->setSourceModel(m_model);
    m_filter->setFilters(filters);
    m_page->setSourceModel(m_filter);
    // A positive configured page size wins; otherwise 12 cards in the grid or 5 rows in the table.
    m_paging.pageSize = config.pageSize > 0 ? config.pageSize : (config.gridView ? 12 : 5);
    if (m_server) {
        // The server query asks for the same page size the dialog pages with.
        m_config.queryOptions.pageSize = m_paging.pageSize;
        m_query = new ListQueryController(m_config.queryOptions, this);
        // The controller asks for a reload whenever its filters or page change.
        connect(m_query, &ListQueryController::reloadRequested, this, &GenericSelectorDialog::reload);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(core::theme::SpaceMd);
    auto *heading = new QLabel(this);
    tr::text(heading, config.title);
    heading->setProperty("role", QStringLiteral("subheading"));
    layout->addWidget(heading);

    auto *filterRow = new QHBoxLayout;
    // Gets the initial focus: the search box when present, else the first text filter. A dropdown
    // never becomes it.
    QWidget *first = nullptr;
    if (config.enableGlobalSearch) {
        m_search = new QLineEdit(this);
        m_search->setObjectName(QStringLiteral("selectorSearch"));
        tr::placeholder(m_search, QStringLiteral("Search..."));
        m_search->setClearButtonEnabled(true);
        // m_filterOrder is the Up/Down and Alt+N/Alt+P order of the filter controls, with the
        // search box first when it exists.
        m_filterOrder.append(m_search);
        connect(m_search, &QLineEdit::textChanged, this,
                [this](const QString &text) { onFilter(m_config.unifiedSearchColumnKey, text); });
        filterRow->addWidget(m_search, 2);
        first = m_search;
    }
    for (const FilterDef &filter : config.filterColumns) {
        if (filter.type == QLatin1String("dropdown")) {
            // The card grid shows no dropdown filters, so they appear in neither m_filters nor
            // m_filterOrder.
            if (config.gridView)
                continue;
            auto *combo = new QComboBox(this);
            combo->setObjectName(QStringLiteral("selectorFilter_") + filter.key);
            // Item 0 ("All …") carries an empty value, which onFilter treats as removing that
            // filter.
            combo->addItem(core::t("All {{label}}", {{QStringLiteral("label"), core::t(filter.label)}}),
                           QString());
            // Each option keeps its value as plain text, the string onFilter receives when it is
            // picked.
            for (const OptionItem &option : filter.options)
                combo->addItem(core::t(option.label), plainText(option.value));
            const QString key = filter.key;
            connect(combo, &QComboBox::currentIndexChanged, this,
                    [this, combo, key](int index) { onFilter(key, combo->itemData(index).toString()); });
            m_filters.insert(filter.key, combo);
            m_filterOrder.append(combo);
            filterRow->addWidget(combo, 1);
            continue;
        }
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("selectorFilter_") + filter.key);
        tr::placeholder(edit, filter.label);
        edit->setClearButtonEnabled(true);
        const QString key = filter.key;
        connect(edit, &QLineEdit::textChanged, this,
                [this, key](const QString &text) { onFilter(key, text); });
        m_filters.insert(filter.key, edit);
        m_filterOrder.append(edit);
        filterRow->addWidget(edit, 1);
        if (!first)
            first = edit;
    }
    auto *reset = new QPushButton(this);
    tr::text(reset, QStringLiteral("Reset"));
    reset->setObjectName(QStringLiteral("selectorReset"));
    reset->setToolTip(QStringLiteral("Alt+R"));
    reset->setFocusPolicy(Qt::NoFocus); // the filters and the rows are the Tab and arrow path
    reset->setAutoDefault(false);
    connect(reset, &QPushButton::clicked, this, &GenericSelectorDialog::resetFilters);
    filterRow->addWidget(reset);
    layout->addLayout(filterRow);

    m_warning = new QLabel(this);
    m_warning->setObjectName(QStringLiteral("selectorWarning"));
    m_warning->setProperty("role", QStringLiteral("warning"));
    m_warning->setWordWrap(true);
    layout->addWidget(m_warning);
    m_alternatives = new QLabel(this);
    m_alternatives->setObjectName(QStringLiteral("selectorAlternatives"));
    m_alternatives->setProperty("role", QStringLiteral("info"));
    m_alternatives->setWordWrap(true);
    layout->addWidget(m_alternatives);

    if (config.gridView) {
        m_grid = new QListView(this);
        m_grid->setObjectName(QStringLiteral("selectorGrid"));
        m_grid->setViewMode(QListView::IconMode);
        m_grid->setResizeMode(QListView::Adjust);
        m_grid->setMovement(QListView::Static);
        m_grid->setUniformItemSizes(true);
        m_grid->setSpacing(4);
        m_grid->setModel(m_page);
        m_grid->setItemDelegate(new CardDelegate(config.displayedColumns, config.columnHeaders, m_grid));
        // In the grid a single click chooses a card at once; the table needs activation or a
        // double click.
        connect(m_grid, &QListView::activated, this, &GenericSelectorDialog::chooseCurrent);
        connect(m_grid, &QListView::clicked, this, [this] { chooseCurrent(); });
        layout->addWidget(m_grid, 1);
    } else {
        m_table = new QTableView(this);
        m_table->setObjectName(QStringLiteral("selectorTable"));
        m_table->setModel(m_page);
        m_table->setItemDelegate(new CellDelegate(m_table));
        m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_table->setSelectionMode(QAbstractItemView::SingleSelection);
        m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_table->verticalHeader()->hide();
        m_table->verticalHeader()->setDefaultSectionSize(38);
        m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_table->setShowGrid(false);
        connect(m_table, &QTableView::activated, this, &GenericSelectorDialog::chooseCurrent);
        connect(m_table, &QTableView::doubleClicked, this, &GenericSelectorDialog::chooseCurrent);
        layout->addWidget(m_table, 1);
    }

    if (config.allowQuickCreate) {
        // The quick-create panel starts hidden; maybeQuickCreate decides when it shows.
        m_quickPanel = new QFrame(this);
        m_quickPanel->setObjectName(QStringLiteral("quickCreatePanel"));
        m_quickPanel->setProperty("role", QStringLiteral("card"));
        auto *quick = new QVBoxLayout(m_quickPanel);
        auto *quickTitle = new QLabel(m_quickPanel);
        tr::text(quickTitle, QStringLiteral("Nothing found. Create a new one:"));
        quickTitle->setStyleSheet(QStringLiteral("font-weight: 600;"));
        quick->addWidget(quickTitle);
        m_quickError = new QLabel(m_quickPanel);
        m_quickError->setObjectName(QStringLiteral("quickCreateError"));
        m_quickError->setProperty("role", QStringLiteral("error"));
        m_quickError->setWordWrap(true);
        m_quickError->hide();
        quick->addWidget(m_quickError);
        m_quickForm = new DynamicForm(m_quickPanel);
        m_quickForm->setButtonLabel(core::t("Save"));
        m_quickForm->setFields(config.quickCreateFields);
        quick->addWidget(m_quickForm);
        connect(m_quickForm, &DynamicForm::submitted, this, &GenericSelectorDialog::saveQuickCreate);
        m_quickPanel->hide();
        layout->addWidget(m_quickPanel);
    }

    auto *footer = new QHBoxLayout;
    if (!config.addNewLabel.isEmpty()) {
        auto *addNew = new QPushButton(this);
        tr::text(addNew, config.addNewLabel);
        addNew->setObjectName(QStringLiteral("selectorAddNew"));
        addNew->setAutoDefault(false);
        connect(addNew, &QPushButton::clicked, this, [this] {
            // The term is the search text or, when that is blank, the first non-empty text filter
            // met while walking m_filters.
            QString term = m_search ? m_search->text().trimmed() : QString();
            if (term.isEmpty()) {
                for (QWidget *control : std::as_const(m_filters)) {
                    if (auto *edit = qobject_cast<QLineEdit *>(control);
                        edit && !edit->text().trimmed().isEmpty()) {
                        term = edit->text().trimmed();
                        break;
                    }
                }
            }
            // Emits a marker object rather than a record: action ADD_NEW plus the term, left for
            // the caller to act on.
            Q_EMIT chosen(QJsonObject{{QStringLiteral("action"), QStringLiteral("ADD_NEW")},
                                      {QStringLiteral("searchTerm"), term}});
            accept();
        });
        footer->addWidget(addNew);
    }
    footer->addStretch();
    m_prev = new QPushButton(QStringLiteral("‹"), this);
    m_prev->setObjectName(QStringLiteral("selectorPrevious"));
    m_prev->setAutoDefault(false);
    m_pageLabel = new QLabel(this);
    m_pageLabel->setProperty("role", QStringLiteral("muted"));
    m_next = new QPushButton(QStringLiteral("›"), this);
    m_next->setObjectName(QStringLiteral("selectorNext"));
    m_next->setAutoDefault(false);
    auto *cancel = new QPushButton(this);
    tr::text(cancel, QStringLiteral("Cancel"));
    cancel->setAutoDefault(false);
    footer->addWidget(m_prev);
    footer->addWidget(m_pageLabel);
    footer->addWidget(m_next);
    footer->addSpacing(core::theme::SpaceLg);
    footer->addWidget(cancel);
    layout->addLayout(footer);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Page turns are clamped to the existing pages, so ‹ on the first page does nothing. In server
    // mode the controller is also told the new page, and refresh updates the label and buttons
    // right away.
    auto turn = [this](int delta) {
        const int target = qBound(0, m_paging.pageIndex + delta, m_paging.pageCount() - 1);
        if (target == m_paging.pageIndex)
            return;
        m_paging.pageIndex = target;
        if (m_query)
            m_query->setPage(m_paging.pageIndex, m_paging.pageSize);
        refresh();
    };
    connect(m_prev, &QPushButton::clicked, this, [turn] { turn(-1); });
    connect(m_next, &QPushButton::clicked, this, [turn] { turn(1); });
    core::setKeyHandler(this, core::KeyReach::Focus,
                        [this](const core::KeyOffer &offer) { return onKey(offer); });

    // Loads the configured rows first; the total passed here counts only in server mode, and with
    // a source a server load follows straight after.
    updateData(int(config.data.size()), m_paging.pageSize, config.data, config.alternatives,
               config.warningMessage);
    if (m_query)
        reload();
    // Re-runs retranslate each time the language changes.
    tr::follow(this, [this] { retranslate(); });
    if (first) {
        // Deferred until the dialog is shown; a line edit also has its text selected so typing
        // replaces it.
        QTimer::singleShot(0, first, [first] {
            first->setFocus();
            if (auto *edit = qobject_cast<QLineEdit *>(first))
                edit->selectAll();
        });
    }
}

QAbstractItemView *GenericSelectorDialog::itemView() const {
    // Exactly one of the two views is created, depending on gridView.
    return m_table ? static_cast<QAbstractItemView *>(m_table) : static_cast<QAbstractItemView *>(m_grid);
}

QLineEdit *GenericSelectorDialog::filterBox(const QString &key) const {
    // Returns null for dropdown filters and for unknown keys.
    return qobject_cast<QLineEdit *>(m_filters.value(key));
}

int GenericSelectorDialog::visibleRowCount() const {
    // Counts only the rows on the current page.
    return m_page->rowCount();
}

void GenericSelectorDialog::updateData(int total, int pageSize, const QVector<QJsonObject> &rows,
                                       const QVector<QJsonObject> &alternatives, const QString &warning) {
    // The data mapper, if set, rewrites each row before it reaches the model.
    QVector<QJsonObject> mapped = rows;
    if (m_config.dataMapper) {
        for (QJsonObject &row : mapped)
            row = m_config.dataMapper(row);
    }
    m_model->setRows(mapped);
    // A page size is taken only when positive, and the total only in server mode, since refresh
    // works out the local total from the filtered rows.
    if (pageSize > 0)
        m_paging.pageSize = pageSize;
    if (m_server)
        m_paging.total = total;
    m_warning->setText(warning);
    m_warning->setVisible(!warning.isEmpty());
    QStringList names;
    for (const QJsonObject &alternative : alternatives)
        names << plainText(valueAt(alternative, m_config.displayedColumns.value(0, QStringLiteral("name"))));
    m_alternatives->setText(names.isEmpty() ? QString()
                                            : core::t("Alternatives: ") + names.join(QStringLiteral(", ")));
    m_alternatives->setVisible(!names.isEmpty());
    refresh();
    highlightFirst();
}

void GenericSelectorDialog::retranslate() {
    for (const FilterDef &filter : std::as_const(m_config.filterColumns)) {
        if (auto *combo = qobject_cast<QComboBox *>(m_filters.value(filter.key))) {
            combo->setItemText(0,
                               core::t("All {{label}}", {{QStringLiteral("label"), core::t(filter.label)}}));
            // Option i sits at combo index i + 1 because index 0 is "All"; the loop also stops at
            // the combo's item count.
            for (int i = 0; i < filter.options.size() && i + 1 < combo->count(); ++i)
                combo->setItemText(i + 1, core::t(filter.options.at(i).label));
        }
    }
    m_model->retranslate();
    refresh();
}

void GenericSelectorDialog::reload() {
    // Does nothing in local mode, where no controller exists.
    if (!m_query)
        return;
    // A newer load replaces an older one that has not answered.
    delete m_loading;
    // The source function gets the controller's current query and may return null, in which case
    // no load starts.
    core::ApiRequest *request = m_config.source(m_query->query(), this);
    if (!request)
        return;
    m_loading = request;
    connect(request, &core::ApiRequest::finished, this, [this, request](const core::ApiResult &result) {
        // The request deletes itself after answering. On success the 1-based page from the query
        // becomes the page index, so page 3 gives index 2. loaded fires on both outcomes, and a
        // failure leaves the rows untouched.
        request->deleteLater();
        if (result.success()) {
            QVector<QJsonObject> rows;
            for (const QJsonValue &row : result.list())
                rows.append(row.toObject());
            m_paging.pageIndex = qMax(0, m_query->query().page - 1);
            updateData(result.total(), m_query->query().perPage, rows);
        }
        Q_EMIT loaded(result);
    });
}

void GenericSelectorDialog::refresh() {
    // In server mode the loaded rows already are one page and the total came from updateData;
    // locally the total is the filtered row count, and the page proxy cuts out the current page.
    if (m_server) {
        m_page->setPage(0, 0);
    } else {
        m_paging.setTotal(m_filter->rowCount());
        m_page->setPage(m_paging.pageIndex, m_paging.pageSize);
    }
    m_pageLabel->setText(
        core::t("Page {{page}} of {{pages}}", {{QStringLiteral("page"), m_paging.pageIndex + 1},
                                               {QStringLiteral("pages"), m_paging.pageCount()}}));
    m_prev->setEnabled(m_paging.hasPrevious());
    m_next->setEnabled(m_paging.hasNext());
    // The quick-create panel is reconsidered after every refresh, since the row count may have
    // changed.
    maybeQuickCreate();
}

void GenericSelectorDialog::highlightFirst() {
    QAbstractItemView *view = itemView();
    // With an empty page no current index is set.
    if (m_page->rowCount() > 0)
        view->setCurrentIndex(m_page->index(0, 0));
}

void GenericSelectorDialog::onFilter(const QString &key, const QString &value) {
    // Set by resetFilters so clearing each control does not fire one filter pass per control.
    if (m_resetting)
        return;
    // Blank or whitespace-only text removes the filter; other text is kept untrimmed in the state
    // but sent trimmed to the server.
    if (value.trimmed().isEmpty())
        m_state.values.remove(key);
    else
        m_state.values.insert(key, value);
    // Any filter change returns to the first page.
    m_paging.pageIndex = 0;
    if (m_quickChoice == QuickHidden)
        m_quickChoice = QuickAuto; // new filters may find nothing again
    if (m_query) {
        // In server mode only the controller is told; rows and paging arrive later through reload
        // and updateData.
        m_query->applyFilter(value.trimmed(), key);
        return; // new rows come through updateData
    }
    m_filter->setFilterState(m_state);
    refresh();
    highlightFirst();
}

void GenericSelectorDialog::resetFilters() {
    m_resetting = true;
    if (m_search)
        m_search->clear();
    for (QWidget *control : std::as_const(m_filters)) {
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            edit->clear();
        else if (auto *combo = qobject_cast<QComboBox *>(control))
            combo->setCurrentIndex(0);
    }
    m_resetting = false;
    // The state and page are cleared after the flag drops, so a single pass refreshes locally, or
    // one clearFilters call tells the controller.
    m_state = FilterState();
    m_paging.pageIndex = 0;
    if (m_query) {
        m_query->clearFilters();
    } else {
        m_filter->setFilterState(m_state);
        refresh();
        highlightFirst();
    }
    QWidget *first =
        m_search ? static_cast<QWidget *>(m_search) : m_filters.value(m_config.filterColumns.value(0).key);
    if (first)
        first->setFocus();
}

void GenericSelectorDialog::chooseCurrent() {
    const QModelIndex current = itemView()->currentIndex();
    // Nothing is chosen when no row is current, such as on an empty page.
    if (!current.isValid())
        return;
    Q_EMIT chosen(current.data(JsonRowModel::RowRole).toJsonObject());
    accept();
}

void GenericSelectorDialog::focusFilter(int index) {
    // An index past the end gives null and does nothing, as with Alt+P when there is only one
    // filter.
    QWidget *field = m_filterOrder.value(index);
    if (!field)
        return;
    field->setFocus(Qt::ShortcutFocusReason);
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        edit->selectAll();
}

void GenericSelectorDialog::toggleQuickCreate() {
    if (!m_quickPanel)
        return;
    // Alt+C flips between forced shown and forced hidden, overriding the automatic choice until a
    // filter changes.
    m_quickChoice = m_quickPanel->isVisible() ? QuickHidden : QuickShown;
    maybeQuickCreate();
    if (m_quickPanel->isVisible())
        m_quickForm->focusFirst();
    else
        focusFilter(0);
}

// True when `index` sits on the top line of the card grid.
bool GenericSelectorDialog::onFirstGridLine(const QModelIndex &index) const {
    // Walks the cards before `index`; any card whose bottom lies above the current card's top
    // shows there is a line above.
    const QRect current = m_grid->visualRect(index);
    for (int row = 0; row < index.row(); ++row) {
        if (m_grid->visualRect(m_page->index(row, 0)).bottom() < current.top())
            return false;
    }
    return true;
}

core::KeyClaim GenericSelectorDialog::onKey(const core::KeyOffer &offer) {
    QKeyEvent *key = offer.event;
    QWidget *target = offer.target;
    // Keypad modifier is dropped so keypad Enter and arrows count as their plain keys.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const int filterIndex = int(m_filterOrder.indexOf(target));
    const bool inQuickForm = m_quickPanel && m_quickPanel->isAncestorOf(target);
    const bool typing = qobject_cast<QLineEdit *>(target) != nullptr;
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    QAbstractItemView *rows = itemView();
    const bool inRows = target == rows || rows->isAncestorOf(target);

    // Alt shortcuts apply anywhere in the dialog, even inside the quick-create form.
    if (mods == Qt::AltModifier) {
        switch (key->key()) {
        case Qt::Key_N:
            focusFilter(0);
            return core::KeyClaim::Handled;
        case Qt::Key_P:
            focusFilter(1);
            return core::KeyClaim::Handled;
        case Qt::Key_R:
            resetFilters();
            return core::KeyClaim::Handled;
        case Qt::Key_C:
            if (!m_quickPanel)
                return core::KeyClaim::Pass;
            // Auto-repeat is ignored so holding Alt+C does not flicker the panel, but the key is
            // still claimed.
            if (!key->isAutoRepeat())
                toggleQuickCreate();
            return core::KeyClaim::Handled;
        default:
            return core::KeyClaim::Pass;
        }
    }
    if (enter && mods == Qt::ControlModifier) {
        // Ctrl+Enter submits the quick-create form only while it is visible; otherwise the key
        // passes on.
        if (m_quickPanel && m_quickPanel->isVisible() && !key->isAutoRepeat())
            m_quickForm->submit();
        return m_quickPanel && m_quickPanel->isVisible() ? core::KeyClaim::Handled : core::KeyClaim::Pass;
    }
    if (inQuickForm)
        return core::KeyClaim::Pass; // the quick-create form answers its own keys
    // A bare F jumps to the first filter unless focus is in a line edit, where it types a letter.
    if (key->key() == Qt::Key_F && mods == Qt::NoModifier && !typing) {
        focusFilter(0);
        return core::KeyClaim::Handled;
    }
    if (mods != Qt::NoModifier)
        return core::KeyClaim::Pass;
    if (enter) {
        // Enter in a filter normally chooses the current row, but not while the quick-create panel
        // is open.
        if (m_quickPanel && m_quickPanel->isVisible() && filterIndex >= 0)
            return core::KeyClaim::Pass;
        if (filterIndex >= 0 || inRows) {
            chooseCurrent();
            return core::KeyClaim::Handled;
        }
        return core::KeyClaim::Pass;
    }
    if (filterIndex >= 0) {
        // Down walks through the filters, then into the rows; with no rows and the quick-create
        // panel open it goes to that form.
        if (key->key() == Qt::Key_Down) {
            if (filterIndex + 1 < m_filterOrder.size()) {
                focusFilter(filterIndex + 1);
            } else if (m_page->rowCount() == 0 && m_quickPanel && m_quickPanel->isVisible()) {
                m_quickForm->focusFirst(); // nothing to choose: on to the form that creates it
            } else {
                rows->setFocus(Qt::ShortcutFocusReason);
                highlightFirst();
            }
            return core::KeyClaim::Handled;
        }
        if (key->key() == Qt::Key_Up) {
            if (filterIndex > 0)
                focusFilter(filterIndex - 1);
            return core::KeyClaim::Handled;
        }
        return core::KeyClaim::Pass;
    }
    if (!inRows)
        return core::KeyClaim::Pass;
    const QModelIndex current = rows->currentIndex();
    // `first` is true with no current row or on row 0, in the table and the grid alike.
    const bool first = !current.isValid() || current.row() == 0;
    switch (key->key()) {
    case Qt::Key_Up:
        // Above the first row (or the top line of cards) the focus goes back to the filters.
        if (first || (m_grid && onFirstGridLine(current))) {
            focusFilter(int(m_filterOrder.size()) - 1);
            return core::KeyClaim::Handled;
        }
        return core::KeyClaim::Pass;
    case Qt::Key_Left:
        // In the grid Left from the first card goes back to the last filter; elsewhere the view
        // handles Left.
        if (m_grid && first) {
            focusFilter(int(m_filterOrder.size()) - 1);
            return core::KeyClaim::Handled;
        }
        return core::KeyClaim::Pass;
    default:
        return core::KeyClaim::Pass;
    }
}

void GenericSelectorDialog::maybeQuickCreate() {
    if (!m_quickPanel)
        return;
    // "Nothing found" needs an active filter, so an empty list with no filters does not open the
    // form by itself.
    const bool nothing = m_page->rowCount() == 0 && !m_state.isEmpty();
    // Cards with nothing found open the form by themselves; Alt+C opens or closes it any time.
    const bool show = m_quickChoice == QuickShown || (m_quickChoice == QuickAuto && m_grid && nothing);
    // The form follows the filters as they are typed, until the user edits the form itself.
    if (show && !m_quickForm->model()->isModified()) {
        // Pre-filled from what the user typed.
        QJsonObject values;
        // The search text becomes the name unless some filter is keyed "name" itself.
        const QString search = m_search ? m_search->text().trimmed() : QString();
        for (auto it = m_state.values.begin(); it != m_state.values.end(); ++it) {
            // The global search key is not a field of the record, so it is not copied into the
            // form.
            if (it.key() == m_config.unifiedSearchColumnKey)
                continue;
            values.insert(it.key(), it.value().trimmed());
        }
        if (!values.contains(QStringLiteral("name")))
            values.insert(QStringLiteral("name"), search);
        m_quickForm->setValues(values);
    }
    // Visibility is set on every call, also hiding the panel when no rule asks for it.
    m_quickPanel->setVisible(show);
}

void GenericSelectorDialog::saveQuickCreate(const QJsonObject &values) {
    // Without a create function the quick-create submission is ignored.
    if (!m_config.quickCreateFn)
        return;
    core::ApiRequest *request = m_config.quickCreateFn(values, this);
    if (!request)
        return;
    // The form is locked and any earlier error hidden before the request answers.
    m_quickForm->setLoading(true);
    m_quickError->hide();
    connect(request, &core::ApiRequest::finished, this, [this](const core::ApiResult &result) {
        m_quickForm->setLoading(false);
        if (result.success()) {
            // The created record from the reply is chosen just like a picked row, closing the
            // dialog.
            Q_EMIT chosen(result.data.toObject());
            accept();
            return;
        }
        // On failure the server's text, or a default message, is shown and the dialog stays open
        // for another try.
        m_quickError->setText(result.failureText(core::t("Failed to create. Please try again.")));
        m_quickError->show();
    });
}

} // namespace velmo::widgets
