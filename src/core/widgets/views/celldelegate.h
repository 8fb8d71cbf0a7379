#pragma once

#include <QStyledItemDelegate>

namespace velmo::widgets {

// Draws the typed cells of a JsonRowModel (badges, chips, switches, links, cell buttons, stacked
// text, the row menu) without a widget per cell, and reports clicks on the interactive ones.
class CellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

Q_SIGNALS:
    // type is the column type ("link", "button", "toggle", "checkbox", "actions", "phone", "email").
    void cellActivated(const QModelIndex &index, const QString &type, const QRect &cellRect);
};

} // namespace velmo::widgets
