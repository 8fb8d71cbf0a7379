// Product search over a local cache of about 200,000 own products, filled the way the client
// fills it: a full sync from the demo server (running on its own thread, as in --demo), timed,
// while a 16 ms timer on this thread measures how long the interface would have stalled.
//
//   bench_productcache [--benchmark_filter=...]
//
// VELMO_BENCH_SEED sets how many products the demo server seeds (default 235000, of which about
// 85 % are the tenant's own); the seeded file is kept in the temp folder and reused by later runs.
// Each search benchmark reports the median and the 99th percentile of single calls.
#include "catalogue/productcache/productcachedb.h"
#include "catalogue/productcache/productsyncservice.h"
#include "catalogue/productservice.h"
#include "core/api/apiclient.h"
#include "core/session/localstorageservice.h"
#include "demoserver.h"
#include "seed.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

using namespace velmo;

namespace {

struct SyncFigures {
    double seconds = 0;
    qint64 rows = 0;
    double maxStallMs = 0;
    double p99StallMs = 0;
    double interfaceCpuMsPerPage = 0;
};

catalogue::ProductCacheDb *g_cache = nullptr;

double threadCpuMicros() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3;
}

// Runs this thread's events until `done`, sleeping between them like the application's own loop
// (a busy wait would show up as interface-thread CPU). A slow tick bounds the wait.
template <typename Done>
void spin(Done done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.start(100);
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Starts the demo server, signs in as the owner and runs one full sync into `cache`.
bool syncFromDemoServer(catalogue::ProductCacheDb &cache, SyncFigures *figures) {
    demo::DemoServerOptions options;
    options.products = qEnvironmentVariableIntValue("VELMO_BENCH_SEED");
    if (options.products <= 0)
        options.products = 235000;
    options.dataFile =
        QDir::temp().filePath(QStringLiteral("velmo-bench-demo-%1.sqlite").arg(options.products));
    demo::DemoServerThread server;
    QUrl apiUrl;
    QString failure;
    QObject::connect(&server, &demo::DemoServerThread::started, [&apiUrl](const QUrl &url) { apiUrl = url; });
    QObject::connect(&server, &demo::DemoServerThread::failed, [&failure](const QString &e) { failure = e; });
    QElapsedTimer seedClock;
    seedClock.start();
    server.start(options);
    spin([&] { return !apiUrl.isEmpty() || !failure.isEmpty(); }, 3600 * 1000);
    if (apiUrl.isEmpty()) {
        std::fprintf(stderr, "demo server failed: %s\n", qPrintable(failure));
        return false;
    }
    std::printf("demo server ready after %.1f s (%d products seeded)\n", seedClock.elapsed() / 1000.0,
                options.products);

    QNetworkAccessManager network;
    core::ApiClient api(apiUrl.toString(), &network);
    core::RequestCredentials credentials;
    api.setCredentialsProvider([&credentials] { return credentials; });
    QString password;
    for (const auto &account : demo::demoAccounts()) {
        if (account.username == QLatin1String("owner"))
            password = account.password;
    }
    QObject owner;
    std::optional<core::ApiResult> login;
    core::ApiRequest *request = api.post(QStringLiteral("/auth/login"),
                                         QJsonObject{{QStringLiteral("login_value"), QStringLiteral("owner")},
                                                     {QStringLiteral("password"), password}},
                                         &owner);
    core::onFinished(request, &owner, [&login](const core::ApiResult &r) { login = r; });
    spin([&] { return login.has_value(); }, 30000);
    if (!login || !login->ok) {
        std::fprintf(stderr, "sign-in failed\n");
        return false;
    }
    const QJsonObject user = login->data.toObject().value(QStringLiteral("user")).toObject();
    credentials.token = login->data.toObject().value(QStringLiteral("token")).toString();
    credentials.tenantId = user.value(QStringLiteral("tenant_id")).toInteger();
    credentials.companyId = user.value(QStringLiteral("company_id")).toInteger();

    QTemporaryDir settingsDir;
    core::LocalStorageService storage(settingsDir.filePath(QStringLiteral("settings.ini")));
    catalogue::ProductService products(&api);
    catalogue::ProductSyncService sync(&products, &cache, &storage, nullptr);
    sync.setTenantProvider([&credentials] { return credentials.tenantId; });
    bool finished = false;
    bool completed = false;
    QObject::connect(&sync, &catalogue::ProductSyncService::syncCompleted,
                     [&] { finished = completed = true; });
    QObject::connect(&sync, &catalogue::ProductSyncService::syncStopped, [&](const QString &why) {
        std::fprintf(stderr, "sync stopped: %s\n", qPrintable(why));
        finished = true;
    });

    // What the window would feel: the gaps between ticks of a 16 ms timer on this thread.
    std::vector<double> gaps;
    QElapsedTimer tick;
    QTimer frame;
    frame.setInterval(16);
    QObject::connect(&frame, &QTimer::timeout, [&] {
        gaps.push_back(double(tick.nsecsElapsed()) / 1e6);
        tick.restart();
    });

    // The same timer with nothing to do first: on a busy machine the gaps are never 16 ms.
    tick.start();
    frame.start();
    spin([] { return false; }, 3000);
    if (!gaps.empty()) {
        std::sort(gaps.begin(), gaps.end());
        std::printf("idle interface thread: longest gap %.1f ms, 99th percentile %.1f ms\n", gaps.back(),
                    gaps[std::min(gaps.size() - 1, size_t(double(gaps.size()) * 0.99))]);
        gaps.clear();
    }

    QElapsedTimer clock;
    clock.start();
    tick.restart();
    const double cpuBefore = threadCpuMicros();
    sync.syncCatalog();
    spin([&] { return finished; }, 3600 * 1000);
    figures->seconds = clock.elapsed() / 1000.0;
    // What the sync cost this (interface) thread in CPU time, whatever else ran on the machine:
    // receiving and parsing each page's JSON and handing it to the writer.
    figures->interfaceCpuMsPerPage = (threadCpuMicros() - cpuBefore) / 1000.0 /
                                     std::max(1.0, std::ceil(double(cache.getCount().value_or(0)) / 500.0));
    frame.stop();
    figures->rows = cache.getCount().value_or(0);
    if (!gaps.empty()) {
        // A tick is 16 ms; what is above it is how long the thread was kept from its events.
        std::sort(gaps.begin(), gaps.end());
        figures->maxStallMs = gaps.back();
        figures->p99StallMs = gaps[std::min(gaps.size() - 1, size_t(double(gaps.size()) * 0.99))];
    }

    // Where a page's time goes: the server's answer (query, transfer, parse) against the cache's
    // write, each timed alone over the first pages.
    const int samplePages = 20;
    std::vector<QJsonArray> pages;
    double fetchMs = 0;
    const double fetchCpuBefore = threadCpuMicros();
    QByteArray sampleBody;
    for (int page = 1; page <= samplePages; ++page) {
        std::optional<core::ApiResult> answer;
        QElapsedTimer one;
        one.start();
        core::ApiRequest *pageRequest =
            products.paginateProducts(page, catalogue::ProductSyncService::SyncPageSize, QString(),
                                      {{QStringLiteral("origin"), QStringLiteral("mine")}}, &owner);
        core::onFinished(pageRequest, &owner, [&answer](const core::ApiResult &r) { answer = r; });
        spin([&] { return answer.has_value(); }, 60000);
        fetchMs += double(one.nsecsElapsed()) / 1e6;
        pages.push_back(answer ? answer->list() : QJsonArray());
        if (answer && sampleBody.isEmpty())
            sampleBody = answer->raw;
    }
    const double fetchCpuMs = (threadCpuMicros() - fetchCpuBefore) / 1000.0 / samplePages;
    // Parsing one page's JSON alone, for comparison.
    const double parseBefore = threadCpuMicros();
    for (int i = 0; i < 10; ++i)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(sampleBody).isObject());
    const double parseMs = (threadCpuMicros() - parseBefore) / 1000.0 / 10;
    QTemporaryDir scratch;
    catalogue::ProductCacheDb fresh(scratch.filePath(QStringLiteral("velmo_products_db")));
    spin([&fresh] { return fresh.fullTextReady() || !fresh.fullTextAvailable(); }, 10000);
    double writeMs = 0;
    for (const QJsonArray &rows : pages) {
        bool written = false;
        auto done =
            QObject::connect(&fresh, &catalogue::ProductCacheDb::saved, [&written] { written = true; });
        QElapsedTimer one;
        one.start();
        fresh.saveProducts(rows, credentials.tenantId);
        spin([&written] { return written; }, 60000);
        writeMs += double(one.nsecsElapsed()) / 1e6;
        QObject::disconnect(done);
    }
    std::printf(
        "per 500-row page (%lld KB): interface thread CPU to receive it %.1f ms, of which JSON parsing "
        "%.1f ms\n",
        static_cast<long long>(sampleBody.size() / 1024), fetchCpuMs, parseMs);
    std::printf("per 500-row page: server answer %.0f ms, cache write %.0f ms (first %d pages)\n",
                fetchMs / samplePages, writeMs / samplePages, samplePages);
    return completed;
}

void reportLatencies(benchmark::State &state, std::vector<double> &micros) {
    if (micros.empty())
        return;
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, size_t(double(micros.size()) * 0.99))];
    state.counters["max_us"] = micros.back();
}

template <typename Search>
void runSearch(benchmark::State &state, Search search) {
    std::vector<double> micros;
    micros.reserve(100000);
    qint64 rows = 0;
    std::vector<double> cpuMicros;
    cpuMicros.reserve(100000);
    for (auto _ : state) {
        const double cpuStart = threadCpuMicros();
        const auto start = std::chrono::steady_clock::now();
        const catalogue::ProductCacheAnswer answer = search();
        const auto end = std::chrono::steady_clock::now();
        cpuMicros.push_back(threadCpuMicros() - cpuStart);
        benchmark::DoNotOptimize(answer.rows.size());
        rows = answer.rows.size();
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    state.counters["rows"] = double(rows);
    reportLatencies(state, micros);
    // The same calls in this thread's own CPU time: what the search costs when the machine is not
    // shared (wall time above also counts time the scheduler gave to other processes).
    if (!cpuMicros.empty()) {
        std::sort(cpuMicros.begin(), cpuMicros.end());
        state.counters["cpu_median_us"] = cpuMicros[cpuMicros.size() / 2];
        state.counters["cpu_p99_us"] =
            cpuMicros[std::min(cpuMicros.size() - 1, size_t(double(cpuMicros.size()) * 0.99))];
    }
}

const char *const kTerms[] = {"para", "amox", "cetirizine", "a"};

void BM_searchProducts(benchmark::State &state) {
    const QString term = QString::fromLatin1(kTerms[state.range(0)]);
    state.SetLabel(kTerms[state.range(0)]);
    runSearch(state, [&term] { return g_cache->searchProducts(term); });
}

void BM_fastSearchByName(benchmark::State &state) {
    const QString term = QString::fromLatin1(kTerms[state.range(0)]);
    state.SetLabel(kTerms[state.range(0)]);
    runSearch(state, [&term] { return g_cache->fastSearchByName(term); });
}

// Typing: every keystroke of a name as the counter would search it.
void BM_typingParacetamol(benchmark::State &state) {
    const QString name = QStringLiteral("paracetamol 650");
    std::vector<double> micros;
    for (auto _ : state) {
        for (qsizetype n = 1; n <= name.size(); ++n) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(g_cache->searchProducts(name.left(n)).rows.size());
            micros.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
    }
    reportLatencies(state, micros);
}

BENCHMARK(BM_searchProducts)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_fastSearchByName)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_typingParacetamol)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    QTemporaryDir cacheDir;
    catalogue::ProductCacheDb cache(cacheDir.filePath(QStringLiteral("velmo_products_db")));
    spin([&cache] { return cache.fullTextReady() || !cache.fullTextAvailable(); }, 10000);
    std::printf("trigram index: %s\n", cache.fullTextReady() ? "in use" : "not available, scanning");
    SyncFigures figures;
    if (!syncFromDemoServer(cache, &figures))
        return 1;
    g_cache = &cache;
    std::printf("full sync: %lld products in %.1f s; interface thread: longest gap %.1f ms, 99th percentile "
                "%.1f ms\n",
                static_cast<long long>(figures.rows), figures.seconds, figures.maxStallMs,
                figures.p99StallMs);
    std::printf("interface thread CPU per 500-row page during the sync: %.1f ms\n",
                figures.interfaceCpuMsPerPage);
    std::fflush(stdout);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_cache = nullptr;
    return 0;
}
