/*
 * Tests the offline sales layer: the local SQLite copy of stock and customers, and the queue that
 * holds bills made without a server and sends them to "/pos/offline-sync" later. Each test builds
 * a fresh Rig with its own temporary database, mock clock and recording HTTP server, so no state
 * carries from one test to the next. The Rig wires an ApiClient, a NetworkStatusService that
 * ignores the platform's link, an OfflineDbService and a SyncQueueService over those parts. The
 * services answer through callbacks, and the Rig's helpers wait for each answer so the tests read
 * in order. Settle-time timers are not started: the queue hands them to the Rig, and a test fires
 * them when it chooses.
 */
#include "core/api/apiclient.h"
#include "mockclock.h"
#include "recordinghttpserver.h"
#include "sales/offline/networkstatusservice.h"
#include "sales/offline/offlinedbservice.h"
#include "sales/offline/offlinestore.h"
#include "sales/offline/syncqueueservice.h"
#include "wait.h"

#include <QNetworkAccessManager>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace velmo;
using namespace velmo::sales::offline;
using velmo::test::RecordingHttpServer;

namespace {

// Builds a server-shaped stock batch and runs it through flattenStockBatch, so tests see the same
// flat record the cache stores. With no batch number it uses "B" plus the id: batch(3,
// "Paracetamol 650", 5, {}, "Paracetamol") gets batch_no "B3". An empty name, generic or barcode
// leaves that key out instead of storing an empty string.
QJsonObject batch(int id, const QString &name, double quantity, const QString &batchNo = {},
                  const QString &generic = {}, const QString &barcode = {}) {
    QJsonObject b{{QStringLiteral("id"), id},
                  {QStringLiteral("current_quantity"), quantity},
                  {QStringLiteral("batch_no"), batchNo.isEmpty() ? QStringLiteral("B%1").arg(id) : batchNo}};
    if (!name.isEmpty())
        b.insert(QStringLiteral("product_name"), name);
    if (!generic.isEmpty())
        b.insert(QStringLiteral("generic_name"), generic);
    if (!barcode.isEmpty())
        b.insert(QStringLiteral("barcode"), barcode);
    return flattenStockBatch(b);
}

// Bill n gets the key "OFF-3-" followed by 1765800000000 + n, so bill(2) is "OFF-3-1765800000002".
// Distinct n always gives distinct keys, and calling bill(n) twice gives the same key, which later
// tests use to find a queued bill again. Every bill is for counter 3 and holds one line for batch
// 1.
QJsonObject bill(int n) {
    return QJsonObject{
        {QStringLiteral("temp_invoice_no"), QStringLiteral("OFF-3-%1").arg(1765800000000LL + n)},
        {QStringLiteral("counter_id"), 3},
        {QStringLiteral("invoice_status"), QStringLiteral("completed")},
        {QStringLiteral("items"),
         QJsonArray{QJsonObject{{QStringLiteral("stock_batch_id"), 1}, {QStringLiteral("quantity"), 1}}}}};
}

// The reply the tests use for an accepted bill: success true plus a data object that carries the
// server's invoice number and id.
QJsonObject synced(const QString &invoice, int id) {
    return QJsonObject{{QStringLiteral("success"), true},
                       {QStringLiteral("data"),
                        QJsonObject{{QStringLiteral("invoice_no"), invoice}, {QStringLiteral("id"), id}}}};
}

// Keeps the order the records came in, so a comparison against an expected list also checks how
// the search sorted them.
QStringList names(const QList<QJsonObject> &records) {
    QStringList out;
    for (const QJsonObject &r : records)
        out << r.value(QStringLiteral("product_name")).toString();
    return out;
}

} // namespace

// Each slot runs alone with its own Rig, and a row of a _data table also gets its own Rig, so rows
// never see each other's stock or bills.
class OfflineQueueTest : public QObject {
    Q_OBJECT

    struct Rig {
        QTemporaryDir dir;
        test::MockClock clock;
        RecordingHttpServer server;
        QNetworkAccessManager network;
        // The services are declared after the server and the network manager, so they are
        // destroyed first. The queue goes before db, status and api, which it holds as raw
        // pointers, and api goes before the network manager it was given.
        std::unique_ptr<core::ApiClient> api;
        std::unique_ptr<NetworkStatusService> status;
        std::unique_ptr<OfflineDbService> db;
        std::unique_ptr<SyncQueueService> queue;
        // Callbacks the queue asked to run after a delay. They are stored here instead of being
        // timed, and they run only when a test calls them.
        QList<std::function<void()>> delayed;

        // `unreachable`: the client talks to a port nothing listens on.
        explicit Rig(bool unreachable = false) {
            // The server listens even in the unreachable case. The client is then pointed at port
            // 1 instead, so its requests fail at the transport level.
            server.listen();
            api = std::make_unique<core::ApiClient>(
                unreachable ? QStringLiteral("http://127.0.0.1:1/api") : server.apiUrl(), &network);
            status = std::make_unique<NetworkStatusService>(NetworkStatusService::Platform::Ignore);
            db = std::make_unique<OfflineDbService>(&clock, dir.filePath(QStringLiteral("offline.sqlite")));
            queue = std::make_unique<SyncQueueService>(db.get(), api.get(), status.get());
            // Replaces the queue's timer with a recorder. Without it, an online event would start
            // a sync on its own after the settle time.
            queue->setDelayStarter(
                [this](QObject *, int, std::function<void()> elapsed) { delayed << std::move(elapsed); });
        }
        // Passes a Done callback that stores the answer, then spins the event loop for up to 10 s
        // until one arrives. On a timeout it returns a failure with the text "no answer", so a
        // test fails on its check instead of hanging.
        OfflineAnswer wait(std::function<void(OfflineDbService::Done)> call) {
            std::optional<OfflineAnswer> answer;
            call([&answer](const OfflineAnswer &a) { answer = a; });
            if (!velmo::test::waitFor([&] { return answer.has_value(); }, 10000))
                return OfflineAnswer::failure(QStringLiteral("no answer"));
            return *answer;
        }
        // Runs a job directly against the OfflineStore on the service's side, with no context
        // object. Tests use it to read or force a record's state around the queue.
        OfflineAnswer run(OfflineDbService::Job job) {
            return wait([&](OfflineDbService::Done done) { db->run(job, nullptr, done); });
        }
        // On a timeout it returns a default QueueOutcome, so callers can still check success and
        // get false.
        QueueOutcome queueBill(const QJsonObject &payload) {
            std::optional<QueueOutcome> outcome;
            queue->queueSale(payload, nullptr, [&outcome](const QueueOutcome &o) { outcome = o; });
            (void)velmo::test::waitFor([&] { return outcome.has_value(); }, 10000);
            return outcome.value_or(QueueOutcome{});
        }
        // Waits up to 20 s because one run may send several bills. A run that is skipped comes
        // back as an empty list, the same value a timeout would give.
        QList<SyncResult> syncAll() {
            std::optional<QList<SyncResult>> results;
            queue->syncAll(nullptr, [&results](const QList<SyncResult> &r) { results = r; });
            (void)velmo::test::waitFor([&] { return results.has_value(); }, 20000);
            return results.value_or(QList<SyncResult>{});
        }
        // Reads the status field of the offline sale stored under a temporary invoice number.
        QString statusOf(const QString &temp) {
            return run([temp](OfflineStore &s) { return s.getByKey(stores::OfflineSales, temp); })
                .record.value(QStringLiteral("status"))
                .toString();
        }
    };

private Q_SLOTS:
    // Stock is Zincovit 10 with batch ZX-9, azithral 0, Paracetamol 650 5 and Dolo 650 3 (both
    // with generic Paracetamol), and Cetzine 2 with barcode 8901234. "CET" finds Cetzine by name
    // and the other two through "paracetamol", and the results come sorted by name. "650b" would
    // match Paracetamol 650 and its batch B3 only if fields were joined, and "%" must match no
    // text.
    void stockSearch_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // Stock: Zincovit 10, azithral 0 (never listed), Paracetamol 650 5, Dolo 650 3, "Cetzine" 2.
        QTest::newRow("empty lists every batch with stock by name")
            << QString() << QStringList{"Cetzine", "Dolo 650", "Paracetamol 650", "Zincovit"};
        QTest::newRow("blank is empty")
            << QStringLiteral("   ") << QStringList{"Cetzine", "Dolo 650", "Paracetamol 650", "Zincovit"};
        QTest::newRow("name fragment in any case")
            << QStringLiteral("CET") << QStringList{"Cetzine", "Dolo 650", "Paracetamol 650"};
        QTest::newRow("generic name")
            << QStringLiteral("paracetamol") << QStringList{"Dolo 650", "Paracetamol 650"};
        QTest::newRow("batch number") << QStringLiteral("zx-9") << QStringList{"Zincovit"};
        QTest::newRow("barcode") << QStringLiteral("89012") << QStringList{"Cetzine"};
        QTest::newRow("no stock never listed") << QStringLiteral("azith") << QStringList{};
        QTest::newRow("never across two fields") << QStringLiteral("650b") << QStringList{};
        QTest::newRow("like wildcards are text") << QStringLiteral("%") << QStringList{};
    }
    void stockSearch() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        Rig rig;
        // Batch 5 is given in the nested form, with name and barcode inside "product", so the
        // search depends on flattenStockBatch lifting them to the top.
        const QList<QJsonObject> batches{
            batch(1, QStringLiteral("Zincovit"), 10, QStringLiteral("ZX-9")),
            batch(2, QStringLiteral("azithral 500"), 0),
            batch(3, QStringLiteral("Paracetamol 650"), 5, {}, QStringLiteral("Paracetamol")),
            batch(4, QStringLiteral("Dolo 650"), 3, {}, QStringLiteral("Paracetamol")),
            flattenStockBatch(
                QJsonObject{{QStringLiteral("id"), 5},
                            {QStringLiteral("current_quantity"), 2},
                            {QStringLiteral("batch_no"), QStringLiteral("C1")},
                            {QStringLiteral("product"),
                             QJsonObject{{QStringLiteral("product_name"), QStringLiteral("Cetzine")},
                                         {QStringLiteral("barcode"), QStringLiteral("8901234")}}}}),
        };
        // The batches must be stored before the search. A failed store would make every row fail
        // for the wrong reason.
        QVERIFY(
            rig.wait([&](auto done) { rig.db->putAll(stores::StockBatches, batches, nullptr, done); }).ok);
        const OfflineAnswer found =
            rig.wait([&](auto done) { rig.db->searchStockBatches(text, nullptr, done); });
        QVERIFY2(found.ok, qPrintable(found.error));
        QCOMPARE(names(found.records), expected);
    }

    // flattenStockBatch must take display_name as product_name, set drug_schedule to "NONE" when
    // the input has none, and lift barcode and generic_name out of the nested product.
    void flattenedBatchKeepsScheduleAndBarcode() {
        const QJsonObject flat = flattenStockBatch(QJsonObject{
            {QStringLiteral("id"), 9},
            {QStringLiteral("display_name"), QStringLiteral("Shown")},
            {QStringLiteral("product"), QJsonObject{{QStringLiteral("barcode"), QStringLiteral("123")},
                                                    {QStringLiteral("generic_name"), QStringLiteral("G")}}}});
        QCOMPARE(flat.value(QStringLiteral("product_name")).toString(), QStringLiteral("Shown"));
        QCOMPARE(flat.value(QStringLiteral("drug_schedule")).toString(), QStringLiteral("NONE"));
        QCOMPARE(flat.value(QStringLiteral("barcode")).toString(), QStringLiteral("123"));
        QCOMPARE(flat.value(QStringLiteral("generic_name")).toString(), QStringLiteral("G"));
    }

    // The batch starts at 3. Selling 5 clamps it at 0, selling 2 leaves 1, and an unknown id "77"
    // still answers ok and leaves batch 1 untouched.
    void deductLocalStock_data() {
        QTest::addColumn<QString>("batchId");
        QTest::addColumn<double>("units");
        QTest::addColumn<double>("left");
        QTest::newRow("3 sold as 5 leaves 0, not -2") << QStringLiteral("1") << 5.0 << 0.0;
        QTest::newRow("part of the stock") << QStringLiteral("1") << 2.0 << 1.0;
        QTest::newRow("a missing batch is ignored") << QStringLiteral("77") << 5.0 << 3.0;
    }
    void deductLocalStock() {
        QFETCH(QString, batchId);
        QFETCH(double, units);
        QFETCH(double, left);
        Rig rig;
        rig.wait([&](auto done) {
            rig.db->putAll(stores::StockBatches, {batch(1, QStringLiteral("Dolo"), 3)}, nullptr, done);
        });
        // The search list is built before the change: it must follow it.
        rig.wait([&](auto done) { rig.db->searchStockBatches({}, nullptr, done); });
        QVERIFY(rig.wait([&](auto done) { rig.db->deductLocalStock(batchId, units, nullptr, done); }).ok);
        const OfflineAnswer stored =
            rig.wait([&](auto done) { rig.db->getByKey(stores::StockBatches, "1", nullptr, done); });
        // The stored quantity is read back by key, independent of the search list.
        QCOMPARE(stored.record.value(QStringLiteral("current_quantity")).toDouble(), left);
        const OfflineAnswer listed =
            rig.wait([&](auto done) { rig.db->searchStockBatches({}, nullptr, done); });
        // A batch at 0 drops out of the search, because the search never lists batches without
        // stock.
        QCOMPARE(listed.records.size(), left > 0 ? 1 : 0);
    }

    // The 29 and 31 minute rows bracket StaleThresholdMin. A store that was never marked synced
    // counts as stale.
    void staleness_data() {
        QTest::addColumn<int>("minutesAgo"); // -1: never synced
        QTest::addColumn<bool>("stale");
        QTest::newRow("29 minutes ago is fresh") << 29 << false;
        QTest::newRow("31 minutes ago is stale") << 31 << true;
        QTest::newRow("never synced is stale") << -1 << true;
    }
    void staleness() {
        QFETCH(int, minutesAgo);
        QFETCH(bool, stale);
        Rig rig;
        // For the never-synced row setLastSync is skipped. The other rows mark the sync at the
        // mock clock's time and then move the clock forward.
        if (minutesAgo >= 0) {
            rig.wait([&](auto done) { rig.db->setLastSync(stores::Customers, nullptr, done); });
            rig.clock.advanceSecs(minutesAgo * 60);
        }
        const OfflineAnswer a = rig.wait([&](auto done) {
            rig.db->isCacheStale(stores::Customers, OfflineDbService::StaleThresholdMin, nullptr, done);
        });
        QVERIFY(a.ok);
        // isCacheStale reports staleness in the answer's found flag.
        QCOMPARE(a.found, stale);
    }

    // The test hard-codes 50 in the counts and in the message, so it assumes MAX_OFFLINE_SALES is
    // 50.
    void fiftyPendingRefuseTheNextUntilOneSyncs() {
        Rig rig;
        rig.server.on("POST", QStringLiteral("/pos/offline-sync"),
                      RecordingHttpServer::json(200, synced(QStringLiteral("INV-1"), 1)));
        for (int i = 0; i < SyncQueueService::MAX_OFFLINE_SALES; ++i)
            QVERIFY(rig.queueBill(bill(i)).success);
        // QTRY because pendingCount is updated after the store answers, not within queueSale's
        // callback.
        QTRY_COMPARE(rig.queue->pendingCount(), 50);

        const QueueOutcome refused = rig.queueBill(bill(50));
        QVERIFY(!refused.success);
        QVERIFY(refused.limitReached);
        QCOMPARE(refused.error,
                 QStringLiteral("Maximum 50 offline sales reached. Please connect to sync before "
                                "creating new sales."));
        // The refused bill was never written: the store still holds 50.
        QCOMPARE(rig.run([](OfflineStore &s) { return s.getOfflineSaleCount(); }).count, 50);

        std::optional<SyncResult> one;
        // Syncing one bill by its key turns it synced and frees one place below the limit, so the
        // same bill 50 that was refused before is then accepted.
        rig.queue->syncOne(bill(0).value(QStringLiteral("temp_invoice_no")).toString(), nullptr,
                           [&one](const SyncResult &r) { one = r; });
        QTRY_VERIFY(one.has_value());
        QVERIFY(one->success);
        QTRY_COMPARE(rig.queue->pendingCount(), 49);
        QVERIFY(rig.queueBill(bill(50)).success);
        QTRY_COMPARE(rig.queue->pendingCount(), 50);
    }

    void queuedBillCarriesItsTemporaryNumber() {
        Rig rig;
        // With no temporary number in the payload, the queue builds one from counter_id 3 and the
        // clock's milliseconds, giving "OFF-3-1765800000123".
        rig.clock.set(QDateTime::fromMSecsSinceEpoch(1765800000123LL, Qt::UTC));
        QJsonObject payload = bill(0);
        payload.remove(QStringLiteral("temp_invoice_no"));
        const QueueOutcome outcome = rig.queueBill(payload);
        QCOMPARE(outcome.temp_invoice_no, QStringLiteral("OFF-3-1765800000123"));
        rig.server.on("POST", QStringLiteral("/pos/offline-sync"),
                      RecordingHttpServer::json(200, synced(QStringLiteral("INV-9"), 9)));
        rig.syncAll();
        // The bill goes out carrying its temporary number both as temp_invoice_no and as
        // invoice_no.
        const QJsonObject sent = rig.server.requestsTo(QStringLiteral("/pos/offline-sync")).value(0).json();
        QCOMPARE(sent.value(QStringLiteral("temp_invoice_no")).toString(), outcome.temp_invoice_no);
        QCOMPARE(sent.value(QStringLiteral("invoice_no")).toString(), outcome.temp_invoice_no);
    }

    // Under a clock that stands still (or steps back) two bills must still get different keys, or the
    // server answers the second bill with the first one.
    void billKeysNeverRepeat() {
        // The times include two repeats and a step back of 5000 ms. All five keys must still
        // differ, and a key for a later time ends with that time's milliseconds.
        const qint64 ms = 1765900000000LL;
        QSet<QString> keys;
        for (const qint64 at : {ms, ms, ms - 5000, ms + 1, ms})
            keys.insert(newBillKey(4, at));
        QCOMPARE(keys.size(), 5);
        QVERIFY(newBillKey(4, ms + 100000).endsWith(QString::number(ms + 100000)));
    }

    // The conflict type follows the error text, not the HTTP status. Texts about stock (422 or
    // 400) give stock_insufficient, and a "required" field or "Validation" gives validation. Any
    // other error leaves the bill failed with no conflict type. An empty body, or success without
    // data, is reported as "Unknown server error".
    void conflictTable_data() {
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("conflict");
        QTest::addColumn<QString>("error");
        const auto err = [](const char *text) {
            return QJsonObject{{QStringLiteral("success"), false},
                               {QStringLiteral("error"), QLatin1String(text)}};
        };
        QTest::newRow("insufficient stock") << 422 << err("Insufficient stock for batch 7") << "conflict"
                                            << "stock_insufficient"
                                            << "Insufficient stock for batch 7";
        QTest::newRow("stock not enough") << 400 << err("Stock not enough") << "conflict"
                                          << "stock_insufficient"
                                          << "Stock not enough";
        QTest::newRow("required field") << 422 << err("customer_name is required") << "conflict"
                                        << "validation"
                                        << "customer_name is required";
        QTest::newRow("validation in the message")
            << 422
            << QJsonObject{{QStringLiteral("success"), false},
                           {QStringLiteral("message"), QStringLiteral("Validation failed")}}
            << "conflict"
            << "validation"
            << "Validation failed";
        QTest::newRow("a time-out is a failure") << 504 << err("Gateway time-out") << "failed"
                                                 << ""
                                                 << "Gateway time-out";
        QTest::newRow("no text") << 500 << QJsonObject{{QStringLiteral("success"), false}} << "failed"
                                 << ""
                                 << "Unknown server error";
        QTest::newRow("success without data is not synced")
            << 200 << QJsonObject{{QStringLiteral("success"), true}} << "failed"
            << ""
            << "Unknown server error";
    }
    void conflictTable() {
        QFETCH(int, httpStatus);
        QFETCH(QJsonObject, body);
        QFETCH(QString, status);
        QFETCH(QString, conflict);
        QFETCH(QString, error);
        Rig rig;
        rig.server.on("POST", QStringLiteral("/pos/offline-sync"),
                      RecordingHttpServer::json(httpStatus, body));
        // One bill queued against the configured reply, so syncAll must return exactly one result.
        const QString temp = rig.queueBill(bill(1)).temp_invoice_no;
        const QList<SyncResult> results = rig.syncAll();
        QCOMPARE(results.size(), 1);
        QVERIFY(!results.first().success);
        QCOMPARE(results.first().conflict_type, conflict);
        QCOMPARE(results.first().error, error);
        QCOMPARE(rig.statusOf(temp), status);
        // conflictTypeFor, given only the error text, must reach the same type the sync stored.
        QCOMPARE(conflictTypeFor(error), conflict);
        // Failed and conflicting bills are listed for the cashier, and do not count as pending.
        std::optional<QList<QJsonObject>> failed;
        rig.queue->getFailedSales(nullptr, [&failed](const QList<QJsonObject> &f) { failed = f; });
        QTRY_VERIFY(failed.has_value());
        QCOMPARE(failed->size(), 1);
        QCOMPARE(failed->first().value(QStringLiteral("error_message")).toString(), error);
        QTRY_COMPARE(rig.queue->pendingCount(), 0);
    }

    // Rig(true) sends every request to a port where nothing listens, so each attempt fails in
    // transport.
    void transportFailureFailsTheBillAndGoesOffline() {
        Rig rig(true);
        const QString first = rig.queueBill(bill(1)).temp_invoice_no;
        const QString second = rig.queueBill(bill(2)).temp_invoice_no;
        std::optional<QList<SyncResult>> results;
        rig.queue->syncAll(nullptr, [&results](const QList<SyncResult> &r) { results = r; });
        QTRY_VERIFY(results.has_value());
        QCOMPARE(results->size(), 1); // the rest waits for the connection
        QVERIFY(!results->first().error.isEmpty());
        QCOMPARE(results->first().conflict_type, QString());
        QCOMPARE(rig.statusOf(first), QStringLiteral("failed"));
        // The second bill was never tried: after the first transport failure the run stops and
        // leaves the rest pending.
        QCOMPARE(rig.statusOf(second), QStringLiteral("pending"));
        // A transport failure also marks the service offline, even though the platform's link was
        // never reported down.
        QVERIFY(!rig.status->isOnline());
    }

    // Each offline-to-online step asks for one delayed start, giving 2 for two cycles. Firing both
    // must still give one run, seen as syncingChanged true and then false, and a single request.
    void twoOnlineEventsWithinTheSettleTimeStartOneRun() {
        Rig rig;
        rig.server.on("POST", QStringLiteral("/pos/offline-sync"),
                      RecordingHttpServer::json(200, synced(QStringLiteral("INV-1"), 1)));
        rig.queueBill(bill(1));
        QSignalSpy runs(rig.queue.get(), &SyncQueueService::syncingChanged);
        rig.status->setPlatformOnline(false);
        rig.status->setPlatformOnline(true);
        rig.status->setPlatformOnline(false);
        rig.status->setPlatformOnline(true);
        QCOMPARE(rig.delayed.size(), 2);
        QCOMPARE(runs.size(), 0); // nothing before the link has settled
        // std::exchange empties delayed before the callbacks run, so any delay a callback asks for
        // is not run in the same loop.
        for (const auto &elapsed : std::exchange(rig.delayed, {}))
            elapsed();
        QTRY_COMPARE(runs.size(), 2); // syncing on, then off: one run
        QCOMPARE(runs.at(0).at(0).toBool(), true);
        QCOMPARE(rig.server.requestsTo(QStringLiteral("/pos/offline-sync")).size(), 1);
    }

    void runIsSkippedWhileOneRunsOrOffline() {
        Rig rig;
        // The last field makes the server hold the request open until releaseHanging, which keeps
        // the first run in progress.
        rig.server.on("POST", QStringLiteral("/pos/offline-sync"),
                      RecordingHttpServer::Response{200, "{}", "application/json", true});
        rig.queueBill(bill(1));
        rig.queue->syncAll();
        QTRY_VERIFY(rig.queue->isSyncing());
        QTRY_COMPARE(rig.server.requestsTo(QStringLiteral("/pos/offline-sync")).size(), 1);
        QVERIFY(rig.syncAll().isEmpty()); // a second run while one is going returns at once
        rig.server.releaseHanging();
        QTRY_VERIFY(!rig.queue->isSyncing());
        // After the hung run the bill is set back to Pending, so the only reason for the next run
        // to send nothing is that the service is offline.
        rig.status->setPlatformOnline(false);
        rig.run([](OfflineStore &s) {
            return s.updateSaleStatus(bill(1).value(QStringLiteral("temp_invoice_no")).toString(),
                                      sale_status::Pending, {}, QDateTime::currentDateTimeUtc());
        });
        QVERIFY(rig.syncAll().isEmpty()); // offline
        // Still one request: neither skipped run reached the server.
        QCOMPARE(rig.server.requestsTo(QStringLiteral("/pos/offline-sync")).size(), 1);
    }

    void interruptedBillIsSentAgainAndTheRepeatCountsAsSynced() {
        Rig rig;
        const QString temp = rig.queueBill(bill(1)).temp_invoice_no;
        // A crash while it was being sent: the server may or may not have it.
        rig.run([temp](OfflineStore &s) {
            // A bill left in Syncing stands for a send that was cut off.
            return s.updateSaleStatus(temp, sale_status::Syncing, {}, QDateTime::currentDateTimeUtc());
        });
        QJsonObject repeat = synced(QStringLiteral("INV-42"), 42);
        repeat.insert(QStringLiteral("message"), QStringLiteral("This offline bill was already synced."));
        rig.server.on("POST", QStringLiteral("/pos/offline-sync"), RecordingHttpServer::json(200, repeat));
        bool started = false;
        // start must turn Syncing bills back into pending before it reports ok, as the next two
        // checks show.
        rig.queue->start([&started](bool ok) { started = ok; });
        QTRY_VERIFY(started);
        QCOMPARE(rig.statusOf(temp), QStringLiteral("pending"));
        QTRY_COMPARE(rig.queue->pendingCount(), 1);
        const QList<SyncResult> results = rig.syncAll();
        QCOMPARE(results.size(), 1);
        QVERIFY(results.first().success);
        // A reply saying the bill was already synced, but carrying data, counts as success. The
        // server id is kept as a string, so 42 becomes "42".
        QCOMPARE(results.first().server_invoice_no, QStringLiteral("INV-42"));
        QCOMPARE(results.first().server_sale_id, QStringLiteral("42"));
        QCOMPARE(rig.statusOf(temp), QStringLiteral("synced"));
        QTRY_COMPARE(rig.queue->pendingCount(), 0);
    }

    void retryAndDiscard() {
        Rig rig;
        rig.server.on("POST", QStringLiteral("/pos/offline-sync"),
                      RecordingHttpServer::json(
                          422, QJsonObject{{QStringLiteral("error"), QStringLiteral("Insufficient stock")}}));
        const QString kept = rig.queueBill(bill(1)).temp_invoice_no;
        const QString dropped = rig.queueBill(bill(2)).temp_invoice_no;
        rig.syncAll();
        QCOMPARE(rig.statusOf(kept), QStringLiteral("conflict"));

        rig.server.on("POST", QStringLiteral("/pos/offline-sync"),
                      RecordingHttpServer::json(200, synced(QStringLiteral("INV-7"), 7)));
        std::optional<SyncResult> retried;
        // retryFailed sends one conflicted bill again. With the server now accepting, it is stored
        // as synced together with the server's invoice number.
        rig.queue->retryFailed(kept, nullptr, [&retried](const SyncResult &r) { retried = r; });
        QTRY_VERIFY(retried.has_value());
        QVERIFY(retried->success);
        const OfflineAnswer record =
            rig.run([kept](OfflineStore &s) { return s.getByKey(stores::OfflineSales, kept); });
        QCOMPARE(record.record.value(QStringLiteral("status")).toString(), QStringLiteral("synced"));
        QCOMPARE(record.record.value(QStringLiteral("server_invoice_no")).toString(),
                 QStringLiteral("INV-7"));

        bool discarded = false;
        // discardSale deletes the record outright, rather than giving it a status.
        rig.queue->discardSale(dropped, nullptr, [&discarded](bool ok) { discarded = ok; });
        QTRY_VERIFY(discarded);
        QVERIFY(
            !rig.run([dropped](OfflineStore &s) { return s.getByKey(stores::OfflineSales, dropped); }).found);
    }

    void cleanSyncedKeepsADay() {
        Rig rig;
        rig.server.on("POST", QStringLiteral("/pos/offline-sync"),
                      RecordingHttpServer::json(200, synced(QStringLiteral("INV-1"), 1)));
        const QString old = rig.queueBill(bill(1)).temp_invoice_no;
        rig.syncAll(); // synced now; the run's own clean-up keeps it
        QCOMPARE(rig.statusOf(old), QStringLiteral("synced"));
        // The old bill is 23 hours synced when the recent one is made and synced. After 2 more
        // hours they are 25 and 2 hours old, so cleanSynced must drop only the old one.
        rig.clock.advanceSecs(23 * 3600);
        const QString recent = rig.queueBill(bill(2)).temp_invoice_no;
        rig.syncAll();
        rig.clock.advanceSecs(2 * 3600); // old: 25 hours, recent: 2 hours
        bool cleaned = false;
        rig.queue->cleanSynced(nullptr, [&cleaned](bool ok) { cleaned = ok; });
        QTRY_VERIFY(cleaned);
        QVERIFY(!rig.run([old](OfflineStore &s) { return s.getByKey(stores::OfflineSales, old); }).found);
        QCOMPARE(rig.statusOf(recent), QStringLiteral("synced"));
    }

    void replaceKeepsThePreviousCopyOnFailure() {
        Rig rig;
        rig.wait([&](auto done) {
            // The final true is passed unchanged to both replaceStore calls, and the first call
            // lays down the copy the failed one must keep.
            rig.db->replaceStore(
                stores::Customers,
                {QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("name"), QStringLiteral("Asha")}}},
                true, nullptr, done);
        });
        // A record without its key fails the whole replacement.
        const OfflineAnswer failed = rig.wait([&](auto done) {
            rig.db->replaceStore(stores::Customers,
                                 {QJsonObject{{QStringLiteral("id"), 2}},
                                  QJsonObject{{QStringLiteral("name"), QStringLiteral("x")}}},
                                 true, nullptr, done);
        });
        // The second set has one record without an id. The whole replacement must fail and leave
        // Asha as the only customer.
        QVERIFY(!failed.ok);
        const OfflineAnswer all =
            rig.wait([&](auto done) { rig.db->getAll(stores::Customers, nullptr, done); });
        QCOMPARE(all.records.size(), 1);
        QCOMPARE(all.records.first().value(QStringLiteral("name")).toString(), QStringLiteral("Asha"));
        // Searching the name index for "SH" must find "Asha", so the match is on part of the name
        // and ignores case.
        const OfflineAnswer byName = rig.wait(
            [&](auto done) { rig.db->searchByIndex(stores::Customers, "name", "SH", nullptr, done); });
        QCOMPARE(byName.records.size(), 1);
        // An index name made of SQL punctuation must come back as a failed answer.
        QVERIFY(!rig.wait([&](auto done) {
                        rig.db->searchByIndex(stores::Customers, "data) --", "a", nullptr, done);
                    })
                     .ok);
    }

    void unopenableFileFailsEveryOperation() {
        test::MockClock clock;
        QTemporaryDir dir;
        // A folder where the file should be: SQLite cannot open it.
        QDir(dir.path()).mkpath(QStringLiteral("taken.sqlite"));
        // A folder sits at the database path, so opening fails. The service reports this once,
        // through opened(false).
        OfflineDbService db(&clock, dir.filePath(QStringLiteral("taken.sqlite")));
        QSignalSpy opened(&db, &OfflineDbService::opened);
        QVERIFY(opened.wait(10000));
        QCOMPARE(opened.first().at(0).toBool(), false);
        std::optional<OfflineAnswer> a;
        // count stands for any operation: after a failed open it must answer not ok instead of
        // never answering.
        db.count(stores::Customers, nullptr, [&a](const OfflineAnswer &x) { a = x; });
        QTRY_VERIFY(a.has_value());
        QVERIFY(!a->ok);
    }
};

// Runs the tests with a non-GUI application object but a running event loop, which the
// callback-driven services need.
QTEST_GUILESS_MAIN(OfflineQueueTest)
#include "tst_offlinequeue.moc"
