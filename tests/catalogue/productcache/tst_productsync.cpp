// Proves the product sync and the cache-first searches against a recording server: when a sync
// starts, how it pages and reports progress, what a cancel or a failure leaves behind, and which
// searches the cache answers and which go to the server (whose answers are never stored).
#include "catalogue/productcache/productcachedb.h"
#include "catalogue/productcache/productsyncservice.h"
#include "catalogue/productservice.h"
#include "core/api/apiclient.h"
#include "core/session/localstorageservice.h"
#include "mockclock.h"
#include "recordinghttpserver.h"
#include "wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using namespace velmo::catalogue;
using velmo::core::ApiClient;
using velmo::core::ApiResult;
using velmo::core::LocalStorageService;
using velmo::test::MockClock;
using velmo::test::RecordingHttpServer;

namespace {

// The one tenant these tests sync for. It is written into every product row and returned by the
// tenant provider.
constexpr qint64 kTenant = 7;
constexpr qint64 kMinute = 60'000;

// A row as the list endpoint sends it: each product belongs to kTenant and is not global.
QJsonObject product(qint64 id, const QString &name) {
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("tenant_id"), kTenant},
                       {QStringLiteral("product_name"), name},
                       {QStringLiteral("generic_name"), QStringLiteral("Generic %1").arg(id)},
                       {QStringLiteral("is_global"), false}};
}

} // namespace

class TestProductSync : public QObject {
    Q_OBJECT

    QNetworkAccessManager m_network;
    // The pointers are rebuilt by init and destroyed by cleanup, so each test starts with an empty
    // cache, settings file and server.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RecordingHttpServer> m_server;
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<ProductService> m_products;
    std::unique_ptr<ProductCacheDb> m_cache;
    std::unique_ptr<LocalStorageService> m_storage;
    std::unique_ptr<ProductSyncService> m_sync;
    // Fixed time set in init. Every last-sync figure is computed from it, so how long ago a sync
    // happened is exact.
    MockClock m_clock;
    // Collects what the sync hands to its delay starter instead of starting a timer. The reset
    // after a completed sync happens only when a test calls it.
    QList<std::function<void()>> m_delayed; // the 2-second reset, fired by hand
    // Size of the catalogue the fake list endpoint serves.
    int m_catalogueSize = 0;
    // Page whose answer is held until releaseHanging. Pages start at 1, so 0 holds none.
    int m_hangPage = 0;
    // Can replace one page's answer. A response with status 0 falls through to the normal page.
    std::function<RecordingHttpServer::Response(int page)> m_pageOverride;

    // The own catalogue, served page by page like the real list endpoint.
    RecordingHttpServer::Response pageAnswer(const RecordingHttpServer::Request &request) {
        // Page and per_page come from the query the sync sent, so the served page always matches
        // what was asked for.
        const int page = request.query.queryItemValue(QStringLiteral("page")).toInt();
        const int perPage = request.query.queryItemValue(QStringLiteral("per_page")).toInt();
        if (m_pageOverride) {
            RecordingHttpServer::Response response = m_pageOverride(page);
            if (response.status != 0)
                return response;
        }
        QJsonArray rows;
        // Page p covers rows (p-1)·perPage up to the catalogue size, with ids one higher than the
        // index. With 1234 rows at 500 per page, page 3 holds ids 1001 to 1234.
        for (int i = (page - 1) * perPage; i < std::min(m_catalogueSize, page * perPage); ++i)
            rows.append(product(i + 1, QStringLiteral("Paracetamol %1").arg(i + 1)));
        // Rounds up, but never below 1. For example, (1234 + 499) / 500 = 3, and an empty
        // catalogue still reports one page.
        const int lastPage = std::max(1, (m_catalogueSize + perPage - 1) / perPage);
        RecordingHttpServer::Response response =
            RecordingHttpServer::envelope(QJsonObject{{QStringLiteral("data"), rows},
                                                      {QStringLiteral("current_page"), page},
                                                      {QStringLiteral("last_page"), lastPage},
                                                      {QStringLiteral("per_page"), perPage},
                                                      {QStringLiteral("total"), m_catalogueSize}});
        response.hang = page == m_hangPage;
        return response;
    }

    QList<RecordingHttpServer::Request> productRequests() const {
        return m_server->requestsTo(QStringLiteral("/products"));
    }

    // Writes straight into the cache under kTenant, bypassing the sync. It checks only the first
    // saved signal's success flag, not its ticket.
    bool store(const QJsonArray &rows) {
        QSignalSpy spy(m_cache.get(), &ProductCacheDb::saved);
        m_cache->saveProducts(rows, kTenant);
        return spy.wait(10000) && spy.first().at(1).toBool();
    }

    // Runs the sync to its end (complete or stopped).
    bool finishSync() {
        QSignalSpy done(m_sync.get(), &ProductSyncService::syncCompleted);
        QSignalSpy stopped(m_sync.get(), &ProductSyncService::syncStopped);
        return velmo::test::waitFor([&] { return !done.isEmpty() || !stopped.isEmpty(); }, 30000) &&
               !done.isEmpty();
    }

    // The owner lives only for this call, and the handler keeps the first result it gets.
    ApiResult answerOf(const std::function<void(QObject *, ProductSyncService::ResultHandler)> &call) {
        QObject owner;
        std::optional<ApiResult> answer;
        call(&owner, [&answer](const ApiResult &result) { answer = result; });
        // Every answer, local ones included, arrives later on the event loop.
        if (answer)
            return ApiResult{};
        if (!velmo::test::waitFor([&answer] { return answer.has_value(); }, 10000))
            return ApiResult{};
        return *answer;
    }

private Q_SLOTS:
    // Registered so ApiResult can be carried in signal arguments recorded by spies and through
    // queued connections.
    void initTestCase() { qRegisterMetaType<ApiResult>(); }

    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_server = std::make_unique<RecordingHttpServer>();
        // The server must be listening before its URL is handed to the ApiClient.
        QVERIFY(m_server->listen());
        m_catalogueSize = 0;
        m_hangPage = 0;
        m_pageOverride = nullptr;
        m_delayed.clear();
        m_server->on("GET", QStringLiteral("/products"),
                     [this](const RecordingHttpServer::Request &request) { return pageAnswer(request); });
        // The name-search endpoint answers with the single product 9001, whatever the term. Any
        // fast search routed to the server therefore yields one row.
        m_server->on(
            "GET", QStringLiteral("/products/search/name"), [](const RecordingHttpServer::Request &) {
                return RecordingHttpServer::envelope(QJsonArray{product(9001, QStringLiteral("Zzzquil"))});
            });
        m_api = std::make_unique<ApiClient>(m_server->apiUrl(), &m_network);
        m_products = std::make_unique<ProductService>(m_api.get());
        m_cache = std::make_unique<ProductCacheDb>(m_dir->filePath(QStringLiteral("velmo_products_db")));
        m_storage = std::make_unique<LocalStorageService>(m_dir->filePath(QStringLiteral("settings.ini")));
        m_clock.set(QDateTime(QDate(2026, 12, 15), QTime(10, 0), Qt::UTC));
        m_sync =
            std::make_unique<ProductSyncService>(m_products.get(), m_cache.get(), m_storage.get(), &m_clock);
        // Every sync and local search in these tests works for kTenant.
        m_sync->setTenantProvider([] { return kTenant; });
        m_sync->setDelayStarter([this](QObject *, int ms, std::function<void()> fn) {
            // Fails the test if the reset after completion is delayed by anything other than two
            // seconds.
            QCOMPARE(ms, 2000);
            m_delayed << std::move(fn);
        });
    }

    // Destroys the objects that depend on others first: the sync before the cache and service, the
    // server after its client. The temporary directory goes last, once the cache has closed its
    // file.
    void cleanup() {
        m_sync.reset();
        m_cache.reset();
        m_products.reset();
        m_api.reset();
        m_server.reset();
        m_storage.reset();
        m_dir.reset();
    }

    // An empty store syncs even one minute after a sync. A store with rows syncs only after more
    // than 60 minutes, or if it never synced: exactly 60 does not start one.
    void autoSync_data() {
        QTest::addColumn<int>("cached");
        QTest::addColumn<qint64>("minutesSinceSync"); // -1: never synced
        QTest::addColumn<bool>("syncs");
        QTest::newRow("empty store, synced a minute ago") << 0 << qint64(1) << true;
        QTest::newRow("59 minutes") << 3 << qint64(59) << false;
        QTest::newRow("exactly an hour") << 3 << qint64(60) << false;
        QTest::newRow("61 minutes") << 3 << qint64(61) << true;
        QTest::newRow("never synced") << 3 << qint64(-1) << true;
    }

    void autoSync() {
        QFETCH(int, cached);
        QFETCH(qint64, minutesSinceSync);
        QFETCH(bool, syncs);
        QJsonArray rows;
        for (int i = 1; i <= cached; ++i)
            rows.append(product(i, QStringLiteral("Cached %1").arg(i)));
        if (cached)
            QVERIFY(store(rows));
        // The last sync time is stored in milliseconds, that many minutes before the clock's now.
        if (minutesSinceSync >= 0)
            m_storage->setNumber(ProductSyncService::LastSyncKey,
                                 m_clock.nowMs() - minutesSinceSync * kMinute);
        m_catalogueSize = 3;
        m_sync->autoSync();
        // autoSync decides at once, so isSyncing already reflects the decision on return.
        QCOMPARE(m_sync->isSyncing(), syncs);
        if (syncs)
            QVERIFY(finishSync());
        // The three products fit on one page, so a sync makes exactly one list request.
        QCOMPARE(productRequests().size(), syncs ? 1 : 0);
    }

    // Another tenant's rows do not make the store "not empty" for this one.
    void autoSyncCountsOnlyThisTenant() {
        // The rows belong to kTenant + 1. With a sync only a minute ago, only an empty store for
        // kTenant explains why a sync starts.
        QSignalSpy spy(m_cache.get(), &ProductCacheDb::saved);
        m_cache->saveProducts({product(1, QStringLiteral("Theirs"))}, kTenant + 1);
        QVERIFY(spy.wait(10000));
        m_storage->setNumber(ProductSyncService::LastSyncKey, m_clock.nowMs() - kMinute);
        m_sync->autoSync();
        QVERIFY(m_sync->isSyncing());
        QVERIFY(finishSync());
    }

    // 1234 rows at 500 per page make three pages.
    void pagesInSequenceWithProgress() {
        m_catalogueSize = 1234;
        QSignalSpy progress(m_sync.get(), &ProductSyncService::syncProgressChanged);
        QSignalSpy syncing(m_sync.get(), &ProductSyncService::isSyncingChanged);
        m_sync->syncCatalog();
        QVERIFY(finishSync());

        QList<int> seen;
        for (const auto &args : progress)
            seen << args.first().toInt();
        // Progress after each stored page is the page divided by the last page, times 100,
        // rounded: 1/3 → 33, 2/3 → 67, 3/3 → 100.
        QCOMPARE(seen, (QList<int>{33, 67, 100}));
        // isSyncing changes exactly twice, true then false. There are no extra toggles between
        // pages.
        QCOMPARE(syncing.size(), 2);
        QCOMPARE(syncing.at(0).first().toBool(), true);
        QCOMPARE(syncing.at(1).first().toBool(), false);

        const auto requests = productRequests();
        QCOMPARE(requests.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const QUrlQuery &q = requests.at(i).query;
            QCOMPARE(q.queryItemValue(QStringLiteral("page")), QString::number(i + 1));
            QCOMPARE(q.queryItemValue(QStringLiteral("per_page")), QStringLiteral("500"));
            // Each page asks only for the tenant's own products, with origin "mine" and no search
            // term.
            QCOMPARE(q.queryItemValue(QStringLiteral("filters[origin]")), QStringLiteral("mine"));
            QVERIFY(!q.hasQueryItem(QStringLiteral("search")));
        }
        QCOMPARE(m_cache->getCount().value_or(-1), qint64(1234));
        // The completion time is stored under LastSyncKey as the clock's current milliseconds.
        QCOMPARE(m_storage->getText(ProductSyncService::LastSyncKey), QString::number(m_clock.nowMs()));
        QCOMPARE(m_sync->syncProgress(), 100);
        QCOMPARE(m_delayed.size(), 1);
        // Running the one queued reset brings progress from 100 back to 0.
        m_delayed.takeFirst()();
        QCOMPARE(m_sync->syncProgress(), 0);
    }

    void cancelDuringSecondPage() {
        m_catalogueSize = 1234;
        m_hangPage = 2;
        // A preset last-sync time, to show that a cancelled sync does not overwrite it.
        m_storage->setNumber(ProductSyncService::LastSyncKey, 12345);
        QSignalSpy stopped(m_sync.get(), &ProductSyncService::syncStopped);
        m_sync->syncCatalog();
        // The second request is sent while page 1 is still being written. Page 2 then hangs.
        QTRY_COMPARE_WITH_TIMEOUT(productRequests().size(), 2, 10000);
        // Page 2 is asked for while page 1 is written; page 1 reports once stored.
        QTRY_COMPARE_WITH_TIMEOUT(m_sync->syncProgress(), 33, 10000);
        m_sync->cancelSync();
        // Only a request: the answer still on its way decides.
        QVERIFY(m_sync->isSyncing());
        // Once the held page 2 answer arrives, it is dropped: the cache keeps only page 1's 500
        // rows, and no page 3 is asked for.
        m_server->releaseHanging();
        QVERIFY(stopped.wait(10000));
        QVERIFY(!m_sync->isSyncing());
        QCOMPARE(m_sync->syncProgress(), 0);
        QCOMPARE(m_cache->getCount().value_or(-1), qint64(500));
        QCOMPARE(m_storage->getNumber(ProductSyncService::LastSyncKey), qint64(12345));
        QCOMPARE(productRequests().size(), 2);
        // The next autoSync retries: the interrupted sync never recorded its time.
        m_hangPage = 0;
        // With 500 rows stored and a last sync far older than an hour, autoSync starts a full sync
        // again.
        m_sync->autoSync();
        QVERIFY(m_sync->isSyncing());
        QVERIFY(finishSync());
        QCOMPARE(m_cache->getCount().value_or(-1), qint64(1234));
    }

    // Each row is a page 2 answer that the sync must treat as a failed page: an error status, a
    // refusal, missing or non-list data, a body that is not JSON, or no body at all.
    void failedPageStops_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("server error") << 500 << QByteArray(R"({"success":false,"message":"Server Error"})");
        QTest::newRow("refused") << 200 << QByteArray(R"({"success":false,"message":"No"})");
        QTest::newRow("no data") << 200 << QByteArray(R"({"success":true,"data":null})");
        QTest::newRow("not JSON") << 200 << QByteArray("<html>");
        QTest::newRow("no content") << 204 << QByteArray();
        QTest::newRow("data text") << 200 << QByteArray(R"({"success":true,"data":"ok"})");
        QTest::newRow("record where the page belongs")
            << 200
            << QByteArray(R"({"success":true,"data":{"data":{"id":9},"current_page":2,"last_page":3}})");
    }

    // Page figures sent as text are read as numbers; figures out of range never make the progress
    // leave 0 to 100; a page longer than asked for is stored only as far as the page goes.
    void pageFiguresReadAsNumbers_data() {
        QTest::addColumn<QByteArray>("current");
        QTest::addColumn<QByteArray>("last");
        QTest::addColumn<int>("firstProgress");
        QTest::addColumn<int>("stored");
        QTest::newRow("as text") << QByteArray(R"("1")") << QByteArray(R"("3")") << 33 << 1234;
        QTest::newRow("negative and zero") << QByteArray("-1") << QByteArray("0") << 100 << 500;
    }

    void pageFiguresReadAsNumbers() {
        QFETCH(QByteArray, current);
        QFETCH(QByteArray, last);
        QFETCH(int, firstProgress);
        QFETCH(int, stored);
        m_catalogueSize = 1234;
        m_pageOverride = [current, last](int page) {
            RecordingHttpServer::Response response;
            // Every page other than 1 gets status 0 and so falls through to the normal page.
            response.status = 0;
            if (page != 1)
                return response;
            // 600 rows where 500 were asked for, with ids of their own.
            QJsonArray rows;
            for (int i = 1; i <= 600; ++i)
                rows.append(product(10000 + i, QStringLiteral("Long page %1").arg(i)));
            response.status = 200;
            // Built by hand so the page figures can be placed as raw JSON, either quoted text or
            // bare numbers.
            response.body = R"({"success":true,"data":{"data":)" +
                            QJsonDocument(rows).toJson(QJsonDocument::Compact) + R"(,"current_page":)" +
                            current + R"(,"last_page":)" + last + "}}";
            return response;
        };
        QSignalSpy progress(m_sync.get(), &ProductSyncService::syncProgressChanged);
        m_sync->syncCatalog();
        QVERIFY(finishSync());
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.first().first().toInt(), firstProgress);
        for (const auto &args : progress)
            QVERIFY(args.first().toInt() >= 0 && args.first().toInt() <= 100);
        QCOMPARE(m_cache->getCount().value_or(-1), qint64(stored));
    }

    void failedPageStops() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        m_catalogueSize = 1234;
        // Only page 2 gets the failing status. Pages 1 and 3 get 0 and are served normally.
        m_pageOverride = [status, body](int page) {
            RecordingHttpServer::Response response;
            response.status = page == 2 ? status : 0;
            response.body = body;
            return response;
        };
        QSignalSpy stopped(m_sync.get(), &ProductSyncService::syncStopped);
        m_sync->syncCatalog();
        QVERIFY(stopped.wait(10000));
        QVERIFY(!m_sync->isSyncing());
        QCOMPARE(m_sync->syncProgress(), 0);
        // Polled, because page 1's write may still be finishing when the stop is reported.
        QTRY_COMPARE_WITH_TIMEOUT(m_cache->getCount().value_or(-1), qint64(500), 10000);
        // Still 0: a stopped sync never records a sync time.
        QCOMPARE(m_storage->getNumber(ProductSyncService::LastSyncKey), qint64(0));
        QCOMPARE(productRequests().size(), 2);
    }

    // A page the cache could not store ends the sync: going on would record a complete sync
    // over a hole.
    void failedWriteStops() {
        m_catalogueSize = 1234;
        // Makes page 1's write fail, so the sync stops before anything is stored.
        m_cache->failWritesForTesting(1);
        QSignalSpy stopped(m_sync.get(), &ProductSyncService::syncStopped);
        m_sync->syncCatalog();
        QVERIFY(stopped.wait(10000));
        // Page 2 may already be on its way; it is dropped and page 3 is never asked for.
        QVERIFY(productRequests().size() <= 2);
        for (const auto &request : productRequests())
            QVERIFY(request.query.queryItemValue(QStringLiteral("page")) != QLatin1String("3"));
        QCOMPARE(m_storage->getNumber(ProductSyncService::LastSyncKey), qint64(0));
        QCOMPARE(m_sync->syncProgress(), 0);
        QVERIFY(!m_sync->isSyncing());
    }

    // An empty catalogue is one page with no rows, and it still counts as a complete sync with its
    // time recorded.
    void emptyCatalogueCompletes() {
        m_catalogueSize = 0;
        m_sync->syncCatalog();
        QVERIFY(finishSync());
        QCOMPARE(m_storage->getNumber(ProductSyncService::LastSyncKey), m_clock.nowMs());
    }

    // Page 1 is held, so the second syncCatalog call comes while the first sync is running. It
    // must send no second request.
    void oneSyncAtATime() {
        m_catalogueSize = 10;
        m_hangPage = 1;
        m_sync->syncCatalog();
        m_sync->syncCatalog();
        QTRY_COMPARE_WITH_TIMEOUT(productRequests().size(), 1, 10000);
        m_server->releaseHanging();
        QVERIFY(finishSync());
        QCOMPARE(productRequests().size(), 1);
    }

    // A new sync inside the two seconds after completion keeps its own progress.
    void lateResetLeavesNewSyncAlone() {
        // The first sync completes and leaves its reset queued in m_delayed.
        m_catalogueSize = 10;
        m_sync->syncCatalog();
        QVERIFY(finishSync());
        m_hangPage = 1;
        m_sync->syncCatalog();
        QVERIFY(m_sync->isSyncing());
        // Runs the first sync's reset while the second sync is still waiting for page 1. It must
        // not touch the second sync's state.
        m_delayed.takeFirst()();
        QVERIFY(m_sync->isSyncing());
        // Two list requests in all: one from each sync.
        QTRY_COMPARE_WITH_TIMEOUT(productRequests().size(), 2, 10000);
        m_server->releaseHanging();
        QVERIFY(finishSync());
        QCOMPARE(m_sync->syncProgress(), 100);
    }

    // A cached match with no real filter is answered locally. A filter with a value, a blank term,
    // or a term the cache does not match goes to the server.
    void searchProductsRoutes_data() {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QVariantMap>("filters");
        QTest::addColumn<bool>("local");
        QTest::newRow("cached term") << "par" << QVariantMap() << true;
        QTest::newRow("filter goes to the server")
            << "par" << QVariantMap{{QStringLiteral("manufacturer"), QStringLiteral("Cipla")}} << false;
        QTest::newRow("empty filter value is no filter")
            << "par" << QVariantMap{{QStringLiteral("manufacturer"), QString()}} << true;
        QTest::newRow("blank term") << "   " << QVariantMap() << false;
        QTest::newRow("no cached match") << "zzz" << QVariantMap() << false;
    }

    void searchProductsRoutes() {
        QFETCH(QString, term);
        QFETCH(QVariantMap, filters);
        QFETCH(bool, local);
        // Both cached rows match "par". The server catalogue has 3 rows, so the total in the
        // answer shows which route answered.
        QVERIFY(store(
            {product(1, QStringLiteral("Paracetamol 500")), product(2, QStringLiteral("Parvon Spas"))}));
        m_catalogueSize = 3;
        const ApiResult result = answerOf([&](QObject *owner, ProductSyncService::ResultHandler done) {
            m_sync->searchProducts(term, 1, 20, filters, owner, std::move(done));
        });
        QVERIFY(result.ok);
        QVERIFY(result.success());
        // A local answer is one page holding every match: 2 rows, with per_page set to 2 rather
        // than the 20 asked for.
        if (local) {
            QCOMPARE(productRequests().size(), 0);
            QCOMPARE(result.message, QStringLiteral("Fetched from local DB"));
            QCOMPARE(result.list().size(), 2);
            QCOMPARE(result.currentPage(), 1);
            QCOMPARE(result.lastPage(), 1);
            QCOMPARE(result.perPage(), 2);
            QCOMPARE(result.total(), 2);
            return;
        }
        const auto requests = productRequests();
        QCOMPARE(requests.size(), 1);
        const QUrlQuery &q = requests.first().query;
        QCOMPARE(q.queryItemValue(QStringLiteral("per_page")), QStringLiteral("20"));
        // The term is sent as given only when it is not blank. A blank term sends nothing that is
        // checked here.
        if (!term.trimmed().isEmpty())
            QCOMPARE(q.queryItemValue(QStringLiteral("search")), term);
        for (auto it = filters.begin(); it != filters.end(); ++it)
            QCOMPARE(q.queryItemValue(QStringLiteral("filters[%1]").arg(it.key())), it.value().toString());
        QCOMPARE(result.total(), 3);
    }

    // "zzz" matches no cached row, so the name search goes to the server. The stored count and a
    // local search afterwards show the server's row was not stored.
    void serverAnswerIsNotCached() {
        QVERIFY(store({product(1, QStringLiteral("Paracetamol 500"))}));
        const ApiResult fromServer = answerOf([&](QObject *owner, ProductSyncService::ResultHandler done) {
            m_sync->fastSearchByName(QStringLiteral("zzz"), 20, owner, std::move(done));
        });
        QVERIFY(fromServer.ok);
        QCOMPARE(fromServer.list().size(), 1);
        const auto requests = m_server->requestsTo(QStringLiteral("/products/search/name"));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().query.queryItemValue(QStringLiteral("term")), QStringLiteral("zzz"));
        QCOMPARE(m_cache->getCount().value_or(-1), qint64(1));
        QVERIFY(m_cache->searchProducts(QStringLiteral("zzz")).rows.isEmpty());
    }

    // A term under three characters after trimming gets an empty list and no lookup. A cached
    // prefix is answered locally. A term that is not a name prefix goes to the server, which
    // always answers one row.
    void fastSearch_data() {
        QTest::addColumn<QString>("term");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("asksServer");
        QTest::newRow("two letters: nothing, no lookup") << "pa" << 0 << false;
        QTest::newRow("two letters among blanks") << "  pa  " << 0 << false;
        QTest::newRow("empty") << "" << 0 << false;
        QTest::newRow("cached prefix") << "para" << 1 << false;
        QTest::newRow("any case") << "PARA" << 1 << false;
        QTest::newRow("not a prefix: server") << "cetamol" << 1 << true;
    }

    void fastSearch() {
        QFETCH(QString, term);
        QFETCH(int, rows);
        QFETCH(bool, asksServer);
        QVERIFY(store({product(1, QStringLiteral("Paracetamol 500"))}));
        const ApiResult result = answerOf([&](QObject *owner, ProductSyncService::ResultHandler done) {
            m_sync->fastSearchByName(term, 20, owner, std::move(done));
        });
        QVERIFY(result.ok);
        QVERIFY(result.success());
        QVERIFY(result.data.isArray());
        QCOMPARE(result.list().size(), rows);
        // Counts every request to the server, not only the list endpoint, so the check covers the
        // name-search endpoint too.
        QCOMPARE(m_server->requests().size(), asksServer ? 1 : 0);
        if (rows && !asksServer)
            QCOMPARE(result.message, QStringLiteral("Fetched from local DB"));
    }

    // The cache cannot open. Both kinds of search must pass on its failure instead of falling back
    // to the server, so no request is made at all.
    void storeFailureIsPassedOn() {
        const QString folder = m_dir->filePath(QStringLiteral("in-the-way"));
        QVERIFY(QDir().mkpath(folder));
        ProductCacheDb broken(folder);
        // A local sync over the broken cache. It shares the test's product service, settings and
        // clock.
        ProductSyncService sync(m_products.get(), &broken, m_storage.get(), &m_clock);
        for (const bool prefix : {false, true}) {
            const ApiResult result = answerOf([&](QObject *owner, ProductSyncService::ResultHandler done) {
                if (prefix)
                    sync.fastSearchByName(QStringLiteral("para"), 20, owner, std::move(done));
                else
                    sync.searchProducts(QStringLiteral("para"), 1, 20, {}, owner, std::move(done));
            });
            QVERIFY(!result.ok);
            QVERIFY(!result.failureText().isEmpty());
        }
        QCOMPARE(m_server->requests().size(), 0);
    }

    // A search whose asker is gone never calls back.
    void noAnswerAfterOwnerIsGone() {
        QVERIFY(store({product(1, QStringLiteral("Paracetamol 500"))}));
        bool called = false;
        {
            // The owner is destroyed at the end of the block, before the event loop has had a
            // chance to deliver the answer.
            QObject owner;
            m_sync->fastSearchByName(QStringLiteral("para"), 20, &owner,
                                     [&called](const ApiResult &) { called = true; });
        }
        // Runs the pending events, so an answer that was going to be delivered would have arrived
        // by now.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QVERIFY(!called);
    }
};

QTEST_GUILESS_MAIN(TestProductSync)
#include "tst_productsync.moc"
