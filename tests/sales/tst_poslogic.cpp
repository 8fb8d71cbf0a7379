// Proves the counter's pure rules: scanner timing, quick-cash amounts, the payment checks, the sale
// payload the server receives, saved items read back as lines, and the clock-driven reminders.
#include "mockclock.h"
#include "salefixtures.h"
#include "sales/billingcalculatorservice.h"
#include "sales/checkout.h"
#include "sales/intervalreminder.h"
#include "sales/salepayload.h"
#include "sales/scanbuffer.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

using namespace velmo::sales;

class TestPosLogic : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row types a code in one burst with a fixed gap between keys. The rows pin the accepted
    // length at 8 to 15 digits, digits only, and a gap of at most 50 ms. An empty expected value
    // means enter() gives no code.
    void scanTiming_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<QString>("expected"); // empty: no scan

        // At 5 ms the keys arrive at 1000, 1005 … 1060, so every gap is far inside the limit and
        // the 13 digits come back whole.
        QTest::newRow("13 digits at 5 ms") << "8901234567897" << 5 << "8901234567897";
        QTest::newRow("13 digits at 20 ms") << "8901234567897" << 20 << "8901234567897";
        // Together with the 51 ms row below, this row shows the limit is inclusive: 50 ms still
        // counts as a scanner and 51 ms counts as a person.
        QTest::newRow("gap of exactly 50 ms") << "89012345" << 50 << "89012345";
        QTest::newRow("8 digits, the shortest") << "12345678" << 10 << "12345678";
        QTest::newRow("15 digits, the longest") << "123456789012345" << 10 << "123456789012345";
        // The 7-digit and 16-digit rows sit one step outside the accepted range on each side.
        QTest::newRow("7 digits do nothing") << "1234567" << 10 << "";
        QTest::newRow("16 digits do nothing") << "1234567890123456" << 10 << "";
        // A single letter among digits rejects the whole burst, even at scanner speed.
        QTest::newRow("letters do nothing") << "89012A4567897" << 10 << "";
        QTest::newRow("a person typing at 51 ms") << "8901234567897" << 51 << "";
        QTest::newRow("a person typing at 150 ms") << "8901234567897" << 150 << "";
    }

    // Timestamps are passed to feed() by the test, so every gap is exact and no real time passes.
    void scanTiming() {
        QFETCH(QString, keys);
        QFETCH(int, gapMs);
        QFETCH(QString, expected);
        ScanBuffer buffer;
        qint64 ms = 1000;
        for (const QChar c : keys) {
            buffer.feed(c, ms);
            ms += gapMs;
        }
        const auto code = buffer.enter();
        // value_or(QString()) turns "no code" into an empty string, so it compares equal to the
        // empty expected column.
        QCOMPARE(code.value_or(QString()), expected);
        // Checked on every row, accepted or rejected, so a failed scan never leaves digits behind
        // for the next one.
        QVERIFY(buffer.text().isEmpty()); // Enter always empties the buffer
    }

    // If the earlier "12" were kept, the result would be 15 digits, which is still inside the
    // accepted length. So this passes only because the 1600 ms pause before the burst drops the
    // slow keys, not because of a length check.
    void slowKeysStartANewBuffer() {
        // A person typed "12" a while ago; the scanner's burst that follows is still one clean code.
        ScanBuffer buffer;
        buffer.feed(u'1', 0);
        buffer.feed(u'2', 400);
        qint64 ms = 2000;
        for (const QChar c : QStringLiteral("8901234567897")) {
            buffer.feed(c, ms);
            ms += 8;
        }
        QCOMPARE(buffer.enter().value_or(QString()), QStringLiteral("8901234567897"));
    }

    // Each list starts with the payable itself, then rounder amounts above it. For example, 287
    // gives 290, 300 and 500, and 1234 gives 1240, 1250, 1300 and 1500. An amount that is already
    // round, like 500 or 2000, gives only itself.
    void quickCash_data() {
        QTest::addColumn<double>("payable");
        QTest::addColumn<QList<double>>("expected");
        QTest::newRow("287") << 287.0 << QList<double>{287, 290, 300, 500};
        QTest::newRow("500") << 500.0 << QList<double>{500};
        QTest::newRow("1234") << 1234.0 << QList<double>{1234, 1240, 1250, 1300, 1500};
        QTest::newRow("0: none") << 0.0 << QList<double>{};
        QTest::newRow("negative: none") << -5.0 << QList<double>{};
        // 99.5 is first raised to 100, so 100 appears once and is not followed by a separate 100
        // suggestion.
        QTest::newRow("99.5 rounds up first") << 99.5 << QList<double>{100, 500};
        // A tiny excess from floating-point arithmetic must not push the first suggestion up to
        // 288.
        QTest::newRow("float noise on 287") << 287.00000000001 << QList<double>{287, 290, 300, 500};
        QTest::newRow("2000") << 2000.0 << QList<double>{2000};
        QTest::newRow("2001") << 2001.0 << QList<double>{2001, 2010, 2050, 2100, 2500};
    }

    void quickCash() {
        QFETCH(double, payable);
        QFETCH(QList<double>, expected);
        // QList comparison checks order as well as values, so the suggestions must come back in
        // rising order.
        QCOMPARE(quickCashSuggestions(payable), expected);
    }

    // The enums are stored in int columns and cast back in paymentChecks. The paid column is what
    // amountPaid() reports for each case.
    void paymentChecks_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("cash");
        QTest::addColumn<double>("payable");
        QTest::addColumn<int>("check");
        QTest::addColumn<double>("paid");
        // With no mode the check fails even though the cash covers the bill, yet amountPaid still
        // reports the payable.
        QTest::newRow("no mode") << int(PaymentMode::None) << 500.0 << 287.0
                                 << int(PaymentCheck::MethodRequired) << 287.0;
        QTest::newRow("cash short") << int(PaymentMode::Cash) << 200.0 << 287.0
                                    << int(PaymentCheck::InsufficientCash) << 200.0;
        QTest::newRow("cash exact") << int(PaymentMode::Cash) << 287.0 << 287.0 << int(PaymentCheck::Ok)
                                    << 287.0;
        // With change due, amountPaid reports the cash handed over (500), not the 287 payable.
        QTest::newRow("cash with change")
            << int(PaymentMode::Cash) << 500.0 << 287.0 << int(PaymentCheck::Ok) << 500.0;
        // For UPI the cash field is ignored and the payable is what counts as paid.
        QTest::newRow("upi records the payable")
            << int(PaymentMode::Upi) << 0.0 << 287.0 << int(PaymentCheck::Ok) << 287.0;
        // A payable of 0 with 0 cash is accepted, so a bill fully covered by loyalty can be closed
        // in cash.
        QTest::newRow("loyalty covers the bill: cash 0 accepted")
            << int(PaymentMode::Cash) << 0.0 << 0.0 << int(PaymentCheck::Ok) << 0.0;
    }

    void paymentChecks() {
        QFETCH(int, mode);
        QFETCH(double, cash);
        QFETCH(double, payable);
        QFETCH(int, check);
        QFETCH(double, paid);
        QCOMPARE(int(checkPayment(PaymentMode(mode), cash, payable)), check);
        QCOMPARE(amountPaid(PaymentMode(mode), cash, payable), paid);
    }

    // Cash's previous mode is Upi and Upi's next is Cash, so the modes form a closed circle. The
    // wire text is matched after its surrounding spaces are removed.
    void paymentCircle() {
        QCOMPARE(previousPaymentMode(PaymentMode::Cash), PaymentMode::Upi); // ArrowLeft from cash
        QCOMPARE(nextPaymentMode(PaymentMode::Upi), PaymentMode::Cash);
        QCOMPARE(nextPaymentMode(PaymentMode::Cash), PaymentMode::Card);
        QCOMPARE(paymentModeFromWire(QStringLiteral(" UPI ")), PaymentMode::Upi);
    }

    // The generator hands out 42 and then 43. The invoice number takes the first call and the
    // token the second, and the token is padded to six digits.
    void newBillHeaderNumbers() {
        quint32 next = 42;
        const QJsonObject h = newBillHeader(QStringLiteral("2026-12-15"), 7, QStringLiteral("Karthik"),
                                            [&next] { return next++; });
        QCOMPARE(h.value(QStringLiteral("invoice_no")).toString(), QStringLiteral("INV42"));
        QCOMPARE(h.value(QStringLiteral("token_number")).toString(), QStringLiteral("000043"));
        QCOMPARE(h.value(QStringLiteral("invoice_type")).toString(), QStringLiteral("gst"));
        QCOMPARE(h.value(QStringLiteral("invoice_status")).toString(), QStringLiteral("pending"));
        QCOMPARE(tokenNumber(999999), QStringLiteral("999999"));
        // Token numbers wrap at 1,000,000, so 1000000 becomes 000000.
        QCOMPARE(tokenNumber(1000000), QStringLiteral("000000")); // always below 1,000,000
    }

    // The payload must carry the calculator's totals unchanged. Its line fields must come from the
    // same lines after the calculator has run.
    void payloadMatchesTheCalculator() {
        using fixtures::makeLine;
        QList<SaleLine> lines{
            makeLine({.quantity = 2, .sellingPrice = 50, .discountPercent = 10, .landedCost = 30}),
            makeLine({.selectedUnit = QStringLiteral("Tablet"), .quantity = 3, .sellingPrice = 50})};
        lines[0].stock_batch_id = 11;
        lines[1].stock_batch_id = 12;
        // Clearing these two fields checks that the payload sends "NONE" and "medicine" in place
        // of empty text.
        lines[1].drug_schedule.clear();
        lines[1].product_type.clear();
        const PaymentSummary totals = BillingCalculatorService::calculatePOSTableSubtotal(lines);
        QJsonObject header =
            newBillHeader(QStringLiteral("2026-12-15"), 7, QStringLiteral("K"), [] { return 5u; });
        // A customer_id of 0 in the header comes out as null in the payload (see below), so 0
        // stands for "no customer".
        header.insert(QStringLiteral("customer_id"), 0);

        // From the checks below, 3 shows up as each item's company_id, and 9 as both terminal_id
        // and counter_id.
        SaleContext context{3, 9, 0, 21, std::nullopt};
        // The last argument is true for a first save. The same call with false, further down,
        // leaves out loyalty_points_redeemed.
        const QJsonObject p = buildSalePayload(header, lines, totals, context, {10, 10}, true);

        QCOMPARE(p.value(QStringLiteral("terminal_id")).toInteger(), 9);
        QCOMPARE(p.value(QStringLiteral("counter_id")).toInteger(), 9); // always the terminal
        QVERIFY(p.value(QStringLiteral("shift_session_id")).isNull());  // no shift: null, not 0
        QVERIFY(p.value(QStringLiteral("customer_id")).isNull());
        QCOMPARE(p.value(QStringLiteral("subtotal")).toDouble(), totals.subtotal);
        QCOMPARE(p.value(QStringLiteral("round_off")).toDouble(), totals.round_off);
        QCOMPARE(p.value(QStringLiteral("cgst_amount")).toDouble(), totals.cgst_amount);
        // The net amount is the calculator's total less the 10 of loyalty.
        QCOMPARE(p.value(QStringLiteral("net_amount")).toDouble(), totals.total_amount - 10);
        QCOMPARE(p.value(QStringLiteral("loyalty_points_redeemed")).toDouble(), 10.0);
        // total_items counts lines (2), not units (2 + 3).
        QCOMPARE(p.value(QStringLiteral("total_items")).toInt(), 2);

        const QJsonArray items = p.value(QStringLiteral("items")).toArray();
        QCOMPARE(items.size(), 2);
        const QJsonObject first = items.at(0).toObject();
        QCOMPARE(first.value(QStringLiteral("total_base_units")).toDouble(), 20.0);
        QCOMPARE(first.value(QStringLiteral("sale_price")).toDouble(), lines[0].final_price);
        QCOMPARE(first.value(QStringLiteral("total")).toDouble(), lines[0].subtotal);
        QCOMPARE(first.value(QStringLiteral("company_id")).toInteger(), 3);
        QVERIFY(!first.contains(QStringLiteral("duration_days"))); // absent when not set
        const QJsonObject second = items.at(1).toObject();
        QCOMPARE(second.value(QStringLiteral("drug_schedule")).toString(), QStringLiteral("NONE"));
        QCOMPARE(second.value(QStringLiteral("product_type")).toString(), QStringLiteral("medicine"));
        QCOMPARE(second.value(QStringLiteral("sold_unit")).toString(), QStringLiteral("Tablet"));
        // The Tablet line sold 3 tablets, so its base units equal its quantity. The first line,
        // sold by its default unit, gives 20 base units for a quantity of 2.
        QCOMPARE(second.value(QStringLiteral("total_base_units")).toDouble(), 3.0);

        // An update keeps the loyalty the first save redeemed: it is not sent again.
        const QJsonObject update = buildSalePayload(header, lines, totals, context, {10, 10}, false);
        QVERIFY(!update.contains(QStringLiteral("loyalty_points_redeemed")));
    }

    // Totals, header, lines and context are otherwise empty. Taking 80 or 100 of loyalty from a
    // total of 50 would go negative, so net_amount is held at 0.
    void netAmountNeverBelowZero() {
        PaymentSummary totals;
        totals.total_amount = 50;
        const QJsonObject p = buildSalePayload({}, {}, totals, {}, {100, 80}, true);
        QCOMPARE(p.value(QStringLiteral("net_amount")).toDouble(), 0.0);
    }

    // The first item has the full saved form. The second has only a batch, a quantity nested under
    // "pivot" and a year-month expiry, to exercise the fallbacks.
    void savedItemsBecomeLines() {
        const QJsonArray items{
            QJsonObject{{QStringLiteral("id"), 501},
                        {QStringLiteral("stock_batch_id"), 11},
                        {QStringLiteral("product_id"), 1},
                        {QStringLiteral("expiry_date"), QStringLiteral("2027-08-31")},
                        {QStringLiteral("quantity"), QStringLiteral("2")},
                        {QStringLiteral("total_units"), 20},
                        {QStringLiteral("total_base_units"), 20},
                        {QStringLiteral("current_quantity"), 80},
                        {QStringLiteral("tax_percent"), 12},
                        {QStringLiteral("pack_type"), QStringLiteral("Strip")},
                        {QStringLiteral("base_unit"), QStringLiteral("Tablet")}},
            QJsonObject{{QStringLiteral("stock_batch_id"), 12},
                        {QStringLiteral("pivot"), QJsonObject{{QStringLiteral("quantity"), 4}}},
                        {QStringLiteral("expiry_date"), QStringLiteral("2027-01")}}};
        const QList<SaleLine> lines = linesFromSavedItems(items);
        QCOMPARE(lines.size(), 2);
        // A full ISO date "2027-08-31" becomes month/two-digit-year "08/27".
        QCOMPARE(lines[0].expiry_date, QStringLiteral("08/27"));
        // The quantity arrives as the string "2" and is read as the number 2.
        QCOMPARE(lines[0].quantity, 2.0);
        // Server field names are mapped onto line fields: total_base_units →
        // original_total_base_units, tax_percent → gst_percent and current_quantity →
        // max_quantity.
        QCOMPARE(lines[0].original_total_base_units, 20.0);
        QCOMPARE(lines[0].gst_percent, 12.0);
        QCOMPARE(lines[0].max_quantity, 80.0);
        // The allowed units are the pack type followed by the base unit.
        QCOMPARE(lines[0].allowed_units, (QStringList{QStringLiteral("Strip"), QStringLiteral("Tablet")}));
        // With no top-level quantity, the value under pivot is used.
        QCOMPARE(lines[1].quantity, 4.0);
        // A year-month expiry "2027-01" is also turned into "01/27".
        QCOMPARE(lines[1].expiry_date, QStringLiteral("01/27"));
        // With no current_quantity the line gets 99999 as its ceiling.
        QCOMPARE(lines[1].max_quantity, 99999.0);
    }

    // check() is called by hand after each clock step, so firing depends only on the mock clock.
    void pendingReminderEveryTwoHours() {
        velmo::test::MockClock clock;
        IntervalReminder reminder(&clock, 2 * 3600 * 1000, 60000);
        QSignalSpy due(&reminder, &IntervalReminder::due);
        reminder.start();
        clock.advanceSecs(2 * 3600 - 60);
        reminder.check();
        QCOMPARE(due.count(), 0);
        clock.advanceSecs(60);
        reminder.check();
        // It fires at exactly the 2-hour mark, after not firing one minute earlier.
        QCOMPARE(due.count(), 1); // first after 2 hours
        clock.advanceSecs(3600);
        reminder.check();
        // One hour after the first reminder nothing fires; the next one needs the full 2 hours
        // again.
        QCOMPARE(due.count(), 1);
        clock.advanceSecs(3600);
        reminder.check();
        QCOMPARE(due.count(), 2); // and every 2 hours after that
    }

    // Built with the extra true argument, this reminder needs strictly more than its interval,
    // unlike the pending reminder above, which fires at exactly its interval.
    void idleReminderAfterMoreThanAnHour() {
        velmo::test::MockClock clock;
        IntervalReminder idle(&clock, 3600 * 1000, 60000, true);
        QSignalSpy due(&idle, &IntervalReminder::due);
        idle.start();
        clock.advanceSecs(1800);
        // After reset the hour restarts. At the check below, 5400 s have passed since start() but
        // only 3600 s since the reset.
        idle.reset(); // a bill was saved: the hour counts from now
        clock.advanceSecs(3600);
        idle.check();
        QCOMPARE(due.count(), 0); // exactly one hour is not more than one hour
        clock.advanceSecs(60);
        idle.check();
        QCOMPARE(due.count(), 1);
        // After stop(), even two more hours and a check produce no further signal.
        idle.stop();
        clock.advanceSecs(7200);
        idle.check();
        QCOMPARE(due.count(), 1);
    }
};

// No widgets are used, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TestPosLogic)
#include "tst_poslogic.moc"
