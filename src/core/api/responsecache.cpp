/*
 * Keeps GET answers in an SQLite file, keyed by the string the caller passes, each with its
 * status, body, store time and last-use time. The constructor opens the file on a uniquely named
 * connection and migrates the schema. If either step fails, m_ok stays false, and from then on
 * store, lookup and clear do nothing while count returns 0. store replaces any entry for the key
 * and then trims the table to MaxEntries by least recent use. lookup refuses entries older than
 * MaxAgeMs and refreshes the use time of the one it returns.
 */
#include "core/api/responsecache.h"

#include "core/storage/sqlitedb.h"

#include <QDir>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>

Q_LOGGING_CATEGORY(lcCache, "velmo.cache")

namespace velmo::core {

static const QVector<QRegularExpression> &patterns() {
    static const QVector<QRegularExpression> list{
        QRegularExpression(QStringLiteral("\\/api\\/stock-batches[^/]*")),
        QRegularExpression(QStringLiteral("\\/api\\/customers[^/]*")),
        QRegularExpression(QStringLiteral("\\/api\\/doctors[^/]*")),
        QRegularExpression(QStringLiteral("\\/api\\/discount-policies[^/]*")),
        QRegularExpression(QStringLiteral("\\/api\\/companies\\/[^/]*")),
    };
    return list;
}

bool ResponseCache::matches(const QString &url) {
    for (const QRegularExpression &pattern : patterns()) {
        if (pattern.match(url).hasMatch())
            return true;
    }
    return false;
}

ResponseCache::ResponseCache(const Clock *clock, const QString &directory)
    : m_clock(clock) {
    QString dir = directory;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dir);
    m_fileName = dir + QStringLiteral("/pos-api-cache");
    // A unique connection name lets more than one ResponseCache exist at a time without sharing a
    // named Qt SQL connection.
    m_connection = QStringLiteral("velmo-response-cache-") + QUuid::createUuid().toString(QUuid::Id128);
    // A failure is logged inside open and leaves the cache inert rather than throwing.
    m_ok = open();
}

ResponseCache::~ResponseCache() {
    storage::closeSqlite(m_connection);
}

QList<storage::SchemaStep> ResponseCache::schemaSteps() {
    return {
        // Version 1 kept answers by address alone, shared by every user of the machine.
        {},
        // Answers are kept per session scope; those of version 1 are dropped rather than ever
        // answered to someone.
        {{QStringLiteral("DROP TABLE IF EXISTS responses"),
          QStringLiteral("CREATE TABLE IF NOT EXISTS responses (url TEXT PRIMARY KEY, status INTEGER, "
                         "body BLOB, stored_at INTEGER, used_at INTEGER)"),
          QStringLiteral("CREATE INDEX IF NOT EXISTS responses_used ON responses(used_at)")}},
    };
}

bool ResponseCache::open() {
    QString error;
    // WAL lets readers go on while a write is in progress, and synchronous=NORMAL syncs to disk
    // less often than the default FULL.
    if (!storage::openSqlite(
            m_connection, m_fileName,
            {QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("PRAGMA synchronous=NORMAL")},
            &error)) {
        qCWarning(lcCache) << "cannot open the response cache:" << error;
        return false;
    }
    // Passing false fetches the connection that was just opened without trying to open it again.
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!storage::migrateSchema(db, schemaSteps(), &error)) {
        qCWarning(lcCache) << "cannot prepare the response cache:" << error;
        return false;
    }
    return true;
}

void ResponseCache::store(const QString &url, int status, const QByteArray &body) {
    if (!m_ok)
        return;
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO responses (url, status, body, stored_at, used_at) "
                                 "VALUES (?, ?, ?, ?, ?)"));
    // A new or replaced entry counts as both stored and used now, so eviction treats it as the
    // newest.
    const qint64 now = m_clock->nowMs();
    query.addBindValue(url);
    query.addBindValue(status);
    query.addBindValue(body);
    query.addBindValue(now);
    query.addBindValue(now);
    if (!query.exec()) {
        qCWarning(lcCache) << "cannot store a response:" << query.lastError().text();
        return;
    }
    // Trimming after every successful store keeps the table at MaxEntries rows or fewer.
    evict();
}

std::optional<ResponseCache::Entry> ResponseCache::lookup(const QString &url) {
    if (!m_ok)
        return std::nullopt;
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT status, body, stored_at FROM responses WHERE url = ?"));
    query.addBindValue(url);
    // A missing key and a failed query both give no entry.
    if (!query.exec() || !query.next())
        return std::nullopt;
    Entry entry{query.value(0).toInt(), query.value(1).toByteArray(), query.value(2).toLongLong()};
    const qint64 now = m_clock->nowMs();
    // Age is measured from stored_at, not used_at, so frequent use does not keep an entry alive.
    // With MaxAgeMs at 7,200,000, an entry stored at t and read at t + 7,200,001 ms is refused.
    // The stale row is not deleted here; it stays until eviction removes it.
    if (now - entry.storedAtMs > MaxAgeMs)
        return std::nullopt;
    QSqlQuery touch(db);
    touch.prepare(QStringLiteral("UPDATE responses SET used_at = ? WHERE url = ?"));
    touch.addBindValue(now);
    touch.addBindValue(url);
    // The result of the use-time update is not checked; the entry is returned either way.
    touch.exec();
    return entry;
}

int ResponseCache::count() const {
    if (!m_ok)
        return 0;
    QSqlQuery query(QSqlDatabase::database(m_connection));
    if (query.exec(QStringLiteral("SELECT COUNT(*) FROM responses")) && query.next())
        return query.value(0).toInt();
    return 0;
}

void ResponseCache::clear() {
    if (!m_ok)
        return;
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.exec(QStringLiteral("DELETE FROM responses"));
}

void ResponseCache::evict() {
    QSqlQuery query(QSqlDatabase::database(m_connection));
    // Ties on used_at (several answers within one millisecond) fall back to insertion order.
    query.prepare(
        QStringLiteral("DELETE FROM responses WHERE rowid IN (SELECT rowid FROM responses ORDER BY "
                       "used_at ASC, rowid ASC LIMIT max(0, (SELECT COUNT(*) FROM responses) - ?))"));
    query.addBindValue(MaxEntries);
    if (!query.exec())
        qCWarning(lcCache) << "cannot trim the response cache:" << query.lastError().text();
}

} // namespace velmo::core
