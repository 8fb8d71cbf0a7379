#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QWidget>

class QLabel;
class QTableWidget;

namespace velmo::widgets {
class BaseTable;
class ListQueryController;
class ModalAlert;
} // namespace velmo::widgets

namespace velmo::sales {

class SalesItemService;
class SalesReturnService;

// "Sales Returns" (app-all-sales-returns): the saved returns, searched and filtered on the server.
class SalesReturnListView : public QWidget {
    Q_OBJECT
public:
    explicit SalesReturnListView(SalesReturnService *service, QWidget *parent = nullptr);
    widgets::BaseTable *table() const { return m_table; }
    widgets::ListQueryController *query() const;

Q_SIGNALS:
    void navigateRequested(const QString &path);

private:
    SalesReturnService *m_service;
    widgets::BaseTable *m_table;
};

// "Sales Return Details" (app-view-sales-return): one return with its lines and amounts.
class SalesReturnDetailView : public QWidget {
    Q_OBJECT
public:
    static constexpr int BackAfterFailureMs = 2000;

    SalesReturnDetailView(qint64 id, SalesReturnService *service, QWidget *parent = nullptr);
    const QJsonObject &record() const { return m_record; }
    QTableWidget *itemsTable() const { return m_items; }

public Q_SLOTS:
    void load();
    void download();
    void email();

Q_SIGNALS:
    void navigateRequested(const QString &path);
    void loaded();

private:
    void display(const QJsonObject &record);
    void showAlert(const QString &status, const QString &title, const QString &text, int seconds = 5);

    qint64 m_id;
    SalesReturnService *m_service;
    QJsonObject m_record;
    QHash<QString, QLabel *> m_fields;
    QTableWidget *m_items;
    widgets::ModalAlert *m_alert;
};

// The sold items (app-sales-items): every line of every bill, paged on the server.
class SalesItemsView : public QWidget {
    Q_OBJECT
public:
    explicit SalesItemsView(SalesItemService *service, QWidget *parent = nullptr);
    widgets::BaseTable *table() const { return m_table; }

Q_SIGNALS:
    void navigateRequested(const QString &path);

private:
    SalesItemService *m_service;
    widgets::BaseTable *m_table;
};

} // namespace velmo::sales
