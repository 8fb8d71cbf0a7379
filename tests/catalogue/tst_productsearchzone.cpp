// Proves the product search box's keyboard: the pause before asking, repeats not asked again,
// Enter with one row picks it and with two unhighlighted rows hands Enter on, Up from the first
// row clears the highlight, Escape closes, Down reopens, F2 asks for a new product, a failed
// search is no result, and a blank box asks nothing.
#include "catalogue/productservice.h"
#include "catalogue/views/productsearchzone.h"
#include "core/api/apiclient.h"
#include "recordinghttpserver.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using namespace velmo::catalogue;
using velmo::test::RecordingHttpServer;

namespace {

QJsonObject product(int id, const QString &name) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("product_name"), name},
            {QStringLiteral("generic_name"), QStringLiteral("Paracetamol")},
            {QStringLiteral("total_stock"), 12}};
}

} // namespace

class TestProductSearchZone : public QObject {
    Q_OBJECT

    RecordingHttpServer m_server;
    QNetworkAccessManager m_network;
    std::unique_ptr<velmo::core::ApiClient> m_api;
    std::unique_ptr<ProductService> m_products;
    int m_status = 200;

    // Types the text, lets the pause end and waits for the answer.
    void search(ProductSearchZone *zone, const QString &text) {
        zone->input()->clear();
        QTest::keyClicks(zone->input(), text);
        zone->flush();
        QTRY_VERIFY_WITH_TIMEOUT(!zone->isSearching(), 10000);
    }

private Q_SLOTS:
    void initTestCase() {
        qRegisterMetaType<velmo::core::ApiResult>();
        QVERIFY(m_server.listen());
        m_server.on("GET", QStringLiteral("/products"), [this](const RecordingHttpServer::Request &request) {
            if (m_status != 200)
                return RecordingHttpServer::json(m_status, QJsonObject{{QStringLiteral("success"), false}});
            const QString term = request.query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded);
            QJsonArray rows;
            if (term == QLatin1String("dolo"))
                rows = {product(1, QStringLiteral("Dolo 650"))};
            else if (term == QLatin1String("para"))
                rows = {product(2, QStringLiteral("Paracip 500")), product(3, QStringLiteral("Paracip 650"))};
            return RecordingHttpServer::envelope(QJsonObject{{QStringLiteral("data"), rows}});
        });
        m_api = std::make_unique<velmo::core::ApiClient>(m_server.apiUrl(), &m_network);
        m_products = std::make_unique<ProductService>(m_api.get());
    }

    void init() {
        m_server.clear();
        m_status = 200;
    }

    void keyboard() {
        QWidget window;
        window.resize(900, 600);
        auto *layout = new QVBoxLayout(&window);
        auto *zone = new ProductSearchZone(m_products.get(), &window);
        layout->addWidget(zone);
        layout->addStretch();
        window.show();
        QSignalSpy picked(zone, &ProductSearchZone::productSelected);
        QSignalSpy enter(zone, &ProductSearchZone::enterPressed);
        zone->input()->setFocus();

        // One row: Enter picks it without a highlight.
        search(zone, QStringLiteral("dolo"));
        const QUrlQuery sent = m_server.requests().last().query;
        QCOMPARE(sent.queryItemValue(QStringLiteral("page")), QStringLiteral("1"));
        QCOMPARE(sent.queryItemValue(QStringLiteral("per_page")), QStringLiteral("50"));
        QVERIFY(zone->isListOpen());
        QCOMPARE(zone->highlighted(), -1);
        QTest::keyClick(zone->input(), Qt::Key_Return);
        QCOMPARE(picked.size(), 1);
        QCOMPARE(zone->input()->text(), QStringLiteral("Dolo 650"));
        QVERIFY(!zone->isListOpen());
        // Closed list: Enter moves on.
        QTest::keyClick(zone->input(), Qt::Key_Return);
        QCOMPARE(enter.size(), 1);

        // Two rows and no highlight: Enter is handed on.
        search(zone, QStringLiteral("para"));
        QCOMPARE(zone->rows().size(), 2);
        QTest::keyClick(zone->input(), Qt::Key_Return);
        QCOMPARE(enter.size(), 2);
        QCOMPARE(picked.size(), 1);
        // Down, Down, Up, Up: the highlight walks and leaves from the first row.
        QTest::keyClick(zone->input(), Qt::Key_Down);
        QCOMPARE(zone->highlighted(), 0);
        QTest::keyClick(zone->input(), Qt::Key_Down);
        QCOMPARE(zone->highlighted(), 1);
        QTest::keyClick(zone->input(), Qt::Key_Down);
        QCOMPARE(zone->highlighted(), 1);
        QTest::keyClick(zone->input(), Qt::Key_Up);
        QTest::keyClick(zone->input(), Qt::Key_Up);
        QCOMPARE(zone->highlighted(), -1);
        QTest::keyClick(zone->input(), Qt::Key_Down);
        QTest::keyClick(zone->input(), Qt::Key_Down);
        // Escape closes; Down reopens the same rows.
        QTest::keyClick(zone->input(), Qt::Key_Escape);
        QVERIFY(!zone->isListOpen());
        QTest::keyClick(zone->input(), Qt::Key_Down);
        QVERIFY(zone->isListOpen());
        QTest::keyClick(zone->input(), Qt::Key_Down);
        QTest::keyClick(zone->input(), Qt::Key_Down);
        QTest::keyClick(zone->input(), Qt::Key_Return);
        QCOMPARE(picked.size(), 2);
        QCOMPARE(picked.last().first().toJsonObject().value(QStringLiteral("id")).toInt(), 3);

        // F2 at any time.
        QTest::keyClick(zone->input(), Qt::Key_F2);
        QCOMPARE(picked.last().first().toJsonObject().value(QStringLiteral("action")).toString(),
                 QStringLiteral("ADD_NEW"));
    }

    void repeatsAndBlanksAskNothing() {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *zone = new ProductSearchZone(m_products.get(), &window);
        layout->addWidget(zone);
        window.show();
        search(zone, QStringLiteral("para"));
        QCOMPARE(m_server.requests().size(), 1);
        QCOMPARE(zone->debounceTimer()->interval(), 300);
        // Typed away and back within the pause: the same text is not asked again.
        QTest::keyClick(zone->input(), Qt::Key_Backspace);
        QTest::keyClicks(zone->input(), QStringLiteral("a"));
        zone->flush();
        QCOMPARE(m_server.requests().size(), 1);
        // A blank box closes the list and asks nothing.
        zone->input()->selectAll();
        QTest::keyClicks(zone->input(), QStringLiteral("   "));
        zone->flush();
        QVERIFY(!zone->isListOpen());
        QCOMPARE(m_server.requests().size(), 1);
    }

    void failureIsNoResult() {
        m_status = 500;
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *zone = new ProductSearchZone(m_products.get(), &window);
        layout->addWidget(zone);
        window.show();
        search(zone, QStringLiteral("dolo"));
        QVERIFY(zone->rows().isEmpty());
        QVERIFY(zone->isListOpen());
        QVERIFY(zone->input()->isEnabled());
        QVERIFY(zone->popup()
                    ->findChild<QWidget *>(QStringLiteral("productSearchEmpty"))
                    ->isVisibleTo(zone->popup()));
    }
};

QTEST_MAIN(TestProductSearchZone)
#include "tst_productsearchzone.moc"
