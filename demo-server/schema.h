#pragma once

#include "database.h"

namespace velmo::demo {

// Bumped whenever a table changes shape; a data file of another version is refused (start with --fresh).
inline constexpr int kSchemaVersion = 1;

// The tenant that owns shared master rows (global products, master categories), visible to everyone.
inline constexpr qint64 kSharedTenant = 0;

const QList<TableSpec> &allTables();
// The description of one table; an unknown name aborts, because that is a programming error.
const TableSpec &table(QStringView name);

// Creates every table and index of the current schema version.
bool createSchema(Database &db, QString *error);

} // namespace velmo::demo
