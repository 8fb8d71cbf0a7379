/*
 * Turns the filter bar's and the pager's events into the list's server query and emits
 * reloadRequested when the query to load changes. Typed, search and paused keys are held in the
 * pending search and pending filters until the single-shot debounce timer calls applyTyped, which
 * merges them into the query in one reload; other keys change the query's filters at once. Fixed
 * filters and parameters live in the options and are restored by every reset. Every reload but a
 * page change goes back to page 1, and lastChange records which kind of change asked for it.
 */
#include "core/widgets/listquerycontroller.h"

namespace velmo::widgets {

ListQueryController::ListQueryController(QObject *parent)
    : ListQueryController(ListQueryOptions(), parent) {
    // The plain controller keeps the query's own page size until the list pages.
    m_query.perPage = core::ListQuery().perPage;
}

ListQueryController::ListQueryController(const ListQueryOptions &options, QObject *parent)
    : QObject(parent)
    , m_options(options) {
    m_query.perPage = options.pageSize;
    m_query.filters = options.fixedFilters;
    m_query.extra = options.fixedParams;
    // Each start() on a key press restarts the single-shot timer, so only the pause after the last
    // key press runs applyTyped.
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(options.searchPauseMs);
    connect(&m_debounce, &QTimer::timeout, this, &ListQueryController::applyTyped);
}

bool ListQueryController::isTyped(const QString &key) const {
    return m_options.searchKeys.contains(key) || m_options.typedFilterKeys.contains(key) ||
           m_options.pausedFilterKeys.contains(key);
}

// Empty text is never too short, so emptying a box always applies; with a minimum of 3, "ab" is
// too short and "abc" is not, and the default minimum of 0 makes no text too short.
bool ListQueryController::tooShort(const QString &text) const {
    return !text.isEmpty() && text.size() < m_options.minSearchLength;
}

void ListQueryController::setPage(int pageIndex, int pageSize) {
    // The view's index is 0-based and the query's page 1-based: index 2 at an unchanged size of 20
    // asks page 3, while index 2 with the size changed to 50 asks page 1.
    const int page = pageIndex + 1;
    // A new page size starts again at the first page.
    m_query.page = pageSize != m_query.perPage ? 1 : page;
    m_query.perPage = pageSize;
    m_lastChange = Change::Page;
    Q_EMIT reloadRequested();
}

void ListQueryController::setShownPage(int page, int pageSize) {
    // Only records the served page, clamped to at least 1; nothing is emitted.
    m_query.page = qMax(1, page);
    m_query.perPage = qMax(1, pageSize);
}

void ListQueryController::applyFilter(const QString &value, const QString &key) {
    const QString trimmed = value.trimmed();
    // The "all" key clears whatever value comes with it.
    if (key == QLatin1String("all")) {
        clearFilters();
        return;
    }
    if (m_options.fixedFilters.contains(key))
        return; // the screen sets these, not the filter bar
    if (isTyped(key)) {
        if (m_options.searchKeys.contains(key)) {
            m_pendingSearch = trimmed;
            m_searchPending = true;
        } else {
            m_pendingFilters.insert(key, trimmed);
        }
        // Without clearAtOnce, even an emptied box waits for the pause like any typed text.
        if (trimmed.isEmpty() && m_options.clearAtOnce) {
            m_debounce.stop();
            applyTyped();
            return;
        }
        m_debounce.start();
        return;
    }
    // An empty value or the options' "any" value (in any case) removes the filter; when the filter
    // was not set, nothing reloads.
    const bool any = trimmed.isEmpty() || (!m_options.anyValue.isEmpty() &&
                                           trimmed.compare(m_options.anyValue, Qt::CaseInsensitive) == 0);
    if (any) {
        if (m_query.filters.remove(key) == 0)
            return;
    } else {
        // For a boolean key only the exact text "Yes" is true; a value equal to the current one
        // returns without a reload.
        const QVariant next = m_options.booleanKeys.contains(key) ? QVariant(trimmed == QLatin1String("Yes"))
                                                                  : QVariant(trimmed);
        if (m_query.filters.value(key) == next)
            return;
        m_query.filters.insert(key, next);
    }
    reloadFirstPage(Change::Filters);
}

void ListQueryController::applyTyped() {
    // Starts from the current search, so a pause that only carries filters keeps it; a too-short
    // search keeps the last one unless shortTextClears empties it.
    QString search = m_query.search;
    if (m_searchPending) {
        m_searchPending = false;
        if (!tooShort(m_pendingSearch))
            search = m_pendingSearch;
        else if (m_options.shortTextClears)
            search.clear();
    }
    QMap<QString, QVariant> filters = m_query.filters;
    for (auto it = m_pendingFilters.begin(); it != m_pendingFilters.end(); ++it) {
        // A picked value ("H", a date) is whole however short it is.
        const bool shortText = !m_options.pausedFilterKeys.contains(it.key()) && tooShort(it.value());
        if (it.value().isEmpty() || (shortText && m_options.shortTextClears))
            filters.remove(it.key());
        else if (!shortText)
            filters.insert(it.key(), it.value());
    }
    m_pendingFilters.clear();
    // The same query as the one on screen is not asked again.
    if (search == m_query.search && filters == m_query.filters)
        return;
    m_query.search = search;
    m_query.filters = filters;
    reloadFirstPage(Change::Search);
}

void ListQueryController::flush() {
    if (!m_debounce.isActive())
        return;
    m_debounce.stop();
    applyTyped();
}

void ListQueryController::resetFilters() {
    // The timer is stopped so pending typing cannot apply after the reset; this does not reload,
    // so callers must.
    m_debounce.stop();
    m_pendingSearch.clear();
    m_searchPending = false;
    m_pendingFilters.clear();
    m_query.search.clear();
    m_query.filters = m_options.fixedFilters;
}

void ListQueryController::clearFilters() {
    resetFilters();
    reloadFirstPage(Change::Filters);
}

void ListQueryController::setFixedFilter(const QString &key, const QVariant &value, bool clearOthers) {
    // Removing from the options too keeps a later reset from bringing the value back.
    if (core::isEmptyQueryValue(value)) {
        m_options.fixedFilters.remove(key);
        m_query.filters.remove(key);
    } else {
        m_options.fixedFilters.insert(key, value);
        m_query.filters.insert(key, value);
    }
    // The reset runs after the change, so the filters it copies from the options already hold the
    // new fixed value.
    if (clearOthers)
        resetFilters();
    reloadFirstPage(Change::Filters);
}

void ListQueryController::setFixedParam(const QString &key, const QVariant &value, bool clearOthers) {
    // Parameters live in the query's extra map, which resetFilters leaves alone.
    if (core::isEmptyQueryValue(value)) {
        m_options.fixedParams.remove(key);
        m_query.extra.remove(key);
    } else {
        m_options.fixedParams.insert(key, value);
        m_query.extra.insert(key, value);
    }
    if (clearOthers)
        resetFilters();
    reloadFirstPage(Change::Filters);
}

void ListQueryController::reloadFirstPage(Change change) {
    // Page 1, since the old page number may not exist under the new query.
    m_query.page = 1;
    m_lastChange = change;
    Q_EMIT reloadRequested();
}

} // namespace velmo::widgets
