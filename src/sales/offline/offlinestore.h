#pragma once

#include "core/storage/sqlitedb.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

class QSqlQuery;

namespace velmo::sales::offline {

// The names of the counter's local stores.
namespace stores {
inline const QString StockBatches = QStringLiteral("stock_batches");
inline const QString Customers = QStringLiteral("customers");
inline const QString Doctors = QStringLiteral("doctors");
inline const QString DiscountPolicies = QStringLiteral("discount_policies");
inline const QString BusinessDetails = QStringLiteral("business_details");
inline const QString OfflineSales = QStringLiteral("offline_sales");
inline const QString CacheMeta = QStringLiteral("cache_meta");
} // namespace stores

// The states of a queued bill.
namespace sale_status {
inline const QString Pending = QStringLiteral("pending");
inline const QString Syncing = QStringLiteral("syncing");
inline const QString Synced = QStringLiteral("synced");
inline const QString Failed = QStringLiteral("failed");
inline const QString Conflict = QStringLiteral("conflict");
} // namespace sale_status

// What one store operation answers. `ok` is false when the database is closed or the statement
// failed; `error` then says why. Which of the other fields carry the answer depends on the call.
struct OfflineAnswer {
    bool ok = true;
    QString error;
    QList<QJsonObject> records;
    QJsonObject record;
    bool found = false;
    qint64 count = 0;
    QDateTime when;

    static OfflineAnswer failure(const QString &error) {
        OfflineAnswer a;
        a.ok = false;
        a.error = error;
        return a;
    }
};

// The counter's offline store: one SQLite file ("velmo-offline-pos") with a table per store. Every
// record is kept whole as JSON, next to the key and the lower-cased text of its indexed fields (each
// with an SQLite index), so a search by index never parses the records it does not return.
//
// Not thread-safe: it belongs to the thread that opened it (OfflineDbService's worker). Every write
// call is one transaction. The connection runs in WAL mode with synchronous=FULL: a bill the
// cashier was told is queued survives a power cut; the cost is one extra flush per transaction, and
// a refresh of the copy is one transaction however many batches it holds.
//
// Stock search answers from an in-memory list of the batches (lower-cased search text, name, stock),
// sorted by product name and built from the table on the first search after a change: a fragment
// in the middle of a name is something no SQL index serves, so the search texts of all batches are
// kept as one string and a single Boyer-Moore pass over it finds every batch that holds the
// fragment (about 1.2 million characters for 20,000 batches).
class OfflineStore {
public:
    static inline const QString DatabaseName = QStringLiteral("velmo-offline-pos");

    OfflineStore();
    ~OfflineStore();
    OfflineStore(const OfflineStore &) = delete;
    OfflineStore &operator=(const OfflineStore &) = delete;

    // The layout of the file, one step per schema version (user_version counts the steps taken).
    static QList<core::storage::SchemaStep> schemaSteps();

    // Opens (and on first use creates) the file; false with openError() when it cannot be used.
    bool open(const QString &filePath);
    bool isOpen() const { return m_open; }
    QString openError() const { return m_openError; }
    static bool isKnownStore(const QString &store);

    OfflineAnswer putAll(const QString &store, const QList<QJsonObject> &records);
    // Clears the store, puts the records and, when `syncedAt` is valid, records the sync: one
    // transaction, so a failure leaves the previous copy and its time as they were.
    OfflineAnswer replaceStore(const QString &store, const QList<QJsonObject> &records,
                               const QDateTime &syncedAt);
    OfflineAnswer getAll(const QString &store);
    OfflineAnswer getByKey(const QString &store, const QString &key);
    OfflineAnswer deleteByKey(const QString &store, const QString &key);
    OfflineAnswer clearStore(const QString &store);
    OfflineAnswer count(const QString &store);
    OfflineAnswer searchByIndex(const QString &store, const QString &index, const QString &text);

    // Batches with stock whose name, batch number, generic name or barcode contains `text` (any
    // case); all batches with stock for a blank text; sorted by product name.
    OfflineAnswer searchStockBatches(const QString &text);
    // The first batch with stock whose barcode (else batch barcode, else batch number) is `code`.
    OfflineAnswer findBatchByCode(const QString &code);
    // current_quantity becomes max(0, quantity - units); a missing batch is not an error.
    OfflineAnswer deductLocalStock(const QString &batchId, double units);

    // Stores a queued bill. With `maxPending` > 0 it is refused (ok, found = false) when that many
    // bills are already pending, checked in the same transaction as the write.
    OfflineAnswer addOfflineSale(const QJsonObject &record, int maxPending = 0);
    // Oldest first. An empty status gives every bill.
    OfflineAnswer getOfflineSales(const QString &status = {});
    OfflineAnswer getOfflineSaleCount(const QString &status = {});
    // found = false when no such bill exists.
    OfflineAnswer updateSaleStatus(const QString &tempInvoiceNo, const QString &status,
                                   const QJsonObject &extra, const QDateTime &now);
    // Bills left in "syncing" (an interrupted run) go back to "pending", except those in `busy`.
    OfflineAnswer resetInterruptedSales(const QStringList &busy = {});
    // Deletes synced bills synced before `cutoff` or without a sync time; count = how many.
    OfflineAnswer deleteSyncedBefore(const QDateTime &cutoff);

    OfflineAnswer setLastSync(const QString &store, const QDateTime &when);
    OfflineAnswer getLastSync(const QString &store);

private:
    struct Batch {
        QString haystack; // lower-cased name, batch number, generic name and barcode
        QString name;     // lower-cased product name: the sort key
        QString code;     // what the batch is scanned by
        QString key;
        double quantity = 0;
        QJsonObject record;
    };

    OfflineAnswer failQuery(const QString &what, const QSqlQuery &query) const;
    bool putOne(const QString &store, const QJsonObject &record, QString *error, bool insertOnly = false);
    bool clearTable(const QString &store, QString *error);
    bool loadBatches(QString *error);
    OfflineAnswer readSales(const QString &sql, const QVariantList &args);
    OfflineAnswer write(const QString &store, const QList<QJsonObject> &records, bool clearFirst,
                        const QDateTime &syncedAt);

    QString m_connection;
    bool m_open = false;
    QString m_openError;
    bool m_batchesLoaded = false;
    std::vector<Batch> m_batches;
    // Every batch's search text in name order, one after another with a record separator between
    // them, and where each one starts: one pass of a string matcher finds a fragment in all of them.
    QString m_searchText;
    std::vector<qsizetype> m_starts;
};

// The key a record is stored under: its key field as text (whole numbers without a decimal point).
QString keyText(const QJsonValue &value);
// A batch as the offline copy keeps it: product_name (from product_name, display_name or the
// product), generic_name, drug_schedule ("NONE" when missing) and barcode lifted from the product.
QJsonObject flattenStockBatch(const QJsonObject &batch);

} // namespace velmo::sales::offline
