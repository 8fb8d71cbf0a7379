#pragma once

#include "core/widgets/definitions.h"

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QVector>

#include <map>

namespace velmo::widgets {

// A closed date interval; an open end is an invalid date.
struct DateRange {
    QDate from;
    QDate to;
    bool isActive() const { return from.isValid() || to.isValid(); }
    bool contains(const QDate &date) const {
        return date.isValid() && (!from.isValid() || date >= from) && (!to.isValid() || date <= to);
    }
    friend bool operator==(const DateRange &, const DateRange &) = default;
};

// What the user has typed or picked in a list's filter bar.
struct FilterState {
    QMap<QString, QString> values;   // filter key -> typed or chosen value
    QMap<QString, DateRange> ranges; // row date field -> range ("invoice_date", "expiry_date")

    bool isEmpty() const;
    friend bool operator==(const FilterState &, const FilterState &) = default;
};

// Local filtering of a list's rows. The lower-cased text of each filtered field is computed once per
// row set, so a keystroke costs one pass of substring tests and no JSON work.
class RowFilter {
public:
    void setFilters(const QVector<FilterDef> &filters);
    void setRows(const QVector<QJsonObject> &rows);

    // Fixes the state for the next accepts() calls.
    void prepare(const FilterState &state);
    bool accepts(int row) const;
    bool isActive() const { return !m_texts.isEmpty() || !m_ranges.isEmpty(); }

    // The rows that pass `state`, in order.
    QVector<int> apply(const FilterState &state);

private:
    enum class Match { Contains, Equals };
    struct TextTest {
        const QVector<QString> *texts;
        QString needle;
        Match match;
    };
    struct RangeTest {
        const QVector<QDate> *dates;
        DateRange range;
    };

    const QVector<QString> &textColumn(const QString &key);
    const QVector<QDate> &dateColumn(const QString &key);

    QHash<QString, QString> m_types; // filter key -> type
    QVector<QJsonObject> m_rows;
    // std::map: the prepared tests keep pointers into it, which must survive later insertions.
    std::map<QString, QVector<QString>> m_textCache;
    std::map<QString, QVector<QDate>> m_dateCache;
    QVector<TextTest> m_texts;
    QVector<RangeTest> m_ranges;
};

} // namespace velmo::widgets
