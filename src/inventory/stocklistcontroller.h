#pragma once

#include "core/api/apiresult.h"
#include "core/widgets/listquerycontroller.h"
#include "inventory/stocklist.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QVector>

namespace velmo::core {
class ApiRequest;
}

namespace velmo::inventory {

// The stock list screen without its window: the batch or product view, the page shown and its
// figures, and the rows as the table shows them. Which page with which filters is the list's
// query (`query()`, on stocklist::listQueryOptions()); the rows come from `source`. The view lays
// these out and shows the busy indicator and the failures it is told about.
class StockListController : public QObject {
    Q_OBJECT
public:
    static constexpr int PageSize = stocklist::PageSize;

    enum class ViewMode { Batches, Products };
    // Why a page was asked for: a failed filter search reads differently from a failed load.
    enum class LoadKind { Load, Filter };

    explicit StockListController(widgets::ListSource source, QObject *parent = nullptr);

    // The filters, their pause and the page asked for. Filter events go to its applyFilter.
    widgets::ListQueryController *query() const { return m_query; }

    void setWholesaleMode(bool wholesale);
    bool wholesaleMode() const { return m_wholesale; }

    ViewMode viewMode() const { return m_mode; }
    // The products view groups the rows already loaded; nothing is asked of the server.
    void setViewMode(ViewMode mode);

    // The page shown and its size, as the server answered them (the next page is asked in that size).
    int page() const { return m_query->query().page; }
    int perPage() const { return m_query->query().perPage; }
    const stocklist::Page &currentPage() const { return m_current; }
    bool isLoading() const { return !m_request.isNull(); }

    // The rows of the current page for the current view, with the texts the columns show.
    QVector<QJsonObject> tableRows() const;
    // One stock row as the table shows it: the wire fields plus the display texts.
    static QJsonObject tableRow(const StockBatch &batch, bool wholesaleMode);

    // "₹1,23,456.70": the summary cards' amounts, grouped the Indian way.
    static QString rupeeText(double amount);

    // Loads the current page with the current filters (first load and "Refresh"); typing whose
    // pause is not over goes with it.
    void load();
    // The pager: a 0-based page, or a new size starting again from page 1.
    void setPage(int pageIndex, int pageSize);

Q_SIGNALS:
    // A request went out; the view holds its busy indicator until it ends.
    void loadStarted(velmo::core::ApiRequest *request);
    // The page, its figures and the rows changed.
    void pageLoaded();
    // The rows changed without a load (the view toggle).
    void rowsChanged();
    // `message` is the server's or the transport's words.
    void loadFailed(velmo::inventory::StockListController::LoadKind kind, const QString &message);

private:
    void request(LoadKind kind);
    // Applies typing still in its pause to the query without a load of its own.
    void takePendingTyping();

    widgets::ListSource m_source;
    widgets::ListQueryController *m_query;
    stocklist::Page m_current;
    ViewMode m_mode = ViewMode::Batches;
    bool m_wholesale = false;
    QPointer<core::ApiRequest> m_request;
};

} // namespace velmo::inventory
