// One local filter pass over a 10,000-row list, as a keystroke in a list's filter box costs it:
// the row filter alone (text columns already cached, and with the cache built first) and the
// filter proxy the table shows, re-filtering its rows.

#include "core/widgets/jsonrowmodel.h"
#include "core/widgets/rowfilter.h"

#include <QJsonObject>

#include <benchmark/benchmark.h>

using namespace velmo::widgets;

namespace {

constexpr int kRows = 10000;

QVector<QJsonObject> makeRows() {
    static const char *salts[] = {"Paracetamol",  "Amoxicillin",     "Cetirizine",   "Metformin",
                                  "Atorvastatin", "Pantoprazole",    "Azithromycin", "Ibuprofen",
                                  "Losartan",     "Insulin Glargine"};
    static const char *forms[] = {"Tablet", "Capsule", "Syrup", "Injection", "Cream"};
    QVector<QJsonObject> rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        rows.append(QJsonObject{
            {QStringLiteral("id"), i + 1},
            {QStringLiteral("product_name"),
             QStringLiteral("%1 %2 %3mg")
                 .arg(QLatin1String(salts[i % 10]), QLatin1String(forms[i % 5]))
                 .arg(50 * (i % 13 + 1))},
            {QStringLiteral("hsn_code"), QStringLiteral("3004%1").arg(9000 + i % 100)},
            {QStringLiteral("status"), i % 7 == 0 ? QStringLiteral("inactive") : QStringLiteral("active")},
            {QStringLiteral("mrp"), 10.5 + i % 250},
            {QStringLiteral("company"),
             QJsonObject{{QStringLiteral("name"), QStringLiteral("Velmo Pharma %1").arg(i % 40)}}},
        });
    }
    return rows;
}

const QVector<FilterDef> kFilters{
    {QStringLiteral("product_name"), QStringLiteral("Name")},
    {QStringLiteral("status"), QStringLiteral("Status"), QStringLiteral("dropdown"), {}},
    {QStringLiteral("company.name"), QStringLiteral("Company")}};

FilterState keystroke(int i) {
    static const char *typed[] = {"p", "pa", "par", "para", "parac", "amox", "tab", "cap", "ins", "syrup"};
    FilterState state;
    state.values.insert(QStringLiteral("product_name"), QString::fromLatin1(typed[i % 10]));
    state.values.insert(QStringLiteral("status"), QStringLiteral("active"));
    return state;
}

// A keystroke once the list's texts are cached (every keystroke after the first).
void BM_RowFilterPass(benchmark::State &state) {
    RowFilter filter;
    filter.setFilters(kFilters);
    filter.setRows(makeRows());
    filter.apply(keystroke(0));
    int i = 0;
    for (auto _ : state) {
        QVector<int> passed = filter.apply(keystroke(++i));
        benchmark::DoNotOptimize(passed);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RowFilterPass)->Unit(benchmark::kMillisecond);

// The first keystroke after the rows arrived: the lower-case texts are built too.
void BM_RowFilterFirstPass(benchmark::State &state) {
    const QVector<QJsonObject> rows = makeRows();
    RowFilter filter;
    filter.setFilters(kFilters);
    int i = 0;
    for (auto _ : state) {
        filter.setRows(rows);
        QVector<int> passed = filter.apply(keystroke(++i));
        benchmark::DoNotOptimize(passed);
    }
}
BENCHMARK(BM_RowFilterFirstPass)->Unit(benchmark::kMillisecond);

// What the table sees: the proxy re-filtering 10,000 rows for a new filter state.
void BM_ProxyRefilter(benchmark::State &state) {
    JsonRowModel model;
    model.setColumns({{QStringLiteral("product_name"), QStringLiteral("Name")},
                      {QStringLiteral("hsn_code"), QStringLiteral("HSN")},
                      {QStringLiteral("status"), QStringLiteral("Status"), QStringLiteral("badge")}});
    model.setRows(makeRows());
    RowFilterProxy proxy;
    proxy.setFilters(kFilters);
    proxy.setSourceModel(&model);
    int i = 0;
    for (auto _ : state) {
        proxy.setFilterState(keystroke(++i));
        benchmark::DoNotOptimize(proxy.rowCount());
    }
}
BENCHMARK(BM_ProxyRefilter)->Unit(benchmark::kMillisecond);

} // namespace
