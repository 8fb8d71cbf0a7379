/*
 * Runs the helper program named by VELMO_CRASH_HELPER against a demo server that lives on this
 * test's thread. Each round starts the helper with the counter's credentials in its environment,
 * waits for its "ready" line, then kills it after a random 0 to 699 ms, or counts it as finished
 * if it has already exited. After the rounds one more run must exit with code 0. Then the helper's
 * offline store and the server's database file are read directly to check that each of the 50
 * bills is synced locally and saved exactly once on the server.
 */
#include "../posdemo.h"
#include "sales/offline/offlinestore.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace velmo;
using namespace velmo::sales;

#ifndef VELMO_CRASH_HELPER
#error "VELMO_CRASH_HELPER must name the helper program"
#endif

// A counter that queues 50 bills and sends them is killed (SIGKILL) at random moments and started
// again, 20 times; then it runs to the end. Every bill must be on the server exactly once, and
// none left waiting.
namespace {

// Counts the server's sales whose temporary number starts with OFF-; it returns 0 if the file
// cannot be opened or the query fails.
int serverCount(const QString &file) {
    int count = 0;
    {
        // The inner scope ends the handle before removeDatabase, which expects the connection to
        // be unused.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("crash-peek"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM pos_sales WHERE temp_invoice_no LIKE 'OFF-%'")) &&
                q.next())
                count = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("crash-peek"));
    return count;
}

} // namespace

class OfflineCrashTest : public QObject {
    Q_OBJECT

    static constexpr int Bills = 50;
    static constexpr int Kills = 20;

private Q_SLOTS:
    void everyBillOnceAfterKills() {
        counterdemo::DemoCounter counter;
        const QString error = counter.start(QDateTime::currentDateTime(), QStringLiteral("owner"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The counter id is passed to the helper as its counter, so it must be a real one.
        const core::RequestCredentials credentials = counter.auth->credentials();
        QVERIFY(credentials.counterId > 0);
        // Every round reuses this one file, so each run carries on from what the killed run left.
        const QString store = counter.session.filePath(QStringLiteral("velmo-offline-pos.sqlite"));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELMO_CRASH_TOKEN"), credentials.token);
        env.insert(QStringLiteral("VELMO_CRASH_TENANT"), QString::number(credentials.tenantId));
        env.insert(QStringLiteral("VELMO_CRASH_COMPANY"), QString::number(credentials.companyId));
        env.insert(QStringLiteral("VELMO_CRASH_BRANCH"), QString::number(credentials.branchId));
        const QStringList args{counter.session.server().apiUrl().toString(), store, QString::number(Bills),
                               QString::number(credentials.counterId)};

        // The seed is logged so that a failing run's kill moments can be repeated.
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        qInfo() << "kill moments seeded with" << seed;
        int killed = 0;
        int finishedEarly = 0;
        QElapsedTimer total;
        total.start();
        for (int round = 0; round < Kills; ++round) {
            QProcess helper;
            helper.setProcessEnvironment(env);
            helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            helper.start(QStringLiteral(VELMO_CRASH_HELPER), args);
            QVERIFY(helper.waitForStarted(10000));
            // The server lives on this thread: wait by running the event loop, never by blocking it.
            // The moment is counted from when the helper has its store open, so that a slow start
            // (sanitizers, a busy machine) does not use it up.
            QByteArray said;
            (void)velmo::test::waitFor(
                [&] {
                    // Output is gathered across calls because "ready" may come in pieces.
                    said += helper.readAllStandardOutput();
                    return said.contains("ready") || helper.state() == QProcess::NotRunning;
                },
                30000);
            // bounded(700) yields 0 to 699; the count starts at "ready", or after 30 s if the
            // helper never printed it.
            const int killAfterMs = int(random.bounded(700));
            (void)velmo::test::waitFor([&] { return helper.state() == QProcess::NotRunning; }, killAfterMs);
            // A helper that exited on its own inside its window is counted instead of killed.
            if (helper.state() != QProcess::NotRunning) {
                helper.kill(); // SIGKILL
                ++killed;
            } else {
                ++finishedEarly;
            }
            // The next round starts only after this process is gone, so two helpers never use the
            // store at once.
            QVERIFY(velmo::test::waitFor([&] { return helper.state() == QProcess::NotRunning; }, 10000));
        }

        // How far the killed runs got: bills queued, and bills the server already has.
        qint64 queuedBefore = 0;
        {
            // Kept in its own scope so peek is gone before the last run opens the store.
            sales::offline::OfflineStore peek;
            if (peek.open(store))
                queuedBefore = peek.getOfflineSaleCount().count;
        }
        // Both figures only go to the log at the end; neither is checked.
        const int onServerBefore = serverCount(counter.session.filePath(QStringLiteral("demo.sqlite")));

        QProcess last;
        last.setProcessEnvironment(env);
        last.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        last.start(QStringLiteral(VELMO_CRASH_HELPER), args);
        QVERIFY(last.waitForStarted(10000));
        // 90 s is longer than the helper's own 60 s limit, after which it exits with 3.
        QVERIFY(velmo::test::waitFor([&] { return last.state() == QProcess::NotRunning; }, 90000));
        const QByteArray said = last.readAllStandardOutput();
        QCOMPARE(last.exitStatus(), QProcess::NormalExit);
        // On a nonzero code the message is the helper's output, including any failed or
        // conflicting bill it reported.
        QVERIFY2(last.exitCode() == 0, said.constData());

        // The counter's side: every bill synced, none waiting.
        sales::offline::OfflineStore local;
        QVERIFY(local.open(store));
        const auto bills = local.getOfflineSales();
        QVERIFY(bills.ok);
        // The helper queues only while the count is below the wanted number, so restarts never add
        // a 51st bill.
        QCOMPARE(bills.records.size(), Bills);
        QSet<QString> queued;
        for (const QJsonObject &bill : bills.records) {
            QCOMPARE(bill.value(QStringLiteral("status")).toString(), QStringLiteral("synced"));
            QVERIFY(!bill.value(QStringLiteral("server_invoice_no")).toString().isEmpty());
            queued.insert(bill.value(QStringLiteral("temp_invoice_no")).toString());
        }
        QCOMPARE(queued.size(), Bills);

        // The server's side: each of them exactly once.
        QHash<QString, int> onServer;
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("crash-check"));
            db.setDatabaseName(counter.session.filePath(QStringLiteral("demo.sqlite")));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral(
                "SELECT temp_invoice_no, COUNT(*) FROM pos_sales WHERE temp_invoice_no LIKE 'OFF-%' "
                "GROUP BY temp_invoice_no")));
            while (q.next())
                onServer.insert(q.value(0).toString(), q.value(1).toInt());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("crash-check"));
        // Exactly 50 keys, each one queued locally and saved once: a bill resent after a kill must
        // not become a second sale.
        QCOMPARE(onServer.size(), Bills);
        for (auto it = onServer.cbegin(); it != onServer.cend(); ++it) {
            QVERIFY2(queued.contains(it.key()), qPrintable(it.key()));
            QVERIFY2(it.value() == 1,
                     qPrintable(it.key() + QStringLiteral(" saved %1 times").arg(it.value())));
        }
        qInfo().noquote() << QStringLiteral("before the last run: %1 bills queued, %2 on the server")
                                 .arg(queuedBefore)
                                 .arg(onServerBefore);
        qInfo().noquote() << QStringLiteral(
                                 "%1 bills, %2 kills, %3 runs finished before their kill, %4 ms in all")
                                 .arg(Bills)
                                 .arg(killed)
                                 .arg(finishedEarly)
                                 .arg(total.elapsed());
    }
};

QTEST_GUILESS_MAIN(OfflineCrashTest)
#include "tst_offlinecrash.moc"
