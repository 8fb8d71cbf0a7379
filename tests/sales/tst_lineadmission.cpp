// Proves which units a bill line may be sold in and which it starts in (the pack, never loose when
// the product forbids it), and when a batch counts as expired, for strips, bottles, tubes and
// loose-only items.
#include "mockclock.h"
#include "sales/lineadmission.h"

#include <QtTest>

using namespace velmo::sales;

// Lets rows carry a three-way loose-sale flag: true, false, or empty when neither batch nor
// product says.
Q_DECLARE_METATYPE(std::optional<bool>)

class TestLineAdmission : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the pack type, the base unit, the units the product lists and its loose-sale
    // flag, followed by the allowed units and the starting unit that saleUnits must return.
    void units_data() {
        QTest::addColumn<QString>("packType");
        QTest::addColumn<QString>("baseUnit");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<std::optional<bool>>("loose");
        QTest::addColumn<QStringList>("allowed");
        QTest::addColumn<QString>("selected");
        const QStringList none;
        // Loose sale is allowed, so both units are offered, and the line still starts in the pack.
        QTest::newRow("strip of tablets, loose allowed: starts as a strip")
            << "STRIP"
            << "TABLET" << QStringList{"TABLET", "STRIP"} << std::optional<bool>(true)
            << QStringList{"TABLET", "STRIP"} << "STRIP";
        // With no unit list, the allowed list is built from the pack and the base unit, pack
        // first.
        QTest::newRow("strip without a unit list")
            << "STRIP"
            << "TABLET" << none << std::optional<bool>(true) << QStringList{"STRIP", "TABLET"} << "STRIP";
        // Loose sale is forbidden, so the base unit is removed even though the product lists it.
        QTest::newRow("syrup bottle, no sale by the millilitre")
            << "BOTTLE"
            << "ML" << QStringList{"ML", "BOTTLE"} << std::optional<bool>(false) << QStringList{"BOTTLE"}
            << "BOTTLE";
        QTest::newRow("tube of ointment, no sale by the gram")
            << "TUBE"
            << "GM" << QStringList{"GM", "TUBE"} << std::optional<bool>(false) << QStringList{"TUBE"}
            << "TUBE";
        // A list naming only the base unit still yields the pack when loose sale is forbidden, so
        // the line is never left with no unit.
        QTest::newRow("bottle whose list names only the loose unit")
            << "BOTTLE"
            << "ML" << QStringList{"ML"} << std::optional<bool>(false) << QStringList{"BOTTLE"} << "BOTTLE";
        // When the pack and the base unit are the same, the unit appears once.
        QTest::newRow("loose-only item: pack and unit are one")
            << "PIECE"
            << "PIECE" << QStringList{"PIECE"} << std::optional<bool>(false) << QStringList{"PIECE"}
            << "PIECE";
        // Without a pack type the base unit is the only choice, and the line starts in it.
        QTest::newRow("loose-only item without a pack type")
            << ""
            << "TABLET" << none << std::optional<bool>(true) << QStringList{"TABLET"} << "TABLET";
        // With no flag, the built list is kept, in the case the product gave.
        QTest::newRow("product silent about loose sale keeps its list")
            << "Strip"
            << "Tablet" << none << std::optional<bool>() << QStringList{"Strip", "Tablet"} << "Strip";
        // Matching ignores case and surrounding blanks, and the results are spelled as in the
        // product's own list.
        QTest::newRow("units compared without case or blanks")
            << "bottle"
            << "ml" << QStringList{"ML ", "BOTTLE"} << std::optional<bool>(false) << QStringList{"BOTTLE"}
            << "BOTTLE";
    }

    // Beyond the exact lists, every row must start in a unit that is in its own allowed list.
    void units() {
        QFETCH(QString, packType);
        QFETCH(QString, baseUnit);
        QFETCH(QStringList, listed);
        QFETCH(std::optional<bool>, loose);
        QFETCH(QStringList, allowed);
        QFETCH(QString, selected);
        const admission::SaleUnits units = admission::saleUnits(packType, baseUnit, listed, loose);
        QCOMPARE(units.allowed, allowed);
        QCOMPARE(units.selected, selected);
        QVERIFY(units.allowed.contains(units.selected));
    }

    // The batch's own flag is read first, then the flag on its nested product. Booleans, numbers
    // and numeric strings are all accepted.
    void looseFlagFromBatchOrProduct_data() {
        QTest::addColumn<QJsonObject>("batch");
        QTest::addColumn<std::optional<bool>>("flag");
        QTest::newRow("batch says no")
            << QJsonObject{{"allow_base_unit_sale", false}} << std::optional<bool>(false);
        QTest::newRow("batch says 1")
            << QJsonObject{{"allow_base_unit_sale", 1}} << std::optional<bool>(true);
        QTest::newRow("product says \"0\"")
            << QJsonObject{{"product", QJsonObject{{"allow_base_unit_sale", "0"}}}}
            << std::optional<bool>(false);
        // With neither flag present the result is empty, not false.
        QTest::newRow("nobody says") << QJsonObject{} << std::optional<bool>();
    }

    void looseFlagFromBatchOrProduct() {
        QFETCH(QJsonObject, batch);
        QFETCH(std::optional<bool>, flag);
        QCOMPARE(admission::allowBaseUnitSale(batch), flag);
    }

    // Each row is an expiry string and whether it counts as expired at the mocked clock's time.
    void expired_data() {
        QTest::addColumn<QString>("expiry");
        QTest::addColumn<bool>("expired");
        // The clock stands at 2026-12-15 10:00 UTC.
        QTest::newRow("six months ago") << "2026-06-30" << true;
        QTest::newRow("yesterday") << "2026-12-14" << true;
        // A batch expiring on the clock's own day already counts as expired.
        QTest::newRow("today") << "2026-12-15" << true;
        QTest::newRow("tomorrow") << "2026-12-16" << false;
        // The month/year form is sellable until the end of that month, so the current month still
        // passes.
        QTest::newRow("bill form, this month: sold to its last day") << "12/26" << false;
        QTest::newRow("bill form, last month") << "11/26" << true;
        // A full timestamp is read as well as a plain date.
        QTest::newRow("timestamp") << "2026-05-31T00:00:00.000000Z" << true;
        QTest::newRow("three years out") << "2029-12-31" << false;
        // An empty or unreadable expiry is treated as not expired rather than refused.
        QTest::newRow("no expiry") << "" << false;
        QTest::newRow("unreadable") << "soon" << false;
    }

    void expired() {
        QFETCH(QString, expiry);
        QFETCH(bool, expired);
        // The mock clock fixes the current time, so the rows do not depend on when the tests run.
        const velmo::test::MockClock clock;
        QCOMPARE(admission::isExpired(expiry, clock.nowMs()), expired);
    }

    // The refusal rewrites the ISO date in day/month/year order inside the message.
    void refusalNamesTheExpiry() {
        const QString text = admission::expiredRefusal(QStringLiteral("Benadryl Syrup"),
                                                       QStringLiteral("BN24F"), QStringLiteral("2026-06-30"));
        QCOMPARE(
            text,
            QStringLiteral(
                "Batch BN24F of Benadryl Syrup expired on 30/06/2026. Expired medicine cannot be sold."));
        // A month/year expiry is shown as the last day of that month.
        QVERIFY(admission::expiredRefusal(QStringLiteral("X"), QStringLiteral("B1"), QStringLiteral("05/26"))
                    .contains(QStringLiteral("31/05/2026")));
    }
};

// Runs the admission tests with no GUI. The moc include serves the Q_OBJECT class declared in this
// file.
QTEST_GUILESS_MAIN(TestLineAdmission)
#include "tst_lineadmission.moc"
