#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QTabBar;

namespace velmo::widgets {

// One tab of a hub: a path of the route table and its caption (a translation key).
struct HubTab {
    QString path;
    QString caption;
};

// The tabs over the pages of one hub (stock list, product list, rates). Each tab is a route;
// changing the tab — a click, the arrow keys on the bar, the window's Alt+Left / Alt+Right — asks
// to open its page.
class HubTabs : public QWidget {
    Q_OBJECT
public:
    HubTabs(const QList<HubTab> &tabs, const QString &currentPath, QWidget *parent = nullptr);

    QTabBar *tabBar() const { return m_bar; }
    QString currentPath() const { return m_current; }

Q_SIGNALS:
    void navigateRequested(const QString &path);

private:
    void retranslate();

    QList<HubTab> m_tabs;
    QString m_current;
    QTabBar *m_bar;
};

} // namespace velmo::widgets
