// Proves the first-expiry-first-out order in which batches are offered, the FIFO mark and the
// expiry priority bands, against a clock the test sets.
#include "inventory/batchpicking.h"
#include "mockclock.h"

#include <QtTest>

using namespace velmo::inventory;
using namespace velmo::inventory::batchpicking;
using velmo::test::MockClock;

// Registers ExpiryPriority and std::optional<qint64> with the meta-type system, so bands_data can
// use them as QTest columns and bands can read them back with QFETCH.
Q_DECLARE_METATYPE(velmo::inventory::ExpiryPriority)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// 2026-12-15 10:00 UTC.
const MockClock testClock;

// Takes the clock's date, moves it n days and returns it as an ISO date string, dropping the time
// of day; negative n gives past dates. For example, inDays(10) from 2026-12-15 gives "2026-12-25".
QString inDays(int days) {
    return testClock.now().date().addDays(days).toString(Qt::ISODate);
}

// Fills in only id, expiry and quantity. Quantity defaults to 10, so a batch is sellable unless a
// test passes zero or a negative amount.
StockBatch batch(qint64 id, const QString &expiry, double qty = 10) {
    StockBatch b;
    b.id = id;
    b.expiry_date = expiry;
    b.current_quantity = qty;
    return b;
}

// Reduces the offered batches to their ids in offered order, so one QCOMPARE checks the whole
// sequence.
QList<qint64> ids(const QList<OfferedBatch> &offered) {
    QList<qint64> out;
    for (const OfferedBatch &o : offered)
        out.append(o.batch.id);
    return out;
}

} // namespace

class TestBatchPicking : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parsesExpiry_data();
    void parsesExpiry();
    void bands_data();
    void bands();
    void earliestFirstAndFifo();
    void expiredGoLastAndAreMarked();
    void noExpiryGoesLast();
    void emptyBatchesAreNotOffered();
    void nearExpiryForTransfer();
};

// A year-month expiry reads as the first of that month, and full dates or timestamps reduce to
// their date, even with a leading space. Empty text, a slash form and month 13 give no date.
void TestBatchPicking::parsesExpiry_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");

    QTest::newRow("month") << "2027-03" << QDate(2027, 3, 1);
    QTest::newRow("date") << "2027-03-31" << QDate(2027, 3, 31);
    QTest::newRow("timestamp") << "2027-03-31T00:00:00.000000Z" << QDate(2027, 3, 31);
    QTest::newRow("date and time") << " 2027-03-31 18:30:00" << QDate(2027, 3, 31);
    QTest::newRow("empty") << "" << QDate();
    QTest::newRow("not a date") << "03/27" << QDate();
    QTest::newRow("bad month") << "2027-13" << QDate();
}

void TestBatchPicking::parsesExpiry() {
    QFETCH(QString, text);
    QFETCH(QDate, date);
    const auto parsed = parseExpiry(text);
    // value_or(QDate()) turns a missing result into a null QDate, so the rows that cannot be
    // parsed compare equal to their expected QDate().
    QCOMPARE(parsed.value_or(QDate()), date);
}

void TestBatchPicking::bands_data() {
    QTest::addColumn<QString>("expiry");
    QTest::addColumn<std::optional<qint64>>("days");
    QTest::addColumn<ExpiryPriority>("priority");

    // Now is 10:00, so a date n days ahead is n days away once rounded up.
    QTest::newRow("10 days") << inDays(10) << std::optional<qint64>(10) << ExpiryPriority::Critical;
    // The rows come in pairs on each side of a threshold (29/30, 59/60, 179/180, 364/365). They
    // pin Critical below 30 days, High below 60, Medium below 180, Normal below 365 and Low from
    // 365.
    QTest::newRow("29 days") << inDays(29) << std::optional<qint64>(29) << ExpiryPriority::Critical;
    QTest::newRow("30 days") << inDays(30) << std::optional<qint64>(30) << ExpiryPriority::High;
    QTest::newRow("59 days") << inDays(59) << std::optional<qint64>(59) << ExpiryPriority::High;
    QTest::newRow("60 days") << inDays(60) << std::optional<qint64>(60) << ExpiryPriority::Medium;
    QTest::newRow("179 days") << inDays(179) << std::optional<qint64>(179) << ExpiryPriority::Medium;
    QTest::newRow("180 days") << inDays(180) << std::optional<qint64>(180) << ExpiryPriority::Normal;
    QTest::newRow("364 days") << inDays(364) << std::optional<qint64>(364) << ExpiryPriority::Normal;
    QTest::newRow("365 days") << inDays(365) << std::optional<qint64>(365) << ExpiryPriority::Low;
    QTest::newRow("400 days") << inDays(400) << std::optional<qint64>(400) << ExpiryPriority::Low;
    // Zero and negative day counts are valid results and both fall in Critical.
    QTest::newRow("today") << inDays(0) << std::optional<qint64>(0) << ExpiryPriority::Critical;
    QTest::newRow("expired") << inDays(-5) << std::optional<qint64>(-5) << ExpiryPriority::Critical;
    // "2027-02" reads as 2027-02-01. Counted from 2026-12-15 10:00 that is 47 days 14 hours, which
    // rounds up to 48 and lands in High.
    QTest::newRow("month of expiry") << QStringLiteral("2027-02") << std::optional<qint64>(48)
                                     << ExpiryPriority::High;
    // No expiry gives no day count and lands in Low, the same band as far-off stock.
    QTest::newRow("no expiry") << QString() << std::optional<qint64>() << ExpiryPriority::Low;
}

void TestBatchPicking::bands() {
    QFETCH(QString, expiry);
    QFETCH(std::optional<qint64>, days);
    QFETCH(ExpiryPriority, priority);
    // daysToExpire takes the instant in milliseconds since the epoch, so the expected counts
    // depend on the clock's 10:00 time of day.
    QCOMPARE(daysToExpire(expiry, testClock.nowMs()), days);
    QCOMPARE(priorityFor(days), priority);
}

void TestBatchPicking::earliestFirstAndFifo() {
    const QList<OfferedBatch> offered =
        offerForSale({batch(1, inDays(400)), batch(2, inDays(10))}, testClock.nowMs());
    // The input lists the later batch first, so this shows that offerForSale sorts rather than
    // keeping input order.
    QCOMPARE(ids(offered), (QList<qint64>{2, 1}));
    QVERIFY(offered[0].is_fifo_priority);
    QCOMPARE(offered[0].priority, ExpiryPriority::Critical);
    QCOMPARE(toText(offered[0].priority), QStringLiteral("CRITICAL"));
    // expiryText is "Exp: " followed by the expiry date.
    QCOMPARE(offered[0].expiryText, QStringLiteral("Exp: ") + inDays(10));
    QVERIFY(!offered[1].is_fifo_priority);
    QCOMPARE(toText(offered[1].priority), QStringLiteral("LOW"));
}

// Expired medicine must not be sold: it follows every batch in date (earliest first among
// themselves), is marked, and is never the FIFO pick; the earliest batch in date is.
void TestBatchPicking::expiredGoLastAndAreMarked() {
    const QList<OfferedBatch> offered =
        offerForSale({batch(1, inDays(40)), batch(2, inDays(-3)), batch(3, inDays(200)),
                      batch(4, inDays(-180)), batch(5, inDays(0))},
                     testClock.nowMs());
    // Batches 1 (40 days) and 3 (200 days) are in date and lead. The expired ones follow earliest
    // first: 4 (-180), 2 (-3), then 5 (0). So stock that expires today counts as expired.
    QCOMPARE(ids(offered), (QList<qint64>{1, 3, 4, 2, 5}));
    QVERIFY(offered[0].is_fifo_priority);
    QVERIFY(!offered[0].expired && !offered[1].expired);
    for (int i = 1; i < offered.size(); ++i)
        QVERIFY(!offered[i].is_fifo_priority);
    // From index 2 on every batch must be expired; on failure its expiry date is printed.
    for (int i = 2; i < offered.size(); ++i)
        QVERIFY2(offered[i].expired, qPrintable(offered[i].batch.expiry_date));
    // Only expired stock: offered in expiry order, none of it the FIFO pick.
    const QList<OfferedBatch> stale =
        offerForSale({batch(6, inDays(-1)), batch(7, inDays(-30))}, testClock.nowMs());
    // Batch 7 (-30 days) comes before 6 (-1 day), so expiry order holds even when nothing is in
    // date.
    QCOMPARE(ids(stale), (QList<qint64>{7, 6}));
    QVERIFY(!stale[0].is_fifo_priority && !stale[1].is_fifo_priority);
}

void TestBatchPicking::noExpiryGoesLast() {
    // Mixes a year-month, full dates, an empty expiry and unreadable text to show where each
    // sorts.
    const QList<OfferedBatch> offered = orderByExpiry(
        {batch(1, QString()), batch(2, QStringLiteral("2027-06")), batch(3, QStringLiteral("2027-05-31")),
         batch(4, QStringLiteral("junk")), batch(5, QStringLiteral("2027-06-01"))},
        testClock.nowMs());
    // 2027-05-31 leads. "2027-06" reads as 2027-06-01 and ties with batch 5, keeping 2 before 5.
    // The empty and the unreadable expiries go last in input order (1, then 4).
    QCOMPARE(ids(offered), (QList<qint64>{3, 2, 5, 1, 4})); // equal dates keep their order
    QVERIFY(offered[0].is_fifo_priority);
    // Index 3 is batch 1, whose expiry is empty: it has no day count and an empty expiry text.
    QVERIFY(!offered[3].days_to_expire.has_value());
    QVERIFY(offered[3].expiryText.isEmpty());
    // The text shows the parsed date, so batch 2's "2027-06" is displayed as 2027-06-01.
    QCOMPARE(offered[1].expiryText, QStringLiteral("Exp: 2027-06-01"));
}

void TestBatchPicking::emptyBatchesAreNotOffered() {
    // Batches with quantity 0 and -2 are dropped, and the FIFO mark passes to the one left.
    const QList<OfferedBatch> offered = offerForSale(
        {batch(1, inDays(5), 0), batch(2, inDays(50), -2), batch(3, inDays(90), 1)}, testClock.nowMs());
    QCOMPARE(ids(offered), QList<qint64>{3});
    QVERIFY(offered[0].is_fifo_priority); // the earliest batch that can be sold
    QVERIFY(offerForSale({}, testClock.nowMs()).isEmpty());
}

void TestBatchPicking::nearExpiryForTransfer() {
    // 89 days counts as near expiry and 90 does not, so the cutoff is below 90 days. Expired stock
    // counts, while a batch without an expiry never does.
    QVERIFY(isNearExpiryForTransfer(daysToExpire(inDays(89), testClock.nowMs())));
    QVERIFY(!isNearExpiryForTransfer(daysToExpire(inDays(90), testClock.nowMs())));
    QVERIFY(isNearExpiryForTransfer(daysToExpire(inDays(-1), testClock.nowMs())));
    QVERIFY(!isNearExpiryForTransfer(std::nullopt));
}

QTEST_GUILESS_MAIN(TestBatchPicking)
#include "tst_batchpicking.moc"
