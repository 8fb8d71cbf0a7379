// Proves the small shared rules: which API addresses are accepted, the translation lookup, money
// rounding, and that an identical notice is not shown twice.

#include "core/environment.h"
#include "core/i18n/languageservice.h"
#include "core/money.h"
#include "core/notificationcenter.h"

#include <QJsonDocument>
#include <QtTest>

using namespace velmo::core;

// Each slot builds its own inputs, so the slots can run in any order; only configurationOrder
// touches the process environment, and it clears what it set once its checks pass.
class TestBasics : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void apiAddressMustBeSafe_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << "https://api.example.in/api" << true;
        QTest::newRow("http loopback ip") << "http://127.0.0.1:8080/api" << true;
        QTest::newRow("http localhost") << "http://localhost:9000/api" << true;
        QTest::newRow("http ipv6 loopback") << "http://[::1]:9000/api" << true;
        QTest::newRow("http remote") << "http://api.example.in/api" << false;
        QTest::newRow("http lan") << "http://192.168.1.10/api" << false;
        QTest::newRow("http host named like loopback") << "http://127.0.0.1.evil.in/api" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/api" << false;
        QTest::newRow("garbage") << "not a url" << false;
    }

    void apiAddressMustBeSafe() {
        QFETCH(QString, url);
        QFETCH(bool, accepted);
        // An empty optional means the address was accepted; a value holds the reason for the
        // rejection.
        const auto problem = Environment::validateApiUrl(url);
        QCOMPARE(!problem.has_value(), accepted);
        // A rejection message must quote the address it refused.
        if (problem)
            QVERIFY(problem->contains(url));
    }

    // VELMO_CONFIG points at a file that does not exist, so only the environment variable and the
    // command line supply the address. The trailing slash of the environment value is dropped
    // ("…/api/" becomes "…/api"), and --api-url then overrides the variable.
    void configurationOrder() {
        qputenv("VELMO_CONFIG", "/nonexistent/velmo.conf");
        qputenv("VELMO_API_URL", "https://env.example.in/api/");
        Environment env = Environment::load({QStringLiteral("velmo-billing")});
        QCOMPARE(env.apiUrl, QStringLiteral("https://env.example.in/api"));
        env = Environment::load({QStringLiteral("velmo-billing"), QStringLiteral("--api-url"),
                                 QStringLiteral("https://cli.example.in/api")});
        QCOMPARE(env.apiUrl, QStringLiteral("https://cli.example.in/api"));
        // iamApiUrl is built by appending "/zunt" to whichever address won.
        QCOMPARE(env.iamApiUrl(), QStringLiteral("https://cli.example.in/api/zunt"));
        qunsetenv("VELMO_API_URL");
        qunsetenv("VELMO_CONFIG");
    }

    // A relative stored path is joined to imageUrl under "storage/" with exactly one slash,
    // whether or not the base ends in one. An https address or a data: address is passed through
    // unchanged.
    void storedFileAddresses_data() {
        QTest::addColumn<QString>("imageUrl");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "https://f.in/"
                               << "logos/a.png"
                               << "https://f.in/storage/logos/a.png";
        QTest::newRow("base without slash") << "https://f.in"
                                            << "a.png"
                                            << "https://f.in/storage/a.png";
        QTest::newRow("absolute") << "https://f.in/"
                                  << "https://cdn.in/a.png"
                                  << "https://cdn.in/a.png";
        QTest::newRow("inline") << "https://f.in/"
                                << "data:image/png;base64,AA"
                                << "data:image/png;base64,AA";
    }

    void storedFileAddresses() {
        QFETCH(QString, imageUrl);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        // A default Environment with only imageUrl set is enough for fileUrl.
        Environment env;
        env.imageUrl = imageUrl;
        QCOMPARE(env.fileUrl(stored), expected);
    }

    // In the "whole key" row, splitting the sentence at its final dot would reach the group
    // "…account" and its empty entry, so the flat key has to be tried first. In the "S.No" row,
    // the flat value "S.No" must win over the "No" found by walking S then No.
    void translationLookup_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QString>("expected");
        // An empty map, for the rows that have nothing to substitute.
        const QVariantMap none;
        QTest::newRow("whole key wins over the sentence group")
            << "en"
            << "Please enter your credentials to access your account." << none
            << "Please enter your credentials to access your account.";
        QTest::newRow("group walk") << "ta"
                                    << "HEADER.SELECT_SHOP" << none << "கடையைத் தேர்ந்தெடு";
        QTest::newRow("flat dotted key") << "ta"
                                         << "COMMON.EXPORT" << none << "ஏற்றுமதி";
        QTest::newRow("English fallback in Tamil")
            << "ta"
            << "GENERAL.UNSAVED_CHANGES_TITLE" << none << "Unsaved Changes";
        QTest::newRow("unknown key shows itself") << "ta"
                                                  << "HEADER.NOTIFICATIONS" << none << "HEADER.NOTIFICATIONS";
        QTest::newRow("remnant group is never an answer") << "en"
                                                          << "S.No" << none << "S.No";
        QTest::newRow("parameters") << "en"
                                    << "{{product}} has expired!" << QVariantMap{{"product", "Paracetamol"}}
                                    << "Paracetamol has expired!";
    }

    void translationLookup() {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(QVariantMap, params);
        QFETCH(QString, expected);
        // The English table holds traps: for two keys, walking the dotted segments gives a
        // different answer than the flat entry.
        const QJsonObject en = QJsonDocument::fromJson(R"({
            "Please enter your credentials to access your account.": "Please enter your credentials to access your account.",
            "Please enter your credentials to access your account": {"": ""},
            "GENERAL.UNSAVED_CHANGES_TITLE": "Unsaved Changes",
            "HEADER": {"SELECT_SHOP": "Select Shop"},
            "S.No": "S.No",
            "S": {"No": "No"},
            "{{product}} has expired!": "{{product}} has expired!"
        })")
                                   .object();
        // The Tamil table lacks GENERAL.UNSAVED_CHANGES_TITLE, so that row must come from the
        // English table. Neither table has HEADER.NOTIFICATIONS, so that key comes back unchanged.
        const QJsonObject ta = QJsonDocument::fromJson(R"({
            "HEADER": {"SELECT_SHOP": "கடையைத் தேர்ந்தெடு"},
            "COMMON.EXPORT": "ஏற்றுமதி"
        })")
                                   .object();
        // The tables are supplied directly and the active language is chosen afterwards, so the
        // lookup reads only the two tables above.
        LanguageService service(nullptr);
        service.setTable(QStringLiteral("en"), en);
        service.setTable(QStringLiteral("ta"), ta);
        service.setLanguage(language);
        QCOMPARE(service.translate(key, params), expected);
    }

    // The expected values follow the exact stored double. A true half rounds away from zero (0.125
    // → 0.13, -0.5 → -1). A value stored just below a half rounds down (1.005 → 1.0, 2.675 →
    // 2.67). One stored just above rounds up (0.025 → 0.03).
    void moneyRounding_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("two");
        QTest::addColumn<double>("whole");
        QTest::newRow("half up") << 0.125 << 0.13 << 0.0;
        QTest::newRow("negative half away") << -0.125 << -0.13 << 0.0;
        QTest::newRow("rupee half") << 99.5 << 99.5 << 100.0;
        QTest::newRow("negative rupee half") << -0.5 << -0.5 << -1.0;
        QTest::newRow("stored below the half") << 1.005 << 1.0 << 1.0; // 1.00499999... as stored
        // 0.245 is stored as 0.24499999..., yet 0.245 * 100 rounds to exactly 24.5.
        QTest::newRow("product lands on the half") << 0.245 << 0.24 << 0.0;
        QTest::newRow("negative product lands on the half") << -0.245 << -0.24 << 0.0;
        QTest::newRow("stored above the half") << 0.025 << 0.03 << 0.0;           // 0.025000000000000001
        QTest::newRow("a price typed with a half paisa") << 2.675 << 2.67 << 3.0; // 2.67499999999999982
        QTest::newRow("gst split") << 0.80357 << 0.8 << 1.0;
        // Seven integer digits still keep two exact decimals: 1234567.891 gives 1234567.89 and
        // rounds to 1234568 as a whole.
        QTest::newRow("large") << 1234567.891 << 1234567.89 << 1234568.0;
    }

    void moneyRounding() {
        QFETCH(double, value);
        QFETCH(double, two);
        QFETCH(double, whole);
        QCOMPARE(r2(value), two);
        QCOMPARE(r0(value), whole);
    }

    // success returns a positive id for a notice it shows and 0 when an identical one is already
    // on screen.
    void identicalNoticeNotRepeatedWhileShown() {
        NotificationCenter center;
        const int first = center.success(QStringLiteral("Saved"));
        QVERIFY(first > 0);
        QCOMPARE(center.success(QStringLiteral("Saved")), 0);
        QVERIFY(center.error(QStringLiteral("Saved")) > 0); // another kind is another notice
        // Once the first notice is dismissed, the same text may be shown again and gets a fresh
        // positive id.
        center.dismiss(first);
        QVERIFY(center.success(QStringLiteral("Saved")) > 0);
    }
};

// Nothing here creates widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestBasics)
#include "tst_basics.moc"
