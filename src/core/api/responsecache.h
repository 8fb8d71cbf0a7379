#pragma once

#include "core/clock.h"
#include "core/storage/sqlitedb.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QVector>

#include <optional>

namespace velmo::core {

// Counter data (stock batches, customers, doctors, discount policies, companies) is answered
// network-first, with the last good answer kept beside it for when the network is slow or gone.
// Entries live in an SQLite file "pos-api-cache" so that a restarted counter still has them;
// they are emptied at logout.
class ResponseCache {
public:
    struct Entry {
        int status = 200;
        QByteArray body;
        qint64 storedAtMs = 0;
    };

    static constexpr int MaxEntries = 500;
    static constexpr qint64 MaxAgeMs = 2 * 60 * 60 * 1000;

    // `directory` holds the file; empty means the application's data folder.
    explicit ResponseCache(const Clock *clock, const QString &directory = {});
    ~ResponseCache();
    ResponseCache(const ResponseCache &) = delete;
    ResponseCache &operator=(const ResponseCache &) = delete;

    // Whether a GET to this address is counter data that the cache serves.
    static bool matches(const QString &url);

    // `key` is the answer's address behind the scope of the session that asked (the API client
    // builds it), so answers of one user or working context never answer another.
    void store(const QString &key, int status, const QByteArray &body);
    // A fresh entry (at most two hours old); using it makes it the most recently used.
    std::optional<Entry> lookup(const QString &key);
    int count() const;
    void clear();

    QString fileName() const { return m_fileName; }

    // The layout of the file, one step per schema version (user_version counts the steps taken).
    static QList<storage::SchemaStep> schemaSteps();

private:
    bool open();
    void evict();

    const Clock *m_clock;
    QString m_fileName;
    QString m_connection;
    bool m_ok = false;
};

} // namespace velmo::core
