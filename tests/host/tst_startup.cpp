// Proves the program starts as a person would see it: the window titled with the full version even
// when the API server and the update endpoint cannot be reached, and an unsafe API address refused.

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestStartup : public QObject {
    Q_OBJECT

    struct Run {
        int code = -1;
        QString out, err;
    };

    // Starts the built program with the given arguments and collects its exit code and both output
    // streams. If the run takes longer than 60 seconds, the process is killed and the default code
    // -1 with empty output comes back, which fails every caller's comparisons.
    Run run(const QStringList &arguments) {
        // Each run gets a fresh temporary home with the config and data locations inside it. This
        // keeps the program away from the settings of the account running the tests, and the
        // directory is removed when run returns.
        QTemporaryDir home;
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the window be created without a display. Removing the
        // session bus address keeps the program off the desktop bus.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(VELMO_BINARY), arguments);
        Run result;
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.code = process.exitCode();
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

private Q_SLOTS:
    void titleWithUnreachableServers() {
        // Both servers sit on a loopback port the test expects nothing to answer on, so exit code
        // 0 with the title printed shows neither failure blocks startup.
        const Run r =
            run({QStringLiteral("--api-url"), QStringLiteral("https://127.0.0.1:9/api"),
                 QStringLiteral("--update-endpoint"), QStringLiteral("https://127.0.0.1:9/latest.json"),
                 QStringLiteral("--exit-after-start")});
        QCOMPARE(r.code, 0);
        // Printing both streams on failure shows what the program said instead.
        QVERIFY2(r.out.contains(QStringLiteral("title: Velmo Billing v2.5.1\n")), qPrintable(r.out + r.err));
        QVERIFY(r.out.contains(QStringLiteral("route: /auth/login")));
    }

    // The route is one the program does not know, yet it must be kept as given and the start must
    // still end with code 0.
    void unknownStartRouteShowsNotFound() {
        const Run r = run({QStringLiteral("--api-url"), QStringLiteral("https://127.0.0.1:9/api"),
                           QStringLiteral("--no-update-check"), QStringLiteral("--route"),
                           QStringLiteral("/reports/anything"), QStringLiteral("--exit-after-start")});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.contains(QStringLiteral("route: /reports/anything")), qPrintable(r.out + r.err));
    }

    void plainHttpToAnotherHostIsRefused() {
        const Run r = run({QStringLiteral("--api-url"), QStringLiteral("http://api.example.in/api"),
                           QStringLiteral("--exit-after-start")});
        // The address is plain http to a host other than loopback, so the program must stop with
        // exit code 2 and print the refusal on standard error.
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(QStringLiteral("Only https is allowed")), qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
