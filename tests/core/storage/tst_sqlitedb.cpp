// Proves the local SQLite layer every store opens through: schema steps are applied once each, in
// order, and a failed step leaves the file at the version before it; the transaction guard keeps
// nothing it was not told to commit; and a response-cache file of each earlier layout still opens.

#include "core/api/responsecache.h"
#include "core/storage/sqlitedb.h"
#include "mockclock.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo::core;
using namespace velmo::core::storage;

class TestSqliteDb : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_files = 0;

    // A fresh file on its own connection, closed when the test ends.
    struct File {
        QString connection;
        QString path;
        File(const QString &dir, int n)
            : connection(QStringLiteral("tst-sqlite-%1").arg(n))
            , path(QStringLiteral("%1/db-%2.sqlite").arg(dir).arg(n)) {}
        ~File() { closeSqlite(connection); }
        QSqlDatabase db() const { return QSqlDatabase::database(connection, false); }
        bool open(QString *error) {
            return openSqlite(connection, path, {QStringLiteral("PRAGMA journal_mode=WAL")}, error);
        }
        QStringList column(const QString &sql) const {
            QStringList out;
            QSqlQuery q(db());
            if (q.exec(sql)) {
                while (q.next())
                    out << q.value(0).toString();
            }
            return out;
        }
    };

    static SchemaStep logStep(int n, const QString &extra = {}) {
        SchemaStep step{{QStringLiteral("INSERT INTO log(step) VALUES (%1)").arg(n)}};
        if (!extra.isEmpty())
            step.statements << extra;
        return step;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Steps run from the file's version to the last, once each; `fail` (1-based, 0: none) breaks
    // that step after its first statement.
    void migrationsOnceInOrder_data() {
        QTest::addColumn<int>("startAt"); // steps already taken before the run
        QTest::addColumn<int>("fail");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("version");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("new file takes every step") << 0 << 0 << true << 3 << QStringList{"1", "2", "3"};
        QTest::newRow("file at 1 takes the rest") << 1 << 0 << true << 3 << QStringList{"2", "3"};
        QTest::newRow("file at the last step takes none") << 3 << 0 << true << 3 << QStringList{};
        QTest::newRow("newer file is left alone") << 5 << 0 << true << 5 << QStringList{};
        QTest::newRow("failed step keeps the version before")
            << 0 << 3 << false << 2 << QStringList{"1", "2"};
        QTest::newRow("failed first step keeps a new file new") << 0 << 1 << false << 0 << QStringList{};
    }

    void migrationsOnceInOrder() {
        QFETCH(int, startAt);
        QFETCH(int, fail);
        QFETCH(bool, ok);
        QFETCH(int, version);
        QFETCH(QStringList, log);
        File file(m_dir.path(), ++m_files);
        QString error;
        QVERIFY2(file.open(&error), qPrintable(error));
        QSqlDatabase db = file.db();
        QVERIFY(execSql(db, QStringLiteral("CREATE TABLE log(step INTEGER)"), &error));
        QVERIFY(execSql(db, QStringLiteral("PRAGMA user_version = %1").arg(startAt), &error));
        QList<SchemaStep> steps;
        for (int n = 1; n <= 3; ++n)
            steps << logStep(n,
                             n == fail ? QStringLiteral("INSERT INTO no_such_table VALUES (1)") : QString());
        QCOMPARE(migrateSchema(db, steps, &error), ok);
        QCOMPARE(error.isEmpty(), ok);
        QCOMPARE(schemaVersion(db), version);
        QCOMPARE(file.column(QStringLiteral("SELECT step FROM log ORDER BY rowid")), log);
        // Running again (the next start) takes no step twice.
        if (ok) {
            QVERIFY(migrateSchema(db, steps, &error));
            QCOMPARE(file.column(QStringLiteral("SELECT step FROM log ORDER BY rowid")), log);
        }
    }

    void transactionGuard_data() {
        QTest::addColumn<bool>("commit");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("committed") << true << QStringList{"a"};
        QTest::newRow("left without commit") << false << QStringList{};
    }

    void transactionGuard() {
        QFETCH(bool, commit);
        QFETCH(QStringList, kept);
        File file(m_dir.path(), ++m_files);
        QString error;
        QVERIFY2(file.open(&error), qPrintable(error));
        QSqlDatabase db = file.db();
        QVERIFY(execSql(db, QStringLiteral("CREATE TABLE t(v TEXT)"), &error));
        {
            SqliteTransaction tx(db);
            QVERIFY(tx.active());
            QVERIFY(execSql(db, QStringLiteral("INSERT INTO t VALUES ('a')"), &error));
            if (commit) {
                QVERIFY(tx.commit());
                QVERIFY(!tx.active());
            }
        }
        QCOMPARE(file.column(QStringLiteral("SELECT v FROM t")), kept);
        // The connection is usable again: no transaction was left open.
        QVERIFY(db.transaction());
        QVERIFY(db.rollback());
    }

    void unopenableFileReportsWhy() {
        File file(QStringLiteral("/proc/velmo-no-such-dir"), ++m_files);
        QString error;
        QVERIFY(!file.open(&error));
        QVERIFY(!error.isEmpty());
    }

    // Response-cache files of each version open: version 1 answers (kept by address alone, for
    // every user) are dropped, version 2 answers are kept.
    void responseCacheOldFilesOpen_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("kept");
        QTest::newRow("version 1") << 1 << 0;
        QTest::newRow("version 2") << 2 << 1;
    }

    void responseCacheOldFilesOpen() {
        QFETCH(int, version);
        QFETCH(int, kept);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pos-api-cache"));
        velmo::test::MockClock clock;
        {
            File old(dir.path(), ++m_files);
            old.path = path;
            QString error;
            QVERIFY2(old.open(&error), qPrintable(error));
            QSqlDatabase db = old.db();
            QVERIFY(
                execSql(db,
                        QStringLiteral("CREATE TABLE responses (url TEXT PRIMARY KEY, status INTEGER, body "
                                       "BLOB, stored_at INTEGER, used_at INTEGER)"),
                        &error));
            QVERIFY(execSql(
                db,
                QStringLiteral("INSERT INTO responses VALUES ('k', 200, '{}', %1, %1)").arg(clock.nowMs()),
                &error));
            QVERIFY(execSql(db, QStringLiteral("PRAGMA user_version = %1").arg(version), &error));
        }
        ResponseCache cache(&clock, dir.path());
        QCOMPARE(cache.count(), kept);
        QCOMPARE(cache.lookup(QStringLiteral("k")).has_value(), kept == 1);
        cache.store(QStringLiteral("k2"), 200, "{}");
        QCOMPARE(cache.count(), kept + 1);
    }
};

QTEST_GUILESS_MAIN(TestSqliteDb)
#include "tst_sqlitedb.moc"
