/*
 * Turns a ListQuery into URL query items. page (at least 1) and per_page are always sent, and
 * search only when it is not empty. After them come one filters[key] item for each non-empty
 * filter and one plain item for each non-empty extra, with booleans written as true or false.
 * Every optional item goes through addQueryValue, so a literal percent sign survives QUrlQuery.
 */
#include "core/api/listquery.h"

namespace velmo::core {

bool isEmptyQueryValue(const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return true;
    if (value.typeId() == QMetaType::QString)
        return value.toString().isEmpty();
    return value.toString().isEmpty();
}

static QString literal(QString text) {
    // Only '%' is rewritten: "10%" becomes "10%25", which QUrlQuery reads as an escape for a
    // literal percent.
    return text.replace(QLatin1Char('%'), QLatin1String("%25"));
}

void addQueryValue(QUrlQuery &query, const QString &key, const QString &value) {
    query.addQueryItem(literal(key), literal(value));
}

static QString queryText(const QVariant &value) {
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.toString();
}

QUrlQuery ListQuery::toUrlQuery() const {
    QUrlQuery query;
    // A page of 0 or -3 is sent as 1; perPage is sent unchanged, whatever its value.
    query.addQueryItem(QStringLiteral("page"), QString::number(page < 1 ? 1 : page));
    query.addQueryItem(QStringLiteral("per_page"), QString::number(perPage));
    if (!search.isEmpty())
        addQueryValue(query, QStringLiteral("search"), search);
    // QMap iterates in key order, so the filters items appear sorted by key, and the extra items
    // after them likewise.
    for (auto it = filters.begin(); it != filters.end(); ++it) {
        if (isEmptyQueryValue(it.value()))
            continue;
        addQueryValue(query, QStringLiteral("filters[") + it.key() + QLatin1Char(']'), queryText(it.value()));
    }
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        if (isEmptyQueryValue(it.value()))
            continue;
        addQueryValue(query, it.key(), queryText(it.value()));
    }
    return query;
}

} // namespace velmo::core
