/*
 * Provides the counter's product search box and its drop-down of batches, whose rows
 * SearchRowDelegate draws. Typing goes to SearchZoneModel::setText. The model's openChanged and
 * resultsChanged signals call sync, which shows or hides the panel; when it is shown, place sizes
 * it below the box. The panel is a child of the overlay host, not of this widget, so it can cover
 * the bill while the input keeps the keyboard. One event filter, on the input, the host and the
 * whole application, handles the arrow, Escape and Enter keys, host resizes and clicks outside. A
 * batch chosen by click or Enter goes through pick, which closes and clears the model before
 * emitting batchSelected.
 */
#include "sales/views/possearchzone.h"

#include "core/i18n/languageservice.h"
#include "core/views/theme.h"
#include "sales/numbertext.h"
#include "sales/searchzonemodel.h"
#include "sales/wirejson.h"

#include <QApplication>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace velmo::sales {

namespace {

// Turns a key literal into the QLatin1String that the wire:: lookups below take.
QLatin1String k(const char *key) {
    return QLatin1String(key);
}

using Kind = SearchZoneModel::RowKind;

// Draws a rounded tag at `at`: 12 px wider and 2 px taller than the text, filled with the colour
// at alpha 36 of 255 and lettered in the full colour. It then moves `at` to 6 px past the tag's
// right edge so the next badge follows on the same line. For example, a 40 px text gives a 52 px
// tag, and the next badge starts 58 px to the right.
void drawBadge(QPainter *p, QPointF &at, const QString &text, const QColor &colour, const QFont &font) {
    const QFontMetrics fm(font);
    const QRectF box(at.x(), at.y(), fm.horizontalAdvance(text) + 12, fm.height() + 2);
    QPainterPath path;
    path.addRoundedRect(box, 4, 4);
    QColor fill = colour;
    fill.setAlpha(36);
    p->fillPath(path, fill);
    p->setPen(colour);
    p->setFont(font);
    p->drawText(box, Qt::AlignCenter, text);
    at.setX(box.right() + 6);
}

} // namespace

// Section captions take one text line plus 12 px. Batch rows take three lines plus 18 px, which
// leaves room for paint's 6 px top and bottom insets and the gaps between lines. With a 16 px
// line, a caption is 28 px and a batch row 66 px.
QSize SearchRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    const int line = option.fontMetrics.height();
    const int kind = index.data(SearchZoneModel::KindRole).toInt();
    if (kind == int(Kind::ProductHeader) || kind == int(Kind::SubstituteHeader))
        return QSize(200, line + 12);
    return QSize(200, line * 3 + 18);
}

void SearchRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const {
    // Every branch changes the font, pen and render hint, so the state is saved here and restored
    // at both exits.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    const int kind = index.data(SearchZoneModel::KindRole).toInt();
    QFont base = option.font;
    QFont bold = base;
    bold.setWeight(QFont::DemiBold);
    QFont small = base;
    // Badges and the second and third lines use this font, at 86% of the row font's point size.
    small.setPointSizeF(base.pointSizeF() * 0.86);
    const int line = option.fontMetrics.height();

    // A caption row shows its text with the model's count, upper-cased, on the background colour,
    // and then returns before any batch drawing: a caption "Products" with count 4 draws "PRODUCTS
    // (4)".
    if (kind == int(Kind::ProductHeader) || kind == int(Kind::SubstituteHeader)) {
        p->fillRect(r, core::theme::Background);
        p->setFont(bold);
        p->setPen(core::theme::TextMuted);
        const QString caption = index.data(Qt::DisplayRole).toString() + QStringLiteral(" (") +
                                QString::number(index.data(SearchZoneModel::CountRole).toInt()) + u')';
        p->drawText(r.adjusted(12, 0, -12, 0), Qt::AlignLeft | Qt::AlignVCenter, caption.toUpper());
        p->restore();
        return;
    }

    // The highlight comes from a model role, not from the view's selection: a soft fill plus a 3
    // px bar in the primary colour at the left edge.
    const bool highlighted = index.data(SearchZoneModel::HighlightRole).toBool();
    p->fillRect(r, highlighted ? core::theme::PrimarySoft : core::theme::Surface);
    if (highlighted)
        p->fillRect(QRect(r.left(), r.top(), 3, r.height()), core::theme::Primary);
    p->setPen(core::theme::Border);
    p->drawLine(r.bottomLeft(), r.bottomRight());

    // `b` is the batch's wire JSON; each field drawn below is read from it by key.
    const QJsonObject b = index.data(SearchZoneModel::BatchRole).toJsonObject();
    const QRect body = r.adjusted(12, 6, -12, -6);

    // Line 1: name and badges.
    QPointF at(body.left(), body.top());
    p->setFont(bold);
    p->setPen(core::theme::Text);
    const QString name = index.data(Qt::DisplayRole).toString();
    // The name gets at most half the body width and is elided to fit, so the badges start no
    // further right than halfway plus 8 px.
    const int nameWidth = qMin(QFontMetrics(bold).horizontalAdvance(name), body.width() / 2);
    p->drawText(QRectF(at.x(), at.y(), nameWidth, line), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(bold).elidedText(name, Qt::ElideRight, nameWidth));
    at.setX(at.x() + nameWidth + 8);
    // The type is compared in lower case; any value other than "generic" is badged as branded.
    const QString type = wire::text(b, k("product_type")).toLower();
    drawBadge(p, at, type == QLatin1String("generic") ? core::t("Generic") : core::t("Branded"),
              type == QLatin1String("generic") ? core::theme::Success : core::theme::Info, small);
    const QString schedule = wire::text(b, k("drug_schedule"));
    // A schedule badge is drawn only for a non-empty value other than NONE, in any letter case.
    if (!schedule.isEmpty() && schedule.compare(QLatin1String("NONE"), Qt::CaseInsensitive) != 0)
        drawBadge(p, at, schedule, core::theme::Danger, small);
    if (index.data(SearchZoneModel::FifoRole).toBool())
        drawBadge(p, at, QStringLiteral("FIFO"), core::theme::Warning, small);
    if (index.data(SearchZoneModel::ExpiredRole).toBool())
        drawBadge(p, at, core::t("Expired"), core::theme::Danger, small);

    // Line 2: generic name, category, HSN, GST.
    QStringList second;
    // Line two starts with the generic name, or N/A when there is none. Category, HSN and GST
    // follow only when present. GST is tested with wire::present rather than by value, so a rate
    // of 0 still shows.
    const QString generic = wire::text(b, k("generic_name"));
    second << (generic.isEmpty() ? QStringLiteral("N/A") : generic);
    if (!wire::text(b, k("category")).isEmpty())
        second << wire::text(b, k("category"));
    if (!wire::text(b, k("hsn_code")).isEmpty())
        second << core::t("HSN:") + u' ' + wire::text(b, k("hsn_code"));
    if (wire::present(b, k("gst_percent")))
        second << core::t("GST:") + u' ' + plainNumber(wire::number(b, k("gst_percent"))) + u'%';
    p->setFont(small);
    p->setPen(core::theme::TextMuted);
    p->drawText(QRect(body.left(), body.top() + line + 2, body.width(), line),
                Qt::AlignLeft | Qt::AlignVCenter, second.join(QStringLiteral("  ·  ")));

    // Line 3: batch, expiry (red within 30 days), MRP, pack, stock, rack.
    QPointF third(body.left(), body.top() + 2 * line + 6);
    // Draws one segment at `third` in its colour, then moves `third` 14 px past the text's width,
    // so the segments run left to right with fixed gaps.
    const auto part = [&](const QString &text, const QColor &colour) {
        p->setPen(colour);
        const int w = QFontMetrics(small).horizontalAdvance(text);
        p->drawText(QRectF(third.x(), third.y(), w + 2, line), Qt::AlignLeft | Qt::AlignVCenter, text);
        third.setX(third.x() + w + 14);
    };
    part(core::t("BATCH:") + u' ' + wire::text(b, k("batch_no")), core::theme::Text);
    QString expiry = wire::text(b, k("expiry_date"));
    // First tries a full ISO date from the first 10 characters, which also covers a timestamp.
    // Then it tries a year-month by appending "-01". If neither parses, the raw text is shown
    // instead of MM/yy.
    QDate date = QDate::fromString(expiry.left(10), Qt::ISODate);
    if (!date.isValid())
        date = QDate::fromString(expiry.left(7) + QStringLiteral("-01"), Qt::ISODate);
    QString expText =
        core::t("EXP:") + u' ' + (date.isValid() ? date.toString(QStringLiteral("MM/yy")) : expiry);
    // The days come from the model, not from the expiry text. The count is appended only when it
    // is above 0, and the segment is red whenever the value exists and is 30 or less. So 12 days
    // shows "(12d)" in red, and 0 or a negative count is red with no count.
    const QVariant days = index.data(SearchZoneModel::DaysToExpireRole);
    if (days.isValid() && days.toLongLong() > 0)
        expText += QStringLiteral(" (") + QString::number(days.toLongLong()) + QStringLiteral("d)");
    part(expText, days.isValid() && days.toLongLong() <= 30 ? core::theme::Danger : core::theme::Text);
    part(core::t("MRP:") + QStringLiteral(" ₹") + twoDecimals(wire::number(b, k("mrp_per_unit"))),
         core::theme::Text);
    // Pack size is read with 1 as the fallback passed to wire::number.
    part(core::t("PACK:") + u' ' + plainNumber(wire::number(b, k("pack_size"), 1)) + u' ' +
             wire::text(b, k("base_unit")),
         core::theme::Text);
    const double stock = wire::number(b, k("current_quantity"));
    // Success above 10, Warning from 1 to 10, Danger below 1; a fractional stock of 0.5 is
    // therefore Danger.
    const QColor stockColour =
        stock > 10 ? core::theme::Success : (stock >= 1 ? core::theme::Warning : core::theme::Danger);
    part(plainNumber(stock) + u' ' + core::t("STOCK"), stockColour);
    if (!wire::text(b, k("rack_number")).isEmpty())
        part(core::t("RACK:") + u' ' + wire::text(b, k("rack_number")), core::theme::TextMuted);
    p->restore();
}

// The input sits in this widget's own layout, while the panel is parented to the overlay host. The
// filter is installed on the input (keys and focus), on the host (resizes) and on qApp (clicks
// anywhere), so eventFilter sees every event in the application.
PosSearchZone::PosSearchZone(SearchZoneModel *model, QWidget *overlayHost, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_host(overlayHost) {
    setObjectName(QStringLiteral("app-pos-search-zone"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_input = new QLineEdit(this);
    m_input->setObjectName(QStringLiteral("posSearchInput"));
    m_input->setClearButtonEnabled(true);
    m_input->setMinimumHeight(36);
    m_input->installEventFilter(this);
    layout->addWidget(m_input);

    m_panel = new QFrame(m_host);
    m_panel->setObjectName(QStringLiteral("posSearchPanel"));
    m_panel->setStyleSheet(QStringLiteral("#posSearchPanel { background: white; border: 1px solid %1; "
                                          "border-radius: 8px; }")
                               .arg(core::theme::Border.name()));
    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    panelLayout->setSpacing(0);
    m_list = new QListView(m_panel);
    m_list->setObjectName(QStringLiteral("posSearchDropdown"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new SearchRowDelegate(m_list));
    // The list never takes focus, so arrow keys and Enter stay in the input and reach eventFilter.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFrameShape(QFrame::NoFrame);
    // Caption rows and batch rows differ in height, so every row's own size hint is used.
    m_list->setUniformItemSizes(false);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    panelLayout->addWidget(m_list);
    m_empty = new QLabel(m_panel);
    m_empty->setObjectName(QStringLiteral("posSearchEmpty"));
    m_empty->setContentsMargins(14, 12, 14, 12);
    m_empty->setWordWrap(true);
    m_empty->setProperty("role", QStringLiteral("muted"));
    panelLayout->addWidget(m_empty);
    m_panel->hide();

    // textEdited fires only for user typing, so the clear() calls in pick and clearSearch do not
    // send an empty search to the model.
    connect(m_input, &QLineEdit::textEdited, m_model, &SearchZoneModel::setText);
    connect(m_model, &SearchZoneModel::pickReady, this, &PosSearchZone::pick);
    connect(m_model, &SearchZoneModel::openChanged, this, &PosSearchZone::sync);
    connect(m_model, &SearchZoneModel::resultsChanged, this, &PosSearchZone::sync);
    // The highlight lives in the model, so the view is scrolled to the row by hand, and the
    // viewport is repainted for the delegate to redraw the highlight role.
    connect(m_model, &SearchZoneModel::highlightChanged, this, [this](int row) {
        if (row >= 0)
            m_list->scrollTo(m_model->index(row));
        m_list->viewport()->update();
    });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        // Only rows for which batchAt returns a batch are picked; clicks on other rows do nothing.
        if (const auto batch = m_model->batchAt(index.row()))
            pick(*batch);
    });
    m_host->installEventFilter(this);
    qApp->installEventFilter(this);
    retranslate();
}

// The delegate translates its labels at paint time, so a repaint is enough to show the new
// language.
void PosSearchZone::retranslate() {
    m_input->setPlaceholderText(core::t("Scan Barcode, Press F8, or Search Product..."));
    m_list->viewport()->update();
}

bool PosSearchZone::isDropdownVisible() const {
    return m_panel->isVisible();
}

void PosSearchZone::focusSearch() {
    m_input->setFocus(Qt::ShortcutFocusReason);
    m_input->selectAll();
}

void PosSearchZone::clearSearch() {
    // The model is cleared explicitly because clear() does not emit textEdited.
    m_input->clear();
    m_model->clear();
}

// Closes the model first, then empties the box and the model. The drop-down is therefore gone and
// the input empty before any receiver of batchSelected runs.
void PosSearchZone::pick(const QJsonObject &batch) {
    m_model->close();
    m_input->clear();
    m_model->clear();
    Q_EMIT batchSelected(batch);
}

// Sets the panel 4 px below the input, in host coordinates. The width is at least 640 px, but the
// panel stops 12 px short of the host's right edge. The height is 2 px of border plus every row's
// size hint plus the empty message, kept between 40 and the smaller of 460 and the space left
// above 12 px from the host's bottom. Example: for a host 800 px tall with the input ending at y
// 100, the panel starts at 104, available space is 684 and the cap is 460; five 66 px batch rows
// ask for 332, which fits.
void PosSearchZone::place() {
    const QPoint topLeft = m_input->mapTo(m_host, QPoint(0, m_input->height() + 4));
    const int width = qMax(m_input->width(), 640);
    const int available = m_host->height() - topLeft.y() - 12;
    int wanted = 2;
    for (int r = 0; r < m_model->rowCount(); ++r)
        wanted += m_list->sizeHintForRow(r);
    // isVisible is false for a label inside a hidden panel; sync shows the panel before it calls
    // place, so the message height is counted.
    if (m_empty->isVisible())
        wanted += m_empty->sizeHint().height();
    m_panel->setGeometry(topLeft.x(), topLeft.y(), qMin(width, m_host->width() - topLeft.x() - 12),
                         qBound(40, wanted, qMax(40, qMin(available, 460))));
    m_panel->raise();
}

void PosSearchZone::sync() {
    const QString empty = m_model->emptyMessage();
    m_empty->setText(empty);
    m_empty->setVisible(!empty.isEmpty());
    m_list->setVisible(m_model->rowCount() > 0);
    // The panel opens only while the model is open and there is something to show: result rows, a
    // message, or both.
    const bool show = m_model->isOpen() && (m_model->rowCount() > 0 || !empty.isEmpty());
    if (show) {
        m_panel->show();
        place();
    } else {
        m_panel->hide();
    }
}

bool PosSearchZone::eventFilter(QObject *watched, QEvent *event) {
    // The panel is laid over the host, so it is re-placed whenever the host resizes while it is
    // showing.
    if (watched == m_host && event->type() == QEvent::Resize && m_panel->isVisible())
        place();
    if (event->type() == QEvent::MouseButtonPress && m_panel->isVisible()) {
        // A click outside the box and its drop-down closes the drop-down.
        auto *widget = qobject_cast<QWidget *>(watched);
        // Clicks on the input or its children (such as the clear button), on the panel or inside
        // the panel leave the drop-down open.
        if (widget && widget != m_input && !m_panel->isAncestorOf(widget) && widget != m_panel &&
            !m_input->isAncestorOf(widget))
            m_model->close();
    }
    // The application-wide part ends here; everything below concerns the input only.
    if (watched != m_input)
        return false;
    if (event->type() == QEvent::FocusIn) {
        // Queued, so the select-all runs after the focus change and any mouse press that placed
        // the cursor.
        QMetaObject::invokeMethod(m_input, &QLineEdit::selectAll, Qt::QueuedConnection);
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        // Clicking into the box asks the model to show its last results again.
        m_model->reopen();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // Keys with Ctrl, Shift or Alt are left for the other filters and the widgets.
    if (key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier))
        return false;
    switch (key->key()) {
    case Qt::Key_Down:
        // Down first reopens a closed drop-down and moves the highlight only once it is open.
        if (!m_model->isOpen())
            m_model->reopen();
        else
            m_model->moveHighlight(1);
        return true;
    case Qt::Key_Up:
        if (m_model->isOpen())
            m_model->moveHighlight(-1);
        return true;
    // Escape is consumed here, so it closes only the drop-down and goes no further.
    case Qt::Key_Escape:
        m_model->close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // The model decides what Enter means. A pick adds the highlighted batch through pick;
        // anything else is left to enterPressed, which PosView handles in submitEntry.
        const auto action = m_model->enter();
        if (action.kind == SearchZoneModel::EnterAction::Pick)
            pick(action.batch);
        else
            Q_EMIT enterPressed();
        return true;
    }
    default:
        return false;
    }
}

} // namespace velmo::sales
