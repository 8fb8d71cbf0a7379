// Proves how stock quantities and stock list rows read: packs for containers and measures, base
// units otherwise, packs plus loose units at the wholesale counter, and the list's query rules.
#include "inventory/stockdisplayservice.h"
#include "inventory/stocklist.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using namespace velmo::inventory;
using namespace velmo::inventory::stocklist;

// Registers StockBatch and BadgeStyle so they can be used as data columns.
Q_DECLARE_METATYPE(velmo::inventory::StockBatch)
Q_DECLARE_METATYPE(velmo::inventory::stocklist::BadgeStyle)

namespace {

// Every batch gets product id 5. The purchased unit defaults to empty, so a row can check the
// fallback to the pack type.
StockBatch batch(double qty, double packSize, const QString &packType, const QString &baseUnit,
                 const QString &purchasedUnit = {}) {
    StockBatch b;
    b.product_id = 5;
    b.current_quantity = qty;
    b.pack_size = packSize;
    b.pack_type = packType;
    b.base_unit = baseUnit;
    b.purchased_unit = purchasedUnit;
    return b;
}

} // namespace

class TestStockDisplay : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void displayQuantity_data();
    void displayQuantity();
    void wholesaleQuantity_data();
    void wholesaleQuantity();
    void rowTexts();
    void scheduleBadges_data();
    void scheduleBadges();
    void productsViewSumsPerProduct();
    void productRoute();
    void filters_data();
    void filters();
    void pageFromAnswer();
    void exportFileName();
};

void TestStockDisplay::displayQuantity_data() {
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("packSize");
    QTest::addColumn<QString>("packType");
    QTest::addColumn<QString>("baseUnit");
    QTest::addColumn<QString>("packLabel");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("text");

    // Containers and measures are divided by pack size: 250 ML in bottles of 100 gives 2.5. The
    // unit is the first three letters of the pack type, upper-cased.
    QTest::newRow("250 ML in bottles of 100") << 250.0 << 100.0 << "Bottle"
                                              << "ML"
                                              << "" << 2.5 << "BOT"
                                              << "2.5 BOT";
    QTest::newRow("300 ML is whole") << 300.0 << 100.0 << "BOTTLE"
                                     << "ML"
                                     << "" << 3.0 << "BOT"
                                     << "3 BOT";
    // Tablets in strips are not divided: 45 stays 45 in base units (TAB), not 3 strips.
    QTest::newRow("45 TABLET in strips of 15") << 45.0 << 15.0 << "STRIP"
                                               << "TABLET"
                                               << "" << 45.0 << "TAB"
                                               << "45 TAB";
    // A pack size of 0 is treated as 1, so 0 stays 0 and 7 GM in a tube reads 7 TUB instead of
    // dividing by zero.
    QTest::newRow("0 with pack size 0") << 0.0 << 0.0 << "Bottle"
                                        << "ML"
                                        << "" << 0.0 << "BOT"
                                        << "0 BOT";
    QTest::newRow("pack size 0 counts as 1") << 7.0 << 0.0 << "Tube"
                                             << "GM"
                                             << "" << 7.0 << "TUB"
                                             << "7 TUB";
    // The base unit is trimmed and case-folded, so " gm " still counts as a measure: 150 / 60 =
    // 2.5 CAR.
    QTest::newRow("a measure in any pack") << 150.0 << 60.0 << "Carton"
                                           << " gm "
                                           << "" << 2.5 << "CAR"
                                           << "2.5 CAR";
    // 100 / 30 = 3.333… is shown to two decimals as 3.33.
    QTest::newRow("rounded to two decimals") << 100.0 << 30.0 << "Vial"
                                             << "Dose"
                                             << "" << 3.33 << "VIA"
                                             << "3.33 VIA";
    // A non-empty pack label replaces the pack type in the unit, giving BOX.
    QTest::newRow("the label names the pack") << 20.0 << 10.0 << "Bottle"
                                              << "ML"
                                              << "Box" << 2.0 << "BOX"
                                              << "2 BOX";
    // An empty pack type falls back to "Unit", shortened to UNI.
    QTest::newRow("no pack type: Unit") << 20.0 << 10.0 << ""
                                        << "ML"
                                        << "" << 2.0 << "UNI"
                                        << "2 UNI";
    QTest::newRow("container type trimmed") << 20.0 << 10.0 << " Sachet "
                                            << "Piece"
                                            << "" << 2.0 << "SAC"
                                            << "2 SAC";
    // With no base unit the unit is empty and the text is the bare number.
    QTest::newRow("loose pieces without a base unit") << 12.0 << 10.0 << "Strip"
                                                      << ""
                                                      << "" << 12.0 << ""
                                                      << "12";
    // The two-decimal rounding applies even without a pack conversion: 2.456 shows as 2.46.
    QTest::newRow("fractional loose quantity") << 2.456 << 10.0 << "Strip"
                                               << "Tablet"
                                               << "" << 2.46 << "TAB"
                                               << "2.46 TAB";
}

void TestStockDisplay::displayQuantity() {
    QFETCH(double, quantity);
    QFETCH(double, packSize);
    QFETCH(QString, packType);
    QFETCH(QString, baseUnit);
    QFETCH(QString, packLabel);
    QFETCH(double, value);
    QFETCH(QString, unit);
    QFETCH(QString, text);

    const DisplayQuantity d =
        StockDisplayService::getDisplayQuantity(quantity, packSize, packType, baseUnit, packLabel);
    QCOMPARE(d.value, value);
    QCOMPARE(d.unit, unit);
    QCOMPARE(d.displayString, text);
}

void TestStockDisplay::wholesaleQuantity_data() {
    QTest::addColumn<StockBatch>("row");
    QTest::addColumn<bool>("wholesale");
    QTest::addColumn<QString>("text");

    // At the wholesale counter 25 tablets in strips of 10 give 2 whole strips (25 / 10) and 5
    // loose tablets (25 - 20).
    QTest::newRow("25 tablets in strips of 10")
        << batch(25, 10, "Strip", "TABLET", "Strip") << true << "2 STR + 5 TAB";
    // A zero remainder drops the loose part entirely.
    QTest::newRow("20 tablets is whole strips")
        << batch(20, 10, "Strip", "TABLET", "Strip") << true << "2 STR";
    QTest::newRow("retail shows base units")
        << batch(25, 10, "Strip", "TABLET", "Strip") << false << "25 TAB";
    // Under one strip the strip count still shows, as 0 STR.
    QTest::newRow("fewer than a strip")
        << batch(7, 10, "Strip", "Tablet", "Strip") << true << "0 STR + 7 TAB";
    QTest::newRow("pack of one stays plain") << batch(25, 1, "Strip", "Tablet", "Strip") << true << "25 TAB";
    // Bottles read the same as in displayQuantity: 250 / 100 = 2.5 BOT, with no loose part.
    QTest::newRow("containers are packs already")
        << batch(250, 100, "Bottle", "ML", "Bottle") << true << "2.5 BOT";
    // With no purchased unit, the pack type names the strips.
    QTest::newRow("no purchased unit: the pack type")
        << batch(25, 10, "Strip", "Tablet") << true << "2 STR + 5 TAB";
    // stock_unit names the loose units when set: 32 = 2 × 15 + 2 gives "2 STR + 2 CAP".
    StockBatch counted = batch(32, 15, "Strip", "Tablet", "Strip");
    counted.stock_unit = QStringLiteral("Capsule");
    QTest::newRow("loose units named by the stock unit") << counted << true << "2 STR + 2 CAP";
    // A negative quantity is not split into strips and is shown in base units.
    QTest::newRow("oversold stock is shown as counted")
        << batch(-25, 10, "Strip", "Tablet", "Strip") << true << "-25 TAB";
}

void TestStockDisplay::wholesaleQuantity() {
    QFETCH(StockBatch, row);
    QFETCH(bool, wholesale);
    QFETCH(QString, text);
    // quantityText and displayRow must agree on the same text.
    QCOMPARE(quantityText(row.current_quantity, row, wholesale), text);
    QCOMPARE(displayRow(row, wholesale).quantityText, text);
}

void TestStockDisplay::rowTexts() {
    StockBatch b = batch(25, 10, "Strip", "Tablet", "Strip");
    b.opening_quantity = 100;
    b.mrp_per_unit = 55.5;
    b.ptr_per_unit = 40;
    b.purchase_price_per_unit = 32;
    b.gst_percent = 12;
    b.rack_number = QStringLiteral("A-3");

    // Retail shows quantities in base units and MRP per strip. pack_info joins the base unit and
    // the pack type, and a missing supplier reads N/A.
    const RowDisplay retail = displayRow(b, false);
    QCOMPARE(retail.quantityText, QStringLiteral("25 TAB"));
    QCOMPARE(retail.openingText, QStringLiteral("100 TAB"));
    QCOMPARE(retail.priceText, QStringLiteral("₹55.50 / STR"));
    QCOMPARE(retail.pack_info, QStringLiteral("Tablet | Type: Strip"));
    QCOMPARE(retail.purchase_price_info, QStringLiteral("₹32.00"));
    QCOMPARE(retail.gst_info, QStringLiteral("12%"));
    QCOMPARE(retail.rack_info, QStringLiteral("A-3 | Sup: N/A"));

    // Wholesale price is ptr_per_unit times pack size, and the opening 100 tablets read as 10
    // strips.
    const RowDisplay wholesale = displayRow(b, true);
    // 40 a tablet is 400 a strip of 10.
    QCOMPARE(wholesale.priceText, QStringLiteral("₹400.00 / STR"));
    QCOMPARE(wholesale.openingText, QStringLiteral("10 STR"));

    StockBatch bare;
    // The optional translator is called with text keys such as "N/A", and its answer replaces
    // them; this one translates only N/A.
    const auto tamil = [](const QString &key) -> QString {
        return key == QLatin1String("N/A") ? QStringLiteral("இல்லை") : key;
    };
    const RowDisplay empty = displayRow(bare, false, tamil);
    QCOMPARE(empty.pack_info, QStringLiteral("இல்லை | Type: இல்லை"));
    // A default batch prices at zero per UNI, and with no GST it shows 0%.
    QCOMPARE(empty.priceText, QStringLiteral("₹0.00 / UNI"));
    QCOMPARE(empty.gst_info, QStringLiteral("0%"));
}

void TestStockDisplay::scheduleBadges_data() {
    QTest::addColumn<QString>("schedule");
    QTest::addColumn<QString>("label");
    QTest::addColumn<BadgeStyle>("style");

    // Schedules H1, X and NRX are Danger, and a "SCHEDULE " prefix is stripped in any case. H and
    // OTC are Warning, NONE or empty hides the badge, and anything else is Neutral under its own
    // label.
    QTest::newRow("H1") << "H1"
                        << "H1" << BadgeStyle::Danger;
    QTest::newRow("X") << "X"
                       << "X" << BadgeStyle::Danger;
    QTest::newRow("NRX") << "NRX"
                         << "NRX" << BadgeStyle::Danger;
    QTest::newRow("SCHEDULE H1") << "SCHEDULE H1"
                                 << "H1" << BadgeStyle::Danger;
    QTest::newRow("H") << "H"
                       << "H" << BadgeStyle::Warning;
    QTest::newRow("SCHEDULE H") << "Schedule H"
                                << "H" << BadgeStyle::Warning;
    QTest::newRow("OTC") << "OTC"
                         << "OTC" << BadgeStyle::Warning;
    QTest::newRow("NONE") << "NONE"
                          << "" << BadgeStyle::Hidden;
    QTest::newRow("empty") << ""
                           << "" << BadgeStyle::Hidden;
    QTest::newRow("other") << "G"
                           << "G" << BadgeStyle::Neutral;
}

void TestStockDisplay::scheduleBadges() {
    QFETCH(QString, schedule);
    QFETCH(QString, label);
    QFETCH(BadgeStyle, style);
    const ScheduleBadge badge = scheduleBadge(schedule);
    QCOMPARE(badge.label, label);
    QCOMPARE(badge.style, style);
}

void TestStockDisplay::productsViewSumsPerProduct() {
    StockBatch a = batch(10, 10, "Strip", "Tablet");
    a.id = 1;
    a.opening_quantity = 50;
    StockBatch b = batch(5, 10, "Strip", "Tablet");
    b.id = 2;
    b.product_id = 6;
    StockBatch c = batch(15, 10, "Strip", "Tablet");
    c.id = 3;
    c.opening_quantity = 20;
    StockBatch orphan = batch(1, 1, "", "");
    orphan.product_id = 0;
    StockBatch orphan2 = orphan;

    // Batches a and c share product 5 and merge into a's row: 10 + 15 = 25 current and 50 + 20 =
    // 70 opening. b stands alone, and the two product-0 rows stay separate, giving four groups.
    const QList<StockBatch> groups = groupByProduct({a, b, c, orphan, orphan2});
    QCOMPARE(groups.size(), 4);
    QCOMPARE(groups[0].id, 1); // the first row stands for its product
    QCOMPARE(groups[0].current_quantity, 25.0);
    QCOMPARE(groups[0].opening_quantity, 70.0);
    QCOMPARE(groups[1].id, 2);
    QCOMPARE(groups[1].current_quantity, 5.0);
    QCOMPARE(groups[2].current_quantity, 1.0);
    QCOMPARE(groups[3].current_quantity, 1.0);
}

void TestStockDisplay::productRoute() {
    StockBatch b;
    b.product_id = 42;
    // The route is built from the product id; a zero or negative id gives an empty route.
    QCOMPARE(stocklist::productRoute(b), QStringLiteral("/dashboard/products/view/42"));
    b.product_id = 0;
    QVERIFY(stocklist::productRoute(b).isEmpty());
    b.product_id = -3;
    QVERIFY(stocklist::productRoute(b).isEmpty());
}

void TestStockDisplay::filters_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("waits");   // the change waits for the pause
    QTest::addColumn<bool>("reloads"); // once the pause is over, page 1 is asked again
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("sent"); // the field's filter afterwards; empty: not sent

    // Each row starts from the list filtered by the name "para" and on page 3.
    QTest::newRow("two letters leave the list as it is") << "product_name"
                                                         << "pa" << true << false << "product_name"
                                                         << "para";
    // Input is trimmed before it is compared, so " para " equals the current filter and nothing is
    // asked.
    QTest::newRow("the same name again asks nothing") << "product_name"
                                                      << " para " << true << false << "product_name"
                                                      << "para";
    QTest::newRow("a longer name") << "product_name"
                                   << "parac" << true << true << "product_name"
                                   << "parac";
    // Manufacturer text this short is dropped rather than sent, and the list does not reload.
    QTest::newRow("a short manufacturer is not sent") << "manufacturer"
                                                      << "ci" << true << false << "manufacturer"
                                                      << "";
    QTest::newRow("three letters of a generic name") << "generic_name"
                                                     << "ibu" << true << true << "generic_name"
                                                     << "ibu";
    // Schedule and expiry-date filters apply at any length.
    QTest::newRow("a schedule, however short") << "drug_schedule"
                                               << "H" << true << true << "drug_schedule"
                                               << "H";
    QTest::newRow("an expiry date") << "expiry_date"
                                    << "2027-01-31" << true << true << "expiry_date"
                                    << "2027-01-31";
    // Clearing a field still waits for the pause, then removes the filter and reloads.
    QTest::newRow("clearing the name") << "product_name"
                                       << "" << true << true << "product_name"
                                       << "";
    // Blanks trim to empty, and the field is already empty, so nothing changes.
    QTest::newRow("blanks in an empty field ask nothing") << "generic_name"
                                                          << "   " << true << false << "generic_name"
                                                          << "";
    // The "all" key clears every filter at once and emits the reload without waiting.
    QTest::newRow("clear all, at once") << "all"
                                        << "" << false << true << "product_name"
                                        << "";
}

void TestStockDisplay::filters() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, waits);
    QFETCH(bool, reloads);
    QFETCH(QString, field);
    QFETCH(QString, sent);

    velmo::widgets::ListQueryController list(listQueryOptions());
    // The list options fix 100 rows a page and a 1000 ms pause before a change goes out.
    QCOMPARE(list.query().perPage, 100);
    QCOMPARE(list.debounceTimer()->interval(), 1000);
    // Setup applies "para" and flushes it, then setPage(2, 100) yields page 3, the state every row
    // starts from.
    list.applyFilter(QStringLiteral("para"), QStringLiteral("product_name"));
    list.flush();
    list.setPage(2, 100);
    QCOMPARE(list.query().page, 3);

    // The spy is attached after setup, so only the row's own change is counted.
    QSignalSpy asked(&list, &velmo::widgets::ListQueryController::reloadRequested);
    list.applyFilter(value, key);
    QCOMPARE(list.debounceTimer()->isActive(), waits);
    QCOMPARE(asked.size(), waits ? 0 : 1); // nothing goes out during the pause
    // flush ends the pause at once instead of waiting the 1000 ms.
    list.flush();
    QCOMPARE(asked.size(), reloads ? 1 : 0);
    // A reload goes back to page 1; otherwise page 3 from setup remains.
    QCOMPARE(list.query().page, reloads ? 1 : 3);
    QCOMPARE(list.query().filters.value(field).toString(), sent);
    // The filter is sent as a "filters[field]" query item only when its value is non-empty.
    QCOMPARE(list.query().toUrlQuery().hasQueryItem(QStringLiteral("filters[") + field + u']'),
             !sent.isEmpty());
}

void TestStockDisplay::pageFromAnswer() {
    const QJsonObject data = QJsonDocument::fromJson(R"({
        "data": [{"id": 3, "product_id": 5, "product_name": "Dolo 650", "current_quantity": "45",
                  "pack_size": 15, "expiry_date": "2027-03", "days_to_expire": 80}],
        "total": 31, "per_page": 100, "current_page": 1,
        "kpis": {"total_stock_worth": 12500.5, "potential_profit_margin": 3400, "near_expiry_worth": 220.25,
                 "low_stock_count": 4}
    })")
                                 .object();
    // current_quantity arrives as the string "45" and is read as a number. The unlisted
    // days_to_expire is kept in extra and written back by toJson.
    const Page page = Page::fromJson(data);
    QCOMPARE(page.rows.size(), 1);
    QCOMPARE(page.rows[0].current_quantity, 45.0);
    QCOMPARE(page.rows[0].extra.value("days_to_expire").toInt(), 80);
    QCOMPARE(page.rows[0].toJson().value("days_to_expire").toInt(), 80);
    QCOMPARE(page.total, 31);
    QCOMPARE(page.per_page, 100);
    QCOMPARE(page.kpis.total_stock_worth, 12500.5);
    QCOMPARE(page.kpis.near_expiry_worth, 220.25);
    QCOMPARE(page.kpis.low_stock_count, 4.0);
}

void TestStockDisplay::exportFileName() {
    // The name is "stock_report_", then the scope, then the ISO date with ".csv".
    QCOMPARE(stocklist::exportFileName("all", QDate(2026, 12, 5)),
             QStringLiteral("stock_report_all_2026-12-05.csv"));
    QCOMPARE(stocklist::exportFileName("expired", QDate(2026, 1, 31)),
             QStringLiteral("stock_report_expired_2026-01-31.csv"));
}

QTEST_GUILESS_MAIN(TestStockDisplay)
#include "tst_stockdisplay.moc"
