/*
 * Filters rows locally against a FilterState. setFilters records each key's filter type, setRows
 * stores the rows, and apply calls prepare to build one test per non-blank text and active date
 * range, then keeps each row that accepts passes. Lower-cased texts and parsed dates are cached
 * per column key until setRows, so filtering again reparses nothing; the tests hold pointers into
 * those caches.
 */
#include "core/widgets/rowfilter.h"

#include "core/widgets/jsonvalues.h"

namespace velmo::widgets {

bool FilterState::isEmpty() const {
    // Whitespace-only text counts as empty, as prepare skips it too.
    for (const QString &value : values) {
        if (!value.trimmed().isEmpty())
            return false;
    }
    for (const DateRange &range : ranges) {
        if (range.isActive())
            return false;
    }
    return true;
}

void RowFilter::setFilters(const QVector<FilterDef> &filters) {
    m_types.clear();
    for (const FilterDef &filter : filters)
        m_types.insert(filter.key, filter.type);
    // The tests are dropped because their match kind came from the old filter types.
    m_texts.clear();
    m_ranges.clear();
}

void RowFilter::setRows(const QVector<QJsonObject> &rows) {
    m_rows = rows;
    // The tests point into the caches, so both must be cleared together when the rows change.
    m_textCache.clear();
    m_dateCache.clear();
    m_texts.clear();
    m_ranges.clear();
}

const QVector<QString> &RowFilter::textColumn(const QString &key) {
    auto it = m_textCache.find(key);
    if (it == m_textCache.end()) {
        QVector<QString> texts;
        texts.reserve(m_rows.size());
        for (const QJsonObject &row : std::as_const(m_rows))
            texts.append(plainText(valueAt(row, key)).toLower());
        // prepare keeps a pointer to this vector; references to stored elements of std::map and
        // std::unordered_map stay valid when other keys are added.
        it = m_textCache.emplace(key, std::move(texts)).first;
    }
    return it->second;
}

const QVector<QDate> &RowFilter::dateColumn(const QString &key) {
    auto it = m_dateCache.find(key);
    if (it == m_dateCache.end()) {
        QVector<QDate> dates;
        dates.reserve(m_rows.size());
        for (const QJsonObject &row : std::as_const(m_rows))
            dates.append(wireDate(valueAt(row, key)));
        it = m_dateCache.emplace(key, std::move(dates)).first;
    }
    return it->second;
}

void RowFilter::prepare(const FilterState &state) {
    m_texts.clear();
    m_ranges.clear();
    for (auto it = state.values.begin(); it != state.values.end(); ++it) {
        // The needle is lower-cased like the cached texts, so matching ignores case.
        const QString needle = it.value().trimmed().toLower();
        if (needle.isEmpty())
            continue;
        // A key with no filter definition has an empty type and matches by containment.
        const QString type = m_types.value(it.key());
        // Drop-downs and check boxes choose one value: "active" must not match "inactive".
        const Match match = (type == QLatin1String("dropdown") || type == QLatin1String("checkbox"))
                                ? Match::Equals
                                : Match::Contains;
        m_texts.append({&textColumn(it.key()), needle, match});
    }
    for (auto it = state.ranges.begin(); it != state.ranges.end(); ++it) {
        if (it.value().isActive())
            m_ranges.append({&dateColumn(it.key()), it.value()});
    }
}

bool RowFilter::accepts(int row) const {
    for (const TextTest &test : m_texts) {
        const QString &text = test.texts->at(row);
        // With the needle "act", Contains passes both "active" and "inactive", while Equals passes
        // only the text "act".
        if (test.match == Match::Equals ? text != test.needle : !text.contains(test.needle))
            return false;
    }
    for (const RangeTest &test : m_ranges) {
        if (!test.range.contains(test.dates->at(row)))
            return false;
    }
    return true;
}

QVector<int> RowFilter::apply(const FilterState &state) {
    // The result lists the indexes in the stored rows that pass, in ascending order.
    prepare(state);
    QVector<int> passed;
    passed.reserve(m_rows.size());
    for (int row = 0; row < m_rows.size(); ++row) {
        if (accepts(row))
            passed.append(row);
    }
    return passed;
}

} // namespace velmo::widgets
