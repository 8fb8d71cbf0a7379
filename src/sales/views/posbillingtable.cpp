/*
 * Draws and edits the bill's cells through PosBillDelegate, and builds the bill table widget: the
 * entry row, the delete banner, the table with an empty-state label over its viewport, and the
 * key-hint footer. Keys reach handleKey, which returns true when it takes one and reports the
 * cashier's request through signals. Two pieces of state shape how keys are handled. m_refill
 * decides whether Duration is among the cells that Enter and the arrows step through. The delete
 * banner, or a row pending deletion in the model, makes keys outside the entry row answer the
 * confirmation. A filter on the viewport turns clicks on the Action cell into remove or pricing
 * signals and keeps the empty label sized to the viewport.
 */
#include "sales/views/posbillingtable.h"

#include "core/i18n/languageservice.h"
#include "core/views/theme.h"
#include "sales/posbillmodel.h"
#include "sales/views/possearchzone.h"

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace velmo::sales {

namespace {

// Digits and one decimal point: a number box that refuses "-", "e" and "E".
QValidator *numberValidator(QObject *parent) {
    // Up to seven digits, then an optional point with up to three decimals. Every part is
    // optional, so an empty box and an unfinished "12." are both accepted while typing. For
    // example, "1234567.125" passes, but "12345678" and "1.2345" are refused.
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]{0,7}(\\.[0-9]{0,3})?$")),
                                           parent);
}

// The fill is the button colour at alpha 28 of 255, so it reads as a faint tint behind the
// full-colour glyph. The half-pixel inset keeps the antialiased rounded edge inside the rect.
void drawButton(QPainter *p, const QRect &rect, const QString &glyph, const QColor &colour) {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    QColor fill = colour;
    fill.setAlpha(28);
    p->fillPath(path, fill);
    p->setPen(colour);
    p->drawText(rect, Qt::AlignCenter, glyph);
}

// Key_Return is the main keyboard's key and Key_Enter the keypad's, so both count.
bool isEnter(const QKeyEvent *e) {
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

} // namespace

// The button is at most 28 px square and leaves at least 6 px above and below. The edit button
// ends 3 px left of the cell's centre. For example, a 40 px cell centred at x 100 gives size 28
// and x 69..96, and removeButtonRect gives 103..130.
QRect PosBillDelegate::editButtonRect(const QRect &cell) {
    const int size = qMin(28, cell.height() - 12);
    return QRect(cell.center().x() - size - 3, cell.center().y() - size / 2, size, size);
}

// This mirrors editButtonRect on the right of the centre. eventFilter hit-tests clicks against
// these same rects, so painting and clicking stay aligned.
QRect PosBillDelegate::removeButtonRect(const QRect &cell) {
    const int size = qMin(28, cell.height() - 12);
    return QRect(cell.center().x() + 3, cell.center().y() - size / 2, size, size);
}

// The height fits two text lines plus 16 px padding. The constructor gives the vertical header the
// same figure, and the two must change together.
QSize PosBillDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(option.fontMetrics.height() * 2 + 16);
    return size;
}

// The background has a priority order. A row pending deletion is red over everything, a selected
// row is soft primary, and otherwise odd rows get a light stripe.
void PosBillDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    const bool pending = index.data(PosBillModel::PendingDeleteRole).toBool();
    const bool selected = option.state & QStyle::State_Selected;
    QColor background = index.row() % 2 ? QColor(0xf8, 0xfa, 0xfc) : core::theme::Surface;
    if (selected)
        background = core::theme::PrimarySoft;
    if (pending)
        background = QColor(0xfe, 0xe2, 0xe2);
    p->fillRect(r, background);
    p->setPen(core::theme::Border);
    p->drawLine(r.bottomLeft(), r.bottomRight());

    const int column = index.column();
    const QRect text = r.adjusted(8, 0, -8, 0);
    // The two lines sit around the row's vertical centre. The bold name ends at the centre, and
    // the secondary text starts one pixel below it at 0.88 of the font size. Both lines are elided
    // to the cell width.
    if (column == PosBillModel::ProductColumn) {
        QFont bold = option.font;
        bold.setWeight(QFont::DemiBold);
        const int line = option.fontMetrics.height();
        const QRect first(text.left(), r.center().y() - line, text.width(), line);
        const QRect second(text.left(), r.center().y() + 1, text.width(), line);
        p->setFont(bold);
        p->setPen(pending ? core::theme::Danger : core::theme::Text);
        p->drawText(first, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(bold).elidedText(index.data().toString(), Qt::ElideRight, first.width()));
        QFont small = option.font;
        small.setPointSizeF(option.font.pointSizeF() * 0.88);
        p->setFont(small);
        p->setPen(core::theme::TextMuted);
        p->drawText(second, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(small).elidedText(index.data(PosBillModel::SecondaryTextRole).toString(),
                                                   Qt::ElideRight, second.width()));
    } else if (column == PosBillModel::ActionColumn) {
        // The glyphs are painted at the rects that eventFilter uses for hit-testing.
        drawButton(p, editButtonRect(r), QStringLiteral("✎"), core::theme::Info);
        drawButton(p, removeButtonRect(r), QStringLiteral("✕"), core::theme::Danger);
    } else {
        // Editable cells get an input-like box inset by 4 and 8 px, the same inset that
        // updateEditorGeometry gives the editor. An open editor therefore covers the drawn box
        // exactly. The box border turns primary while the cell has focus.
        const bool editable = PosBillModel::isEditableColumn(column);
        if (editable) {
            QPainterPath box;
            box.addRoundedRect(QRectF(r.adjusted(4, 8, -4, -8)), 5, 5);
            p->fillPath(box, core::theme::Surface);
            p->setPen(option.state & QStyle::State_HasFocus ? core::theme::Primary : core::theme::Border);
            p->drawPath(box);
        }
        QFont font = option.font;
        if (column == PosBillModel::SubtotalColumn)
            font.setWeight(QFont::DemiBold);
        p->setFont(font);
        p->setPen(column == PosBillModel::ProfitColumn ? core::theme::Success : core::theme::Text);
        // Alignment comes from the model's TextAlignmentRole. Inside an editable box the text is
        // pulled in 2 px on each side.
        const auto align = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
        p->drawText(text.adjusted(editable ? 2 : 0, 0, editable ? -2 : 0, 0), align,
                    option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    }
    p->restore();
}

// Pack gets a combo of the line's allowed units, and Qty and Disc get boxes using numberValidator.
// Duration takes at most four digits with no decimal point. Every other column returns nullptr, so
// no editor opens there even if the view asks for one.
QWidget *PosBillDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                       const QModelIndex &index) const {
    switch (index.column()) {
    case PosBillModel::PackColumn: {
        auto *combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("posPackEditor"));
        combo->addItems(index.data(PosBillModel::AllowedUnitsRole).toStringList());
        return combo;
    }
    case PosBillModel::QuantityColumn:
    case PosBillModel::DiscountColumn: {
        auto *edit = new QLineEdit(parent);
        edit->setObjectName(index.column() == PosBillModel::QuantityColumn
                                ? QStringLiteral("posQuantityEditor")
                                : QStringLiteral("posDiscountEditor"));
        edit->setValidator(numberValidator(edit));
        edit->setAlignment(Qt::AlignRight);
        return edit;
    }
    case PosBillModel::DurationColumn: {
        auto *edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("posDurationEditor"));
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]{0,4}$")), edit));
        return edit;
    }
    default:
        return nullptr;
    }
}

// The unit is found ignoring case (MatchFixedString). When the line's unit is not in the list,
// findText gives -1 and qMax falls back to the first item.
void PosBillDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        const int at = combo->findText(index.data(Qt::EditRole).toString(), Qt::MatchFixedString);
        combo->setCurrentIndex(qMax(0, at));
    } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        edit->setText(index.data(Qt::EditRole).toString());
    }
}

void PosBillDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                           const QModelIndex &) const {
    editor->setGeometry(option.rect.adjusted(4, 8, -4, -8));
}

// An editor that is neither a combo nor a line edit leaves the value empty. This comparison then
// decides whether anything is written.
void PosBillDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                   const QModelIndex &index) const {
    QString value;
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        value = combo->currentText();
    else if (auto *edit = qobject_cast<QLineEdit *>(editor))
        value = edit->text();
    if (value == index.data(Qt::EditRole).toString())
        return; // nothing changed: no re-pricing, no alerts
    model->setData(index, value, Qt::EditRole);
}

// The search zone must exist before retranslate runs at the end, because retranslate forwards to
// it. Columns are sized before the Product column is set to stretch. Duration starts hidden until
// setRefillMode turns it on.
PosBillingTable::PosBillingTable(PosBillModel *model, SearchZoneModel *search, QWidget *overlayHost,
                                 QWidget *parent)
    : QWidget(parent)
    , m_model(model) {
    setObjectName(QStringLiteral("app-pos-billing-table"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(core::theme::SpaceSm);

    auto *entry = new QHBoxLayout;
    entry->setSpacing(core::theme::SpaceSm);
    m_search = new PosSearchZone(search, overlayHost, this);
    entry->addWidget(m_search, 1);
    m_entryQty = new QLineEdit(this);
    m_entryQty->setObjectName(QStringLiteral("posEntryQuantity"));
    m_entryQty->setValidator(numberValidator(m_entryQty));
    m_entryQty->setFixedWidth(110);
    m_entryQty->setMinimumHeight(36);
    m_entryQty->setAlignment(Qt::AlignRight);
    entry->addWidget(m_entryQty);
    m_entryDisc = new QLineEdit(this);
    m_entryDisc->setObjectName(QStringLiteral("posEntryDiscount"));
    m_entryDisc->setValidator(numberValidator(m_entryDisc));
    m_entryDisc->setFixedWidth(110);
    m_entryDisc->setMinimumHeight(36);
    m_entryDisc->setAlignment(Qt::AlignRight);
    entry->addWidget(m_entryDisc);
    layout->addLayout(entry);

    m_deleteBanner = new QFrame(this);
    m_deleteBanner->setObjectName(QStringLiteral("posDeleteBanner"));
    m_deleteBanner->setStyleSheet(
        QStringLiteral("#posDeleteBanner { background: #fee2e2; border: 1px solid %1;"
                       " border-radius: 8px; }")
            .arg(core::theme::Danger.name()));
    auto *banner = new QHBoxLayout(m_deleteBanner);
    banner->setContentsMargins(12, 8, 12, 8);
    m_deleteTitle = new QLabel(m_deleteBanner);
    m_deleteTitle->setStyleSheet(
        QStringLiteral("font-weight: 600; color: %1;").arg(core::theme::Danger.name()));
    m_deleteText = new QLabel(m_deleteBanner);
    banner->addWidget(m_deleteTitle);
    banner->addWidget(m_deleteText, 1);
    m_deleteBanner->hide();
    layout->addWidget(m_deleteBanner);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("posBillTable"));
    m_table->setModel(m_model);
    m_table->setItemDelegate(new PosBillDelegate(m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Only a double-click or a click on the already-selected cell opens an editor with the mouse.
    // Keyboard editing is opened explicitly by focusCell.
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->setAlternatingRowColors(false);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // This must equal PosBillDelegate::sizeHint: two font lines plus 16.
    m_table->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() * 2 + 16);
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->horizontalHeader()->setMinimumSectionSize(40);
    fitColumns();
    m_table->horizontalHeader()->setSectionResizeMode(PosBillModel::ProductColumn, QHeaderView::Stretch);
    m_table->setColumnHidden(PosBillModel::DurationColumn, true);
    // The filter lets this widget see the viewport's resizes, which reposition the empty label,
    // and its mouse releases on the Action buttons.
    m_table->viewport()->installEventFilter(this);
    layout->addWidget(m_table, 1);

    // The label is a child of the viewport and not in any layout, so updateEmptyState sizes it by
    // hand. It lets mouse events pass through to the table.
    m_empty = new QLabel(m_table->viewport());
    m_empty->setObjectName(QStringLiteral("posEmptyBill"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setTextFormat(Qt::RichText);
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *footer = new QHBoxLayout;
    m_hints = new QLabel(this);
    m_hints->setObjectName(QStringLiteral("posKeyHints"));
    m_hints->setProperty("role", QStringLiteral("muted"));
    footer->addWidget(m_hints, 1);
    m_more = new QPushButton(this);
    m_more->setObjectName(QStringLiteral("posKeysMore"));
    m_more->setFocusPolicy(Qt::NoFocus);
    connect(m_more, &QPushButton::clicked, this, &PosBillingTable::shortcutsRequested);
    footer->addWidget(m_more);
    layout->addLayout(footer);

    // Any change in the row count can flip the empty state.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &PosBillingTable::updateEmptyState);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &PosBillingTable::updateEmptyState);
    connect(m_model, &QAbstractItemModel::modelReset, this, &PosBillingTable::updateEmptyState);
    retranslate();
    updateEmptyState();
}

void PosBillingTable::retranslate() {
    m_entryQty->setPlaceholderText(core::t("Qty"));
    m_entryDisc->setPlaceholderText(core::t("Disc (%)"));
    m_deleteTitle->setText(core::t("Confirm Deletion"));
    m_deleteText->setText(core::t("Are you sure you want to delete this row?") + QStringLiteral("   [") +
                          core::t("Shift + Delete") + QStringLiteral("]  [Esc]"));
    // The translated pieces are HTML-escaped because the label renders rich text. F8 is inserted
    // literally between them.
    m_empty->setText(QStringLiteral("<div style='font-size:17px; font-weight:600; color:%1'>%2</div>"
                                    "<div style='color:%3; margin-top:6px'>%4 <b>F8</b> %5</div>")
                         .arg(core::theme::Text.name(), core::t("No Items Added").toHtmlEscaped(),
                              core::theme::TextMuted.name(), core::t("Press").toHtmlEscaped(),
                              core::t("to search product or scan a barcode.").toHtmlEscaped()));
    const QStringList hints{
        QStringLiteral("F2 ") + core::t("Entry Form"),    QStringLiteral("F4 ") + core::t("Row Focus"),
        QStringLiteral("Enter ") + core::t("Next Field"), QStringLiteral("←/→ ") + core::t("Fields"),
        QStringLiteral("↑/↓ ") + core::t("Rows"),         QStringLiteral("Ctrl+Enter ") + core::t("Add Item"),
        QStringLiteral("Del ") + core::t("Remove Row")};
    m_hints->setText(hints.join(QStringLiteral("   ·   ")));
    m_more->setText(core::t("More"));
    m_search->retranslate();
    // This makes the view re-read the captions in the current language. The columns are then
    // re-fitted, since caption widths change with the language.
    m_model->headerDataChanged(Qt::Horizontal, 0, PosBillModel::ColumnCount - 1);
    fitColumns();
    updateEmptyState();
}

void PosBillingTable::fitColumns() {
    // The widths suit the figures; a longer caption (Tamil, a larger font) widens its column so
    // the header is never cut.
    static constexpr int widths[PosBillModel::ColumnCount] = {240, 92,  92,  96, 70,  78, 78,
                                                              70,  100, 120, 80, 110, 76};
    const QFontMetrics metrics(m_table->horizontalHeader()->font());
    for (int c = 0; c < PosBillModel::ColumnCount; ++c) {
        if (c == PosBillModel::ProductColumn)
            continue;
        const QString caption = m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        m_table->setColumnWidth(c, std::max(widths[c], metrics.horizontalAdvance(caption) + 28));
    }
}

// The label is resized to the whole viewport each time it is shown, and raised over the rows.
void PosBillingTable::updateEmptyState() {
    const bool empty = m_model->rowCount() == 0;
    m_empty->setVisible(empty);
    if (empty) {
        m_empty->setGeometry(m_table->viewport()->rect());
        m_empty->raise();
    }
}

// The current index takes precedence. Failing that, the first selected row is used, and -1 means
// neither exists.
int PosBillingTable::selectedRow() const {
    const QModelIndex current = m_table->currentIndex();
    if (current.isValid())
        return current.row();
    const auto rows = m_table->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Rows outside the model are ignored. The current column is kept, or 0 when there is none, so the
// cell cursor does not jump across the row.
void PosBillingTable::selectRow(int row) {
    if (row < 0 || row >= m_model->rowCount())
        return;
    const int column = qMax(0, m_table->currentIndex().column());
    m_table->setCurrentIndex(m_model->index(row, column));
    m_table->selectRow(row);
}

// This order drives Enter and the left and right arrows. Duration, present only in refill mode, is
// always last.
QList<int> PosBillingTable::enabledColumns() const {
    QList<int> columns{PosBillModel::PackColumn, PosBillModel::QuantityColumn, PosBillModel::DiscountColumn};
    if (m_refill)
        columns.append(PosBillModel::DurationColumn);
    return columns;
}

int PosBillingTable::currentColumn() const {
    return m_table->currentIndex().isValid() ? m_table->currentIndex().column() : -1;
}

void PosBillingTable::focusEntryProduct() {
    m_search->focusSearch();
}

// The Product column has no editor, so moving the current index there closes any open cell.
void PosBillingTable::focusSearchZone() {
    // Leaving the row commits what was typed into its cell.
    if (m_table->currentIndex().isValid())
        m_table->setCurrentIndex(m_model->index(m_table->currentIndex().row(), PosBillModel::ProductColumn));
    m_search->focusSearch();
}

void PosBillingTable::commitOpenEditor() {
    const QModelIndex current = m_table->currentIndex();
    if (!current.isValid() || !m_table->indexWidget(current))
        return;
    // Moving off the cell makes the view commit the editor's text and close it.
    m_table->setCurrentIndex(m_model->index(current.row(), PosBillModel::ProductColumn));
}

// The view gets focus first so the editor opens in a focused table. selectRow moves the current
// index to the row's leftmost column, so the target index is set again afterwards. An editor opens
// only for the editable columns.
void PosBillingTable::focusCell(int row, int column) {
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex index = m_model->index(row, column);
    m_table->setFocus(Qt::OtherFocusReason);
    m_table->setCurrentIndex(index);
    m_table->selectRow(row);
    m_table->setCurrentIndex(index);
    m_table->scrollTo(index);
    if (PosBillModel::isEditableColumn(column))
        m_table->edit(index);
}

void PosBillingTable::focusSelectedRowEditableCell() {
    if (m_model->rowCount() == 0)
        return;
    // With no selection the first row is used. The first enabled column is always Pack.
    const int row = selectedRow() >= 0 ? selectedRow() : 0;
    focusCell(row, enabledColumns().first());
}

// This steps through the enabled columns and wraps across rows. Without refill, stepping forward
// from Disc (index 2) reaches 3 and moves to Pack on the next row, or does nothing on the last
// row. A current column outside the list, such as Product, lands on the first enabled cell going
// forward and on the last going back.
void PosBillingTable::moveCell(int step) {
    if (m_model->rowCount() == 0)
        return;
    const QList<int> columns = enabledColumns();
    int row = qMax(0, selectedRow());
    int at = columns.indexOf(currentColumn());
    if (at < 0)
        at = step > 0 ? -1 : int(columns.size());
    at += step;
    if (at >= columns.size()) {
        if (row + 1 >= m_model->rowCount())
            return;
        ++row;
        at = 0;
    } else if (at < 0) {
        if (row == 0)
            return;
        --row;
        at = int(columns.size()) - 1;
    }
    focusCell(row, columns.at(at));
}

// The Duration column is shown only in refill mode. enabledColumns includes it under the same
// flag.
void PosBillingTable::setRefillMode(bool on) {
    m_refill = on;
    m_table->setColumnHidden(PosBillModel::DurationColumn, !on);
}

void PosBillingTable::showDeleteConfirmation(int row) {
    m_deleteBanner->show();
    // The row is selected so the cashier sees which line the banner is asking about.
    selectRow(row);
}

void PosBillingTable::hideDeleteConfirmation() {
    m_deleteBanner->hide();
}

bool PosBillingTable::isConfirmingDelete() const {
    // Either the visible banner or a row pending deletion in the model keeps handleKey's delete
    // gate closed.
    return m_deleteBanner->isVisible() || m_model->pendingDeleteRow() >= 0;
}

// Blank, unparsable (such as a lone "."), zero or negative text counts as a quantity of 1.
double PosBillingTable::entryQuantityValue() const {
    bool ok = false;
    const double q = m_entryQty->text().toDouble(&ok);
    return ok && q > 0 ? q : 1.0;
}

// Blank or non-positive text gives no discount. No upper bound is applied here.
double PosBillingTable::entryDiscountValue() const {
    bool ok = false;
    const double d = m_entryDisc->text().toDouble(&ok);
    return ok && d > 0 ? d : 0.0;
}

void PosBillingTable::clearEntry() {
    m_entryQty->clear();
    m_entryDisc->clear();
    m_search->clearSearch();
}

// Anything inside the search zone counts as part of the entry row, not only its input.
bool PosBillingTable::isInEntryRow(const QWidget *widget) const {
    return widget && (widget == m_entryQty || widget == m_entryDisc || m_search->isAncestorOf(widget));
}

bool PosBillingTable::isInTable(const QWidget *widget) const {
    return widget && (widget == m_table || m_table->isAncestorOf(widget));
}

// The checks run in order: the delete gate, the focus filter, Ctrl or Shift+Enter, F2, the entry
// row's keys, then the table's keys. The keypad modifier is stripped, so keypad Enter, plus and
// minus match their main-keyboard forms.
bool PosBillingTable::handleKey(QWidget *focus, QKeyEvent *event) {
    const bool inTable = isInTable(focus);
    const bool inEntry = isInEntryRow(focus);
    const bool onTable = focus == m_table;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();

    // While "Confirm Deletion" shows, keys outside the entry row answer it or are swallowed.
    if (isConfirmingDelete() && !inEntry) {
        if (key == Qt::Key_Delete && (mods & Qt::ShiftModifier))
            Q_EMIT deleteConfirmed();
        else if (key == Qt::Key_Escape)
            Q_EMIT deleteCancelled();
        return true;
    }
    if (!inTable && !inEntry)
        return false;

    // Only Ctrl or Shift alone counts, and it submits from either the table or the entry row.
    if (isEnter(event) && (mods == Qt::ControlModifier || mods == Qt::ShiftModifier)) {
        Q_EMIT submitEntry();
        return true;
    }
    if (key == Qt::Key_F2 && mods == Qt::NoModifier) {
        focusEntryProduct();
        return false; // the screen still pins or unpins the header
    }

    if (inEntry) {
        if (focus == m_search->input())
            return false; // the search box answers its own keys
        // A plain Enter in Qty moves to Disc. From Disc it submits the pick.
        if (isEnter(event) && mods == Qt::NoModifier) {
            if (focus == m_entryQty)
                m_entryDisc->setFocus();
            else
                Q_EMIT submitEntry();
            return true;
        }
        // Ctrl+Left and Ctrl+Right walk the search input, Qty and Disc. At either end focus stays
        // put, but the key is still taken.
        if (mods == Qt::ControlModifier && (key == Qt::Key_Left || key == Qt::Key_Right)) {
            QList<QWidget *> inputs{m_search->input(), m_entryQty, m_entryDisc};
            const int at = int(inputs.indexOf(focus)) + (key == Qt::Key_Right ? 1 : -1);
            if (at >= 0 && at < inputs.size())
                inputs.at(at)->setFocus();
            return true;
        }
        return false;
    }

    // In the table.
    const int row = selectedRow();
    switch (key) {
    case Qt::Key_F4:
        focusSelectedRowEditableCell();
        return true;
    case Qt::Key_Delete:
        // With no confirmation showing, Shift+Delete is left for the screen to handle.
        if (mods & Qt::ShiftModifier)
            return false;
        if (row >= 0)
            Q_EMIT deleteRequested(row);
        return true;
    case Qt::Key_F9:
        if (row >= 0)
            Q_EMIT editItemPricing(row);
        return true;
    case Qt::Key_E:
        if (mods == Qt::ControlModifier) {
            if (row >= 0)
                Q_EMIT editItemPricing(row);
            return true;
        }
        return false;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        // These keys count only when the table itself has focus, not an open editor, so typing
        // into a cell is unaffected. A shifted Equal key is not taken.
        if (onTable && row >= 0 && !(key == Qt::Key_Equal && (mods & Qt::ShiftModifier))) {
            Q_EMIT increaseQuantity(row);
            return true;
        }
        return false;
    case Qt::Key_Minus:
        if (onTable && row >= 0) {
            Q_EMIT decreaseQuantity(row);
            return true;
        }
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (mods != Qt::NoModifier)
            return false;
        // Enter moves to the next enabled cell of the row. From a column outside the list it opens
        // the first one, and after the last one it returns to the search box.
        const QList<int> columns = enabledColumns();
        const int at = int(columns.indexOf(currentColumn()));
        if (at < 0) {
            focusSelectedRowEditableCell();
        } else if (at + 1 < columns.size()) {
            focusCell(qMax(0, row), columns.at(at + 1));
        } else {
            focusSearchZone(); // after the row's last cell, back to the search box
        }
        return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (qobject_cast<QComboBox *>(focus) || (focus && qobject_cast<QComboBox *>(focus->parentWidget())))
            return false; // arrows choose inside a drop-down
        // The target row is clamped to the model. With no rows the bound is -1, and both selectRow
        // and focusCell then ignore the target.
        const int target = qBound(0, qMax(0, row) + (key == Qt::Key_Down ? 1 : -1), m_model->rowCount() - 1);
        const int column = currentColumn();
        // When an editor is open on an editable column, the same column is edited on the new row.
        // Otherwise only the selection moves.
        if (PosBillModel::isEditableColumn(column) && !onTable)
            focusCell(target, column);
        else
            selectRow(target);
        return true;
    }
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Only unmodified arrows move between cells. Modified ones are left for the focused
        // widget.
        if (mods != Qt::NoModifier)
            return false;
        moveCell(key == Qt::Key_Right ? 1 : -1);
        return true;
    default:
        return false;
    }
}

bool PosBillingTable::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_table->viewport()) {
        if (event->type() == QEvent::Resize)
            updateEmptyState();
        if (event->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            const QModelIndex index = m_table->indexAt(mouse->position().toPoint());
            // A release anywhere in the Action cell is consumed, including the gap between the two
            // buttons. The release is checked against the remove button first, then the edit
            // button.
            if (index.isValid() && index.column() == PosBillModel::ActionColumn) {
                const QRect cell = m_table->visualRect(index);
                if (PosBillDelegate::removeButtonRect(cell).contains(mouse->position().toPoint()))
                    Q_EMIT removeItem(index.row());
                else if (PosBillDelegate::editButtonRect(cell).contains(mouse->position().toPoint()))
                    Q_EMIT editItemPricing(index.row());
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velmo::sales
