// Local stock search at the counter over 20,000 batches, as the cashier types common fragments.
//
//   bench_offline_search [--benchmark_filter=...]
//
// "Store" times the search itself on the thread that owns the store (what a keystroke costs the
// worker); "RoundTrip" times asking from the interface thread until the answer is back there.
// Each reports the median and the 99th percentile of single calls in milliseconds.
#include "core/clock.h"
#include "sales/offline/offlinedbservice.h"
#include "sales/offline/offlinestore.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

using namespace velmo;
using namespace velmo::sales::offline;

namespace {

constexpr int Batches = 20'000;

const char *const kNames[] = {"Paracetamol",  "Amoxicillin",    "Azithromycin", "Cetirizine", "Metformin",
                              "Atorvastatin", "Pantoprazole",   "Omeprazole",   "Dolo",       "Crocin",
                              "Montelukast",  "Levocetirizine", "Vitamin C",    "Calcium",    "Zincovit",
                              "Ibuprofen",    "Diclofenac",     "Ranitidine",   "Losartan",   "Amlodipine"};
const char *const kForms[] = {"Tablet", "Capsule", "Syrup", "Suspension", "Drops", "Gel"};

// Each batch's name takes kNames[(i*7) % 20], kForms[i % 6], a strength of 50 to 650 mg and a
// suffix i / 20 from 0 to 999. For example, i = 3 gives "Amoxicillin Suspension 200mg 0", generic
// name Cetirizine, batch BT100003 and barcode 8901000003. Every ninth batch (i % 9 == 0) has zero
// stock; the others have 10 to 59.
QList<QJsonObject> makeBatches() {
    QList<QJsonObject> out;
    out.reserve(Batches);
    for (int i = 0; i < Batches; ++i) {
        const QString generic = QLatin1String(kNames[i % 20]);
        const QString name = QStringLiteral("%1 %2 %3mg %4")
                                 .arg(QLatin1String(kNames[(i * 7) % 20]), QLatin1String(kForms[i % 6]))
                                 .arg(50 * (1 + i % 13))
                                 .arg(i / 20);
        out << flattenStockBatch(
            QJsonObject{{QStringLiteral("id"), i + 1},
                        {QStringLiteral("product_name"), name},
                        {QStringLiteral("generic_name"), generic},
                        {QStringLiteral("batch_no"), QStringLiteral("BT%1").arg(100000 + i)},
                        {QStringLiteral("barcode"), QStringLiteral("890%1").arg(1000000 + i)},
                        {QStringLiteral("current_quantity"), i % 9 == 0 ? 0 : 10 + i % 50},
                        {QStringLiteral("mrp"), 25.5},
                        {QStringLiteral("selling_price"), 22.0},
                        {QStringLiteral("expiry_date"), QStringLiteral("2027-06")}});
    }
    return out;
}

// Holds two copies of the same batches. The direct store is searched by BM_Store, and the service
// keeps its own database file for BM_RoundTrip.
struct Fixture {
    QTemporaryDir dir;
    OfflineStore store;
    std::unique_ptr<OfflineDbService> service;
    Fixture() {
        const QList<QJsonObject> batches = makeBatches();
        store.open(dir.filePath(QStringLiteral("store.sqlite")));
        store.replaceStore(stores::StockBatches, batches, QDateTime::currentDateTimeUtc());
        // Runs one search before any timed one, so that whatever a first search costs stays out of
        // the figures.
        store.searchStockBatches(QStringLiteral("warm"));
        service = std::make_unique<OfflineDbService>(core::SystemClock::instance(),
                                                     dir.filePath(QStringLiteral("service.sqlite")));
        // The service loads its copy asynchronously. Events are processed until its callback
        // fires, so no round trip starts before the data is in.
        std::optional<bool> done;
        service->replaceStore(stores::StockBatches, batches, true, nullptr,
                              [&](const OfflineAnswer &) { done = true; });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
};

// The fixture is built on first use inside a benchmark, after main has created the application
// object. Both benchmarks then share that one set-up.
Fixture &fixture() {
    static Fixture f;
    return f;
}

// Indexes 0 to 7 select these fragments. "zz" appears in none of the generated fields.
const QStringList kFragments{QStringLiteral("pa"),      QStringLiteral("para"), QStringLiteral("cet"),
                             QStringLiteral("500mg"),   QStringLiteral("tab"),  QStringLiteral("bt1234"),
                             QStringLiteral("8901002"), QStringLiteral("zz")};

// Sorts the single-call times and takes the median at size/2 and the 99th percentile at floor(size
// × 0.99), capped at the last element. For example, 250 samples give index 125 and index 247. The
// row count comes from the last call.
void report(benchmark::State &state, std::vector<double> &ms, qsizetype rows) {
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))];
    state.counters["rows"] = double(rows);
}

void BM_Store(benchmark::State &state) {
    Fixture &f = fixture();
    // Argument -1 stands for an empty search, which only BM_Store runs.
    const QString text = state.range(0) < 0 ? QString() : kFragments.at(state.range(0));
    state.SetLabel(text.isEmpty() ? "(empty)" : text.toStdString());
    std::vector<double> ms;
    qsizetype rows = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const OfflineAnswer a = f.store.searchStockBatches(text);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        rows = a.records.size();
        benchmark::DoNotOptimize(rows);
    }
    report(state, ms, rows);
}

void BM_RoundTrip(benchmark::State &state) {
    Fixture &f = fixture();
    const QString text = kFragments.at(state.range(0));
    state.SetLabel(text.toStdString());
    std::vector<double> ms;
    qsizetype rows = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        std::optional<qsizetype> got;
        // The answer arrives through the callback, so the loop keeps processing events until it
        // sets `got`. The measured time therefore includes the trip to the worker and back.
        f.service->searchStockBatches(text, nullptr, [&](const OfflineAnswer &a) { got = a.records.size(); });
        while (!got)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        rows = *got;
    }
    report(state, ms, rows);
}

// BM_Store covers the empty text and all eight fragments; BM_RoundTrip covers only the eight
// fragments.
BENCHMARK(BM_Store)->DenseRange(-1, 7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundTrip)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

} // namespace

// The application object must exist before any benchmark runs, because the fixture and the round
// trip both wait on its event loop.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
