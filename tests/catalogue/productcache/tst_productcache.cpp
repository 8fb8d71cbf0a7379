// Proves the local product cache: contains and prefix search (case, limits, orders, odd characters)
// answer the same through the trigram index and through the scan, rows are put and never deleted,
// tenants are kept apart, and a failed write stores nothing.
#include "catalogue/productcache/productcachedb.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <random>

using namespace velmo::catalogue;

namespace {

// Builds one catalogue row with a fixed manufacturer and pack size. When no generic is passed, the
// generic is JSON null, as in rows 8 and 11. Row 9 passes an empty QString instead.
QJsonObject product(qint64 id, const QString &name, const QJsonValue &generic = QJsonValue::Null) {
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("product_name"), name},
                       {QStringLiteral("generic_name"), generic},
                       {QStringLiteral("manufacturer"), QStringLiteral("Acme Pharma")},
                       {QStringLiteral("pack_size"), QStringLiteral("10")}};
}

// A small catalogue with the cases that trip search code: case, names only in the generic, the
// search syntax's own characters, a non-ASCII letter.
QJsonArray fixture() {
    // The expected id lists in the data functions depend on these exact rows. For example, "para"
    // reaches row 1 through its name, but rows 2 and 7 only through their generic. "ÇEFIX" can
    // reach row 10 only if the non-ASCII capital is folded.
    return QJsonArray{
        product(1, QStringLiteral("Paracetamol 500 Tablet"), QStringLiteral("Paracetamol")),
        product(2, QStringLiteral("Dolo 650"), QStringLiteral("Paracetamol")),
        product(3, QStringLiteral("Amoxyclav 625"), QStringLiteral("Amoxicillin + Clavulanic Acid")),
        product(4, QStringLiteral("AMOXIL 250 Capsule"), QStringLiteral("Amoxicillin")),
        product(5, QStringLiteral("Cetirizine 10mg"), QStringLiteral("Cetirizine")),
        product(6, QStringLiteral("Okacet"), QStringLiteral("Cetirizine")),
        product(7, QStringLiteral("Crocin Advance"), QStringLiteral("PARACETAMOL")),
        product(8, QStringLiteral("Vitamin C 50% [Chewable]")),
        product(9, QStringLiteral("Glycerin* Suppository?"), QString()),
        product(10, QStringLiteral("Çefixime 200"), QStringLiteral("Cefixime")),
        product(11, QStringLiteral("Baby \"Soft\" Wipes")),
    };
}

// Collects the ids in the order the answer holds them, so each QCOMPARE checks order as well as
// membership. QJsonValue::toInteger gives 0 for a value that is not an integer.
QList<qint64> ids(const ProductCacheAnswer &answer) {
    QList<qint64> out;
    for (const QJsonValue &row : answer.rows)
        out << row.toObject().value(QStringLiteral("id")).toInteger();
    return out;
}

} // namespace

// Every test opens its own file under one temporary directory, so nothing a test stores is seen by
// another.
class TestProductCache : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counter behind freshPath. Each call gets a new subfolder (cache1, cache2, …), so two caches
    // never share a file. This code does not create the folder.
    int m_files = 0;

    // Pre-increments the counter, so the first path is in cache1 and no two calls in one run
    // return the same path.
    QString freshPath() { return m_dir.filePath(QStringLiteral("cache%1/velmo_products_db").arg(++m_files)); }

    // Creates the spy before calling saveProducts, so a saved signal sent early is still caught.
    // Succeeds only if the first saved signal within 10 s carries this call's ticket as argument 0
    // and true as argument 1.
    static bool save(ProductCacheDb &db, const QJsonArray &rows, std::optional<qint64> tenant = {}) {
        QSignalSpy spy(&db, &ProductCacheDb::saved);
        // With no tenant given, the one-argument overload is used, and the cache picks the tenant
        // itself.
        const int ticket = tenant ? db.saveProducts(rows, *tenant) : db.saveProducts(rows);
        if (!spy.wait(10000))
            return false;
        return spy.first().at(0).toInt() == ticket && spy.first().at(1).toBool();
    }

    // A cache whose trigram index is in use (when this SQLite has one).
    std::unique_ptr<ProductCacheDb> indexed(const QString &path) {
        // Trigram availability is a property of the SQLite build, so a cache without it is
        // returned as it is and its searches scan.
        auto db = std::make_unique<ProductCacheDb>(path);
        // The wait result is ignored. A test that needs the index to be ready checks fullTextReady
        // afterwards, as trigramIndexInUse does.
        if (db->fullTextAvailable() && !db->fullTextReady()) {
            QSignalSpy ready(db.get(), &ProductCacheDb::fullTextReadyChanged);
            ready.wait(10000);
        }
        return db;
    }

private Q_SLOTS:
    // Every path the tests use lies under this directory, so an invalid one would make each later
    // test fail for an unrelated reason.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void trigramIndexInUse() {
        auto db = indexed(freshPath());
        QVERIFY(db->isOpen());
        // Skipped rather than failed, because a SQLite without the trigram tokenizer is a
        // supported setup in which searches scan.
        if (!db->fullTextAvailable())
            QSKIP("this SQLite has no FTS5 trigram tokenizer; searches scan");
        QVERIFY(db->fullTextReady());
    }

    // Terms shorter than three characters cannot be made into a trigram, so those rows test the
    // scan even in the indexed cache. For "a", rows 5, 9 and 10 are missing because neither their
    // names nor their generics contain an "a". An empty term returns all 11 rows in id order.
    void containsSearch_data() {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("name or generic, any case") << "para" << QList<qint64>{1, 2, 7};
        QTest::newRow("upper-case term") << "PARA" << QList<qint64>{1, 2, 7};
        QTest::newRow("common prefix") << "amox" << QList<qint64>{3, 4};
        QTest::newRow("whole word") << "cetirizine" << QList<qint64>{5, 6};
        QTest::newRow("inside a word") << "acet" << QList<qint64>{1, 2, 6, 7};
        // The blank is part of the term, so "lo 650" matches only "Dolo 650".
        QTest::newRow("across a blank") << "lo 650" << QList<qint64>{2};
        QTest::newRow("one letter scans") << "a" << QList<qint64>{1, 2, 3, 4, 6, 7, 8, 11};
        QTest::newRow("two letters scan") << "ok" << QList<qint64>{6};
        QTest::newRow("percent sign") << "50%" << QList<qint64>{8};
        QTest::newRow("bracket") << "[chew" << QList<qint64>{8};
        // The star and question mark must match as literal characters, not as wildcards.
        QTest::newRow("star and question mark") << "n* suppository?" << QList<qint64>{9};
        QTest::newRow("double quote") << "\"soft\"" << QList<qint64>{11};
        QTest::newRow("non-ASCII letter, other case") << "ÇEFIX" << QList<qint64>{10};
        QTest::newRow("no match") << "xyzzy" << QList<qint64>{};
        QTest::newRow("no match, two letters") << "qq" << QList<qint64>{};
        QTest::newRow("empty term matches all") << "" << QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    }

    // The index and the scan are two routes to one answer.
    void containsSearch() {
        QFETCH(QString, term);
        QFETCH(QList<qint64>, expected);
        auto fast = indexed(freshPath());
        // ScanOnly forces the scan route even on a SQLite that has the trigram tokenizer. This
        // gives a second answer to compare against.
        ProductCacheDb scan(freshPath(), nullptr, ProductCacheDb::SearchIndex::ScanOnly);
        QVERIFY(save(*fast, fixture()));
        QVERIFY(save(scan, fixture()));
        const ProductCacheAnswer a = fast->searchProducts(term);
        const ProductCacheAnswer b = scan.searchProducts(term);
        QVERIFY2(a.ok, qPrintable(a.error));
        QVERIFY2(b.ok, qPrintable(b.error));
        QCOMPARE(ids(a), expected);
        QCOMPARE(ids(b), expected);
    }

    // Prefix search matches only the start of the product name, ignoring case. "AMOX" returns 4
    // before 3 because "amoxil 250 capsule" sorts before "amoxyclav 625" ('i' < 'y'). "glycerin?"
    // finds nothing because a '*' follows "glycerin" in row 9's name.
    void prefixSearch_data() {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("name only, not generic") << "para" << QList<qint64>{1};
        QTest::newRow("name order, any case") << "AMOX" << QList<qint64>{4, 3};
        QTest::newRow("not inside a name") << "acet" << QList<qint64>{};
        QTest::newRow("star is a letter") << "glycerin* s" << QList<qint64>{9};
        QTest::newRow("question mark is a letter") << "glycerin?" << QList<qint64>{};
        QTest::newRow("bracket is a letter") << "vitamin c 50% [" << QList<qint64>{8};
        QTest::newRow("non-ASCII letter") << "çef" << QList<qint64>{10};
    }

    // Runs only on the indexed cache. The scan/index comparison is done for contains-search only.
    void prefixSearch() {
        QFETCH(QString, term);
        QFETCH(QList<qint64>, expected);
        auto db = indexed(freshPath());
        QVERIFY(save(*db, fixture()));
        const ProductCacheAnswer answer = db->fastSearchByName(term);
        QVERIFY2(answer.ok, qPrintable(answer.error));
        QCOMPARE(ids(answer), expected);
    }

    // Contains-search: store order (ascending id) whatever order rows arrived in, cut at the limit.
    // Prefix search: name-index order, cut at its own limit.
    void limitsAndOrder() {
        // Builds 120 rows that arrive in a shuffled order. The fixed seed 7 makes the shuffle the
        // same on every run.
        QJsonArray rows;
        QList<qint64> order;
        for (qint64 id = 1; id <= 120; ++id)
            order << id;
        std::shuffle(order.begin(), order.end(), std::mt19937(7));
        for (qint64 id : order)
            rows.append(product(id, QStringLiteral("Paracetamol %1").arg(1000 - id)));
        // The same checks run once on an indexed cache and once on a scan-only one.
        for (const bool useIndex : {true, false}) {
            auto db = useIndex ? indexed(freshPath())
                               : std::make_unique<ProductCacheDb>(freshPath(), nullptr,
                                                                  ProductCacheDb::SearchIndex::ScanOnly);
            QVERIFY(save(*db, rows));
            QList<qint64> first50;
            for (qint64 id = 1; id <= 50; ++id)
                first50 << id;
            // With no limit given, 50 rows come back: ids 1 to 50, whatever order the rows arrived
            // in.
            QCOMPARE(ids(db->searchProducts(QStringLiteral("PARACET"))), first50);
            QCOMPARE(ids(db->searchProducts(QStringLiteral("par"), 3)), (QList<qint64>{1, 2, 3}));
            // A limit of 0 returns no rows; it does not mean unlimited.
            QCOMPARE(ids(db->searchProducts(QStringLiteral("p"), 0)), QList<qint64>{});
            // "paracetamol 880" (id 120) sorts first by name.
            const QList<qint64> prefix = ids(db->fastSearchByName(QStringLiteral("paracetamol")));
            // Prefix search has its own default cut of 20 rows. They follow name order, so ids run
            // downward from 120.
            QCOMPARE(prefix.size(), 20);
            QCOMPARE(prefix.first(), 120);
            QCOMPARE(prefix.at(1), 119);
            // All 120 rows are counted even though every search was cut short.
            QCOMPARE(db->getCount().value_or(-1), qint64(120));
        }
    }

    // A row with a known id replaces the stored one (the index follows the new name); rows missing
    // from a later write stay; rows come back exactly as they were given.
    void putSemantics() {
        // The extra fields allowed_units and total_stock are compared as part of the whole row.
        // This checks that rows are stored and returned as given, not rebuilt from the name and
        // generic columns.
        auto db = indexed(freshPath());
        QJsonObject crocin = product(1, QStringLiteral("Crocin"), QStringLiteral("Paracetamol"));
        crocin.insert(QStringLiteral("allowed_units"),
                      QJsonArray{QStringLiteral("TABLET"), QStringLiteral("STRIP")});
        crocin.insert(QStringLiteral("total_stock"), 42.5);
        QVERIFY(save(*db, {crocin, product(2, QStringLiteral("Dolo 650"))}));
        QCOMPARE(db->searchProducts(QStringLiteral("croc")).rows, QJsonArray{crocin});

        // Reuses id 1 with a new name and leaves out id 2, so one write checks both replacement
        // and that missing rows stay.
        const QJsonObject calpol = product(1, QStringLiteral("Calpol"), QStringLiteral("Paracetamol"));
        QVERIFY(save(*db, {calpol}));
        QCOMPARE(ids(db->searchProducts(QStringLiteral("croc"))), QList<qint64>{});
        QCOMPARE(db->searchProducts(QStringLiteral("calp")).rows, QJsonArray{calpol});
        // The name index must follow the replacement, so the old name "Crocin" no longer matches
        // as a prefix.
        QCOMPARE(ids(db->fastSearchByName(QStringLiteral("cro"))), QList<qint64>{});
        QCOMPARE(ids(db->searchProducts(QStringLiteral("dolo"))), QList<qint64>{2});
        // Two rows, not three: the row with the repeated id replaced the old one instead of being
        // added.
        QCOMPARE(db->getCount().value_or(-1), qint64(2));
    }

    // Of a row with no id, a negative id and a numeric text id, only the text id row is counted.
    // The other two are skipped.
    void rowsWithoutUsableIdAreSkipped() {
        auto db = indexed(freshPath());
        QJsonObject noId = product(0, QStringLiteral("Nameless"));
        noId.remove(QStringLiteral("id"));
        QJsonObject textId = product(0, QStringLiteral("Text Id"));
        textId.insert(QStringLiteral("id"), QStringLiteral("17"));
        QVERIFY(save(*db, {noId, product(-3, QStringLiteral("Negative")), textId}));
        QCOMPARE(db->getCount().value_or(-1), qint64(1));
        // Stored as sent: the id stays text.
        const ProductCacheAnswer found = db->searchProducts(QStringLiteral("text"));
        QCOMPARE(found.rows.size(), 1);
        // The stored row still holds the id as the JSON string "17", not a number.
        QCOMPARE(found.rows.first().toObject().value(QStringLiteral("id")), QJsonValue(QStringLiteral("17")));
    }

    // A second pharmacy signing in on the same machine sees none of the first one's products.
    void tenantsKeptApart() {
        // Each save names its tenant explicitly, so both rows are stored before any tenant is
        // selected.
        auto db = indexed(freshPath());
        QVERIFY(save(*db, {product(1, QStringLiteral("Dolo 650"))}, 5));
        QVERIFY(save(*db, {product(2, QStringLiteral("Dolo 500"))}, 6));
        db->setTenantId(5);
        QCOMPARE(ids(db->searchProducts(QStringLiteral("dolo"))), QList<qint64>{1});
        // A one-letter term goes down the scan route, and it must be limited to the tenant too.
        QCOMPARE(ids(db->searchProducts(QStringLiteral("d"))), QList<qint64>{1});
        QCOMPARE(ids(db->fastSearchByName(QStringLiteral("dol"))), QList<qint64>{1});
        QCOMPARE(db->getCount().value_or(-1), qint64(1));
        // A tenant with no rows gets a count of 0, not a failure.
        db->setTenantId(7);
        QCOMPARE(db->getCount().value_or(-1), qint64(0));
        QCOMPARE(ids(db->searchProducts(QStringLiteral("dolo"))), QList<qint64>{});
    }

    // Rows written where the index was not in use are found through it once it is.
    void indexCatchesUpWithScanOnlyWrites() {
        // The scan-only cache goes out of scope and closes the file before the indexed cache opens
        // it.
        const QString path = freshPath();
        {
            ProductCacheDb scan(path, nullptr, ProductCacheDb::SearchIndex::ScanOnly);
            QVERIFY(save(scan, fixture()));
        }
        auto db = indexed(path);
        if (!db->fullTextAvailable())
            QSKIP("this SQLite has no FTS5 trigram tokenizer");
        // Readiness here means the index also covers rows written while it was not in use.
        QVERIFY(db->fullTextReady());
        QCOMPARE(ids(db->searchProducts(QStringLiteral("amox"))), (QList<qint64>{3, 4}));
        QVERIFY(save(*db, {product(12, QStringLiteral("Amoxicillin 500"))}));
        // Rows saved after the index is ready are indexed too, and appear in id order after the
        // old ones.
        QCOMPARE(ids(db->searchProducts(QStringLiteral("amox"))), (QList<qint64>{3, 4, 12}));
    }

    // The first cache is destroyed at the end of the block, so the second one reads only what
    // reached the file.
    void persistsAcrossOpens() {
        const QString path = freshPath();
        {
            auto db = indexed(path);
            QVERIFY(save(*db, fixture()));
        }
        auto db = indexed(path);
        QCOMPARE(db->getCount().value_or(-1), qint64(11));
        QCOMPARE(ids(db->searchProducts(QStringLiteral("cetirizine"))), (QList<qint64>{5, 6}));
    }

    // A cache file written before this build opens with its products; one of a layout this build
    // does not know (a newer version) is only a cache, so it is emptied for the next sync.
    void existingFilesOpen_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<QList<qint64>>("found");
        QTest::newRow("version 1 keeps its rows") << 1 << QList<qint64>{2};
        QTest::newRow("newer layout starts afresh") << 9 << QList<qint64>{};
    }

    void existingFilesOpen() {
        QFETCH(int, version);
        QFETCH(QList<qint64>, found);
        const QString path = freshPath();
        // SQLite does not create missing folders, so the folder for the hand-made file is made
        // first.
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        {
            // The version-1 layout exactly as the first cache files were written.
            QSqlDatabase old =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old-cache"));
            old.setDatabaseName(path);
            QVERIFY(old.open());
            QSqlQuery q(old);
            QVERIFY(q.exec(
                QStringLiteral("CREATE TABLE products (id INTEGER PRIMARY KEY, tenant_id INTEGER NOT "
                               "NULL, name_lc TEXT NOT NULL, generic_lc TEXT NOT NULL, row BLOB NOT NULL)")));
            QVERIFY(q.exec(QStringLiteral("CREATE INDEX products_by_name ON products(tenant_id, name_lc)")));
            QVERIFY(q.exec(
                QStringLiteral("CREATE TABLE cache_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)")));
            // Writes the row with tenant 0, lower-cased name and generic columns, and the JSON
            // document as the row blob.
            QVERIFY(q.prepare(
                QStringLiteral("INSERT INTO products VALUES (2, 0, 'dolo 650', 'paracetamol', ?)")));
            q.addBindValue(
                QJsonDocument(product(2, QStringLiteral("Dolo 650"), QStringLiteral("Paracetamol")))
                    .toJson());
            QVERIFY(q.exec());
            QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = %1").arg(version)));
            // The query is released and the connection closed before removeDatabase, which expects
            // no query to still use the connection.
            q = QSqlQuery();
            old.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("old-cache"));
        auto db = indexed(path);
        QVERIFY(db->isOpen());
        QCOMPARE(ids(db->searchProducts(QStringLiteral("dolo"))), found);
        QVERIFY(save(*db, fixture()));
        // The count is 11 and not 12, because the fixture's row 2 replaces the old file's row 2.
        QCOMPARE(db->getCount().value_or(-1), qint64(11));
    }

    // Closing drops the pages still queued and rolls back the one being written: a page is in the
    // store whole or not at all, and the close does not wait for the queue.
    void closingDropsQueuedWrites() {
        // Twelve pages of 2000 rows each, 24000 in all, with ids that never repeat across pages.
        const QString path = freshPath();
        constexpr int PageRows = 2000;
        constexpr int Pages = 12;
        {
            auto db = indexed(path);
            for (int page = 0; page < Pages; ++page) {
                QJsonArray rows;
                for (int i = 1; i <= PageRows; ++i)
                    rows.append(
                        product(page * PageRows + i, QStringLiteral("Closing %1").arg(page * PageRows + i)));
                // Queued without waiting, so most pages are still pending when the cache is
                // destroyed at the end of the block.
                db->saveProducts(rows);
            }
        }
        auto db = indexed(path);
        const qint64 count = db->getCount().value_or(-1);
        // A whole number of pages shows that no page was stored in part. A count of at least 0
        // also shows that getCount succeeded.
        QVERIFY2(count >= 0 && count % PageRows == 0, qPrintable(QString::number(count)));
        // Fewer than all 24000 rows shows that the close did not wait for the queue to empty.
        QVERIFY2(count < qint64(PageRows) * Pages, qPrintable(QString::number(count)));
        // The store still takes writes after a cut-short close.
        QVERIFY(save(*db, fixture()));
    }

    // A write that fails (full disk) leaves nothing half-stored and says so.
    void failedWriteStoresNothing() {
        auto db = indexed(freshPath());
        // Makes one write fail. The save at the end expects success, so the failure is used up by
        // the first write.
        db->failWritesForTesting(1);
        QSignalSpy spy(db.get(), &ProductCacheDb::saved);
        db->saveProducts(fixture());
        QVERIFY(spy.wait(10000));
        QCOMPARE(spy.first().at(1).toBool(), false);
        // The saved signal carries the error text as its third argument, and it must not be empty
        // on failure.
        QVERIFY(!spy.first().at(2).toString().isEmpty());
        QCOMPARE(db->getCount().value_or(-1), qint64(0));
        QVERIFY(save(*db, fixture()));
        QCOMPARE(db->getCount().value_or(-1), qint64(11));
    }

    // A folder at the file's path makes the open fail. Every call must then report failure instead
    // of returning empty results.
    void unopenableFileReportsErrors() {
        // A folder where the file should be.
        const QString path = m_dir.filePath(QStringLiteral("folder-in-the-way"));
        QVERIFY(QDir().mkpath(path));
        ProductCacheDb db(path);
        QVERIFY(!db.isOpen());
        QVERIFY(!db.searchProducts(QStringLiteral("para")).ok);
        QVERIFY(!db.fastSearchByName(QStringLiteral("para")).ok);
        // getCount returns an empty optional when the store cannot be read, not a count of 0.
        QVERIFY(!db.getCount());
        QSignalSpy spy(&db, &ProductCacheDb::saved);
        db.saveProducts(fixture());
        // A failed save still sends saved, with false, so a waiting caller is never left hanging.
        QVERIFY(spy.wait(5000));
        QCOMPARE(spy.first().at(1).toBool(), false);
    }
};

QTEST_GUILESS_MAIN(TestProductCache)
#include "tst_productcache.moc"
