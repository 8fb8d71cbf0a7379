// Proves the counter's rules around the calculator: policies, caps and warnings, the bill discount
// with its profit rule and confirmation, the tax mode from GSTINs and the loyalty deduction.
#include "salefixtures.h"
#include "sales/billingcalculatorservice.h"
#include "sales/counterrules.h"

#include <QJsonDocument>
#include <QtTest>

using namespace velmo::sales;
using namespace velmo::sales::counter;
using velmo::sales::fixtures::makeLine;

// Registers these types with Qt's meta-type system so the data-driven tests can put them in
// QTest::addColumn rows and read them back with QFETCH.
Q_DECLARE_METATYPE(velmo::sales::SaleLine)
Q_DECLARE_METATYPE(velmo::sales::TaxDetermination)
Q_DECLARE_METATYPE(velmo::sales::TaxMode)
Q_DECLARE_METATYPE(velmo::sales::AlertCode)
Q_DECLARE_METATYPE(velmo::sales::counter::BillDiscountType)
Q_DECLARE_METATYPE(velmo::sales::counter::BillDiscountState)

#define COMPARE_RUPEES(actual, expected)                                                                     \
    QCOMPARE(QString::number((actual), 'f', 6), QString::number((expected), 'f', 6))

namespace {

// Builds a policy from JSON text. Text that fails to parse gives a null QJsonDocument, whose
// object() is empty, so a typo in a fixture yields a policy built from an empty object rather than
// a failure here.
DiscountPolicy policy(const char *json) {
    return DiscountPolicy::fromJson(QJsonDocument::fromJson(json).object());
}

// Generic medicines: 5 % to 20 %, given 20 % by default.
const DiscountPolicy genericRange = policy(
    R"({"id": 1, "scope_type": "product_type", "product_type": "Generic", "discount_type": "percentage",
               "discount_value": 0, "min_discount_percent": 5, "max_discount_percent": 20})");
// One product at 12 %, saved from the form with the range left at 0 - 0.
const DiscountPolicy productTwelve =
    policy(R"({"id": 2, "scope_type": "product", "product_id": 42, "category_id": null, "product_type": null,
               "discount_type": "percentage", "discount_value": 12, "min_discount_percent": 0,
               "max_discount_percent": 0})");
// Category 7 with an 8 % default and a 2 % to 10 % range. Only resolvesPolicyByPrecedence uses it,
// as the middle rung between product and type.
const DiscountPolicy categoryEight =
    policy(R"({"id": 3, "scope_type": "category", "category_id": 7, "discount_type": "percentage",
               "discount_value": 8, "min_discount_percent": 2, "max_discount_percent": 10})");
// A flat policy. applyDefaultDiscount is expected to put its value in discount_amount and leave
// discount_percent at zero.
const DiscountPolicy flatTen = policy(R"({"id": 4, "scope_type": "product", "product_id": 99,
                                          "discount_type": "flat", "discount_value": 10})");

// Keeps the alerts' order, so comparing the result checks both which alerts were raised and the
// order they were raised in.
QList<AlertCode> codes(const QList<CounterAlert> &alerts) {
    QList<AlertCode> out;
    for (const CounterAlert &a : alerts)
        out.append(a.code);
    return out;
}

// A one-item summary whose total, subtotal, taxable amount and total amount are all the same
// figure. The bill-discount expectations can then be worked from the total alone, with profit and
// product discount feeding only the profit rule and the confirmation.
PaymentSummary bill(double total, double profit, double productDiscount) {
    PaymentSummary s;
    s.total_items = 1;
    s.total = total;
    s.subtotal = total;
    s.taxable_amount = total;
    s.total_amount = total;
    s.total_profit = profit;
    s.product_discount_total = productDiscount;
    return s;
}

} // namespace

// Each private slot runs as one test. A slot ending in _data supplies the rows for the slot of the
// same name without the suffix.
class TestCounterRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void resolvesPolicyByPrecedence();
    void defaultDiscountFromPolicy();
    void lineRules_data();
    void lineRules();
    void stockLimitWarnsOncePerPass();
    void lineRulesReprice();
    void lineAlertTexts();
    void billDiscount_data();
    void billDiscount();
    void billDiscountConfirmation();
    void profitRefusalText();
    void taxModeFromGstins_data();
    void taxModeFromGstins();
    void taxSettingsChangesAskForReprice();
    void loyalty_data();
    void loyalty();
    void translatorIsUsed();
    void settingsAndPolicyList();
};

void TestCounterRules::resolvesPolicyByPrecedence() {
    SaleLine l = makeLine({});
    l.product_id = 42;
    l.category_id = 7;
    l.product_type = QStringLiteral("generic");
    // The list runs type, category, product, the reverse of the expected precedence, so a match on
    // list order alone would fail the first check.
    const QList<DiscountPolicy> all{genericRange, categoryEight, productTwelve};

    QCOMPARE(resolveDiscountPolicy(l, all)->id, 2); // product before category before type
    l.product_id = 43;
    // Product 43 no longer matches the product policy, so the category 7 policy is next.
    QCOMPARE(resolveDiscountPolicy(l, all)->id, 3);
    l.category_id = 8;
    // With the category moved to 8, only the product type is left to match. The lowercase line
    // value still finds the capitalised policy.
    QCOMPARE(resolveDiscountPolicy(l, all)->id, 1); // "generic" matches "Generic"
    l.product_type = QStringLiteral("branded");
    // Nothing matches any more, so the result is an empty optional rather than a fallback policy.
    QVERIFY(!resolveDiscountPolicy(l, all).has_value());

    // A line without a product or category never matches a policy whose id is missing.
    SaleLine bare;
    // Neither the line nor the policy has a product id. Two absent ids must not count as equal, or
    // a blank line would pick up the 50 % discount.
    const DiscountPolicy noId = policy(R"({"scope_type": "product", "discount_value": 50})");
    QVERIFY(!resolveDiscountPolicy(bare, {noId}).has_value());
}

void TestCounterRules::defaultDiscountFromPolicy() {
    SaleLine l = makeLine({});
    l.product_id = 42;
    applyDefaultDiscount(l, {productTwelve});
    QCOMPARE(l.discount_percent, 12.0);

    SaleLine g = makeLine({});
    g.product_type = QStringLiteral("Generic");
    applyDefaultDiscount(g, {genericRange});
    // The range policy's discount_value is 0, yet the line gets 20, the top of the 5 % to 20 %
    // range, not the stored value.
    QCOMPARE(g.discount_percent, 20.0); // a medicine type gives its maximum

    SaleLine f = makeLine({});
    f.product_id = 99;
    applyDefaultDiscount(f, {flatTen});
    QCOMPARE(f.discount_percent, 0.0);
    QCOMPARE(f.discount_amount, 10.0);

    // The line is not given product 42, so the product policy cannot match and the test expects
    // the line's own 3 % to survive unchanged.
    SaleLine none = makeLine({.discountPercent = 3});
    applyDefaultDiscount(none, {productTwelve});
    QCOMPARE(none.discount_percent, 3.0);
}

void TestCounterRules::lineRules_data() {
    QTest::addColumn<SaleLine>("line");
    QTest::addColumn<double>("expectedDiscount");
    QTest::addColumn<double>("expectedQuantity");
    QTest::addColumn<QList<AlertCode>>("expectedAlerts");

    // Builds a line with the lowercase type "generic" so that genericRange applies. An MRP of 0
    // leaves the line with no pre-applied discount unless a row passes one.
    const auto generic = [](double discount, double selling = 50, double mrp = 0) {
        SaleLine l = makeLine({.sellingPrice = selling, .mrp = mrp, .discountPercent = discount});
        l.product_type = QStringLiteral("generic");
        return l;
    };

    QTest::newRow("plain line") << makeLine({.sellingPrice = 50, .discountPercent = 10}) << 10.0 << 1.0
                                << QList<AlertCode>{};
    // Two alerts in this order: the cut to 100 comes first, then the high-discount check sees 100,
    // which is above the default threshold of 50.
    QTest::newRow("150 % cut to 100")
        << makeLine({.sellingPrice = 50, .discountPercent = 150}) << 100.0 << 1.0
        << QList<AlertCode>{AlertCode::LineDiscountAboveHundred, AlertCode::HighLineDiscount};
    // 30 is cut to the policy maximum of 20. The high-discount warning does not fire because 20 is
    // not above 50.
    QTest::newRow("above the policy maximum")
        << generic(30) << 20.0 << 1.0 << QList<AlertCode>{AlertCode::LineDiscountAboveMax};
    // 2 is below the policy minimum of 5, so it is raised to 5 and a notice is raised.
    QTest::newRow("below the policy minimum is raised")
        << generic(2) << 5.0 << 1.0 << QList<AlertCode>{AlertCode::MinimumDiscountApplied};
    // The minimum applies only to a discount that was actually entered; zero stays zero with no
    // alert.
    QTest::newRow("no discount is not raised") << generic(0) << 0.0 << 1.0 << QList<AlertCode>{};
    QTest::newRow("inside the range") << generic(15) << 15.0 << 1.0 << QList<AlertCode>{};
    // A selling price of 45 under an MRP of 50 is already a 10 % cut. Adding 5 % warns, but the 5
    // % is kept.
    QTest::newRow("double discount warns and keeps")
        << makeLine({.sellingPrice = 45, .mrp = 50, .discountPercent = 5}) << 5.0 << 1.0
        << QList<AlertCode>{AlertCode::DoubleDiscount};
    // With no selling price there is nothing to compare with the MRP, so no double-discount
    // warning.
    QTest::newRow("no selling price is no pre-applied discount")
        << makeLine({.sellingPrice = 0, .mrp = 50, .discountPercent = 5}) << 5.0 << 1.0 << QList<AlertCode>{};
    QTest::newRow("high discount warns and keeps")
        << makeLine({.sellingPrice = 50, .discountPercent = 60}) << 60.0 << 1.0
        << QList<AlertCode>{AlertCode::HighLineDiscount};
    // The high-discount test is strictly greater than: 50 against a threshold of 50 raises
    // nothing.
    QTest::newRow("exactly the threshold is not high")
        << makeLine({.sellingPrice = 50, .discountPercent = 50}) << 50.0 << 1.0 << QList<AlertCode>{};

    // Product 42 matches productTwelve, whose range was saved as 0 to 0. That range must be
    // treated as no range at all, or the 12 % would be cut to a maximum of 0.
    SaleLine product = makeLine({.sellingPrice = 50, .discountPercent = 12});
    product.product_id = 42;
    QTest::newRow("product policy without a range keeps its own discount")
        << product << 12.0 << 1.0 << QList<AlertCode>{};

    // By the loaded row below, three packs hold 30 base units, so a pack is 10 units. 25 units in
    // stock hold two whole packs, and 3 packs are cut to 2 rather than to a fraction.
    SaleLine packs = makeLine({.quantity = 3, .sellingPrice = 50});
    packs.current_quantity = 25;
    QTest::newRow("packs cut to whole packs in stock")
        << packs << 0.0 << 2.0 << QList<AlertCode>{AlertCode::StockLimitExceeded};

    // Sold in loose units, the quantity and the stock are in the same unit, so 30 is cut straight
    // to 25.
    SaleLine loose = makeLine({.selectedUnit = "Tablet", .quantity = 30, .sellingPrice = 50});
    loose.current_quantity = 25;
    QTest::newRow("loose units cut to the stock")
        << loose << 0.0 << 25.0 << QList<AlertCode>{AlertCode::StockLimitExceeded};

    // Stock 5 plus the 30 units this saved bill already holds gives 35 available. 3 packs need 30,
    // so the quantity stays and no alert is raised.
    SaleLine loaded = makeLine({.quantity = 3, .sellingPrice = 50});
    loaded.current_quantity = 5;
    loaded.original_total_base_units = 30; // the saved bill already held three strips
    QTest::newRow("a loaded bill's own units are available") << loaded << 0.0 << 3.0 << QList<AlertCode>{};

    // current_quantity is left unset here, so the line has no stock figure and even 500 packs
    // pass.
    SaleLine unknown = makeLine({.quantity = 500, .sellingPrice = 50});
    QTest::newRow("unknown stock is not limited") << unknown << 0.0 << 500.0 << QList<AlertCode>{};

    // The quantity floor is zero. A stock of -4 never produces a negative quantity.
    SaleLine negative = makeLine({.quantity = 1, .sellingPrice = 50});
    negative.current_quantity = -4;
    QTest::newRow("negative stock cuts to zero, never below")
        << negative << 0.0 << 0.0 << QList<AlertCode>{AlertCode::StockLimitExceeded};
}

// Every row runs against only genericRange and productTwelve, with intra-state tax on a GST
// invoice and the default high-discount threshold.
void TestCounterRules::lineRules() {
    QFETCH(SaleLine, line);
    QFETCH(double, expectedDiscount);
    QFETCH(double, expectedQuantity);
    QFETCH(QList<AlertCode>, expectedAlerts);

    QList<SaleLine> lines{line};
    const LineRulesOutcome out =
        applyLineRules(lines, {genericRange, productTwelve}, TaxMode::Intra, InvoiceType::Gst);
    QCOMPARE(lines[0].discount_percent, expectedDiscount);
    QCOMPARE(lines[0].quantity, expectedQuantity);
    QCOMPARE(codes(out.alerts), expectedAlerts);
    for (const CounterAlert &a : out.alerts)
        QCOMPARE(a.lineIndex, 0);
}

// Each line asks for 5 packs, which is 50 units, against 10 units in stock, so each is cut to one
// whole pack.
void TestCounterRules::stockLimitWarnsOncePerPass() {
    QList<SaleLine> lines;
    for (int i = 0; i < 3; ++i) {
        SaleLine l = makeLine({.quantity = 5, .sellingPrice = 50});
        l.current_quantity = 10;
        lines.append(l);
    }
    // An empty policy list isolates the stock limit from any discount rule.
    const LineRulesOutcome out = applyLineRules(lines, {}, TaxMode::Intra, InvoiceType::Gst);
    QCOMPARE(codes(out.alerts), QList<AlertCode>{AlertCode::StockLimitExceeded});
    for (const SaleLine &l : lines)
        QCOMPARE(l.quantity, 1.0); // every line is cut, the warning is shown once
}

// 150 % is cut to 100 %, so 2 × 50 gives a discount amount of 100 and a subtotal of 0.
// applyLineRules must reprice after cutting, or the summary would still carry the old figures.
void TestCounterRules::lineRulesReprice() {
    QList<SaleLine> lines{makeLine({.quantity = 2, .sellingPrice = 50, .discountPercent = 150})};
    const LineRulesOutcome out = applyLineRules(lines, {}, TaxMode::Intra, InvoiceType::Gst);
    COMPARE_RUPEES(lines[0].discount_amount, 100.0);
    COMPARE_RUPEES(lines[0].subtotal, 0.0);
    COMPARE_RUPEES(out.summary.total_amount, 0.0);
    // total_items is 1 while the quantity is 2, so the summary counts lines, not units.
    QCOMPARE(out.summary.total_items, 1);
}

// One line trips four rules at once, and the expected order is stock, maximum, double discount,
// high discount.
void TestCounterRules::lineAlertTexts() {
    SaleLine l = makeLine({.quantity = 3, .sellingPrice = 45, .mrp = 60, .discountPercent = 70});
    l.product_name = QStringLiteral("Dolo 650");
    l.product_type = QStringLiteral("generic");
    l.current_quantity = 25;
    QList<SaleLine> lines{l};
    // The trailing argument lowers the high-discount threshold to 15.
    const LineRulesOutcome out =
        applyLineRules(lines, {genericRange}, TaxMode::Intra, InvoiceType::Gst, /*threshold*/ 15);
    // Worked through: 3 packs are 30 units against 25 in stock. 70 % is cut to the 20 % maximum.
    // The pre-applied cut is (60 − 45) / 60 = 25 %. 20 is above 15, so the high warning fires too.
    QCOMPARE(codes(out.alerts),
             (QList<AlertCode>{AlertCode::StockLimitExceeded, AlertCode::LineDiscountAboveMax,
                               AlertCode::DoubleDiscount, AlertCode::HighLineDiscount}));
    QCOMPARE(out.alerts[0].titleText(), QStringLiteral("Stock Limit Exceeded"));
    QCOMPARE(
        out.alerts[0].text(),
        QStringLiteral(
            "Quantity (30) units exceeds available stock (25) for Dolo 650. Adjusted to max available."));
    QCOMPARE(out.alerts[1].titleText(), QStringLiteral("Discount Limit Exceeded"));
    QCOMPARE(out.alerts[1].text(), QStringLiteral("Max discount for generic medicines is 20%."));
    QCOMPARE(out.alerts[2].titleText(), QStringLiteral("Double Discount Detected"));
    // The additional figure is the 20 % left after the maximum cut, not the 70 % that was entered.
    QCOMPARE(out.alerts[2].text(),
             QStringLiteral("This product already has a pre-applied discount of 25.00%. "
                            "You are adding an additional 20%."));
    QCOMPARE(out.alerts[3].titleText(), QStringLiteral("High Discount Warning"));
    QCOMPARE(out.alerts[3].text(),
             QStringLiteral("You are applying more than 15% discount to this product."));
    QCOMPARE(out.alerts[3].severity, AlertSeverity::Warning);

    // 1 % is raised to the 5 % minimum, which is reported with Notice severity rather than
    // Warning.
    QList<SaleLine> low{makeLine({.sellingPrice = 50, .discountPercent = 1})};
    low[0].product_type = QStringLiteral("generic");
    const LineRulesOutcome raised = applyLineRules(low, {genericRange}, TaxMode::Intra, InvoiceType::Gst);
    QCOMPARE(raised.alerts[0].titleText(), QStringLiteral("Minimum Discount Applied"));
    QCOMPARE(raised.alerts[0].text(), QStringLiteral("Min discount for generic medicines is 5%."));
    QCOMPARE(raised.alerts[0].severity, AlertSeverity::Notice);

    // With no policies, 101 % reaches only the hundred-percent cap, which carries Error severity.
    QList<SaleLine> over{makeLine({.sellingPrice = 50, .discountPercent = 101})};
    const LineRulesOutcome critical = applyLineRules(over, {}, TaxMode::Intra, InvoiceType::Gst);
    QCOMPARE(critical.alerts[0].titleText(), QStringLiteral("Critical Error"));
    QCOMPARE(critical.alerts[0].text(), QStringLiteral("Discount cannot exceed 100%."));
    QCOMPARE(critical.alerts[0].severity, AlertSeverity::Error);
}

// Each row is a base bill (total, profit, product discount), a bill-discount entry with its type,
// and the expected state, stored entry, applied rupee discount and alert codes.
void TestCounterRules::billDiscount_data() {
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("profit");
    QTest::addColumn<double>("productDiscount");
    QTest::addColumn<double>("entry");
    QTest::addColumn<BillDiscountType>("type");
    QTest::addColumn<BillDiscountState>("state");
    QTest::addColumn<double>("expectedEntry");
    QTest::addColumn<double>("expectedDiscount");
    QTest::addColumn<QList<AlertCode>>("alerts");

    const auto P = BillDiscountType::Percentage;
    const auto F = BillDiscountType::Flat;
    const auto applied = BillDiscountState::Applied;

    // Product 0 plus bill 20 is within the profit of 60, and no product discount means no
    // confirmation is needed.
    QTest::newRow("flat within profit")
        << 200.0 << 60.0 << 0.0 << 20.0 << F << applied << 20.0 << 20.0 << QList<AlertCode>{};
    // 10 % of 200 is 20. The entry stays 10 while the discount is 20 rupees.
    QTest::newRow("percentage within profit")
        << 200.0 << 60.0 << 0.0 << 10.0 << P << applied << 10.0 << 20.0 << QList<AlertCode>{};
    // With zero profit the profit rule is skipped, so only the cap applies: 150 becomes 100, which
    // is 200 rupees.
    QTest::newRow("percentage 150 becomes 100")
        << 200.0 << 0.0 << 0.0 << 150.0 << P << applied << 100.0 << 200.0
        << QList<AlertCode>{AlertCode::BillDiscountAboveHundred};
    // 60 % is above the 50 % threshold. It warns but is still applied as 120 rupees.
    QTest::newRow("percentage above the threshold warns")
        << 200.0 << 0.0 << 0.0 << 60.0 << P << applied << 60.0 << 120.0
        << QList<AlertCode>{AlertCode::HighBillDiscountPercent};
    // A flat 250 cannot exceed the 200 subtotal, so both the stored entry and the discount become
    // 200.
    QTest::newRow("flat above the subtotal is cut")
        << 200.0 << 0.0 << 0.0 << 250.0 << F << applied << 200.0 << 200.0
        << QList<AlertCode>{AlertCode::FlatDiscountAboveSubtotal};
    // 120 is more than half of 200, so it warns, but the amount is kept.
    QTest::newRow("flat above half the subtotal warns")
        << 200.0 << 0.0 << 0.0 << 120.0 << F << applied << 120.0 << 120.0
        << QList<AlertCode>{AlertCode::HighBillDiscountFlat};
    // 20 + 30 = 50 exceeds the profit of 40. Refusal zeroes both the entry and the discount, and
    // it comes ahead of the confirmation the product discount would otherwise ask for.
    QTest::newRow("product 20 + bill 30 against profit 40 is refused")
        << 200.0 << 40.0 << 20.0 << 30.0 << F << BillDiscountState::Refused << 0.0 << 0.0
        << QList<AlertCode>{AlertCode::DiscountExceedsProfit};
    // 25 % of 200 is 50, so a percentage entry is judged in rupees against the profit of 40.
    QTest::newRow("percentage over the profit is refused")
        << 200.0 << 40.0 << 0.0 << 25.0 << P << BillDiscountState::Refused << 0.0 << 0.0
        << QList<AlertCode>{AlertCode::DiscountExceedsProfit};
    // The profit rule is strictly greater than: a 40 discount against a profit of 40 passes.
    QTest::newRow("exactly the profit is allowed")
        << 200.0 << 40.0 << 0.0 << 40.0 << F << applied << 40.0 << 40.0 << QList<AlertCode>{};
    // Zero profit skips the profit rule. The 20 product discount still asks for confirmation, so
    // the entry of 30 is held while the applied discount stays 0.
    QTest::newRow("no profit rule on zero profit")
        << 200.0 << 0.0 << 20.0 << 30.0 << F << BillDiscountState::AwaitingConfirmation << 30.0 << 0.0
        << QList<AlertCode>{AlertCode::ConfirmAdditionalBillDiscount};
    // A negative profit also skips the rule, and with no product discount the 30 is applied at
    // once.
    QTest::newRow("no profit rule on a loss")
        << 200.0 << -15.0 << 0.0 << 30.0 << F << applied << 30.0 << 30.0 << QList<AlertCode>{};
    // Profit 100 covers 20 + 30, yet the product discount alone still triggers the question.
    QTest::newRow("product discount asks before a bill discount")
        << 200.0 << 100.0 << 20.0 << 30.0 << F << BillDiscountState::AwaitingConfirmation << 30.0 << 0.0
        << QList<AlertCode>{AlertCode::ConfirmAdditionalBillDiscount};
    // An entry of 0 applies nothing, so even a product discount of 60 over a profit of 40 is not
    // refused.
    QTest::newRow("clearing the entry is never refused")
        << 200.0 << 40.0 << 60.0 << 0.0 << F << applied << 0.0 << 0.0 << QList<AlertCode>{};
    // A negative entry is clamped to 0 before any rule runs, so no alert appears.
    QTest::newRow("a negative entry counts as none")
        << 200.0 << 40.0 << 0.0 << -30.0 << F << applied << 0.0 << 0.0 << QList<AlertCode>{};
    // On an empty bill the subtotal is 0, so a flat 10 is cut to 0 and still reports the subtotal
    // alert.
    QTest::newRow("flat on an empty bill") << 0.0 << 0.0 << 0.0 << 10.0 << F << applied << 0.0 << 0.0
                                           << QList<AlertCode>{AlertCode::FlatDiscountAboveSubtotal};
}

void TestCounterRules::billDiscount() {
    QFETCH(double, total);
    QFETCH(double, profit);
    QFETCH(double, productDiscount);
    QFETCH(double, entry);
    QFETCH(BillDiscountType, type);
    QFETCH(BillDiscountState, state);
    QFETCH(double, expectedEntry);
    QFETCH(double, expectedDiscount);
    QFETCH(QList<AlertCode>, alerts);

    const PaymentSummary base = bill(total, profit, productDiscount);
    const BillDiscountOutcome out = applyDiscount(base, entry, type);
    QCOMPARE(out.state, state);
    COMPARE_RUPEES(out.entry, expectedEntry);
    COMPARE_RUPEES(out.discount, expectedDiscount);
    COMPARE_RUPEES(out.totals.discount, expectedDiscount);
    QCOMPARE(codes(out.alerts), alerts);
    // Refused and pending outcomes, and a zero discount, must hand back the base summary field for
    // field. Otherwise the total amount must drop by exactly the applied discount.
    if (state != BillDiscountState::Applied || expectedDiscount == 0)
        QCOMPARE(out.totals, base); // refused or pending: the totals are the base
    else
        COMPARE_RUPEES(out.totals.total_amount, total - expectedDiscount);
}

void TestCounterRules::billDiscountConfirmation() {
    // Two strips with 10 % off (product discount 10.00, profit 20.36) and a flat bill discount of 5.
    QList<SaleLine> lines{
        makeLine({.quantity = 2, .sellingPrice = 50, .discountPercent = 10, .landedCost = 30})};
    // The base here is the calculator's own summary, not the hand-built one, so the confirmation
    // is checked on real totals: 2 × 50 less 10 % is 90.
    const PaymentSummary base = BillingCalculatorService::calculatePOSTableSubtotal(lines);
    // A flat 5 is within the profit, but the existing product discount makes it wait for an
    // answer.
    const BillDiscountOutcome pending = applyDiscount(base, 5, BillDiscountType::Flat);
    QCOMPARE(pending.state, BillDiscountState::AwaitingConfirmation);
    QCOMPARE(pending.alerts.size(), 1);
    QCOMPARE(pending.alerts[0].severity, AlertSeverity::Question);
    QCOMPARE(pending.alerts[0].titleText(), QStringLiteral("Additional Bill Discount"));
    QCOMPARE(pending.alerts[0].text(),
             QStringLiteral("Product-wise discount of ₹10.00 is already applied. Do you still want to apply "
                            "bill-wise discount? (Press 1 = Yes, 2 = No)"));

    // Answering yes must produce the same totals as finalizing the base with 5 directly. That
    // gives 90 − 5 = 85, and profit falls by the same 5, from 20.36 to 15.36.
    const BillDiscountOutcome yes = resolveBillDiscount(pending, true);
    QCOMPARE(yes.state, BillDiscountState::Applied);
    QVERIFY(yes.alerts.isEmpty());
    QCOMPARE(yes.totals, BillingCalculatorService::finalizePOSPaymentSummary(base, 5));
    COMPARE_RUPEES(yes.entry, 5.0);
    COMPARE_RUPEES(yes.totals.total_amount, 85.0);
    COMPARE_RUPEES(yes.totals.total_profit, 15.36);

    // Answering no also ends in the Applied state, but with the entry cleared and the base totals
    // untouched.
    const BillDiscountOutcome no = resolveBillDiscount(pending, false);
    QCOMPARE(no.state, BillDiscountState::Applied);
    COMPARE_RUPEES(no.entry, 0.0);
    QCOMPARE(no.totals, base);

    // Answering twice changes nothing.
    QCOMPARE(resolveBillDiscount(yes, false).totals, yes.totals);
}

// The refusal text reports the combined figure: product 20 plus bill 30 is 50, shown against the
// profit of 40.
void TestCounterRules::profitRefusalText() {
    const BillDiscountOutcome out = applyDiscount(bill(200, 40, 20), 30, BillDiscountType::Flat);
    QCOMPARE(out.alerts.size(), 1);
    QCOMPARE(out.alerts[0].titleText(), QStringLiteral("Discount Exceeds Profit"));
    QCOMPARE(out.alerts[0].text(), QStringLiteral("Discount exceeds total profit.\n"
                                                  "Total Profit: ₹40.00\n"
                                                  "Requested Discount (product + bill): ₹50.00."));
}

// Each row is a determination mode, the business and customer GSTINs, and the tax mode expected.
void TestCounterRules::taxModeFromGstins_data() {
    QTest::addColumn<TaxDetermination>("mode");
    QTest::addColumn<QString>("business");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<TaxMode>("expected");

    // The two GSTINs share their first two characters, and Auto gives Intra.
    QTest::newRow("same state") << TaxDetermination::Auto << "33AABCU9603R1ZX"
                                << "33AAACH7409R1Z8" << TaxMode::Intra;
    // Only the first two characters differ, and Auto switches to Inter.
    QTest::newRow("other state") << TaxDetermination::Auto << "33AABCU9603R1ZX"
                                 << "29AAACH7409R1Z8" << TaxMode::Inter;
    // Leading and trailing blanks are trimmed before the comparison, so the result matches the
    // same-state row.
    QTest::newRow("blanks trimmed") << TaxDetermination::Auto << "  33AABCU9603R1ZX"
                                    << "33AAACH7409R1Z8 " << TaxMode::Intra;
    // An empty customer GSTIN gives nothing to compare, and the mode falls back to Intra.
    QTest::newRow("customer without GSTIN") << TaxDetermination::Auto << "33AABCU9603R1ZX"
                                            << "" << TaxMode::Intra;
    // A GSTIN of only spaces counts as empty after trimming.
    QTest::newRow("blank customer GSTIN") << TaxDetermination::Auto << "33AABCU9603R1ZX"
                                          << "   " << TaxMode::Intra;
    // A missing business GSTIN also falls back to Intra, even though the customer's is present.
    QTest::newRow("business without GSTIN") << TaxDetermination::Auto << ""
                                            << "29AAACH7409R1Z8" << TaxMode::Intra;
    // A fixed determination ignores the GSTINs entirely, in both directions.
    QTest::newRow("fixed intra wins") << TaxDetermination::Intra << "33AABCU9603R1ZX"
                                      << "29AAACH7409R1Z8" << TaxMode::Intra;
    QTest::newRow("fixed inter wins") << TaxDetermination::Inter << "33AABCU9603R1ZX"
                                      << "33AAACH7409R1Z8" << TaxMode::Inter;
}

void TestCounterRules::taxModeFromGstins() {
    QFETCH(TaxDetermination, mode);
    QFETCH(QString, business);
    QFETCH(QString, customer);
    QFETCH(TaxMode, expected);
    QCOMPARE(updateTaxModeFromGstins(mode, business, customer), expected);
}

// Default settings start as intra-state tax on a GST invoice.
void TestCounterRules::taxSettingsChangesAskForReprice() {
    const BillTaxSettings start;
    QCOMPARE(start.taxMode, TaxMode::Intra);
    QCOMPARE(start.invoiceType, InvoiceType::Gst);

    // Setting the invoice type it already has must not ask for a reprice. Only a real change does.
    const auto same = setInvoiceType(start, InvoiceType::Gst);
    QVERIFY(!same.repriceNeeded);
    const auto supply = setInvoiceType(start, InvoiceType::NonGst);
    QVERIFY(supply.repriceNeeded);
    QCOMPARE(supply.settings.invoiceType, InvoiceType::NonGst);

    // Under Auto, differing GSTINs move the mode to Inter, and the change asks the caller to
    // reprice.
    const auto customer = rederiveTaxMode(start, "33AABCU9603R1ZX", "29AAACH7409R1Z8");
    QVERIFY(customer.repriceNeeded);
    QCOMPARE(customer.settings.taxMode, TaxMode::Inter);

    // Fixing the mode to Intra overrides the derived Inter, records the fixed determination, and
    // asks for a reprice.
    const auto fixed = setTaxDeterminationMode(customer.settings, TaxDetermination::Intra, "33AABCU9603R1ZX",
                                               "29AAACH7409R1Z8");
    QVERIFY(fixed.repriceNeeded);
    QCOMPARE(fixed.settings.taxMode, TaxMode::Intra);
    QCOMPARE(fixed.settings.determination, TaxDetermination::Intra);
    // A fixed mode is not re-derived when the customer changes.
    QVERIFY(!rederiveTaxMode(fixed.settings, "33AABCU9603R1ZX", "07AAACH7409R1Z8").repriceNeeded);

    // Wire parsing falls back to the defaults: an empty tax mode gives Intra, and an unknown
    // determination gives Auto.
    QCOMPARE(taxModeFromWire("inter"), TaxMode::Inter);
    QCOMPARE(taxModeFromWire(""), TaxMode::Intra);
    QCOMPARE(invoiceTypeFromWire("non_gst"), InvoiceType::NonGst);
    QCOMPARE(toWire(InvoiceType::NonGst), QStringLiteral("non_gst"));
    QCOMPARE(taxDeterminationFromWire("bogus"), TaxDetermination::Auto);
}

// Each row is a loyalty summary in JSON, the bill's total amount and the points entered, followed
// by the expected points used, the rupee discount and the amount payable.
void TestCounterRules::loyalty_data() {
    QTest::addColumn<QByteArray>("summary");
    QTest::addColumn<double>("totalAmount");
    QTest::addColumn<double>("entered");
    QTest::addColumn<double>("points");
    QTest::addColumn<double>("discount");
    QTest::addColumn<double>("payable");

    // The balance is 300, at most 200 points can be redeemed, and each point is worth 0.5 rupees.
    const QByteArray active = R"({"is_active": true, "balance": 300, "max_redeemable_points": 200,
                                  "points_value": 0.5})";
    // 100 points × 0.5 = 50, so 500 − 50 = 450 is payable.
    QTest::newRow("plain redemption") << active << 500.0 << 100.0 << 100.0 << 50.0 << 450.0;
    // 99.9 points are floored to 99, which is worth 49.5.
    QTest::newRow("fractions of a point drop") << active << 500.0 << 99.9 << 99.0 << 49.5 << 450.5;
    // 250 points are cut to the 200 maximum, which is worth 100.
    QTest::newRow("cut to the maximum") << active << 500.0 << 250.0 << 200.0 << 100.0 << 400.0;
    // A negative entry redeems nothing.
    QTest::newRow("negative is none") << active << 500.0 << -20.0 << 0.0 << 0.0 << 500.0;
    // 200 points would be worth 100 on a bill of 60, so the points are cut to 60 / 0.5 = 120 and
    // nothing is left to pay.
    QTest::newRow("more than the bill") << active << 60.0 << 200.0 << 120.0 << 60.0 << 0.0;
    // The balance of 40 caps the redemption below both the entry and the maximum.
    QTest::newRow("cut to the balance")
        << QByteArray(
               R"({"is_active": true, "balance": 40, "max_redeemable_points": 200, "points_value": 1})")
        << 500.0 << 100.0 << 40.0 << 40.0 << 460.0;
    // Without points_value a point is worth 1, and without a maximum the balance of 40 still caps
    // the entry, which at 30 is under it anyway.
    QTest::newRow("points value 1 when absent")
        << QByteArray(R"({"is_active": true, "balance": 40})") << 500.0 << 30.0 << 30.0 << 30.0 << 470.0;
    // An inactive account redeems nothing, whatever its balance.
    QTest::newRow("inactive") << QByteArray(R"({"is_active": false, "balance": 300, "points_value": 1})")
                              << 500.0 << 100.0 << 0.0 << 0.0 << 500.0;
}

void TestCounterRules::loyalty() {
    QFETCH(QByteArray, summary);
    QFETCH(double, totalAmount);
    QFETCH(double, entered);
    QFETCH(double, points);
    QFETCH(double, discount);
    QFETCH(double, payable);

    const LoyaltySummary s = LoyaltySummary::fromJson(QJsonDocument::fromJson(summary).object());
    const LoyaltyRedemption r = applyLoyaltyRedemption(totalAmount, s, entered);
    QCOMPARE(r.points, points);
    COMPARE_RUPEES(r.discount, discount);
    COMPARE_RUPEES(r.amountPayable, payable);
    // The net amount is the payable amount floored at zero.
    COMPARE_RUPEES(r.netAmount, std::max(0.0, payable));
}

// 60 % triggers only the high bill-discount warning, whose message is stored as an untranslated
// key with a placeholder.
void TestCounterRules::translatorIsUsed() {
    const BillDiscountOutcome out = applyDiscount(bill(200, 0, 0), 60, BillDiscountType::Percentage);
    QCOMPARE(out.alerts.size(), 1);
    QCOMPARE(out.alerts[0].message, QStringLiteral("You are applying more than {{threshold}}% discount."));
    // The key is translated first and the placeholders are filled in the translated text.
    const auto bracket = [](const QString &key) -> QString {
        return QStringLiteral("[") + key + QStringLiteral("]");
    };
    // The brackets enclose the already-filled number, so the key is translated before
    // {{threshold}} is replaced with 50.
    QCOMPARE(out.alerts[0].text(bracket), QStringLiteral("[You are applying more than 50% discount.]"));
    QCOMPARE(out.alerts[0].titleText(bracket), QStringLiteral("[High Discount Warning]"));
}

// Without the setting the threshold is 50, and a number given as a string is still read.
void TestCounterRules::settingsAndPolicyList() {
    QCOMPARE(highDiscountThreshold({}), 50.0);
    QCOMPARE(highDiscountThreshold(
                 QJsonDocument::fromJson(R"({"high_discount_warning_threshold": "35"})").object()),
             35.0);

    // The null entry in the array is dropped, leaving two policies in their original order.
    const QList<DiscountPolicy> list = DiscountPolicy::listFromJson(
        QJsonDocument::fromJson(R"([{"id": 9, "scope_type": "category", "category_id": 7}, null,
                                    {"id": 4, "scope_type": "product", "product_id": 42}])")
            .array());
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[0].id, 9);
    QCOMPARE(list[1].scope_type, DiscountPolicy::Scope::Product);
    // A policy written back with toJson and parsed again keeps its product id.
    QCOMPARE(DiscountPolicy::fromJson(list[1].toJson()).product_id, std::optional<qint64>(42));
}

// Runs the tests under a QCoreApplication with no GUI. The moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestCounterRules)
#include "tst_counterrules.moc"
