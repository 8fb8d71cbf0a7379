// Reading a product file for import: which headers stand for which fields, the checks of each line,
// the save rules applied to what is sent, and how the server's refusals find their lines again.
#include "catalogue/productimport.h"
#include "core/api/apiresult.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace velmo::catalogue;
using velmo::widgets::CsvParseResult;

namespace {

// A thin wrapper over the shared CSV parser, so each case states only its text.
CsvParseResult parsed(const QByteArray &text) {
    return velmo::widgets::csv::parse(text);
}

const QByteArray kHeader =
    "Product Name,Manufacturer,Pack Type,Pack Size,Base Unit,GST %,Drug Schedule,Allow Base Unit "
    "Sale\n";

} // namespace

class TestProductImport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Headers are matched by wire name, report caption or form label, ignoring case and
    // surrounding spaces (" gst " maps like "GST %"). An empty field means the column is not
    // imported. Product ID and Prescription Required are never imported, and the latter is worked
    // out from the schedule.
    void headers_data() {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("field");
        QTest::newRow("wire name") << "product_name"
                                   << "product_name";
        QTest::newRow("report caption") << "Product Name"
                                        << "product_name";
        QTest::newRow("form label") << "Brand / Manufacturer Name"
                                    << "manufacturer";
        QTest::newRow("gst with percent sign") << "GST %"
                                               << "gst_percent";
        QTest::newRow("gst short") << " gst "
                                   << "gst_percent";
        QTest::newRow("hsn") << "HSN Code"
                             << "hsn_code";
        QTest::newRow("discontinued caption") << "Discontinued"
                                              << "is_discontinued";
        QTest::newRow("product id is not imported") << "Product ID"
                                                    << "";
        QTest::newRow("prescription is derived") << "Prescription Required"
                                                 << "";
        QTest::newRow("blank") << "  "
                               << "";
    }

    void headers() {
        QFETCH(QString, header);
        QTEST(productImportField(header), "field");
    }

    // The template must read back as one ready product with no missing or ignored columns. The
    // company id 7 and tenant id 3 passed in must appear in the payload.
    void templateReadsBackAsOneReadyProduct() {
        const ProductImportPlan plan = planProductImport(parsed(productImportTemplate()), 7, 3);
        QVERIFY(plan.missingColumns.isEmpty());
        QVERIFY(plan.ignoredHeaders.isEmpty());
        QCOMPARE(plan.rows.size(), 1);
        QVERIFY2(plan.rows.first().ready(), qPrintable(plan.rows.first().problems.join(QLatin1Char(' '))));
        const QJsonObject product = plan.rows.first().payload;
        QCOMPARE(product.value(QStringLiteral("company_id")).toInteger(), 7);
        QCOMPARE(product.value(QStringLiteral("tenant_id")).toInteger(), 3);
        QCOMPARE(product.value(QStringLiteral("pack_size")).toDouble(), 10.0);
        QCOMPARE(product.value(QStringLiteral("gst_percent")).toDouble(), 12.0);
        QCOMPARE(product.value(QStringLiteral("is_discontinued")).toBool(), false);
    }

    // The problems are compared as an exact, ordered list. "sent" lists only the payload keys to
    // check. For example, "strip" becomes STRIP and "Caplet" becomes CAPLET. A countable unit gets
    // allow_base_unit_sale true even when the line says No, while "ml" keeps the No. A blank
    // schedule becomes NONE without prescription, and "h1" becomes H1 with prescription required.
    void lines_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QStringList>("problems");
        QTest::addColumn<QJsonObject>("sent"); // fields checked on the payload when ready
        QTest::newRow("custom countable unit sold loose")
            << QByteArray("Dolo,Micro Labs,strip,15,Caplet,12,,No") << QStringList()
            << QJsonObject{{"pack_type", "STRIP"},         {"base_unit", "CAPLET"},
                           {"allow_base_unit_sale", true}, {"prescription_required", false},
                           {"drug_schedule", "NONE"},      {"product_type", "branded"}};
        QTest::newRow("ml keeps the choice")
            << QByteArray("Syrup,Cipla,Bottle,100,ml,18,h1,No") << QStringList()
            << QJsonObject{{"base_unit", "ML"},
                           {"allow_base_unit_sale", false},
                           {"drug_schedule", "H1"},
                           {"prescription_required", true}};
        QTest::newRow("gst written with a percent sign")
            << QByteArray("Gel,Sun,Tube,1,Tube,18%,OTC,yes") << QStringList()
            << QJsonObject{
                   {"gst_percent", 18.0}, {"allow_base_unit_sale", true}, {"prescription_required", false}};
        QTest::newRow("missing names")
            << QByteArray(",,Strip,10,Tablet,12,,")
            << QStringList{"Product name is missing.", "Manufacturer is missing."} << QJsonObject();
        QTest::newRow("pack size below one")
            << QByteArray("A,B,Strip,0,Tablet,12,,")
            << QStringList{"Pack size must be a number of at least 1."} << QJsonObject();
        QTest::newRow("pack size a word")
            << QByteArray("A,B,Strip,ten,Tablet,12,,")
            << QStringList{"Pack size must be a number of at least 1."} << QJsonObject();
        QTest::newRow("gst out of range")
            << QByteArray("A,B,Strip,10,Tablet,120,,") << QStringList{"GST % must be a number from 0 to 100."}
            << QJsonObject();
        QTest::newRow("unknown schedule")
            << QByteArray("A,B,Strip,10,Tablet,12,Z,")
            << QStringList{"Drug schedule must be one of NONE, OTC, H, H1, X, G."} << QJsonObject();
        QTest::newRow("unclear yes or no")
            << QByteArray("A,B,Strip,10,Tablet,12,,maybe")
            << QStringList{"Allow Base Unit Sale must be Yes or No."} << QJsonObject();
    }

    void lines() {
        QFETCH(QByteArray, line);
        const ProductImportPlan plan = planProductImport(parsed(kHeader + line + '\n'), 1, 1);
        QCOMPARE(plan.rows.size(), 1);
        const ProductImportRow &row = plan.rows.first();
        QCOMPARE(row.line, 2);
        QTEST(row.problems, "problems");
        QFETCH(QJsonObject, sent);
        for (auto it = sent.begin(); it != sent.end(); ++it)
            QCOMPARE(row.payload.value(it.key()), it.value());
        // Only ready lines travel.
        QCOMPARE(productBulkStoreBody(plan).value(QStringLiteral("products")).toArray().size(),
                 row.ready() ? 1 : 0);
    }

    // "Name" is accepted as the product name, which is why only four columns are reported missing.
    // A header with no lines, an empty parse result, and MaxImportRows + 1 lines each produce a
    // file-level problem instead of rows.
    void fileLevelProblems() {
        ProductImportPlan plan = planProductImport(parsed("Name,Pack Type\nA,Strip\n"), 1, 1);
        QCOMPARE(plan.missingColumns, (QStringList{"Manufacturer", "Pack Size", "Base Unit", "GST %"}));
        QVERIFY(!plan.canImport());

        plan = planProductImport(parsed("Product Name,Colour\n"), 1, 1);
        QCOMPARE(plan.fileProblem, QStringLiteral("The file has no products in it."));

        plan = planProductImport(CsvParseResult{}, 1, 1);
        QCOMPARE(plan.fileProblem, QStringLiteral("Failed to parse CSV file. Please check the format."));

        QByteArray big = kHeader;
        for (int i = 0; i <= MaxImportRows; ++i)
            big += "A,B,Strip,10,Tablet,12,,\n";
        plan = planProductImport(parsed(big), 1, 1);
        QVERIFY(plan.fileProblem.startsWith(QStringLiteral("The file has more than 5000 products")));

        // Columns that are no product field are named, and a second column for a field is one of them.
        plan = planProductImport(
            parsed(kHeader.trimmed() + ",Colour,Product\nA,B,Strip,10,Tablet,12,,,red,X\n"), 1, 1);
        QCOMPARE(plan.ignoredHeaders, (QStringList{"Colour", "Product"}));
        QCOMPARE(plan.rows.first().payload.value(QStringLiteral("product_name")).toString(),
                 QStringLiteral("A"));
    }

    void serverRefusalsFindTheirLines() {
        // Lines 2 and 4 are ready, line 3 is not: the server numbers what it got 0 and 1.
        ProductImportPlan plan = planProductImport(
            parsed(kHeader + "A,B,Strip,10,Tablet,12,,\n,B,Strip,10,Tablet,12,,\nC,D,Strip,10,Tablet,"
                             "12,,\n"),
            1, 1);
        QCOMPARE(plan.readyCount(), 2);
        const QByteArray answer = R"({"success":true,"data":{"created":[{"id":9}],"created_count":1,"failed":[
            {"index":1,"message":"The given data was invalid.","errors":{"product_name":["Already exists."]}}]}})";
        const int created = applyBulkStoreAnswer(plan, velmo::core::ApiResult::fromReply(200, answer));
        QCOMPARE(created, 1);
        QVERIFY(plan.rows.at(0).stored);
        QVERIFY(plan.rows.at(0).serverProblem.isEmpty());
        QVERIFY(!plan.rows.at(1).stored);
        QCOMPARE(plan.rows.at(2).serverProblem, QStringLiteral("Already exists."));
        QVERIFY(!plan.rows.at(2).stored);
    }
};

QTEST_GUILESS_MAIN(TestProductImport)
#include "tst_productimport.moc"
