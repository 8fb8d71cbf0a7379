// Queues bills in an offline store and sends them to a server until none is left, as a counter
// would after the connection came back. The crash test kills it at random moments and starts it
// again; each start carries on from whatever the store holds.
//
//   velmo-offline-crash-helper <api url> <store file> <bill count> <counter id>
// The token and the context ids come from VELMO_CRASH_TOKEN, VELMO_CRASH_TENANT, VELMO_CRASH_COMPANY
// and VELMO_CRASH_BRANCH. Exit 0 once every bill is synced, 2 on bad arguments, 3 when stuck.

#include "core/api/apiclient.h"
#include "core/clock.h"
#include "sales/offline/networkstatusservice.h"
#include "sales/offline/offlinedbservice.h"
#include "sales/offline/syncqueueservice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QTextStream>
#include <QTimer>

using namespace velmo;
using namespace velmo::sales::offline;

namespace {

QJsonObject billPayload(qint64 counter, int n) {
    const QJsonObject item{{QStringLiteral("stock_batch_id"), 0},
                           {QStringLiteral("product_name"), QStringLiteral("Crash test item %1").arg(n)},
                           {QStringLiteral("quantity"), 1},
                           {QStringLiteral("total_base_units"), 1},
                           {QStringLiteral("unit_price"), 10},
                           {QStringLiteral("total_amount"), 10}};
    return QJsonObject{{QStringLiteral("counter_id"), counter},
                       {QStringLiteral("terminal_id"), counter},
                       {QStringLiteral("invoice_status"), QStringLiteral("completed")},
                       {QStringLiteral("payment_status"), QStringLiteral("completed")},
                       {QStringLiteral("payment_mode"), QStringLiteral("cash")},
                       {QStringLiteral("customer_name"), QStringLiteral("Walk-in")},
                       {QStringLiteral("total_amount"), 10},
                       {QStringLiteral("net_amount"), 10},
                       {QStringLiteral("items"), QJsonArray{item}}};
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    const QString apiUrl = args.at(1);
    const QString storeFile = args.at(2);
    const int wanted = args.at(3).toInt();
    const qint64 counter = args.at(4).toLongLong();

    core::RequestCredentials credentials;
    credentials.token = qEnvironmentVariable("VELMO_CRASH_TOKEN");
    credentials.tenantId = qEnvironmentVariableIntValue("VELMO_CRASH_TENANT");
    credentials.companyId = qEnvironmentVariableIntValue("VELMO_CRASH_COMPANY");
    credentials.branchId = qEnvironmentVariableIntValue("VELMO_CRASH_BRANCH");
    credentials.counterId = counter;

    QNetworkAccessManager network;
    core::ApiClient api(apiUrl, &network);
    api.setCredentialsProvider([credentials] { return credentials; });
    NetworkStatusService status(NetworkStatusService::Platform::Ignore);
    OfflineDbService db(core::SystemClock::instance(), storeFile);
    SyncQueueService queue(&db, &api, &status);
    QTextStream out(stdout);

    qint64 lastMs = 0;
    std::function<void()> sendAll;
    std::function<void()> queueMore;

    QElapsedTimer running;
    running.start();
    sendAll = [&] {
        if (running.elapsed() > 60'000) {
            out << "stuck\n" << Qt::flush;
            app.exit(3);
            return;
        }
        queue.syncAll(&app, [&](const QList<SyncResult> &results) {
            db.getOfflineSales({}, &app, [&, sent = results.size()](const OfflineAnswer &all) {
                int left = 0;
                for (const QJsonObject &sale : all.records) {
                    const QString s = sale.value(QStringLiteral("status")).toString();
                    if (s != sale_status::Synced)
                        ++left;
                    if (s == sale_status::Failed || s == sale_status::Conflict) {
                        out << "bill " << sale.value(QStringLiteral("temp_invoice_no")).toString() << " " << s
                            << ": " << sale.value(QStringLiteral("error_message")).toString() << "\n";
                        queue.retryFailed(sale.value(QStringLiteral("temp_invoice_no")).toString());
                    }
                }
                out << "sent " << sent << ", not synced " << left << "\n" << Qt::flush;
                if (left == 0 && all.records.size() >= wanted) {
                    app.exit(0);
                    return;
                }
                status.reportSuccess();
                QTimer::singleShot(20, &app, sendAll);
            });
        });
    };

    queueMore = [&] {
        db.getOfflineSaleCount({}, &app, [&](const OfflineAnswer &count) {
            if (!count.ok) {
                app.exit(3);
                return;
            }
            if (count.count >= wanted) {
                sendAll();
                return;
            }
            // One new number per bill even when two fall in the same millisecond.
            lastMs = std::max(QDateTime::currentMSecsSinceEpoch(), lastMs + 1);
            QJsonObject payload = billPayload(counter, int(count.count));
            payload.insert(QStringLiteral("temp_invoice_no"), offlineInvoiceNumber(counter, lastMs));
            queue.queueSale(payload, &app, [&, made = count.count](const QueueOutcome &outcome) {
                if (!outcome.success)
                    out << "not queued: " << outcome.error << "\n" << Qt::flush;
                // Send the first bills while the rest are still being made, as a counter coming
                // back online while billing does.
                if (made == wanted / 2)
                    queue.syncAll();
                queueMore();
            });
        });
    };

    queue.start([&](bool) {
        out << "ready\n" << Qt::flush;
        queueMore();
    });
    return app.exec();
}
