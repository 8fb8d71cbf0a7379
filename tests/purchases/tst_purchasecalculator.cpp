// The purchase arithmetic and an invoice's rules, row by row: packs and free quantity to base units,
// trade discount, GST on the cost in each tax type, landed cost, the bill with its discount and its
// rounding to the rupee, the price checks, the selling price following the MRP, the due date from
// payment terms, the supplier's amount, payments applied once and past expiry months.
#include "purchases/invoiceterms.h"
#include "purchases/pricingvalidation.h"
#include "purchases/purchasecalculator.h"

#include <QtTest>

using namespace velmo::purchases;

// Registering both enums as metatypes lets them serve as QTest data columns through addColumn and
// QFETCH.
Q_DECLARE_METATYPE(velmo::purchases::TaxType)
Q_DECLARE_METATYPE(velmo::purchases::AmountMatch)

namespace {

// Builds one purchase line with the base unit fixed at TABLET, so a line counts packs only when
// its selected unit equals its pack type exactly.
PurchaseLineInput line(double quantity, double freeQuantity, double packSize, const QString &packType,
                       const QString &selectedUnit, double price, double discountPercent, double gst) {
    PurchaseLineInput in;
    in.quantity = quantity;
    in.freeQuantity = freeQuantity;
    in.packSize = packSize;
    in.packType = packType;
    in.selectedUnit = selectedUnit;
    in.baseUnit = QStringLiteral("TABLET");
    in.purchasePrice = price;
    in.discountPercent = discountPercent;
    in.gstPercent = gst;
    return in;
}

} // namespace

// Each data-driven slot pairs with a _data slot whose named rows QtTest runs one at a time,
// fetching columns by name.
class PurchaseCalculatorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void totalUnits_data();
    void totalUnits();
    void lineAmounts_data();
    void lineAmounts();
    void summary_data();
    void summary();
    void recalculateWritesTheLine();
    void pricing_data();
    void pricing();
    void saleFallback_data();
    void saleFallback();
    void sellingPriceFollowsMrp();
    void dueDate_data();
    void dueDate();
    void supplierAmount_data();
    void supplierAmount();
    void payment_data();
    void payment();
    void expiryMonth_data();
    void expiryMonth();
};

void PurchaseCalculatorTest::totalUnits_data() {
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("freeQuantity");
    QTest::addColumn<double>("packSize");
    QTest::addColumn<QString>("selectedUnit");
    QTest::addColumn<double>("units");
    // (3 + 1 free) × 10 a strip = 40 tablets, since the selected unit matches the pack type.
    QTest::newRow("packs with free") << 3.0 << 1.0 << 10.0 << QStringLiteral("STRIP") << 40.0;
    QTest::newRow("base units with free") << 3.0 << 1.0 << 10.0 << QStringLiteral("TABLET") << 4.0;
    // The comparison is case-sensitive: "Strip" against pack type "STRIP" counts as base units, so
    // 3 + 1 = 4.
    QTest::newRow("pack type in other case is base units")
        << 3.0 << 1.0 << 10.0 << QStringLiteral("Strip") << 4.0;
    // A pack size of 0 is treated as 1, so 5 strips give 5 units rather than 0.
    QTest::newRow("pack size 0 counts 1") << 5.0 << 0.0 << 0.0 << QStringLiteral("STRIP") << 5.0;
    // Free quantity alone still converts through the pack size: 2 × 15 = 30.
    QTest::newRow("free only") << 0.0 << 2.0 << 15.0 << QStringLiteral("STRIP") << 30.0;
}

void PurchaseCalculatorTest::totalUnits() {
    QFETCH(double, quantity);
    QFETCH(double, freeQuantity);
    QFETCH(double, packSize);
    QFETCH(QString, selectedUnit);
    QFETCH(double, units);
    // Pack type, price and rate are fixed here; only counts and selected unit vary, because
    // totalUnits depends on nothing else.
    const PurchaseLineInput in =
        line(quantity, freeQuantity, packSize, QStringLiteral("STRIP"), selectedUnit, 10, 0, 12);
    QCOMPARE(PurchaseCalculator::totalUnits(in), units);
}

void PurchaseCalculatorTest::lineAmounts_data() {
    QTest::addColumn<TaxType>("taxType");
    QTest::addColumn<bool>("interState");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("freeQuantity");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("discountPercent");
    QTest::addColumn<double>("gst");
    QTest::addColumn<double>("discount");
    QTest::addColumn<double>("taxable");
    QTest::addColumn<double>("cgst");
    QTest::addColumn<double>("igst");
    QTest::addColumn<double>("subtotal");
    QTest::addColumn<double>("landedCost");
    // Strips of 15 tablets.
    QTest::newRow("exclusive, free strips, 10 % off")
        << TaxType::Exclusive << false << 10.0 << 2.0 << 50.0 << 10.0 << 12.0 << 50.0 << 450.0 << 27.0 << 0.0
        << 504.0 << 2.8;
    // The same line sold across states moves all tax to IGST: 12 % of 450 = 54, with CGST and SGST
    // at 0.
    QTest::newRow("exclusive inter-state") << TaxType::Exclusive << true << 10.0 << 2.0 << 50.0 << 10.0
                                           << 12.0 << 50.0 << 450.0 << 0.0 << 54.0 << 504.0 << 2.8;
    // Inclusive: 112 / 1.12 = 100 taxable, 6 + 6 tax; one strip is 15 tablets, so landed cost 112
    // / 15 = 7.4667 rounds to 7.47.
    QTest::newRow("inclusive, 112.00 at 12 %") << TaxType::Inclusive << false << 1.0 << 0.0 << 112.0 << 0.0
                                               << 12.0 << 0.0 << 100.0 << 6.0 << 0.0 << 112.0 << 7.47;
    // A full discount takes the whole 500 gross, leaving taxable, tax, subtotal and landed cost at
    // 0.
    QTest::newRow("100 % discount") << TaxType::Exclusive << false << 10.0 << 2.0 << 50.0 << 100.0 << 12.0
                                    << 500.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    // NoTax ignores the 12 % rate: 4 × 25 = 100 subtotal over 60 tablets gives 1.67 landed.
    QTest::newRow("tax type no ignores the rate") << TaxType::NoTax << false << 4.0 << 0.0 << 25.0 << 0.0
                                                  << 12.0 << 0.0 << 100.0 << 0.0 << 0.0 << 100.0 << 1.67;
    // 15 / 1.12 = 13.39 taxable leaves 1.61 tax, which cannot split evenly; each half is 0.80 and
    // the leftover paisa joins taxable as 13.40, keeping 13.40 + 0.80 × 2 = 15.00.
    QTest::newRow("odd paisa of an inclusive amount goes to taxable")
        << TaxType::Inclusive << false << 1.0 << 0.0 << 15.0 << 0.0 << 12.0 << 0.0 << 13.4 << 0.8 << 0.0
        << 15.0 << 1.0;
    // An empty line yields zeros everywhere, including landed cost with 0 units, instead of a
    // division by zero.
    QTest::newRow("nothing keyed") << TaxType::Exclusive << false << 0.0 << 0.0 << 0.0 << 0.0 << 12.0 << 0.0
                                   << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
}

void PurchaseCalculatorTest::lineAmounts() {
    QFETCH(TaxType, taxType);
    QFETCH(bool, interState);
    QFETCH(double, quantity);
    QFETCH(double, freeQuantity);
    QFETCH(double, price);
    QFETCH(double, discountPercent);
    QFETCH(double, gst);
    QFETCH(double, discount);
    QFETCH(double, taxable);
    QFETCH(double, cgst);
    QFETCH(double, igst);
    QFETCH(double, subtotal);
    QFETCH(double, landedCost);
    // The calculator holds the tax type and whether the sale is inter-state, so one instance
    // prices every line of a bill the same way.
    const PurchaseCalculator calculator(taxType, interState);
    const PurchaseLineAmounts a =
        calculator.lineAmounts(line(quantity, freeQuantity, 15, QStringLiteral("STRIP"),
                                    QStringLiteral("STRIP"), price, discountPercent, gst));
    QCOMPARE(a.discount, discount);
    QCOMPARE(a.split.taxable, taxable);
    QCOMPARE(a.split.cgst, cgst);
    // SGST is checked against the CGST column: intra-state tax is always split into two equal
    // halves.
    QCOMPARE(a.split.sgst, cgst);
    QCOMPARE(a.split.igst, igst);
    QCOMPARE(a.subtotal, subtotal);
    QCOMPARE(a.landedCost, landedCost);
    // Landed cost is rounded (7.47 × 15 = 112.05), so costOfUnits must give back the subtotal
    // exactly for all the line's units.
    QCOMPARE(a.costOfUnits(a.totalUnits), subtotal);
}

void PurchaseCalculatorTest::summary_data() {
    // Each value becomes one exclusive line of one unit, pack size 1, at 12 %.
    QTest::addColumn<QList<double>>("exclusiveTaxables"); // at 12 %, one line each
    QTest::addColumn<double>("billDiscountPercent");
    QTest::addColumn<double>("discount");
    QTest::addColumn<double>("taxable");
    QTest::addColumn<double>("cgst");
    QTest::addColumn<double>("roundOff");
    QTest::addColumn<double>("net");
    QTest::newRow("5 % bill discount")
        << QList<double>{450.0, 100.0} << 5.0 << 30.8 << 522.5 << 31.35 << 0.8 << 586.0;
    // 585.00 = 522.32 taxable + 31.34 × 2; 585.01 one paisa more.
    QTest::newRow("585.00 stays") << QList<double>{522.32} << 0.0 << 0.0 << 522.32 << 31.34 << 0.0 << 585.0;
    // 522.33 × 0.06 = 31.3398 rounds to 31.34, so the bill is 585.01 and any paisa above a whole
    // rupee rounds up, adding 0.99.
    QTest::newRow("585.01 is raised")
        << QList<double>{522.33} << 0.0 << 0.0 << 522.33 << 31.34 << 0.99 << 586.0;
    // A 100 % bill discount takes the whole 504 subtotal, leaving nothing to round.
    QTest::newRow("100 % bill discount")
        << QList<double>{450.0} << 100.0 << 504.0 << 0.0 << 0.0 << 0.0 << 0.0;
    // With no lines the percentage has nothing to apply to, and every total stays 0.
    QTest::newRow("no lines") << QList<double>{} << 5.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
}

void PurchaseCalculatorTest::summary() {
    QFETCH(QList<double>, exclusiveTaxables);
    QFETCH(double, billDiscountPercent);
    QFETCH(double, discount);
    QFETCH(double, taxable);
    QFETCH(double, cgst);
    QFETCH(double, roundOff);
    QFETCH(double, net);
    const PurchaseCalculator calculator(TaxType::Exclusive);
    QList<PurchaseLineAmounts> lines;
    for (double value : exclusiveTaxables)
        lines.append(calculator.lineAmounts(
            line(1, 0, 1, QStringLiteral("STRIP"), QStringLiteral("STRIP"), value, 0, 12)));
    const PurchaseSummary s = calculator.summary(lines, billDiscountPercent);
    // totalItems counts lines, not units or quantity.
    QCOMPARE(s.totalItems, int(exclusiveTaxables.size()));
    QCOMPARE(s.discount, discount);
    QCOMPARE(s.taxable, taxable);
    QCOMPARE(s.cgst, cgst);
    QCOMPARE(s.sgst, cgst);
    QCOMPARE(s.roundOff, roundOff);
    QCOMPARE(s.netAmount, net);
}

void PurchaseCalculatorTest::recalculateWritesTheLine() {
    // Row values arrive as JSON strings or numbers, and the row must be read either way; "10" and
    // "15" are numeric strings.
    QList<QJsonObject> rows{QJsonObject{{QStringLiteral("quantity"), QStringLiteral("10")},
                                        {QStringLiteral("free_quantity"), 2},
                                        {QStringLiteral("pack_size"), QStringLiteral("15")},
                                        {QStringLiteral("pack_type"), QStringLiteral("STRIP")},
                                        {QStringLiteral("selected_unit"), QStringLiteral("STRIP")},
                                        {QStringLiteral("base_unit"), QStringLiteral("TABLET")},
                                        {QStringLiteral("purchase_price_per_unit"), 50},
                                        {QStringLiteral("discount_percent"), 10},
                                        {QStringLiteral("gst_percent"), QStringLiteral("not a rate")}}};
    // recalculate writes its results back into each row object in the list, so rows must stay
    // alive and mutable, and it also returns the bill summary.
    const PurchaseSummary s = PurchaseCalculator(TaxType::Exclusive).recalculate(rows, 0);
    const QJsonObject &r = rows.first();
    // (10 + 2 free) × 15 = 180 tablets, also written as display text joining the count and base
    // unit.
    QCOMPARE(r.value(QStringLiteral("total_units")).toDouble(), 180.0);
    QCOMPARE(r.value(QStringLiteral("display_units")).toString(), QStringLiteral("180 TABLET"));
    QCOMPARE(r.value(QStringLiteral("purchase_discount_amount")).toDouble(), 50.0);
    QCOMPARE(r.value(QStringLiteral("purchase_discount_percent")).toDouble(), 10.0);
    QCOMPARE(r.value(QStringLiteral("subtotal")).toDouble(), 450.0); // a rate that is no number counts 0
    // With the rate counted as 0, 450 / 180 = 2.50 a tablet.
    QCOMPARE(r.value(QStringLiteral("landed_cost")).toDouble(), 2.5);
    // totalQuantity adds paid and free quantity, 10 + 2, before pack conversion.
    QCOMPARE(s.totalQuantity, 12.0);
    QCOMPARE(s.totalUnits, 180.0);
    QCOMPARE(s.netAmount, 450.0);
}

void PurchaseCalculatorTest::pricing_data() {
    QTest::addColumn<double>("purchase");
    QTest::addColumn<double>("mrp");
    QTest::addColumn<double>("selling");
    QTest::addColumn<QStringList>("errors");
    // Purchase equal to MRP already fails; the rule is greater than or equal, and prices appear
    // with two decimals and the rupee sign.
    QTest::newRow("purchase equals MRP")
        << 100.0 << 100.0 << 0.0
        << QStringList{
               QStringLiteral("Purchase Price (₹100.00) cannot be greater than or equal to MRP (₹100.00).")};
    // Every price zero gives no errors at all; the need for MRP or selling price arises only once
    // a purchase price is keyed.
    QTest::newRow("nothing at all") << 0.0 << 0.0 << 0.0 << QStringList{};
    QTest::newRow("only a purchase price")
        << 10.0 << 0.0 << 0.0 << QStringList{QStringLiteral("Must provide either MRP or Selling Price.")};
    QTest::newRow("selling above MRP")
        << 90.0 << 110.0 << 120.0
        << QStringList{QStringLiteral("Selling Price (₹120.00) cannot exceed MRP (₹110.00).")};
    // Selling exactly at MRP is allowed; only exceeding it fails.
    QTest::newRow("selling equals MRP") << 90.0 << 110.0 << 110.0 << QStringList{};
    // All three rules fail here, and the errors come in this order: purchase against MRP, selling
    // against MRP, purchase against selling.
    QTest::newRow("every rule")
        << 130.5 << 120.0 << 125.0
        << QStringList{
               QStringLiteral("Purchase Price (₹130.50) cannot be greater than or equal to MRP (₹120.00)."),
               QStringLiteral("Selling Price (₹125.00) cannot exceed MRP (₹120.00)."),
               QStringLiteral("Purchase Price (₹130.50) cannot be greater than or equal to Selling Price "
                              "(₹125.00) to avoid negative profit.")};
}

void PurchaseCalculatorTest::pricing() {
    QFETCH(double, purchase);
    QFETCH(double, mrp);
    QFETCH(double, selling);
    QFETCH(QStringList, errors);
    const PricingCheck check = PricingValidationService::validatePricing(purchase, mrp, selling);
    QCOMPARE(check.errors, errors);
    // isValid is expected to be true exactly when the error list is empty.
    QCOMPARE(check.isValid, errors.isEmpty());
}

void PurchaseCalculatorTest::saleFallback_data() {
    QTest::addColumn<double>("mrp");
    QTest::addColumn<double>("selling");
    QTest::addColumn<QString>("error");
    QTest::addColumn<double>("mrpAfter");
    QTest::addColumn<double>("sellingAfter");
    // A missing price is copied from the other, so a row with only a selling price gets it as MRP
    // too.
    QTest::newRow("MRP from selling price") << 0.0 << 45.0 << QString() << 45.0 << 45.0;
    QTest::newRow("selling price from MRP") << 50.0 << 0.0 << QString() << 50.0 << 50.0;
    QTest::newRow("both kept") << 50.0 << 48.0 << QString() << 50.0 << 48.0;
    // With neither price the row is left unchanged and the error names the row's product_name.
    QTest::newRow("neither") << 0.0 << 0.0
                             << QStringLiteral(
                                    "Item \"Dolo 650\" must have either an MRP or a Selling Price.")
                             << 0.0 << 0.0;
}

void PurchaseCalculatorTest::saleFallback() {
    QFETCH(double, mrp);
    QFETCH(double, selling);
    QFETCH(QString, error);
    QFETCH(double, mrpAfter);
    QFETCH(double, sellingAfter);
    QJsonObject row{{QStringLiteral("product_name"), QStringLiteral("Dolo 650")},
                    {QStringLiteral("mrp_per_unit"), mrp},
                    {QStringLiteral("selling_price_per_unit"), selling}};
    // settleSalePrices edits the row in place and returns an error only when it cannot settle it;
    // no error reads as an empty string here.
    QCOMPARE(PricingValidationService::settleSalePrices(row).value_or(QString()), error);
    QCOMPARE(row.value(QStringLiteral("mrp_per_unit")).toDouble(), mrpAfter);
    QCOMPARE(row.value(QStringLiteral("selling_price_per_unit")).toDouble(), sellingAfter);
}

void PurchaseCalculatorTest::sellingPriceFollowsMrp() {
    // Each step: the MRP and selling price the entry row holds after a keystroke, and the selling
    // price it must show.
    struct Step {
        double mrp, selling, shown;
    };
    // 30 is followed from 0; 32 follows the MRP because 30 still equalled the previous MRP; once
    // 28 is typed the follower stops, and even a later 35 MRP keeps 28.
    const Step steps[] = {{30, 0, 30}, {32, 30, 32}, {32, 28, 28}, {35, 28, 28}};
    // The follower keeps state between calls, so the steps must run in order through one instance.
    SellingPriceFollower follower;
    for (const Step &step : steps)
        QCOMPARE(follower.follow(step.mrp, step.selling), step.shown);
    // As called here, a selling price equal to the first value moves to the second (30 becomes
    // 32); a different price, or a second value of 0, keeps the third unchanged.
    QCOMPARE(SellingPriceFollower::followInTable(30, 32, 30), 32.0);
    QCOMPARE(SellingPriceFollower::followInTable(30, 30, 28), 28.0);
    QCOMPARE(SellingPriceFollower::followInTable(30, 0, 28), 28.0);
}

void PurchaseCalculatorTest::dueDate_data() {
    QTest::addColumn<QDate>("invoiceDate");
    QTest::addColumn<QString>("terms");
    QTest::addColumn<QDate>("due");
    // This date must match the reference date dueDate() passes as today, or the empty-date row
    // expects the wrong due date.
    const QDate today(2025, 2, 1);
    // Jan 20 + 45 days: 11 to Jan 31, 28 through Feb, 6 into March gives Mar 6.
    QTest::newRow("45 days") << QDate(2025, 1, 20) << QStringLiteral("45 days") << QDate(2025, 3, 6);
    QTest::newRow("no digits") << QDate(2025, 1, 20) << QStringLiteral("on delivery") << QDate(2025, 1, 20);
    QTest::newRow("zero days") << QDate(2025, 1, 20) << QStringLiteral("0") << QDate(2025, 1, 20);
    // "Net 30" takes its digits from inside the text, and an invalid invoice date falls back to
    // the passed today, 2025-02-01 + 30.
    QTest::newRow("no invoice date is today") << QDate() << QStringLiteral("Net 30") << today.addDays(30);
    // A digit run too large to read as a number counts as no term, leaving the due date on the
    // invoice date.
    QTest::newRow("digits beyond a number")
        << QDate(2025, 1, 20) << QStringLiteral("99999999999 days") << QDate(2025, 1, 20);
}

void PurchaseCalculatorTest::dueDate() {
    QFETCH(QDate, invoiceDate);
    QFETCH(QString, terms);
    QFETCH(QDate, due);
    QCOMPARE(velmo::purchases::dueDate(invoiceDate, terms, QDate(2025, 2, 1)), due);
}

void PurchaseCalculatorTest::supplierAmount_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("net");
    QTest::addColumn<AmountMatch>("match");
    // Typed amounts within about two rupees of the net match; 2.00 below matches but 2.02 below
    // does not.
    QTest::newRow("2.00 apart") << QStringLiteral("998.00") << 1000.0 << AmountMatch::Matched;
    QTest::newRow("2.02 apart") << QStringLiteral("997.98") << 1000.0 << AmountMatch::Mismatch;
    QTest::newRow("2.01 above") << QStringLiteral("1002.01") << 1000.0 << AmountMatch::Matched;
    // Surrounding spaces are trimmed before the typed text is parsed.
    QTest::newRow("exact") << QStringLiteral(" 586 ") << 586.0 << AmountMatch::Matched;
    QTest::newRow("empty") << QString() << 586.0 << AmountMatch::NotTyped;
    // Text that is not wholly a number counts as nothing typed, not as a mismatch.
    QTest::newRow("not a number") << QStringLiteral("12a") << 586.0 << AmountMatch::NotTyped;
}

void PurchaseCalculatorTest::supplierAmount() {
    QFETCH(QString, typed);
    QFETCH(double, net);
    QFETCH(AmountMatch, match);
    QCOMPARE(matchSupplierAmount(typed, net), match);
}

void PurchaseCalculatorTest::payment_data() {
    QTest::addColumn<bool>("editing");
    QTest::addColumn<double>("alreadyPaid");
    QTest::addColumn<QList<double>>("applied");
    QTest::addColumn<double>("paid");
    QTest::addColumn<double>("due");
    QTest::addColumn<QString>("status");
    QTest::newRow("create: applied twice is paid once")
        << false << 0.0 << QList<double>{300, 300} << 300.0 << 700.0 << QStringLiteral("partial");
    // When editing, the new amount adds to what was already paid: 200 + 300 = 500, leaving 500 due
    // of 1000.
    QTest::newRow("edit: on top of what was paid")
        << true << 200.0 << QList<double>{300} << 500.0 << 500.0 << QStringLiteral("partial");
    QTest::newRow("paid in full") << false << 0.0 << QList<double>{1000} << 1000.0 << 0.0
                                  << QStringLiteral("paid");
    // Paying 1200 against 1000 records all 1200 as paid but clamps the due amount at 0.
    QTest::newRow("overpaid owes nothing")
        << false << 0.0 << QList<double>{1200} << 1200.0 << 0.0 << QStringLiteral("paid");
    QTest::newRow("nothing paid") << false << 0.0 << QList<double>{0} << 0.0 << 1000.0
                                  << QStringLiteral("unpaid");
}

void PurchaseCalculatorTest::payment() {
    QFETCH(bool, editing);
    QFETCH(double, alreadyPaid);
    QFETCH(QList<double>, applied);
    QFETCH(double, paid);
    QFETCH(double, due);
    QFETCH(QString, status);
    PaymentState state;
    for (double amount : applied)
        state = applyPayment(1000.0, alreadyPaid, amount, editing);
    QCOMPARE(state.amountPaid, paid);
    QCOMPARE(state.amountDue, due);
    QCOMPARE(state.paymentStatus, status);
}

void PurchaseCalculatorTest::expiryMonth_data() {
    QTest::addColumn<QString>("expiry");
    QTest::addColumn<bool>("past");
    QTest::newRow("last month") << QStringLiteral("2025-01") << true;
    QTest::newRow("this month") << QStringLiteral("2025-02") << false;
    // A full date is read by its year and month, so a day within the current month is not past.
    QTest::newRow("full date this month") << QStringLiteral("2025-02-01") << false;
    QTest::newRow("next year") << QStringLiteral("2026-01") << false;
    // An expiry that cannot be read as a month is never reported as past.
    QTest::newRow("not a month") << QStringLiteral("soon") << false;
}

void PurchaseCalculatorTest::expiryMonth() {
    QFETCH(QString, expiry);
    QFETCH(bool, past);
    // With a fixed today of Feb 14, only months before February 2025 count as past.
    QCOMPARE(isPastExpiryMonth(expiry, QDate(2025, 2, 14)), past);
}

// The tests need no application object, so QtTest's main runs them without creating one.
QTEST_APPLESS_MAIN(PurchaseCalculatorTest)
#include "tst_purchasecalculator.moc"
