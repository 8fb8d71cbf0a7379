/*
 * Paints stock table cells as stacked lines read from the row's JSON object under
 * JsonRowModel::RowRole. Each StockCellLine draws an optional muted "label: " caption, then its
 * field's value elided to the cell width. The Product kind adds a bold product name on top with
 * the schedule pill beside it and makes that name clickable through linkActivated. sizeHint and
 * the tooltip use lineTexts, the same texts unelided. paint and the click test share firstLineTop,
 * so the name's hit box sits where the name is drawn.
 */
#include "inventory/views/stockcelldelegate.h"

#include "core/views/theme.h"
#include "core/widgets/jsonrowmodel.h"
#include "core/widgets/views/modalalert.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace velmo::inventory {

namespace {

constexpr int PadX = 8;
constexpr int PadY = 6;

QString fieldText(const QJsonObject &row, const QString &field) {
    const QJsonValue value = row.value(field);
    if (value.isDouble())
        return QString::number(value.toDouble());
    return value.toString().trimmed();
}

// Product cells always count three lines, whatever m_lines holds, so their height and vertical
// centring are fixed.
int lineCount(StockCellDelegate::Kind kind, int lines) {
    return kind == StockCellDelegate::Kind::Product ? 3 : lines;
}

// Where the cell's lines start: centred in the row.
int firstLineTop(const QRect &cell, const QFontMetrics &metrics, int lines) {
    // Example: a 60 px cell with three lines of 16 px spacing gives (60 - 48) / 2 = 6, so the text
    // starts 6 px down. When the lines are taller than the cell, the top still keeps PadY.
    const int height = lines * metrics.lineSpacing();
    return cell.top() + qMax(PadY, (cell.height() - height) / 2);
}

// Rebuilds the name's box for the click test. It uses the same top as paint for three lines, and a
// width equal to the name's advance in the demibold font, capped at the cell's inner width. The
// line height comes from the regular font, as in paint.
QRect nameRect(const QRect &cell, const QFont &font, const QString &name) {
    QFont bold = font;
    bold.setWeight(QFont::DemiBold);
    const QFontMetrics metrics(font);
    const QFontMetrics strong(bold);
    const int top = firstLineTop(cell, metrics, 3);
    const int width = qMin(strong.horizontalAdvance(name), cell.width() - 2 * PadX);
    return QRect(cell.left() + PadX, top, qMax(0, width), metrics.lineSpacing());
}

} // namespace

StockCellDelegate::StockCellDelegate(Kind kind, const QVector<StockCellLine> &lines, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_kind(kind)
    , m_lines(lines) {}

// Example: three lines at 17 px spacing give 3 * 17 + 12 + 2 = 65 px.
int StockCellDelegate::rowHeight(const QFont &font, int lines) {
    return lines * QFontMetrics(font).lineSpacing() + 2 * PadY + 2;
}

// These are the same texts paint draws, but without elision, the "-" placeholder or the badge, so
// widths and tooltips show them in full.
QStringList StockCellDelegate::lineTexts(const QModelIndex &index) const {
    const QJsonObject row = index.data(widgets::JsonRowModel::RowRole).toJsonObject();
    QStringList texts;
    if (m_kind == Kind::Product)
        texts << fieldText(row, QStringLiteral("product_name"));
    for (const StockCellLine &line : m_lines) {
        const QString value = fieldText(row, line.field);
        texts << (line.label.isEmpty() ? value : line.label + QStringLiteral(": ") + value);
    }
    return texts;
}

void StockCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const {
    {
        // Background and selection as for any cell, then the lines.
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        // initStyleOption fills in the model's display text. Clearing it keeps the style from
        // drawing that text under the custom lines.
        base.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, base.widget);
    }
    const QJsonObject row = index.data(widgets::JsonRowModel::RowRole).toJsonObject();
    const QRect cell = option.rect;
    const QFontMetrics metrics(option.font);
    const int lineHeight = metrics.lineSpacing();
    const int left = cell.left() + PadX;
    const int width = qMax(0, cell.width() - 2 * PadX);
    int y = firstLineTop(cell, metrics, lineCount(m_kind, int(m_lines.size())));

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setClipRect(cell);
    if (m_kind == Kind::Product) {
        const QString name = fieldText(row, QStringLiteral("product_name"));
        const QString badge = fieldText(row, QStringLiteral("schedule_label"));
        QFont bold = option.font;
        bold.setWeight(QFont::DemiBold);
        const QFontMetrics strong(bold);
        // The pill is the badge text plus 14 px of padding, with a 6 px gap from the name; the
        // name is elided to the width that is left.
        const int badgeWidth = badge.isEmpty() ? 0 : strong.horizontalAdvance(badge) + 14;
        const int nameWidth = qMax(0, width - (badgeWidth ? badgeWidth + 6 : 0));
        const QString shown = strong.elidedText(name, Qt::ElideRight, nameWidth);
        painter->setFont(bold);
        painter->setPen(core::theme::Primary);
        painter->drawText(QRect(left, y, nameWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, shown);
        if (!badge.isEmpty()) {
            const QString styleName = fieldText(row, QStringLiteral("schedule_style"));
            const QColor colour =
                widgets::statusColour(styleName.isEmpty() ? QStringLiteral("secondary") : styleName);
            // The pill starts right after the elided name rather than at the end of the name box,
            // so it sits next to short names.
            const QRectF pill(left + strong.horizontalAdvance(shown) + 6, y + 1, badgeWidth, lineHeight - 2);
            QPainterPath path;
            path.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
            // An alpha of 40 out of 255 gives a faint tint, and the badge text uses a darker shade
            // of the same colour.
            painter->fillPath(path, QColor(colour.red(), colour.green(), colour.blue(), 40));
            painter->setPen(colour.darker(115));
            painter->drawText(pill, Qt::AlignCenter, badge);
        }
        y += lineHeight;
    }
    for (const StockCellLine &line : m_lines) {
        const QString value = fieldText(row, line.field);
        int x = left;
        if (!line.label.isEmpty()) {
            const QString caption = line.label + QStringLiteral(": ");
            painter->setFont(option.font);
            painter->setPen(core::theme::TextMuted);
            painter->drawText(QRect(x, y, width, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, caption);
            // The value starts after the caption's width. room is the width left in the cell,
            // never negative.
            x += metrics.horizontalAdvance(caption);
        }
        painter->setFont(option.font);
        // Unlabelled lines under a product name are muted; all other values use the normal text
        // colour.
        painter->setPen(m_kind == Kind::Product && line.label.isEmpty() ? core::theme::TextMuted
                                                                        : core::theme::Text);
        const int room = qMax(0, left + width - x);
        painter->drawText(
            QRect(x, y, room, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
            metrics.elidedText(value.isEmpty() ? QStringLiteral("-") : value, Qt::ElideRight, room));
        y += lineHeight;
    }
    painter->restore();
}

QSize StockCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    const QFontMetrics metrics(option.font);
    int width = 0;
    for (const QString &text : lineTexts(index))
        width = qMax(width, metrics.horizontalAdvance(text));
    return QSize(width + 2 * PadX + 4, rowHeight(option.font, lineCount(m_kind, int(m_lines.size()))));
}

bool StockCellDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                    const QStyleOptionViewItem &option, const QModelIndex &index) {
    // Only a left-button release inside the name's box emits linkActivated and consumes the event.
    // Other clicks, including elsewhere in the cell, go to the default handling.
    if (m_kind == Kind::Product && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QString name = index.data(widgets::JsonRowModel::RowRole)
                                 .toJsonObject()
                                 .value(QStringLiteral("product_name"))
                                 .toString();
        if (mouse->button() == Qt::LeftButton &&
            nameRect(option.rect, option.font, name).contains(mouse->position().toPoint())) {
            Q_EMIT linkActivated(index);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool StockCellDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                  const QStyleOptionViewItem &option, const QModelIndex &index) {
    Q_UNUSED(option)
    if (event->type() != QEvent::ToolTip)
        return false;
    QToolTip::showText(event->globalPos(), lineTexts(index).join(u'\n'), view);
    return true;
}

} // namespace velmo::inventory
