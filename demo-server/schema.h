#pragma once

#include "database.h"

namespace velmo::demo {

// The tenant that owns shared master rows (global products, master categories), visible to everyone.
inline constexpr qint64 kSharedTenant = 0;

// Every table of every area, in the order of the area list.
const QList<TableSpec> &allTables();
// The description of one table; an unknown name aborts, because that is a programming error.
const TableSpec &table(QStringView name);

// The CREATE TABLE statement of a table as it stood after migration step `step`: columns added by a
// later step are left to that step.
QString createTableSql(const TableSpec &spec, int step);
// The SQL type a column is stored as.
QString sqlType(ColumnType type);

// Column builders for the table lists of the areas.
namespace columns {
inline Column text(const char *name, QJsonValue def = QJsonValue::Undefined, int since = 1) {
    return Column{QString::fromLatin1(name), ColumnType::Text, std::move(def), since};
}
inline Column integer(const char *name, QJsonValue def = QJsonValue::Undefined, int since = 1) {
    return Column{QString::fromLatin1(name), ColumnType::Int, std::move(def), since};
}
inline Column real(const char *name, QJsonValue def = QJsonValue::Undefined, int since = 1) {
    return Column{QString::fromLatin1(name), ColumnType::Real, std::move(def), since};
}
inline Column boolean(const char *name, QJsonValue def = QJsonValue::Undefined, int since = 1) {
    return Column{QString::fromLatin1(name), ColumnType::Bool, std::move(def), since};
}
inline Column json(const char *name, int since = 1) {
    return Column{QString::fromLatin1(name), ColumnType::Json, QJsonValue::Undefined, since};
}
} // namespace columns

} // namespace velmo::demo
