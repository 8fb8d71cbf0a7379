#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QStackedWidget;
class QTabBar;

namespace velmo::core {
class ApiRequest;
}
namespace velmo::widgets {
class BaseTable;
class ListQueryController;
class StatCards;
} // namespace velmo::widgets

namespace velmo::sales {

class SalesService;

// "Sales History" (app-all-sales): the saved bills by tab (sales, pending, due, audit), with the
// day's and the month's figures, server-side filters and the row actions that open a bill or its
// return screen.
class SalesHistoryView : public QWidget {
    Q_OBJECT
public:
    static const QStringList Tabs;

    explicit SalesHistoryView(SalesService *service, QWidget *parent = nullptr);

    // The query of the list on screen.
    widgets::ListQueryController *query() const;
    widgets::BaseTable *salesTable() const { return m_sales; }
    widgets::BaseTable *auditTable() const { return m_audit; }
    widgets::BaseTable *currentTable() const;
    QTabBar *tabs() const { return m_tabs; }
    QLabel *statValue(const QString &key) const;

public Q_SLOTS:
    void setTab(int index);
    void refresh();

Q_SIGNALS:
    void navigateRequested(const QString &path);

private:
    widgets::BaseTable *makeSalesTable();
    widgets::BaseTable *makeAuditTable();
    void reload(bool withStats);
    void loadStats();
    void connectTable(widgets::BaseTable *table);

    SalesService *m_service;
    QString m_tab = QStringLiteral("sales");
    QTabBar *m_tabs;
    QStackedWidget *m_stack;
    widgets::BaseTable *m_sales = nullptr;
    widgets::BaseTable *m_audit = nullptr;
    widgets::StatCards *m_statsRow = nullptr;
    QPointer<core::ApiRequest> m_statsRequest;
};

} // namespace velmo::sales
