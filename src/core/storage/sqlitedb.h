#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

namespace velmo::core::storage {

// The local SQLite files (product cache, offline counter, response cache) open, evolve and write
// through these few pieces, so every file gets the same pragmas handling, the same one-way schema
// steps and the same all-or-nothing writes.

// Opens `path` (creating its folder) on a new connection named `connection`, then runs `pragmas`
// in order. On failure `error` says why; the connection stays registered so the caller closes it
// like any other.
bool openSqlite(const QString &connection, const QString &path, const QStringList &pragmas, QString *error,
                const QString &connectOptions = {});
// Closes and forgets `connection`; nothing happens when it was never opened.
void closeSqlite(const QString &connection);

// Runs one statement; on failure `error` gets the reason and the statement's start.
bool execSql(QSqlDatabase &db, const QString &sql, QString *error);

// The file's PRAGMA user_version: the number of schema steps it has taken (0 for a new file).
int schemaVersion(QSqlDatabase &db);

// One schema step. A step is applied once: its statements run in one transaction that also moves
// user_version to the step's number, so a failed step leaves the file at the version before it.
struct SchemaStep {
    QStringList statements;
};

// Takes the file from its user_version to steps.size(), step by step in order. A file already at
// or beyond the last step is left as it is (an older program never rewrites a newer file's layout).
bool migrateSchema(QSqlDatabase &db, const QList<SchemaStep> &steps, QString *error);

// One write transaction: leaving the scope without commit() rolls it back, so nothing half-written
// is ever kept.
class SqliteTransaction {
public:
    explicit SqliteTransaction(QSqlDatabase db);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction &) = delete;
    SqliteTransaction &operator=(const SqliteTransaction &) = delete;

    bool active() const { return m_active; }
    // Commits; a commit that fails is rolled back and reported as false.
    bool commit();

private:
    QSqlDatabase m_db;
    bool m_active = false;
};

} // namespace velmo::core::storage
