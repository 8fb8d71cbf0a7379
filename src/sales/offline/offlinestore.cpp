/*
 * Keeps the offline copy in one SQLite file through a Qt SQL connection named per instance. Each
 * store in tables() is a table keyed by text that holds the record as compact JSON plus
 * lower-cased copies of its indexed fields; offline_sales and cache_meta have their own columns
 * instead. Whole-store writes go through write(), in one transaction that also records the sync
 * time. Stock batches are also held in memory, sorted by name and joined into one search string.
 * That copy is loaded on the first search and dropped after writes that change that table. Every
 * operation first answers with the open error when the open failed.
 */
#include "sales/offline/offlinestore.h"

#include "core/storage/sqlitedb.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringMatcher>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcOfflineDb, "velmo.sales.offline.db")

namespace velmo::sales::offline {

namespace {

// name is both the store's name and its SQL table name, and it goes into SQL text as is. So a name
// reaches SQL only after tableOf has found it.
struct TableDef {
    QString name;
    QString key;         // the record's key field
    QStringList indexes; // record fields kept lower-cased in a column idx_<field> with an index
};

const QList<TableDef> &tables() {
    static const QList<TableDef> defs{
        {stores::StockBatches,
         QStringLiteral("id"),
         {QStringLiteral("product_name"), QStringLiteral("batch_no"), QStringLiteral("generic_name")}},
        {stores::Customers, QStringLiteral("id"), {QStringLiteral("name"), QStringLiteral("phone")}},
        {stores::Doctors, QStringLiteral("id"), {QStringLiteral("name")}},
        {stores::DiscountPolicies, QStringLiteral("id"), {}},
        {stores::BusinessDetails, QStringLiteral("company_id"), {}},
        {stores::OfflineSales, QStringLiteral("temp_invoice_no"), {}},
        {stores::CacheMeta, QStringLiteral("store_name"), {}},
    };
    return defs;
}

// A linear scan over the seven definitions. Null means the store is unknown, and callers reject
// it.
const TableDef *tableOf(const QString &store) {
    for (const TableDef &def : tables()) {
        if (def.name == store)
            return &def;
    }
    return nullptr;
}

// Numbers go through keyText, so 42.0 becomes "42". Null, arrays and objects give an empty string.
QString fieldText(const QJsonValue &value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return keyText(value);
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

// Lower-cased here because searchByIndex lowers the typed text too, so LIKE compares two
// lower-case strings. A stock batch without product_name is indexed by display_name, the same
// fallback loadBatches uses.
QString indexText(const QString &store, const QJsonObject &record, const QString &field) {
    QString text = fieldText(record.value(field));
    if (text.isEmpty() && store == stores::StockBatches && field == u"product_name")
        text = fieldText(record.value(QStringLiteral("display_name")));
    return text.toLower();
}

QString toJsonText(const QJsonObject &record) {
    return QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
}

// Text that is not a JSON object gives an empty object, not a failure.
QJsonObject fromJsonText(const QString &text) {
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// The backslash is escaped first so the backslashes added for % and _ are not doubled again. For
// example, "5%_a" becomes "%5\%\_a%", which the query's ESCAPE '\' reads as that literal text
// anywhere in the column.
QString likePattern(const QString &lowered) {
    QString escaped = lowered;
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'%', QStringLiteral("\\%"));
    escaped.replace(u'_', QStringLiteral("\\_"));
    return u'%' + escaped + u'%';
}

// UTC with milliseconds in one fixed format, so comparing two such texts compares the times, as
// deleteSyncedBefore does.
QString isoTime(const QDateTime &when) {
    return when.toUTC().toString(Qt::ISODateWithMs);
}

// This column order is what saleFromQuery reads by position and what putOne binds in order.
const QString kSaleColumns = QStringLiteral(
    "temp_invoice_no, data, status, created_at, synced_at, server_invoice_no, server_sale_id, error_message");

// A NULL column is left out of the object rather than given as an empty string.
QJsonObject saleFromQuery(const QSqlQuery &q) {
    QJsonObject sale;
    sale.insert(QStringLiteral("temp_invoice_no"), q.value(0).toString());
    sale.insert(QStringLiteral("data"), fromJsonText(q.value(1).toString()));
    sale.insert(QStringLiteral("status"), q.value(2).toString());
    sale.insert(QStringLiteral("created_at"), q.value(3).toString());
    const auto optional = [&](int column, const char *name) {
        if (!q.value(column).isNull())
            sale.insert(QLatin1String(name), q.value(column).toString());
    };
    optional(4, "synced_at");
    optional(5, "server_invoice_no");
    optional(6, "server_sale_id");
    optional(7, "error_message");
    return sale;
}

// One transaction on the store's connection; rolls back unless committed.
class Transaction : public core::storage::SqliteTransaction {
public:
    explicit Transaction(const QString &connection)
        : SqliteTransaction(QSqlDatabase::database(connection, false))
        , m_connection(connection) {}
    bool isActive() const { return active(); }
    QString error() const { return QSqlDatabase::database(m_connection, false).lastError().text(); }

private:
    QString m_connection;
};

} // namespace

// Whole numbers print without a fraction or exponent, so a key sent as 1e6 becomes "1000000" and
// matches its text form; 9e15 stays below 2^53, where every whole double is exact. Other numbers
// use 17 significant digits so they read back to the same double. Values that are neither numbers
// nor strings give an empty string, which putOne rejects as a key.
QString keyText(const QJsonValue &value) {
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 9e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    return value.toString();
}

// Copies the batch and fills product_name from the first non-empty of product_name, display_name,
// product.product_name and product.name; it may still end up empty. generic_name, drug_schedule
// and barcode take the batch's own value, else the nested product's, else the default, so
// drug_schedule is "NONE" when neither has one. The nested product object stays in the result.
QJsonObject flattenStockBatch(const QJsonObject &batch) {
    QJsonObject out = batch;
    const QJsonObject product = batch.value(QStringLiteral("product")).toObject();
    QString name = batch.value(QStringLiteral("product_name")).toString();
    if (name.isEmpty())
        name = batch.value(QStringLiteral("display_name")).toString();
    if (name.isEmpty())
        name = product.value(QStringLiteral("product_name")).toString();
    if (name.isEmpty())
        name = product.value(QStringLiteral("name")).toString();
    out.insert(QStringLiteral("product_name"), name);
    const auto lift = [&](const char *field, const QString &fallback) {
        const QString key = QLatin1String(field);
        QString value = batch.value(key).toString();
        if (value.isEmpty())
            value = product.value(key).toString();
        if (value.isEmpty())
            value = fallback;
        out.insert(key, value);
    };
    lift("generic_name", QString());
    lift("drug_schedule", QStringLiteral("NONE"));
    lift("barcode", QString());
    return out;
}

OfflineStore::OfflineStore() {
    // A process-wide counter gives each instance its own connection name, so two stores never
    // share a Qt connection. Relaxed ordering is enough because only uniqueness matters.
    static QAtomicInt next;
    m_connection = QStringLiteral("velmo-offline-%1").arg(next.fetchAndAddRelaxed(1));
}

OfflineStore::~OfflineStore() {
    // Must run on the thread that used the connection; OfflineDbService deletes the store on its
    // worker.
    core::storage::closeSqlite(m_connection);
}

bool OfflineStore::isKnownStore(const QString &store) {
    return tableOf(store) != nullptr;
}

QList<core::storage::SchemaStep> OfflineStore::schemaSteps() {
    // Step 1 is the layout every counter's file has had so far; new steps go after it, never in it,
    // so a file holding unsynced bills is only ever added to.
    QStringList statements;
    // Each general store becomes key, data and one idx_<field> column per indexed field, with an
    // index <table>_<field> on each; for example, the customers store gets idx_name and idx_phone.
    // IF NOT EXISTS lets the statements run against a file that already has the tables.
    for (const TableDef &def : tables()) {
        if (def.name == stores::OfflineSales) {
            statements << QStringLiteral(
                "CREATE TABLE IF NOT EXISTS offline_sales (temp_invoice_no TEXT PRIMARY KEY, data TEXT "
                "NOT NULL, status TEXT NOT NULL, created_at TEXT NOT NULL, synced_at TEXT, "
                "server_invoice_no TEXT, server_sale_id TEXT, error_message TEXT)");
            statements << QStringLiteral(
                "CREATE INDEX IF NOT EXISTS offline_sales_status ON offline_sales(status)");
            statements << QStringLiteral(
                "CREATE INDEX IF NOT EXISTS offline_sales_created_at ON offline_sales(created_at)");
            continue;
        }
        if (def.name == stores::CacheMeta) {
            statements << QStringLiteral(
                "CREATE TABLE IF NOT EXISTS cache_meta (store_name TEXT PRIMARY KEY, last_sync TEXT)");
            continue;
        }
        QString columns = QStringLiteral("key TEXT PRIMARY KEY, data TEXT NOT NULL");
        for (const QString &index : def.indexes)
            columns += QStringLiteral(", idx_%1 TEXT").arg(index);
        statements << QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(def.name, columns);
        for (const QString &index : def.indexes)
            statements
                << QStringLiteral("CREATE INDEX IF NOT EXISTS %1_%2 ON %1(idx_%2)").arg(def.name, index);
    }
    return {{statements}};
}

bool OfflineStore::open(const QString &filePath) {
    // WAL with synchronous=FULL flushes every commit to disk. The busy timeout makes a locked file
    // wait up to 5000 ms before a statement fails.
    bool usable = core::storage::openSqlite(
        m_connection, filePath,
        {QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("PRAGMA synchronous=FULL")}, &m_openError,
        QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (usable) {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        usable = core::storage::migrateSchema(db, schemaSteps(), &m_openError);
    }
    // A failure without a message still gets one, because m_open follows whether an error text was
    // recorded: any recorded error leaves the store closed.
    if (!usable && m_openError.isEmpty())
        m_openError = QStringLiteral("The offline store cannot be opened.");
    m_open = m_openError.isEmpty();
    if (!m_open)
        qCWarning(lcOfflineDb).noquote() << "[OfflineDB] Failed to open database:" << m_openError;
    return m_open;
}

OfflineAnswer OfflineStore::failQuery(const QString &what, const QSqlQuery &query) const {
    const QString error = what + QStringLiteral(": ") + query.lastError().text();
    qCWarning(lcOfflineDb).noquote() << "[OfflineDB]" << error;
    return OfflineAnswer::failure(error);
}

// Precondition: the store is known, since def is used without a check. The write runs inside the
// caller's transaction when there is one. A record whose key field is missing, empty, a bool or an
// object is refused before any SQL runs.
bool OfflineStore::putOne(const QString &store, const QJsonObject &record, QString *error, bool insertOnly) {
    const TableDef *def = tableOf(store);
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    const QString key = keyText(record.value(def->key));
    if (key.isEmpty()) {
        *error = QStringLiteral("A record of %1 has no %2.").arg(store, def->key);
        return false;
    }
    if (store == stores::OfflineSales) {
        // A new bill never takes the place of one already queued under the same number.
        q.prepare(QStringLiteral("INSERT %1 INTO offline_sales (%2) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                      .arg(insertOnly ? QString() : QStringLiteral("OR REPLACE"), kSaleColumns));
        q.addBindValue(key);
        q.addBindValue(toJsonText(record.value(QStringLiteral("data")).toObject()));
        // A bill without a status is stored as pending.
        q.addBindValue(record.value(QStringLiteral("status")).toString(sale_status::Pending));
        q.addBindValue(record.value(QStringLiteral("created_at")).toString());
        for (const char *field : {"synced_at", "server_invoice_no", "server_sale_id", "error_message"}) {
            const QJsonValue v = record.value(QLatin1String(field));
            // Absent or null fields become SQL NULL, which saleFromQuery then leaves out.
            q.addBindValue(v.isUndefined() || v.isNull() ? QVariant() : QVariant(fieldText(v)));
        }
    } else if (store == stores::CacheMeta) {
        q.prepare(QStringLiteral("INSERT OR REPLACE INTO cache_meta (store_name, last_sync) VALUES (?, ?)"));
        q.addBindValue(key);
        q.addBindValue(record.value(QStringLiteral("last_sync")).toString());
    } else {
        QString columns = QStringLiteral("key, data");
        QString marks = QStringLiteral("?, ?");
        // Columns and placeholders are built in the order of def->indexes, and the values are
        // bound after key and data in that same order.
        for (const QString &index : def->indexes) {
            columns += QStringLiteral(", idx_") + index;
            marks += QStringLiteral(", ?");
        }
        q.prepare(QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)").arg(store, columns, marks));
        q.addBindValue(key);
        q.addBindValue(toJsonText(record));
        for (const QString &index : def->indexes)
            q.addBindValue(indexText(store, record, index));
    }
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}

bool OfflineStore::clearTable(const QString &store, QString *error) {
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // The store name goes into the SQL directly; both callers have already checked it with
    // tableOf.
    if (!q.exec(QStringLiteral("DELETE FROM ") + store)) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}

OfflineAnswer OfflineStore::putAll(const QString &store, const QList<QJsonObject> &records) {
    return write(store, records, false, QDateTime());
}

OfflineAnswer OfflineStore::replaceStore(const QString &store, const QList<QJsonObject> &records,
                                         const QDateTime &syncedAt) {
    return write(store, records, true, syncedAt);
}

// All or nothing: any failed record returns early, the Transaction's destructor rolls back, and
// the cleared rows, the records written so far and the last sync time all stay as they were. So
// replacing 20,000 batches where one lacks an id leaves the old copy and its old sync time.
OfflineAnswer OfflineStore::write(const QString &store, const QList<QJsonObject> &records, bool clearFirst,
                                  const QDateTime &syncedAt) {
    if (!m_open)
        return OfflineAnswer::failure(m_openError);
    if (!tableOf(store))
        return OfflineAnswer::failure(QStringLiteral("Unknown store %1").arg(store));
    Transaction tx(m_connection);
    if (!tx.isActive())
        return OfflineAnswer::failure(tx.error());
    QString error;
    if (clearFirst && !clearTable(store, &error))
        return OfflineAnswer::failure(error);
    for (const QJsonObject &record : records) {
        if (!putOne(store, record, &error))
            return OfflineAnswer::failure(error);
    }
    // The sync time goes in the same transaction, so it changes only together with the data.
    if (syncedAt.isValid() && !putOne(stores::CacheMeta,
                                      QJsonObject{{QStringLiteral("store_name"), store},
                                                  {QStringLiteral("last_sync"), isoTime(syncedAt)}},
                                      &error))
        return OfflineAnswer::failure(error);
    if (!tx.commit())
        return OfflineAnswer::failure(QSqlDatabase::database(m_connection, false).lastError().text());
    // Cleared only after the commit, so the in-memory batches are rebuilt from committed rows on
    // the next search.
    if (store == stores::StockBatches)
        m_batchesLoaded = false;
    OfflineAnswer a;
    a.count = records.size();
    return a;
}

OfflineAnswer OfflineStore::getAll(const QString &store) {
    if (!m_open)
        return OfflineAnswer::failure(m_openError);
    // Sales keep their own columns, so they are read through getOfflineSales instead of from the
    // data column.
    if (store == stores::OfflineSales)
        return getOfflineSales();
    const TableDef *def = tableOf(store);
    if (!def)
        return OfflineAnswer::failure(QStringLiteral("Unknown store %1").arg(store));
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    // Rows come back in key text order, so key "10" comes before "9".
    const QString sql =
        store == stores::CacheMeta
            ? QStringLiteral("SELECT store_name, last_sync FROM cache_meta ORDER BY store_name")
            : QStringLiteral("SELECT data FROM %1 ORDER BY key").arg(store);
    if (!q.exec(sql))
        return failQuery(QStringLiteral("getAll ") + store, q);
    OfflineAnswer a;
    while (q.next()) {
        if (store == stores::CacheMeta)
            a.records << QJsonObject{{QStringLiteral("store_name"), q.value(0).toString()},
                                     {QStringLiteral("last_sync"), q.value(1).toString()}};
        else
            a.records << fromJsonText(q.value(0).toString());
    }
    a.count = a.records.size();
    return a;
}

OfflineAnswer OfflineStore::getByKey(const QString &store, const QString &key) {
    if (!m_open)
        return OfflineAnswer::failure(m_openError);
    const TableDef *def = tableOf(store);
    if (!def)
        return OfflineAnswer::failure(QStringLiteral("Unknown store %1").arg(store));
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // key is compared as text, so callers pass it in keyText form: batch 42 is "42".
    if (store == stores::OfflineSales)
        q.prepare(QStringLiteral("SELECT %1 FROM offline_sales WHERE temp_invoice_no = ?").arg(kSaleColumns));
    else if (store == stores::CacheMeta)
        q.prepare(QStringLiteral("SELECT store_name, last_sync FROM cache_meta WHERE store_name = ?"));
    else
        q.prepare(QStringLiteral("SELECT data FROM %1 WHERE key = ?").arg(store));
    q.addBindValue(key);
    if (!q.exec())
        return failQuery(QStringLiteral("getByKey ") + store, q);
    OfflineAnswer a;
    // No row leaves found false, without a failure.
    if (q.next()) {
        a.found = true;
        if (store == stores::OfflineSales)
            a.record = saleFromQuery(q);
        else if (store == stores::CacheMeta)
            a.record = QJsonObject{{QStringLiteral("store_name"), q.value(0).toString()},
                                   {QStringLiteral("last_sync"), q.value(1).toString()}};
        else
            a.record = fromJsonText(q.value(0).toString());
    }
    return a;
}

OfflineAnswer OfflineStore::deleteByKey(const QString &store, const QString &key) {
    if (!m_open)
        return OfflineAnswer::failure(m_openError);
    const TableDef *def = tableOf(store);
    if (!def)
        return OfflineAnswer::failure(QStringLiteral("Unknown store %1").arg(store));
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    const QString column = store == stores::OfflineSales ? QStringLiteral("temp_invoice_no")
                           : store == stores::CacheMeta  ? QStringLiteral("store_name")
                                                         : QStringLiteral("key");
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(store, column));
    q.addBindValue(key);
    if (!q.exec())
        return failQuery(QStringLiteral("deleteByKey ") + store, q);
    if (store == stores::StockBatches)
        m_batchesLoaded = false;
    OfflineAnswer a;
    // count is the number of rows removed. Deleting a missing key is not a failure; found is just
    // false.
    a.count = q.numRowsAffected();
    a.found = a.count > 0;
    return a;
}

OfflineAnswer OfflineStore::clearStore(const QString &store) {
    if (!m_open)
        return OfflineAnswer::failure(m_openError);
    if (!tableOf(store))
        return OfflineAnswer::failure(QStringLiteral("Unknown store %1").arg(store));
    QString error;
    if (!clearTable(store, &error))
        return OfflineAnswer::failure(error);
    if (store == stores::StockBatches)
        m_batchesLoaded = false;
    return {};
}

OfflineAnswer OfflineStore::count(const QString &store) {
    if (!m_open)
        return OfflineAnswer::failure(m_openError);
    if (!tableOf(store))
        return OfflineAnswer::failure(QStringLiteral("Unknown store %1").arg(store));
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + store) || !q.next())
        return failQuery(QStringLiteral("count ") + store, q);
    OfflineAnswer a;
    a.count = q.value(0).toLongLong();
    return a;
}

// For example, the customers store with index phone and text "98" searches idx_phone LIKE '%98%',
// ordered by the indexed text and then by key.
OfflineAnswer OfflineStore::searchByIndex(const QString &store, const QString &index, const QString &text) {
    if (!m_open)
        return OfflineAnswer::failure(m_openError);
    const TableDef *def = tableOf(store);
    // Only a declared index names a column: the index name never reaches the SQL otherwise.
    if (!def || !def->indexes.contains(index))
        return OfflineAnswer::failure(QStringLiteral("No index %1 on %2").arg(index, store));
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT data FROM %1 WHERE idx_%2 LIKE ? ESCAPE '\\' ORDER BY idx_%2, key")
                  .arg(store, index));
    q.addBindValue(likePattern(text.toLower()));
    if (!q.exec())
        return failQuery(QStringLiteral("searchByIndex ") + store, q);
    OfflineAnswer a;
    while (q.next())
        a.records << fromJsonText(q.value(0).toString());
    a.count = a.records.size();
    return a;
}

// Builds the in-memory search data from the whole table once. It stays until a write to
// stock_batches clears m_batchesLoaded.
bool OfflineStore::loadBatches(QString *error) {
    if (m_batchesLoaded)
        return true;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT key, data FROM stock_batches"))) {
        *error = q.lastError().text();
        return false;
    }
    m_batches.clear();
    while (q.next()) {
        Batch b;
        b.key = q.value(0).toString();
        b.record = fromJsonText(q.value(1).toString());
        QString name = b.record.value(QStringLiteral("product_name")).toString();
        if (name.isEmpty())
            name = b.record.value(QStringLiteral("display_name")).toString();
        // name is lower-cased like the needle, so the case-sensitive matcher in searchStockBatches
        // still matches any case. It is also the sort key.
        b.name = name.toLower();
        // A unit separator between the fields: a fragment never matches across two of them.
        b.haystack = b.name + u'\x1f' + b.record.value(QStringLiteral("batch_no")).toString().toLower() +
                     u'\x1f' + b.record.value(QStringLiteral("generic_name")).toString().toLower() + u'\x1f' +
                     b.record.value(QStringLiteral("barcode")).toString().toLower();
        // The batch's code is the first non-empty of barcode, batch_barcode and batch_no;
        // findBatchByCode compares against this one value only.
        for (const char *field : {"barcode", "batch_barcode", "batch_no"}) {
            b.code = fieldText(b.record.value(QLatin1String(field)));
            if (!b.code.isEmpty())
                break;
        }
        // Read through QVariant so a quantity stored as text, such as "5", counts too. A missing
        // quantity is 0, which every search treats as out of stock.
        b.quantity = b.record.value(QStringLiteral("current_quantity")).toVariant().toDouble();
        m_batches.push_back(std::move(b));
    }
    // Stable, so batches with the same name keep the order they were read in.
    std::stable_sort(m_batches.begin(), m_batches.end(),
                     [](const Batch &a, const Batch &b) { return a.name < b.name; });
    m_searchText.clear();
    m_starts.clear();
    m_starts.reserve(m_batches.size());
    qsizetype length = 0;
    // Each batch takes its haystack plus one \x1e, so the total is known and m_searchText is
    // allocated once.
    for (const Batch &b : m_batches)
        length += b.haystack.size() + 1;
    m_searchText.reserve(length);
    // m_starts[i] is where batch i begins in m_searchText. Haystacks of 6 and 8 characters give
    // starts 0 and 7, and the second one's \x1e sits at 15, so a third batch would start at 16.
    for (const Batch &b : m_batches) {
        m_starts.push_back(m_searchText.size());
        m_searchText += b.haystack;
        m_searchText += u'\x1e';
    }
    m_batchesLoaded = true;
    return true;
}

OfflineAnswer OfflineStore::searchStockBatches(const QString &text) {
    if (!m_open)
        return OfflineAnswer::failure(m_openError);
    QString error;
    if (!loadBatches(&error))
        return OfflineAnswer::failure(error);
    const QString needle = text.trimmed().toLower();
    OfflineAnswer a;
    // An empty or blank search lists every batch with stock, in name order.
    if (needle.isEmpty()) {
        for (const Batch &b : m_batches) {
            if (b.quantity > 0)
                a.records.append(b.record);
        }
        a.count = a.records.size();
        return a;
    }
    // The separators never occur in a typed fragment, so a match never spans two batches.
    const QStringMatcher matcher(needle, Qt::CaseSensitive);
    qsizetype from = 0;
    while (true) {
        const qsizetype at = matcher.indexIn(m_searchText, from);
        if (at < 0)
            break;
        // upper_bound finds the first batch that starts after the hit, and the one before it holds
        // the hit. With starts 0, 7 and 16, a hit at 9 gives index 1 and the search goes on from
        // 16, so batch 1 is listed once however many times it matches.
        const auto next = std::upper_bound(m_starts.begin(), m_starts.end(), at);
        const size_t index = size_t(next - m_starts.begin()) - 1;
        // A batch that matches but has no stock is skipped, as in the empty search.
        if (m_batches[index].quantity > 0)
            a.records.append(m_batches[index].record);
        // A hit in the last batch ends the search, since there is no later batch to move on to.
        if (next == m_starts.end())
            break;
        from = *next;
    }
    a.count = a.records.size();
    return a;
}

OfflineAnswer OfflineStore::findBatchByCode(const QString &code) {
    if (!m_open)
        return OfflineAnswer::failure(m_openError);
    QString error;
    if (!loadBatches(&error))
        return OfflineAnswer::failure(error);
    OfflineAnswer a;
    // Only the typed code is trimmed, and it must equal the stored code exactly, case included.
    const QString wanted = code.trimmed();
    if (wanted.isEmpty())
        return a;
    // Every batch with stock under the code: the caller picks the one to sell (earliest expiry
    // still in date), as the search list would.
    for (const Batch &b : m_batches) {
        if (b.quantity > 0 && b.code == wanted) {
            // record is the first match in name order; records holds all of them.
            if (!a.found)
                a.record = b.record;
            a.found = true;
            a.records.append(b.record);
        }
    }
    return a;
}

// This is not a whole-store write: the single row is updated on its own, and the in-memory copy is
// patched in place instead of being dropped. A missing batch or a failed read is returned
// unchanged.
OfflineAnswer OfflineStore::deductLocalStock(const QString &batchId, double units) {
    OfflineAnswer found = getByKey(stores::StockBatches, batchId);
    if (!found.ok || !found.found)
        return found;
    QJsonObject record = found.record;
    const double quantity = record.value(QStringLiteral("current_quantity")).toVariant().toDouble();
    // Never below zero: 3 in stock less 5 sold leaves 0. A NaN or infinite unit count deducts
    // nothing.
    const double left = std::max(0.0, quantity - (std::isfinite(units) ? units : 0.0));
    record.insert(QStringLiteral("current_quantity"), left);
    QString error;
    if (!putOne(stores::StockBatches, record, &error))
        return OfflineAnswer::failure(error);
    // When the batches are not loaded yet this finds nothing, and the next load reads the new row
    // anyway.
    for (Batch &b : m_batches) {
        if (b.key == batchId) {
            b.quantity = left;
            b.record = record;
        }
    }
    OfflineAnswer a;
    a.found = true;
    a.record = record;
    return a;
}

OfflineAnswer OfflineStore::addOfflineSale(const QJsonObject &record, int maxPending) {
    if (!m_open)
        return OfflineAnswer::failure(m_openError);
    // The count and the insert share one transaction, so the limit is checked against what the
    // insert sees.
    Transaction tx(m_connection);
    if (!tx.isActive())
        return OfflineAnswer::failure(tx.error());
    // Only pending bills count toward the limit, and a maxPending of zero or less sets none. With
    // maxPending 100 and 100 pending, the bill is refused: found is false, count is 100 and
    // nothing is written.
    if (maxPending > 0) {
        QSqlQuery q(QSqlDatabase::database(m_connection, false));
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM offline_sales WHERE status = ?"));
        q.addBindValue(sale_status::Pending);
        if (!q.exec() || !q.next())
            return failQuery(QStringLiteral("addOfflineSale"), q);
        if (q.value(0).toLongLong() >= maxPending) {
            OfflineAnswer refused;
            refused.found = false;
            refused.count = q.value(0).toLongLong();
            return refused;
        }
    }
    QString error;
    // insertOnly: a number that is already queued makes the insert fail, and the transaction rolls
    // back.
    if (!putOne(stores::OfflineSales, record, &error, true))
        return OfflineAnswer::failure(error);
    if (!tx.commit())
        return OfflineAnswer::failure(QSqlDatabase::database(m_connection, false).lastError().text());
    OfflineAnswer a;
    a.found = true;
    a.record = record;
    return a;
}

OfflineAnswer OfflineStore::readSales(const QString &sql, const QVariantList &args) {
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant &arg : args)
        q.addBindValue(arg);
    if (!q.exec())
        return failQuery(QStringLiteral("getOfflineSales"), q);
    OfflineAnswer a;
    while (q.next())
        a.records << saleFromQuery(q);
    a.count = a.records.size();
    return a;
}

OfflineAnswer OfflineStore::getOfflineSales(const QString &status) {
    if (!m_open)
        return OfflineAnswer::failure(m_openError);
    // An empty status reads every bill. Both queries order by created_at text, then rowid, so
    // bills with the same created_at keep the order they were added in.
    if (status.isEmpty())
        return readSales(
            QStringLiteral("SELECT %1 FROM offline_sales ORDER BY created_at, rowid").arg(kSaleColumns), {});
    return readSales(
        QStringLiteral("SELECT %1 FROM offline_sales WHERE status = ? ORDER BY created_at, rowid")
            .arg(kSaleColumns),
        {status});
}

OfflineAnswer OfflineStore::getOfflineSaleCount(const QString &status) {
    if (!m_open)
        return OfflineAnswer::failure(m_openError);
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (status.isEmpty()) {
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM offline_sales"));
    } else {
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM offline_sales WHERE status = ?"));
        q.addBindValue(status);
    }
    if (!q.exec() || !q.next())
        return failQuery(QStringLiteral("getOfflineSaleCount"), q);
    OfflineAnswer a;
    a.count = q.value(0).toLongLong();
    return a;
}

OfflineAnswer OfflineStore::updateSaleStatus(const QString &tempInvoiceNo, const QString &status,
                                             const QJsonObject &extra, const QDateTime &now) {
    if (!m_open)
        return OfflineAnswer::failure(m_openError);
    // SET parts and their values are collected side by side, and the invoice number is appended
    // last for the WHERE. Status synced with extra {invoice_no: "A1", sale_id: 12} gives "status =
    // ?, synced_at = ?, server_invoice_no = ?, server_sale_id = ?" with the values synced, now,
    // "A1" and "12", then the number.
    QStringList sets{QStringLiteral("status = ?")};
    QVariantList args{status};
    if (status == sale_status::Synced) {
        sets << QStringLiteral("synced_at = ?");
        args << isoTime(now);
    }
    const auto fromExtra = [&](const char *field, const char *column) {
        const QString value = fieldText(extra.value(QLatin1String(field)));
        // An empty or missing value leaves the column as it was.
        if (!value.isEmpty()) {
            sets << QLatin1String(column) + QStringLiteral(" = ?");
            args << value;
        }
    };
    fromExtra("invoice_no", "server_invoice_no");
    fromExtra("sale_id", "server_sale_id");
    fromExtra("error_message", "error_message");
    // A retry starts from a clean slate: the old error is not the new one.
    if (extra.contains(QStringLiteral("error_message")) &&
        fieldText(extra.value(QStringLiteral("error_message"))).isEmpty())
        sets << QStringLiteral("error_message = NULL");
    args << tempInvoiceNo;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("UPDATE offline_sales SET %1 WHERE temp_invoice_no = ?").arg(sets.join(u", ")));
    for (const QVariant &arg : args)
        q.addBindValue(arg);
    if (!q.exec())
        return failQuery(QStringLiteral("updateSaleStatus"), q);
    OfflineAnswer a;
    // found false means no bill has that number; it is not a failure.
    a.found = q.numRowsAffected() > 0;
    return a;
}

// Bills left in syncing go back to pending, except those named in busy. Two busy numbers add "AND
// temp_invoice_no NOT IN (?,?)". count is the number of bills reset.
OfflineAnswer OfflineStore::resetInterruptedSales(const QStringList &busy) {
    if (!m_open)
        return OfflineAnswer::failure(m_openError);
    QString sql = QStringLiteral("UPDATE offline_sales SET status = ? WHERE status = ?");
    QVariantList args{sale_status::Pending, sale_status::Syncing};
    if (!busy.isEmpty()) {
        QStringList marks;
        for (const QString &no : busy) {
            marks << QStringLiteral("?");
            args << no;
        }
        sql += QStringLiteral(" AND temp_invoice_no NOT IN (%1)").arg(marks.join(u','));
    }
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(sql);
    for (const QVariant &arg : args)
        q.addBindValue(arg);
    if (!q.exec())
        return failQuery(QStringLiteral("resetInterruptedSales"), q);
    OfflineAnswer a;
    a.count = q.numRowsAffected();
    return a;
}

// Removes synced bills whose synced_at is missing, empty or earlier than cutoff. Bills in any
// other status stay, whatever their age.
OfflineAnswer OfflineStore::deleteSyncedBefore(const QDateTime &cutoff) {
    if (!m_open)
        return OfflineAnswer::failure(m_openError);
    // Times are kept as UTC ISO text, which sorts as time does.
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(
        QStringLiteral("DELETE FROM offline_sales WHERE status = ? AND (synced_at IS NULL OR synced_at = '' "
                       "OR synced_at < ?)"));
    q.addBindValue(sale_status::Synced);
    q.addBindValue(isoTime(cutoff));
    if (!q.exec())
        return failQuery(QStringLiteral("cleanSynced"), q);
    OfflineAnswer a;
    a.count = q.numRowsAffected();
    return a;
}

// Goes through putAll, so it is its own transaction and leaves the other stores' times alone.
OfflineAnswer OfflineStore::setLastSync(const QString &store, const QDateTime &when) {
    return putAll(stores::CacheMeta, {QJsonObject{{QStringLiteral("store_name"), store},
                                                  {QStringLiteral("last_sync"), isoTime(when)}}});
}

// found is true only when a row exists and its time parses, so an unparsable time reads as never
// synced.
OfflineAnswer OfflineStore::getLastSync(const QString &store) {
    OfflineAnswer a = getByKey(stores::CacheMeta, store);
    if (a.ok && a.found) {
        a.when =
            QDateTime::fromString(a.record.value(QStringLiteral("last_sync")).toString(), Qt::ISODateWithMs);
        a.found = a.when.isValid();
    }
    return a;
}

} // namespace velmo::sales::offline
