#pragma once

#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QKeyEvent;

namespace velmo::sales {

class PosBillModel;
class PosSearchZone;
class SearchZoneModel;

// Paints the bill's cells (the product with its generic name and maker under it, the row waiting
// for deletion in red, the two action buttons) and gives the editable cells their editors: the
// allowed units for Pack, number boxes that refuse "-", "e" and "E" for Qty and Disc.
class PosBillDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    // The editor takes the place of the box drawn in the cell, not the whole row's height.
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    // The two buttons of the Action cell: "Edit Item Pricing" and "Remove Item".
    static QRect editButtonRect(const QRect &cell);
    static QRect removeButtonRect(const QRect &cell);
};

// The bill table (`app-pos-billing-table`): its entry row (the search box, a quantity and a
// discount for the next pick), the lines, the delete confirmation and the key hints. It reports
// what the cashier asks for; the controller decides.
class PosBillingTable : public QWidget {
    Q_OBJECT
public:
    PosBillingTable(PosBillModel *model, SearchZoneModel *search, QWidget *overlayHost,
                    QWidget *parent = nullptr);

    QTableView *table() const { return m_table; }
    PosSearchZone *searchZone() const { return m_search; }
    QLineEdit *entryQuantity() const { return m_entryQty; }
    QLineEdit *entryDiscount() const { return m_entryDisc; }
    QWidget *deleteBanner() const { return m_deleteBanner; }

    int selectedRow() const;
    void selectRow(int row);
    void focusEntryProduct();
    // Puts what is typed into an open Pack, Qty, Disc or Duration cell onto the line and closes the
    // cell's editor; nothing when no cell is being edited.
    void commitOpenEditor();
    void focusSearchZone();
    // The first enabled cell of the selected row (the first row when none is selected).
    void focusSelectedRowEditableCell();
    void focusCell(int row, int column);
    void setRefillMode(bool on);
    void showDeleteConfirmation(int row);
    void hideDeleteConfirmation();
    bool isConfirmingDelete() const;
    // Entry row values for the next pick; an empty quantity is 1.
    double entryQuantityValue() const;
    double entryDiscountValue() const;
    void clearEntry();
    bool isInEntryRow(const QWidget *widget) const;
    bool isInTable(const QWidget *widget) const;
    void retranslate();

    // The table's own keys; true when taken. `focus` is the widget the key was typed into.
    bool handleKey(QWidget *focus, QKeyEvent *event);

Q_SIGNALS:
    void increaseQuantity(int row);
    void decreaseQuantity(int row);
    void deleteRequested(int row);
    void deleteConfirmed();
    void deleteCancelled();
    void editItemPricing(int row);
    void removeItem(int row);
    void submitEntry();
    void shortcutsRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitColumns();
    QList<int> enabledColumns() const;
    int currentColumn() const;
    void moveCell(int step);
    void updateEmptyState();

    PosBillModel *m_model;
    PosSearchZone *m_search;
    QTableView *m_table;
    QLineEdit *m_entryQty;
    QLineEdit *m_entryDisc;
    QLabel *m_empty;
    QWidget *m_deleteBanner;
    QLabel *m_deleteTitle;
    QLabel *m_deleteText;
    QLabel *m_hints;
    QPushButton *m_more;
    bool m_refill = false;
};

} // namespace velmo::sales
