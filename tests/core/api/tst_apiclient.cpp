// Proves what the API client sends and how it maps answers: headers, 401 handling (only the
// session that asked is ended), the address check, failure texts, the list-query convention
// (values exactly as typed), update by POST, the response cache for counter data (one session's
// answers never answer another's) and the local-first logout.

#include "badanswerserver.h"
#include "core/api/answershape.h"
#include "core/api/apiclient.h"
#include "core/api/basecrudservice.h"
#include "core/api/responsecache.h"
#include "core/session/authservice.h"
#include "core/session/localstorageservice.h"
#include "core/session/secretstore.h"
#include "mockclock.h"
#include "recordinghttpserver.h"
#include "wait.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo::core;
using velmo::test::MockClock;
using velmo::test::RecordingHttpServer;

namespace {
// How a call ends, for the failure-kind table.
enum class Way {
    // Drives ApiClient, AuthService, BaseCrudService and ResponseCache against local servers that
    // record every request, answer with set replies, or hold a reply until the test releases or
    // drops it. The Fixture wires a response cache on a mock clock into the client. Its wait
    // starter stores each network-wait callback in pendingWaits in place of a timer, so a test
    // decides when a call counts as silent. Each _data function feeds the test of the same name.
    // Session tests set the AuthService state directly, then follow a call across logouts and
    // sign-ins.
    Answered,
    ErrorStatus,
    NotJson,
    WrongShape,
    CutOff,
    // The body arrives so slowly that the answer deadline passes before it is complete.
    Trickle,
    // The server takes the request and never answers, past the transfer timeout.
    Silent,
    // The server closes the connection while it still holds the request.
    Dropped,
    // The test aborts the pending reply itself.
    Aborted,
    // The address names a port that has no listener.
    NobodyListens,
    // The path is a full address on a host other than the client's server.
    OutsideAddress
};
} // namespace

class TestApiClient : public QObject {
    Q_OBJECT

    struct Fixture {
        // Declared before storage, whose file path is built from it during member initialization;
        // members are constructed in the order they are declared.
        QTemporaryDir dir;
        RecordingHttpServer server;
        QNetworkAccessManager network;
        MockClock clock;
        LocalStorageService storage{dir.filePath(QStringLiteral("state.ini"))};
        MemorySecretStore secrets;
        // The cache, client and service are built in the constructor body, after the server
        // listens, so the client gets the server's address. Each is declared after everything it
        // points at, so it is destroyed before those objects.
        std::unique_ptr<ResponseCache> cache;
        std::unique_ptr<ApiClient> api;
        std::unique_ptr<AuthService> auth;
        // Each callback ends one network wait when it is called; the tests call the last one to
        // end the newest call's wait.
        QList<std::function<void()>> pendingWaits;

        Fixture() {
            server.listen();
            cache = std::make_unique<ResponseCache>(&clock, dir.path());
            api = std::make_unique<ApiClient>(server.apiUrl(), &network);
            api->setResponseCache(cache.get());
            // The network wait ends only when the test says so.
            api->setWaitStarter(
                [this](QObject *, std::function<void()> elapsed) { pendingWaits << elapsed; });
            auth = std::make_unique<AuthService>(api.get(), &storage, &secrets);
        }

        // Signs a user in as the login call would leave the session.
        void signIn(const QString &token, qint64 user, qint64 tenant, qint64 company, qint64 branch) {
            auth->setToken(token);
            auth->setUser(QJsonObject{{QStringLiteral("id"), user}, {QStringLiteral("tenant_id"), tenant}});
            auth->setTenantId(tenant);
            auth->setCompanyId(company);
            auth->setBranchId(branch);
        }

        ApiResult wait(ApiRequest *request) { return velmo::test::resultOf(request, 5000); }
    };

private Q_SLOTS:
    // QSignalSpy can record the ApiResult argument of ApiRequest::finished only once the type is
    // registered.
    void initTestCase() { qRegisterMetaType<ApiResult>(); }

    void headersFollowTheSession_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<qint64>("company");
        QTest::addColumn<qint64>("counter");
        QTest::addColumn<bool>("expectAuth");
        QTest::addColumn<bool>("expectCompany");
        QTest::addColumn<bool>("expectCounter");
        // Every row sets tenant 1. The company header is left out for company 0, and without a
        // token no session header is sent at all, even though a company and a counter are set.
        QTest::newRow("signed in, full context") << "tok-1" << qint64(4) << qint64(9) << true << true << true;
        QTest::newRow("company 0 sends no company header")
            << "tok-1" << qint64(0) << qint64(9) << true << false << true;
        QTest::newRow("no token, no headers at all")
            << "" << qint64(4) << qint64(9) << false << false << false;
    }

    void headersFollowTheSession() {
        QFETCH(QString, token);
        QFETCH(qint64, company);
        QFETCH(qint64, counter);
        QFETCH(bool, expectAuth);
        QFETCH(bool, expectCompany);
        QFETCH(bool, expectCounter);
        Fixture f;
        if (!token.isEmpty())
            f.auth->setToken(token);
        // The tenant is always set, so the X-Tenant-ID check below shows that this header goes out
        // only with a token.
        f.auth->setTenantId(1);
        f.auth->setCompanyId(company);
        f.auth->setCounterId(counter);
        f.server.on("GET", QStringLiteral("/products"), RecordingHttpServer::envelope(QJsonArray{}));
        f.wait(f.api->get(QStringLiteral("/products"), QUrlQuery(), this));
        QCOMPARE(f.server.requests().size(), 1);
        const auto &request = f.server.requests().first();
        QCOMPARE(request.hasHeader("Authorization"), expectAuth);
        if (expectAuth)
            QCOMPARE(request.header("Authorization"), QByteArray("Bearer ") + token.toUtf8());
        QCOMPARE(request.hasHeader("X-Company-ID"), expectCompany);
        if (expectCompany)
            QCOMPARE(request.header("X-Company-ID"), QByteArray::number(company));
        QCOMPARE(request.hasHeader("X-Counter-ID"), expectCounter);
        QCOMPARE(request.hasHeader("X-Tenant-ID"), expectAuth);
        // No branch is set in any row, so no branch header may appear.
        QVERIFY(!request.hasHeader("X-Branch-ID"));
    }

    void unauthorizedOrdinaryCallLogsOut() {
        Fixture f;
        f.auth->setToken(QStringLiteral("expired"));
        f.auth->setUser(QJsonObject{{QStringLiteral("id"), 3}});
        f.auth->setCompanyId(4);
        f.auth->setCounterId(9);
        // The ordinary call and the logout it triggers are both answered with 401, so the session
        // must end locally even when the server refuses the logout.
        f.server.on("GET", QStringLiteral("/customers"),
                    RecordingHttpServer::envelope({}, QStringLiteral("Unauthenticated."), 401));
        f.server.on("POST", QStringLiteral("/auth/logout"),
                    RecordingHttpServer::envelope({}, QStringLiteral("Unauthenticated."), 401));
        QSignalSpy loginRequired(f.auth.get(), &AuthService::loginRequired);
        const ApiResult result = f.wait(f.api->get(QStringLiteral("/customers"), QUrlQuery(), this));
        QCOMPARE(result.status, 401);
        // The logout and the clearing of the session follow the 401 asynchronously, hence the
        // polling checks.
        QTRY_COMPARE(f.server.requestsTo(QStringLiteral("/auth/logout")).size(), 1);
        QTRY_VERIFY(!f.auth->isAuthenticated());
        QTRY_VERIFY(loginRequired.count() >= 1);
        QVERIFY(f.auth->getUser().isEmpty());
        // The user and the company are cleared together with the token.
        QCOMPARE(f.auth->getCompanyId(), 0);
        // The counter survives a logout: the next sign-in on this till finds it chosen.
        QCOMPARE(f.auth->getCounterId(), 9);
    }

    void unauthorizedLoginPostsNothingElse() {
        Fixture f;
        f.server.on("POST", QStringLiteral("/auth/login"),
                    RecordingHttpServer::json(
                        401, {{QStringLiteral("success"), false},
                              {QStringLiteral("message"), QStringLiteral("Invalid credentials")}}));
        QSignalSpy loginRequired(f.auth.get(), &AuthService::loginRequired);
        const ApiResult result =
            f.wait(f.auth->login({{QStringLiteral("login_value"), QStringLiteral("owner")},
                                  {QStringLiteral("password"), QStringLiteral("x")}},
                                 this));
        QCOMPARE(result.status, 401);
        QCOMPARE(result.message, QStringLiteral("Invalid credentials"));
        // A failed login asks for the login view once but must not start a logout: the only
        // request the server sees is the login itself.
        QCOMPARE(loginRequired.count(), 1);
        QTest::qWait(50); // let any wrongly queued logout reach the server
        QCOMPARE(f.server.requests().size(), 1);
        QVERIFY(!f.auth->isAuthenticated());
    }

    void failureTextFollowsTheBody_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        // Each field name in the errors map loses its underscores and its messages are joined with
        // commas, so customer_name with two messages gives "customer name: is required, too
        // short".
        QTest::newRow("errors map")
            << 422
            << QByteArray(R"({"message":"Invalid","errors":{"customer_name":["is required","too short"]}})")
            << "customer name: is required, too short";
        // An error text wins over the message beside it. Error lists and maps are joined with ". "
        // and a map's list values are included, so {a: "One", b: ["Two"]} gives "One. Two".
        QTest::newRow("error text") << 400 << QByteArray(R"({"error":"Batch locked","message":"m"})")
                                    << "Batch locked";
        QTest::newRow("error list") << 400 << QByteArray(R"({"error":["First","Second"]})")
                                    << "First. Second";
        QTest::newRow("error map") << 400 << QByteArray(R"({"error":{"a":"One","b":["Two"]}})") << "One. Two";
        QTest::newRow("message") << 500 << QByteArray(R"({"success":false,"message":"Server busy"})")
                                 << "Server busy";
        // A body with nothing readable in it, whether an empty object or an HTML page, falls back
        // to "Error"; a 200 that is not JSON gets the unreadable-answer text instead.
        QTest::newRow("status text") << 503 << QByteArray("{}") << "Error";
        QTest::newRow("server error page") << 500 << QByteArray("<html>500</html>") << "Error";
        QTest::newRow("not json") << 200 << QByteArray("<html>proxy</html>")
                                  << "The server sent an answer that could not be read.";
    }

    void failureTextFollowsTheBody() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        Fixture f;
        // A raw response, not an envelope, so the body reaches the client byte for byte.
        RecordingHttpServer::Response response;
        response.status = status;
        response.body = body;
        f.server.on("GET", QStringLiteral("/anything"), response);
        const ApiResult result = f.wait(f.api->get(QStringLiteral("/anything"), QUrlQuery(), this));
        QVERIFY(!result.ok);
        QCOMPARE(result.failureText(), expected);
    }

    // An answer shaped like success but wrong is unreadable, never an empty list; a list never
    // brings more than the page asked for; page figures sent as text are read as numbers.
    void answersReadOrRefused_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("expect"); // AnswerShape; List is asked with per_page=20
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("total");
        const int list = int(AnswerShape::List);
        const int object = int(AnswerShape::Object);
        const int json = int(AnswerShape::Json);
        // A bare JSON array of fifty records with ids 1 to 50, more than the page size of 20 that
        // every List row asks for.
        QByteArray fifty = "[";
        for (int i = 1; i <= 50; ++i)
            fifty += (i > 1 ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(i) + "}";
        fifty += "]";
        // Empty bodies and 204 answers fail for List and Json alike.
        QTest::newRow("empty 200") << 200 << QByteArray() << list << false << 0 << 0;
        QTest::newRow("204 on a list") << 204 << QByteArray() << list << false << 0 << 0;
        QTest::newRow("empty 200 where JSON belongs") << 200 << QByteArray() << json << false << 0 << 0;
        QTest::newRow("data null") << 200 << QByteArray(R"({"success":true,"message":"Fetched","data":null})")
                                   << list << false << 0 << 0;
        QTest::newRow("data text") << 200 << QByteArray(R"({"success":true,"data":"ok"})") << list << false
                                   << 0 << 0;
        QTest::newRow("data number") << 200 << QByteArray(R"({"success":true,"data":42})") << list << false
                                     << 0 << 0;
        QTest::newRow("object where a list belongs")
            << 200 << QByteArray(R"({"success":true,"data":{"data":{"id":1},"total":1}})") << list << false
            << 0 << 0;
        QTest::newRow("numbers among the rows")
            << 200 << QByteArray(R"({"success":true,"data":[{"id":1},7,"x",null]})") << list << false << 0
            << 0;
        QTest::newRow("array where a record belongs")
            << 200 << QByteArray(R"({"success":true,"data":[{"id":1}]})") << object << false << 0 << 0;
        QTest::newRow("nested 10,000 deep")
            << 200 << (QByteArray(10000, '[') + QByteArray(10000, ']')) << json << false << 0 << 0;
        // NaN is not valid JSON, so the whole answer is refused.
        QTest::newRow("NaN") << 200 << QByteArray(R"({"success":true,"data":{"data":[],"total":NaN}})")
                             << list << false << 0 << 0;
        QTest::newRow("empty list is empty, not broken")
            << 200 << QByteArray(R"({"success":true,"data":{"data":[],"total":0}})") << list << true << 0
            << 0;
        // Fifty rows under a total of 50 are cut to the 20 asked for while the total stays 50. A
        // bare list carries no total, so it reports the 20 rows it keeps.
        QTest::newRow("only the page asked for")
            << 200 << QByteArray(R"({"success":true,"data":{"data":)" + fifty + R"(,"total":50}})") << list
            << true << 20 << 50;
        QTest::newRow("bare list cut to the page") << 200 << fifty << list << true << 20 << 20;
        // Figures sent as text are read as numbers: total "57" gives 57, with one row.
        QTest::newRow("page figures as text")
            << 200
            << QByteArray(R"({"success":true,"data":{"data":[{"id":"1"}],"total":"57","per_page":"20"}})")
            << list << true << 1 << 57;
        // A negative total is treated as absent, and the row count, 1, is reported in its place.
        QTest::newRow("negative total is absent")
            << 200 << QByteArray(R"({"success":true,"data":{"data":[{"id":1}],"total":-3}})") << list << true
            << 1 << 1;
    }

    void answersReadOrRefused() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, expect);
        QFETCH(bool, ok);
        QFETCH(int, rows);
        QFETCH(int, total);
        Fixture f;
        RecordingHttpServer::Response response;
        response.status = status;
        response.body = body;
        f.server.on("GET", QStringLiteral("/things"), response);
        QUrlQuery query;
        const AnswerShape shape = AnswerShape(expect);
        // Only List rows name a page size; Object and Json rows send no query.
        if (shape == AnswerShape::List)
            query.addQueryItem(QStringLiteral("per_page"), QStringLiteral("20"));
        ApiRequest *request = f.api->get(QStringLiteral("/things"), query, this);
        // A GET expects JSON, and a list when it names its page size.
        QCOMPARE(int(expectedAnswer(request)), int(shape == AnswerShape::Object ? AnswerShape::Json : shape));
        if (shape == AnswerShape::List)
            QCOMPARE(expectedPageSize(request), 20);
        // Sets the shape each row tests: Object is asked for explicitly here, and a List keeps the
        // page size of 20 that cuts the fifty-row answers.
        expectAnswer(request, shape, shape == AnswerShape::List ? 20 : 0);
        const ApiResult result = f.wait(request);
        QCOMPARE(result.ok, ok);
        QCOMPARE(result.success(), ok);
        if (!ok) {
            QVERIFY(isUnreadable(result));
            // Never a success's words ("OK", "No Content", "Fetched") as the failure.
            QCOMPARE(result.failureText(), unreadableAnswerText());
            return;
        }
        QVERIFY(!isUnreadable(result));
        QCOMPARE(int(result.list().size()), rows);
        QCOMPARE(result.total(), total);
        // currentPage and lastPage are at least 1 even for bare lists and bodies with no page
        // figures.
        QVERIFY(result.currentPage() >= 1 && result.lastPage() >= 1);
    }

    // Every way a call can end is told by its kind, never by the words of the transport: the
    // counter goes offline on network failures only and looks a bill up before sending it again
    // whenever the request may have reached the server.
    void failureKindOfEachWay_data() {
        QTest::addColumn<int>("way");
        QTest::addColumn<ApiFailure>("failure");
        QTest::addColumn<bool>("networkFailed");
        QTest::addColumn<bool>("mayHaveReached");
        QTest::newRow("answered") << int(Way::Answered) << ApiFailure::None << false << true;
        QTest::newRow("error status") << int(Way::ErrorStatus) << ApiFailure::HttpStatus << false << true;
        QTest::newRow("2xx not JSON") << int(Way::NotJson) << ApiFailure::BadBody << false << true;
        QTest::newRow("2xx of the wrong shape")
            << int(Way::WrongShape) << ApiFailure::BadBody << false << true;
        QTest::newRow("2xx cut off") << int(Way::CutOff) << ApiFailure::BadBody << false << true;
        // A trickle counts both as a timeout and as unreadable, as the isUnreadable check at the
        // end expects.
        QTest::newRow("2xx trickling past the deadline")
            << int(Way::Trickle) << ApiFailure::TimedOut << true << true;
        QTest::newRow("silent past the transfer timeout")
            << int(Way::Silent) << ApiFailure::TimedOut << true << true;
        QTest::newRow("connection dropped")
            << int(Way::Dropped) << ApiFailure::ConnectionLost << true << true;
        // An abort is no network failure, yet the request may already have reached the server.
        QTest::newRow("aborted on purpose") << int(Way::Aborted) << ApiFailure::Cancelled << false << true;
        // The request cannot have reached the server only when no connection is made or the
        // address is refused before sending.
        QTest::newRow("nobody listens")
            << int(Way::NobodyListens) << ApiFailure::Unreachable << true << false;
        QTest::newRow("address outside the server")
            << int(Way::OutsideAddress) << ApiFailure::Unreachable << true << false;
    }

    void failureKindOfEachWay() {
        QFETCH(int, way);
        QFETCH(ApiFailure, failure);
        QFETCH(bool, networkFailed);
        QFETCH(bool, mayHaveReached);
        RecordingHttpServer upstream;
        QVERIFY(upstream.listen());
        // The real answer is a valid object envelope, and only the ways listed in spoiled have it
        // changed on its way through bad.
        upstream.on("GET", QStringLiteral("/things"),
                    RecordingHttpServer::envelope(QJsonObject{
                        {QStringLiteral("id"), 3}, {QStringLiteral("name"), QStringLiteral("Dolo 650")}}));
        // bad is given upstream's address, and the client talks to bad unless a case below changes
        // apiUrl.
        velmo::test::BadAnswerServer bad(QUrl(upstream.apiUrl()));
        QVERIFY(bad.listen());
        using Kind = velmo::test::BadAnswerServer::Kind;
        // Ways missing from this map either reach the client unspoiled or are set up further down.
        const QMap<Way, Kind> spoiled{{Way::ErrorStatus, Kind::Status500},
                                      {Way::NotJson, Kind::NotJson},
                                      {Way::WrongShape, Kind::ArrayForObject},
                                      {Way::CutOff, Kind::CutOff},
                                      {Way::Trickle, Kind::SlowTrickle}};
        if (spoiled.contains(Way(way)))
            bad.spoil(spoiled.value(Way(way)), {QStringLiteral("/things")});
        QString apiUrl = bad.apiUrl();
        // These three need a request that stays open, so the client goes straight to upstream,
        // whose /things is replaced by a hanging reply.
        if (Way(way) == Way::Silent || Way(way) == Way::Dropped || Way(way) == Way::Aborted) {
            RecordingHttpServer::Response hang;
            hang.hang = true;
            upstream.on("GET", QStringLiteral("/things"), hang);
            apiUrl = upstream.apiUrl();
        }
        if (Way(way) == Way::NobodyListens) {
            // closed is destroyed at the end of this block, so the port it was just given has no
            // listener by the time the client connects.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            apiUrl = QStringLiteral("http://127.0.0.1:%1/api").arg(closed.serverPort());
        }
        QNetworkAccessManager network;
        ApiClient api(apiUrl, &network);
        if (Way(way) == Way::Silent)
            api.setTransferTimeout(300);
        if (Way(way) == Way::Trickle)
            setAnswerDeadline(&api, 1000);
        // A full address on another host: the client must refuse it without connecting, hence
        // Unreachable with mayHaveReached false.
        const QString path = Way(way) == Way::OutsideAddress ? QStringLiteral("http://example.invalid/things")
                                                             : QStringLiteral("/things");
        ApiRequest *request = api.get(path, QUrlQuery(), this);
        expectAnswer(request, AnswerShape::Object);
        QSignalSpy spy(request, &ApiRequest::finished);
        if (Way(way) == Way::Dropped || Way(way) == Way::Aborted) {
            // Waits until upstream holds the request, so the drop or abort hits a call that did
            // reach the server.
            QTRY_COMPARE(upstream.requests().size(), 1);
            if (Way(way) == Way::Dropped) {
                // Qt sends a request again when a fresh connection closes before any answer, so the
                // server drops every attempt until the client gives up.
                QTRY_VERIFY_WITH_TIMEOUT((upstream.dropHanging(), spy.count() > 0), 10000);
            } else {
                // The manager is the parent of its replies, so the call's only reply is found
                // among its children and aborted.
                const auto replies = network.findChildren<QNetworkReply *>();
                QCOMPARE(replies.size(), 1);
                replies.first()->abort();
            }
        }
        // finished may already have been emitted inside the drop loop, so the spy is waited on
        // only while it is still empty.
        QVERIFY(spy.count() > 0 || spy.wait(10000));
        const ApiResult result = spy.first().first().value<ApiResult>();
        QCOMPARE(result.failure, failure);
        QCOMPARE(result.ok, failure == ApiFailure::None);
        QCOMPARE(result.networkFailed(), networkFailed);
        QCOMPARE(result.mayHaveReachedServer(), mayHaveReached);
        // Only answers that arrived but could not be read in full count as unreadable: a timed-out
        // trickle is one, a silent or dropped call is not.
        QCOMPARE(isUnreadable(result), way == int(Way::NotJson) || way == int(Way::WrongShape) ||
                                           way == int(Way::CutOff) || way == int(Way::Trickle));
        if (failure != ApiFailure::None)
            QVERIFY(!result.failureText().isEmpty());
        // Lets go of anything upstream still holds before the servers are destroyed.
        upstream.releaseHanging();
    }

    void transportFailureAndDefaultText() {
        QNetworkAccessManager network;
        // Port 1 on the local host normally has no listener, so the call fails before any HTTP
        // status and reports status 0.
        ApiClient api(QStringLiteral("http://127.0.0.1:1/api"), &network);
        QSignalSpy spy(api.get(QStringLiteral("/x"), QUrlQuery(), this), &ApiRequest::finished);
        QVERIFY(spy.wait(5000));
        const ApiResult result = spy.first().first().value<ApiResult>();
        QCOMPARE(result.status, 0);
        QVERIFY(!result.failureText().isEmpty());
        // A transport failure gets its own text; the default text is what a default-constructed
        // result gives.
        QVERIFY(result.failureText() != ApiResult::defaultFailureText());
        QCOMPARE(ApiResult{}.failureText(),
                 QStringLiteral("An unexpected error occurred. Please try again."));
    }

    void listQueryDropsEmptyFilters_data() {
        QTest::addColumn<QString>("typed");
        // Each text holds characters with a meaning in a query: "+" read as a space, "%" before
        // two hex digits read as an escape, and "&", "=" and "#" as delimiters.
        QTest::newRow("plus and a trailing percent") << "A+B 10%";
        QTest::newRow("percent before hex letters") << "10%DEXTROSE";
        QTest::newRow("an escape-looking text") << "50%25 off";
        QTest::newRow("delimiters") << "a&b=c#d";
    }

    void listQueryDropsEmptyFilters() {
        QFETCH(QString, typed);
        Fixture f;
        BaseCrudService service(f.api.get(), QStringLiteral("products"));
        ListQuery query;
        query.page = 2;
        query.perPage = 50;
        query.filters.insert(QStringLiteral("status"), QStringLiteral("active"));
        // An empty string and a null QVariant both count as empty filters and are left out, while
        // status goes out as filters[status].
        query.filters.insert(QStringLiteral("category_id"), QString());
        query.filters.insert(QStringLiteral("brand"), QVariant());
        query.filters.insert(QStringLiteral("product_name"), typed);
        query.extra.insert(QStringLiteral("name"), typed);
        query.search = typed;
        f.wait(service.getAll(query, this));
        const auto &request = f.server.requests().first();
        QCOMPARE(request.query.queryItemValue(QStringLiteral("page")), QStringLiteral("2"));
        QCOMPARE(request.query.queryItemValue(QStringLiteral("per_page")), QStringLiteral("50"));
        QCOMPARE(request.query.queryItemValue(QStringLiteral("filters[status]")), QStringLiteral("active"));
        QVERIFY(!request.query.hasQueryItem(QStringLiteral("filters[category_id]")));
        QVERIFY(!request.query.hasQueryItem(QStringLiteral("filters[brand]")));
        // Search, filters and plain parameters arrive as typed: no "+" read as a space, no "%DE"
        // read as an escape.
        QCOMPARE(request.query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded), typed);
        QCOMPARE(request.query.queryItemValue(QStringLiteral("filters[product_name]"), QUrl::FullyDecoded),
                 typed);
        // Entries in extra go out as plain parameters under their own names, not as filters.
        QCOMPARE(request.query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded), typed);
    }

    void updateIsPostToId() {
        Fixture f;
        BaseCrudService service(f.api.get(), QStringLiteral("categories"));
        // Each call is waited for before the next, so the requests are recorded in order 0, 1, 2.
        f.wait(service.update(12, {{QStringLiteral("name"), QStringLiteral("Syrups")}}, this));
        f.wait(service.remove(12, this));
        QCOMPARE(f.server.requests().at(0).method, QByteArray("POST"));
        QCOMPARE(f.server.requests().at(0).path, QStringLiteral("/api/categories/12"));
        QCOMPARE(f.server.requests().at(0).json().value(QStringLiteral("name")).toString(),
                 QStringLiteral("Syrups"));
        QCOMPARE(f.server.requests().at(1).method, QByteArray("DELETE"));
        // An id is never a path.
        f.wait(service.getById(QStringLiteral("../users"), this));
        // The slash in the id is percent-encoded, so "../users" stays one segment under
        // /api/categories and cannot climb out of it.
        QCOMPARE(f.server.requests().at(2).path, QStringLiteral("/api/categories/..%2Fusers"));
    }

    void cacheAnswersAfterSilenceWithinTwoHours_data() {
        QTest::addColumn<qint64>("ageMinutes");
        QTest::addColumn<bool>("fromCache");
        // A stored answer is served for up to two hours: at 119 minutes it still is, at 121
        // minutes it no longer is.
        QTest::newRow("one hour old") << qint64(60) << true;
        QTest::newRow("just under two hours") << qint64(119) << true;
        QTest::newRow("over two hours") << qint64(121) << false;
    }

    void cacheAnswersAfterSilenceWithinTwoHours() {
        QFETCH(qint64, ageMinutes);
        QFETCH(bool, fromCache);
        Fixture f;
        // /stock-batches is among the addresses the cache keeps, so the first answer is stored.
        f.signIn(QStringLiteral("tok-A"), 1, 1, 4, 5);
        const QString path = QStringLiteral("/stock-batches");
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("search"), QStringLiteral("para"));
        f.server.on("GET", path,
                    RecordingHttpServer::envelope(QJsonArray{QJsonObject{{QStringLiteral("id"), 7}}}));
        const ApiResult first = f.wait(f.api->get(path, query, this));
        QVERIFY(first.ok && !first.fromCache);

        // The mock clock ages the stored answer without any real time passing.
        f.clock.advanceSecs(ageMinutes * 60);
        RecordingHttpServer::Response silent;
        silent.hang = true;
        f.server.on("GET", path, silent);
        ApiRequest *request = f.api->get(path, query, this);
        QSignalSpy spy(request, &ApiRequest::finished);
        // One wait per call: the first call's wait is never ended, and the last one belongs to the
        // hanging call.
        QTRY_COMPARE(f.pendingWaits.size(), 2);
        // A short pause shows that the hanging call does not finish before its wait ends.
        QTest::qWait(20);
        QCOMPARE(spy.count(), 0); // still waiting for the network
        f.pendingWaits.last()();  // three seconds of silence
        if (fromCache) {
            QCOMPARE(spy.count(), 1);
            const ApiResult cached = spy.first().first().value<ApiResult>();
            QVERIFY(cached.fromCache);
            QCOMPARE(cached.failure, ApiFailure::None);
            QCOMPARE(cached.list().first().toObject().value(QStringLiteral("id")).toInt(), 7);
        } else {
            // Past two hours nothing answers while the network stays silent.
            QCOMPARE(spy.count(), 0);
        }
        // Drops the request the server still holds.
        f.server.dropHanging();
    }

    void addressOutsideTheServerNeverGetsTheToken_data() {
        QTest::addColumn<QString>("apiUrl");  // OWN: the test server's /api, PORTPREFIX: see below
        QTest::addColumn<QString>("address"); // OWN and OUT stand for the two servers' roots
        QTest::addColumn<bool>("sent");
        QTest::newRow("below apiUrl") << "OWN/api"
                                      << "OWN/api/customers" << true;
        QTest::newRow("relative path climbing out") << "OWN/api"
                                                    << "OWN/api/../admin/users" << false;
        QTest::newRow("path sharing only a prefix") << "OWN/api"
                                                    << "OWN/apix/users" << false;
        QTest::newRow("another server") << "OWN/api"
                                        << "OUT/api/customers" << false;
        QTest::newRow("another scheme") << "OWN/api"
                                        << "https-OWN/api/customers" << false;
        // apiUrl "http://127.0.0.1:4123" is a string prefix of "http://127.0.0.1:41234/...".
        QTest::newRow("port sharing a prefix") << "PORTPREFIX"
                                               << "OUT/api/customers" << false;
        QTest::newRow("user info before the host") << "OWN/api"
                                                   << "http://127.0.0.1@OUTHOST/api/customers" << false;
    }

    void addressOutsideTheServerNeverGetsTheToken() {
        QFETCH(QString, apiUrl);
        QFETCH(QString, address);
        QFETCH(bool, sent);
        Fixture f;
        f.server.on("GET", QStringLiteral("/customers"), RecordingHttpServer::envelope(QJsonArray{}));
        RecordingHttpServer outside;
        QVERIFY(outside.listen());
        const QString own = QStringLiteral("http://127.0.0.1:%1").arg(f.server.port());
        const QString out = QStringLiteral("http://127.0.0.1:%1").arg(outside.port());
        // Dropping the last digit of the outside root gives an apiUrl that the outside address
        // starts with as a string, although its port is different.
        const QString portPrefix = out.chopped(1);
        apiUrl.replace(QStringLiteral("PORTPREFIX"), portPrefix).replace(QStringLiteral("OWN"), own);
        // The order of replacements matters. https-OWN must go before OWN, or it would become
        // "https-" plus the own root. OUTHOST must go before OUT, or the OUT inside OUTHOST would
        // be replaced first and leave "HOST" behind.
        address
            .replace(QStringLiteral("https-OWN"), QStringLiteral("https://127.0.0.1:%1").arg(f.server.port()))
            .replace(QStringLiteral("OUTHOST"), QStringLiteral("127.0.0.1:%1").arg(outside.port()))
            .replace(QStringLiteral("OWN"), own)
            .replace(QStringLiteral("OUT"), out);
        // A client of its own on the row's apiUrl, sharing the fixture's network manager; its
        // credentials come from the provider, not from an AuthService.
        ApiClient api(apiUrl, &f.network);
        api.setCredentialsProvider(
            [] { return RequestCredentials{QStringLiteral("secret-token"), 1, 2, 3, 4, 5}; });
        const ApiResult result = f.wait(api.get(address, QUrlQuery(), this));
        // The outside server never receives a request, in any row.
        QCOMPARE(outside.requests().size(), 0);
        if (sent) {
            QVERIFY(result.ok);
            QCOMPARE(f.server.requests().size(), 1);
            QCOMPARE(f.server.requests().first().header("Authorization"), QByteArray("Bearer secret-token"));
        } else {
            QVERIFY(!result.ok);
            // A refused address fails before any connection is made: status 0, nothing at the own
            // server, and a failure text to show.
            QCOMPARE(result.status, 0);
            QCOMPARE(f.server.requests().size(), 0);
            QVERIFY(!result.failureText().isEmpty());
        }
    }

    void lateUnauthorizedLeavesTheNextUserSignedIn_data() {
        QTest::addColumn<QString>("firstToken"); // empty: the call went out signed out
        QTest::newRow("call of the previous user") << "tok-A";
        QTest::newRow("call sent without a token") << "";
    }

    void lateUnauthorizedLeavesTheNextUserSignedIn() {
        QFETCH(QString, firstToken);
        Fixture f;
        if (!firstToken.isEmpty())
            f.signIn(firstToken, 1, 1, 4, 5);
        RecordingHttpServer::Response late =
            RecordingHttpServer::envelope({}, QStringLiteral("Unauthenticated."), 401);
        late.hang = true;
        // The 401 is held back until the next user has signed in.
        f.server.on("GET", QStringLiteral("/customers"), late);
        f.server.on("POST", QStringLiteral("/auth/logout"), RecordingHttpServer::envelope({}));
        QSignalSpy answered(f.api->get(QStringLiteral("/customers"), QUrlQuery(), this),
                            &ApiRequest::finished);
        QTRY_COMPARE(f.server.requestsTo(QStringLiteral("/customers")).size(), 1);
        if (!firstToken.isEmpty())
            f.auth->logout();
        f.signIn(QStringLiteral("tok-B"), 2, 2, 6, 7);
        // Created after tok-B signs in, so the earlier logout's signal is not counted and only a
        // reaction to the late 401 would be.
        QSignalSpy loginRequired(f.auth.get(), &AuthService::loginRequired);
        f.server.releaseHanging();
        QVERIFY(answered.wait(5000));
        QCOMPARE(answered.first().first().value<ApiResult>().status, 401);
        QCOMPARE(loginRequired.count(), 0);
        QCOMPARE(f.auth->getToken(), QStringLiteral("tok-B"));
        // No logout request may ever carry tok-B.
        for (const auto &request : f.server.requestsTo(QStringLiteral("/auth/logout")))
            QVERIFY(request.header("Authorization") != "Bearer tok-B");
    }

    void logoutIsLocalFirst() {
        Fixture f;
        f.signIn(QStringLiteral("tok-A"), 1, 1, 4, 5);
        // One stored entry, so the count below shows that logout empties the cache.
        f.cache->store(QStringLiteral("any"), 200, "{}");
        RecordingHttpServer::Response silent =
            RecordingHttpServer::envelope({}, QStringLiteral("Unauthenticated."), 401);
        silent.hang = true;
        // The logout is answered with a 401 that is held back, so the checks below run before the
        // server has replied.
        f.server.on("POST", QStringLiteral("/auth/logout"), silent);
        QSignalSpy loginRequired(f.auth.get(), &AuthService::loginRequired);
        f.auth->logout();
        // Before the server has said anything: signed out, shown the login view, nothing cached.
        QVERIFY(!f.auth->isAuthenticated());
        QCOMPARE(loginRequired.count(), 1);
        QCOMPARE(f.cache->count(), 0);
        QTRY_COMPARE(f.server.requestsTo(QStringLiteral("/auth/logout")).size(), 1);
        // The local session is already cleared, yet the logout request carries tok-A.
        QCOMPARE(f.server.requestsTo(QStringLiteral("/auth/logout")).first().header("Authorization"),
                 QByteArray("Bearer tok-A"));
        // The next user signs in before the server's late 401 to that logout arrives.
        f.signIn(QStringLiteral("tok-B"), 2, 2, 6, 7);
        f.server.releaseHanging();
        // The logout is still the only request: the late 401 starts no further call.
        QTRY_COMPARE(f.server.requests().size(), 1);
        QTest::qWait(50); // the answer is read and dropped
        QCOMPARE(f.auth->getToken(), QStringLiteral("tok-B"));
        // Still one: the late 401 to tok-A's logout does not send tok-B to the login view.
        QCOMPARE(loginRequired.count(), 1);
    }

    void cacheAnswersOnlyTheSessionThatStoredIt_data() {
        QTest::addColumn<bool>("logOutBetween");
        QTest::addColumn<qint64>("user");
        QTest::addColumn<qint64>("tenant");
        QTest::addColumn<qint64>("company");
        QTest::addColumn<qint64>("branch");
        QTest::addColumn<bool>("fromCache");
        // Only the same user, tenant, company and branch get the stored answer; a change in any
        // one of them, or a logout in between, misses it.
        QTest::newRow("same session") << false << qint64(1) << qint64(1) << qint64(4) << qint64(5) << true;
        QTest::newRow("another company of the same user")
            << false << qint64(1) << qint64(1) << qint64(6) << qint64(5) << false;
        QTest::newRow("another branch") << false << qint64(1) << qint64(1) << qint64(4) << qint64(8) << false;
        QTest::newRow("another user of another tenant, same ids")
            << false << qint64(2) << qint64(2) << qint64(4) << qint64(5) << false;
        // Logout empties the cache, so even the same user with the same ids finds nothing.
        QTest::newRow("the same user after a logout")
            << true << qint64(1) << qint64(1) << qint64(4) << qint64(5) << false;
    }

    void cacheAnswersOnlyTheSessionThatStoredIt() {
        QFETCH(bool, logOutBetween);
        QFETCH(qint64, user);
        QFETCH(qint64, tenant);
        QFETCH(qint64, company);
        QFETCH(qint64, branch);
        QFETCH(bool, fromCache);
        Fixture f;
        f.server.on("POST", QStringLiteral("/auth/logout"), RecordingHttpServer::envelope({}));
        const QString path = QStringLiteral("/customers");
        f.server.on("GET", path,
                    RecordingHttpServer::envelope(
                        QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("A's customer")}}}));
        f.signIn(QStringLiteral("tok-A"), 1, 1, 4, 5);
        QVERIFY(f.wait(f.api->get(path, QUrlQuery(), this)).ok);
        QCOMPARE(f.cache->count(), 1);

        if (logOutBetween)
            f.auth->logout();
        // User 1 signs back in with tok-A, and any other user with tok-B.
        f.signIn(user == 1 ? QStringLiteral("tok-A") : QStringLiteral("tok-B"), user, tenant, company,
                 branch);
        RecordingHttpServer::Response silent;
        silent.hang = true;
        f.server.on("GET", path, silent);
        ApiRequest *request = f.api->get(path, QUrlQuery(), this);
        QSignalSpy spy(request, &ApiRequest::finished);
        // Both calls have reached the server before the second call's wait is ended.
        QTRY_COMPARE(f.server.requestsTo(path).size(), 2);
        f.pendingWaits.last()(); // three seconds of silence
        // A hit finishes the call from the cache at once; a miss leaves it waiting for the
        // network.
        QCOMPARE(spy.count(), fromCache ? 1 : 0);
        if (fromCache)
            QVERIFY(spy.first().first().value<ApiResult>().fromCache);
        // The answer that finally comes is the network's own.
        f.server.releaseHanging();
        if (!fromCache) {
            // On a miss the call finishes only with the server's released answer.
            QVERIFY(spy.wait(5000));
            QVERIFY(!spy.first().first().value<ApiResult>().fromCache);
        }
    }

    void answerArrivingAfterLogoutIsNotKept() {
        Fixture f;
        f.server.on("POST", QStringLiteral("/auth/logout"), RecordingHttpServer::envelope({}));
        RecordingHttpServer::Response late =
            RecordingHttpServer::envelope(QJsonArray{QJsonObject{{QStringLiteral("id"), 1}}});
        late.hang = true;
        // The answer is held until after the logout.
        f.server.on("GET", QStringLiteral("/stock-batches"), late);
        f.signIn(QStringLiteral("tok-A"), 1, 1, 4, 5);
        QSignalSpy answered(f.api->get(QStringLiteral("/stock-batches"), QUrlQuery(), this),
                            &ApiRequest::finished);
        QTRY_COMPARE(f.server.requestsTo(QStringLiteral("/stock-batches")).size(), 1);
        f.auth->logout();
        f.server.releaseHanging();
        QVERIFY(answered.wait(5000));
        // An answer to the previous session that arrives after logout is not stored in the cache.
        QCOMPARE(f.cache->count(), 0);
    }

    void cacheServesOnlyCounterData() {
        // Single records such as companies/4 and the stock-batch and discount-policy lists are
        // cached; the company list and sales are not.
        QVERIFY(ResponseCache::matches(QStringLiteral("http://h/api/stock-batches?search=a")));
        QVERIFY(ResponseCache::matches(QStringLiteral("https://h/api/companies/4")));
        QVERIFY(ResponseCache::matches(QStringLiteral("https://h/api/discount-policies")));
        QVERIFY(!ResponseCache::matches(QStringLiteral("https://h/api/companies")));
        QVERIFY(!ResponseCache::matches(QStringLiteral("https://h/api/pos/sales")));
    }

    void cacheEvictsLeastRecentlyUsed() {
        QTemporaryDir dir;
        MockClock clock;
        ResponseCache cache(&clock, dir.path());
        // With entries one millisecond apart, each has its own time of use, so which entry is
        // least recently used is never a tie.
        for (int i = 0; i < ResponseCache::MaxEntries; ++i) {
            cache.store(QStringLiteral("u%1").arg(i), 200, "{}");
            clock.advanceMs(1);
        }
        // The cache is full at MaxEntries, which holds 500 entries.
        QCOMPARE(cache.count(), 500);
        // Using the oldest entry makes u1 the least recently used.
        QVERIFY(cache.lookup(QStringLiteral("u0")).has_value());
        clock.advanceMs(1);
        // The 501st store evicts exactly one entry, u1.
        cache.store(QStringLiteral("u500"), 200, "{}");
        QCOMPARE(cache.count(), 500);
        QVERIFY(cache.lookup(QStringLiteral("u0")).has_value());
        QVERIFY(!cache.lookup(QStringLiteral("u1")).has_value());
        QVERIFY(cache.lookup(QStringLiteral("u500")).has_value());
    }

    void ownerGoneMeansNoCallback() {
        Fixture f;
        RecordingHttpServer::Response slow;
        slow.hang = true;
        f.server.on("GET", QStringLiteral("/slow"), slow);
        // A bare QObject owns the call and is also the context of the connection below.
        auto *owner = new QObject;
        bool called = false;
        ApiRequest *request = f.api->get(QStringLiteral("/slow"), QUrlQuery(), owner);
        // The lambda writes to a variable on the stack, so it must never run once the owner is
        // gone.
        QObject::connect(request, &ApiRequest::finished, owner, [&called] { called = true; });
        QTRY_COMPARE(f.server.requests().size(), 1);
        // Deleted while the server still holds the request.
        delete owner;
        f.server.releaseHanging();
        QTest::qWait(50);
        QVERIFY(!called);
    }

    // An answer that breaks off after its headers is a failure, even when the part that came is
    // well-formed JSON: a sale the server may not have finished answering is not a saved sale.
    void answerBrokenOffAfterHeadersFails_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("answer");
        const QByteArray ok = R"({"success":true,"data":{"id":9}})";
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
        // Both answers promise more body than arrives: the first sends all of ok under a
        // Content-Length 40 bytes larger, and the second declares 64 bytes and sends none.
        const QList<std::pair<const char *, QByteArray>> answers{
            {"readable JSON, shorter than declared",
             head + "Content-Length: " + QByteArray::number(ok.size() + 40) + "\r\n\r\n" + ok},
            {"headers and nothing more", head + "Content-Length: 64\r\n\r\n"},
        };
        // A chunked body closed before its last chunk is not here: Qt 6.4 reports it as complete or
        // as cut off depending on which socket event it handles first, so no client can rely on it.
        // The bundled server always answers with a Content-Length.
        for (const QByteArray &method : {QByteArray("GET"), QByteArray("POST")}) {
            // Each answer is tried with a GET and with a POST, four rows in all.
            for (const auto &[name, answer] : answers)
                QTest::newRow(QByteArray(method + ", " + name).constData()) << method << answer;
        }
    }

    void answerBrokenOffAfterHeadersFails() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, answer);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        // A raw TCP server, so the test writes the exact bytes of the answer and then closes the
        // connection.
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&server, answer] {
            QTcpSocket *socket = server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, answer] {
                // Answers once the end of the request headers has been read; the property keeps a
                // later read, such as a POST body, from getting a second answer.
                if (!socket->readAll().contains("\r\n\r\n") || socket->property("answered").toBool())
                    return;
                socket->setProperty("answered", true);
                socket->write(answer);
                socket->flush();
                socket->disconnectFromHost(); // the rest never comes
            });
        });
        QNetworkAccessManager network;
        ApiClient api(QStringLiteral("http://127.0.0.1:%1/api").arg(server.serverPort()), &network);
        // A GET of one sale and a POST that creates one, so a broken-off answer is checked for
        // both a read and a write.
        ApiRequest *request = method == "GET" ? api.get(QStringLiteral("/pos/sales/9"), QUrlQuery(), this)
                                              : api.post(QStringLiteral("/pos/sales"), QJsonObject{}, this);
        QSignalSpy spy(request, &ApiRequest::finished);
        QVERIFY(spy.wait(10000));
        const ApiResult result = spy.first().first().value<ApiResult>();
        QVERIFY(!result.ok);
        QVERIFY(!result.success());
        QVERIFY(!result.failureText().isEmpty());
        // The text must not be the status line's reason phrase, which here is "OK".
        QVERIFY(result.failureText() != QLatin1String("OK"));
    }
};

QTEST_GUILESS_MAIN(TestApiClient)
#include "tst_apiclient.moc"
