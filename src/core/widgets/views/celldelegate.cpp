/*
 * Paints each table cell by the column type that JsonRowModel reports in ColumnTypeRole, with
 * colours and second lines read from its other roles. Plain types and user-checkable cells go
 * straight to QStyledItemDelegate. Every other type gets the standard background and selection
 * first, and then its own drawing: pills, coloured text, a toggle, a checkbox indicator, an
 * outlined button, two-line text, an image placeholder or an actions button. sizeHint makes room
 * for these shapes. editorEvent turns a left click on an interactive type into cellActivated,
 * carrying the cell's rectangle.
 */
#include "core/widgets/views/celldelegate.h"

#include "core/views/theme.h"
#include "core/widgets/jsonrowmodel.h"
#include "core/widgets/views/modalalert.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace velmo::widgets {

namespace {

// Returns the same colour at a low opacity, used as a pill's fill; the default alpha is 34 out of
// 255.
QColor soft(const QColor &colour, int alpha = 34) {
    return QColor(colour.red(), colour.green(), colour.blue(), alpha);
}

// The pill is the text width plus 20 px and the font height plus 6 px, starting 8 px into the cell
// and centred vertically one pixel low. Its width is capped at the cell width minus 12: 60 px of
// text gives 80 px in a 100 px cell but only 58 px in a 70 px cell.
QRectF pillRect(const QRect &cell, const QFontMetrics &metrics, const QString &text) {
    const qreal width = metrics.horizontalAdvance(text) + 20;
    const qreal height = metrics.height() + 6;
    return QRectF(cell.left() + 8, cell.center().y() - height / 2 + 1, qMin<qreal>(width, cell.width() - 12),
                  height);
}

// Bools count as they are and numbers count when non-zero. Strings count only for "true", "1" or
// "yes" in any case. Null, missing, arrays and objects turn into an empty string and so count as
// false.
bool truthy(const QVariant &raw) {
    const QJsonValue value = raw.value<QJsonValue>();
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    const QString text = value.toString().toLower();
    return text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("yes");
}

} // namespace

void CellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const {
    const QString type = index.data(JsonRowModel::ColumnTypeRole).toString();
    const QString text = index.data(Qt::DisplayRole).toString();
    // These types are painted by the base delegate using the model's display text.
    const bool plain = type.isEmpty() || type == QLatin1String("text") || type == QLatin1String("number") ||
                       type == QLatin1String("currency") || type == QLatin1String("date") ||
                       type == QLatin1String("datetime") || type == QLatin1String("editable-number");
    // A checkable cell keeps the standard check indicator even when its type is a custom one;
    // editorEvent leaves such cells to the base class as well.
    if (plain || (index.flags() & Qt::ItemIsUserCheckable)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    {
        // Background and selection as for any cell, then our own content.
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        // Clearing the text keeps the style from drawing the display string underneath the custom
        // content.
        base.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, base.widget);
    }

    // Paired with the restore at the end, so the pen, brush, font and antialiasing set here do not
    // carry over into the next cell painted.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect cell = option.rect;
    const QFontMetrics metrics(option.font);

    if (type == QLatin1String("badge") || type == QLatin1String("status-chip")) {
        if (!text.isEmpty()) {
            // When the row gives no colour name, the pill falls back to the "secondary" status
            // colour.
            const QColor colour = statusColour(index.data(JsonRowModel::ColourRole).toString().isEmpty()
                                                   ? QStringLiteral("secondary")
                                                   : index.data(JsonRowModel::ColourRole).toString());
            const QRectF pill = pillRect(cell, metrics, text);
            QPainterPath path;
            path.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
            painter->fillPath(path, soft(colour));
            painter->setPen(colour.darker(115));
            QFont bold = option.font;
            bold.setWeight(QFont::DemiBold);
            painter->setFont(bold);
            // Eliding to the pill width minus 10 px keeps the text clear of the rounded ends.
            painter->drawText(pill, Qt::AlignCenter,
                              metrics.elidedText(text, Qt::ElideRight, int(pill.width()) - 10));
        }
    } else if (type == QLatin1String("alert")) {
        const QString colourName = index.data(JsonRowModel::ColourRole).toString();
        // With no colour name the text is drawn in the normal text colour with no marker; with a
        // name it takes that status colour and gets a bullet prefix.
        painter->setPen(colourName.isEmpty() ? core::theme::Text : statusColour(colourName));
        painter->drawText(cell.adjusted(8, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                          (colourName.isEmpty() ? QString() : QStringLiteral("● ")) + text);
    } else if (type == QLatin1String("link") || type == QLatin1String("phone") ||
               type == QLatin1String("email")) {
        QFont font = option.font;
        font.setWeight(QFont::DemiBold);
        painter->setFont(font);
        painter->setPen(core::theme::Primary);
        painter->drawText(cell.adjusted(8, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
                          QFontMetrics(font).elidedText(text, Qt::ElideRight, cell.width() - 12));
    } else if (type == QLatin1String("boolean")) {
        // Empty text is drawn muted. Otherwise the success colour marks a truthy raw value, so the
        // colour follows the raw field rather than the shown label.
        painter->setPen(text.isEmpty()
                            ? core::theme::TextMuted
                            : (truthy(index.data(JsonRowModel::RawValueRole)) ? core::theme::Success
                                                                              : core::theme::TextMuted));
        painter->drawText(cell.adjusted(8, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
    } else if (type == QLatin1String("toggle")) {
        // The track is 34×18 px. The radius-7 knob sits 9 px in from the right end when the value
        // is on and 9 px in from the left end when it is off.
        const bool on = truthy(index.data(JsonRowModel::RawValueRole));
        const QRectF track(cell.left() + 8, cell.center().y() - 9, 34, 18);
        QPainterPath path;
        path.addRoundedRect(track, 9, 9);
        painter->fillPath(path, on ? core::theme::Primary : QColor(0xcb, 0xd5, 0xe1));
        painter->setBrush(Qt::white);
        painter->setPen(Qt::NoPen);
        painter->drawEllipse(QPointF(on ? track.right() - 9 : track.left() + 9, track.center().y()), 7, 7);
    } else if (type == QLatin1String("checkbox")) {
        // Only the style's 16 px indicator is drawn, set from the raw value. A click reaches
        // cellActivated rather than changing any model check state.
        QStyleOptionButton box;
        box.rect = QRect(cell.left() + 8, cell.center().y() - 8, 16, 16);
        box.state = QStyle::State_Enabled |
                    (truthy(index.data(JsonRowModel::RawValueRole)) ? QStyle::State_On : QStyle::State_Off);
        QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);
    } else if (type == QLatin1String("button")) {
        const QRectF button = pillRect(cell, metrics, text);
        QPainterPath path;
        path.addRoundedRect(button, 6, 6);
        painter->setPen(QPen(core::theme::Primary, 1));
        painter->drawPath(path);
        painter->drawText(button, Qt::AlignCenter, text);
    } else if (type == QLatin1String("stacked-text")) {
        // When there is no secondary text, the main text is centred in the whole cell instead of
        // its top half.
        const QString second = index.data(JsonRowModel::SecondaryTextRole).toString();
        const QRect top(cell.left() + 8, cell.top() + 4, cell.width() - 12, cell.height() / 2 - 2);
        const QRect bottom(cell.left() + 8, cell.center().y(), cell.width() - 12, cell.height() / 2 - 4);
        QFont strong = option.font;
        strong.setWeight(QFont::DemiBold);
        painter->setFont(strong);
        painter->setPen(core::theme::Text);
        painter->drawText(second.isEmpty() ? cell.adjusted(8, 0, -4, 0) : top,
                          Qt::AlignVCenter | Qt::AlignLeft, text);
        if (!second.isEmpty()) {
            painter->setFont(option.font);
            painter->setPen(core::theme::TextMuted);
            painter->drawText(bottom, Qt::AlignVCenter | Qt::AlignLeft, second);
        }
    } else if (type == QLatin1String("image")) {
        // Draws a fixed placeholder circle with a glyph; no image data from the row is loaded.
        const QRectF circle(cell.left() + 8, cell.center().y() - 14, 28, 28);
        painter->setBrush(core::theme::PrimarySoft);
        painter->setPen(Qt::NoPen);
        painter->drawEllipse(circle);
        painter->setPen(core::theme::Primary);
        painter->drawText(circle, Qt::AlignCenter, QStringLiteral("🖼"));
    } else if (type == QLatin1String("actions")) {
        // A 32×26 px button centred in the cell; its background lightens while the mouse is over
        // the cell.
        const QRectF button(cell.center().x() - 16, cell.center().y() - 13, 32, 26);
        QPainterPath path;
        path.addRoundedRect(button, 6, 6);
        painter->setPen(QPen(core::theme::Border, 1));
        painter->setBrush((option.state & QStyle::State_MouseOver) ? QColor(0xf1, 0xf5, 0xf9)
                                                                   : QColor(Qt::white));
        painter->drawPath(path);
        painter->setPen(core::theme::TextMuted);
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        painter->drawText(button, Qt::AlignCenter, QStringLiteral("⋯"));
    }
    painter->restore();
}

QSize CellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const QString type = index.data(JsonRowModel::ColumnTypeRole).toString();
    // The extra 28 px covers the pill's padding, which the base size hint does not know about.
    if (type == QLatin1String("badge") || type == QLatin1String("status-chip") ||
        type == QLatin1String("button"))
        size.setWidth(size.width() + 28);
    if (type == QLatin1String("actions"))
        size.setWidth(qMax(size.width(), 70));
    // The minimum row height is 48 px for two-line cells, so both lines fit, and 40 px for every
    // other type.
    size.setHeight(qMax(size.height(), type == QLatin1String("stacked-text") ? 48 : 40));
    return size;
}

bool CellDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                               const QModelIndex &index) {
    // Only the release of the left button acts; presses, double clicks and other buttons go to the
    // base class.
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            const QString type = index.data(JsonRowModel::ColumnTypeRole).toString();
            static const QStringList interactive{QStringLiteral("link"),    QStringLiteral("button"),
                                                 QStringLiteral("toggle"),  QStringLiteral("checkbox"),
                                                 QStringLiteral("actions"), QStringLiteral("phone"),
                                                 QStringLiteral("email")};
            // Returning true consumes the release, so the base delegate does not process it as
            // well. Checkable cells fall through so their standard toggling still works.
            if (interactive.contains(type) && !(index.flags() & Qt::ItemIsUserCheckable)) {
                // option.rect is the cell's rectangle in the view's viewport coordinates, handed
                // on for the receiver to use.
                Q_EMIT cellActivated(index, type, option.rect);
                return true;
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace velmo::widgets
