/*
 * Opens named SQLite connections, runs single statements with error text that quotes the
 * statement, and moves a file's schema forward one step at a time. migrateSchema reads
 * user_version, then for each missing step opens a SqliteTransaction, runs the step's statements
 * plus the new user_version, and commits. Any failure returns at once, and the transaction's
 * destructor rolls that step back. Callers open with openSqlite before migrating and release with
 * closeSqlite.
 */
#include "core/storage/sqlitedb.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>

Q_LOGGING_CATEGORY(lcSqlite, "velmo.sqlite")

namespace velmo::core::storage {

bool openSqlite(const QString &connection, const QString &path, const QStringList &pragmas, QString *error,
                const QString &connectOptions) {
    // Creates any missing parent folders; without this, db.open() fails on a first run where the
    // folder does not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    if (!connectOptions.isEmpty())
        db.setConnectOptions(connectOptions);
    // `error` is dereferenced without a check, so callers must pass a non-null pointer.
    if (!db.open()) {
        *error = db.lastError().text().trimmed();
        return false;
    }
    for (const QString &pragma : pragmas) {
        if (!execSql(db, pragma, error))
            return false;
    }
    return true;
}

void closeSqlite(const QString &connection) {
    if (!QSqlDatabase::contains(connection))
        return;
    {
        // The handle lives in its own scope so that it is destroyed before removeDatabase.
        // Otherwise Qt reports the connection as still in use. Passing false avoids reopening a
        // closed connection.
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

bool execSql(QSqlDatabase &db, const QString &sql, QString *error) {
    QSqlQuery query(db);
    if (!query.exec(sql)) {
        *error = query.lastError().text().trimmed() + QStringLiteral(" (") + sql.left(60) + QLatin1Char(')');
        return false;
    }
    return true;
}

int schemaVersion(QSqlDatabase &db) {
    QSqlQuery query(db);
    return query.exec(QStringLiteral("PRAGMA user_version")) && query.next() ? query.value(0).toInt() : 0;
}

bool migrateSchema(QSqlDatabase &db, const QList<SchemaStep> &steps, QString *error) {
    // The version indexes the steps. With user_version 2 and 4 steps, steps[2] and steps[3] run
    // and the file ends at 4. At 4 or above, the body never runs.
    for (int version = schemaVersion(db); version < steps.size(); ++version) {
        SqliteTransaction tx(db);
        if (!tx.active()) {
            *error = db.lastError().text().trimmed();
            return false;
        }
        for (const QString &sql : steps.at(version).statements) {
            if (!execSql(db, sql, error))
                return false; // the guard rolls the step back: the file stays at `version`
        }
        // user_version is written in the same transaction, so a step counts only if it all held.
        if (!execSql(db, QStringLiteral("PRAGMA user_version = %1").arg(version + 1), error))
            return false;
        // commit() has already rolled back on failure, so the file stays at `version`.
        if (!tx.commit()) {
            *error = db.lastError().text().trimmed();
            return false;
        }
        qCInfo(lcSqlite).noquote() << db.connectionName() << "schema step" << version + 1 << "applied";
    }
    return true;
}

SqliteTransaction::SqliteTransaction(QSqlDatabase db)
    : m_db(std::move(db)) {
    // Records whether BEGIN succeeded; only then does the destructor roll back.
    m_active = m_db.transaction();
}

SqliteTransaction::~SqliteTransaction() {
    if (m_active)
        m_db.rollback();
}

bool SqliteTransaction::commit() {
    if (!m_active)
        return false;
    // Cleared before committing, so the destructor never rolls back after a commit attempt. A
    // failed commit is rolled back here instead.
    m_active = false;
    if (m_db.commit())
        return true;
    m_db.rollback();
    return false;
}

} // namespace velmo::core::storage
