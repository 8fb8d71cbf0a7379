#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

class QLabel;

namespace velmo::widgets {

// One card of a row of figures. Texts are translation keys.
struct StatCard {
    QString name; // the value label's object name, and how the page addresses the card
    QString caption;
    QString note; // the small line under the figure; empty: none
    QString tone; // a palette tone colouring the figure (success, warning, danger, …); empty: plain
};

// A row of figure cards (caption, figure, note). A figure the page does not have shows "-", never
// 0; a failed load shows every figure as "-" and the failure's text under the row.
class StatCards : public QWidget {
    Q_OBJECT
public:
    explicit StatCards(const QList<StatCard> &cards, QWidget *parent = nullptr);

    // The figure of card `name` (shown as it is).
    void setValue(const QString &name, const QString &value);
    // A figure that is a caption ("Active"): it follows the language.
    void setValueCaption(const QString &name, const QString &key);
    void setTone(const QString &name, const QString &tone);
    // Every figure back to "-", the failure line hidden.
    void clear();
    // Every figure "-" and `text` under the row (nothing when `text` is empty).
    void showFailure(const QString &text);

    QLabel *value(const QString &name) const { return m_values.value(name); }
    QLabel *failure() const { return m_failure; }

private:
    QHash<QString, QLabel *> m_values;
    QLabel *m_failure;
};

} // namespace velmo::widgets
