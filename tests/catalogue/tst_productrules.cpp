// Proves the product rules: what the form saves (prescription flag, resolved units, loose sale of
// countable units), how a stored product loads into the form, duplicate detection, the list's
// query and row actions, the role guard and the lenient wire readers.
#include "catalogue/product.h"
#include "catalogue/productcorrection.h"
#include "catalogue/productfields.h"
#include "catalogue/productform.h"
#include "catalogue/productlist.h"
#include "catalogue/productservice.h"
#include "core/api/apiclient.h"
#include "core/widgets/formmodel.h"
#include "recordinghttpserver.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QtTest>

using namespace velmo::catalogue;
using velmo::core::ApiResult;
using velmo::test::RecordingHttpServer;

namespace {

// Builds one set of form values for the save tests. The name, maker, GST rate of 12 and pack size
// of 15 never change, so any difference in the resulting payload comes only from the schedule, the
// two unit choices, their custom words and the loose-sale flag passed in.
QJsonObject form(const QString &schedule, const QString &packType, const QString &customPack,
                 const QString &baseUnit, const QString &customBase, bool allowLoose) {
    return QJsonObject{{QStringLiteral("product_name"), QStringLiteral("Dolo 650")},
                       {QStringLiteral("manufacturer"), QStringLiteral("Micro Labs")},
                       {QStringLiteral("gst_percent"), 12},
                       {QStringLiteral("pack_size"), 15},
                       {QStringLiteral("drug_schedule"), schedule},
                       {QStringLiteral("pack_type"), packType},
                       {QStringLiteral("custom_pack_type"), customPack},
                       {QStringLiteral("base_unit"), baseUnit},
                       {QStringLiteral("custom_base_unit"), customBase},
                       {QStringLiteral("allow_base_unit_sale"), allowLoose}};
}

} // namespace

class TestProductRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Registers ApiResult as a meta type so it can travel inside QVariant, which queued signals
    // and QSignalSpy rely on. initTestCase runs once, before every other test slot.
    void initTestCase() { qRegisterMetaType<velmo::core::ApiResult>(); }

    // Each row pairs a set of form values with the five payload outcomes that buildProductPayload
    // is expected to produce from them.
    void savePayload_data() {
        QTest::addColumn<QJsonObject>("values");
        QTest::addColumn<bool>("prescription");
        QTest::addColumn<QString>("packType");
        QTest::addColumn<QString>("baseUnit");
        QTest::addColumn<bool>("allowLoose");

        // A null string for the custom words. Every row that uses it picks a listed unit, so the
        // custom word plays no part in the result.
        const QString none;
        // NONE and OTC are the only schedules in these rows that leave prescription_required
        // false. Every row uses the ML base unit with loose sale off, so the prescription flag is
        // the only expected value that changes.
        for (const char *schedule : {"NONE", "OTC"})
            QTest::addRow("schedule %s: no prescription", schedule)
                << form(QString::fromLatin1(schedule), QStringLiteral("STRIP"), none, QStringLiteral("ML"),
                        none, false)
                << false << "STRIP"
                << "ML" << false;
        // Schedules H, H1, X and G each set prescription_required to true. Pack type, base unit
        // and the loose flag are identical to the rows above.
        for (const char *schedule : {"H", "H1", "X", "G"})
            QTest::addRow("schedule %s: prescription", schedule)
                << form(QString::fromLatin1(schedule), QStringLiteral("STRIP"), none, QStringLiteral("ML"),
                        none, false)
                << true << "STRIP"
                << "ML" << false;
        // A TABLET base unit forces allow_base_unit_sale to true even though the form passed
        // false. A countable unit is always saleable loose.
        QTest::newRow("tablet sells loose although No was chosen")
            << form(QStringLiteral("H"), QStringLiteral("STRIP"), none, QStringLiteral("TABLET"), none, false)
            << true << "STRIP"
            << "TABLET" << true;
        // The custom base word "caplet" replaces CUSTOM in upper case as CAPLET. It also turns
        // loose sale on, which the row's name ties to the word containing "cap".
        QTest::newRow("custom CAPLET contains cap")
            << form(QStringLiteral("NONE"), QStringLiteral("STRIP"), none, QStringLiteral("CUSTOM"),
                    QStringLiteral("caplet"), false)
            << false << "STRIP"
            << "CAPLET" << true;
        // ML is not countable, so the user's No passes through unchanged.
        QTest::newRow("ML keeps No") << form(QStringLiteral("NONE"), QStringLiteral("BOTTLE"), none,
                                             QStringLiteral("ML"), none, false)
                                     << false << "BOTTLE"
                                     << "ML" << false;
        // GM is not countable either, and the user's Yes is kept as well. For such units the loose
        // flag is whatever the form says.
        QTest::newRow("GM keeps Yes")
            << form(QStringLiteral("NONE"), QStringLiteral("TUBE"), none, QStringLiteral("GM"), none, true)
            << false << "TUBE"
            << "GM" << true;
        // CUSTOM with an empty word cannot be resolved, so the saved pack_type stays the literal
        // CUSTOM.
        QTest::newRow("custom pack without a word stays CUSTOM")
            << form(QStringLiteral("NONE"), QStringLiteral("CUSTOM"), QString(), QStringLiteral("ML"), none,
                    false)
            << false << "CUSTOM"
            << "ML" << false;
        // A typed custom pack word replaces CUSTOM and is upper-cased, so "bucket" is saved as
        // BUCKET.
        QTest::newRow("custom pack bucket becomes BUCKET")
            << form(QStringLiteral("NONE"), QStringLiteral("CUSTOM"), QStringLiteral("bucket"),
                    QStringLiteral("GM"), none, false)
            << false << "BUCKET"
            << "GM" << false;
        // An empty custom base word leaves base_unit as CUSTOM. It does not trigger the
        // countable-unit rule, so the false loose flag survives.
        QTest::newRow("custom base unit without a word stays CUSTOM and keeps the choice")
            << form(QStringLiteral("NONE"), QStringLiteral("JAR"), none, QStringLiteral("CUSTOM"), QString(),
                    false)
            << false << "JAR"
            << "CUSTOM" << false;
        // Listed choices typed in lower case are upper-cased before saving. "capsule" then counts
        // as countable and forces loose sale on.
        QTest::newRow("lower-case choices are upper-cased")
            << form(QStringLiteral("NONE"), QStringLiteral("strip"), none, QStringLiteral("capsule"), none,
                    false)
            << false << "STRIP"
            << "CAPSULE" << true;
    }

    // Runs buildProductPayload on each row, passing 3 as the company id and 9 as the tenant id. It
    // checks that both ids are added, the units are resolved, the helper fields are dropped and
    // unrelated fields such as product_name pass through.
    void savePayload() {
        QFETCH(QJsonObject, values);
        QFETCH(bool, prescription);
        QFETCH(QString, packType);
        QFETCH(QString, baseUnit);
        QFETCH(bool, allowLoose);
        const QJsonObject payload = buildProductPayload(values, 3, 9);
        QCOMPARE(payload.value(QStringLiteral("company_id")).toInteger(), 3);
        QCOMPARE(payload.value(QStringLiteral("tenant_id")).toInteger(), 9);
        // Comparing whole QJsonValues demands a real JSON boolean. A number 1 or the text "true"
        // would fail here even though it is truthy.
        QCOMPARE(payload.value(QStringLiteral("prescription_required")), QJsonValue(prescription));
        QCOMPARE(payload.value(QStringLiteral("pack_type")).toString(), packType);
        QCOMPARE(payload.value(QStringLiteral("base_unit")).toString(), baseUnit);
        QCOMPARE(payload.value(QStringLiteral("allow_base_unit_sale")), QJsonValue(allowLoose));
        // The custom words are folded into pack_type and base_unit. The custom_* keys must never
        // reach the server, whether they were empty or filled.
        QVERIFY(!payload.contains(QStringLiteral("custom_pack_type")));
        QVERIFY(!payload.contains(QStringLiteral("custom_base_unit")));
        QCOMPARE(payload.value(QStringLiteral("product_name")).toString(), QStringLiteral("Dolo 650"));
    }

    // The reverse of saving. A stored pack or unit maps back to a listed choice, or to CUSTOM with
    // the stored text placed in the matching custom_* field.
    void loadIntoForm_data() {
        QTest::addColumn<QString>("storedPack");
        QTest::addColumn<QString>("storedBase");
        QTest::addColumn<QString>("packType");
        QTest::addColumn<QString>("customPack");
        QTest::addColumn<QString>("baseUnit");
        QTest::addColumn<QString>("customBase");
        // Stored "Strip" and "tablet" match listed entries case-insensitively and load
        // upper-cased. Both custom fields stay empty.
        QTest::newRow("Strip loads as STRIP") << "Strip"
                                              << "tablet"
                                              << "STRIP"
                                              << ""
                                              << "TABLET"
                                              << "";
        // BUCKET is not listed, so the pack loads as CUSTOM with BUCKET as the typed word. Stored
        // "ml" matches the listed ML.
        QTest::newRow("BUCKET loads as CUSTOM") << "BUCKET"
                                                << "ml"
                                                << "CUSTOM"
                                                << "BUCKET"
                                                << "ML"
                                                << "";
        // "pre-filled syringe" loads upper-cased as a listed pack type with no custom word.
        // "Caplet" is not listed, so the base unit becomes CUSTOM carrying CAPLET.
        QTest::newRow("caplet loads as CUSTOM") << "pre-filled syringe"
                                                << "Caplet"
                                                << "PRE-FILLED SYRINGE"
                                                << ""
                                                << "CUSTOM"
                                                << "CAPLET";
        // Empty stored values stay empty. They are not turned into CUSTOM, which would show an
        // empty custom field.
        QTest::newRow("nothing stored stays empty") << ""
                                                    << ""
                                                    << ""
                                                    << ""
                                                    << ""
                                                    << "";
    }

    void loadIntoForm() {
        QFETCH(QString, storedPack);
        QFETCH(QString, storedBase);
        QFETCH(QString, packType);
        QFETCH(QString, customPack);
        QFETCH(QString, baseUnit);
        QFETCH(QString, customBase);
        // Mimics a server row. It carries id and total_stock, which are not form fields, to prove
        // that productFormValues filters keys.
        const QJsonObject product{{QStringLiteral("id"), 5},
                                  {QStringLiteral("product_name"), QStringLiteral("Dolo 650")},
                                  {QStringLiteral("pack_type"), storedPack},
                                  {QStringLiteral("base_unit"), storedBase},
                                  {QStringLiteral("total_stock"), 40}};
        const QJsonObject values = productFormValues(product);
        QCOMPARE(values.value(QStringLiteral("pack_type")).toString(), packType);
        QCOMPARE(values.value(QStringLiteral("custom_pack_type")).toString(), customPack);
        QCOMPARE(values.value(QStringLiteral("base_unit")).toString(), baseUnit);
        QCOMPARE(values.value(QStringLiteral("custom_base_unit")).toString(), customBase);
        QCOMPARE(values.value(QStringLiteral("product_name")).toString(), QStringLiteral("Dolo 650"));
        // Only form fields are taken.
        QVERIFY(!values.contains(QStringLiteral("total_stock")));
        QVERIFY(!values.contains(QStringLiteral("id")));
    }

    // Choosing a listed unit after CUSTOM clears the word typed beside it.
    void unitChoice() {
        // applyUnitChoice returns true when CUSTOM is chosen and keeps the typed word. For a
        // listed unit it returns false and empties the companion custom_* field.
        QJsonObject values{{QStringLiteral("custom_pack_type"), QStringLiteral("BUCKET")}};
        QVERIFY(applyUnitChoice(values, QStringLiteral("pack_type"), CUSTOM_UNIT));
        QCOMPARE(values.value(QStringLiteral("custom_pack_type")).toString(), QStringLiteral("BUCKET"));
        QVERIFY(!applyUnitChoice(values, QStringLiteral("pack_type"), QStringLiteral("STRIP")));
        QCOMPARE(values.value(QStringLiteral("custom_pack_type")).toString(), QString());
        // customFieldFor maps a unit field to its companion field by adding the "custom_" prefix,
        // as this pair shows.
        QCOMPARE(customFieldFor(QStringLiteral("base_unit")), QStringLiteral("custom_base_unit"));
    }

    // An exact duplicate needs the same pack and the same size. Packs compare case-insensitively,
    // with the custom word standing in for CUSTOM. Sizes compare as numbers whether they arrive as
    // text or numbers.
    void exactDuplicate_data() {
        QTest::addColumn<QJsonObject>("values");
        QTest::addColumn<QJsonObject>("candidate");
        QTest::addColumn<bool>("exact");
        auto candidate = [](const QJsonValue &pack, const QJsonValue &size) {
            return QJsonObject{{QStringLiteral("pack_type"), pack}, {QStringLiteral("pack_size"), size}};
        };
        auto formOf = [](const QString &pack, const QString &custom, const QJsonValue &size) {
            return QJsonObject{{QStringLiteral("pack_type"), pack},
                               {QStringLiteral("custom_pack_type"), custom},
                               {QStringLiteral("pack_size"), size}};
        };
        // The text "10" equals the number 10, and "strip" equals STRIP, so this counts as an exact
        // match.
        QTest::newRow("strip and text 10")
            << formOf(QStringLiteral("STRIP"), QString(), 10)
            << candidate(QStringLiteral("strip"), QStringLiteral("10")) << true;
        // The pack matches but the size 15 differs from 10, so this is not exact.
        QTest::newRow("other size") << formOf(QStringLiteral("STRIP"), QString(), 10)
                                    << candidate(QStringLiteral("STRIP"), 15) << false;
        QTest::newRow("other pack") << formOf(QStringLiteral("STRIP"), QString(), 10)
                                    << candidate(QStringLiteral("BOX"), 10) << false;
        // CUSTOM with the word "bucket" is compared as BUCKET against the candidate's "Bucket".
        // The text size "5" equals the double 5.0.
        QTest::newRow("custom word") << formOf(QStringLiteral("CUSTOM"), QStringLiteral("bucket"),
                                               QStringLiteral("5"))
                                     << candidate(QStringLiteral("Bucket"), 5.0) << true;
        // A candidate with no size never counts as exact, even when its pack type matches.
        QTest::newRow("size missing on the candidate")
            << formOf(QStringLiteral("STRIP"), QString(), 10)
            << candidate(QStringLiteral("STRIP"), QJsonValue()) << false;
    }

    void exactDuplicate() {
        QFETCH(QJsonObject, values);
        QFETCH(QJsonObject, candidate);
        QFETCH(bool, exact);
        QCOMPARE(isExactDuplicate(values, candidate), exact);
    }

    // The check applies only when the trimmed name and the trimmed manufacturer each have at least
    // three characters. A long value in one field cannot make up for a short one in the other.
    void duplicateCheckApplies_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("manufacturer");
        QTest::addColumn<bool>("applies");
        QTest::newRow("two-letter name") << "Do"
                                         << "Micro Labs Limited Ltd" << false;
        // "  Do  " trims to two characters, so surrounding blanks cannot push a name over the
        // limit.
        QTest::newRow("blanks do not count") << "  Do  "
                                             << "Micro" << false;
        QTest::newRow("two-letter manufacturer") << "Dolo"
                                                 << "ML" << false;
        // Three characters in each field is the smallest input for which the server is asked.
        QTest::newRow("three and three") << "Dol"
                                         << "Mic" << true;
    }

    void duplicateCheckApplies() {
        QFETCH(QString, name);
        QFETCH(QString, manufacturer);
        QFETCH(bool, applies);
        QCOMPARE(velmo::catalogue::duplicateCheckApplies(name, manufacturer), applies);
    }

    // The check asks for ten rows of the typed name and manufacturer, marks exact duplicates, and
    // treats a failure as "nothing found"; short names ask nothing.
    void duplicateCheckAsksServer() {
        // A local HTTP server that records every request it receives. Only GET /products is
        // answered.
        RecordingHttpServer server;
        QVERIFY(server.listen());
        // The handler captures the status by reference, so setting it to 500 later switches the
        // reply to a failure without registering the handler again.
        int status = 200;
        server.on("GET", QStringLiteral("/products"), [&status](const RecordingHttpServer::Request &) {
            // For any status other than 200, it replies with that status and a body whose success
            // flag is false.
            if (status != 200)
                return RecordingHttpServer::json(status, QJsonObject{{QStringLiteral("success"), false}});
            // Two rows come back. The first (strip, pack size as the text "15") matches the form's
            // STRIP and pack size 15 and so is exact. The second (BOTTLE, 100) is not.
            return RecordingHttpServer::envelope(
                QJsonObject{{QStringLiteral("data"),
                             QJsonArray{QJsonObject{{QStringLiteral("id"), 1},
                                                    {QStringLiteral("pack_type"), QStringLiteral("strip")},
                                                    {QStringLiteral("pack_size"), QStringLiteral("15")}},
                                        QJsonObject{{QStringLiteral("id"), 2},
                                                    {QStringLiteral("pack_type"), QStringLiteral("BOTTLE")},
                                                    {QStringLiteral("pack_size"), 100}}}}});
        });
        // The chain is ApiClient at the server's URL, then ProductService over it, then the
        // duplicate check over the service. Stack order destroys the check first, before anything
        // it points at.
        QNetworkAccessManager network;
        velmo::core::ApiClient api(server.apiUrl(), &network);
        ProductService products(&api);
        ProductDuplicateCheck check(&products);

        // The helper sets pack size 15, which is the size the first server row is compared
        // against.
        QJsonObject values = form(QStringLiteral("NONE"), QStringLiteral("STRIP"), QString(),
                                  QStringLiteral("TABLET"), QString(), false);
        values.insert(QStringLiteral("product_name"), QStringLiteral("Do"));
        values.insert(QStringLiteral("manufacturer"), QStringLiteral("Micro Labs Limited Ltd"));
        // A form change does not query at once. It starts the 500 ms debounce timer.
        check.formChanged(values);
        QVERIFY(check.debounceTimer()->isActive());
        QCOMPARE(check.debounceTimer()->interval(), 500);
        // flush runs the pending check immediately, so the test need not wait for the timer.
        check.flush();
        // With a two-letter name, the check settles in Prompt and shows a hint text, and the
        // server receives no request.
        QCOMPARE(check.state(), ProductDuplicateCheck::State::Prompt);
        QVERIFY(!check.statusText(false).isEmpty());
        QCOMPARE(server.requests().size(), 0);

        values.insert(QStringLiteral("product_name"), QStringLiteral("Dolo 650"));
        values.insert(QStringLiteral("manufacturer"), QStringLiteral("Micro Labs"));
        check.formChanged(values);
        check.flush();
        // Right after flush the state is Loading. The reply arrives asynchronously, so
        // QTRY_COMPARE runs the event loop until Matches appears or the default timeout passes.
        QCOMPARE(check.state(), ProductDuplicateCheck::State::Loading);
        QTRY_COMPARE(check.state(), ProductDuplicateCheck::State::Matches);
        // The short-name attempt sent nothing, so the first recorded request is this one.
        const QUrlQuery sent = server.requests().first().query;
        QCOMPARE(sent.queryItemValue(QStringLiteral("page")), QStringLiteral("1"));
        QCOMPARE(sent.queryItemValue(QStringLiteral("per_page")), QStringLiteral("10"));
        // Both the search text and the bracketed filter key are read FullyDecoded, so the space in
        // the name compares as typed.
        QCOMPARE(sent.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded),
                 QStringLiteral("Dolo 650"));
        QCOMPARE(sent.queryItemValue(QStringLiteral("filters[manufacturer]"), QUrl::FullyDecoded),
                 QStringLiteral("Micro Labs"));
        QCOMPARE(check.candidates().size(), 2);
        QVERIFY(check.candidates().at(0).exact);
        QVERIFY(!check.candidates().at(1).exact);
        // packText shows the row's own values as "size x pack". It keeps the server's lower-case
        // "strip" and the text size.
        QCOMPARE(ProductDuplicateCheck::packText(check.candidates().at(0).row), QStringLiteral("15 x strip"));
        QCOMPARE(
            check.statusText(true),
            QStringLiteral("Found 2 product(s) matching this name and brand. Check pack types carefully."));

        // From here on, the handler answers 500.
        status = 500;
        // The values are unchanged from before, yet flush still queries again. The failure is
        // treated as nothing found: the state becomes NoMatches and the previous candidates are
        // cleared.
        check.formChanged(values);
        check.flush();
        QTRY_COMPARE(check.state(), ProductDuplicateCheck::State::NoMatches);
        QVERIFY(check.candidates().isEmpty());
    }

    // Only owner, admin and super_admin may manage product routes. The names must match exactly,
    // so root_admin and an empty role are refused.
    void roleGuard_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("allowed");
        for (const char *role : {"owner", "admin", "super_admin"})
            QTest::newRow(role) << QString::fromLatin1(role) << true;
        for (const char *role : {"staff", "user", "root_admin", ""})
            QTest::newRow(*role ? role : "no role") << QString::fromLatin1(role) << false;
    }

    void roleGuard() {
        QFETCH(QString, role);
        QFETCH(bool, allowed);
        QCOMPARE(canManageProductRoutes(role), allowed);
    }

    // The product list uses 10 rows per page and a 1000 ms debounce for typed filters.
    void listQuery() {
        velmo::widgets::ListQueryController list(productListQueryOptions());
        QSignalSpy reloads(&list, &velmo::widgets::ListQueryController::reloadRequested);
        QCOMPARE(list.query().perPage, 10);
        QCOMPARE(list.debounceTimer()->interval(), 1000);

        // Two letters: dropped, nothing sent.
        list.applyFilter(QStringLiteral("pa"), QStringLiteral("product_name"));
        list.flush();
        QCOMPARE(reloads.size(), 0);
        QVERIFY(!list.query().toUrlQuery().hasQueryItem(QStringLiteral("filters[product_name]")));

        // Three characters wait for the debounce. Only flush makes the controller emit
        // reloadRequested.
        list.applyFilter(QStringLiteral("par"), QStringLiteral("product_name"));
        QCOMPARE(reloads.size(), 0);
        list.flush();
        QCOMPARE(reloads.size(), 1);
        QCOMPARE(list.query().filters.value(QStringLiteral("product_name")).toString(),
                 QStringLiteral("par"));
        // The same text again asks nothing.
        list.applyFilter(QStringLiteral(" par "), QStringLiteral("product_name"));
        list.flush();
        QCOMPARE(reloads.size(), 1);
        // Clearing reloads at once.
        list.applyFilter(QString(), QStringLiteral("product_name"));
        QCOMPARE(reloads.size(), 2);
        QVERIFY(!list.query().filters.contains(QStringLiteral("product_name")));

        // A choice filter such as the schedule applies and reloads immediately, with no flush,
        // bringing the count to 3.
        list.applyFilter(QStringLiteral("H1"), QStringLiteral("drug_schedule"));
        QCOMPARE(reloads.size(), 3);
        // "All" means no filter, so the key is removed rather than sent.
        list.applyFilter(QStringLiteral("All"), QStringLiteral("drug_schedule"));
        QVERIFY(!list.query().filters.contains(QStringLiteral("drug_schedule")));
        // Yes and No become real booleans in the filter map, not text.
        list.applyFilter(QStringLiteral("Yes"), QStringLiteral("prescription_required"));
        QCOMPARE(list.query().filters.value(QStringLiteral("prescription_required")), QVariant(true));
        list.applyFilter(QStringLiteral("No"), QStringLiteral("is_discontinued"));
        QCOMPARE(list.query().filters.value(QStringLiteral("is_discontinued")), QVariant(false));

        // A fixed filter sits among the other filters but survives clearFilters. Setting it to an
        // empty string removes it.
        list.setFixedFilter(QStringLiteral("origin"), QStringLiteral("mine"));
        QCOMPARE(list.query().filters.value(QStringLiteral("origin")).toString(), QStringLiteral("mine"));
        list.clearFilters();
        QCOMPARE(list.query().filters,
                 (QMap<QString, QVariant>{{QStringLiteral("origin"), QStringLiteral("mine")}}));
        list.setFixedFilter(QStringLiteral("origin"), QString());
        QVERIFY(list.query().filters.isEmpty());

        // The first argument is a zero-based page index, so index 3 with 10 rows gives page 4.
        // Changing the page size to 25 resets to page 1 even though index 3 was passed.
        list.setPage(3, 10);
        QCOMPARE(list.query().page, 4);
        list.setPage(3, 25);
        QCOMPARE(list.query().page, 1);
    }

    // Editing needs the row's tenant to equal the current one (9 here). A global row from another
    // tenant can be corrected but not edited.
    void rowActions_data() {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("correct");
        QTest::newRow("own product") << QJsonObject{{QStringLiteral("tenant_id"), 9},
                                                    {QStringLiteral("is_global"), false}}
                                     << true << false;
        // is_global given as the number 1 counts as true.
        QTest::newRow("global product of another tenant")
            << QJsonObject{{QStringLiteral("tenant_id"), 1}, {QStringLiteral("is_global"), 1}} << false
            << true;
        // tenant_id as the text "9" still equals 9. With no is_global key, the row cannot be
        // corrected.
        QTest::newRow("tenant id as text")
            << QJsonObject{{QStringLiteral("tenant_id"), QStringLiteral("9")}} << true << false;
    }

    void rowActions() {
        QFETCH(QJsonObject, row);
        QFETCH(bool, edit);
        QFETCH(bool, correct);
        QCOMPARE(canEditProductRow(row, 9), edit);
        QCOMPARE(canCorrectProductRow(row), correct);
    }

    // Schedule H1 and X show danger, H and OTC warning, G info, and NONE no badge. Stock below 100
    // shows danger, 100 up to below 500 warning, and 500 or more success. 499.5 shows that stock
    // is compared as a number, fractions included.
    void badges() {
        QCOMPARE(scheduleBadgeStyle(QStringLiteral("H1")), QStringLiteral("danger"));
        QCOMPARE(scheduleBadgeStyle(QStringLiteral("X")), QStringLiteral("danger"));
        QCOMPARE(scheduleBadgeStyle(QStringLiteral("H")), QStringLiteral("warning"));
        QCOMPARE(scheduleBadgeStyle(QStringLiteral("OTC")), QStringLiteral("warning"));
        QCOMPARE(scheduleBadgeStyle(QStringLiteral("G")), QStringLiteral("info"));
        QCOMPARE(scheduleBadgeStyle(QStringLiteral("NONE")), QString());
        QCOMPARE(stockBadgeStyle(99), QStringLiteral("danger"));
        QCOMPARE(stockBadgeStyle(100), QStringLiteral("warning"));
        QCOMPARE(stockBadgeStyle(499.5), QStringLiteral("warning"));
        QCOMPARE(stockBadgeStyle(500), QStringLiteral("success"));
    }

    // The lenient flag reader accepts true, "true", 1 and "1". Anything else, including null and
    // "yes", reads as false.
    void wireFlags_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("flag");
        QTest::newRow("true") << QJsonValue(true) << true;
        QTest::newRow("\"true\"") << QJsonValue(QStringLiteral("true")) << true;
        QTest::newRow("1") << QJsonValue(1) << true;
        QTest::newRow("\"1\"") << QJsonValue(QStringLiteral("1")) << true;
        QTest::newRow("false") << QJsonValue(false) << false;
        QTest::newRow("\"0\"") << QJsonValue(QStringLiteral("0")) << false;
        QTest::newRow("null") << QJsonValue() << false;
        QTest::newRow("\"yes\"") << QJsonValue(QStringLiteral("yes")) << false;
    }

    void wireFlags() {
        QFETCH(QJsonValue, value);
        QFETCH(bool, flag);
        QCOMPARE(wire::flag(value), flag);
        // productListRow applies the same reader and stores the result as a real JSON boolean.
        const QJsonObject row = productListRow(QJsonObject{{QStringLiteral("prescription_required"), value}});
        QCOMPARE(row.value(QStringLiteral("prescription_required")), QJsonValue(flag));
    }

    // Each list row gains two display strings: tax_info built from the HSN code and GST rate, and
    // pack_info built from the base unit and loose-sale flag.
    void derivedStrings_data() {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QString>("taxInfo");
        QTest::addColumn<QString>("packInfo");
        QTest::newRow("full") << QJsonObject{{QStringLiteral("hsn_code"), QStringLiteral("30049099")},
                                             {QStringLiteral("gst_percent"), 12},
                                             {QStringLiteral("base_unit"), QStringLiteral("TABLET")},
                                             {QStringLiteral("allow_base_unit_sale"), 1}}
                              << "HSN: 30049099 | GST: 12%"
                              << "Base Unit: TABLET (Sale: Yes)";
        // Missing fields show as N/A, a 0% rate and Sale: No.
        QTest::newRow("missing") << QJsonObject{} << "HSN: N/A | GST: 0%"
                                 << "Base Unit: N/A (Sale: No)";
        // A rate sent as the text "2.5" keeps its decimal in the display.
        QTest::newRow("rate as text, half rate")
            << QJsonObject{{QStringLiteral("hsn_code"), QStringLiteral("3004")},
                           {QStringLiteral("gst_percent"), QStringLiteral("2.5")},
                           {QStringLiteral("base_unit"), QStringLiteral("ML")},
                           {QStringLiteral("allow_base_unit_sale"), false}}
            << "HSN: 3004 | GST: 2.5%"
            << "Base Unit: ML (Sale: No)";
    }

    void derivedStrings() {
        QFETCH(QJsonObject, row);
        QFETCH(QString, taxInfo);
        QFETCH(QString, packInfo);
        const QJsonObject mapped = productListRow(row);
        QCOMPARE(mapped.value(QStringLiteral("tax_info")).toString(), taxInfo);
        QCOMPARE(mapped.value(QStringLiteral("pack_info")).toString(), packInfo);
    }

    // The correction dialog: when to fetch the full product, what the fetch brings, what the
    // category pickers copy and what the dialog hands back.
    void correctionRules() {
        // A picked row with an id but no category ids or records needs the full product fetched
        // before the dialog can fill its pickers.
        const QJsonObject picked{{QStringLiteral("id"), 8},
                                 {QStringLiteral("product_name"), QStringLiteral("Dolo 650")},
                                 {QStringLiteral("hsn_code"), QStringLiteral("3004")},
                                 {QStringLiteral("gst_percent"), 5}};
        QVERIFY(correctionNeedsFullProduct(picked));
        QJsonObject complete = picked;
        complete.insert(QStringLiteral("category_id"), 1);
        complete.insert(QStringLiteral("subcategory_id"), 2);
        complete.insert(QStringLiteral("category"), QJsonObject{{QStringLiteral("id"), 1}});
        complete.insert(QStringLiteral("subcategory"), QJsonObject{{QStringLiteral("id"), 2}});
        // Once the ids and the embedded category records are present, nothing is fetched. A row
        // without an id is new, so it is never fetched either.
        QVERIFY(!correctionNeedsFullProduct(complete));
        QVERIFY(!correctionNeedsFullProduct(
            QJsonObject{{QStringLiteral("product_name"), QStringLiteral("New")}}));

        // In the fetched product, the subcategory has an HSN code but a null rate, and the
        // category carries the rate 18.
        const QJsonObject fetched{
            {QStringLiteral("id"), 8},
            {QStringLiteral("category_id"), 1},
            {QStringLiteral("subcategory_id"), 2},
            {QStringLiteral("category"), QJsonObject{{QStringLiteral("gst_percent"), 18}}},
            {QStringLiteral("subcategory"),
             QJsonObject{{QStringLiteral("hsn_code"), QStringLiteral("30049099")},
                         {QStringLiteral("gst_percent"), QJsonValue()}}}};
        // The merge takes the HSN code from the subcategory. The subcategory's rate is null, so
        // the category's 18 is used. Fields of the picked row, such as the name, are kept.
        const QJsonObject merged = mergeFetchedProduct(picked, fetched);
        QCOMPARE(merged.value(QStringLiteral("hsn_code")).toString(), QStringLiteral("30049099"));
        QCOMPARE(merged.value(QStringLiteral("gst_percent")).toDouble(),
                 18.0); // the category's, the sub has none
        QCOMPARE(merged.value(QStringLiteral("product_name")).toString(), QStringLiteral("Dolo 650"));

        // Rows typed main_category count as main categories. Both spellings, "subcategory" and
        // "sub_category", count as subcategories, hence 1 main and 2 subs.
        const QJsonArray all{QJsonObject{{QStringLiteral("id"), 1},
                                         {QStringLiteral("name"), QStringLiteral("Allopathic")},
                                         {QStringLiteral("category_type"), QStringLiteral("main_category")},
                                         {QStringLiteral("gst_percent"), 12}},
                             QJsonObject{{QStringLiteral("id"), 2},
                                         {QStringLiteral("name"), QStringLiteral("Antipyretics")},
                                         {QStringLiteral("category_type"), QStringLiteral("subcategory")},
                                         {QStringLiteral("hsn_code"), QStringLiteral("30049011")}},
                             QJsonObject{{QStringLiteral("id"), 3},
                                         {QStringLiteral("name"), QStringLiteral("Antacids")},
                                         {QStringLiteral("category_type"), QStringLiteral("sub_category")},
                                         {QStringLiteral("gst_percent"), 5}}};
        QJsonArray mains;
        QJsonArray subs;
        splitCategories(all, &mains, &subs);
        QCOMPARE(mains.size(), 1);
        QCOMPARE(subs.size(), 2);
        // Name filtering is a case-insensitive substring match. "ANTA" matches only the antacid
        // row, not the antipyretic one. An empty filter keeps every row.
        QCOMPARE(filterByName(subs, QStringLiteral("ANTA")).size(), 1);
        QCOMPARE(filterByName(subs, QString()).size(), 2);

        QJsonObject product = picked;
        // Picking a main category copies its rate of 12. A subcategory with only an HSN code then
        // changes the HSN and leaves the rate alone. The second subcategory has a rate of 5, which
        // overrides.
        applyMainCategory(product, mains.at(0).toObject());
        QCOMPARE(product.value(QStringLiteral("gst_percent")).toDouble(), 12.0);
        applySubcategory(product, subs.at(0).toObject()); // HSN only: its rate is not set
        QCOMPARE(product.value(QStringLiteral("hsn_code")).toString(), QStringLiteral("30049011"));
        QCOMPARE(product.value(QStringLiteral("gst_percent")).toDouble(), 12.0);
        applySubcategory(product, subs.at(1).toObject());
        QCOMPARE(product.value(QStringLiteral("gst_percent")).toDouble(), 5.0);

        // correctedProduct lays the saved form values over the picked product. The HSN comes from
        // the chosen subcategory and the rate from the main category, because that subcategory has
        // none.
        const QJsonObject saved{{QStringLiteral("pack_size"), 15}};
        const QJsonObject out =
            correctedProduct(picked, saved, mains.at(0).toObject(), subs.at(0).toObject());
        QCOMPARE(out.value(QStringLiteral("pack_size")).toInt(), 15);
        QCOMPARE(out.value(QStringLiteral("hsn_code")).toString(), QStringLiteral("30049011"));
        QCOMPARE(out.value(QStringLiteral("gst_percent")).toDouble(), 12.0);
    }

    // A list row may carry the ids without the records the pickers show: the dialog then fetches
    // the product, and never sends a category it has as null.
    void correctionCategories_data() {
        // Each row gives a product, whether it must be fetched, the picker ids, and the ids
        // expected in the values that are sent.
        QTest::addColumn<QJsonObject>("product");
        QTest::addColumn<bool>("fetches");
        QTest::addColumn<QJsonValue>("pickedMain"); // the picker's id, undefined when empty
        QTest::addColumn<QJsonValue>("pickedSub");
        QTest::addColumn<QJsonValue>("sentCategory"); // undefined: not sent at all
        QTest::addColumn<QJsonValue>("sentSubcategory");
        // An undefined value stands for absence. QJsonObject::value returns Undefined for a
        // missing key, so comparing against it proves the key was removed.
        const QJsonValue none(QJsonValue::Undefined);
        const QJsonObject idsOnly{{QStringLiteral("id"), 8},
                                  {QStringLiteral("category_id"), 1},
                                  {QStringLiteral("subcategory_id"), 2}};
        QJsonObject embedded = idsOnly;
        embedded.insert(QStringLiteral("category"), QJsonObject{{QStringLiteral("id"), 1}});
        embedded.insert(QStringLiteral("subcategory"), QJsonObject{{QStringLiteral("id"), 2}});
        const QJsonObject without{{QStringLiteral("id"), 9}};
        // With both pickers empty, the product's own category ids are sent.
        QTest::newRow("ids only, pickers empty: the product's own ids")
            << idsOnly << true << none << none << QJsonValue(1) << QJsonValue(2);
        QTest::newRow("embedded records, pickers set")
            << embedded << false << QJsonValue(1) << QJsonValue(2) << QJsonValue(1) << QJsonValue(2);
        // Picker ids always win over the product's stored ids.
        QTest::newRow("a new pick wins")
            << embedded << false << QJsonValue(4) << QJsonValue(5) << QJsonValue(4) << QJsonValue(5);
        // With no ids in the product or the pickers, both keys are removed rather than sent as
        // null.
        QTest::newRow("no category anywhere: nothing sent")
            << without << true << none << none << none << none;
        // Null ids in the product count as missing, yet the subcategory pick of 7 is still sent on
        // its own.
        QTest::newRow("null ids count as none")
            << QJsonObject{{QStringLiteral("id"), 9},
                           {QStringLiteral("category_id"), QJsonValue()},
                           {QStringLiteral("subcategory_id"), QJsonValue()}}
            << true << none << QJsonValue(7) << none << QJsonValue(7);
    }

    void correctionCategories() {
        QFETCH(QJsonObject, product);
        QFETCH(bool, fetches);
        QFETCH(QJsonValue, pickedMain);
        QFETCH(QJsonValue, pickedSub);
        QFETCH(QJsonValue, sentCategory);
        QFETCH(QJsonValue, sentSubcategory);
        QCOMPARE(correctionNeedsFullProduct(product), fetches);
        QJsonObject main;
        if (!pickedMain.isUndefined())
            main.insert(QStringLiteral("id"), pickedMain);
        QJsonObject sub;
        if (!pickedSub.isUndefined())
            sub.insert(QStringLiteral("id"), pickedSub);
        // The values start with null ids, so the test proves putCategoryIds either replaces them
        // or removes them.
        QJsonObject values{{QStringLiteral("pack_size"), 10},
                           {QStringLiteral("category_id"), QJsonValue()},
                           {QStringLiteral("subcategory_id"), QJsonValue()}};
        putCategoryIds(values, product, main, sub);
        QCOMPARE(values.value(QStringLiteral("category_id")), sentCategory);
        QCOMPARE(values.value(QStringLiteral("subcategory_id")), sentSubcategory);
        // Whatever the row, no category key is left holding null.
        QVERIFY(!values.value(QStringLiteral("category_id")).isNull());
        QVERIFY(!values.value(QStringLiteral("subcategory_id")).isNull());
    }

    // The form's numbers: what a pack size and a GST rate may be, the message under the field,
    // and that an out-of-bounds form sends nothing.
    void formBounds_data() {
        // A pack size must be a positive whole number, and text is accepted. A GST rate must be
        // one of the listed rates: 7 is refused even though it lies between accepted values, as
        // are -5 and 120.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("fine");
        QTest::newRow("pack size 1") << "pack_size" << QJsonValue(1) << true;
        QTest::newRow("pack size 10 as text") << "pack_size" << QJsonValue(QStringLiteral("10")) << true;
        QTest::newRow("pack size 0") << "pack_size" << QJsonValue(0) << false;
        QTest::newRow("pack size 2.5") << "pack_size" << QJsonValue(2.5) << false;
        QTest::newRow("pack size -4") << "pack_size" << QJsonValue(-4) << false;
        QTest::newRow("GST 12") << "gst_percent" << QJsonValue(12) << true;
        QTest::newRow("GST 0") << "gst_percent" << QJsonValue(0) << true;
        QTest::newRow("GST 18 as text") << "gst_percent" << QJsonValue(QStringLiteral("18")) << true;
        QTest::newRow("GST 0.25") << "gst_percent" << QJsonValue(0.25) << true;
        QTest::newRow("GST 7") << "gst_percent" << QJsonValue(7) << false;
        QTest::newRow("GST -5") << "gst_percent" << QJsonValue(-5) << false;
        QTest::newRow("GST 120") << "gst_percent" << QJsonValue(120) << false;
    }

    void formBounds() {
        QFETCH(QString, field);
        QFETCH(QJsonValue, value);
        QFETCH(bool, fine);
        // The form is seeded with valid values and must submit once. A later failure can then come
        // only from the one field the row changes.
        velmo::widgets::FormModel form;
        form.setFields(productFormFields({{QStringLiteral("product_name"), QStringLiteral("Dolo 650")},
                                          {QStringLiteral("manufacturer"), QStringLiteral("Micro Labs")},
                                          {QStringLiteral("gst_percent"), 12},
                                          {QStringLiteral("pack_type"), QStringLiteral("STRIP")},
                                          {QStringLiteral("pack_size"), 15},
                                          {QStringLiteral("base_unit"), QStringLiteral("TABLET")}}));
        QVERIFY(form.submit().has_value());
        form.setValue(field, value);
        // The field is touched after the edit, as a user's edit would touch it, before its error
        // is read.
        form.touch(field);
        QCOMPARE(form.errorFor(field).isEmpty(), fine);
        QCOMPARE(form.submit().has_value(), fine);
        // The standalone checks must agree with the form. The message under the field must equal
        // the text that packSizeProblem or gstRateProblem returns.
        const QString problem =
            field == QLatin1String("pack_size") ? packSizeProblem(value) : gstRateProblem(value);
        QCOMPARE(problem.isEmpty(), fine);
        if (!fine)
            QCOMPARE(form.errorFor(field), problem);
    }

    void dialogFailureTexts() {
        // A result marked ok with no message is a refusal, so the first fallback text is shown. A
        // server message, when present, always replaces either fallback.
        ApiResult refused;
        refused.ok = true;
        QCOMPARE(dialogFailureText(refused, QStringLiteral("Correction failed."),
                                   QStringLiteral("An error occurred.")),
                 QStringLiteral("Correction failed."));
        refused.message = QStringLiteral("Pack size is locked");
        QCOMPARE(dialogFailureText(refused, QStringLiteral("Correction failed."), QString()),
                 QStringLiteral("Pack size is locked"));
        ApiResult failed;
        // A failed result with no message gets the second fallback. With a message, the message is
        // shown.
        failed.ok = false;
        QCOMPARE(dialogFailureText(failed, QString(), QStringLiteral("An error occurred.")),
                 QStringLiteral("An error occurred."));
        failed.message = QStringLiteral("The pack size must be at least 1.");
        QCOMPARE(dialogFailureText(failed, QString(), QStringLiteral("An error occurred.")),
                 QStringLiteral("The pack size must be at least 1."));
    }

    void productRecord() {
        const QJsonObject wireRow{{QStringLiteral("id"), QStringLiteral("12")},
                                  {QStringLiteral("product_name"), QStringLiteral("Dolo 650")},
                                  {QStringLiteral("display_name"), QString()},
                                  {QStringLiteral("pack_type"), QStringLiteral("STRIP")},
                                  {QStringLiteral("pack_size"), QStringLiteral("15")},
                                  {QStringLiteral("base_unit"), QStringLiteral("TABLET")},
                                  {QStringLiteral("expiry"), QStringLiteral("2027-03")},
                                  {QStringLiteral("barcode"), QStringLiteral("8901234567890")}};
        // fromJson converts the text id and pack size to numbers. An empty display_name makes
        // shownName fall back to the product name.
        const Product p = Product::fromJson(wireRow);
        QCOMPARE(p.id, 12);
        QCOMPARE(p.packSize, 15.0);
        QCOMPARE(p.shownName(), QStringLiteral("Dolo 650"));
        // With no allowed units set, the effective list is the base unit followed by the pack
        // type.
        QCOMPARE(p.effectiveAllowedUnits(), (QStringList{QStringLiteral("TABLET"), QStringLiteral("STRIP")}));
        QCOMPARE(p.expiryDate, QStringLiteral("2027-03"));
        // The row has no GST rate, so gstPercent stays empty.
        QVERIFY(!p.gstPercent);
        // Fields the record does not name travel along.
        QCOMPARE(p.toJson().value(QStringLiteral("barcode")).toString(), QStringLiteral("8901234567890"));

        // Allowed units set explicitly replace the derived list completely.
        Product withUnits = p;
        withUnits.allowedUnits = {QStringLiteral("STRIP")};
        QCOMPARE(withUnits.effectiveAllowedUnits(), QStringList{QStringLiteral("STRIP")});
        // The list sizes are pinned, so adding or removing a listed unit fails here until this
        // test is updated.
        QCOMPARE(PACK_TYPES.size(), 14);
        QCOMPARE(BASE_UNITS.size(), 13);
    }
};

// Runs with a QCoreApplication and no GUI. The event loop it provides still drives the timers and
// network replies used above.
QTEST_GUILESS_MAIN(TestProductRules)
#include "tst_productrules.moc"
