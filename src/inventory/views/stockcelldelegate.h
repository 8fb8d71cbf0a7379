#pragma once

#include <QStyledItemDelegate>
#include <QVector>

namespace velmo::inventory {

// One line of a stock list cell: a caption ("Batch", already translated; empty for none) and the
// row field whose text follows it.
struct StockCellLine {
    QString label;
    QString field;
};

// Draws the stacked, captioned lines of a stock list cell from the row record (a batch has three
// facts per column). In the product cell the first line is the product name as a link with its
// schedule badge beside it; a click on it raises linkActivated.
class StockCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Kind { Lines, Product };

    StockCellDelegate(Kind kind, const QVector<StockCellLine> &lines, QObject *parent = nullptr);

    // The row height that fits `lines` lines of the given font.
    static int rowHeight(const QFont &font, int lines);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

Q_SIGNALS:
    void linkActivated(const QModelIndex &index);

private:
    QStringList lineTexts(const QModelIndex &index) const;

    Kind m_kind;
    QVector<StockCellLine> m_lines;
};

} // namespace velmo::inventory
