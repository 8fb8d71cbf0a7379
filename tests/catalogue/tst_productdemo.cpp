// Proves the product service and the product cache against the demo server over loopback: origin
// filters, summary, name searches, history and trend, creation with a category, both correction
// routes (a shared product becomes the tenant's own copy), the bulk store, and a full sync after
// which the cache answers searches by itself.
#include "catalogue/product.h"
#include "catalogue/productcache/productcachedb.h"
#include "catalogue/productcache/productsyncservice.h"
#include "catalogue/productservice.h"
#include "core/api/apiclient.h"
#include "core/session/localstorageservice.h"
#include "demoserver.h"
#include "seed.h"
#include "wait.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo::catalogue;
using velmo::core::ApiRequest;
using velmo::core::ApiResult;

namespace {
const QDateTime kNow(QDate(2026, 12, 15), QTime(10, 0), Qt::UTC);
}

// Every slot shares one demo server, client and sign-in, all set up in initTestCase. Slots run in
// declaration order and the products they create stay on the server, so later totals include them.
// The final sync compares against the server's current count, so these additions do not upset it.
class TestProductDemo : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Parented to the test object but deleted explicitly in cleanupTestCase, after the service and
    // client that talk to it have been reset.
    velmo::demo::DemoServer *m_server = nullptr;
    QNetworkAccessManager m_network;
    std::unique_ptr<velmo::core::ApiClient> m_api;
    std::unique_ptr<ProductService> m_products;
    // Filled only after the login in initTestCase. The credentials provider lambda reads this
    // member on every request, so the login request itself goes out with default-constructed
    // credentials.
    velmo::core::RequestCredentials m_credentials;

    // Blocks on the shared test helper until the request finishes, giving it up to 30 seconds.
    ApiResult wait(ApiRequest *request) { return velmo::test::resultOf(request, 30000); }

    // Takes the first row of a five-row page filtered by origin, or an empty object when that page
    // has no rows. Callers then read an id of 0 or an empty name, and their own checks fail.
    QJsonObject anyProduct(const QString &origin) {
        // The owner only has to live until wait returns, because the result is copied out before
        // the function ends.
        QObject owner;
        const ApiResult page =
            wait(m_products->paginateProducts(1, 5, QString(), {{QStringLiteral("origin"), origin}}, &owner));
        return page.list().isEmpty() ? QJsonObject() : page.list().first().toObject();
    }

    // Builds the smallest product body the tests send. bulkStore removes "manufacturer" from one
    // copy to get a line the server refuses.
    QJsonObject productPayload(const QString &name) const {
        return {{QStringLiteral("product_name"), name},
                {QStringLiteral("manufacturer"), QStringLiteral("Velmo Remedies")},
                {QStringLiteral("pack_type"), QStringLiteral("STRIP")},
                {QStringLiteral("pack_size"), 10},
                {QStringLiteral("base_unit"), QStringLiteral("TABLET")},
                {QStringLiteral("gst_percent"), 12}};
    }

private Q_SLOTS:
    // Order matters here. ApiResult is registered before any spy or queued signal carries it. The
    // clock is set before start so seeded data and trends follow kNow. The owner password is taken
    // from the demo accounts, and only after login are the token and ids stored for the provider
    // to hand out.
    void initTestCase() {
        qRegisterMetaType<ApiResult>();
        m_server = new velmo::demo::DemoServer(this);
        m_server->setClock([] { return kNow; });
        velmo::demo::DemoServerOptions options;
        options.products = 300;
        QString error;
        QVERIFY2(m_server->start(options, &error), qPrintable(error));
        m_api = std::make_unique<velmo::core::ApiClient>(m_server->apiUrl().toString(), &m_network);
        m_api->setCredentialsProvider([this] { return m_credentials; });
        m_products = std::make_unique<ProductService>(m_api.get());
        QString password;
        // If no account is named "owner", the password stays empty and the login check below
        // fails.
        for (const auto &account : velmo::demo::demoAccounts()) {
            if (account.username == QLatin1String("owner"))
                password = account.password;
        }
        QObject owner;
        const ApiResult login =
            wait(m_api->post(QStringLiteral("/auth/login"),
                             QJsonObject{{QStringLiteral("login_value"), QStringLiteral("owner")},
                                         {QStringLiteral("password"), password}},
                             &owner));
        QVERIFY2(login.ok, qPrintable(login.failureText()));
        const QJsonObject user = login.data.toObject().value(QStringLiteral("user")).toObject();
        m_credentials.token = login.data.toObject().value(QStringLiteral("token")).toString();
        // The tenant id must be positive, because the sync test later hands it to the cache as its
        // tenant.
        m_credentials.tenantId = user.value(QStringLiteral("tenant_id")).toInteger();
        m_credentials.companyId = user.value(QStringLiteral("company_id")).toInteger();
        QVERIFY(m_credentials.tenantId > 0);
    }

    // Teardown runs in reverse dependency order: the service holds the client, and the client
    // points at m_network and the server.
    void cleanupTestCase() {
        m_products.reset();
        m_api.reset();
        delete m_server;
    }

    // The summary figures must agree with the two filtered listings: my_products equals the "mine"
    // total, and total_products equals the sum of both totals. This holds only if the two origins
    // split the catalogue with no overlap.
    void originAndSummary() {
        QObject owner;
        const ApiResult mine = wait(m_products->paginateProducts(
            1, 10, QString(), {{QStringLiteral("origin"), QStringLiteral("mine")}}, &owner));
        const ApiResult global = wait(m_products->paginateProducts(
            1, 10, QString(), {{QStringLiteral("origin"), QStringLiteral("Global")}}, &owner));
        const ApiResult summary = wait(m_products->getSummary(&owner));
        QVERIFY(mine.success() && global.success() && summary.success());
        for (const QJsonValue &row : mine.list())
            QVERIFY(!wire::flag(row.toObject().value(QStringLiteral("is_global"))));
        for (const QJsonValue &row : global.list())
            QVERIFY(wire::flag(row.toObject().value(QStringLiteral("is_global"))));
        const QJsonObject figures = summary.data.toObject();
        QCOMPARE(figures.value(QStringLiteral("my_products")).toInteger(), qint64(mine.total()));
        QCOMPARE(figures.value(QStringLiteral("total_products")).toInteger(),
                 qint64(mine.total() + global.total()));
    }

    // Takes a real product name and searches by its first four characters. For example, "Velmocet
    // 500" gives "Velm". Every hit must start with that prefix, ignoring case. searchByName must
    // answer with a bare array rather than a page.
    void nameSearches() {
        const QJsonObject product = anyProduct(QStringLiteral("mine"));
        const QString name = product.value(QStringLiteral("product_name")).toString();
        QObject owner;
        const ApiResult prefix = wait(m_products->searchByName(name.left(4), &owner));
        QVERIFY(prefix.success());
        QVERIFY(prefix.data.isArray());
        QVERIFY(!prefix.list().isEmpty());
        for (const QJsonValue &row : prefix.list())
            QVERIFY(row.toObject()
                        .value(QStringLiteral("product_name"))
                        .toString()
                        .startsWith(name.left(4), Qt::CaseInsensitive));
        const ApiResult byName = wait(m_products->searchProducts(name, &owner));
        QVERIFY(byName.success());
        QVERIFY(!byName.list().isEmpty());
    }

    // History rows must all carry the chosen product's name and the batch, expiry and invoice
    // fields. perPage must echo the 10 that was asked for.
    void historyAndTrend() {
        const QJsonObject product = anyProduct(QStringLiteral("mine"));
        const qint64 id = product.value(QStringLiteral("id")).toInteger();
        QObject owner;
        const ApiResult history = wait(m_products->getHistory(id, 1, 10, &owner));
        QVERIFY2(history.success(), qPrintable(history.failureText()));
        QCOMPARE(history.perPage(), 10);
        for (const QJsonValue &value : history.list()) {
            const QJsonObject row = value.toObject();
            QCOMPARE(row.value(QStringLiteral("product_name")).toString(),
                     product.value(QStringLiteral("product_name")).toString());
            QVERIFY(row.contains(QStringLiteral("batch_number")));
            QVERIFY(row.contains(QStringLiteral("expiry_date")));
            QVERIFY(row.contains(QStringLiteral("purchase_invoice_id")));
        }
        const ApiResult trend = wait(m_products->getTrend(id, &owner));
        QVERIFY2(trend.success(), qPrintable(trend.failureText()));
        // Twelve monthly points ending in kNow's month, December 2026. Changing kNow changes the
        // expected last label.
        QCOMPARE(trend.list().size(), 12);
        QCOMPARE(trend.list().last().toObject().value(QStringLiteral("month")).toString(),
                 QStringLiteral("Dec 2026"));
        QVERIFY(trend.list().first().toObject().contains(QStringLiteral("total_qty")));
        // An id that matches no product makes the trend call answer 404 instead of an empty
        // series.
        QCOMPARE(wait(m_products->getTrend(99999999, &owner)).status, 404);
    }

    // correctProduct reads the product id from inside the change object. Without an id, the server
    // answers 422 rather than guessing a product.
    void createAndCorrect() {
        QObject owner;
        const ApiResult created = wait(
            m_products->createProductWithCategory(productPayload(QStringLiteral("Velmodol 100")), &owner));
        QVERIFY2(created.success(), qPrintable(created.failureText()));
        const qint64 id = created.data.toObject().value(QStringLiteral("id")).toInteger();
        QVERIFY(id > 0);

        // 15 is used only because it differs from the 10 in productPayload, so the returned
        // pack_size proves the change was applied.
        QJsonObject change{{QStringLiteral("id"), id}, {QStringLiteral("pack_size"), 15}};
        const ApiResult corrected = wait(m_products->correctProduct(change, &owner));
        QVERIFY2(corrected.success(), qPrintable(corrected.failureText()));
        QCOMPARE(corrected.data.toObject().value(QStringLiteral("pack_size")).toDouble(), 15.0);
        QCOMPARE(wait(m_products->correctProduct({{QStringLiteral("pack_size"), 2}}, &owner)).status, 422);

        // A shared product is not changed: the tenant gets its own corrected copy.
        const QJsonObject shared = anyProduct(QStringLiteral("global"));
        const qint64 sharedId = shared.value(QStringLiteral("id")).toInteger();
        // submitCorrection works on a shared product. The answer is a new row with a different id,
        // is_global false, and corrected_from filled in, so the shared row itself is left as it
        // was.
        const ApiResult copy =
            wait(m_products->submitCorrection(sharedId, {{QStringLiteral("pack_size"), 30}}, &owner));
        QVERIFY2(copy.success(), qPrintable(copy.failureText()));
        const QJsonObject own = copy.data.toObject();
        QVERIFY(own.value(QStringLiteral("id")).toInteger() != sharedId);
        QVERIFY(!wire::flag(own.value(QStringLiteral("is_global"))));
        QVERIFY(!own.value(QStringLiteral("corrected_from")).toString().isEmpty());
    }

    // The middle payload lacks a manufacturer. Two of the three must be created, and the first
    // failure must report index 1, its zero-based position in the sent array.
    void bulkStore() {
        QObject owner;
        QJsonObject bad = productPayload(QStringLiteral("Velmobad"));
        bad.remove(QStringLiteral("manufacturer"));
        const ApiResult stored = wait(
            m_products->bulkStore(QJsonObject{{QStringLiteral("products"),
                                               QJsonArray{productPayload(QStringLiteral("Velmobulk A")), bad,
                                                          productPayload(QStringLiteral("Velmobulk B"))}}},
                                  &owner));
        QVERIFY2(stored.success(), qPrintable(stored.failureText()));
        const QJsonObject outcome = stored.data.toObject();
        QCOMPARE(outcome.value(QStringLiteral("created_count")).toInt(), 2);
        QCOMPARE(outcome.value(QStringLiteral("failed"))
                     .toArray()
                     .first()
                     .toObject()
                     .value(QStringLiteral("index"))
                     .toInt(),
                 1);
        // The search for "Velmobulk" expects exactly 2 hits, which assumes no product with that
        // name existed before this run.
        QCOMPARE(wait(m_products->paginateProducts(1, 10, QStringLiteral("Velmobulk"), {}, &owner)).total(),
                 2);
    }

    // A full sync of the own catalogue; afterwards the cache answers searches by itself.
    void syncThenSearchLocally() {
        // The cache and settings files live in the temporary directory, so every run starts the
        // sync from an empty cache.
        ProductCacheDb cache(m_dir.filePath(QStringLiteral("velmo_products_db")));
        velmo::core::LocalStorageService storage(m_dir.filePath(QStringLiteral("settings.ini")));
        ProductSyncService sync(m_products.get(), &cache, &storage, nullptr);
        // The cache is keyed by the tenant taken from the login.
        sync.setTenantProvider([this] { return m_credentials.tenantId; });
        QSignalSpy done(&sync, &ProductSyncService::syncCompleted);
        // autoSync returns at once. isSyncing must already be true, and completion is awaited
        // through the syncCompleted spy for up to 60 seconds.
        sync.autoSync();
        QVERIFY(sync.isSyncing());
        QVERIFY(done.wait(60000));
        QObject owner;
        // A page size of 1 is enough here: only the total and the first row are used.
        const ApiResult mine = wait(m_products->paginateProducts(
            1, 1, QString(), {{QStringLiteral("origin"), QStringLiteral("mine")}}, &owner));
        // value_or(-1) turns a failed count into a number that can never equal a server total, so
        // the comparison fails.
        QCOMPARE(cache.getCount().value_or(-1), qint64(mine.total()));
        QVERIFY(storage.getNumber(ProductSyncService::LastSyncKey) > 0);

        const QString name = mine.list().first().toObject().value(QStringLiteral("product_name")).toString();
        std::optional<ApiResult> local;
        // The answer comes back through the callback. Its message must be LocalMessage, which
        // shows the cache answered rather than the server.
        sync.fastSearchByName(name.left(5), 20, &owner, [&local](const ApiResult &r) { local = r; });
        QVERIFY(velmo::test::waitFor([&local] { return local.has_value(); }, 10000));
        QCOMPARE(local->message, ProductSyncService::LocalMessage);
        QVERIFY(!local->list().isEmpty());
    }
};

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestProductDemo)
#include "tst_productdemo.moc"
