#include "core/widgets/listquerycontroller.h"

namespace velmo::widgets {

ListQueryController::ListQueryController(QObject *parent)
    : QObject(parent) {
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(SearchDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, &ListQueryController::applySearch);
}

void ListQueryController::setPage(int pageIndex, int pageSize) {
    const int page = pageIndex + 1;
    // A new page size starts again at the first page.
    m_query.page = pageSize != m_query.perPage ? 1 : page;
    m_query.perPage = pageSize;
    Q_EMIT reloadRequested();
}

void ListQueryController::applyFilter(const QString &value, const QString &key) {
    const QString trimmed = value.trimmed();
    if (key == QLatin1String("all")) {
        m_debounce.stop();
        m_pendingSearch.clear();
        m_query.search.clear();
        m_query.filters.clear();
        m_query.page = 1;
        Q_EMIT reloadRequested();
        return;
    }
    if (m_searchKeys.contains(key)) {
        m_pendingSearch = trimmed;
        m_debounce.start();
        return;
    }
    if (trimmed.isEmpty()) {
        if (m_query.filters.remove(key) == 0)
            return;
    } else {
        if (m_query.filters.value(key).toString() == trimmed)
            return;
        m_query.filters.insert(key, trimmed);
    }
    m_query.page = 1;
    Q_EMIT reloadRequested();
}

void ListQueryController::applySearch() {
    if (m_pendingSearch == m_query.search)
        return; // a repeat
    m_query.search = m_pendingSearch;
    m_query.page = 1;
    Q_EMIT reloadRequested();
}

} // namespace velmo::widgets
