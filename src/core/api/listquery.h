#pragma once

#include <QMap>
#include <QString>
#include <QUrlQuery>
#include <QVariant>

namespace velmo::core {

// The list-query convention shared by every paged list: page, per_page, search and one
// "filters[key]" parameter per active filter. Empty values are never sent.
struct ListQuery {
    int page = 1;
    int perPage = 200;
    QString search;
    QMap<QString, QVariant> filters;
    QMap<QString, QVariant> extra; // plain parameters beside the convention (company_id, origin, ...)

    QUrlQuery toUrlQuery() const;
};

// True when a value counts as "empty or absent" and must not be sent.
bool isEmptyQueryValue(const QVariant &value);

// Adds a key and value exactly as typed. QUrlQuery takes "%XX" in what it is given as an escape
// already made, so "10%DEXTROSE" would reach the server as "10" + byte 0xDE + "XTROSE"; every
// literal "%" is therefore handed over as "%25".
void addQueryValue(QUrlQuery &query, const QString &key, const QString &value);

} // namespace velmo::core
