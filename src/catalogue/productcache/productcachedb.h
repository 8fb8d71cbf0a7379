#pragma once

#include "core/storage/sqlitedb.h"

#include <QJsonArray>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace velmo::catalogue {

// What a local search answers: the rows (as the server sent them) or the store's error.
struct ProductCacheAnswer {
    bool ok = true;
    QJsonArray rows;
    QString error;
};

class ProductCacheWriter;

// The local copy of the tenant's own products that keeps product search instant at the counter
// and in purchase entry: one SQLite file ("velmo_products_db"), rows keyed by product id and
// stored as the server returned them. Rows are only ever added or replaced, never deleted.
//
// Threads: searches run on the calling (interface) thread over its own connection and answer from
// indexes in a few milliseconds; writes go to a worker thread with a connection of its own, one
// transaction per call, so a sync of hundreds of thousands of rows never stalls the window. WAL
// lets searches read while a write is in progress; they see every page committed so far.
//
// Search indexes: the contains-search uses an FTS5 trigram index over the lower-cased product and
// generic names; terms of one or two characters (below what trigrams can serve) and SQLite builds
// without the trigram tokenizer scan the rows in id order and stop at the limit instead. Both paths
// answer the same rows. The prefix search walks an index on the lower-cased product name.
//
// Rows are kept per tenant: a shared machine on which a second pharmacy signs in must not offer
// the first one's products. Reads and writes apply to tenantId() unless told otherwise.
class ProductCacheDb : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultSearchLimit = 50;
    static constexpr int DefaultPrefixLimit = 20;
    static inline const QString DatabaseName = QStringLiteral("velmo_products_db");

    enum class SearchIndex {
        FullTextWhenAvailable, // trigram index when this SQLite has it
        ScanOnly               // never build or use the trigram index (tests compare both paths)
    };

    // The file in the user's data folder.
    explicit ProductCacheDb(QObject *parent = nullptr);
    explicit ProductCacheDb(const QString &filePath, QObject *parent = nullptr,
                            SearchIndex index = SearchIndex::FullTextWhenAvailable);
    // Drops the writes still queued and rolls back the one under way (a page is stored whole or not
    // at all), then closes both connections; closing never waits for a long write.
    ~ProductCacheDb() override;

    static QString defaultFilePath();
    // The layout of the file, one step per schema version (user_version counts the steps taken).
    static QList<core::storage::SchemaStep> schemaSteps();
    QString filePath() const { return m_path; }
    bool isOpen() const { return m_open; }
    QString openError() const { return m_openError; }
    // This SQLite offers FTS5 with the trigram tokenizer.
    bool fullTextAvailable() const { return m_fullTextAvailable; }
    // The trigram index is complete and answers contains-searches (soon after opening).
    bool fullTextReady() const { return m_fullTextReady; }

    qint64 tenantId() const { return m_tenantId; }
    void setTenantId(qint64 tenantId) { m_tenantId = tenantId; }

    // Puts every row (one transaction) for the current tenant; returns a ticket that saved() reports.
    // A row whose id is missing or not a positive whole number cannot be keyed and is skipped.
    int saveProducts(const QJsonArray &rows);
    int saveProducts(const QJsonArray &rows, qint64 tenantId);

    // Rows whose product_name or generic_name contains `term`, ignoring case, at most `limit`, in
    // store order (ascending id).
    ProductCacheAnswer searchProducts(const QString &term, int limit = DefaultSearchLimit) const;
    // Rows whose product_name starts with `term`, ignoring case, at most `limit`, in the order of the
    // name index (lower-cased name, then id).
    ProductCacheAnswer fastSearchByName(const QString &term, int limit = DefaultPrefixLimit) const;
    // Number of stored products of the current tenant; empty when the store cannot be read.
    std::optional<qint64> getCount() const;

    // The next `count` writes fail and roll back, as a full disk would make them.
    void failWritesForTesting(int count);

Q_SIGNALS:
    // A saveProducts() call finished: its rows are all stored (ok) or none are.
    void saved(int ticket, bool ok, const QString &error);
    void fullTextReadyChanged(bool ready);

private:
    void open(SearchIndex index);
    void setFullTextReady();
    ProductCacheAnswer scan(const QString &lowered, int limit) const;
    ProductCacheAnswer fail(const QString &what) const;

    struct Reader;
    QString m_path;
    QString m_connection;
    bool m_open = false;
    QString m_openError;
    bool m_fullTextAvailable = false;
    bool m_fullTextReady = false;
    qint64 m_tenantId = 0;
    int m_nextTicket = 1;
    std::unique_ptr<Reader> m_reader;
    std::unique_ptr<class QThread> m_thread;
    ProductCacheWriter *m_writer = nullptr; // lives on m_thread
};

} // namespace velmo::catalogue
