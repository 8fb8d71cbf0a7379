// Proves what every product service operation sends: method, path, query (encoded, empty
// filters dropped) and body.
#include "catalogue/productservice.h"
#include "core/api/apiclient.h"
#include "recordinghttpserver.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

using namespace velmo::catalogue;
using velmo::core::ApiRequest;
using velmo::core::ApiResult;
using velmo::test::RecordingHttpServer;

using Call = std::function<ApiRequest *(ProductService &, QObject *owner)>;
// Registered as a meta-type so a QTest data column can hold a callable; each row's callable issues
// exactly one service request against the shared service and the owner object that sends() creates
// for that row.
Q_DECLARE_METATYPE(Call)

class TestProductService : public QObject {
    Q_OBJECT

    RecordingHttpServer m_server;
    QNetworkAccessManager m_network;
    // The client and service are built in initTestCase rather than here, because the server's URL
    // depends on the port that listen() binds.
    std::unique_ptr<velmo::core::ApiClient> m_api;
    std::unique_ptr<ProductService> m_service;

private Q_SLOTS:
    // Runs once for all rows. The fallback answers every method and path with the same envelope
    // around an id, so each request finishes and the rows never depend on what comes back.
    void initTestCase() {
        // Registered so signals carrying an ApiResult can be queued and recorded by QSignalSpy.
        qRegisterMetaType<ApiResult>();
        QVERIFY(m_server.listen());
        m_server.setFallback([](const RecordingHttpServer::Request &) {
            return RecordingHttpServer::envelope(QJsonObject{{QStringLiteral("id"), 1}});
        });
        m_api = std::make_unique<velmo::core::ApiClient>(m_server.apiUrl(), &m_network);
        m_service = std::make_unique<ProductService>(m_api.get());
    }

    // Emptying the record before each row lets sends() demand that exactly one request was made
    // and read it as the first.
    void init() { m_server.clear(); }

    // Each row pairs one service call with the method, path, fully encoded query and JSON body the
    // server must receive; an empty query string means no query was sent.
    void sends_data() {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query"); // fully encoded, as sent
        QTest::addColumn<QJsonValue>("body");

        const QJsonObject product{{QStringLiteral("product_name"), QStringLiteral("Dolo 650")}};
        // An undefined body marks rows whose body is not compared; sends() skips the body check
        // for them.
        const QJsonValue none(QJsonValue::Undefined);
        QTest::newRow("getAll") << Call([](ProductService &s, QObject *o) {
            return s.getAll(QUrlQuery(), o);
        }) << QByteArray("GET") << "/api/products"
                                << "" << none;
        QTest::newRow("getById") << Call([](ProductService &s, QObject *o) { return s.getById(12, o); })
                                 << QByteArray("GET") << "/api/products/12"
                                 << "" << none;
        QTest::newRow("create") << Call([product](ProductService &s, QObject *o) {
            return s.create(product, o);
        }) << QByteArray("POST") << "/api/products"
                                << "" << QJsonValue(product);
        // The row name states the rule: update goes out as a POST to the id path, never as a PUT
        // or PATCH.
        QTest::newRow("update is a POST to the id")
            << Call([product](ProductService &s, QObject *o) { return s.update(12, product, o); })
            << QByteArray("POST") << "/api/products/12"
            << "" << QJsonValue(product);
        QTest::newRow("delete") << Call([](ProductService &s, QObject *o) { return s.remove(12, o); })
                                << QByteArray("DELETE") << "/api/products/12"
                                << "" << none;
        // DefaultPerPage shows up on the wire as per_page=200, and an empty search adds no search
        // item at all.
        QTest::newRow("paginate, defaults") << Call([](ProductService &s, QObject *o) {
            return s.paginateProducts(1, ProductService::DefaultPerPage, QString(), {}, o);
        }) << QByteArray("GET") << "/api/products"
                                            << "page=1&per_page=200" << none;
        // A null QString and an invalid QVariant are both dropped, but false is kept as "false".
        // The kept filters come out as is_discontinued then origin, sorted by key and not in the
        // order given. In the search text, '+', space and '&' are escaped as %2B, %20 and %26, so
        // the server decodes exactly "a+b & c" and reads '+' neither as a space nor as a
        // separator.
        QTest::newRow("paginate, search and filters")
            << Call([](ProductService &s, QObject *o) {
                   return s.paginateProducts(2, 10, QStringLiteral("a+b & c"),
                                             {{QStringLiteral("origin"), QStringLiteral("mine")},
                                              {QStringLiteral("manufacturer"), QString()},
                                              {QStringLiteral("generic_name"), QVariant()},
                                              {QStringLiteral("is_discontinued"), false}},
                                             o);
               })
            << QByteArray("GET") << "/api/products"
            << "page=2&per_page=10&search=a%2Bb%20%26%20c&filters[is_discontinued]=false&filters[origin]=mine"
            << none;
        QTest::newRow("getSummary") << Call([](ProductService &s, QObject *o) { return s.getSummary(o); })
                                    << QByteArray("GET") << "/api/products/summary"
                                    << "" << none;
        // searchProducts sends the text as name= on the products path, while searchByName below
        // sends term= on its own search path.
        QTest::newRow("searchProducts") << Call([](ProductService &s, QObject *o) {
            return s.searchProducts(QStringLiteral("Dolo 650"), o);
        }) << QByteArray("GET") << "/api/products"
                                        << "name=Dolo%20650" << none;
        // '&' and '=' are escaped, so the term stays one query item instead of adding an x item.
        QTest::newRow("searchByName") << Call([](ProductService &s, QObject *o) {
            return s.searchByName(QStringLiteral("para&x=1"), o);
        }) << QByteArray("GET") << "/api/products/search/name"
                                      << "term=para%26x%3D1" << none;
        // A literal '%' goes out as %25, so text such as 10%DEXTROSE is not read on the server as
        // an escape followed by letters. Filter values follow the same rule.
        QTest::newRow("search and filters exactly as typed")
            << Call([](ProductService &s, QObject *o) {
                   return s.paginateProducts(1, 10, QStringLiteral("10%DEXTROSE"),
                                             {{QStringLiteral("manufacturer"), QStringLiteral("50%BAXTER")}},
                                             o);
               })
            << QByteArray("GET") << "/api/products"
            << "page=1&per_page=10&search=10%25DEXTROSE&filters[manufacturer]=50%25BAXTER" << none;
        QTest::newRow("name search exactly as typed") << Call([](ProductService &s, QObject *o) {
            return s.searchByName(QStringLiteral("10%DEXTROSE"), o);
        }) << QByteArray("GET") << "/api/products/search/name"
                                                      << "term=10%25DEXTROSE" << none;
        QTest::newRow("searchProducts exactly as typed")
            << Call([](ProductService &s, QObject *o) { return s.searchProducts(QStringLiteral("5%DA"), o); })
            << QByteArray("GET") << "/api/products"
            << "name=5%25DA" << none;
        // Paging for history uses the same page and per_page names as product paging.
        QTest::newRow("getHistory") << Call([](ProductService &s, QObject *o) {
            return s.getHistory(12, 1, 10, o);
        }) << QByteArray("GET") << "/api/products/12/history"
                                    << "page=1&per_page=10" << none;
        QTest::newRow("getTrend") << Call([](ProductService &s, QObject *o) { return s.getTrend(12, o); })
                                  << QByteArray("GET") << "/api/products/12/trend"
                                  << "" << none;
        // A string id is escaped as one path segment: the slash becomes %2F, so the path stays
        // under /api/products/ and cannot resolve to another resource.
        QTest::newRow("an id cannot climb out of the resource")
            << Call([](ProductService &s, QObject *o) { return s.getTrend(QStringLiteral("../users"), o); })
            << QByteArray("GET") << "/api/products/..%2Fusers/trend"
            << "" << none;
        QTest::newRow("createProductWithCategory") << Call([product](ProductService &s, QObject *o) {
            return s.createProductWithCategory(product, o);
        }) << QByteArray("POST") << "/api/products/with-category"
                                                   << "" << QJsonValue(product);
        QTest::newRow("correctProduct")
            << Call([product](ProductService &s, QObject *o) { return s.correctProduct(product, o); })
            << QByteArray("POST") << "/api/products/correct"
            << "" << QJsonValue(product);
        QTest::newRow("submitCorrection")
            << Call([product](ProductService &s, QObject *o) { return s.submitCorrection(12, product, o); })
            << QByteArray("POST") << "/api/products/12/correction"
            << "" << QJsonValue(product);
        // The given object is sent unchanged as the whole body, and its products array is not
        // unwrapped.
        QTest::newRow("bulkStore") << Call([product](ProductService &s, QObject *o) {
            return s.bulkStore(QJsonObject{{QStringLiteral("products"), QJsonArray{product}}}, o);
        }) << QByteArray("POST") << "/api/products/bulk-store"
                                   << ""
                                   << QJsonValue(
                                          QJsonObject{{QStringLiteral("products"), QJsonArray{product}}});
    }

    // Issues the row's call, waits for the request to finish, then compares what the server
    // recorded with the row's columns.
    void sends() {
        QFETCH(Call, call);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, query);
        QFETCH(QJsonValue, body);
        QObject owner;
        // The owner is passed to the call and lives only for this row, so nothing issued here
        // outlasts the row.
        ApiRequest *request = call(*m_service, &owner);
        QSignalSpy spy(request, &ApiRequest::finished);
        // Waiting for finished (up to 5 s) ensures the server has recorded the request before
        // requests() is read.
        QVERIFY(spy.wait(5000));
        QCOMPARE(m_server.requests().size(), 1);
        const RecordingHttpServer::Request &sent = m_server.requests().first();
        QCOMPARE(sent.method, method);
        QCOMPARE(sent.path, path);
        // The fully encoded form is compared, so each escape is checked byte for byte and not only
        // the decoded values.
        QCOMPARE(sent.query.toString(QUrl::FullyEncoded), query);
        // The raw body is parsed as an array or an object to match how the row's expected value
        // was built, then compared as a QJsonValue.
        if (!body.isUndefined())
            QCOMPARE(QJsonDocument::fromJson(sent.body).isArray()
                         ? QJsonValue(QJsonDocument::fromJson(sent.body).array())
                         : QJsonValue(QJsonDocument::fromJson(sent.body).object()),
                     body);
    }
};

// No widget is created, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestProductService)
#include "tst_productservice.moc"
