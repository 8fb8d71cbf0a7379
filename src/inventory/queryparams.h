#pragma once

#include "core/api/listquery.h"

#include <QUrlQuery>
#include <QVariantMap>

// Query building shared by the stock services: parameters are added in the order the server's
// contract lists them, empty values are never sent.
namespace velmo::inventory::query {

inline QString text(const QVariant &value) {
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return value.toString();
}

inline void addPage(QUrlQuery &q, int page, int perPage) {
    q.addQueryItem(QStringLiteral("page"), QString::number(page < 1 ? 1 : page));
    q.addQueryItem(QStringLiteral("per_page"), QString::number(perPage));
}

inline void addIfNotEmpty(QUrlQuery &q, const QString &key, const QString &value) {
    if (!value.isEmpty())
        q.addQueryItem(key, value);
}

// One "filters[key]=value" per filter that is neither null nor empty.
inline void addFilters(QUrlQuery &q, const QVariantMap &filters) {
    for (auto it = filters.cbegin(); it != filters.cend(); ++it) {
        if (core::isEmptyQueryValue(it.value()))
            continue;
        q.addQueryItem(QStringLiteral("filters[") + it.key() + u']', text(it.value()));
    }
}

} // namespace velmo::inventory::query
