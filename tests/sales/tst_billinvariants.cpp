// Proves the properties every bill must keep, over many generated bills: whole-rupee totals, small
// round-offs, taxable value and taxes that add up to the paisa on every line, every rate and the bill
// (with and without a bill discount), equal halves, discounts that only lower, and empty lines that
// add nothing.
#include "salefixtures.h"
#include "sales/billingcalculatorservice.h"
#include "sales/taxrule.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>

using namespace velmo::sales;
using velmo::sales::fixtures::LineInput;
using velmo::sales::fixtures::makeLine;

Q_DECLARE_METATYPE(velmo::sales::TaxMode)
Q_DECLARE_METATYPE(velmo::sales::InvoiceType)

namespace {

constexpr int BillsPerRow = 1500;

// Paise, so generated prices are what a shop would type.
double rupees(QRandomGenerator &rng, int maxPaise) {
    return rng.bounded(1, maxPaise + 1) / 100.0;
}

SaleLine randomLine(QRandomGenerator &rng, bool withDiscounts) {
    static const double packSizes[] = {1, 2, 6, 10, 15, 30, 100};
    static const double gstRates[] = {0, 5, 12, 18, 28};
    static const char *packTypes[] = {"Strip", "Bottle", "Box", "Tube"};
    static const char *baseUnits[] = {"Tablet", "ML", "Capsule", "GM"};

    LineInput s;
    s.packType = QString::fromLatin1(packTypes[rng.bounded(4)]);
    s.baseUnit = QString::fromLatin1(baseUnits[rng.bounded(4)]);
    s.packSize = packSizes[rng.bounded(7)];
    s.purchasedUnit = rng.bounded(4) == 0 ? s.baseUnit : s.packType;
    s.selectedUnit = rng.bounded(2) == 0 ? s.baseUnit : s.packType;
    // One line in eight is empty; some quantities are fractional (loose syrup, half strips).
    const int q = rng.bounded(8);
    s.quantity = q == 0 ? 0 : (q == 1 ? rng.bounded(1, 40) / 4.0 : rng.bounded(1, 25));
    s.sellingPrice = rupees(rng, 250000);
    s.mrp = s.sellingPrice + (rng.bounded(3) == 0 ? rupees(rng, 2000) : 0);
    s.gstPercent = gstRates[rng.bounded(5)];
    s.discountPercent = withDiscounts && rng.bounded(2) == 0 ? rng.bounded(0, 10001) / 100.0 : 0;
    s.landedCost = rng.bounded(3) == 0 ? 0 : s.sellingPrice * rng.bounded(40, 95) / 100.0;
    s.purchasePrice = s.landedCost;
    return makeLine(s);
}

bool within(double a, double b, double tolerance) {
    return std::fabs(a - b) <= tolerance;
}

bool whole(double v) {
    return v == std::trunc(v);
}

using velmo::sales::taxrule::toPaise;

// Taxable value and taxes add up to the amount, to the paisa, and the two halves are equal.
bool addsUp(double amount, double taxable, double cgst, double sgst, double igst, double gst) {
    return toPaise(taxable) + toPaise(cgst) + toPaise(sgst) + toPaise(igst) == toPaise(amount) &&
           toPaise(cgst) + toPaise(sgst) + toPaise(igst) == toPaise(gst) && cgst == sgst;
}

} // namespace

class TestBillInvariants : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void generatedBills_data();
    void generatedBills();
};

void TestBillInvariants::generatedBills_data() {
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<TaxMode>("taxMode");
    QTest::addColumn<InvoiceType>("invoiceType");
    QTest::addColumn<bool>("withDiscounts");

    quint32 seed = 20240401;
    for (TaxMode mode : {TaxMode::Intra, TaxMode::Inter}) {
        for (InvoiceType type : {InvoiceType::Gst, InvoiceType::NonGst}) {
            for (bool discounts : {false, true}) {
                const QByteArray name = toWire(mode).toLatin1() + ' ' + toWire(type).toLatin1() +
                                        (discounts ? " with discounts" : " without discounts");
                QTest::newRow(name.constData()) << seed++ << mode << type << discounts;
            }
        }
    }
}

void TestBillInvariants::generatedBills() {
    QFETCH(quint32, seed);
    QFETCH(TaxMode, taxMode);
    QFETCH(InvoiceType, invoiceType);
    QFETCH(bool, withDiscounts);

    QRandomGenerator rng(seed);
    for (int n = 0; n < BillsPerRow; ++n) {
        QList<SaleLine> lines;
        const int count = rng.bounded(1, 30);
        for (int i = 0; i < count; ++i)
            lines.append(randomLine(rng, withDiscounts));

        const QByteArray whereText = "seed " + QByteArray::number(seed) + ", bill " + QByteArray::number(n);
        const char *where = whereText.constData();
        const PaymentSummary base =
            BillingCalculatorService::calculatePOSTableSubtotal(lines, taxMode, invoiceType);

        // The bill discount: none, flat up to the bill, or a percentage up to 100.
        double b = 0;
        if (withDiscounts) {
            const int kind = rng.bounded(3);
            if (kind == 1)
                b = rng.bounded(0, static_cast<int>(base.total * 100) + 2) / 100.0;
            else if (kind == 2)
                b = base.total * rng.bounded(0, 101) / 100.0;
        }
        const PaymentSummary fin = BillingCalculatorService::finalizePOSPaymentSummary(base, b);

        for (const PaymentSummary *s : {&base, &fin}) {
            QVERIFY2(whole(s->total_amount), where);
            // Halves go up: a bill ending in .50 gains 0.50, it never loses it.
            QVERIFY2(s->round_off > -0.5 && s->round_off <= 0.5, where);
            QVERIFY2(addsUp(s->subtotal, s->taxable_amount, s->cgst_amount, s->sgst_amount, s->igst_amount,
                            s->gst_amount),
                     where);
            QVERIFY2(toPaise(s->total_amount) - toPaise(s->round_off) == toPaise(s->subtotal), where);
            // The rows per GST rate add up to the bill, and each row adds up by itself.
            qint64 rowsAmount = 0, rowsTaxable = 0, rowsTax = 0;
            for (const auto &row : s->rate_totals) {
                QVERIFY2(addsUp(row.split.amount, row.split.taxable, row.split.cgst, row.split.sgst,
                                row.split.igst, row.split.tax()),
                         where);
                rowsAmount += toPaise(row.split.amount);
                rowsTaxable += toPaise(row.split.taxable);
                rowsTax += toPaise(row.split.tax());
            }
            QVERIFY2(rowsAmount == toPaise(s->subtotal), where);
            QVERIFY2(rowsTaxable == toPaise(s->taxable_amount) && rowsTax == toPaise(s->gst_amount), where);
            if (taxMode == TaxMode::Inter)
                QVERIFY2(s->cgst_amount == 0 && s->igst_amount == s->gst_amount, where);
            else
                QVERIFY2(s->igst_amount == 0, where);
            if (invoiceType == InvoiceType::NonGst)
                QVERIFY2(s->gst_amount == 0 && s->cgst_amount == 0 && s->igst_amount == 0, where);
            QVERIFY2(s->total_amount >= 0 && s->taxable_amount >= 0, where);
        }

        // A bill discount only ever lowers the bill.
        QVERIFY2(fin.taxable_amount <= base.taxable_amount, where);
        QVERIFY2(fin.gst_amount <= base.gst_amount, where);
        QVERIFY2(fin.cgst_amount <= base.cgst_amount, where);
        QVERIFY2(fin.igst_amount <= base.igst_amount, where);
        QVERIFY2(fin.total_amount <= base.total_amount, where);
        QVERIFY2(fin.total == base.total && fin.total_items == base.total_items, where);
        // The whole bill discount comes off the profit (rounded to the paisa).
        QVERIFY2(within(fin.total_profit, base.total_profit - fin.discount, 0.005 + 1e-9), where);
        QVERIFY2(fin.discount <= base.total, where);
        // What the bill discount leaves is exactly what the taxable value and taxes add up to.
        if (base.total > 0)
            QVERIFY2(toPaise(fin.subtotal) == toPaise(base.total) - toPaise(fin.discount), where);

        // Each line: its taxable value and taxes add up to its amount.
        double units = 0;
        for (const SaleLine &l : lines) {
            QVERIFY2(addsUp(l.subtotal, l.taxable_amount, l.cgst_amount, l.sgst_amount, l.igst_amount,
                            l.gst_amount),
                     where);
            QVERIFY2(l.subtotal >= 0 && l.discount_amount >= 0, where);
            units += l.total_units;
        }
        QVERIFY2(within(base.total_quantity, units, 1e-9), where);

        // An empty line anywhere adds nothing but a line count.
        QList<SaleLine> withEmpty = lines;
        SaleLine empty = randomLine(rng, withDiscounts);
        empty.quantity = 0;
        withEmpty.insert(rng.bounded(static_cast<int>(withEmpty.size()) + 1), empty);
        PaymentSummary again =
            BillingCalculatorService::calculatePOSTableSubtotal(withEmpty, taxMode, invoiceType);
        QVERIFY2(again.total_items == base.total_items + 1, where);
        again.total_items = base.total_items;
        QVERIFY2(again == base, where);
    }
}

QTEST_GUILESS_MAIN(TestBillInvariants)
#include "tst_billinvariants.moc"
