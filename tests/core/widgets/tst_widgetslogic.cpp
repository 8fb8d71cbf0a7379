// Proves the window-free half of the shared lists and forms: local filtering (a drop-down equals,
// a text box contains), CSV writing and reading, the export column choice, drafts per user, company
// and kind, the form state, the busy/alert wrapper's alerts, the server list query and the models.

#include "core/api/apiclient.h"
#include "core/api/apiresult.h"
#include "core/session/localstorageservice.h"
#include "core/widgets/colourmap.h"
#include "core/widgets/csvservice.h"
#include "core/widgets/draftrecoveryservice.h"
#include "core/widgets/exportcolumns.h"
#include "core/widgets/formmodel.h"
#include "core/widgets/jsonrowmodel.h"
#include "core/widgets/listquerycontroller.h"
#include "core/widgets/quickdates.h"
#include "core/widgets/rowfilter.h"
#include "core/widgets/withloadingandalert.h"
#include "mockclock.h"
#include "modelcheck.h"
#include "recordinghttpserver.h"

#include <QNetworkAccessManager>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo::widgets;

namespace {
// QJsonDocument::fromJson gives a null document for malformed text, and .object() then returns an
// empty object, so a typo in a fixture yields an empty row rather than a failed parse.
QJsonObject obj(const char *json) {
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// The three rows are indexed 0, 1 and 2 by every filter result. The statuses differ only in case
// or by the "in" prefix, so "act" is a substring of all three. The company name is nested so
// dotted paths can be exercised. The invoice dates put the first two rows at the exact ends of the
// range used below and the third outside it.
QVector<QJsonObject> statusRows() {
    return {
        obj(R"({"id":1,"name":"Paracetamol","status":"active","company":{"name":"Velmo"},"invoice_date":"2026-01-10"})"),
        obj(R"({"id":2,"name":"Amoxicillin","status":"inactive","company":{"name":"Other"},"invoice_date":"2026-03-05"})"),
        obj(R"({"id":3,"name":"Cetirizine","status":"Active","company":{"name":"Velmo Pharma"},"invoice_date":"2026-06-30"})")};
}
} // namespace

// Each private slot is run as a separate Qt Test case, and each slot ending in _data fills the
// table of rows that its same-named partner reads with QFETCH, running it once per row.
class TestWidgetsLogic : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a filter key, the filter type, the typed value and the indexes of statusRows
    // that should survive. A dropdown filter must match the whole value after trimming and
    // case-folding. An input filter is a case-insensitive substring test.
    void rowFilter_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QVector<int>>("expected");
        QTest::newRow("dropdown 'active' is not 'inactive'") << "status"
                                                             << "dropdown"
                                                             << "active" << QVector<int>{0, 2};
        QTest::newRow("text 'act' matches both") << "status"
                                                 << "input"
                                                 << "act" << QVector<int>{0, 1, 2};
        // The padded upper-case "  INACTIVE " becomes "inactive" after trimming and lower-casing,
        // which equals only row 1. It does not match rows 0 and 2, whose status is "active" in
        // either case.
        QTest::newRow("dropdown trims and ignores case") << "status"
                                                         << "dropdown"
                                                         << "  INACTIVE " << QVector<int>{1};
        // The dotted key walks into the nested company object. The typed value is contained in the
        // company names of rows 0 and 2 but not in row 1's "Other".
        QTest::newRow("dotted path") << "company.name"
                                     << "input"
                                     << "velmo" << QVector<int>{0, 2};
        // A value that is only spaces counts as no filter, so every row stays.
        QTest::newRow("empty value filters nothing") << "name"
                                                     << "input"
                                                     << "   " << QVector<int>{0, 1, 2};
        QTest::newRow("no match") << "name"
                                  << "input"
                                  << "zzz" << QVector<int>{};
        // Once a non-empty value is typed, a key that no row has drops every row instead of
        // letting rows through.
        QTest::newRow("absent field never matches") << "missing"
                                                    << "input"
                                                    << "a" << QVector<int>{};
    }

    // The filter is given one definition whose first two fields are both the key and whose last
    // field is empty. apply returns the indexes of the kept rows in source order.
    void rowFilter() {
        QFETCH(QString, key);
        QFETCH(QString, type);
        QFETCH(QString, value);
        QFETCH(QVector<int>, expected);
        RowFilter filter;
        filter.setFilters({{key, key, type, {}}});
        filter.setRows(statusRows());
        FilterState state;
        state.values.insert(key, value);
        QCOMPARE(filter.apply(state), expected);
    }

    // Several conditions combine as AND. The date range is taken from state.ranges by key even
    // though no filter definition names invoice_date.
    void rowFilterDateRangeAndSeveralFilters() {
        RowFilter filter;
        // The name entry gives no type. The "xyz" step below still shows that it filters on the
        // typed value.
        filter.setFilters(
            {{QStringLiteral("status"), {}, QStringLiteral("dropdown"), {}}, {QStringLiteral("name"), {}}});
        filter.setRows(statusRows());
        FilterState state;
        state.ranges.insert(QStringLiteral("invoice_date"), DateRange{QDate(2026, 1, 10), QDate(2026, 3, 5)});
        // Row 0's date equals the range start and row 1's equals its end, so both are kept. Row 2
        // falls after the end and is dropped.
        QCOMPARE(filter.apply(state), (QVector<int>{0, 1})); // both ends included
        state.values.insert(QStringLiteral("status"), QStringLiteral("active"));
        // Row 2 also has an "Active" status, but it was already outside the date range, so only
        // row 0 is left.
        QCOMPARE(filter.apply(state), (QVector<int>{0}));
        state.values.insert(QStringLiteral("name"), QStringLiteral("xyz"));
        QCOMPARE(filter.apply(state), (QVector<int>{}));
    }

    // A fixed "today" keeps every result independent of the real clock. It is placed in December
    // so that the next-month and next-year helpers must roll over into the following year.
    void quickDates() {
        const QDate today(2026, 12, 15);
        // lastMonths steps back six months to the same day of the month and ends on today itself.
        QCOMPARE(quickdates::lastMonths(today, 6), (DateRange{QDate(2026, 6, 15), today}));
        QCOMPARE(quickdates::expiryThisMonth(today), (DateRange{QDate(2026, 12, 1), QDate(2026, 12, 31)}));
        QCOMPARE(quickdates::expiryNextMonth(today), (DateRange{QDate(2027, 1, 1), QDate(2027, 1, 31)}));
        // expiryNextYear covers the whole next calendar year, from its first to its last day. It
        // is not twelve months counted from today.
        QCOMPARE(quickdates::expiryNextYear(today), (DateRange{QDate(2027, 1, 1), QDate(2027, 12, 31)}));
    }

    // The keys "<5" and ">100" are compared as numbers and "_default" answers when nothing else
    // matches. The "ACTIVE" row shows text keys matching regardless of case in this call. The "2"
    // row shows that numeric text is compared as a number, so 2 < 5 gives "danger".
    void colourMap_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("colour");
        QTest::newRow("case-insensitive key") << QJsonValue(QStringLiteral("ACTIVE")) << "success";
        QTest::newRow("below") << QJsonValue(3) << "danger";
        QTest::newRow("above") << QJsonValue(120) << "primary";
        QTest::newRow("default") << QJsonValue(QStringLiteral("other")) << "secondary";
        QTest::newRow("numeric text below") << QJsonValue(QStringLiteral("2")) << "danger";
    }

    void colourMap() {
        QFETCH(QJsonValue, value);
        QFETCH(QString, colour);
        const QMap<QString, QString> map{{QStringLiteral("active"), QStringLiteral("success")},
                                         {QStringLiteral("<5"), QStringLiteral("danger")},
                                         {QStringLiteral(">100"), QStringLiteral("primary")},
                                         {QStringLiteral("_default"), QStringLiteral("secondary")}};
        QCOMPARE(resolveMapped(map, value, true), colour);
    }

    // A field is wrapped in double quotes when it holds a quote, comma, CR or LF, and any inner
    // quotes are doubled. For example, "hi", hihi becomes ""hi"", hihi inside one outer pair of
    // quotes. A whole-number double is written without a decimal part. Null and undefined both
    // become an empty cell. An object is written as compact JSON, which then needs quoting because
    // it contains quotes.
    void csvField_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("written");
        QTest::newRow("quotes and comma")
            << QJsonValue(QStringLiteral("\"hi\", hihi")) << "\"\"\"hi\"\", hihi\"";
        QTest::newRow("comma") << QJsonValue(QStringLiteral("a,b")) << "\"a,b\"";
        QTest::newRow("CR") << QJsonValue(QStringLiteral("a\rb")) << "\"a\rb\"";
        QTest::newRow("LF") << QJsonValue(QStringLiteral("a\nb")) << "\"a\nb\"";
        QTest::newRow("plain") << QJsonValue(QStringLiteral("plain text")) << "plain text";
        QTest::newRow("whole number") << QJsonValue(12.0) << "12";
        QTest::newRow("decimal") << QJsonValue(12.5) << "12.5";
        QTest::newRow("null is empty") << QJsonValue() << "";
        QTest::newRow("absent is empty") << QJsonValue(QJsonValue::Undefined) << "";
        QTest::newRow("object as JSON")
            << QJsonValue(QJsonObject{{QStringLiteral("a"), 1}}) << "\"{\"\"a\"\":1}\"";
        QTest::newRow("bool") << QJsonValue(true) << "true";
    }

    void csvField() {
        QFETCH(QJsonValue, value);
        QFETCH(QString, written);
        QCOMPARE(csv::field(value), written);
    }

    // The column with an empty header is left out entirely, so its "x" value never appears. The
    // output starts with the UTF-8 BOM and separates lines with CRLF, with no break after the last
    // row. A row lacking a field still gets an empty cell, which is why the last line ends with a
    // comma.
    void csvBomAndCrLf() {
        const QVector<ColumnDef> columns{{QStringLiteral("name"), QStringLiteral("Name")},
                                         {QStringLiteral("gst"), QStringLiteral("GST %")},
                                         {QStringLiteral("hidden"), QString()}}; // no header: not written
        const QVector<QJsonObject> rows{obj(R"({"name":"Cough, Cold","gst":12,"hidden":"x"})"),
                                        obj(R"({"name":"Plain"})")};
        const QByteArray bytes = csv::write(columns, rows);
        QCOMPARE(bytes, QByteArray("\xEF\xBB\xBFName,GST %\r\n\"Cough, Cold\",12\r\nPlain,"));
    }

    // This uses the overload that takes plain header names and rows of JSON values. It checks that
    // embedded CRLF, lone CR, lone LF, tab, quotes and non-ASCII text all survive a write followed
    // by a parse.
    void csvRoundTrip() {
        const QStringList headers{QStringLiteral("name"), QStringLiteral("note"), QStringLiteral("qty")};
        const QVector<QVector<QJsonValue>> rows{
            {QStringLiteral("\"hi\", hihi"), QStringLiteral("line one\r\nline two"), 3},
            {QStringLiteral("tab\there"), QStringLiteral("cr\ronly"), 4.5},
            {QStringLiteral("தமிழ்"), QStringLiteral("lf\nonly"), QJsonValue()},
        };
        // Parsed records map each header to a string. So the number 4.5 comes back as the text
        // "4.5", and the null in the last row comes back as an empty string.
        const CsvParseResult parsed = csv::parse(csv::write(headers, rows));
        QVERIFY(parsed.ok);
        QCOMPARE(parsed.headers, headers);
        QCOMPARE(parsed.records.size(), 3);
        QCOMPARE(parsed.records.at(0).value(QLatin1String("name")).toString(),
                 QStringLiteral("\"hi\", hihi"));
        QCOMPARE(parsed.records.at(0).value(QLatin1String("note")).toString(),
                 QStringLiteral("line one\r\nline two"));
        QCOMPARE(parsed.records.at(1).value(QLatin1String("note")).toString(), QStringLiteral("cr\ronly"));
        QCOMPARE(parsed.records.at(1).value(QLatin1String("qty")).toString(), QStringLiteral("4.5"));
        QCOMPARE(parsed.records.at(2).value(QLatin1String("name")).toString(), QStringLiteral("தமிழ்"));
        QCOMPARE(parsed.records.at(2).value(QLatin1String("qty")).toString(), QString());
    }

    // Each row gives raw bytes, the expected record count and the first record's name. Header
    // names and values are trimmed, and CR-only line ends are accepted. Empty lines and records
    // whose every cell is blank are dropped. A leading BOM does not become part of the first
    // header.
    void csvReading_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("records");
        QTest::addColumn<QString>("firstName");
        QTest::newRow("LF, trimmed headers and values")
            << QByteArray(" name , qty\nA , 1\nB,2\n") << 2 << "A";
        QTest::newRow("CR only") << QByteArray("name,qty\rA,1\rB,2") << 2 << "A";
        QTest::newRow("blank lines and blank records dropped")
            << QByteArray("name,qty\r\n\r\n , \r\nA,1\r\n\r\n") << 1 << "A";
        // The single record has only a name, yet its qty and extra keys must still exist, which
        // the header loop below checks.
        QTest::newRow("missing values are empty") << QByteArray("name,qty,extra\nA") << 1 << "A";
        QTest::newRow("BOM dropped") << QByteArray("\xEF\xBB\xBFname\nA") << 1 << "A";
        // A header line with no records still parses as ok with zero records. This is unlike the
        // blank-only input in csvInvalid, which has no header at all.
        QTest::newRow("headers only") << QByteArray("name,qty\n") << 0 << "";
    }

    void csvReading() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, records);
        QFETCH(QString, firstName);
        const CsvParseResult parsed = csv::parse(bytes);
        QVERIFY(parsed.ok);
        QCOMPARE(parsed.headers.first(), QStringLiteral("name"));
        QCOMPARE(parsed.records.size(), records);
        if (records > 0) {
            QCOMPARE(parsed.records.first().value(QLatin1String("name")).toString(), firstName);
            // Every header must be a key of the first record, even when the line ended early.
            for (const QString &header : parsed.headers)
                QVERIFY(parsed.records.first().contains(header));
        }
    }

    // Each input here must give ok false and no records. The cases are an unterminated quoted
    // field, bytes containing NUL, invalid UTF-8, empty input, and a BOM followed only by blank
    // lines.
    void csvInvalid_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("unterminated quote") << QByteArray("name,qty\n\"Paracetamol,10\nB,2\n");
        // The explicit length of 16 keeps the embedded NUL bytes. The plain C-string constructor
        // would stop at the first NUL.
        QTest::newRow("binary with NUL") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
        QTest::newRow("not UTF-8") << QByteArray("name\n\xff\xfe\xfa");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("BOM and blanks only") << QByteArray("\xEF\xBB\xBF \r\n\r\n");
    }

    void csvInvalid() {
        QFETCH(QByteArray, bytes);
        const CsvParseResult parsed = csv::parse(bytes);
        QVERIFY(!parsed.ok);
        QVERIFY(parsed.records.isEmpty());
    }

    // parseCsvFile does its work away from the caller and delivers the result through a callback
    // tied to owner. Fifty thousand rows, each with a quoted "1,0" value, make the parse take real
    // time and check that quoted commas are still kept at the end of a large file.
    void csvParseFileOffTheUiThread() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("name,qty\r\n");
        for (int i = 0; i < 50000; ++i)
            file.write(QByteArray("Item ") + QByteArray::number(i) + ",\"1,0\"\r\n");
        file.close();
        QObject owner;
        std::optional<CsvParseResult> got;
        CsvService::parseCsvFile(path, &owner, [&got](const CsvParseResult &r) { got = r; });
        QVERIFY(!got); // the answer comes later, through the event loop
        // QTRY_VERIFY_WITH_TIMEOUT keeps running the event loop until the callback has stored a
        // result or the timeout passes.
        QTRY_VERIFY_WITH_TIMEOUT(got.has_value(),
                                 60000); // 50,000 rows under the sanitizers on a busy machine
        QVERIFY(got->ok);
        QCOMPARE(got->records.size(), 50000);
        QCOMPARE(got->records.last().value(QLatin1String("qty")).toString(), QStringLiteral("1,0"));
    }

    // With no rows, exportToCsv returns false, writes the reason into problem and creates no file
    // at the path.
    void csvExportWritesNothingWithoutRows() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.csv"));
        QString problem;
        QVERIFY(!CsvService::exportToCsv(path, {{QStringLiteral("a"), QStringLiteral("A")}}, {}, &problem));
        QCOMPARE(problem, QStringLiteral("No data to export."));
        QVERIFY(!QFile::exists(path));
    }

    // A local recording server answers two routes: one with a CSV body and one with an empty body,
    // both typed text/csv. exportFromApi downloads a path through ApiClient and reports a Download
    // with ok, fileName, bytes and error.
    void serverFileExport() {
        velmo::test::RecordingHttpServer server;
        QVERIFY(server.listen());
        velmo::test::RecordingHttpServer::Response csvFile;
        csvFile.body = "\xEF\xBB\xBFName\r\nSyrups";
        csvFile.contentType = "text/csv";
        server.on("GET", QStringLiteral("/reports/file"), csvFile);
        velmo::test::RecordingHttpServer::Response empty;
        empty.body = QByteArray();
        empty.contentType = "text/csv";
        server.on("GET", QStringLiteral("/reports/empty"), empty);
        QNetworkAccessManager network;
        // The client is aimed at the recording server's base URL and sends through the local
        // network manager.
        velmo::core::ApiClient api(server.apiUrl(), &network);
        QObject owner;
        std::optional<CsvService::Download> file, nothing;
        CsvService::exportFromApi(&api, QStringLiteral("/reports/file"), {}, &owner,
                                  [&](const CsvService::Download &d) { file = d; });
        CsvService::exportFromApi(&api, QStringLiteral("/reports/empty"), {}, &owner,
                                  [&](const CsvService::Download &d) { nothing = d; });
        // Both downloads run at the same time, and the wait lasts until both callbacks have fired.
        QTRY_VERIFY(file && nothing);
        QVERIFY(file->ok);
        QCOMPARE(file->fileName, QStringLiteral("export.csv")); // no Content-Disposition
        // The body is passed through byte for byte, BOM included, with no re-encoding.
        QCOMPARE(file->bytes, QByteArray("\xEF\xBB\xBFName\r\nSyrups"));
        // An empty body counts as a failure even though the HTTP reply itself succeeded.
        QVERIFY(!nothing->ok);
        QCOMPARE(nothing->error, QStringLiteral("Empty response"));
    }

    // The column with an empty key, here the Actions column, is not offered, which leaves two
    // choices. All choices start checked. Unchecking one makes the master state partial, and
    // unchecking all leaves nothing to export.
    void exportSelection() {
        ExportSelection selection({{QStringLiteral("id"), QStringLiteral("ID")},
                                   {QStringLiteral("name"), QStringLiteral("Name")},
                                   {QString(), QStringLiteral("Actions")}});
        QCOMPARE(selection.columns().size(), 2);
        QCOMPARE(selection.masterState(), Qt::Checked);
        selection.setChecked(0, false);
        QCOMPARE(selection.masterState(), Qt::PartiallyChecked);
        selection.setAllChecked(false);
        QCOMPARE(selection.masterState(), Qt::Unchecked);
        QVERIFY(!selection.hasChoice());
        // baseFileName lower-cases the title, turns the run of two spaces into a single underscore
        // and appends "_report".
        QCOMPARE(ExportSelection::baseFileName(QStringLiteral("Category  List")),
                 QStringLiteral("category_list_report"));
    }

    // Drafts ------------------------------------------------------------------------------------

    void draftsAreKeptPerCompany() {
        // The draft key is built as "drafts_", then the user id, the company id and the kind,
        // joined by underscores. The identity lambda captures who by reference. Changing companyId
        // below therefore changes which list is read on the next call, which shows the identity is
        // asked for on each call.
        QTemporaryDir dir;
        velmo::core::LocalStorageService storage(dir.filePath(QStringLiteral("s.ini")));
        velmo::test::MockClock clock;
        DraftRecoveryService::Identity who{QStringLiteral("12"), QStringLiteral("3")};
        DraftRecoveryService drafts(&storage, &clock, [&who] { return who; });
        QCOMPARE(drafts.getDraftKey(QStringLiteral("purchase-invoice")),
                 QStringLiteral("drafts_12_3_purchase-invoice"));
        drafts.saveDraft(QStringLiteral("customer"),
                         QJsonObject{{QStringLiteral("name"), QStringLiteral("Anu")}}, QStringLiteral("Anu"));
        QCOMPARE(drafts.getAllDrafts(QStringLiteral("customer")).size(), 1);
        // Under another company the draft is invisible. Switching back finds it again, so
        // switching company hides drafts without deleting them.
        who.companyId = QStringLiteral("4");
        QVERIFY(drafts.getAllDrafts(QStringLiteral("customer")).isEmpty());
        QVERIFY(!drafts.getDraft(QStringLiteral("customer")));
        who.companyId = QStringLiteral("3");
        QCOMPARE(drafts.getDraft(QStringLiteral("customer"))
                     ->state.toObject()
                     .value(QLatin1String("name"))
                     .toString(),
                 QStringLiteral("Anu"));
    }

    void draftKeyWithoutUserOrCompany() {
        velmo::core::LocalStorageService storage(QTemporaryDir().filePath(QStringLiteral("s.ini")));
        // With no clock and an identity from a null source, the key falls back to "guest" for the
        // user and "none" for the company.
        DraftRecoveryService drafts(&storage, nullptr, DraftRecoveryService::identityOf(nullptr));
        QCOMPARE(drafts.getDraftKey(QStringLiteral("doctor")), QStringLiteral("drafts_guest_none_doctor"));
    }

    // Each save advances the mock clock by one second so every draft has a distinct timestamp.
    // Sixteen saves against a cap of fifteen push out the oldest, and the list comes back newest
    // first.
    void draftListKeepsFifteenNewestFirst() {
        QTemporaryDir dir;
        velmo::core::LocalStorageService storage(dir.filePath(QStringLiteral("s.ini")));
        velmo::test::MockClock clock;
        DraftRecoveryService drafts(&storage, &clock, [] {
            return DraftRecoveryService::Identity{"1", "1"};
        });
        for (int i = 0; i < 16; ++i) {
            clock.advanceMs(1000);
            // The draft state is just the integer i, and the title is "d" followed by i.
            drafts.saveDraft(QStringLiteral("supplier"), i, QStringLiteral("d%1").arg(i));
        }
        QVector<Draft> all = drafts.getAllDrafts(QStringLiteral("supplier"));
        QCOMPARE(all.size(), 15);
        QCOMPARE(all.first().title, QStringLiteral("d15"));
        QCOMPARE(all.last().title, QStringLiteral("d1")); // d0, the oldest, went
        // Saving with an existing id moves it to the front with a fresh time.
        const QString id = all.last().id;
        clock.advanceMs(5000);
        // Passing an existing id as the fourth argument replaces that entry instead of adding a
        // new one. The count stays at fifteen while the entry takes the clock's current time and
        // moves to the front.
        drafts.saveDraft(QStringLiteral("supplier"), 99, QStringLiteral("again"), id);
        all = drafts.getAllDrafts(QStringLiteral("supplier"));
        QCOMPARE(all.size(), 15);
        QCOMPARE(all.first().id, id);
        QCOMPARE(all.first().timestamp, clock.nowMs());
        QCOMPARE(all.first().state.toInt(), 99);
        // deleteDraft removes one entry by id, and clearAllDrafts then empties the whole list for
        // that kind.
        drafts.deleteDraft(QStringLiteral("supplier"), id);
        QVERIFY(!drafts.getDraftById(QStringLiteral("supplier"), id));
        drafts.clearAllDrafts(QStringLiteral("supplier"));
        QVERIFY(drafts.getAllDrafts(QStringLiteral("supplier")).isEmpty());
    }

    // A stored value that is an object rather than a list is read as no drafts, not as an error. A
    // save with no title gets "Untitled Draft". An explicitly empty title instead gets a generated
    // title starting with "Draft ", so a missing title and an empty one are handled differently.
    void draftTitlesAndUnreadableEntries() {
        QTemporaryDir dir;
        velmo::core::LocalStorageService storage(dir.filePath(QStringLiteral("s.ini")));
        velmo::test::MockClock clock;
        DraftRecoveryService drafts(&storage, &clock, [] {
            return DraftRecoveryService::Identity{"1", "1"};
        });
        storage.setItem(drafts.getDraftKey(QStringLiteral("company")),
                        QJsonObject{{QStringLiteral("not"), QStringLiteral("a list")}});
        QVERIFY(drafts.getAllDrafts(QStringLiteral("company")).isEmpty());
        drafts.saveDraft(QStringLiteral("company"), 1);
        // The ternary checks that getDraft found something before calling first(), so an empty
        // list fails the comparison instead of touching a missing element.
        QCOMPARE(drafts.getDraft(QStringLiteral("company"))
                     ? drafts.getAllDrafts(QStringLiteral("company")).first().title
                     : QString(),
                 QStringLiteral("Untitled Draft"));
        // The one-millisecond step makes the second draft newer, so it is the one at the front.
        clock.advanceMs(1);
        drafts.saveDraft(QStringLiteral("company"), 2, QLatin1String(""));
        QVERIFY(drafts.getAllDrafts(QStringLiteral("company"))
                    .first()
                    .title.startsWith(QStringLiteral("Draft ")));
    }

    // Form state --------------------------------------------------------------------------------

    void formKeepsTypedValuesWhenNamesStay() {
        // setFields compares the new definitions with the current ones. When the same names come
        // back, the result is Updated: typed values are kept while flags such as disabled and
        // changed initial values are applied. When the set of names changes, the result is Rebuilt
        // and the values start again from the definitions.
        FormModel form;
        FieldDef name{.name = QStringLiteral("name"), .label = QStringLiteral("Name"), .required = true};
        FieldDef gst{.name = QStringLiteral("gst"), .type = QStringLiteral("number"), .value = 5};
        QCOMPARE(form.setFields({name, gst}), FormModel::Change::Rebuilt);
        form.setValue(QStringLiteral("name"), QStringLiteral("typed"));
        name.disabled = true;
        gst.value = 12; // a changed initial value is written
        QCOMPARE(form.setFields({name, gst}), FormModel::Change::Updated);
        QCOMPARE(form.value(QStringLiteral("name")).toString(), QStringLiteral("typed"));
        QCOMPARE(form.value(QStringLiteral("gst")).toInt(), 12);
        QVERIFY(!form.isEnabled(QStringLiteral("name")));
        FieldDef other{.name = QStringLiteral("other")};
        // Replacing gst with other changes the set of names. The form is rebuilt, and even the
        // kept name field loses its typed value.
        QCOMPARE(form.setFields({name, other}), FormModel::Change::Rebuilt);
        QCOMPARE(form.value(QStringLiteral("name")), QJsonValue());
    }

    // A field's bounds: the message sits under the field once touched, and the form sends nothing.
    void formBounds_data() {
        // The check callback returns a message or an empty string. Zero is not below 0, so it
        // passes. A blank value is reported by the required rule with its own text, not by the
        // check.
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("error");
        QTest::newRow("within") << QJsonValue(4) << "";
        QTest::newRow("zero is within") << QJsonValue(0) << "";
        QTest::newRow("below") << QJsonValue(-1) << "Cannot be below 0.";
        QTest::newRow("blank is for the required rule") << QJsonValue() << "This field is required";
    }

    void formBounds() {
        QFETCH(QJsonValue, value);
        QFETCH(QString, error);
        FormModel form;
        form.setFields({FieldDef{.name = QStringLiteral("reorder_level"),
                                 .type = QStringLiteral("number"),
                                 .required = true,
                                 .check = [](const QJsonValue &v) {
                                     return v.toDouble() < 0 ? QStringLiteral("Cannot be below 0.")
                                                             : QString();
                                 }}});
        form.setValue(QStringLiteral("reorder_level"), value);
        // setValue alone does not mark the field touched, so no error is shown yet. submit touches
        // every field, so its error appears afterwards. submit returns no value whenever any field
        // has an error.
        QVERIFY(form.errorFor(QStringLiteral("reorder_level")).isEmpty()); // not touched yet
        QCOMPARE(form.submit().has_value(), error.isEmpty());
        QCOMPARE(form.errorFor(QStringLiteral("reorder_level")), error);
    }

    // The fields cover a plain required field and a dropdown with a default. They also include a
    // required field shown only when type equals "sub", a disabled number, a string-to-bool
    // transform and an image field holding a stored path.
    void formSubmit() {
        FormModel form;
        form.setFields({
            FieldDef{.name = QStringLiteral("name"), .required = true},
            FieldDef{.name = QStringLiteral("type"),
                     .type = QStringLiteral("dropdown"),
                     .value = QStringLiteral("main")},
            FieldDef{.name = QStringLiteral("parent"),
                     .required = true,
                     .showWhen = ShowWhen{QStringLiteral("type"), QStringLiteral("sub")}},
            FieldDef{.name = QStringLiteral("current_quantity"),
                     .type = QStringLiteral("number"),
                     .value = 120,
                     .disabled = true},
            FieldDef{
                .name = QStringLiteral("flag"),
                .value = QStringLiteral("true"),
                .transform =
                    [](const QJsonValue &v) { return QJsonValue(v.toString() == QLatin1String("true")); }},
            FieldDef{.name = QStringLiteral("logo"),
                     .type = QStringLiteral("image"),
                     .value = QStringLiteral("stored/logo.png")},
        });
        // Only the blank name blocks this submit. The required parent field is hidden while type
        // is "main", so its rule is not applied.
        QVERIFY(!form.submit()); // name missing
        QCOMPARE(form.errorFor(QStringLiteral("name")), FormModel::requiredText());
        QVERIFY(form.errorFor(QStringLiteral("parent")).isEmpty()); // hidden by showWhen: not asked
        form.setValue(QStringLiteral("name"), QStringLiteral("Syrups"));
        auto values = form.submit();
        QVERIFY(values);
        // The transform turns the string "true" into a JSON boolean in the submitted values.
        QCOMPARE(values->value(QLatin1String("flag")), QJsonValue(true)); // transformed
        // A read-only figure is shown, never written back.
        QVERIFY(!values->contains(QLatin1String("current_quantity")));
        QVERIFY(!values->contains(QLatin1String("logo"))); // a stored address is not a file
        // With no files chosen, the __files key is absent altogether rather than empty.
        QVERIFY(!values->contains(QLatin1String("__files")));
        // Setting type to "sub" reveals parent, whose required rule now blocks submit again.
        form.setValue(QStringLiteral("type"), QStringLiteral("sub"));
        QVERIFY(form.isShown(QStringLiteral("parent")));
        QVERIFY(!form.submit());
        form.setValue(QStringLiteral("parent"), 7);
        // Chosen local paths go out under __files, keyed by field name as an array. They do not
        // replace the logo value.
        form.setFiles(QStringLiteral("logo"), {QStringLiteral("/tmp/new.png")});
        values = form.submit();
        QVERIFY(values);
        QCOMPARE(values->value(QLatin1String("__files"))
                     .toObject()
                     .value(QLatin1String("logo"))
                     .toArray()
                     .first()
                     .toString(),
                 QStringLiteral("/tmp/new.png"));
        // reset goes back to each definition's initial value, so the name with no initial value
        // becomes null again, and the form no longer counts as modified.
        form.reset();
        QCOMPARE(form.value(QStringLiteral("name")), QJsonValue());
        QVERIFY(!form.isModified());
    }

    // Server errors for known fields are attached to those fields using the first message in each
    // array. Keys that match no field come back as "key: message" lines, so the caller can show
    // them somewhere else.
    void formServerErrors() {
        FormModel form;
        form.setFields({FieldDef{.name = QStringLiteral("name")}, FieldDef{.name = QStringLiteral("slug")}});
        const QStringList rest = form.setServerErrors(QJsonObject{
            {QStringLiteral("name"), QJsonArray{QStringLiteral("The name has already been taken.")}},
            {QStringLiteral("tenant_id"), QJsonArray{QStringLiteral("Unknown tenant.")}}});
        QCOMPARE(form.errorFor(QStringLiteral("name")), QStringLiteral("The name has already been taken."));
        QCOMPARE(rest, QStringList{QStringLiteral("tenant_id: Unknown tenant.")});
        form.setValue(QStringLiteral("name"), QStringLiteral("new"));
        // Editing a field drops the server error attached to it.
        QVERIFY(form.errorFor(QStringLiteral("name")).isEmpty()); // typing clears the server's word
    }

    // The busy/alert wrapper -------------------------------------------------------------------

    void alertForResult_data() {
        // Each row gives an HTTP status, with 0 meaning a transport failure, along with the body,
        // the showSuccess flag, the expected alert status and its description. An empty alert
        // status means no alert is expected. "success": false in the body is an error even on a
        // 200 reply. A 200 reply that is not JSON is unreadable whatever its content. A non-2xx
        // reply uses the body's message if it is JSON and the fallback text otherwise.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("showSuccess");
        QTest::addColumn<QString>("alertStatus");
        QTest::addColumn<QString>("description");
        QTest::newRow("success false uses message")
            << 200 << QByteArray(R"({"success":false,"message":"Nope"})") << true << "error"
            << "Nope";
        QTest::newRow("success false, no message")
            << 200 << QByteArray(R"({"success":false})") << true << "error"
            << "Fallback";
        // One failure-text rule everywhere: the transport's own words come before the screen's text.
        QTest::newRow("transport failure") << 0 << QByteArray() << true << "error"
                                           << "refused";
        QTest::newRow("html page is unreadable, not its title")
            << 200 << QByteArray("<html><title>OK</title></html>") << true << "error"
            << "The server sent an answer that could not be read.";
        QTest::newRow("html error page tells the status, not success words")
            << 502 << QByteArray("<html>Bad gateway</html>") << true << "error"
            << "Fallback";
        QTest::newRow("http error with message")
            << 500 << QByteArray(R"({"message":"Server down"})") << true << "error"
            << "Server down";
        // On success, the screen's successMessage wins over the server's own message.
        QTest::newRow("success with own text")
            << 200 << QByteArray(R"({"success":true,"message":"Saved"})") << true << "success"
            << "Mine";
        // When showSuccess is false, a successful reply produces no alert at all.
        QTest::newRow("success hidden") << 200 << QByteArray(R"({"success":true})") << false << ""
                                        << "";
    }

    void alertForResult() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, showSuccess);
        QFETCH(QString, alertStatus);
        QFETCH(QString, description);
        LoadingAlertOptions options;
        options.errorMessage = QStringLiteral("Fallback");
        options.successMessage = QStringLiteral("Mine");
        options.showSuccess = showSuccess;
        const auto alert =
            velmo::widgets::alertFor(velmo::core::ApiResult::fromReply(
                                         status, body, status == 0 ? QStringLiteral("refused") : QString()),
                                     options);
        QCOMPARE(alert.has_value(), !alertStatus.isEmpty());
        if (alert) {
            QCOMPARE(alert->status, alertStatus);
            QCOMPARE(alert->description, description);
            // Every alert produced here auto-dismisses after five seconds.
            QCOMPARE(alert->autoDismissSeconds, 5);
            QCOMPARE(alert->buttons.size(), 1); // useModal: an OK button
        }
    }

    // Each setLoading(true) returns its own token, and the message shown is the latest one.
    // hide(token) ends only that call, so the state stays loading until every token has been
    // hidden and overlapping calls do not end each other's spinner.
    void busyStateCountsOverlappingCalls() {
        BusyState busy;
        const int a = busy.setLoading(true, {QStringLiteral("one")});
        const int b = busy.setLoading(true, {QStringLiteral("two")});
        QCOMPARE(busy.message(), QStringLiteral("two"));
        busy.hide(a);
        QVERIFY(busy.isLoading());
        busy.hide(b);
        QVERIFY(!busy.isLoading());
    }

    // The server list query ----------------------------------------------------------------------

    void listQueryController() {
        // setPage takes an index and a page size, and the query holds page = index + 1. Each
        // setPage call so far has emitted one reload. Typing into a search key waits 500 ms on the
        // debounce timer before reloading.
        ListQueryController controller;
        controller.setSearchKeys({QStringLiteral("name")});
        QSignalSpy reloads(&controller, &ListQueryController::reloadRequested);
        controller.setPage(2, 20);
        QCOMPARE(controller.query().page, 1); // a new page size starts at page 1
        controller.setPage(2, 20);
        QCOMPARE(controller.query().page, 3);
        controller.applyFilter(QStringLiteral("par"), QStringLiteral("name"));
        controller.applyFilter(QStringLiteral("para"), QStringLiteral("name"));
        QCOMPARE(reloads.size(), 2); // typing waits
        QVERIFY(controller.debounceTimer()->isActive());
        QCOMPARE(controller.debounceTimer()->interval(), 500);
        // Invoking the timer's timeout slot by hand stands for the pause ending without waiting.
        // The search is applied and the page goes back to 1.
        QMetaObject::invokeMethod(controller.debounceTimer(), "timeout"); // the pause, by hand
        QCOMPARE(reloads.size(), 3);
        QCOMPARE(controller.query().search, QStringLiteral("para"));
        QCOMPARE(controller.query().page, 1);
        // The trailing space is trimmed, the value equals the current search, and no reload
        // follows.
        controller.applyFilter(QStringLiteral("para "), QStringLiteral("name"));
        QMetaObject::invokeMethod(controller.debounceTimer(), "timeout"); // the pause, by hand
        QCOMPARE(reloads.size(), 3);                                      // a repeat is dropped
        controller.applyFilter(QStringLiteral("3004"), QStringLiteral("hsn_code"));
        QCOMPARE(reloads.size(), 4); // other filters apply at once
        QCOMPARE(controller.query().filters.value(QStringLiteral("hsn_code")).toString(),
                 QStringLiteral("3004"));
        // An empty value removes that key from the filters instead of storing an empty filter.
        controller.applyFilter(QString(), QStringLiteral("hsn_code"));
        QVERIFY(controller.query().filters.isEmpty());
        controller.applyFilter(QStringLiteral("subcategory"), QStringLiteral("category_type"));
        // The key "all" with an empty value clears every filter and the search together.
        controller.applyFilter(QString(), QStringLiteral("all"));
        QVERIFY(controller.query().filters.isEmpty());
        QVERIFY(controller.query().search.isEmpty());

        // A server that serves smaller pages than asked: the next page is asked in its size.
        const qsizetype before = reloads.size();
        // setShownPage records the page and size the server actually served, without a reload. The
        // next setPage with that size is then not treated as a size change, so the index maps to
        // page 3 with 10 per page.
        controller.setShownPage(2, 10);
        QCOMPARE(reloads.size(), before);
        controller.setPage(2, 10);
        QCOMPARE(controller.query().page, 3);
        QCOMPARE(controller.query().perPage, 10);
    }

    // With a minimum search length of 3, the typed key "manufacturer" given only "ci" is never
    // applied. The paused key "drug_schedule" waits on the timer even for a single character.
    // flush runs the pending change at once with a single reload, leaving only drug_schedule in
    // the filters.
    void pausedKeysWaitWhateverTheirLength() {
        ListQueryOptions options;
        options.minSearchLength = 3;
        options.typedFilterKeys = {QStringLiteral("manufacturer")};
        options.pausedFilterKeys = {QStringLiteral("drug_schedule")};
        ListQueryController controller(options);
        QSignalSpy reloads(&controller, &ListQueryController::reloadRequested);
        controller.applyFilter(QStringLiteral("H"), QStringLiteral("drug_schedule"));
        controller.applyFilter(QStringLiteral("ci"), QStringLiteral("manufacturer"));
        QVERIFY(controller.debounceTimer()->isActive());
        QCOMPARE(reloads.size(), 0);
        controller.flush();
        QCOMPARE(reloads.size(), 1);
        QCOMPARE(controller.query().filters,
                 (QMap<QString, QVariant>{{QStringLiteral("drug_schedule"), QStringLiteral("H")}}));
    }

    // Models --------------------------------------------------------------------------------------

    void modelsPassTheModelTester() {
        // The source model feeds RowFilterProxy, which feeds PageProxyModel. Each of the three
        // layers goes through the model check before any rows are set.
        JsonRowModel model;
        model.setColumns({{QStringLiteral("name"), QStringLiteral("Name"), QStringLiteral("link")},
                          {QStringLiteral("status"), QStringLiteral("Status"), QStringLiteral("badge")}});
        model.setCheckable(true);
        model.setActionsColumn(true);
        RowFilterProxy filter;
        filter.setFilters({{QStringLiteral("status"), {}, QStringLiteral("dropdown"), {}}});
        filter.setSourceModel(&model);
        PageProxyModel page;
        page.setSourceModel(&filter);
        velmo::test::checkModel(&model);
        velmo::test::checkModel(&filter);
        velmo::test::checkModel(&page);
        QVector<QJsonObject> rows;
        // In the twenty-five rows, odd numbers are active, giving twelve active rows numbered 1 to
        // 23.
        for (int i = 0; i < 25; ++i)
            rows.append(QJsonObject{
                {QStringLiteral("name"), QStringLiteral("Item %1").arg(i)},
                {QStringLiteral("status"), i % 2 ? QStringLiteral("active") : QStringLiteral("inactive")}});
        model.setRows(rows);
        // With the checkable and actions settings, the two defined columns become three reported
        // columns.
        QCOMPARE(model.columnCount(), 3);
        // Page index 1 with size 10 holds rows 10 to 19, so it shows ten rows.
        page.setPage(1, 10);
        QCOMPARE(page.rowCount(), 10);
        FilterState state;
        state.values.insert(QStringLiteral("status"), QStringLiteral("active"));
        filter.setFilterState(state);
        QCOMPARE(filter.rowCount(), 12);
        // Twelve active rows leave only two on the second page of ten, and the first of them is
        // Item 21.
        QCOMPARE(page.rowCount(), 2);
        QCOMPARE(page.index(0, 0).data().toString(), QStringLiteral("Item 21"));
        // Checking row 1 through CheckStateRole on the source model adds it to checkedRows.
        model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole);
        QCOMPARE(model.checkedRows().size(), 1);
        // The sort compares the name text, not the number in it. Descending order therefore puts
        // "Item 9" ahead of "Item 23" and "Item 21", and the first page of five starts with it.
        filter.sort(0, Qt::DescendingOrder);
        page.setPage(0, 5);
        QCOMPARE(page.index(0, 0).data().toString(), QStringLiteral("Item 9"));
    }
};

// QTEST_GUILESS_MAIN runs the cases with a QCoreApplication, which is enough for this window-free
// logic. The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestWidgetsLogic)
#include "tst_widgetslogic.moc"
