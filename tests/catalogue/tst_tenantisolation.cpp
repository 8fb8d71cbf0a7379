// Proves that two users of two tenants on one machine never see each other's catalogue: a
// product sync running when the first user logs out stops, and no page fetched under one user is
// stored under the other's tenant.
#include "catalogue/productcache/productcachedb.h"
#include "catalogue/productcache/productcatalogue.h"
#include "catalogue/productcache/productsyncservice.h"
#include "catalogue/productservice.h"
#include "core/api/apiclient.h"
#include "core/session/authservice.h"
#include "core/session/localstorageservice.h"
#include "core/session/secretstore.h"
#include "mockclock.h"
#include "recordinghttpserver.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo::catalogue;
using namespace velmo::core;
using velmo::test::MockClock;
using velmo::test::RecordingHttpServer;

namespace {

// Runs one product sync against a local server that answers each bearer token with that tenant's
// own three-page catalogue, and holds the first user's second page back until the test lets it go.
// The first user signs in, starts a sync and logs out while page two is held. The second user then
// signs in, the held page is released and the second user's sync runs to the end. The checks read
// the shared cache once per tenant: rows under the first tenant must all carry tenant 1, and the
// second tenant must hold exactly its full catalogue and nothing else.
constexpr int kPerPage = ProductSyncService::SyncPageSize;
// With three pages, last_page is 3, so a complete sync makes exactly three page requests per
// token; the count of the second user's pages relies on this.
constexpr int kCatalogueSize = 3 * kPerPage; // three pages per tenant

struct Account {
    QString login;
    QString token;
    qint64 user;
    qint64 tenant;
};

// The two tokens differ and each user id equals its tenant id, so the server can tell the tenants
// apart from the Authorization header alone.
const Account kFirst{QStringLiteral("first"), QStringLiteral("tok-first"), 1, 1};
const Account kSecond{QStringLiteral("second"), QStringLiteral("tok-second"), 2, 2};

} // namespace

class TestTenantIsolation : public QObject {
    Q_OBJECT

    // The server answers each token with its own tenant's products, as a real one does.
    static RecordingHttpServer::Response productPage(const RecordingHttpServer::Request &request,
                                                     int hangPageOfFirst) {
        const QByteArray auth = request.header("Authorization");
        // A token of neither account maps to tenant 0, which no account has, and gets a 401 in
        // place of a page.
        const qint64 tenant = auth == "Bearer " + kFirst.token.toUtf8()    ? kFirst.tenant
                              : auth == "Bearer " + kSecond.token.toUtf8() ? kSecond.tenant
                                                                           : 0;
        if (tenant == 0)
            return RecordingHttpServer::envelope({}, QStringLiteral("Unauthenticated."), 401);
        const int page = request.query.queryItemValue(QStringLiteral("page")).toInt();
        QJsonArray rows;
        // Page p holds rows (p - 1) * kPerPage up to p * kPerPage, clipped to the catalogue size.
        // Ids are tenant * 100000 + i + 1, so tenant 2's first row is 200001 and the two tenants
        // share no id.
        for (int i = (page - 1) * kPerPage; i < std::min(kCatalogueSize, page * kPerPage); ++i)
            rows.append(QJsonObject{
                {QStringLiteral("id"), tenant * 100000 + i + 1},
                {QStringLiteral("tenant_id"), tenant},
                {QStringLiteral("product_name"), QStringLiteral("Tablet %1-%2").arg(tenant).arg(i + 1)}});
        RecordingHttpServer::Response response = RecordingHttpServer::envelope(
            QJsonObject{{QStringLiteral("data"), rows},
                        {QStringLiteral("current_page"), page},
                        {QStringLiteral("last_page"), kCatalogueSize / kPerPage},
                        {QStringLiteral("per_page"), kPerPage},
                        {QStringLiteral("total"), kCatalogueSize}});
        // Only the first tenant's page numbered hangPageOfFirst is held; the same page asked for
        // with the second token is answered at once.
        response.hang = tenant == kFirst.tenant && page == hangPageOfFirst;
        return response;
    }

    static RecordingHttpServer::Response login(const RecordingHttpServer::Request &request) {
        const QString name = request.json().value(QStringLiteral("login_value")).toString();
        // Any login other than the first account's signs in as the second account.
        const Account &account = name == kFirst.login ? kFirst : kSecond;
        return RecordingHttpServer::envelope(QJsonObject{
            {QStringLiteral("token"), account.token},
            {QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), account.user},
                                                 {QStringLiteral("tenant_id"), account.tenant},
                                                 {QStringLiteral("role_slug"), QStringLiteral("owner")}}}});
    }

    // Points the shared cache at one tenant before searching, so each call reads only that
    // tenant's rows. The limit of ten catalogues is far above what a correct cache holds, so stray
    // rows would show in the count.
    static QJsonArray storedRows(ProductCacheDb &cache, qint64 tenant) {
        cache.setTenantId(tenant);
        return cache.searchProducts(QStringLiteral("Tablet"), 10 * kCatalogueSize).rows;
    }

private Q_SLOTS:
    // QSignalSpy can record the ApiResult argument of ApiRequest::finished only once the type is
    // registered.
    void initTestCase() { qRegisterMetaType<ApiResult>(); }

    void syncAtLogoutNeverStoresUnderTheNextUser() {
        QTemporaryDir dir;
        RecordingHttpServer server;
        QVERIFY(server.listen());
        server.on("POST", QStringLiteral("/auth/login"), &TestTenantIsolation::login);
        server.on("POST", QStringLiteral("/auth/logout"), RecordingHttpServer::envelope({}));
        server.on("GET", QStringLiteral("/products"),
                  [](const RecordingHttpServer::Request &request) { return productPage(request, 2); });

        QNetworkAccessManager network;
        MockClock clock;
        LocalStorageService storage(dir.filePath(QStringLiteral("state.ini")));
        MemorySecretStore secrets;
        ApiClient api(server.apiUrl(), &network);
        AuthService auth(&api, &storage, &secrets);
        ProductService products(&api);
        ProductCacheDb cache(dir.filePath(QStringLiteral("velmo_products_db")));
        ProductSyncService sync(&products, &cache, &storage, &clock);
        // The starter drops every callback, so nothing the sync service delays through it ever
        // runs in this test.
        sync.setDelayStarter([](QObject *, int, std::function<void()>) {});
        followSession(&sync, &auth);
        // Only the second user's sync is expected to complete, so the final wait looks for a
        // single completion.
        QSignalSpy completed(&sync, &ProductSyncService::syncCompleted);

        auto signIn = [&](const Account &account) {
            QSignalSpy answered(auth.login({{QStringLiteral("login_value"), account.login},
                                            {QStringLiteral("password"), QStringLiteral("pw")}},
                                           this),
                                &ApiRequest::finished);
            // Logging in is asynchronous, so the tenant is checked only after the login answer has
            // been handled.
            QVERIFY(answered.wait(5000));
            QCOMPARE(auth.getTenantId(), account.tenant);
        };

        // The first user's sync is on its second page when the user logs out.
        signIn(kFirst);
        sync.syncCatalog();
        // Two requests mean page 1 was answered and page 2 is being held, so the logout lands in
        // the middle of the sync.
        QTRY_COMPARE(server.requestsTo(QStringLiteral("/products")).size(), 2);
        auth.logout();
        // The sync must already be stopped when logout returns, before the held page is released.
        QVERIFY(!sync.isSyncing());

        // The second user signs in on the same machine; the first user's late page comes back.
        signIn(kSecond);
        // The first user's held page is released now, so its late answer arrives while the second
        // user is signed in.
        server.releaseHanging();
        sync.syncCatalog();
        QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 1, 30000);

        // Every page asked for with the second user's token belongs to the second user's own sync.
        int secondPages = 0;
        for (const auto &request : server.requestsTo(QStringLiteral("/products")))
            secondPages += request.header("Authorization") == "Bearer " + kSecond.token.toUtf8() ? 1 : 0;
        // Exactly three, so the second sync asked for each page once and no request sent with the
        // second token came from elsewhere.
        QCOMPARE(secondPages, kCatalogueSize / kPerPage);

        // The first tenant may hold only what arrived before the logout, but every row there must
        // be its own.
        for (const QJsonValue &row : storedRows(cache, kFirst.tenant))
            QCOMPARE(row.toObject().value(QStringLiteral("tenant_id")).toInteger(), kFirst.tenant);
        const QJsonArray second = storedRows(cache, kSecond.tenant);
        // All three pages and no more: a late first-tenant page stored here would raise the count
        // or fail the tenant check below.
        QCOMPARE(second.size(), kCatalogueSize);
        for (const QJsonValue &row : second)
            QCOMPARE(row.toObject().value(QStringLiteral("tenant_id")).toInteger(), kSecond.tenant);
    }
};

QTEST_GUILESS_MAIN(TestTenantIsolation)
#include "tst_tenantisolation.moc"
