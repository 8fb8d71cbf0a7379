#pragma once

#include "core/api/apiresult.h"
#include "core/views/keyrouting.h"
#include "core/widgets/definitions.h"
#include "core/widgets/listquerycontroller.h"
#include "core/widgets/pagingstate.h"
#include "core/widgets/rowfilter.h"

#include <QDialog>
#include <QHash>
#include <QModelIndex>
#include <QPointer>

class QAbstractItemView;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace velmo::widgets {

class DynamicForm;
class JsonRowModel;
class PageProxyModel;
class RowFilterProxy;

// Texts (the title, headers, filter labels, the add-new label) are translation keys: the picker
// shows them in the current language and again after a switch.
struct SelectorConfig {
    QString title;
    QStringList displayedColumns;
    QMap<QString, QString> columnHeaders;
    QVector<QJsonObject> data;
    QVector<FilterDef> filterColumns; // "input" boxes and (not in grid view) "dropdown" lists
    int pageSize = 0;                 // 0: 12 in grid view, 5 in table view
    // Set: the rows come from the server, a page at a time, asked with the picker's own query
    // (`query()`), which its filter boxes and pager drive by `queryOptions`.
    ListSource source;
    ListQueryOptions queryOptions;
    bool enableGlobalSearch = false;
    QString unifiedSearchColumnKey = QStringLiteral("product_name");
    std::function<QJsonObject(const QJsonObject &)> dataMapper;
    bool gridView = false;
    bool allowQuickCreate = false;
    QVector<FieldDef> quickCreateFields;
    std::function<core::ApiRequest *(const QJsonObject &values, QObject *owner)> quickCreateFn;
    QVector<QJsonObject> alternatives;
    QString warningMessage;
    QString addNewLabel;        // a footer button answering {action: "ADD_NEW", searchTerm}
    double widthFraction = 0.0; // of the parent window's width; 0: a fixed width
};

// Picks one record from rows shown as a table or as cards, with filters, paging (local or by the
// caller) and quick creation (opened by Alt+C, and by itself in grid view when the filters find
// nothing). Focus starts in the first filter box; Down and Up walk the filters and the rows, F,
// Alt+N and Alt+P go to the filters, Enter chooses, Ctrl+Enter saves the quick-create form,
// Escape closes, Alt+R resets.
class GenericSelectorDialog : public QDialog {
    Q_OBJECT
public:
    explicit GenericSelectorDialog(const SelectorConfig &config, QWidget *parent = nullptr);

    // New rows from the caller after a page or search change (server mode).
    void updateData(int total, int pageSize, const QVector<QJsonObject> &rows,
                    const QVector<QJsonObject> &alternatives = {}, const QString &warning = {});
    void resetFilters();

    QAbstractItemView *itemView() const;
    QLineEdit *filterBox(const QString &key) const;
    QLineEdit *searchBox() const { return m_search; }
    QWidget *quickCreatePanel() const { return m_quickPanel; }
    DynamicForm *quickCreateForm() const { return m_quickForm; }
    int visibleRowCount() const;
    // The server query of a picker with a source (null without one).
    ListQueryController *query() const { return m_query; }
    JsonRowModel *model() const { return m_model; }

public Q_SLOTS:
    // Asks the source for the current page again.
    void reload();

Q_SIGNALS:
    void chosen(const QJsonObject &record);
    // After every load from the source, successful or not; a failed one leaves the rows as they were.
    void loaded(const velmo::core::ApiResult &result);

private:
    enum QuickChoice { QuickAuto, QuickShown, QuickHidden };

    core::KeyClaim onKey(const core::KeyOffer &offer);
    void retranslate();
    void focusFilter(int index);
    void toggleQuickCreate();
    bool onFirstGridLine(const QModelIndex &index) const;
    void onFilter(const QString &key, const QString &value);
    void chooseCurrent();
    void refresh();
    void highlightFirst();
    void maybeQuickCreate();
    void saveQuickCreate(const QJsonObject &values);

    SelectorConfig m_config;
    JsonRowModel *m_model;
    RowFilterProxy *m_filter;
    PageProxyModel *m_page;
    FilterState m_state;
    PagingState m_paging;
    QTableView *m_table = nullptr;
    QListView *m_grid = nullptr;
    QHash<QString, QWidget *> m_filters;
    QVector<QWidget *> m_filterOrder; // the search box, then the filters, left to right
    QuickChoice m_quickChoice = QuickAuto;
    QLineEdit *m_search = nullptr;
    QLabel *m_warning;
    QLabel *m_alternatives;
    QLabel *m_pageLabel;
    QPushButton *m_prev;
    QPushButton *m_next;
    QWidget *m_quickPanel = nullptr;
    DynamicForm *m_quickForm = nullptr;
    QLabel *m_quickError = nullptr;
    ListQueryController *m_query = nullptr;
    QPointer<core::ApiRequest> m_loading;
    bool m_server = false;
    bool m_resetting = false;
};

} // namespace velmo::widgets
