// The counter must stay ahead of the scanner on a long bill: adding the 101st line to a 100-line
// bill runs the counter rules, re-prices every line, inserts one row and repaints the billing
// screen. A frame is 16 ms; this has to fit well inside one.
#include "core/api/apiclient.h"
#include "core/session/authservice.h"
#include "core/session/localstorageservice.h"
#include "core/session/secretstore.h"
#include "sales/poscontroller.h"
#include "sales/views/posview.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

using namespace velmo;

namespace {

QJsonObject batch(int i) {
    static const double gstRates[] = {0, 5, 12, 18, 28};
    return QJsonObject{
        {QStringLiteral("id"), 1000 + i},
        {QStringLiteral("product_id"), 5000 + i},
        {QStringLiteral("product_name"), QStringLiteral("Product %1 500mg Tablet").arg(i)},
        {QStringLiteral("generic_name"), QStringLiteral("Generic %1").arg(i % 40)},
        {QStringLiteral("manufacturer"), QStringLiteral("Maker %1").arg(i % 12)},
        {QStringLiteral("product_type"), i % 3 ? QStringLiteral("branded") : QStringLiteral("generic")},
        {QStringLiteral("batch_no"), QStringLiteral("B%1").arg(i)},
        {QStringLiteral("expiry_date"), QStringLiteral("2027-08-31")},
        {QStringLiteral("current_quantity"), 5000},
        {QStringLiteral("pack_type"), QStringLiteral("STRIP")},
        {QStringLiteral("pack_size"), 10},
        {QStringLiteral("base_unit"), QStringLiteral("TABLET")},
        {QStringLiteral("purchased_unit"), QStringLiteral("STRIP")},
        {QStringLiteral("mrp_per_unit"), 20.0 + i % 300},
        {QStringLiteral("selling_price_per_unit"), 18.0 + i % 300},
        {QStringLiteral("landed_cost"), 12.0 + i % 200},
        {QStringLiteral("gst_percent"), gstRates[i % 5]}};
}

struct Counter {
    QTemporaryDir dir;
    QNetworkAccessManager network;
    core::ApiClient api{QStringLiteral("http://127.0.0.1:9/api"), &network};
    core::LocalStorageService storage{dir.filePath(QStringLiteral("state.ini"))};
    core::MemorySecretStore secrets;
    core::AuthService auth{&api, &storage, &secrets};
    sales::PosView view{&api, &auth, nullptr};

    Counter() {
        view.setAutoOpen(false); // no server: the bill is built by hand
        view.resize(1366, 768);
        view.show();
        for (int i = 0; i < 100; ++i)
            view.controller()->addBatchFromSearch(batch(i));
        QCoreApplication::processEvents();
        view.repaint();
    }
};

void BM_AddHundredFirstLine(benchmark::State &state) {
    Counter counter;
    sales::PosController *c = counter.view.controller();
    const QJsonObject next = batch(100);
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        c->addBatchFromSearch(next);
        QCoreApplication::processEvents(); // the row's focus and the layout
        counter.view.repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        // Back to 100 lines, outside the measured time.
        c->removeLine(0);
        QCoreApplication::processEvents();
    }
    if (c->model()->rowCount() != 100)
        state.SkipWithError("the bill did not go back to 100 lines");
}
BENCHMARK(BM_AddHundredFirstLine)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// The same without the repaint: what the controller and the model cost alone.
void BM_AddHundredFirstLineLogicOnly(benchmark::State &state) {
    Counter counter;
    sales::PosController *c = counter.view.controller();
    const QJsonObject next = batch(100);
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        c->addBatchFromSearch(next);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        c->removeLine(0);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_AddHundredFirstLineLogicOnly)->Unit(benchmark::kMicrosecond)->UseManualTime();

// The repaint of the whole screen alone, for scale.
void BM_RepaintCounter(benchmark::State &state) {
    Counter counter;
    for (auto _ : state)
        counter.view.repaint();
}
BENCHMARK(BM_RepaintCounter)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
