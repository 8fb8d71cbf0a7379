#pragma once

#include "core/api/apiresult.h"
#include "inventory/stocklist.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVector>

namespace velmo::core {
class ApiRequest;
}

namespace velmo::inventory {

class InventoryService;

// The stock list screen without its window: which page with which filters, the filter pause, the
// batch or product view, and the rows as the table shows them. The view lays these out and shows
// the busy indicator and the failures it is told about.
class StockListController : public QObject {
    Q_OBJECT
public:
    static constexpr int PageSize = 100;
    // Typing in a filter waits this long after the last change before asking the server.
    static constexpr int FilterDelayMs = 1000;

    enum class ViewMode { Batches, Products };
    // Why a page was asked for: a failed filter search reads differently from a failed load.
    enum class LoadKind { Load, Filter };

    explicit StockListController(InventoryService *service, QObject *parent = nullptr);

    // The pause between a filter change and the load (tests shorten it).
    QTimer *filterTimer() { return &m_filterTimer; }

    void setWholesaleMode(bool wholesale);
    bool wholesaleMode() const { return m_wholesale; }

    ViewMode viewMode() const { return m_mode; }
    // The products view groups the rows already loaded; nothing is asked of the server.
    void setViewMode(ViewMode mode);

    const stocklist::Filters &filters() const { return m_filters; }
    int page() const { return m_page; }
    int perPage() const { return m_perPage; }
    const stocklist::Page &currentPage() const { return m_current; }
    bool isLoading() const { return !m_request.isNull(); }

    // The rows of the current page for the current view, with the texts the columns show.
    QVector<QJsonObject> tableRows() const;
    // One stock row as the table shows it: the wire fields plus the display texts.
    static QJsonObject tableRow(const StockBatch &batch, bool wholesaleMode);

    // "₹1,23,456.70": the summary cards' amounts, grouped the Indian way.
    static QString rupeeText(double amount);

    // Loads the current page with the current filters (first load and "Refresh").
    void load();
    // 1-based page of the server's paging.
    void setPage(int page);
    // A new page size starts again from page 1.
    void setPageSize(int perPage);
    // A filter control changed. An accepted change loads page 1 once the pause is over; one the
    // rules ignore changes nothing. "all" clears every filter.
    void setFilter(const QString &key, const QString &value);
    void clearFilters();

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
    void filterChanged(stocklist::Filters::Change change);

    InventoryService *m_service;
    stocklist::Filters m_filters;
    stocklist::Page m_current;
    ViewMode m_mode = ViewMode::Batches;
    bool m_wholesale = false;
    int m_page = 1;
    int m_perPage = PageSize;
    QTimer m_filterTimer;
    QPointer<core::ApiRequest> m_request;
};

} // namespace velmo::inventory
