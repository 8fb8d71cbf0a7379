#pragma once

#include "database.h"

namespace velmo::demo {

// One numbered step of the schema. A data file records the number of the last step applied to it and
// gets each later step exactly once, in order, each in its own transaction.
struct Migration {
    int number = 0;
    QString purpose;
    QStringList createTables; // tables of the areas, created as they stood at this step
    QStringList statements;   // further statements, run after the tables exist
};

// Every step, in order; the one place the schema changes.
const QList<Migration> &migrations();
// The number of the newest step: the version of a file that has them all.
int latestSchemaVersion();

// Brings the file up to the newest step. A file of a newer server is refused.
bool migrate(Database &db, QString *error);

} // namespace velmo::demo
