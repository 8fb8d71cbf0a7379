/*
 * Checks the billing controller's offline path against PosFixture. Most tests build a Rig, which
 * starts the fixture, attaches an OfflineCounter with its own SQLite file to the controller and
 * lowers batch 11 in the local copy. They then check out with the network reported down and read
 * the offline store back through the counter's database service. One test instead writes a
 * version-1 file by hand and opens it twice with OfflineStore to check that the upgrade keeps a
 * queued bill.
 */
#include "../posfixture.h"
#include "sales/offline/networkstatusservice.h"
#include "sales/offline/offlinecacheservice.h"
#include "sales/offline/offlinecounter.h"
#include "sales/offline/offlinedbservice.h"
#include "sales/offline/offlinestore.h"
#include "sales/offline/syncqueueservice.h"
#include "wait.h"

#include <QSqlDatabase>
#include <QSqlQuery>

using namespace velmo;
using namespace velmo::sales;
using namespace velmo::sales::fixtures;
using namespace velmo::sales::offline;

// The billing screen's logic with the server out of reach: new bills go into the offline queue.
class OfflineCounterTest : public QObject {
    Q_OBJECT

    struct Rig {
        // Declared first so it is destroyed last, after the network service, the counter and the
        // spy, which are built from pointers into it.
        PosFixture fx;
        std::unique_ptr<NetworkStatusService> network;
        std::unique_ptr<OfflineCounter> counter;
        std::unique_ptr<QSignalSpy> messages;

        bool start() {
            if (!fx.start())
                return false;
            network = std::make_unique<NetworkStatusService>(NetworkStatusService::Platform::Ignore);
            counter = std::make_unique<OfflineCounter>(fx.api.get(), fx.pos.get(), &fx.clock,
                                                       fx.dir.filePath(QStringLiteral("offline.sqlite")),
                                                       network.get());
            // The starter drops the function it is handed, so delayed work the queue schedules
            // never runs and the store changes only through what each test does.
            counter->queue()->setDelayStarter([](QObject *, int, std::function<void()>) {});
            fx.controller->setOffline(counter.get());
            // waitForTitle and lastMessage read every controller message this spy records from
            // here on.
            messages = std::make_unique<QSignalSpy>(fx.controller.get(), &PosController::message);
            // Opening refreshes the never-synced copy from the server; then batch 11 has 3 units left.
            QSignalSpy refreshed(counter->cache(), &OfflineCacheService::refreshed);
            // size() > 0 covers a refresh that already fired during openCounter; otherwise it
            // waits up to 10 s. Any failure makes start return false, which fails the test's
            // QVERIFY.
            if (!fx.openCounter() || !(refreshed.size() > 0 || refreshed.wait(10000)))
                return false;
            QJsonObject local = fx.batch(11);
            local.insert(QStringLiteral("current_quantity"), 3);
            bool stored = false;
            // With a null context the answer only sets stored; waitFor then gives up after 10 s
            // and start returns false.
            counter->db()->putAll(stores::StockBatches, {flattenStockBatch(local)}, nullptr,
                                  [&stored](const OfflineAnswer &a) { stored = a.ok; });
            return velmo::test::waitFor([&] { return stored; }, 10000);
        }
        // Turns an asynchronous store job into a blocking call for the tests; after 10 s with no
        // answer it returns a failure whose ok is false.
        OfflineAnswer run(OfflineDbService::Job job) {
            std::optional<OfflineAnswer> answer;
            counter->db()->run(std::move(job), nullptr, [&answer](const OfflineAnswer &a) { answer = a; });
            if (!velmo::test::waitFor([&] { return answer.has_value(); }, 10000))
                return OfflineAnswer::failure(QStringLiteral("no answer"));
            return *answer;
        }
        // Searches all recorded titles, not only the last one.
        bool waitForTitle(const QString &title) {
            return velmo::test::waitFor([&] { return titles(*messages).contains(title); }, 10000);
        }
    };

private Q_SLOTS:
    // A counter's file from before this build (version 1, a bill still waiting in it) opens with
    // the bill kept: an upgrade never loses a queued sale.
    void existingFileKeepsItsQueuedBills() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("offline.sqlite"));
        {
            // Builds the old file by hand: only the first schema step's statements, one pending
            // bill and user_version 1, under a connection name of its own.
            QSqlDatabase old =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old-offline"));
            old.setDatabaseName(path);
            QVERIFY(old.open());
            QSqlQuery q(old);
            const QList<velmo::core::storage::SchemaStep> steps = OfflineStore::schemaSteps();
            for (const QString &sql : steps.first().statements)
                QVERIFY2(q.exec(sql), qPrintable(sql));
            QVERIFY(q.exec(QStringLiteral(
                "INSERT INTO offline_sales (temp_invoice_no, data, status, created_at) VALUES "
                "('OFF-9-1', '{\"temp_invoice_no\":\"OFF-9-1\"}', 'pending', '2026-12-15T10:00:00Z')")));
            QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = 1")));
            // Releasing the query before closing leaves nothing bound to the connection, and
            // removeDatabase runs only after old has left scope.
            q = QSqlQuery();
            old.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("old-offline"));
        // The first opening meets version 1 and upgrades the file, the second opens the upgraded
        // file; both must count exactly one pending bill.
        for (int opening = 0; opening < 2; ++opening) {
            OfflineStore store;
            QVERIFY2(store.open(path), qPrintable(store.openError()));
            QCOMPARE(store.getOfflineSaleCount(QStringLiteral("pending")).count, 1);
            QCOMPARE(store.getOfflineSales().records.size(), 1);
        }
    }

    void offlineBillIsQueuedAndLowersTheLocalStock() {
        Rig rig;
        QVERIFY(rig.start());
        // The temporary number ends in the clock's milliseconds, so with this time it is
        // OFF-9-1765800000555, as expected below.
        rig.fx.clock.set(QDateTime::fromMSecsSinceEpoch(1765800000555LL));
        rig.network->setPlatformOnline(false);
        QVERIFY(rig.fx.controller->isOffline());
        // Five units against the 3 the Rig left in the copy.
        rig.fx.controller->addBatchToBill(rig.fx.batch(11), 5);
        QCOMPARE(rig.fx.controller->model()->rowCount(), 1);
        QSignalSpy printed(rig.fx.controller.get(), &PosController::printRequested);
        rig.fx.controller->expressCheckout();
        // Express checkout prints the queued bill at once, with no question first.
        QTRY_COMPARE(printed.count(), 1);

        const QString temp = QStringLiteral("OFF-9-1765800000555");
        QCOMPARE(rig.fx.controller->invoiceNoText(), temp);
        // No POST reached /pos/sales: the bill went only to the queue.
        QVERIFY(rig.fx.requests("POST", QStringLiteral("/pos/sales")).isEmpty());
        const OfflineAnswer queued = rig.run([](OfflineStore &s) { return s.getOfflineSales(); });
        QCOMPARE(queued.records.size(), 1);
        const QJsonObject bill = queued.records.first();
        QCOMPARE(bill.value(QStringLiteral("status")).toString(), QStringLiteral("pending"));
        QCOMPARE(bill.value(QStringLiteral("temp_invoice_no")).toString(), temp);
        const QJsonObject data = bill.value(QStringLiteral("data")).toObject();
        QCOMPARE(data.value(QStringLiteral("temp_invoice_no")).toString(), temp);
        QCOMPARE(data.value(QStringLiteral("invoice_no")).toString(), temp);
        QCOMPARE(data.value(QStringLiteral("invoice_status")).toString(), QStringLiteral("completed"));
        QTRY_COMPARE(rig.fx.controller->pendingSyncCount(), 1);
        // 3 units in the copy, more sold: 0 left, never below.
        QTRY_COMPARE(
            rig.run([](OfflineStore &s) { return s.getByKey(stores::StockBatches, QStringLiteral("11")); })
                .record.value(QStringLiteral("current_quantity"))
                .toDouble(),
            0.0);
    }

    void fullQueueRefusesTheBillAndKeepsIt() {
        Rig rig;
        QVERIFY(rig.start());
        // Each bill gets a distinct number by adding i to the milliseconds; filling the store
        // directly leaves it at the limit before checkout.
        for (int i = 0; i < SyncQueueService::MAX_OFFLINE_SALES; ++i) {
            const QString no = offlineInvoiceNumber(9, 1765800000000LL + i);
            QVERIFY(rig.run([no](OfflineStore &s) {
                           return s.addOfflineSale(QJsonObject{
                               {QStringLiteral("temp_invoice_no"), no},
                               {QStringLiteral("data"), QJsonObject()},
                               {QStringLiteral("status"), QStringLiteral("pending")},
                               {QStringLiteral("created_at"), QStringLiteral("2026-12-15T09:00:00Z")}});
                       })
                        .ok);
        }
        rig.network->setPlatformOnline(false);
        rig.fx.controller->addBatchToBill(rig.fx.batch(12), 1);
        rig.fx.controller->expressCheckout();
        QVERIFY(rig.waitForTitle(QStringLiteral("Offline Limit Reached")));
        QCOMPARE(
            lastMessage(*rig.messages).text,
            QStringLiteral("Maximum 50 offline sales reached. Please connect to the internet to sync before "
                           "creating new sales."));
        // Saving has ended and the line stays on the bill, so the cashier can check out again
        // later.
        QCOMPARE(rig.fx.controller->model()->rowCount(), 1); // nothing lost
        QVERIFY(!rig.fx.controller->isSaving());
        // Still 50: the refused bill was not added to the store.
        QCOMPARE(rig.run([](OfflineStore &s) { return s.getOfflineSaleCount(); }).count, 50);
        QVERIFY(rig.fx.requests("POST", QStringLiteral("/pos/sales")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(OfflineCounterTest)
#include "tst_offlinecounter.moc"
