#pragma once

#include "core/api/listquery.h"

#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>

namespace velmo::core {
class ApiRequest;
}

namespace velmo::widgets {

// Where a server list's rows come from: one request for one query. A list screen or a picker is
// given a source and its query options instead of writing its own requests.
using ListSource = std::function<core::ApiRequest *(const core::ListQuery &query, QObject *owner)>;

// How a list's filter events become its server query.
struct ListQueryOptions {
    int pageSize = 20;
    int searchPauseMs = 500;       // typed keys wait this long after the last key press
    int minSearchLength = 0;       // a shorter typed text does not search
    bool shortTextClears = false;  // a too-short text removes its filter instead of keeping the last
    bool clearAtOnce = false;      // emptying a typed box applies without the pause
    QSet<QString> searchKeys;      // typed keys whose value is the one `search` text
    QSet<QString> typedFilterKeys; // typed keys sent as their own filters[key]
    // Picked filters that wait for the pause as typed ones do, whatever their length: a date typed
    // digit by digit, a drop-down stepped through with the arrow keys.
    QSet<QString> pausedFilterKeys;
    QSet<QString> booleanKeys; // "Yes" is sent as true, anything else as false
    QString anyValue;          // a value meaning "no filter" (a drop-down's "All")
    // Set by the screen (a tab, an origin), not by the filter bar: clearing the filters keeps them.
    QMap<QString, QVariant> fixedFilters; // sent as filters[key]
    QMap<QString, QVariant> fixedParams;  // sent as plain parameters
};

// The server-side query of a list: filter events from the list become the next query. Typed keys
// wait for typing to pause, need the minimum length and drop repeats; paused keys wait and drop
// repeats too; other filters apply at once;
// an empty value removes a filter; the "all" key clears everything but the fixed filters.
class ListQueryController : public QObject {
    Q_OBJECT
public:
    static constexpr int SearchDebounceMs = 500;
    // What the last reload was asked for: the statistics of a list follow its filters only.
    enum class Change { Page, Search, Filters };

    explicit ListQueryController(QObject *parent = nullptr);
    explicit ListQueryController(const ListQueryOptions &options, QObject *parent = nullptr);

    const ListQueryOptions &options() const { return m_options; }
    // Filter keys whose value becomes the `search` text (for example "name").
    void setSearchKeys(const QSet<QString> &keys) { m_options.searchKeys = keys; }
    QTimer *debounceTimer() { return &m_debounce; }

    const core::ListQuery &query() const { return m_query; }
    Change lastChange() const { return m_lastChange; }
    QVariant fixedFilter(const QString &key) const { return m_options.fixedFilters.value(key); }
    QVariant fixedParam(const QString &key) const { return m_options.fixedParams.value(key); }

    void setPage(int pageIndex, int pageSize);
    // The page as the server answered it (1-based), without a reload: a server may serve a smaller
    // page than asked for, and the next one is asked in the size it serves.
    void setShownPage(int page, int pageSize);
    // A filter event: (value, column key).
    void applyFilter(const QString &value, const QString &key);
    // Every filter the user set goes; the fixed ones stay.
    void clearFilters();
    // A fixed filter or parameter changes (an empty value removes it) and the list starts again at
    // page 1; with `clearOthers` the user's filters and search go too, in the same reload.
    void setFixedFilter(const QString &key, const QVariant &value, bool clearOthers = false);
    void setFixedParam(const QString &key, const QVariant &value, bool clearOthers = false);
    // Ends the typing pause at once (what the timer does when it fires).
    void flush();

Q_SIGNALS:
    // Load the list with `query()`.
    void reloadRequested();

private:
    bool isTyped(const QString &key) const;
    bool tooShort(const QString &text) const;
    void applyTyped();
    void resetFilters();
    void reloadFirstPage(Change change);

    ListQueryOptions m_options;
    core::ListQuery m_query;
    Change m_lastChange = Change::Filters;
    QString m_pendingSearch;
    bool m_searchPending = false;
    QMap<QString, QString> m_pendingFilters; // typed filter keys as typed, waiting for the pause
    QTimer m_debounce;
};

} // namespace velmo::widgets
