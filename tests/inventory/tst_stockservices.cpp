// Proves what the stock services send (method, path, query in the contract's order, encoding) and
// that a stock list answer reads into rows and summary figures.
#include "core/api/apiclient.h"
#include "inventory/inventoryservice.h"
#include "inventory/stockbatchservice.h"
#include "inventory/stocklist.h"
#include "recordinghttpserver.h"
#include "wait.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

using namespace velmo::core;
using namespace velmo::inventory;
using velmo::test::RecordingHttpServer;

namespace {

// Bundles both services so each data row's lambda can call either one through the same Call
// signature.
struct Services {
    StockBatchService *batches;
    InventoryService *inventory;
};

using Call = std::function<ApiRequest *(const Services &, QObject *owner)>;

} // namespace

// Registers Call with Qt's meta-type system, which QTest::addColumn<Call> and QFETCH need to keep
// a std::function in a row's data.
Q_DECLARE_METATYPE(Call)

class TestStockServices : public QObject {
    Q_OBJECT

    RecordingHttpServer m_server;
    // Declared before the owning pointers, so it is destroyed after them. The services and the
    // ApiClient built on it go first.
    QNetworkAccessManager m_network;
    // Destroyed after m_batches and m_inventory, which were constructed with its raw pointer,
    // because members are torn down in reverse order.
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<StockBatchService> m_batches;
    std::unique_ptr<InventoryService> m_inventory;

    // Blocks on the shared test helper until the request finishes, and returns its ApiResult so a
    // test can read it or ignore it.
    ApiResult wait(ApiRequest *request) { return velmo::test::resultOf(request, 5000); }

private Q_SLOTS:
    void initTestCase() {
        // Registers ApiResult with the meta-type system before any request is waited on.
        qRegisterMetaType<ApiResult>();
        QVERIFY(m_server.listen());
        // Any route a test has not set with on() gets a success envelope whose data is an empty
        // array. Every call in sends therefore finishes even though it is not given a real answer.
        m_server.setFallback([](const RecordingHttpServer::Request &) {
            return RecordingHttpServer::envelope(QJsonObject{{QStringLiteral("data"), QJsonArray()}});
        });
        // Built once for the whole case. Both services share this client and the recording
        // server's address.
        m_api = std::make_unique<ApiClient>(m_server.apiUrl(), &m_network);
        m_batches = std::make_unique<StockBatchService>(m_api.get());
        m_inventory = std::make_unique<InventoryService>(m_api.get());
    }

    // Empties the server's log before each row, so requests().size() counts only the current row's
    // call.
    void init() { m_server.clear(); }

    // Each row pairs one service call with the method, the path under /api, and the encoded query
    // string the contract expects, compared exactly, including order.
    void sends_data() {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query"); // as sent, in order

        // An empty filter map, for rows whose queries should carry no filters[...] items.
        const QVariantMap none;
        QTest::newRow("paginateStockBatches plain") << Call([=](const Services &s, QObject *o) {
            return s.batches->paginateStockBatches(1, 200, {}, none, o);
        }) << QByteArray("GET") << "/stock-batches"
                                                    << "page=1&per_page=200";
        // The map's keys iterate sorted, but the expected query puts valid_for_sale right after
        // per_page and before search. It also lists the filters with the empty-string batch_no and
        // the null rack_number left out.
        QTest::newRow("paginateStockBatches for sale")
            << Call([](const Services &s, QObject *o) {
                   return s.batches->paginateStockBatches(
                       1, 15, QStringLiteral("dolo"),
                       {{QStringLiteral("valid_for_sale"), 1},
                        {QStringLiteral("batch_no"), QString()},
                        {QStringLiteral("product_name"), QStringLiteral("Dolo")},
                        {QStringLiteral("rack_number"), QVariant()}},
                       o);
               })
            << QByteArray("GET") << "/stock-batches"
            << "page=1&per_page=15&valid_for_sale=1&search=dolo&filters[product_name]=Dolo&"
               "filters[valid_for_sale]=1";
        // An empty search string sends no search item, while the supplier filter still appears
        // after page and per_page.
        QTest::newRow("paginateExpiredStocks") << Call([](const Services &s, QObject *o) {
            return s.batches->paginateExpiredStocks(
                2, 50, QString(), {{QStringLiteral("supplier_name"), QStringLiteral("Medline")}}, o);
        }) << QByteArray("GET") << "/stock-batches/expired-stocks"
                                               << "page=2&per_page=50&filters[supplier_name]=Medline";
        // Unlike the paginate calls, this search sends no page or per_page at all.
        QTest::newRow("searchExpiredStocks") << Call([=](const Services &s, QObject *o) {
            return s.batches->searchExpiredStocks(QStringLiteral("amox"), none, o);
        }) << QByteArray("GET") << "/stock-batches/expired-stocks"
                                             << "search=amox";
        // The space in the search text must reach the server as %20, never as a plus sign.
        QTest::newRow("searchStockBatches") << Call([](const Services &s, QObject *o) {
            return s.batches->searchStockBatches(QStringLiteral("pan 40"), o);
        }) << QByteArray("GET") << "/stock-batches"
                                            << "name=pan%2040";
        QTest::newRow("getSuggestions") << Call([](const Services &s, QObject *o) {
            return s.batches->getSuggestions(QStringLiteral("Paracetamol"), o);
        }) << QByteArray("GET") << "/stock-batches/suggestions"
                                        << "generic_name=Paracetamol";
        QTest::newRow("getGenericSubstitutes") << Call([](const Services &s, QObject *o) {
            return s.batches->getGenericSubstitutes(QStringLiteral("Paracetamol"), o);
        }) << QByteArray("GET") << "/stock-batches/generic-substitutes"
                                               << "generic_name=Paracetamol";
        // Calls without parameters must send an empty query, not a stray question mark with items.
        QTest::newRow("getAllStockBatches")
            << Call([](const Services &s, QObject *o) { return s.batches->getAllStockBatches(o); })
            << QByteArray("GET") << "/stock-batches"
            << "";
        // A POST whose body travels separately, so the address carries no query.
        QTest::newRow("fastInventory") << Call([](const Services &s, QObject *o) {
            return s.batches->fastInventory({{QStringLiteral("items"), QJsonArray()}}, o);
        }) << QByteArray("POST") << "/stock-batches/fast-inventory"
                                       << "";
        // A ListQuery with only perPage and search set still sends page=1, so the page defaults to
        // 1.
        QTest::newRow("stock list with text") << Call([](const Services &s, QObject *o) {
            ListQuery query;
            query.perPage = 100;
            query.search = QStringLiteral("dolo");
            return s.inventory->list(query, o);
        }) << QByteArray("GET") << "/inventory/list"
                                              << "page=1&per_page=100&search=dolo";
        // The schedule value " h1" is expected trimmed and upper-cased to H1, and the empty
        // manufacturer filter is dropped.
        QTest::newRow("stock list with filters, the schedule in capitals")
            << Call([](const Services &s, QObject *o) {
                   ListQuery query;
                   query.page = 3;
                   query.perPage = 100;
                   query.filters = {{QStringLiteral("drug_schedule"), QStringLiteral(" h1")},
                                    {QStringLiteral("manufacturer"), QString()}};
                   return s.inventory->list(query, o);
               })
            << QByteArray("GET") << "/inventory/list"
            << "page=3&per_page=100&filters[drug_schedule]=H1";
        // The numeric id becomes the last path segment of a POST to the list entry.
        QTest::newRow("updateStockList") << Call([](const Services &s, QObject *o) {
            return s.inventory->updateStockList(7, {{QStringLiteral("reorder_level"), 20}}, o);
        }) << QByteArray("POST") << "/inventory/list/7"
                                         << "";
        // A string id is encoded as one segment: "../users/1" turns its slashes into %2F, so the
        // path stays under /inventory/list and cannot climb to another resource.
        QTest::newRow("updateStockList id is not a path") << Call([](const Services &s, QObject *o) {
            return s.inventory->updateStockList(QStringLiteral("../users/1"), {}, o);
        }) << QByteArray("POST") << "/inventory/list/..%2Fusers%2F1"
                                                          << "";
        QTest::newRow("exportStockReport") << Call([](const Services &s, QObject *o) {
            return s.inventory->exportStockReport(QStringLiteral("expired"), o);
        }) << QByteArray("GET") << "/inventory/export-report"
                                           << "type=expired";
        // An empty report type is sent as type=all.
        QTest::newRow("exportStockReport default") << Call([](const Services &s, QObject *o) {
            return s.inventory->exportStockReport(QString(), o);
        }) << QByteArray("GET") << "/inventory/export-report"
                                                   << "type=all";
        QTest::newRow("getStockList")
            << Call([](const Services &s, QObject *o) { return s.inventory->getStockList(o); })
            << QByteArray("GET") << "/inventory/list"
            << "";
        QTest::newRow("searchStockList") << Call([](const Services &s, QObject *o) {
            return s.inventory->searchStockList(QStringLiteral("dolo"), o);
        }) << QByteArray("GET") << "/inventory/list"
                                         << "name=dolo";
        QTest::newRow("deleteStockList")
            << Call([](const Services &s, QObject *o) { return s.inventory->deleteStockList(9, o); })
            << QByteArray("DELETE") << "/inventory/list/9"
            << "";
        QTest::newRow("getStockCount")
            << Call([](const Services &s, QObject *o) { return s.inventory->getStockCount(o); })
            << QByteArray("GET") << "/inventory/stock-count"
            << "";
        QTest::newRow("getAllStockBatch")
            << Call([](const Services &s, QObject *o) { return s.inventory->getAllStockBatch(o); })
            << QByteArray("GET") << "/inventory/stock-batches"
            << "";
        QTest::newRow("getStockAdjustments")
            << Call([](const Services &s, QObject *o) { return s.inventory->getStockAdjustments(o); })
            << QByteArray("GET") << "/inventory/stock-adjust"
            << "";
    }

    // Checks the request twice: first the method and query the client built, before anything is
    // sent; then, after the call finishes, the method and path the server actually received.
    void sends() {
        QFETCH(Call, call);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, query);

        // Owns the request for this row. It is destroyed at the end of the function along with any
        // request still parented to it.
        QObject owner;
        ApiRequest *request = call(Services{m_batches.get(), m_inventory.get()}, &owner);
        QCOMPARE(request->method(), method);
        // Compares the query in its fully encoded form, so encoding such as %20 and %2F is part of
        // the expectation.
        QCOMPARE(QUrl(request->url()).query(QUrl::FullyEncoded), query);
        wait(request);
        // Exactly one request per call. A retry or a second hit would fail here.
        QCOMPARE(m_server.requests().size(), 1);
        const auto &sent = m_server.requests().first();
        QCOMPARE(sent.method, method);
        // The client prefixes every service path with /api, so the rows list paths without it.
        QCOMPARE(sent.path, QStringLiteral("/api") + path);
    }

    // Values are data: delimiters and plus signs are encoded so the server reads them back as typed.
    void encodesValues() {
        // Mixes the query delimiters &, = and #, a plus sign, a percent sign, spaces and non-ASCII
        // text, so that any unencoded character would split or change a value on the server.
        const QString typed = QStringLiteral("A+B & C=D #1 100% ரூ");
        QObject owner;
        ApiRequest *request =
            m_batches->paginateStockBatches(1, 10, typed, {{QStringLiteral("product_name"), typed}}, &owner);
        // The address as sent; the finished call is gone once its answer is read.
        const QString url = request->url();
        // Only the recorded request is inspected after this point. The URL was read beforehand.
        wait(request);
        QCOMPARE(m_server.requests().size(), 1);
        // The server's parsed query, decoded per item, must give back the typed text for both
        // search and the filter.
        const QUrlQuery &q = m_server.requests().first().query;
        QCOMPARE(q.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded), typed);
        // Servers decode the key too ("filters[product_name]" is "filters[product_name]").
        QString filterValue;
        // Walks the decoded items, because the bracketed key itself arrives percent-encoded and
        // only matches once decoded.
        for (const auto &[key, value] : q.queryItems(QUrl::FullyDecoded)) {
            if (key == QLatin1String("filters[product_name]"))
                filterValue = value;
        }
        QCOMPARE(filterValue, typed);
        // A literal plus in the encoded query would be read back as a space by form decoding, so
        // the typed plus must appear as %2B.
        QVERIFY2(!QUrl(url).query(QUrl::FullyEncoded).contains(u'+'), qPrintable(url));
    }

    void readsTheStockListAnswer() {
        // Overrides the fallback for this route only, returning one row, paging totals and kpis in
        // the envelope.
        m_server.on("GET", QStringLiteral("/inventory/list"), [](const RecordingHttpServer::Request &) {
            const QJsonObject row{{QStringLiteral("id"), 4},
                                  {QStringLiteral("product_id"), 11},
                                  {QStringLiteral("product_name"), QStringLiteral("Crocin")},
                                  {QStringLiteral("current_quantity"), 25},
                                  {QStringLiteral("pack_size"), 10},
                                  {QStringLiteral("pack_type"), QStringLiteral("Strip")},
                                  {QStringLiteral("base_unit"), QStringLiteral("Tablet")}};
            const QJsonObject page{
                {QStringLiteral("data"), QJsonArray{row}},
                {QStringLiteral("total"), 1},
                {QStringLiteral("per_page"), 100},
                {QStringLiteral("current_page"), 1},
                {QStringLiteral("kpis"), QJsonObject{{QStringLiteral("total_stock_worth"), 80.5},
                                                     {QStringLiteral("low_stock_count"), 0}}}};
            return RecordingHttpServer::envelope(page);
        });
        QObject owner;
        ListQuery query;
        query.perPage = 100;
        // perPage 100 matches the per_page in the canned answer. The page itself is left at its
        // default.
        const ApiResult result = wait(m_inventory->list(query, &owner));
        QVERIFY(result.ok);
        // Parses the envelope's data object into rows, totals and kpis.
        const stocklist::Page page = stocklist::Page::fromJson(result.data.toObject());
        QCOMPARE(page.rows.size(), 1);
        QCOMPARE(page.rows[0].product_name, QStringLiteral("Crocin"));
        // 25 units with a pack size of 10 split into 2 whole packs and 5 loose units. The test
        // expects the pack and unit types shortened to STR and TAB when the last argument is true.
        QCOMPARE(stocklist::quantityText(page.rows[0].current_quantity, page.rows[0], true),
                 QStringLiteral("2 STR + 5 TAB"));
        QCOMPARE(page.kpis.total_stock_worth, 80.5);
        QCOMPARE(page.total, 1);
    }

    // Each row gives the server's status, body and content type for the export, and whether
    // exportedFile should yield the bytes.
    void exportGivesTheFile_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<bool>("hasFile");

        QTest::newRow("csv") << 200 << QByteArray("id,product_name\n1,Dolo 650\n") << QByteArray("text/csv")
                             << true;
        // A 200 status alone is not enough: a JSON envelope with success false yields no file.
        QTest::newRow("refused with an envelope")
            << 200 << QByteArray(R"({"success": false, "message": "No stock"})")
            << QByteArray("application/json") << false;
        QTest::newRow("server error") << 500 << QByteArray("oops") << QByteArray("text/plain") << false;
    }

    void exportGivesTheFile() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(bool, hasFile);

        // Replaces the export route's answer for this row, which overrides any earlier row's
        // answer on the same route.
        m_server.on("GET", QStringLiteral("/inventory/export-report"),
                    RecordingHttpServer::Response{status, body, contentType, false});
        QObject owner;
        const ApiResult result = wait(m_inventory->exportStockReport(QStringLiteral("all"), &owner));
        // Reads the file from the finished result. It is empty whenever the answer was an error or
        // a refusal.
        const auto file = InventoryService::exportedFile(result);
        QCOMPARE(file.has_value(), hasFile);
        // When a file is given, it must be the body byte for byte, for example the CSV text
        // unchanged.
        if (hasFile)
            QCOMPARE(*file, body);
    }
};

// Runs the tests with a core application and no widgets, since only network calls are exercised.
QTEST_GUILESS_MAIN(TestStockServices)
#include "tst_stockservices.moc"
