#include "catalogue/productcache/productcachedb.h"

#include "catalogue/product.h"
#include "core/storage/sqlitedb.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>

#include <atomic>

Q_LOGGING_CATEGORY(lcProductCache, "velmo.catalogue.cache")

namespace velmo::catalogue {

namespace {

const QString kFullTextState = QStringLiteral("fts_state");
const QString kComplete = QStringLiteral("complete");
const QString kStale = QStringLiteral("stale");

// Case is ignored by comparing lower-cased copies, made the same way for rows and terms, so the
// index path and the scan path cannot disagree.
QString folded(const QString &text) {
    // Never a null string: Qt binds that as SQL NULL.
    const QString lowered = text.toLower();
    return lowered.isNull() ? QStringLiteral("") : lowered;
}

// Trigrams need three characters (code points, not UTF-16 units).
qsizetype characterCount(const QString &text) {
    return text.toUcs4().size();
}

// An FTS5 phrase: everything between double quotes is literal except a doubled quote.
QString fullTextPhrase(const QString &lowered) {
    QString escaped = lowered;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// A GLOB prefix pattern: the term's own wildcards become bracketed literals. SQLite serves the
// literal head of the pattern from the name index.
QString globPrefix(const QString &lowered) {
    QString pattern;
    pattern.reserve(lowered.size() + 4);
    for (const QChar c : lowered) {
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('['))
            pattern += QLatin1Char('[') + c + QLatin1Char(']');
        else
            pattern += c;
    }
    pattern += QLatin1Char('*');
    return pattern;
}

QString describe(const QSqlError &error) {
    return error.text().trimmed();
}

// Connection settings shared by both connections: WAL so the interface reads while the worker
// writes; NORMAL sync is enough for a cache that the next sync can refill.
const QStringList kPragmas{
    QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("PRAGMA synchronous=NORMAL"),
    QStringLiteral("PRAGMA busy_timeout=5000"), QStringLiteral("PRAGMA temp_store=MEMORY"),
    QStringLiteral("PRAGMA cache_size=-16000")};

using core::storage::execSql;
using Transaction = core::storage::SqliteTransaction;

bool exec(QSqlDatabase &db, const QString &sql, QString *error) {
    return execSql(db, sql, error);
}

const char *const kCreateProducts = "CREATE TABLE IF NOT EXISTS products ("
                                    " id INTEGER PRIMARY KEY,"
                                    " tenant_id INTEGER NOT NULL,"
                                    " name_lc TEXT NOT NULL,"
                                    " generic_lc TEXT NOT NULL,"
                                    " row BLOB NOT NULL)";
const char *const kCreateNameIndex =
    "CREATE INDEX IF NOT EXISTS products_by_name ON products(tenant_id, name_lc)";
const char *const kCreateMeta =
    "CREATE TABLE IF NOT EXISTS cache_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)";
const char *const kCreateFullText =
    "CREATE VIRTUAL TABLE IF NOT EXISTS products_fts USING fts5(name_lc, generic_lc, content='products',"
    " content_rowid='id', tokenize='trigram case_sensitive 1')";

} // namespace

// The write side: owns its connection on the worker thread. Every member is touched only there.
class ProductCacheWriter : public QObject {
public:
    ProductCacheWriter(const QString &path, const QString &connection, bool fullText)
        : m_path(path)
        , m_connection(connection)
        , m_fullText(fullText) {}

    std::atomic<int> failWrites{0};
    // Set from the interface thread when the cache closes: writes still queued are dropped and the
    // one under way rolls back at its next row, so closing never waits for a long sync page. The
    // sync records its time only after its last page is stored, so the next start resumes it.
    std::atomic<bool> stopping{false};

    // Opens the connection and, with the trigram index, makes sure it covers every stored row
    // (it is rebuilt when rows were written by a build without it). True when the index is ready.
    bool open() {
        if (!core::storage::openSqlite(m_connection, m_path, kPragmas, &m_error)) {
            qCWarning(lcProductCache) << "writer cannot open the product cache:" << m_error;
            return false;
        }
        m_db = QSqlDatabase::database(m_connection, false);
        m_opened = true;
        if (!m_fullText)
            return false;
        QString error;
        Transaction tx(m_db);
        if (!exec(m_db, QString::fromLatin1(kCreateFullText), &error)) {
            qCWarning(lcProductCache) << "trigram index unavailable, searches scan:" << error;
            m_fullText = false;
            return false;
        }
        QSqlQuery state(m_db);
        state.prepare(QStringLiteral("SELECT value FROM cache_meta WHERE key = ?"));
        state.addBindValue(kFullTextState);
        const bool complete = state.exec() && state.next() && state.value(0).toString() == kComplete;
        state.finish();
        if (!complete) {
            if (!exec(m_db, QStringLiteral("INSERT INTO products_fts(products_fts) VALUES('rebuild')"),
                      &error) ||
                !setState(kComplete, &error)) {
                qCWarning(lcProductCache) << "cannot rebuild the trigram index, searches scan:" << error;
                m_fullText = false;
                return false;
            }
        }
        if (!tx.commit()) {
            qCWarning(lcProductCache) << "cannot commit the trigram index, searches scan";
            m_fullText = false;
            return false;
        }
        return true;
    }

    // Puts the rows in one transaction; nothing is stored unless everything is.
    bool write(const QJsonArray &rows, qint64 tenantId, QString *error) {
        if (!m_opened) {
            *error = m_error.isEmpty() ? QStringLiteral("The product cache is not open.") : m_error;
            return false;
        }
        if (failWrites.load() > 0) {
            failWrites.fetch_sub(1);
            *error = QStringLiteral("database or disk is full");
            return false;
        }
        if (stopping.load()) {
            *error = QStringLiteral("The product cache is closing.");
            return false;
        }
        if (!prepareStatements(error))
            return false;
        Transaction tx(m_db);
        if (!tx.active()) {
            *error = describe(m_db.lastError());
            return false;
        }
        for (const QJsonValue &value : rows) {
            if (stopping.load(std::memory_order_relaxed)) {
                *error = QStringLiteral("The product cache is closing.");
                return false; // the transaction guard rolls the page back
            }
            const QJsonObject row = value.toObject();
            const qint64 id = wire::id(row.value(QLatin1String("id")));
            if (id <= 0)
                continue;
            const QString name = folded(wire::text(row.value(QLatin1String("product_name"))));
            const QString generic = folded(wire::text(row.value(QLatin1String("generic_name"))));
            bool existed = false;
            bool namesChanged = true;
            if (m_fullText) {
                m_old.addBindValue(id);
                if (!m_old.exec())
                    return failed(m_old, error);
                if (m_old.next()) {
                    existed = true;
                    const QString oldName = m_old.value(0).toString();
                    const QString oldGeneric = m_old.value(1).toString();
                    namesChanged = oldName != name || oldGeneric != generic;
                    if (namesChanged) {
                        m_ftsDelete.addBindValue(id);
                        m_ftsDelete.addBindValue(oldName);
                        m_ftsDelete.addBindValue(oldGeneric);
                        if (!m_ftsDelete.exec())
                            return failed(m_ftsDelete, error);
                    }
                }
                m_old.finish();
            }
            m_put.addBindValue(id);
            m_put.addBindValue(tenantId);
            m_put.addBindValue(name);
            m_put.addBindValue(generic);
            m_put.addBindValue(QJsonDocument(row).toJson(QJsonDocument::Compact));
            if (!m_put.exec())
                return failed(m_put, error);
            if (m_fullText && (!existed || namesChanged)) {
                m_ftsInsert.addBindValue(id);
                m_ftsInsert.addBindValue(name);
                m_ftsInsert.addBindValue(generic);
                if (!m_ftsInsert.exec())
                    return failed(m_ftsInsert, error);
            }
        }
        // Rows written without the index leave it behind; the next open with it rebuilds.
        if (!m_fullText && !setState(kStale, error))
            return false;
        if (!tx.commit()) {
            *error = describe(m_db.lastError());
            return false;
        }
        return true;
    }

    void close() {
        m_old = QSqlQuery();
        m_put = QSqlQuery();
        m_ftsDelete = QSqlQuery();
        m_ftsInsert = QSqlQuery();
        m_db = QSqlDatabase();
        core::storage::closeSqlite(m_connection);
        m_opened = false;
    }

private:
    bool prepareStatements(QString *error) {
        if (m_prepared)
            return true;
        m_old = QSqlQuery(m_db);
        m_put = QSqlQuery(m_db);
        m_ftsDelete = QSqlQuery(m_db);
        m_ftsInsert = QSqlQuery(m_db);
        bool ok = m_put.prepare(QStringLiteral(
            "INSERT INTO products (id, tenant_id, name_lc, generic_lc, row) VALUES (?, ?, ?, ?, ?) "
            "ON CONFLICT(id) DO UPDATE SET tenant_id = excluded.tenant_id, name_lc = excluded.name_lc, "
            "generic_lc = excluded.generic_lc, row = excluded.row"));
        if (ok && m_fullText) {
            m_old.setForwardOnly(true);
            ok = m_old.prepare(QStringLiteral("SELECT name_lc, generic_lc FROM products WHERE id = ?")) &&
                 m_ftsDelete.prepare(QStringLiteral("INSERT INTO products_fts (products_fts, rowid, name_lc, "
                                                    "generic_lc) VALUES ('delete', ?, ?, ?)")) &&
                 m_ftsInsert.prepare(QStringLiteral(
                     "INSERT INTO products_fts (rowid, name_lc, generic_lc) VALUES (?, ?, ?)"));
        }
        if (!ok) {
            *error = describe(m_db.lastError());
            return false;
        }
        m_prepared = true;
        return true;
    }

    bool setState(const QString &state, QString *error) {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("INSERT INTO cache_meta (key, value) VALUES (?, ?) "
                                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value"));
        q.addBindValue(kFullTextState);
        q.addBindValue(state);
        if (!q.exec()) {
            *error = describe(q.lastError());
            return false;
        }
        return true;
    }

    bool failed(QSqlQuery &query, QString *error) {
        *error = describe(query.lastError());
        query.finish();
        m_old.finish();
        return false;
    }

    QString m_path;
    QString m_connection;
    bool m_fullText;
    bool m_opened = false;
    bool m_prepared = false;
    QString m_error;
    QSqlDatabase m_db;
    QSqlQuery m_old;
    QSqlQuery m_put;
    QSqlQuery m_ftsDelete;
    QSqlQuery m_ftsInsert;
};

// The read side: prepared statements reused for every keystroke, on the interface thread.
struct ProductCacheDb::Reader {
    QSqlDatabase db;
    QSqlQuery fullText;
    QSqlQuery scan;
    QSqlQuery prefix;
    QSqlQuery count;
    bool fullTextPrepared = false;
};

ProductCacheDb::ProductCacheDb(QObject *parent)
    : ProductCacheDb(defaultFilePath(), parent) {}

ProductCacheDb::ProductCacheDb(const QString &filePath, QObject *parent, SearchIndex index)
    : QObject(parent)
    , m_path(filePath)
    , m_connection(QStringLiteral("velmo_products_db-%1").arg(quintptr(this), 0, 16))
    , m_reader(std::make_unique<Reader>()) {
    open(index);
}

QString ProductCacheDb::defaultFilePath() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return QDir(dir).filePath(DatabaseName);
}

void ProductCacheDb::open(SearchIndex index) {
    const QString readConnection = m_connection + QStringLiteral("-read");
    QString error;
    const bool opened = core::storage::openSqlite(readConnection, m_path, kPragmas, &error);
    m_reader->db = QSqlDatabase::database(readConnection, false);
    QSqlDatabase &db = m_reader->db;
    if (!opened) {
        m_openError = error;
        qCWarning(lcProductCache) << "cannot open the product cache:" << m_openError;
        return;
    }

    // The schema is tiny, so it is created here before the first search can run. A file of an
    // unknown (newer) layout is only a cache: it is emptied and filled again by the next sync.
    const QList<core::storage::SchemaStep> steps = schemaSteps();
    const int current = core::storage::schemaVersion(db);
    if (current > steps.size()) {
        qCWarning(lcProductCache) << "product cache has layout" << current << "- starting it afresh";
        for (const char *drop : {"DROP TABLE IF EXISTS products_fts", "DROP TABLE IF EXISTS products",
                                 "DROP TABLE IF EXISTS cache_meta", "PRAGMA user_version = 0"}) {
            QString dropError;
            if (!exec(db, QString::fromLatin1(drop), &dropError))
                qCWarning(lcProductCache) << dropError;
        }
    }
    if (!core::storage::migrateSchema(db, steps, &error)) {
        m_openError = error;
        qCWarning(lcProductCache) << "cannot create the product cache:" << m_openError;
        return;
    }

    // Debian 12's SQLite (3.40) has the trigram tokenizer; older or trimmed builds do not.
    QString probeError;
    m_fullTextAvailable =
        exec(
            db,
            QStringLiteral("CREATE VIRTUAL TABLE temp.velmo_trigram_probe USING fts5(x, tokenize='trigram')"),
            &probeError) &&
        exec(db, QStringLiteral("DROP TABLE temp.velmo_trigram_probe"), &probeError);
    if (!m_fullTextAvailable)
        qCInfo(lcProductCache) << "no FTS5 trigram tokenizer in this SQLite; product searches scan:"
                               << probeError;

    Reader &r = *m_reader;
    for (QSqlQuery *q : {&r.scan, &r.prefix, &r.count}) {
        *q = QSqlQuery(db);
        q->setForwardOnly(true);
    }
    // `+tenant_id` keeps the planner on the id order, so the scan stops at the limit.
    const bool prepared =
        r.scan.prepare(
            QStringLiteral("SELECT row FROM products WHERE +tenant_id = ? AND "
                           "(instr(name_lc, ?) > 0 OR instr(generic_lc, ?) > 0) ORDER BY id LIMIT ?")) &&
        r.prefix.prepare(QStringLiteral("SELECT row FROM products WHERE tenant_id = ? AND name_lc GLOB ? "
                                        "ORDER BY name_lc, id LIMIT ?")) &&
        r.count.prepare(QStringLiteral("SELECT COUNT(*) FROM products WHERE tenant_id = ?"));
    if (!prepared) {
        m_openError = describe(db.lastError());
        return;
    }
    m_open = true;

    const bool fullText = m_fullTextAvailable && index == SearchIndex::FullTextWhenAvailable;
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("velmo-product-cache"));
    m_writer = new ProductCacheWriter(m_path, m_connection + QStringLiteral("-write"), fullText);
    m_writer->moveToThread(m_thread.get());
    connect(m_thread.get(), &QThread::finished, m_writer, &QObject::deleteLater);
    m_thread->start();
    ProductCacheWriter *writer = m_writer;
    QMetaObject::invokeMethod(
        m_writer,
        [this, writer] {
            if (writer->stopping.load())
                return;
            if (writer->open())
                QMetaObject::invokeMethod(this, &ProductCacheDb::setFullTextReady, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

ProductCacheDb::~ProductCacheDb() {
    if (m_thread) {
        // Pending writes are dropped and a write under way rolls back (see `stopping`).
        ProductCacheWriter *writer = m_writer;
        writer->stopping.store(true);
        QMetaObject::invokeMethod(
            m_writer,
            [writer] {
                writer->close();
                QThread::currentThread()->quit();
            },
            Qt::QueuedConnection);
        m_thread->wait();
    }
    Reader &r = *m_reader;
    r.fullText = QSqlQuery();
    r.scan = QSqlQuery();
    r.prefix = QSqlQuery();
    r.count = QSqlQuery();
    r.db = QSqlDatabase();
    core::storage::closeSqlite(m_connection + QStringLiteral("-read"));
}

QList<core::storage::SchemaStep> ProductCacheDb::schemaSteps() {
    // Step 1 is the layout every cache file has had so far; new steps go after it, never in it.
    return {{{QString::fromLatin1(kCreateProducts), QString::fromLatin1(kCreateNameIndex),
              QString::fromLatin1(kCreateMeta)}}};
}

void ProductCacheDb::setFullTextReady() {
    if (m_fullTextReady)
        return;
    Reader &r = *m_reader;
    r.fullText = QSqlQuery(r.db);
    r.fullText.setForwardOnly(true);
    // CROSS JOIN keeps the index outermost: it yields matches in id order and the limit ends it early.
    if (!r.fullText.prepare(QStringLiteral("SELECT p.row FROM products_fts CROSS JOIN products p "
                                           "ON p.id = products_fts.rowid WHERE products_fts MATCH ? "
                                           "AND p.tenant_id = ? ORDER BY products_fts.rowid LIMIT ?"))) {
        qCWarning(lcProductCache) << "cannot prepare the trigram search, searches scan:"
                                  << describe(r.fullText.lastError());
        return;
    }
    m_fullTextReady = true;
    Q_EMIT fullTextReadyChanged(true);
}

int ProductCacheDb::saveProducts(const QJsonArray &rows) {
    return saveProducts(rows, m_tenantId);
}

int ProductCacheDb::saveProducts(const QJsonArray &rows, qint64 tenantId) {
    const int ticket = m_nextTicket++;
    if (!m_open) {
        const QString error =
            m_openError.isEmpty() ? QStringLiteral("The product cache is not open.") : m_openError;
        QMetaObject::invokeMethod(
            this, [this, ticket, error] { Q_EMIT saved(ticket, false, error); }, Qt::QueuedConnection);
        return ticket;
    }
    ProductCacheWriter *writer = m_writer;
    QMetaObject::invokeMethod(
        m_writer,
        [this, writer, rows, tenantId, ticket] {
            QString error;
            const bool ok = writer->write(rows, tenantId, &error);
            if (!ok)
                qCWarning(lcProductCache) << "product cache write failed:" << error;
            // The cache outlives its worker thread (the destructor joins it), so `this` is valid here.
            QMetaObject::invokeMethod(
                this, [this, ticket, ok, error] { Q_EMIT saved(ticket, ok, error); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    return ticket;
}

ProductCacheAnswer ProductCacheDb::fail(const QString &what) const {
    ProductCacheAnswer answer;
    answer.ok = false;
    answer.error = what;
    qCWarning(lcProductCache) << "product cache read failed:" << what;
    return answer;
}

static ProductCacheAnswer collect(QSqlQuery &query) {
    ProductCacheAnswer answer;
    while (query.next())
        answer.rows.append(QJsonDocument::fromJson(query.value(0).toByteArray()).object());
    // Ends the read transaction at once, so this connection never pins an old snapshot.
    query.finish();
    return answer;
}

ProductCacheAnswer ProductCacheDb::scan(const QString &lowered, int limit) const {
    QSqlQuery &q = m_reader->scan;
    q.addBindValue(m_tenantId);
    q.addBindValue(lowered);
    q.addBindValue(lowered);
    q.addBindValue(limit);
    if (!q.exec())
        return fail(describe(q.lastError()));
    return collect(q);
}

ProductCacheAnswer ProductCacheDb::searchProducts(const QString &term, int limit) const {
    if (!m_open)
        return fail(m_openError);
    if (limit <= 0)
        return {};
    const QString lowered = folded(term);
    if (!m_fullTextReady || characterCount(lowered) < 3)
        return scan(lowered, limit);
    QSqlQuery &q = m_reader->fullText;
    q.addBindValue(fullTextPhrase(lowered));
    q.addBindValue(m_tenantId);
    q.addBindValue(limit);
    if (!q.exec())
        return fail(describe(q.lastError()));
    return collect(q);
}

ProductCacheAnswer ProductCacheDb::fastSearchByName(const QString &term, int limit) const {
    if (!m_open)
        return fail(m_openError);
    if (limit <= 0)
        return {};
    QSqlQuery &q = m_reader->prefix;
    q.addBindValue(m_tenantId);
    q.addBindValue(globPrefix(folded(term)));
    q.addBindValue(limit);
    if (!q.exec())
        return fail(describe(q.lastError()));
    return collect(q);
}

std::optional<qint64> ProductCacheDb::getCount() const {
    if (!m_open)
        return std::nullopt;
    QSqlQuery &q = m_reader->count;
    q.addBindValue(m_tenantId);
    if (!q.exec() || !q.next()) {
        qCWarning(lcProductCache) << "cannot count the product cache:" << describe(q.lastError());
        q.finish();
        return std::nullopt;
    }
    const qint64 count = q.value(0).toLongLong();
    q.finish();
    return count;
}

void ProductCacheDb::failWritesForTesting(int count) {
    if (m_writer)
        m_writer->failWrites.store(count);
}

} // namespace velmo::catalogue
