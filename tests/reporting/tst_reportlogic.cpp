// The report definitions of the lists, the request body the dialog's choice becomes, the saved
// file's name and how a server answer is read as a file.
#include "core/api/apiresult.h"
#include "reporting/reportdefinition.h"
#include "reporting/reportrequest.h"
#include "reporting/reportservice.h"

#include <QJsonArray>
#include <QtTest>

using namespace velmo::reporting;

namespace {

// Collects each field's key in its given order, so a definition's offered order can be compared as
// one string list.
QStringList keysOf(const QVector<ReportField> &fields) {
    QStringList keys;
    for (const ReportField &field : fields)
        keys << field.key;
    return keys;
}

// Reads the "key" member of each object in a request's JSON field array; a non-object entry or a
// missing key gives an empty string rather than being skipped, so the list always has one entry
// per array element.
QStringList keysOf(const QJsonArray &fields) {
    QStringList keys;
    for (const QJsonValue &field : fields)
        keys << field.toObject().value(QStringLiteral("key")).toString();
    return keys;
}

} // namespace

// Checks the report logic without widgets or a network: definition lookup, request body building,
// file naming, reading a server reply and escaping the module path.
class TestReportLogic : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row names a definition key and what it must carry: the module sent to the server, the
    // dialog title, the date type keys in order, the first few field keys and the total field
    // count.
    void definitions_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("dateKeys");
        QTest::addColumn<QStringList>("firstFields");
        QTest::addColumn<int>("fieldCount");
        QTest::newRow("product catalogue") << "products"
                                           << "products"
                                           << "Generate Product Report" << QStringList()
                                           << QStringList{"id", "product_name", "generic_name"} << 14;
        // The sales items definition reports through the products module, so its key and module
        // differ; every other row has them equal.
        QTest::newRow("sales items send products")
            << "sales_items"
            << "products"
            << "Generate Sales Items Report" << QStringList{"expiry_date"}
            << QStringList{"product_name", "expiry_date", "subtotal"} << 7;
        QTest::newRow("sales invoices") << "sales_invoices"
                                        << "sales_invoices"
                                        << "Generate Sales Report" << QStringList{"date"}
                                        << QStringList{"invoice_no", "invoice_date"} << 10;
        // The dash belongs to both key and module here, unlike the underscore keys of the other
        // lists; the near miss "stock_list" must find nothing.
        QTest::newRow("stock list keeps its dash")
            << "stock-list"
            << "stock-list"
            << "Generate Stock List Report" << QStringList() << QStringList{"id", "product_name"} << 15;
        QTest::newRow("stock batches") << "stock_batches"
                                       << "stock_batches"
                                       << "Generate Stock Batch Report" << QStringList{"expiry_date"}
                                       << QStringList{"id", "product_name"} << 15;
        // The leave report's date keys and first field are table-qualified column expressions, one
        // with an "as" alias, and they are kept as the key text exactly.
        QTest::newRow("employee leaves keep qualified keys")
            << "employee_leaves"
            << "employee_leaves"
            << "Employee Leave Report"
            << QStringList{"employee_leaves.start_date", "employee_leaves.end_date",
                           "employee_leaves.created_at"}
            << QStringList{"employees.name as employee_name"} << 10;
    }

    // Only the first firstFields.size() keys are compared through mid(), so a row pins the start
    // of the field order while fieldCount guards the total; adding a field at the end changes only
    // the count column.
    void definitions() {
        QFETCH(QString, key);
        const std::optional<ReportEntry> entry = definitionFor(key);
        // QVERIFY leaves the test function on failure, so the dereferences below only run for a
        // found entry.
        QVERIFY(entry);
        QTEST(entry->module, "module");
        QTEST(entry->definition.title, "title");
        QStringList dates;
        for (const ReportDateType &date : entry->definition.dateTypes)
            dates << date.key;
        QTEST(dates, "dateKeys");
        QFETCH(QStringList, firstFields);
        QCOMPARE(keysOf(entry->definition.availableFields).mid(0, firstFields.size()), firstFields);
        QTEST(int(entry->definition.availableFields.size()), "fieldCount");
    }

    // Lookup is exact: a different separator, a different letter case and an empty key all give an
    // empty optional.
    void unknownAndNearKeysFindNothing() {
        QVERIFY(!definitionFor(QStringLiteral("stock_list")));
        QVERIFY(!definitionFor(QStringLiteral("Products")));
        QVERIFY(!definitionFor(QString()));
        // Every key answers with its own entry (the lookup is a search over a sorted table).
        for (const QString &key : definitionKeys())
            QCOMPARE(definitionFor(key)->key, key);
        // A lower bound only, so definitions can be added without editing this check.
        QVERIFY(definitionKeys().size() >= 30);
    }

    // The default selection rule over every definition: all fields start selected except the
    // pharmacist roster's remarks; a failure message names the key.field pair.
    void fieldsStartSelectedExceptRosterRemarks() {
        for (const QString &key : definitionKeys()) {
            // Every key from definitionKeys resolves, as the previous test shows, so the optional
            // is dereferenced directly.
            const ReportEntry entry = *definitionFor(key);
            for (const ReportField &field : entry.definition.availableFields) {
                const bool remarks =
                    key == QLatin1String("pharmacist_roster") && field.key == QLatin1String("remarks");
                // Comparing selected with the remarks flag checks both directions at once: remarks
                // must start unselected and every other field selected.
                QVERIFY2(field.selected != remarks, qPrintable(key + QLatin1Char('.') + field.key));
            }
        }
    }

    // Each row gives the dialog's period, format and range and the strings expected in the body;
    // an empty expected from or to means that key must be absent.
    void requestBody_data() {
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("sentPeriod");
        QTest::addColumn<QString>("sentFormat");
        QTest::addColumn<QString>("sentFrom");
        QTest::addColumn<QString>("sentTo");
        // Empty period and format fall back to daily and pdf in the body.
        QTest::newRow("defaults") << ""
                                  << "" << QDate() << QDate() << "daily"
                                  << "pdf"
                                  << ""
                                  << "";
        QTest::newRow("monthly csv") << "monthly"
                                     << "csv" << QDate() << QDate() << "monthly"
                                     << "csv"
                                     << ""
                                     << "";
        QTest::newRow("custom range") << "custom"
                                      << "excel" << QDate(2026, 4, 1) << QDate(2026, 4, 30) << "custom"
                                      << "excel"
                                      << "2026-04-01"
                                      << "2026-04-30";
        // Both dates are set but the period is weekly, so neither is sent.
        QTest::newRow("dates ignored outside custom")
            << "weekly"
            << "table" << QDate(2026, 4, 1) << QDate(2026, 4, 30) << "weekly"
            << "table"
            << ""
            << "";
        // Under custom each valid end is sent on its own; an invalid QDate leaves its key out
        // rather than sending an empty string.
        QTest::newRow("custom with one end") << "custom"
                                             << "pdf" << QDate(2026, 1, 5) << QDate() << "custom"
                                             << "pdf"
                                             << "2026-01-05"
                                             << "";
    }

    // The module comes from the first argument, not from the dialog result, and fields must be an
    // array in every row even though no fields were selected.
    void requestBody() {
        QFETCH(QString, period);
        QFETCH(QString, format);
        ReportDialogResult result;
        result.success = true;
        result.filters.period = period;
        result.filters.format = format;
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        result.filters.from = from;
        result.filters.to = to;
        const QJsonObject body = reportRequestBody(QStringLiteral("customers"), result);
        QCOMPARE(body.value(QStringLiteral("module")).toString(), QStringLiteral("customers"));
        QTEST(body.value(QStringLiteral("period")).toString(), "sentPeriod");
        QTEST(body.value(QStringLiteral("format")).toString(), "sentFormat");
        QFETCH(QString, sentFrom);
        QFETCH(QString, sentTo);
        // contains() tells an absent key from one present with an empty string, which
        // value().toString() alone would read the same way.
        QCOMPARE(body.contains(QStringLiteral("from")), !sentFrom.isEmpty());
        QCOMPARE(body.contains(QStringLiteral("to")), !sentTo.isEmpty());
        QCOMPARE(body.value(QStringLiteral("from")).toString(), sentFrom);
        QCOMPARE(body.value(QStringLiteral("to")).toString(), sentTo);
        QVERIFY(body.value(QStringLiteral("fields")).isArray());
    }

    // Fields go out in the order of selectedFields, not sorted by key, and entries flagged false
    // are dropped; each sent entry keeps its label and a true selected flag.
    void requestFieldsKeepOfferedOrderAndDropUnchosen() {
        ReportDialogResult result;
        result.success = true;
        result.selectedFields = {{QStringLiteral("phone"), QStringLiteral("Contact Number"), true},
                                 {QStringLiteral("id"), QStringLiteral("Customer ID"), false},
                                 {QStringLiteral("name"), QStringLiteral("Customer Name"), true}};
        const QJsonArray fields =
            reportRequestBody(QStringLiteral("customers"), result).value(QStringLiteral("fields")).toArray();
        QCOMPARE(keysOf(fields), (QStringList{"phone", "name"}));
        QCOMPARE(fields.at(0).toObject().value(QStringLiteral("label")).toString(),
                 QStringLiteral("Contact Number"));
        QCOMPARE(fields.at(0).toObject().value(QStringLiteral("selected")).toBool(), true);

        // Every column deselected still makes a request, with no fields.
        result.selectedFields.clear();
        QCOMPARE(reportRequestBody(QStringLiteral("customers"), result)
                     .value(QStringLiteral("fields"))
                     .toArray()
                     .size(),
                 0);
    }

    // Expected names are module, "-report-", the instant in UTC with colons and the millisecond
    // dot turned into dashes and a trailing Z, then the extension; for example 10:15:30.123 UTC
    // becomes "T10-15-30-123Z".
    void fileNames_data() {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("expected");
        const QDateTime utc(QDate(2025, 4, 9), QTime(10, 15, 30, 123), Qt::UTC);
        QTest::newRow("pdf") << "customers"
                             << "pdf" << utc << "customers-report-2025-04-09T10-15-30-123Z.pdf";
        // The excel format is saved with the xlsx extension, not "excel".
        QTest::newRow("excel is xlsx") << "products"
                                       << "excel" << utc << "products-report-2025-04-09T10-15-30-123Z.xlsx";
        QTest::newRow("csv") << "stock-list"
                             << "csv" << utc << "stock-list-report-2025-04-09T10-15-30-123Z.csv";
        // An empty format is not an error; it takes the pdf extension.
        QTest::newRow("anything else is pdf") << "doctors"
                                              << "" << utc << "doctors-report-2025-04-09T10-15-30-123Z.pdf";
        // Local time is written in UTC: 15:45:30 in India is 10:15:30 UTC.
        QTest::newRow("local time in UTC")
            << "customers"
            << "pdf" << QDateTime(QDate(2025, 4, 9), QTime(15, 45, 30, 123), QTimeZone(19800))
            << "customers-report-2025-04-09T10-15-30-123Z.pdf";
    }

    // The moment is passed in rather than read from a clock, so each expected name is fixed.
    void fileNames() {
        QFETCH(QString, module);
        QFETCH(QString, format);
        QFETCH(QDateTime, now);
        QTEST(reportFileName(module, format, now), "expected");
    }

    // ok is true only when the body is taken as the file: a 200 whose body is not a JSON refusal;
    // a JSON object with success false fails with its message or the generic text, and non-2xx
    // statuses do the same.
    void answers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        QTest::newRow("a file") << 200 << QByteArray("%PDF-1.4 ...") << true << "";
        // A csv body with leading bytes and CRLF line ends still counts as a file and must come
        // back unchanged.
        QTest::newRow("a csv file") << 200 << QByteArray("\xEF\xBB\xBFName\r\nA\r\n") << true << "";
        QTest::newRow("refusal inside a 200")
            << 200 << QByteArray(R"({"success":false,"message":"No access"})") << false << "No access";
        QTest::newRow("refusal without message")
            << 200 << QByteArray(R"({"success":false})") << false << "Failed to generate report.";
        // A JSON body whose success is true is treated as the report itself, not as a refusal.
        QTest::newRow("json rows are an answer")
            << 200 << QByteArray(R"({"success":true,"data":{"data":[]}})") << true << "";
        // Two spaces count as empty, so the emptiness check ignores whitespace.
        QTest::newRow("empty body") << 200 << QByteArray("  ") << false << "The server sent an empty report.";
        QTest::newRow("server message")
            << 404 << QByteArray(R"({"success":false,"message":"Not here"})") << false << "Not here";
        QTest::newRow("bare failure") << 500 << QByteArray() << false << "Failed to generate report.";
    }

    // The body is parsed into an ApiResult the way a real reply would be, with raw set to the
    // exact bytes received.
    void answers() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        velmo::core::ApiResult result = velmo::core::ApiResult::fromReply(status, body);
        result.raw = body;
        const ReportAnswer answer = readReportAnswer(result);
        QTEST(answer.ok, "ok");
        QTEST(answer.error, "error");
        // On success the answer's bytes must equal the reply body byte for byte, so nothing is
        // trimmed or re-encoded.
        if (answer.ok)
            QCOMPARE(answer.bytes, body);
    }

    // reportPath percent-encodes the slashes in a module name, so "../auth/logout" stays a single
    // segment under /reports; the dots and the dash in "stock-list" are left unchanged.
    void modulePathStaysOneSegment() {
        QCOMPARE(ReportService::reportPath(QStringLiteral("stock-list")),
                 QStringLiteral("/reports/stock-list"));
        QCOMPARE(ReportService::reportPath(QStringLiteral("../auth/logout")),
                 QStringLiteral("/reports/..%2Fauth%2Flogout"));
    }
};

// These checks need no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestReportLogic)
#include "tst_reportlogic.moc"
