#pragma once

#include <QJsonObject>
#include <QStyledItemDelegate>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;

namespace velmo::sales {

class SearchZoneModel;

// The product search box (`app-pos-search-zone`) with its drop-down of batches. The drop-down is
// a child of `overlayHost` laid over the bill, not a separate window, so the keyboard never leaves
// the box while it is open.
class PosSearchZone : public QWidget {
    Q_OBJECT
public:
    PosSearchZone(SearchZoneModel *model, QWidget *overlayHost, QWidget *parent = nullptr);

    QLineEdit *input() const { return m_input; }
    QListView *dropdown() const { return m_list; }
    bool isDropdownVisible() const;

    void focusSearch();
    void clearSearch();
    void retranslate();

Q_SIGNALS:
    void batchSelected(const QJsonObject &batch);
    void enterPressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    void sync();
    void pick(const QJsonObject &batch);

    SearchZoneModel *m_model;
    QWidget *m_host;
    QLineEdit *m_input;
    QWidget *m_panel;
    QListView *m_list;
    QLabel *m_empty;
};

// Draws one drop-down row: a section caption, or a batch with its name, badges, expiry, price,
// pack, stock and rack.
class SearchRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

} // namespace velmo::sales
