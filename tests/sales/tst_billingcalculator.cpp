// Proves the counter and wholesale arithmetic to the paisa on the cases a pharmacy meets daily.
#include "salefixtures.h"
#include "sales/billingcalculatorservice.h"
#include "sales/taxrule.h"

#include <QJsonDocument>
#include <QtTest>

using namespace velmo::sales;
using velmo::sales::fixtures::LineInput;
using velmo::sales::fixtures::makeLine;

// Drives BillingCalculatorService and the taxrule helpers through data-driven Qt Test rows, and
// compares each rupee figure as six-decimal text. Most cases build lines with makeLine and pass
// them to calculatePOSTableSubtotal or calculateWholesaleTableSubtotal. These write each line's
// computed fields back into the list and return a PaymentSummary. Some cases then hand that
// summary to finalizePOSPaymentSummary to apply a bill discount. The taxrule cases pin the
// rounding the service relies on, and the last cases check SaleLine and PaymentSummary JSON. The
// metatype registrations let these types travel through addColumn and QFETCH.
Q_DECLARE_METATYPE(velmo::sales::SaleLine)
Q_DECLARE_METATYPE(velmo::sales::TaxMode)
Q_DECLARE_METATYPE(velmo::sales::InvoiceType)

// Money is compared to six decimals: an exact figure to the paisa, with a readable failure message.
#define COMPARE_RUPEES(actual, expected)                                                                     \
    QCOMPARE(QString::number((actual), 'f', 6), QString::number((expected), 'f', 6))

namespace {

// Expected computed fields of one line and the bill around it.
struct Expect {
    // Price per selected unit after unit conversion, before any line discount; compared with
    // SaleLine::unit_price.
    double unitPrice;
    // Quantity in base units, e.g. two strips of ten give 20; compared exactly with QCOMPARE, not
    // as rupees.
    double totalUnits;
    // Line discount for the whole quantity: two strips at 5.00 off each give 10.00.
    double discountAmount;
    // Price per selected unit after the line discount, e.g. 50.00 less 10 % is 45.00.
    double finalPrice;
    double taxable;
    // Whole tax on the line: CGST plus SGST intra-state, or IGST alone inter-state.
    double gst;
    double cgst;
    double sgst;
    double igst;
    // Amount paid for the line, tax included: final price times quantity in selected units.
    double subtotal;
    // Taxable value less cost, e.g. 13.40 less three tablets at 3.00 each gives 4.40; a line with
    // no cost keeps its whole taxable value.
    double profit;
    // Subtotal rounded to whole rupees, with halves going up.
    double totalAmount;
    // Rounded total less subtotal, e.g. 50 − 49.95 = 0.05 or 5 − 5.25 = −0.25.
    double roundOff;
};

} // namespace

// Registered after the struct so a whole Expect can travel in one data column.
Q_DECLARE_METATYPE(Expect)

class TestBillingCalculator : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each *_data slot builds rows that Qt Test feeds one at a time to the slot of the same name
    // without the suffix.
    void singleLine_data();
    void singleLine();
    void taxRule_data();
    void taxRule();
    void shareOut_data();
    void shareOut();
    void billDiscountSharedOverRates();
    void normalizePriceByUnit_data();
    void normalizePriceByUnit();
    void unitPriceFallsBackToMrp();
    void displayUnits();
    void billDiscountSpreadsOverTaxAndTaxable();
    void hundredPercentBillDiscount();
    void emptyBill();
    void billDiscountIsCappedAndNeverNegative();
    void finalizeWithoutDiscountKeepsLineTotals();
    void halvesDriveTheBillTotal();
    void wholesale_data();
    void wholesale();
    void wholesaleBillDiscount();
    void saleLineJsonRoundTrip();
    void saleLineReadsLenientWireValues();
    void paymentSummaryJson();
};

// Each row bills one SaleLine alone with no bill discount, so the line figures and the summary
// figures are the same numbers, and e holds both.
void TestBillingCalculator::singleLine_data() {
    QTest::addColumn<SaleLine>("line");
    QTest::addColumn<TaxMode>("taxMode");
    QTest::addColumn<InvoiceType>("invoiceType");
    QTest::addColumn<Expect>("e");

    // Three tablets from a strip of 10 at 50.00: the tax in 15.00 is 1.607…, each half 0.80; the
    // taxable value takes the odd paisa (13.40), so 13.40 + 0.80 + 0.80 is the 15.00 paid.
    QTest::newRow("three tablets from a strip")
        << makeLine({.selectedUnit = "Tablet", .quantity = 3, .sellingPrice = 50, .landedCost = 30})
        << TaxMode::Intra << InvoiceType::Gst
        << Expect{5.00, 3, 0, 5.00, 13.40, 1.60, 0.80, 0.80, 0, 15.00, 4.40, 15, 0.00};

    // Inter-state the whole tax is rounded once: 1.61, and the taxable value is what is left.
    QTest::newRow("three tablets from a strip, inter-state")
        << makeLine({.selectedUnit = "Tablet", .quantity = 3, .sellingPrice = 50, .landedCost = 30})
        << TaxMode::Inter << InvoiceType::Gst
        << Expect{5.00, 3, 0, 5.00, 13.39, 1.61, 0, 0, 1.61, 15.00, 4.39, 15, 0.00};

    // MRP 55.50, 10 % off, 12 %: 49.95 paid; tax 5.351…, halves 2.68, taxable 44.59.
    QTest::newRow("55.50 less 10 % at 12 %")
        << makeLine({.packSize = 1, .quantity = 1, .sellingPrice = 55.5, .discountPercent = 10})
        << TaxMode::Intra << InvoiceType::Gst
        << Expect{55.50, 1, 5.55, 49.95, 44.59, 5.36, 2.68, 2.68, 0, 49.95, 44.59, 50, 0.05};

    // Two strips of ten at 50.00 less 10 % cost 45.00 a strip, 90.00 in all. The tax is 90 ×
    // 12/112 = 9.642…, each half 4.82, taxable 80.36, and profit is 80.36 − 60.00 = 20.36.
    QTest::newRow("two strips, 10 % line discount")
        << makeLine({.quantity = 2, .sellingPrice = 50, .discountPercent = 10, .landedCost = 30})
        << TaxMode::Intra << InvoiceType::Gst
        << Expect{50.00, 20, 10.00, 45.00, 80.36, 9.64, 4.82, 4.82, 0, 90.00, 20.36, 90, 0.00};

    // An amount that divides exactly: 112 × 12/112 is 12.00 of tax, so no paisa has to move
    // between the parts.
    QTest::newRow("112.00 at 12 % intra-state")
        << makeLine({.packSize = 1, .quantity = 1, .sellingPrice = 112}) << TaxMode::Intra << InvoiceType::Gst
        << Expect{112, 1, 0, 112, 100.00, 12.00, 6.00, 6.00, 0, 112, 100.00, 112, 0};

    // The same sale inter-state puts the whole 12.00 into IGST, and CGST and SGST stay zero.
    QTest::newRow("112.00 at 12 % inter-state")
        << makeLine({.packSize = 1, .quantity = 1, .sellingPrice = 112}) << TaxMode::Inter << InvoiceType::Gst
        << Expect{112, 1, 0, 112, 100.00, 12.00, 0, 0, 12.00, 112, 100.00, 112, 0};

    // The tax is 99.50 × 12/112 = 10.660…, each half 5.33, and the taxable value is 88.84. The
    // bill sits on the half rupee, so it rounds up to 100 with a round-off of 0.50.
    QTest::newRow("99.50 rounds half up")
        << makeLine({.packSize = 1, .quantity = 1, .sellingPrice = 99.5, .gstPercent = 12}) << TaxMode::Intra
        << InvoiceType::Gst << Expect{99.5, 1, 0, 99.5, 88.84, 10.66, 5.33, 5.33, 0, 99.50, 88.84, 100, 0.50};

    // NonGst takes no tax even though the line carries 12 %. The whole 99.50 is taxable value and
    // profit, and rounding to 100 still applies.
    QTest::newRow("99.50 bill of supply")
        << makeLine({.packSize = 1, .quantity = 1, .sellingPrice = 99.5, .gstPercent = 12}) << TaxMode::Intra
        << InvoiceType::NonGst << Expect{99.5, 1, 0, 99.5, 99.50, 0, 0, 0, 0, 99.50, 99.50, 100, 0.50};

    // In Inter mode a NonGst bill also puts nothing into IGST.
    QTest::newRow("bill of supply inter-state has no IGST")
        << makeLine({.packSize = 1, .quantity = 2, .sellingPrice = 56, .gstPercent = 12}) << TaxMode::Inter
        << InvoiceType::NonGst << Expect{56, 2, 0, 56, 112.00, 0, 0, 0, 0, 112.00, 112.00, 112, 0};

    // Each half of the 0.25 of tax is 0.125 and rounds away from zero; the taxable value gives up
    // the paisa the halves took, so the line still adds up to 5.25.
    QTest::newRow("half paisa per half rounds away from zero")
        << makeLine({.packSize = 1, .quantity = 1, .sellingPrice = 5.25, .gstPercent = 5}) << TaxMode::Intra
        << InvoiceType::Gst << Expect{5.25, 1, 0, 5.25, 4.99, 0.26, 0.13, 0.13, 0, 5.25, 4.99, 5, -0.25};

    // 5.80 + 0.35 + 0.35 is 6.50, but the binary sum is 6.4999...; the bill must still round up.
    QTest::newRow("parts adding to a half rupee round up")
        << makeLine({.packSize = 1, .quantity = 1, .sellingPrice = 6.50, .gstPercent = 12}) << TaxMode::Intra
        << InvoiceType::Gst << Expect{6.5, 1, 0, 6.5, 5.80, 0.70, 0.35, 0.35, 0, 6.50, 5.80, 7, 0.50};

    // Zero quantity zeroes every amount, including the discount and the unit count, yet the unit
    // price is still worked out as 50.
    QTest::newRow("zero quantity contributes nothing")
        << makeLine({.quantity = 0, .sellingPrice = 50, .discountPercent = 10, .landedCost = 30})
        << TaxMode::Intra << InvoiceType::Gst << Expect{50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

    // The discount percent is capped at 100, so the discount is the full 50.00 and the price is 0.
    // The strip still counts as ten base units.
    QTest::newRow("a 150 % line discount is priced as 100 %")
        << makeLine({.quantity = 1, .sellingPrice = 50, .discountPercent = 150}) << TaxMode::Intra
        << InvoiceType::Gst << Expect{50, 10, 50.00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

    // A discount below zero is taken as none, so this row matches the plain 112.00 row.
    QTest::newRow("a negative line discount is ignored")
        << makeLine({.packSize = 1, .quantity = 1, .sellingPrice = 112, .discountPercent = -5})
        << TaxMode::Intra << InvoiceType::Gst
        << Expect{112, 1, 0, 112, 100.00, 12.00, 6.00, 6.00, 0, 112, 100.00, 112, 0};

    // Priced per tablet, sold by the strip.
    QTest::newRow("pack sold from a loose price")
        << makeLine({.purchasedUnit = "Tablet",
                     .quantity = 1,
                     .sellingPrice = 5.60,
                     .gstPercent = 12,
                     .landedCost = 4})
        << TaxMode::Intra << InvoiceType::Gst
        << Expect{56.00, 10, 0, 56.00, 50.00, 6.00, 3.00, 3.00, 0, 56.00, 10.00, 56, 0};

    // The batch carries no purchased unit: prices are per pack, so a tablet costs a tenth.
    QTest::newRow("missing purchased unit defaults to the pack")
        << makeLine({.purchasedUnit = "", .selectedUnit = "Tablet", .quantity = 3, .sellingPrice = 50})
        << TaxMode::Intra << InvoiceType::Gst
        << Expect{5.00, 3, 0, 5.00, 13.40, 1.60, 0.80, 0.80, 0, 15.00, 13.40, 15, 0.00};

    // With no landed cost, the purchase price of 70 is the cost per pack. Two at 112 give taxable
    // 200.00 and profit 200.00 − 140.00 = 60.00.
    QTest::newRow("purchase price used when no landed cost")
        << makeLine({.packSize = 1, .quantity = 2, .sellingPrice = 112, .purchasePrice = 70})
        << TaxMode::Intra << InvoiceType::Gst
        << Expect{112, 2, 0, 112, 200.00, 24.00, 12.00, 12.00, 0, 224, 60.00, 224, 0};

    // A pack size of 0 is taken as 1 for both price and units, and the 0 % rate leaves the whole
    // 20 taxable.
    QTest::newRow("zero pack size counts as one")
        << makeLine({.packSize = 0, .quantity = 2, .sellingPrice = 10, .gstPercent = 0}) << TaxMode::Intra
        << InvoiceType::Gst << Expect{10, 2, 0, 10, 20, 0, 0, 0, 0, 20, 20, 20, 0};
}

void TestBillingCalculator::singleLine() {
    QFETCH(SaleLine, line);
    QFETCH(TaxMode, taxMode);
    QFETCH(InvoiceType, invoiceType);
    QFETCH(Expect, e);

    // The service writes computed fields into the list it is given, so results are read back from
    // lines, not from the row's copy.
    QList<SaleLine> lines{line};
    const PaymentSummary s = BillingCalculatorService::calculatePOSTableSubtotal(lines, taxMode, invoiceType);
    const SaleLine &l = lines.first();

    COMPARE_RUPEES(l.unit_price, e.unitPrice);
    QCOMPARE(l.total_units, e.totalUnits);
    COMPARE_RUPEES(l.discount_amount, e.discountAmount);
    COMPARE_RUPEES(l.final_price, e.finalPrice);
    COMPARE_RUPEES(l.taxable_amount, e.taxable);
    COMPARE_RUPEES(l.gst_amount, e.gst);
    COMPARE_RUPEES(l.cgst_amount, e.cgst);
    COMPARE_RUPEES(l.sgst_amount, e.sgst);
    COMPARE_RUPEES(l.igst_amount, e.igst);
    COMPARE_RUPEES(l.subtotal, e.subtotal);
    COMPARE_RUPEES(l.total_profit, e.profit);

    // Even the zero-quantity row counts as one item, while total_quantity is in base units.
    QCOMPARE(s.total_items, 1);
    QCOMPARE(s.total_quantity, e.totalUnits);
    COMPARE_RUPEES(s.total, e.subtotal);
    COMPARE_RUPEES(s.subtotal, e.subtotal);
    COMPARE_RUPEES(s.taxable_amount, e.taxable);
    COMPARE_RUPEES(s.gst_amount, e.gst);
    COMPARE_RUPEES(s.cgst_amount, e.cgst);
    COMPARE_RUPEES(s.sgst_amount, e.sgst);
    COMPARE_RUPEES(s.igst_amount, e.igst);
    // The line discount shows up as product_discount_total. The bill-level discount field stays 0
    // because finalizePOSPaymentSummary is not called here.
    COMPARE_RUPEES(s.product_discount_total, e.discountAmount);
    COMPARE_RUPEES(s.total_profit, e.profit);
    COMPARE_RUPEES(s.total_amount, e.totalAmount);
    COMPARE_RUPEES(s.round_off, e.roundOff);
    COMPARE_RUPEES(s.discount, 0.0);
}

// Inclusive rows take the tax out of the amount and exclusive rows add it on top. Either way,
// expected[0] is the gross amount the split reports.
void TestBillingCalculator::taxRule_data() {
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("rate");
    QTest::addColumn<bool>("inclusive");
    QTest::addColumn<bool>("inter");
    QTest::addColumn<QList<double>>("expected"); // amount, taxable, cgst, sgst, igst

    QTest::newRow("112 at 12 % intra") << 112.0 << 12.0 << true << false << QList<double>{112, 100, 6, 6, 0};
    QTest::newRow("112 at 12 % inter") << 112.0 << 12.0 << true << true << QList<double>{112, 100, 0, 0, 12};
    // 15.00 at 12 % carries 1.607… of tax. Each half, 0.803…, rounds to 0.80, and the taxable
    // value is 15.00 − 1.60 = 13.40.
    QTest::newRow("odd paisa to the taxable value")
        << 15.0 << 12.0 << true << false << QList<double>{15, 13.40, 0.80, 0.80, 0};
    // The single IGST figure 1.607… rounds to 1.61, so the taxable value of 13.39 is a paisa below
    // the intra-state row.
    QTest::newRow("inter-state rounds the whole tax")
        << 15.0 << 12.0 << true << true << QList<double>{15, 13.39, 0, 0, 1.61};
    // 0.14 at 12 %: the tax is exactly 1.5 paise; each half 0.75 paisa rounds to 1.
    QTest::newRow("exact half paisa of tax, inter")
        << 0.14 << 12.0 << true << true << QList<double>{0.14, 0.12, 0, 0, 0.02};
    // Both halves round up to 0.01, so the intra-state tax and taxable value equal the inter-state
    // ones here.
    QTest::newRow("exact half paisa of tax, intra")
        << 0.14 << 12.0 << true << false << QList<double>{0.14, 0.12, 0.01, 0.01, 0};
    // A 0 % rate leaves the whole amount taxable with nothing to round.
    QTest::newRow("nil rated") << 99.5 << 0.0 << true << false << QList<double>{99.5, 99.5, 0, 0, 0};
    // A negative amount splits into negative parts of the same size as the matching sale.
    QTest::newRow("a refund is negative")
        << -112.0 << 12.0 << true << false << QList<double>{-112, -100, -6, -6, 0};
    // At large amounts the tax is 123456.78 × 28/128 = 27006.170…, each half 13503.09, and the
    // taxable value is 123456.78 − 27006.18 = 96450.60.
    QTest::newRow("28 % large") << 123456.78 << 28.0 << true << false
                                << QList<double>{123456.78, 96450.60, 13503.09, 13503.09, 0};
    // Exclusive split: 95 is the taxable value, 12 % on top adds 11.40 in halves of 5.70, and the
    // amount becomes 106.40.
    QTest::newRow("tax on top, intra")
        << 95.0 << 12.0 << false << false << QList<double>{106.40, 95, 5.70, 5.70, 0};
    // 0.25 at 5 % carries 0.0125 of tax. Each half, 0.00625, rounds to 0.01, so the amount is 0.25
    // + 0.02 = 0.27.
    QTest::newRow("tax on top, half paisa halves")
        << 0.25 << 5.0 << false << false << QList<double>{0.27, 0.25, 0.01, 0.01, 0};
}

void TestBillingCalculator::taxRule() {
    QFETCH(double, amount);
    QFETCH(double, rate);
    QFETCH(bool, inclusive);
    QFETCH(bool, inter);
    QFETCH(QList<double>, expected);

    // One expectation list serves both directions. For exclusive rows expected[0] is the
    // grossed-up amount, not the input.
    const taxrule::TaxSplit s = inclusive ? taxrule::splitInclusive(amount, rate, inter)
                                          : taxrule::splitExclusive(amount, rate, inter);
    COMPARE_RUPEES(s.amount, expected[0]);
    COMPARE_RUPEES(s.taxable, expected[1]);
    COMPARE_RUPEES(s.cgst, expected[2]);
    COMPARE_RUPEES(s.sgst, expected[3]);
    COMPARE_RUPEES(s.igst, expected[4]);
    // tax() is checked against the sum of the expected parts, so it cannot be rounded separately
    // from them.
    COMPARE_RUPEES(s.tax(), expected[2] + expected[3] + expected[4]);
}

// shareOut divides total in proportion to the weights, to the paisa. In every row the expected
// shares add back to total exactly.
void TestBillingCalculator::shareOut_data() {
    QTest::addColumn<QList<double>>("weights");
    QTest::addColumn<double>("total");
    QTest::addColumn<QList<double>>("expected");

    QTest::newRow("in proportion") << QList<double>{90, 10} << 10.0 << QList<double>{9, 1};
    // Each exact share of 0.10 over three equal weights is 0.0333…, and 0.03 each leaves one paisa
    // over. With the remainders tied, that paisa goes to the first weight.
    QTest::newRow("odd paise to the largest remainders")
        << QList<double>{1, 1, 1} << 0.10 << QList<double>{0.04, 0.03, 0.03};
    // Zero weights get nothing. The one paisa goes to the first of the two equal 50s.
    QTest::newRow("a line of nothing takes no share")
        << QList<double>{0, 50, 0, 50} << 0.01 << QList<double>{0, 0.01, 0, 0};
    // With every weight zero there is nothing to share by, so the 5.00 is placed nowhere.
    QTest::newRow("nothing to weigh") << QList<double>{0, 0} << 5.0 << QList<double>{0, 0};
    // −1.00 over weights of 2 and 1 is −0.666… and −0.333…. The larger remainder takes the odd
    // paisa, giving −0.67 and −0.33.
    QTest::newRow("negative totals share the same way")
        << QList<double>{2, 1} << -1.0 << QList<double>{-0.67, -0.33};
    // In paise the exact shares are 33.327, 66.663 and 0.010, which floor to 33, 66 and 0. The
    // leftover paisa goes to the middle weight, whose remainder 0.663 is the largest.
    QTest::newRow("unequal remainders")
        << QList<double>{33.33, 66.67, 0.01} << 1.0 << QList<double>{0.33, 0.67, 0};
}

void TestBillingCalculator::shareOut() {
    QFETCH(QList<double>, weights);
    QFETCH(double, total);
    QFETCH(QList<double>, expected);

    const QList<double> shares = taxrule::shareOut(weights, total);
    // The sizes are compared first, so a short result fails here instead of the loop reading past
    // its end.
    QCOMPARE(shares.size(), expected.size());
    for (qsizetype i = 0; i < shares.size(); ++i)
        COMPARE_RUPEES(shares[i], expected[i]);
}

void TestBillingCalculator::billDiscountSharedOverRates() {
    // A 5 % line of 105.00 and a 12 % line of 112.00, 21.70 off the bill: the 5 % rate bears
    // 10.50 and the 12 % rate 11.20, and each is split again at its own rate.
    QList<SaleLine> lines{makeLine({.packSize = 1, .quantity = 1, .sellingPrice = 105, .gstPercent = 5}),
                          makeLine({.packSize = 1, .quantity = 1, .sellingPrice = 112, .gstPercent = 12})};
    // The CGST figures below show that calling without a tax mode splits the tax into halves.
    const PaymentSummary base = BillingCalculatorService::calculatePOSTableSubtotal(lines);
    // 21.70 is shared over 217.00 of lines in proportion: 105/217 × 21.70 = 10.50 and 112/217 ×
    // 21.70 = 11.20.
    const PaymentSummary s = BillingCalculatorService::finalizePOSPaymentSummary(base, 21.70);

    // rate_totals holds one entry for each rate. In this bill 5 % comes before 12 %.
    QCOMPARE(s.rate_totals.size(), 2);
    QCOMPARE(s.rate_totals[0].rate, 5.0);
    COMPARE_RUPEES(s.rate_totals[0].split.amount, 94.50);
    // 94.50 at 5 % inclusive carries 4.50 of tax, halves of 2.25, and a taxable value of 90.00.
    COMPARE_RUPEES(s.rate_totals[0].split.taxable, 90.00);
    COMPARE_RUPEES(s.rate_totals[0].split.cgst, 2.25);
    QCOMPARE(s.rate_totals[1].rate, 12.0);
    // 100.80 at 12 % carries 10.80 of tax, halves of 5.40, and a taxable value of 90.00.
    COMPARE_RUPEES(s.rate_totals[1].split.amount, 100.80);
    COMPARE_RUPEES(s.rate_totals[1].split.taxable, 90.00);
    COMPARE_RUPEES(s.rate_totals[1].split.cgst, 5.40);
    // Bill figures are sums of the per-rate splits: 94.50 + 100.80 = 195.30, and 4.50 + 10.80 =
    // 15.30 of tax. 195.30 then rounds down to 195.
    COMPARE_RUPEES(s.subtotal, 195.30);
    COMPARE_RUPEES(s.taxable_amount, 180.00);
    COMPARE_RUPEES(s.gst_amount, 15.30);
    COMPARE_RUPEES(s.total_amount, 195);
    COMPARE_RUPEES(s.round_off, -0.30);
}

// Each row converts a price stated per purchased unit into a price per selected unit, rounded to
// the paisa, with unit names matched without case.
void TestBillingCalculator::normalizePriceByUnit_data() {
    QTest::addColumn<QString>("packType");
    QTest::addColumn<double>("packSize");
    QTest::addColumn<QString>("baseUnit");
    QTest::addColumn<QString>("purchasedUnit");
    QTest::addColumn<QString>("selectedUnit");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("expected");

    QTest::newRow("same unit") << "Strip" << 10.0 << "Tablet"
                               << "Strip"
                               << "Strip" << 50.0 << 50.0;
    // An empty selected unit leaves the price in its purchased unit, only rounded: 50.004 becomes
    // 50.00.
    QTest::newRow("no selected unit") << "Strip" << 10.0 << "Tablet"
                                      << "Strip"
                                      << "" << 50.004 << 50.0;
    QTest::newRow("units compared without case") << "Strip" << 10.0 << "Tablet"
                                                 << "STRIP"
                                                 << "tablet" << 50.0 << 5.0;
    // 50 over a strip of 15 is 3.333… a tablet, rounded to 3.33.
    QTest::newRow("loose from pack") << "Strip" << 15.0 << "Tablet"
                                     << "Strip"
                                     << "Tablet" << 50.0 << 3.33;
    // A Box purchase is divided by the pack size even though the pack type is Bottle: 100 / 4 =
    // 25.
    QTest::newRow("loose from a box purchase") << "Bottle" << 4.0 << "Tablet"
                                               << "Box"
                                               << "Tablet" << 100.0 << 25.0;
    // A purchased unit of strip is divided down although the pack type is Pack: 50 / 10 = 5.
    QTest::newRow("loose from strip when pack is other") << "Pack" << 10.0 << "Tablet"
                                                         << "strip"
                                                         << "Tablet" << 50.0 << 5.0;
    // With a pack of one, the loose price equals the pack price.
    QTest::newRow("loose, pack of one") << "Strip" << 1.0 << "Tablet"
                                        << "Strip"
                                        << "Tablet" << 50.0 << 50.0;
    // A Carton purchase is not divided down, so the price is returned as it was.
    QTest::newRow("loose from a non-pack purchase") << "Strip" << 10.0 << "Tablet"
                                                    << "Carton"
                                                    << "Tablet" << 50.0 << 50.0;
    // The other direction: 5.55 a tablet × 10 gives 55.50 a strip.
    QTest::newRow("pack from loose") << "Strip" << 10.0 << "Tablet"
                                     << "Tablet"
                                     << "Strip" << 5.55 << 55.5;
    // A selected unit that is neither the purchased unit nor the base unit leaves the price
    // unchanged.
    QTest::newRow("unit that is none of them") << "Strip" << 10.0 << "Tablet"
                                               << "Strip"
                                               << "Capsule" << 50.0 << 50.0;
    // With pack size 0, converting from loose to pack leaves 5.00 as it is instead of multiplying
    // by zero.
    QTest::newRow("zero pack size") << "Strip" << 0.0 << "Tablet"
                                    << "Tablet"
                                    << "Strip" << 5.0 << 5.0;
    // 0.50 / 8 = 0.0625, rounded to the nearest paisa, is 0.06.
    QTest::newRow("halves go up") << "Strip" << 8.0 << "Tablet"
                                  << "Strip"
                                  << "Tablet" << 0.5 << 0.06;
}

void TestBillingCalculator::normalizePriceByUnit() {
    QFETCH(QString, packType);
    QFETCH(double, packSize);
    QFETCH(QString, baseUnit);
    QFETCH(QString, purchasedUnit);
    QFETCH(QString, selectedUnit);
    QFETCH(double, price);
    QFETCH(double, expected);

    // The line carries only the unit fields, and every other field keeps its default.
    SaleLine l;
    l.pack_type = packType;
    l.pack_size = packSize;
    l.base_unit = baseUnit;
    l.purchased_unit = purchasedUnit;
    l.selected_unit = selectedUnit;
    COMPARE_RUPEES(BillingCalculatorService::normalizePriceByUnit(l, price), expected);
}

void TestBillingCalculator::unitPriceFallsBackToMrp() {
    SaleLine l = makeLine({.selectedUnit = "Tablet", .sellingPrice = 0, .mrp = 60});
    // With no selling price, the unit price comes from the MRP: 60 a strip of ten gives 6.00 a
    // tablet.
    COMPARE_RUPEES(BillingCalculatorService::calculatePOSUnitPrice(l), 6.0);
    // Once mrp_per_unit is cleared, only the mrp field remains. It still feeds normalized_mrp (70
    // / 10 = 7.00) but not unit_price.
    l.mrp_per_unit = 0;
    l.mrp = 70; // older records carry only `mrp`
    QList<SaleLine> lines{l};
    BillingCalculatorService::calculatePOSTableSubtotal(lines);
    COMPARE_RUPEES(lines[0].unit_price, 0.0); // the selling price never falls back to `mrp`
    COMPARE_RUPEES(lines[0].normalized_mrp, 7.0);
}

// display_units gives the quantity in base units with the base unit's name. Three strips of ten
// read "30 Tablet", and a fractional tablet count keeps its fraction.
void TestBillingCalculator::displayUnits() {
    QList<SaleLine> lines{makeLine({.quantity = 3, .sellingPrice = 50}),
                          makeLine({.selectedUnit = "Tablet", .quantity = 2.5, .sellingPrice = 50}),
                          makeLine({.baseUnit = "", .quantity = 1, .sellingPrice = 50})};
    BillingCalculatorService::calculatePOSTableSubtotal(lines);
    QCOMPARE(lines[0].display_units, QStringLiteral("30 Tablet"));
    QCOMPARE(lines[1].display_units, QStringLiteral("2.5 Tablet"));
    // An empty base unit leaves only the number of base units, with no name after it.
    QCOMPARE(lines[2].display_units, QStringLiteral("10"));
    COMPARE_RUPEES(lines[0].normalized_mrp, 50.0);
}

// A 90.00 line, two strips less 10 %, takes a 10.00 bill discount. Tax is then worked out again on
// what is left, not scaled down.
void TestBillingCalculator::billDiscountSpreadsOverTaxAndTaxable() {
    QList<SaleLine> lines{
        makeLine({.quantity = 2, .sellingPrice = 50, .discountPercent = 10, .landedCost = 30})};
    const PaymentSummary base = BillingCalculatorService::calculatePOSTableSubtotal(lines);
    // A copy is kept so the comparison below can show that finalizing leaves its input as it was.
    const PaymentSummary before = base;
    const PaymentSummary s = BillingCalculatorService::finalizePOSPaymentSummary(base, 10);

    QCOMPARE(base, before); // the input is not changed
    // 80.00 left after the discount: tax 8.571…, halves 4.29, taxable 71.42 — adding up to 80.00.
    COMPARE_RUPEES(s.taxable_amount, 71.42);
    COMPARE_RUPEES(s.cgst_amount, 4.29);
    COMPARE_RUPEES(s.sgst_amount, 4.29);
    COMPARE_RUPEES(s.gst_amount, 8.58);
    COMPARE_RUPEES(s.subtotal, 80.00);
    COMPARE_RUPEES(s.total_amount, 80);
    COMPARE_RUPEES(s.round_off, 0.00);
    // Profit is the line profit 20.36 less the 10.00 bill discount. It is not the new taxable
    // value 71.42 less the 60.00 cost, which would give 11.42.
    COMPARE_RUPEES(s.total_profit, 10.36);
    COMPARE_RUPEES(s.discount, 10);
    // total keeps the 90.00 before the bill discount, and product_discount_total keeps the line
    // discount. Only the subtotal, tax and rounded figures move.
    COMPARE_RUPEES(s.total, 90);
    COMPARE_RUPEES(s.product_discount_total, 10);
    QCOMPARE(s.total_items, 1);
    QCOMPARE(s.total_quantity, 20.0);
}

void TestBillingCalculator::hundredPercentBillDiscount() {
    QList<SaleLine> lines{makeLine({.quantity = 2, .sellingPrice = 50, .landedCost = 30})};
    const PaymentSummary base = BillingCalculatorService::calculatePOSTableSubtotal(lines);
    // base.total × 100 / 100 is a 100 % discount of the 100.00 total, so every amount falls to
    // zero and the full 100 comes out of profit.
    const PaymentSummary s =
        BillingCalculatorService::finalizePOSPaymentSummary(base, base.total * 100 / 100);
    COMPARE_RUPEES(s.taxable_amount, 0);
    COMPARE_RUPEES(s.gst_amount, 0);
    COMPARE_RUPEES(s.cgst_amount, 0);
    COMPARE_RUPEES(s.sgst_amount, 0);
    COMPARE_RUPEES(s.subtotal, 0);
    COMPARE_RUPEES(s.total_amount, 0);
    COMPARE_RUPEES(s.round_off, 0);
    COMPARE_RUPEES(s.discount, 100);
    COMPARE_RUPEES(s.total_profit, base.total_profit - 100);
}

void TestBillingCalculator::emptyBill() {
    QList<SaleLine> lines;
    const PaymentSummary s = BillingCalculatorService::calculatePOSTableSubtotal(lines, TaxMode::Inter);
    QCOMPARE(s, PaymentSummary{});
    // An empty bill stays an all-default summary for any discount asked, whether zero, huge or
    // negative.
    for (double asked : {0.0, 10.0, 1e9, -5.0}) {
        const PaymentSummary f = BillingCalculatorService::finalizePOSPaymentSummary(s, asked);
        QCOMPARE(f, PaymentSummary{});
    }
    QList<WholesaleLine> none;
    // An empty wholesale list also gives the default summary.
    QCOMPARE(BillingCalculatorService::calculateWholesaleTableSubtotal(none), PaymentSummary{});
}

void TestBillingCalculator::billDiscountIsCappedAndNeverNegative() {
    QList<SaleLine> lines{makeLine({.packSize = 1, .quantity = 1, .sellingPrice = 112, .landedCost = 50})};
    const PaymentSummary base = BillingCalculatorService::calculatePOSTableSubtotal(lines);

    // More than the bill: the bill becomes 0 and the recorded discount is the bill, not the ask.
    const PaymentSummary over = BillingCalculatorService::finalizePOSPaymentSummary(base, 500);
    // Asked for 500, only the 112.00 bill can be taken off. Profit, 100.00 taxable less 50 cost,
    // falls to 50 − 112 = −62.
    COMPARE_RUPEES(over.discount, 112);
    COMPARE_RUPEES(over.total_amount, 0);
    COMPARE_RUPEES(over.total_profit, 50 - 112);

    // A negative discount would raise the bill: it counts as none.
    const PaymentSummary negative = BillingCalculatorService::finalizePOSPaymentSummary(base, -20);
    QCOMPARE(negative, base);
    // A NaN discount is treated like the negative one and returns a summary equal to the input.
    const PaymentSummary nan = BillingCalculatorService::finalizePOSPaymentSummary(base, std::nan(""));
    QCOMPARE(nan, base);
}

void TestBillingCalculator::finalizeWithoutDiscountKeepsLineTotals() {
    QList<SaleLine> lines{makeLine({.selectedUnit = "Tablet", .quantity = 3, .sellingPrice = 50})};
    const PaymentSummary base = BillingCalculatorService::calculatePOSTableSubtotal(lines);
    // Called with only the summary, finalizing returns it unchanged, and the subtotal still equals
    // the total.
    const PaymentSummary s = BillingCalculatorService::finalizePOSPaymentSummary(base);
    QCOMPARE(s, base);
    COMPARE_RUPEES(s.subtotal, s.total);
}

// Splitting the 45.00 bill in one step would give halves of 2.41 and a taxable value of 40.18. The
// expected 2.40 and 40.20 show that the bill sums the three lines' rounded splits instead.
void TestBillingCalculator::halvesDriveTheBillTotal() {
    // Three lines whose taxable values each took a paisa: the bill is the sum of its lines.
    QList<SaleLine> lines;
    for (int i = 0; i < 3; ++i)
        lines.append(makeLine({.selectedUnit = "Tablet", .quantity = 3, .sellingPrice = 50}));
    const PaymentSummary s = BillingCalculatorService::calculatePOSTableSubtotal(lines);
    COMPARE_RUPEES(s.subtotal, 45.00);
    COMPARE_RUPEES(s.taxable_amount, 40.20);
    COMPARE_RUPEES(s.gst_amount, 4.80);
    COMPARE_RUPEES(s.cgst_amount, 2.40);
    COMPARE_RUPEES(s.sgst_amount, 2.40);
    COMPARE_RUPEES(s.total_amount, 45);
    COMPARE_RUPEES(s.round_off, 0.00);
}

// Each row is one wholesale line at 12 %, with tax added on top of the discounted taxable value.
// expected[0] is the per-pack rate the service writes back.
void TestBillingCalculator::wholesale_data() {
    QTest::addColumn<double>("ptrPerUnit");
    QTest::addColumn<double>("ptrPerPack");
    QTest::addColumn<double>("packSize");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("freeQty");
    QTest::addColumn<double>("discountPercent");
    QTest::addColumn<TaxMode>("taxMode");
    QTest::addColumn<QList<double>>(
        "expected"); // pack, disc, taxable, gst, cgst, sgst, igst, net, total, round_off

    // PTR 2.50 × 10 gives 25.00 a strip, so four strips are 100.00. Less 5 % (5.00) leaves 95.00
    // taxable, and tax of 11.40 in halves of 5.70 makes 106.40, rounded to 106.
    QTest::newRow("PTR 2.50, strip of 10, 4 strips, 5 %")
        << 2.5 << 0.0 << 10.0 << 4.0 << 0.0 << 5.0 << TaxMode::Intra
        << QList<double>{25.00, 5.00, 95.00, 11.40, 5.70, 5.70, 0, 106.40, 106, -0.40};
    // 3.00 × 10 gives 30.00 a strip, so 120.00 less 6.00 is 114.00. Tax of 13.68 makes 127.68,
    // rounded up to 128 for a round-off of 0.32.
    QTest::newRow("PTR changed to 3.00")
        << 3.0 << 0.0 << 10.0 << 4.0 << 0.0 << 5.0 << TaxMode::Intra
        << QList<double>{30.00, 6.00, 114.00, 13.68, 6.84, 6.84, 0, 127.68, 128, 0.32};
    // Three free strips change no amount, and base units stay 4 × 10 = 40 because only the paid
    // quantity is counted.
    QTest::newRow("free quantity is not priced")
        << 2.5 << 0.0 << 10.0 << 4.0 << 3.0 << 5.0 << TaxMode::Intra
        << QList<double>{25.00, 5.00, 95.00, 11.40, 5.70, 5.70, 0, 106.40, 106, -0.40};
    // A non-zero per-pack price of 24.00 is used instead of 2.50 × 10. Tax of 2.88 makes 26.88,
    // rounded to 27.
    QTest::newRow("own per-pack price wins")
        << 2.5 << 24.0 << 10.0 << 1.0 << 0.0 << 0.0 << TaxMode::Intra
        << QList<double>{24.00, 0, 24.00, 2.88, 1.44, 1.44, 0, 26.88, 27, 0.12};
    // Inter-state moves the whole 11.40 into IGST, and every other amount matches the first row.
    QTest::newRow("inter-state") << 2.5 << 0.0 << 10.0 << 4.0 << 0.0 << 5.0 << TaxMode::Inter
                                 << QList<double>{25.00, 5.00, 95.00, 11.40, 0, 0, 11.40, 106.40, 106, -0.40};
}

void TestBillingCalculator::wholesale() {
    QFETCH(double, ptrPerUnit);
    QFETCH(double, ptrPerPack);
    QFETCH(double, packSize);
    QFETCH(double, quantity);
    QFETCH(double, freeQty);
    QFETCH(double, discountPercent);
    QFETCH(TaxMode, taxMode);
    QFETCH(QList<double>, expected);

    WholesaleLine l;
    l.ptr_per_unit = ptrPerUnit;
    l.ptr_per_pack = ptrPerPack;
    l.pack_size = packSize;
    l.quantity = quantity;
    l.free_qty = freeQty;
    l.discount_percent = discountPercent;
    // Every wholesale row is taxed at 12 %, so the rate is not a data column.
    l.gst_percent = 12;
    QList<WholesaleLine> lines{l};
    const PaymentSummary s = BillingCalculatorService::calculateWholesaleTableSubtotal(lines, taxMode);
    const WholesaleLine &w = lines.first();

    COMPARE_RUPEES(w.ptr_per_pack, expected[0]);
    COMPARE_RUPEES(w.discount_amount, expected[1]);
    COMPARE_RUPEES(w.taxable_amount, expected[2]);
    COMPARE_RUPEES(w.gst_amount, expected[3]);
    COMPARE_RUPEES(w.cgst_amount, expected[4]);
    COMPARE_RUPEES(w.sgst_amount, expected[5]);
    COMPARE_RUPEES(w.igst_amount, expected[6]);
    COMPARE_RUPEES(w.net_amount, expected[7]);
    // A wholesale line's subtotal equals its net amount, tax included.
    COMPARE_RUPEES(w.subtotal, expected[7]);
    QCOMPARE(w.total_base_units, quantity * packSize);

    COMPARE_RUPEES(s.taxable_amount, expected[2]);
    COMPARE_RUPEES(s.gst_amount, expected[3]);
    COMPARE_RUPEES(s.subtotal, expected[7]);
    COMPARE_RUPEES(s.total, expected[7]);
    COMPARE_RUPEES(s.total_amount, expected[8]);
    COMPARE_RUPEES(s.round_off, expected[9]);
    COMPARE_RUPEES(s.product_discount_total, expected[1]);
    // These lines carry no cost field, and the summary's profit is expected to be 0.
    COMPARE_RUPEES(s.total_profit, 0);
    QCOMPARE(s.total_quantity, quantity * packSize);
}

void TestBillingCalculator::wholesaleBillDiscount() {
    WholesaleLine l;
    l.ptr_per_unit = 2.5;
    l.pack_size = 10;
    l.quantity = 4;
    l.discount_percent = 5;
    l.gst_percent = 12;
    QList<WholesaleLine> lines{l};
    const PaymentSummary base = BillingCalculatorService::calculateWholesaleTableSubtotal(lines);
    // The wholesale summary goes through the same POS finalize. The 12 % tax that was added on top
    // is now taken out of the 106.40 − 6.40 = 100.00 that remains.
    const PaymentSummary s = BillingCalculatorService::finalizePOSPaymentSummary(base, 6.40);
    // 100.00 left, tax taken out of it at 12 %: halves 5.36, taxable 89.28.
    COMPARE_RUPEES(s.taxable_amount, 89.28);
    COMPARE_RUPEES(s.cgst_amount, 5.36);
    COMPARE_RUPEES(s.sgst_amount, 5.36);
    COMPARE_RUPEES(s.subtotal, 100.00);
    COMPARE_RUPEES(s.total_amount, 100);
    COMPARE_RUPEES(s.round_off, 0.00);
    COMPARE_RUPEES(s.discount, 6.40);
}

void TestBillingCalculator::saleLineJsonRoundTrip() {
    const QByteArray wire = R"({
        "id": 7, "stock_batch_id": 7, "product_id": 12, "product_name": "Dolo 650", "category_id": 3,
        "pack_type": "Strip", "pack_size": 15, "base_unit": "Tablet", "purchased_unit": "Strip",
        "selected_unit": "Tablet", "allowed_units": ["Strip", "Tablet"], "quantity": 4,
        "current_quantity": 90, "mrp_per_unit": 30.5, "selling_price_per_unit": 30, "gst_percent": 12,
        "discount_percent": 5, "clinic_prescription_item_id": null, "drug_schedule": "H",
        "server_only_field": {"kept": true}
    })";
    // The wire object mixes typed fields, a null optional and a key that SaleLine has no field
    // for.
    const QJsonObject in = QJsonDocument::fromJson(wire).object();
    SaleLine l = SaleLine::fromJson(in);
    QCOMPARE(l.product_name, QStringLiteral("Dolo 650"));
    QCOMPARE(l.pack_size, 15.0);
    QCOMPARE(l.allowed_units, QStringList({"Strip", "Tablet"}));
    QVERIFY(l.current_quantity.has_value());
    QCOMPARE(*l.current_quantity, 90.0);
    QVERIFY(!l.clinic_prescription_item_id.has_value());
    QVERIFY(!l.duration_days.has_value());

    const QJsonObject out = l.toJson();
    // The key with no matching field comes back out of toJson, so unknown server keys are carried
    // through a read and a write.
    QCOMPARE(out.value("server_only_field").toObject().value("kept").toBool(), true);
    QVERIFY(!out.contains("duration_days")); // absent, not null, when not set
    // A null read from the wire is written back as null, while an optional never set is left out
    // entirely.
    QVERIFY(out.value("clinic_prescription_item_id").isNull());
    QCOMPARE(out.value("gst_rate").toDouble(), 12.0); // a copy of the rate
    QCOMPARE(out.value("drug_schedule").toString(), QStringLiteral("H"));

    const SaleLine again = SaleLine::fromJson(out);
    // The round trip is compared as whole JSON objects, so a second read and write may neither add
    // nor drop a key.
    QCOMPARE(again.toJson(), out);
}

// Numbers given as strings are parsed, an unparseable quantity becomes 0, and tax_percent fills
// gst_percent. A numeric hsn_code is kept as text.
void TestBillingCalculator::saleLineReadsLenientWireValues() {
    const QJsonObject in = QJsonDocument::fromJson(R"({
        "product_id": "12", "quantity": "abc", "selling_price_per_unit": "50.00", "pack_size": "10",
        "tax_percent": 5, "hsn_code": 3004, "duration_days": 7
    })")
                               .object();
    const SaleLine l = SaleLine::fromJson(in);
    QCOMPARE(l.product_id, 12);
    QCOMPARE(l.quantity, 0.0);
    QCOMPARE(l.selling_price_per_unit, 50.0);
    QCOMPARE(l.pack_size, 10.0);
    QCOMPARE(l.gst_percent, 5.0);
    QCOMPARE(l.hsn_code, QStringLiteral("3004"));
    // Missing product_type and drug_schedule take the defaults "medicine" and "NONE".
    QCOMPARE(l.product_type, QStringLiteral("medicine"));
    QCOMPARE(l.drug_schedule, QStringLiteral("NONE"));
    QVERIFY(!l.current_quantity.has_value());
    // duration_days read as 7 is written back as the integer 7.
    QCOMPARE(l.toJson().value("duration_days").toInteger(), 7);
    // An empty object gives a pack size of 1, not 0.
    QCOMPARE(SaleLine::fromJson({}).pack_size, 1.0);
}

// The finalized 80.00 bill is written to JSON and read back. Equality covers the bill discount and
// line-discount fields as well as the totals.
void TestBillingCalculator::paymentSummaryJson() {
    QList<SaleLine> lines{
        makeLine({.quantity = 2, .sellingPrice = 50, .discountPercent = 10, .landedCost = 30})};
    const PaymentSummary s = BillingCalculatorService::finalizePOSPaymentSummary(
        BillingCalculatorService::calculatePOSTableSubtotal(lines), 10);
    const QJsonObject o = s.toJson();
    QCOMPARE(o.value("total_amount").toDouble(), 80.0);
    QCOMPARE(o.value("round_off").toDouble(), 0.0);
    QCOMPARE(o.value("product_discount_total").toDouble(), 10.0);
    QCOMPARE(PaymentSummary::fromJson(o), s);
}

// QTEST_GUILESS_MAIN runs the tests without a GUI application object. The .moc include supplies
// meta-object code for the Q_OBJECT class defined in this .cpp.
QTEST_GUILESS_MAIN(TestBillingCalculator)
#include "tst_billingcalculator.moc"
