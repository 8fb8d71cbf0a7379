// Properties every supplier bill keeps, over generated bills of every tax type with and without a
// bill discount: the lines add up to the bill to the paisa, each line's taxable value and taxes add
// up to its subtotal, the bill's discount and taxes add up to its total, the net is the next whole
// rupee, and a line's landed cost accounts for its cost.
//
// The landed cost of a base unit is rounded to the paisa, so landed cost × units can miss the line's
// cost by up to half a paisa a unit (504.00 over 7 units is 72.00 a unit, but 100.00 over 7 is
// 14.29, and 7 × 14.29 = 100.03). The line's cost is reconciled by costOfUnits: the cost of n of its
// units is the subtotal shared in proportion to the paisa, and all its units cost the subtotal
// exactly. Both are proved here.
#include "purchases/purchasecalculator.h"
#include "sales/taxrule.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>

using namespace velmo::purchases;
using velmo::sales::taxrule::toPaise;

Q_DECLARE_METATYPE(velmo::purchases::TaxType)

namespace {

constexpr int InvoicesPerRow = 150;

PurchaseLineInput randomLine(QRandomGenerator &rng) {
    static const double packSizes[] = {0, 1, 6, 10, 15, 30, 100};
    static const double gstRates[] = {0, 5, 12, 18, 28};
    PurchaseLineInput in;
    in.packType = QStringLiteral("STRIP");
    in.baseUnit = QStringLiteral("TABLET");
    in.selectedUnit = rng.bounded(3) == 0 ? in.baseUnit : in.packType;
    in.packSize = packSizes[rng.bounded(7)];
    in.quantity = rng.bounded(8) == 0 ? rng.bounded(1, 40) / 4.0 : rng.bounded(0, 500);
    in.freeQuantity = rng.bounded(3) == 0 ? rng.bounded(0, 20) : 0;
    in.purchasePrice = rng.bounded(0, 500000) / 100.0;
    in.discountPercent = rng.bounded(4) == 0 ? rng.bounded(0, 10001) / 100.0 : 0;
    in.gstPercent = gstRates[rng.bounded(5)];
    return in;
}

} // namespace

class PurchaseInvariantsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void invoices_data();
    void invoices();
};

void PurchaseInvariantsTest::invoices_data() {
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<TaxType>("taxType");
    QTest::addColumn<bool>("interState");
    QTest::addColumn<bool>("billDiscount");
    quint32 seed = 20250120;
    const std::pair<const char *, TaxType> types[] = {
        {"inclusive", TaxType::Inclusive}, {"exclusive", TaxType::Exclusive}, {"no tax", TaxType::NoTax}};
    for (const auto &[name, type] : types)
        for (bool inter : {false, true})
            for (bool discount : {false, true}) {
                const QByteArray row = QByteArray(name) + (inter ? " inter" : " intra") +
                                       (discount ? " with bill discount" : "");
                QTest::newRow(row.constData()) << seed++ << type << inter << discount;
            }
}

void PurchaseInvariantsTest::invoices() {
    QFETCH(quint32, seed);
    QFETCH(TaxType, taxType);
    QFETCH(bool, interState);
    QFETCH(bool, billDiscount);
    QRandomGenerator rng(seed);
    const PurchaseCalculator calculator(taxType, interState);
    for (int n = 0; n < InvoicesPerRow; ++n) {
        const QByteArray where = "seed " + QByteArray::number(seed) + ", invoice " + QByteArray::number(n);
        QList<PurchaseLineAmounts> lines;
        const int count = rng.bounded(1, 30);
        qint64 subtotals = 0, taxables = 0, cgst = 0, sgst = 0, igst = 0, discounts = 0;
        for (int i = 0; i < count; ++i) {
            const PurchaseLineAmounts a = calculator.lineAmounts(randomLine(rng));
            lines.append(a);
            const qint64 lineTotal = toPaise(a.split.taxable) + toPaise(a.split.cgst) +
                                     toPaise(a.split.sgst) + toPaise(a.split.igst);
            QVERIFY2(lineTotal == toPaise(a.subtotal), where.constData());
            QVERIFY2(toPaise(a.gross) - toPaise(a.discount) ==
                         (taxType == TaxType::Inclusive ? toPaise(a.subtotal) : toPaise(a.split.taxable)),
                     where.constData());
            if (interState)
                QVERIFY2(a.split.cgst == 0 && a.split.sgst == 0, where.constData());
            else
                QVERIFY2(a.split.cgst == a.split.sgst && a.split.igst == 0, where.constData());
            if (taxType == TaxType::NoTax)
                QVERIFY2(a.split.tax() == 0.0, where.constData());
            // The landed cost accounts for the line's cost: within half a paisa a unit, and all the
            // units together at exactly the subtotal.
            QVERIFY2(a.costOfUnits(a.totalUnits) == a.subtotal, where.constData());
            if (a.totalUnits > 0) {
                const double gap = std::fabs(a.landedCost * a.totalUnits - a.subtotal);
                QVERIFY2(gap <= 0.005 * a.totalUnits + 1e-6, where.constData());
                const double half = std::floor(a.totalUnits / 2);
                QVERIFY2(std::llabs(toPaise(a.costOfUnits(half)) +
                                    toPaise(a.costOfUnits(a.totalUnits - half)) - toPaise(a.subtotal)) <= 1,
                         where.constData());
            } else {
                QVERIFY2(a.landedCost == 0.0, where.constData());
            }
            subtotals += toPaise(a.subtotal);
            taxables += toPaise(a.split.taxable);
            cgst += toPaise(a.split.cgst);
            sgst += toPaise(a.split.sgst);
            igst += toPaise(a.split.igst);
            discounts += toPaise(a.discount);
        }
        const double percent = billDiscount ? rng.bounded(0, 2501) / 100.0 : 0.0;
        const PurchaseSummary s = calculator.summary(lines, percent);
        QVERIFY2(s.totalItems == count, where.constData());
        QVERIFY2(toPaise(s.total) == subtotals, where.constData());
        QVERIFY2(toPaise(s.productDiscountTotal) == discounts, where.constData());
        if (percent == 0.0) {
            QVERIFY2(toPaise(s.taxable) == taxables && toPaise(s.cgst) == cgst && toPaise(s.sgst) == sgst &&
                         toPaise(s.igst) == igst,
                     where.constData());
        }
        const qint64 afterDiscount = toPaise(s.taxable) + toPaise(s.cgst) + toPaise(s.sgst) + toPaise(s.igst);
        QVERIFY2(afterDiscount + toPaise(s.discount) == subtotals, where.constData());
        QVERIFY2(toPaise(s.netAmount) == afterDiscount + toPaise(s.roundOff), where.constData());
        QVERIFY2(toPaise(s.netAmount) % 100 == 0, where.constData());
        QVERIFY2(s.roundOff >= 0 && s.roundOff < 1.0, where.constData());
        // Each GST rate's row adds up as every line does.
        qint64 rows = 0;
        for (const auto &rate : s.rates) {
            QVERIFY2(toPaise(rate.split.taxable) + toPaise(rate.split.cgst) + toPaise(rate.split.sgst) +
                             toPaise(rate.split.igst) ==
                         toPaise(rate.split.amount),
                     where.constData());
            rows += toPaise(rate.split.amount);
        }
        QVERIFY2(rows == afterDiscount, where.constData());
    }
}

QTEST_APPLESS_MAIN(PurchaseInvariantsTest)
#include "tst_purchaseinvariants.moc"
