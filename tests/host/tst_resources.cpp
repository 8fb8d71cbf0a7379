// Proves the resource bundle: entries answer with their bytes and type, unknown paths answer with
// the entry document, and nothing outside the bundle is reachable.

#include "host/resourcebundle.h"

#include <QtTest>

using velmo::host::ResourceBundle;

class TestResources : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lookup_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("answeredBy");
        QTest::addColumn<QString>("type");
        // Each row gives the requested path, the path of the entry expected to answer it, and its
        // content type. A real bundle entry answers for itself.
        QTest::newRow("translation table") << "/assets/i18n/en.json"
                                           << "/assets/i18n/en.json"
                                           << "application/json";
        QTest::newRow("unknown route") << "/reports/anything"
                                       << "/index.html"
                                       << "text/html";
        // A path whose ".." segments climb above the bundle root gets the entry document back,
        // like any unknown route, and no file from outside.
        QTest::newRow("parent escape") << "/assets/../../etc/passwd"
                                       << "/index.html"
                                       << "text/html";
    }

    void lookup() {
        QFETCH(QString, path);
        QFETCH(QString, answeredBy);
        QFETCH(QString, type);
        const auto resource = ResourceBundle::lookup(path);
        QCOMPARE(resource.path, answeredBy);
        QCOMPARE(resource.contentType, type);
        // Every answer must carry bytes, so a fallback that names the entry document but brings an
        // empty body still fails.
        QVERIFY(!resource.bytes.isEmpty());
    }

    // Compares bodies, not only the reported path, so the fallback must serve the entry document's
    // actual bytes.
    void entryDocumentIsTheFallback() {
        QCOMPARE(ResourceBundle::lookup(QStringLiteral("/nowhere")).bytes,
                 ResourceBundle::lookup(QStringLiteral("/index.html")).bytes);
    }
};

QTEST_GUILESS_MAIN(TestResources)
#include "tst_resources.moc"
