// Proves the category rules and what CategoryService sends: the slug, the two spellings of a type,
// the tax class a product takes, the photo limits and refusals, the multipart body of the form
// (parent_name left out, company and tenant from the session, new and stored images by position),
// and the paths, queries and bodies of every call.

#include "catalogue/category.h"
#include "catalogue/categoryservice.h"
#include "catalogue/photouploadmodel.h"
#include "core/api/apiclient.h"
#include "core/widgets/multipartbody.h"
#include "recordinghttpserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo::catalogue;
using velmo::core::ApiClient;
using velmo::core::ApiResult;
using velmo::test::RecordingHttpServer;

class TestCategoryLogic : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row is traced through category::slugify: in "Cough & Cold  Syrups" the ampersand is
    // dropped and the run of blanks around it becomes one dash, giving "cough-cold-syrups"; blanks
    // and dashes at both ends are trimmed; an underscore survives while the blank in "OTC_Items 2"
    // turns into a dash; a name of symbols alone leaves nothing.
    void slug_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("slug");
        QTest::newRow("ampersand and double blank") << "Cough & Cold  Syrups"
                                                    << "cough-cold-syrups";
        QTest::newRow("outer blanks and dashes") << "  -Pain Relief- "
                                                 << "pain-relief";
        QTest::newRow("underscore kept") << "OTC_Items 2"
                                         << "otc_items-2";
        QTest::newRow("only symbols") << "&&&"
                                      << "";
    }

    void slug() {
        QFETCH(QString, name);
        QFETCH(QString, slug);
        QCOMPARE(category::slugify(name), slug);
    }

    // While it follows, nameChanged returns a slug that is read through `*`. Once slugEdited gets
    // hand-typed text, nameChanged returns nothing for later names. Emptying the slug puts it back
    // to following.
    void slugStopsFollowingOnceTypedByHand() {
        SlugFollower follower;
        QCOMPARE(*follower.nameChanged(QStringLiteral("Cough Syrups")), QStringLiteral("cough-syrups"));
        follower.slugEdited(QStringLiteral("my-own"));
        QVERIFY(!follower.nameChanged(QStringLiteral("Cough Syrups 2")));
        follower.slugEdited(QString()); // emptied: follows again
        QCOMPARE(*follower.nameChanged(QStringLiteral("Balms")), QStringLiteral("balms"));
    }

    // Both spellings of a main category count as main. "Sub_Category" has capitals and still
    // counts as sub. Any other text is neither main nor sub.
    void typeSpellings_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("main");
        QTest::addColumn<bool>("sub");
        QTest::newRow("maincategory") << "maincategory" << true << false;
        QTest::newRow("main_category") << "main_category" << true << false;
        QTest::newRow("sub_category") << "Sub_Category" << false << true;
        QTest::newRow("other") << "other" << false << false;
    }

    void typeSpellings() {
        QFETCH(QString, type);
        QFETCH(bool, main);
        QFETCH(bool, sub);
        const QJsonObject record{{QStringLiteral("category_type"), type}};
        QCOMPARE(category::isMain(record), main);
        QCOMPARE(category::isSub(record), sub);
    }

    // The sub record's own gst_percent wins, whether it is a number or numeric text such as "18".
    // Only a missing value falls back to the main category's 12. A stored 0 stays 0, so the
    // fallback keys on absence rather than on a falsy value.
    void taxClass_data() {
        QTest::addColumn<QJsonValue>("subRate");
        QTest::addColumn<double>("expected");
        QTest::newRow("own rate") << QJsonValue(5.0) << 5.0;
        QTest::newRow("no rate: the main category's") << QJsonValue() << 12.0;
        QTest::newRow("rate as text") << QJsonValue(QStringLiteral("18")) << 18.0;
        QTest::newRow("zero is a rate") << QJsonValue(0.0) << 0.0;
    }

    void taxClass() {
        QFETCH(QJsonValue, subRate);
        QFETCH(double, expected);
        const QJsonObject sub{{QStringLiteral("hsn_code"), QStringLiteral("30049099")},
                              {QStringLiteral("gst_percent"), subRate}};
        const QJsonObject main{{QStringLiteral("gst_percent"), 12}};
        const category::TaxClass tax = category::taxClassFor(sub, main);
        QCOMPARE(tax.hsnCode, QStringLiteral("30049099"));
        // gstPercent must be set in every row, the zero row included, before it is read.
        QVERIFY(tax.gstPercent);
        QCOMPARE(*tax.gstPercent, expected);
    }

    // The limit counts both picked and stored images. Refusals come back as the text that add
    // returns, and a refused file is not kept.
    void photoLimitsAndRefusals() {
        PhotoUploadModel model;
        model.setLimit(1);
        // Builds a PNG pick whose first two fields both hold the same name, with the given size in
        // bytes.
        const auto png = [](const char *name, qint64 size) {
            return PhotoUploadModel::PickedFile{QString::fromLatin1(name), QString::fromLatin1(name), size,
                                                QStringLiteral("image/png")};
        };
        // With a limit of 1 and nothing held there is one free slot. a.png takes it, b.png and
        // c.png are dropped, and add still returns the limit message.
        QCOMPARE(model.add({png("a.png", 1000), png("b.png", 1000), png("c.png", 1000)}),
                 QStringLiteral("Only 1 more image(s) can be added. Limit reached."));
        QCOMPARE(model.count(), 1);
        QCOMPARE(model.items().first().file.name, QStringLiteral("a.png"));
        QCOMPARE(model.counterText(), QStringLiteral("1 / 1 uploaded"));
        QCOMPARE(model.add({png("d.png", 10)}),
                 QStringLiteral("Upload limit reached. Maximum 1 images allowed."));
        model.remove(0);
        // 6 * 1024 * 1024 = 6291456 bytes, which is over the 5MB cap. The slot freed by remove(0)
        // proves that the size rule, not the count, refuses it.
        QCOMPARE(model.add({png("big.png", 6 * 1024 * 1024)}),
                 QStringLiteral("File too large: big.png. Max size is 5MB."));
        QCOMPARE(
            model.add({{QStringLiteral("x.gif"), QStringLiteral("x.gif"), 10, QStringLiteral("image/gif")}}),
            QStringLiteral("Invalid file type: x.gif. Only image/png, image/jpeg, image/webp are allowed."));
        // Both the large file and the GIF were refused, so nothing was added after the remove.
        QCOMPARE(model.count(), 0);
        // One stored path fills the limit of 1 with no picked files at all.
        model.setStored({QStringLiteral("categories/1.png")});
        QVERIFY(model.isFull());
    }

    // The value fields go out in QJsonObject's sorted key order with parent_name left out.
    // company_id and tenant_id come from the two numbers, and images keep their list position:
    // entry 0 has a stored path so it goes as existing_images[0], and entry 1 is a local file so
    // it goes as images[1].
    void multipartBody() {
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("new.png"));
        QFile file(picture);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // These bytes must come back unchanged as the file part's content.
        file.write("\x89PNG fake");
        file.close();
        velmo::widgets::MultipartBody body("BOUNDARY");
        const QJsonObject values{{QStringLiteral("name"), QStringLiteral("Syrups")},
                                 {QStringLiteral("gst_percent"), 12},
                                 {QStringLiteral("hsn_code"), QJsonValue()},
                                 {QStringLiteral("parent_name"), QStringLiteral("Allopathic")},
                                 {QStringLiteral("parent_id"), 4}};
        QVERIFY(category::buildMultipart(
            body, values, 3, 1, {{QStringLiteral("categories/old.png"), QString()}, {QString(), picture}}));
        QCOMPARE(body.names(),
                 (QStringList{QStringLiteral("gst_percent"), QStringLiteral("hsn_code"),
                              QStringLiteral("name"), QStringLiteral("parent_id"),
                              QStringLiteral("company_id"), QStringLiteral("tenant_id"),
                              QStringLiteral("existing_images[0]"), QStringLiteral("images[1]")}));
        QCOMPARE(body.field(QStringLiteral("hsn_code")), QString()); // null goes as empty text
        QCOMPARE(body.field(QStringLiteral("gst_percent")), QStringLiteral("12"));
        QCOMPARE(body.field(QStringLiteral("company_id")), QStringLiteral("3"));
        // The file part carries the file's base name, the image/png type and the raw bytes.
        QVERIFY(body.body().contains(
            "name=\"images[1]\"; filename=\"new.png\"\r\nContent-Type: image/png\r\n\r\n\x89PNG fake\r\n"));
        // With zero company and tenant ids no company_id field is added, yet the build still
        // succeeds.
        velmo::widgets::MultipartBody unknownSession("B");
        QVERIFY(category::buildMultipart(unknownSession, values, 0, 0, {}));
        QVERIFY(!unknownSession.names().contains(QStringLiteral("company_id")));
    }

    // Every request gets the same empty-list envelope. The recordings are read only after all six
    // calls have finished, and they are checked by index in the order the calls were made.
    void serviceRequests() {
        RecordingHttpServer server;
        QVERIFY(server.listen());
        server.setFallback(
            [](const RecordingHttpServer::Request &) { return RecordingHttpServer::envelope(QJsonArray{}); });
        QNetworkAccessManager network;
        ApiClient api(server.apiUrl(), &network);
        CategoryService service(&api);
        QObject owner;
        int done = 0;
        // Counts finished replies. The connection has no context object, so it lives as long as
        // the request does.
        auto count = [&done](velmo::core::ApiRequest *request) {
            QObject::connect(request, &velmo::core::ApiRequest::finished,
                             [&done](const ApiResult &) { ++done; });
        };
        // Page and size go out as page and per_page, the text as search, and each filter as
        // filters[key]. A filter with an empty value is not sent.
        count(service.paginateCategory(2, 20, QStringLiteral("cough syrup"),
                                       {{QStringLiteral("hsn_code"), QStringLiteral("3004")},
                                        {QStringLiteral("category_type"), QString()}},
                                       &owner));
        count(service.getCategoryStats(&owner));
        count(service.searchCategory(QStringLiteral("A&B"), &owner));
        velmo::widgets::MultipartBody body("XYZ");
        body.addField(QStringLiteral("name"), QStringLiteral("Syrups"));
        count(service.create(body, &owner));
        count(service.update(5, body, &owner));
        count(service.update(6, QJsonObject{{QStringLiteral("name"), QStringLiteral("Plain")}}, &owner));
        QTRY_COMPARE(done, 6);
        const auto &requests = server.requests();
        QCOMPARE(requests.size(), 6);
        QCOMPARE(requests.at(0).path, QStringLiteral("/api/categories"));
        QCOMPARE(requests.at(0).query.queryItemValue(QStringLiteral("page")), QStringLiteral("2"));
        QCOMPARE(requests.at(0).query.queryItemValue(QStringLiteral("per_page")), QStringLiteral("20"));
        // The blank in the search text travels encoded, so it is compared fully decoded.
        QCOMPARE(requests.at(0).query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded),
                 QStringLiteral("cough syrup"));
        QCOMPARE(requests.at(0).query.queryItemValue(QStringLiteral("filters[hsn_code]")),
                 QStringLiteral("3004"));
        QVERIFY(
            !requests.at(0).query.hasQueryItem(QStringLiteral("filters[category_type]"))); // empty: not sent
        QCOMPARE(requests.at(1).path, QStringLiteral("/api/categories/stats"));
        // searchCategory sends its text as the name query item. The ampersand must survive
        // encoding and not split the query.
        QCOMPARE(requests.at(2).query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded),
                 QStringLiteral("A&B"));
        QCOMPARE(requests.at(3).method, QByteArray("POST"));
        QCOMPARE(requests.at(3).path, QStringLiteral("/api/categories"));
        QVERIFY(requests.at(3).header("content-type").startsWith("multipart/form-data; boundary=XYZ"));
        // Create goes as a plain POST with no method override.
        QVERIFY(!requests.at(3).body.contains("_method"));
        QCOMPARE(requests.at(4).path, QStringLiteral("/api/categories/5"));
        QCOMPARE(requests.at(4).method, QByteArray("POST"));
        // An update with a multipart body is sent as a POST to the id's path, with a _method field
        // of PUT inside the form.
        QVERIFY(requests.at(4).body.contains("name=\"_method\"\r\n\r\nPUT\r\n"));
        QCOMPARE(requests.at(5).path, QStringLiteral("/api/categories/6"));
        // An update given a JSON object sends that object as a JSON body to the id's path.
        QCOMPARE(requests.at(5).json().value(QLatin1String("name")).toString(), QStringLiteral("Plain"));
    }

    // rowsOf accepts three envelopes: data as the array itself, a page object with data.data, or
    // an object with data.items.
    void listShapes_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("data list") << QByteArray(R"({"success":true,"data":[{"id":1}]})");
        QTest::newRow("page") << QByteArray(R"({"success":true,"data":{"data":[{"id":1}],"total":1}})");
        QTest::newRow("items") << QByteArray(R"({"success":true,"data":{"items":[{"id":1}]}})");
    }

    void listShapes() {
        QFETCH(QByteArray, body);
        const QJsonArray rows = CategoryService::rowsOf(ApiResult::fromReply(200, body));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().toObject().value(QLatin1String("id")).toInt(), 1);
    }
};

// No widgets are built here, so a core application is enough.
QTEST_GUILESS_MAIN(TestCategoryLogic)
#include "tst_categorylogic.moc"
