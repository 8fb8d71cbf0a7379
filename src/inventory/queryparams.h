#pragma once

#include "core/api/listquery.h"

#include <QUrl>
#include <QUrlQuery>
#include <QVariantMap>

// Query building shared by the stock services: parameters are added in the order the server's
// contract lists them, empty values are never sent.
namespace velmo::inventory::query {

// Keys and values are sent fully percent-encoded. QUrlQuery alone leaves '+' as it is, which a
// server reads as a blank: a search for "A+B" would arrive as "A B".
inline QString encoded(const QString &text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

inline void add(QUrlQuery &q, const QString &key, const QString &value) {
    q.addQueryItem(encoded(key), encoded(value));
}

inline QString text(const QVariant &value) {
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return value.toString();
}

inline void addPage(QUrlQuery &q, int page, int perPage) {
    add(q, QStringLiteral("page"), QString::number(page < 1 ? 1 : page));
    add(q, QStringLiteral("per_page"), QString::number(perPage));
}

inline void addIfNotEmpty(QUrlQuery &q, const QString &key, const QString &value) {
    if (!value.isEmpty())
        add(q, key, value);
}

// One "filters[key]=value" per filter that is neither null nor empty.
inline void addFilters(QUrlQuery &q, const QVariantMap &filters) {
    for (auto it = filters.cbegin(); it != filters.cend(); ++it) {
        if (core::isEmptyQueryValue(it.value()))
            continue;
        add(q, QStringLiteral("filters[") + it.key() + u']', text(it.value()));
    }
}

} // namespace velmo::inventory::query
