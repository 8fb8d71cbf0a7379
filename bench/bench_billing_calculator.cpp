// Re-pricing a bill is done on every keystroke at the counter; it must stay far below a millisecond
// even for a long wholesale-sized bill.
#include "sales/billingcalculatorservice.h"
#include "sales/counterrules.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

using namespace velmo::sales;

namespace {

// Builds a bill of `count` lines from a fixed seed of 42, so every run prices the same bill. Other
// fields cycle with the index. For example, line i = 4 gets category 4, is branded (4 % 3 = 1), is
// sold by the Strip, carries 28 % GST (gstRates[4 % 5]) and a 5 % discount (4 % 4 = 0).
QList<SaleLine> makeBill(int count) {
    QRandomGenerator rng(42);
    static const double gstRates[] = {0, 5, 12, 18, 28};
    QList<SaleLine> lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i) {
        SaleLine l;
        l.product_id = i + 1;
        l.category_id = i % 20;
        l.product_name = QStringLiteral("Product %1").arg(i);
        l.product_type = i % 3 == 0 ? QStringLiteral("generic") : QStringLiteral("branded");
        l.pack_type = QStringLiteral("Strip");
        l.pack_size = 10;
        l.base_unit = QStringLiteral("Tablet");
        l.purchased_unit = QStringLiteral("Strip");
        l.selected_unit = i % 2 == 0 ? QStringLiteral("Strip") : QStringLiteral("Tablet");
        // bounded(low, high) excludes `high`, so quantities run from 1 to 9.
        l.quantity = rng.bounded(1, 10);
        // The stock of 1000 is far above any drawn quantity (at most 9).
        l.current_quantity = 1000;
        // Whole paise from 100 to 49999, divided by 100, give prices from 1.00 to 499.99.
        l.selling_price_per_unit = rng.bounded(100, 50000) / 100.0;
        l.mrp_per_unit = l.selling_price_per_unit;
        l.gst_percent = gstRates[i % 5];
        l.discount_percent = i % 4 == 0 ? 5 : 0;
        // Cost is set at 70 % of the selling price, so every line has a positive margin.
        l.landed_cost = l.selling_price_per_unit * 0.7;
        lines.append(l);
    }
    return lines;
}

// The bill is built once, outside the timed loop. Each iteration runs the subtotal and then the
// final summary with the argument 25, which is the pair of calls a keystroke re-prices with.
void BM_RepriceBill(benchmark::State &state) {
    QList<SaleLine> lines = makeBill(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const PaymentSummary base =
            BillingCalculatorService::calculatePOSTableSubtotal(lines, TaxMode::Intra);
        const PaymentSummary total = BillingCalculatorService::finalizePOSPaymentSummary(base, 25);
        benchmark::DoNotOptimize(total);
    }
    // Counting lines as items gives a per-line rate that can be compared across bill sizes.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Bills of 1, 20 and 200 lines show how the cost grows with bill length.
BENCHMARK(BM_RepriceBill)->Arg(1)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

// The full pass the billing screen runs on each change: stock limit, policies, caps, warnings,
// then the re-pricing.
void BM_LineRulesPass(benchmark::State &state) {
    QList<SaleLine> lines = makeBill(static_cast<int>(state.range(0)));
    QList<DiscountPolicy> policies;
    // Twenty category policies make every line walk a list of policies before it reaches the
    // product-type rule added last.
    for (int c = 0; c < 20; ++c) {
        DiscountPolicy p;
        p.scope_type = DiscountPolicy::Scope::Category;
        p.category_id = c + 100; // none match: every line scans the whole list
        policies.append(p);
    }
    DiscountPolicy generic;
    generic.scope_type = DiscountPolicy::Scope::ProductType;
    generic.product_type = QStringLiteral("Generic");
    generic.min_discount_percent = 2;
    generic.max_discount_percent = 20;
    policies.append(generic);
    for (auto _ : state) {
        // The whole rules pass is timed on the same 200-line bill with intra-state tax and a GST
        // invoice.
        auto outcome = counter::applyLineRules(lines, policies, TaxMode::Intra, InvoiceType::Gst);
        benchmark::DoNotOptimize(outcome);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LineRulesPass)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace
