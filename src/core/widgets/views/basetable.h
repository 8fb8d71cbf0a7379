#pragma once

#include "core/api/apiresult.h"
#include "core/views/keyrouting.h"
#include "core/widgets/definitions.h"
#include "core/widgets/listquerycontroller.h"
#include "core/widgets/pagingstate.h"
#include "core/widgets/rowfilter.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
class QVBoxLayout;

namespace velmo::widgets {

class CellDelegate;
class DynamicFormDialog;
class JsonRowModel;
class ModalAlert;
class PageHeader;
class PageProxyModel;
class RowFilterProxy;

// What a list screen is: its texts, columns, filters, service calls and switches.
struct BaseTableConfig {
    QString title; // empty: "List"
    QString subtitle;
    QString eyebrow;
    QString iconClass;
    QString resourceName;   // empty: "Item"
    QString resourcePlural; // empty: resource name + "s"
    QString addLabel;       // the add button's caption; empty: "Add New"
    QString idKey = QStringLiteral("id");
    QVector<ColumnDef> tableColumns;
    QVector<FilterDef> filterColumns;

    // A server list: the rows of each page come from `source`, asked with the table's own query
    // (`query()`), which the filter bar and the pager drive by `queryOptions`.
    ListSource source;
    ListQueryOptions queryOptions;
    // Display fields added to each row of an answer before it is shown.
    std::function<void(QJsonObject &row)> decorateRow;
    std::function<ViewFields(const QJsonObject &row)> getViewFields;
    std::function<QVector<FieldDef>(const QJsonObject &row)> getEditFormFields;
    QVector<FieldDef> addFormFields;
    std::function<core::ApiRequest *(const QJsonObject &values, QObject *owner)> createItem;
    std::function<core::ApiRequest *(const QJsonValue &id, const QJsonObject &values, QObject *owner)>
        updateItem;
    std::function<core::ApiRequest *(const QJsonValue &id, QObject *owner)> deleteItem;
    QVector<ActionButton> actionButtons;
    std::function<bool(const QJsonObject &row)> canEditRow;   // empty: every row
    std::function<bool(const QJsonObject &row)> canDeleteRow; // empty: every row
    QString editTitle;                                        // empty: "Edit " + resource name
    // Set: "Report" and Alt+X run this (a server report) instead of the export dialog.
    std::function<void()> reportAction;

    bool showAddButton = true;
    bool showExport = true;
    bool showRefresh = true;
    bool showImport = false;
    bool showActions = true;
    bool showViewAction = true;
    bool showEditAction = true;
    bool showDeleteAction = true;
    bool showBulkDelete = false;
    bool showCheckbox = false;
    bool inLineAdd = false;
    bool inLineView = true;
    bool inLineEdit = true;
    bool backendPagination = false;
    bool dbQuery =
        false; // filter changes go to the caller instead of filtering locally (implied by a source)
    bool showDateRange = false;     // fromDate/toDate over invoice_date
    bool showQuickDates = false;    // 1 month, 6 months, 1 year
    bool showExpiryFilters = false; // expiry this month, next month, next year
    int pageSize = 10;
    QVector<int> pageSizes{5, 10, 20, 50, 100};

    QString viewPermission;
    QString createPermission;
    QString editPermission;
    QString deletePermission;
    QString addNavigateTo;
};

// The list view most resource screens are: a header with its buttons, a filter bar, a table over a
// JSON-row model (no widget per cell), paging, row actions and the export dialog.
class BaseTable : public QWidget {
    Q_OBJECT
public:
    explicit BaseTable(const BaseTableConfig &config, QWidget *parent = nullptr);

    const BaseTableConfig &config() const { return m_config; }
    JsonRowModel *model() const { return m_model; }
    RowFilterProxy *filterProxy() const { return m_filter; }
    QTableView *view() const { return m_view; }
    ModalAlert *alert() const { return m_alert; }
    // The title, subtitle and buttons above the list; a screen adds its own buttons here.
    PageHeader *header() const { return m_header; }
    const PagingState &paging() const { return m_paging; }
    const FilterState &filterState() const { return m_state; }
    // The server query of a list with a source (null without one).
    ListQueryController *query() const { return m_query; }

    // Rows after the local filters, all pages (what an export writes).
    QVector<QJsonObject> filteredRows() const;
    void setRows(const QVector<QJsonObject> &rows);
    // A list answer: `data` as the rows or a page; with backendPagination the page record too.
    void setResult(const core::ApiResult &result);
    // A panel between the header and the filter bar (summary cards).
    void addTopWidget(QWidget *widget);
    void setFilterValue(const QString &key, const QString &value);

public Q_SLOTS:
    void reload();
    void clearFilters();
    void openAdd();
    void openExport();
    void openImport();
    void viewRow(const QJsonObject &row);
    void editRow(const QJsonObject &row);
    void deleteRow(const QJsonObject &row);
    void bulkDelete();
    void setPage(int pageIndex);
    void setPageSize(int pageSize);

Q_SIGNALS:
    void pageChanged(int pageIndex, int pageSize);
    void filterApplied(const QString &value, const QString &key);
    void addRequested();
    void viewRequested(const QJsonObject &row);
    void editRequested(const QJsonObject &row);
    void bulkDeleteRequested(const QJsonArray &ids);
    void cellButtonClicked(const QJsonObject &row, const QString &key);
    void cellLinkClicked(const QJsonObject &row, const QString &key);
    void cellToggled(const QJsonObject &row, const QString &key);
    void actionTriggered(const QString &action, const QJsonObject &row);
    void importRowsReady(const QVector<QJsonObject> &rows);
    void navigateRequested(const QString &path);
    // After every load (successful or not).
    void loaded(const core::ApiResult &result);
    void changed(); // after a successful create, update or delete
    // An add or edit dialog opened: a screen may wire its lookups.
    void formDialogOpened(velmo::widgets::DynamicFormDialog *dialog, const QJsonObject &row);

private:
    core::KeyClaim onKey(const core::KeyOffer &offer);
    void retranslate();
    void focusFilter(int index);
    void buildHeader(QVBoxLayout *layout);
    void buildFilterBar(QVBoxLayout *layout);
    void buildFooter(QVBoxLayout *layout);
    QWidget *makeFilterControl(const FilterDef &filter, QWidget *parent);
    void onFilterChanged(const QString &key, const QString &value);
    void applyRange(const QString &field, const DateRange &range);
    void openAdvancedFilters();
    void refreshPaging();
    void syncEmptyState();
    void showRowMenu(const QModelIndex &index, const QRect &cell);
    void onCellActivated(const QModelIndex &index, const QString &type, const QRect &cell);
    QJsonObject rowAt(const QModelIndex &viewIndex) const;
    bool allowed(const QString &permission) const;
    bool canEdit(const QJsonObject &row) const;
    bool canDelete(const QJsonObject &row) const;
    QString resourceName() const;
    QString resourcePlural() const;
    void runCall(core::ApiRequest *request, const QString &loading, const QString &success,
                 const QString &error, std::function<void(const core::ApiResult &)> done);

    BaseTableConfig m_config;
    JsonRowModel *m_model;
    RowFilterProxy *m_filter;
    PageProxyModel *m_page;
    CellDelegate *m_delegate;
    QTableView *m_view;
    QStackedWidget *m_stack;
    QVBoxLayout *m_topArea;
    PageHeader *m_header = nullptr;
    ModalAlert *m_alert;
    QHash<QString, QWidget *> m_filterControls;
    QVector<QWidget *> m_filterOrder; // the filter bar's fields, left to right
    FilterState m_state;
    PagingState m_paging;
    QLabel *m_rangeLabel = nullptr;
    QLabel *m_pageLabel = nullptr;
    QPushButton *m_prev = nullptr;
    QPushButton *m_next = nullptr;
    QComboBox *m_pageSizeBox = nullptr;
    ListQueryController *m_query = nullptr;
    QPointer<core::ApiRequest> m_loading;
    bool m_applyingFilters = false;
};

} // namespace velmo::widgets
