#pragma once

#include "core/api/listquery.h"

#include <QObject>
#include <QSet>
#include <QTimer>

namespace velmo::widgets {

// The server-side list query of a list view with dbQuery: filter events from the list become the
// next query. Keys routed to the search text wait for typing to pause and drop repeats; other
// filters apply at once; an empty value removes a filter; the "all" key clears everything.
class ListQueryController : public QObject {
    Q_OBJECT
public:
    static constexpr int SearchDebounceMs = 500;

    explicit ListQueryController(QObject *parent = nullptr);

    // Filter keys whose value becomes the `search` text (for example "name").
    void setSearchKeys(const QSet<QString> &keys) { m_searchKeys = keys; }
    QTimer *debounceTimer() { return &m_debounce; }

    const core::ListQuery &query() const { return m_query; }
    void setPage(int pageIndex, int pageSize);
    // A filter event: (value, column key).
    void applyFilter(const QString &value, const QString &key);

Q_SIGNALS:
    // Load the list with `query()`.
    void reloadRequested();

private:
    void applySearch();

    core::ListQuery m_query;
    QSet<QString> m_searchKeys;
    QString m_pendingSearch;
    QTimer m_debounce;
};

} // namespace velmo::widgets
