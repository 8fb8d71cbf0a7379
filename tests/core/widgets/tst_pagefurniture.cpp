// The page furniture every screen is built from: a detail page loads, says it is loading, shows a
// failure's text with Retry and then the record, and answers Esc, Alt+B and Alt+Z from the keyboard;
// a status chip takes its colour from its module's table; stat cards show "-" and the failure
// text when their figures fail; the header, the cards and the hub tabs change language with the
// rest of the client.

#include "core/api/apiclient.h"
#include "core/i18n/languageservice.h"
#include "core/views/keyrouting.h"
#include "core/views/theme.h"
#include "core/widgets/statustones.h"
#include "core/widgets/views/detailpage.h"
#include "core/widgets/views/hubtabs.h"
#include "core/widgets/views/modalalert.h"
#include "core/widgets/views/pageheader.h"
#include "core/widgets/views/statcards.h"
#include "core/widgets/views/statuschip.h"
#include "recordinghttpserver.h"
#include "uidriver.h"

#include <QFontDatabase>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QVBoxLayout>
#include <QtTest>

using namespace velmo::widgets;
using velmo::core::ApiClient;
using velmo::test::RecordingHttpServer;
namespace test = velmo::test;

// One LanguageService lives for the whole run and is registered as the instance, so t() and the
// widgets read its tables.
class TestPageFurniture : public QObject {
    Q_OBJECT

    velmo::core::LanguageService m_language{nullptr};

private Q_SLOTS:
    // The Tamil fonts are loaded from the source tree before any window is shown, so Tamil text in
    // the screenshots has glyphs to draw with.
    void initTestCase() {
        for (const char *font : {"NotoSansTamil-Regular.ttf", "NotoSansTamil-Bold.ttf"})
            QFontDatabase::addApplicationFont(QStringLiteral(VELMO_SOURCE_DIR "/assets/fonts/") +
                                              QString::fromLatin1(font));
        velmo::core::theme::apply(*qApp);
        // Key routing is installed once, before any window opens, for the key presses the tests
        // make.
        velmo::core::installKeyRouting();
        // English is set last, after the table directory and the instance are in place, so every
        // test starts from English.
        m_language.setTableDirectory(QStringLiteral(VELMO_SOURCE_DIR "/assets/i18n"));
        velmo::core::LanguageService::setInstance(&m_language);
        m_language.setLanguage(QStringLiteral("en"));
    }

    // The instance is unset before m_language is destroyed at the end of the run.
    void cleanupTestCase() { velmo::core::LanguageService::setInstance(nullptr); }

    // Each row: what the server answers to the first load and to the second (Retry or Alt+Z).
    void detailPageLoadsFailsAndRetries_data() {
        // The status and body apply only to the first request. Every later request gets the
        // success body.
        QTest::addColumn<int>("firstStatus");
        QTest::addColumn<QByteArray>("firstBody");
        QTest::addColumn<QString>("failureShown"); // empty: the first load succeeds
        QTest::addColumn<bool>("retryByKey");      // Alt+Z instead of the Retry button

        // "loads" succeeds at once. "server's words" fails with a 500 and the server's own
        // message. "refused without words" comes with a 200 but success false and no message, so
        // the page shows its own sentence; this row retries with Alt+Z.
        QTest::newRow("loads") << 200 << QByteArray(R"({"success":true,"data":{"name":"Dolo 650"}})")
                               << QString() << false;
        QTest::newRow("server's words, Retry")
            << 500 << QByteArray(R"({"success":false,"message":"Sale 7 is locked"})")
            << QStringLiteral("Sale 7 is locked") << false;
        QTest::newRow("refused without words, Alt+Z")
            << 200 << QByteArray(R"({"success":false})")
            << QStringLiteral("An unexpected error occurred. Please try again.") << true;
    }

    // The test follows one page through Loading, then Failed when the row says so, then Ready,
    // then a reload with Alt+Z and two ways back.
    void detailPageLoadsFailsAndRetries() {
        QFETCH(int, firstStatus);
        QFETCH(QByteArray, firstBody);
        QFETCH(QString, failureShown);
        QFETCH(bool, retryByKey);

        RecordingHttpServer server;
        QVERIFY(server.listen());
        QNetworkAccessManager network;
        ApiClient api(server.apiUrl(), &network);
        // calls counts the requests to /record/7. The first is answered from the row; every later
        // one gets the success body with the name "Dolo 650".
        int calls = 0;
        server.on("GET", QStringLiteral("/record/7"), [&](const RecordingHttpServer::Request &) {
            RecordingHttpServer::Response answer;
            if (calls++ == 0) {
                answer.status = firstStatus;
                answer.body = firstBody;
            } else {
                answer.body = R"({"success":true,"data":{"name":"Dolo 650"}})";
            }
            return answer;
        });

        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *page = new DetailPage(&window);
        layout->addWidget(page);
        page->header()->setTitle(QStringLiteral("Product"));
        auto *name = new QLabel(page->contentWidget());
        name->setObjectName(QStringLiteral("recordName"));
        page->content()->addWidget(name);
        // Each successful load hands its result to the page's content; here, the record's name
        // goes into the label.
        connect(page, &DetailPage::loaded, name, [name](const velmo::core::ApiResult &result) {
            name->setText(result.data.toObject().value(QStringLiteral("name")).toString());
        });
        // The loader receives the owner object and returns the request it started. The page calls
        // it on every reload.
        page->setLoader(
            [&api](QObject *owner) { return api.get(QStringLiteral("/record/7"), QUrlQuery(), owner); });
        QSignalSpy back(page, &DetailPage::backRequested);
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The Back button gets the focus so that the key presses sent to the focused widget land
        // inside the page.
        page->findChild<QPushButton *>(QStringLiteral("detailBack"))->setFocus();

        page->reload();
        // Loading is set inside reload, before any reply, so it is checked with no waiting: the
        // loading label shows and the content stays hidden.
        QCOMPARE(page->state(), DetailPage::State::Loading);
        QVERIFY(page->findChild<QLabel *>(QStringLiteral("detailLoading"))->isVisible());
        QVERIFY(!page->contentWidget()->isVisible());

        auto *failureText = page->findChild<QLabel *>(QStringLiteral("detailFailureText"));
        auto *retry = page->findChild<QPushButton *>(QStringLiteral("detailRetry"));
        if (!failureShown.isEmpty()) {
            QVERIFY(test::waitFor([&] { return page->state() == DetailPage::State::Failed; }));
            QCOMPARE(failureText->text(), failureShown);
            QVERIFY(failureText->isVisible() && retry->isVisible());
            QVERIFY(!page->contentWidget()->isVisible());
            // The server's words stay as they came; the page's own sentence follows the language.
            test::setLanguage(QStringLiteral("ta"));
            const bool ownWords =
                failureShown == QLatin1String("An unexpected error occurred. Please try again.");
            QCOMPARE(failureText->text(), ownWords ? velmo::core::t(failureShown) : failureShown);
            QVERIFY(!ownWords || failureText->text() != failureShown);
            test::setLanguage(QStringLiteral("en"));
            QCOMPARE(failureText->text(), failureShown);
            test::screenshots([&] { return &window; }, QStringLiteral("detailpage-failed-%1.png"));
            // The row chooses the way to retry: Alt+Z, or Tab to the Retry button and Space.
            // Either one triggers the second request.
            if (retryByKey) {
                test::press(Qt::Key_Z, Qt::AltModifier);
            } else {
                QVERIFY(test::tabTo(QStringLiteral("detailRetry")));
                test::press(Qt::Key_Space);
            }
        }
        QVERIFY(test::waitFor([&] { return page->state() == DetailPage::State::Ready; }));
        // One request if the first load succeeded, two if a retry was needed.
        QCOMPARE(calls, failureShown.isEmpty() ? 1 : 2);
        QVERIFY(page->contentWidget()->isVisible());
        QVERIFY(!retry->isVisible());
        QCOMPARE(name->text(), QStringLiteral("Dolo 650"));
        // The alert line is set after the load and must be visible alongside the content.
        page->setAlert(QStringLiteral("warning"), QStringLiteral("Stock is below the reorder level"));
        test::screenshots([&] { return &window; }, QStringLiteral("detailpage-loaded-%1.png"));
        QVERIFY(page->alertLine()->isVisible());

        // Alt+Z loads again; Esc and Alt+B go back, each once.
        test::press(Qt::Key_Z, Qt::AltModifier);
        // Alt+Z on a loaded page sends one more request: 2 in the "loads" row, 3 in the failing
        // rows.
        QVERIFY(test::waitFor([&] { return calls == (failureShown.isEmpty() ? 2 : 3); }));
        QVERIFY(test::waitFor([&] { return page->state() == DetailPage::State::Ready; }));
        // Esc and Alt+B each raise backRequested exactly once, so the spy counts 1 and then 2.
        test::press(Qt::Key_Escape);
        QCOMPARE(back.size(), 1);
        test::press(Qt::Key_B, Qt::AltModifier);
        QCOMPARE(back.size(), 2);
    }

    // The status is matched without regard to case, so "PENDING" finds Pending. A status that is
    // not in the table takes its _default entry. A table with no default, or a table that does not
    // exist, gives "secondary".
    void statusChipTakesItsModulesTone_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("tone");

        QTest::newRow("paid") << QStringLiteral("test.sales") << QStringLiteral("Paid")
                              << QStringLiteral("success");
        QTest::newRow("any case") << QStringLiteral("test.sales") << QStringLiteral("PENDING")
                                  << QStringLiteral("warning");
        QTest::newRow("cancelled") << QStringLiteral("test.sales") << QStringLiteral("cancelled")
                                   << QStringLiteral("danger");
        QTest::newRow("unknown: the table's default")
            << QStringLiteral("test.sales") << QStringLiteral("On hold") << QStringLiteral("info");
        QTest::newRow("expired") << QStringLiteral("test.stock") << QStringLiteral("Expired")
                                 << QStringLiteral("danger");
        QTest::newRow("near expiry") << QStringLiteral("test.stock") << QStringLiteral("Near expiry")
                                     << QStringLiteral("warning");
        QTest::newRow("unknown, no default")
            << QStringLiteral("test.stock") << QStringLiteral("Paid") << QStringLiteral("secondary");
        QTest::newRow("no such table")
            << QStringLiteral("test.none") << QStringLiteral("Paid") << QStringLiteral("secondary");
    }

    void statusChipTakesItsModulesTone() {
        QFETCH(QString, table);
        QFETCH(QString, status);
        QFETCH(QString, tone);
        // Both tables are registered again in each row before the chip is built, so every row
        // finds them whichever rows ran before.
        statustones::add(QStringLiteral("test.sales"),
                         {{QStringLiteral("Paid"), QStringLiteral("success")},
                          {QStringLiteral("Pending"), QStringLiteral("warning")},
                          {QStringLiteral("Cancelled"), QStringLiteral("danger")},
                          {QStringLiteral("_default"), QStringLiteral("info")}});
        statustones::add(QStringLiteral("test.stock"),
                         {{QStringLiteral("Expired"), QStringLiteral("danger")},
                          {QStringLiteral("Near expiry"), QStringLiteral("warning")}});
        StatusChip chip(table);
        chip.setStatus(status);
        QCOMPARE(chip.tone(), tone);
        // The chip shows the status exactly as given, even where the lookup ignored its case.
        QCOMPARE(chip.text(), status);
        // The pill is drawn in its tone's colour.
        QVERIFY(chip.styleSheet().contains(statusColour(tone).darker(130).name()));
    }

    // The header's buttons stand as far apart as the parts of a page, as the lists' own header rows
    // had them; the lines on the left keep their own spacing.
    void headerSpacing_data() {
        // textSpacing is passed to the header, and lineGap is the gap expected between the eyebrow
        // and the title.
        QTest::addColumn<int>("textSpacing");
        QTest::addColumn<int>("lineGap");
        // A list's header uses a text spacing of 2. A bill's header uses SpaceMd, and its line gap
        // becomes SpaceMd too.
        QTest::newRow("a list's header") << 2 << 2;
        QTest::newRow("a bill's header")
            << int(velmo::core::theme::SpaceMd) << int(velmo::core::theme::SpaceMd);
    }

    void headerSpacing() {
        QFETCH(int, textSpacing);
        QFETCH(int, lineGap);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        // The header is built from a designated-initializer options struct in which only the text
        // spacing is set.
        auto *header = new PageHeader({.textSpacing = textSpacing}, &window);
        header->setEyebrow(QStringLiteral("Catalogue"));
        header->setTitle(QStringLiteral("Categories"));
        QPushButton *refresh = header->addAction({.caption = QStringLiteral("Refresh")});
        QPushButton *report = header->addAction({.caption = QStringLiteral("Report")});
        layout->addWidget(header);
        window.resize(900, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // QRect::right() is left + width - 1, so the gap between the buttons is left minus right
        // minus 1. For buttons at 100-179 and 188-250, that gives 188 - 179 - 1 = 8 pixels.
        QCOMPARE(report->geometry().left() - refresh->geometry().right() - 1,
                 int(velmo::core::theme::SpaceMd));
        // The same reckoning between the eyebrow's bottom and the title's top gives the row's
        // lineGap.
        QCOMPARE(header->title()->geometry().top() - header->eyebrow()->geometry().bottom() - 1, lineGap);
    }

    void statCardsHeaderAndTabsFollowTheLanguage() {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *header = new PageHeader(&window);
        header->setEyebrow(QStringLiteral("Catalogue"));
        header->setTitle(QStringLiteral("Categories"));
        // The shortcut is added to the tooltip in brackets, giving "Refresh (Alt+Z)".
        QPushButton *refresh = header->addAction({.caption = QStringLiteral("Refresh"),
                                                  .objectName = QStringLiteral("refresh"),
                                                  .shortcut = QStringLiteral("Alt+Z")});
        // The current route is the inventory list, so tab 0 is current and tab 1 belongs to the
        // product list.
        auto *tabs =
            new HubTabs({{QStringLiteral("/dashboard/inventory/all"), QStringLiteral("Stock List")},
                         {QStringLiteral("/dashboard/products/all"), QStringLiteral("Product List")}},
                        QStringLiteral("/dashboard/inventory/all"), &window);
        // statTotal has only a caption. statMain also carries a second line of text and the tone
        // "success".
        auto *cards =
            new StatCards({{QStringLiteral("statTotal"), QStringLiteral("Total Categories"), {}, {}},
                           {QStringLiteral("statMain"), QStringLiteral("Main Categories"),
                            QStringLiteral("active catalog size"), QStringLiteral("success")}},
                          &window);
        layout->addWidget(header);
        layout->addWidget(tabs);
        layout->addWidget(cards);
        QSignalSpy navigate(tabs, &HubTabs::navigateRequested);
        window.resize(900, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The figure "40" is set as data, while the caption "Active" is passed as text to be
        // translated.
        cards->setValue(QStringLiteral("statTotal"), QStringLiteral("40"));
        cards->setValueCaption(QStringLiteral("statMain"), QStringLiteral("Active"));
        QCOMPARE(refresh->toolTip(), QStringLiteral("Refresh (Alt+Z)"));
        test::screenshots([&] { return &window; }, QStringLiteral("pagefurniture-%1.png"));

        test::setLanguage(QStringLiteral("ta"));
        const auto ta = [](const char *key) { return velmo::core::t(QString::fromUtf8(key)); };
        // This guard proves that the Tamil table really translates "Refresh", so the equalities
        // below cannot pass with English left in place.
        QVERIFY(ta("Refresh") != QStringLiteral("Refresh"));
        QCOMPARE(header->title()->text(), ta("Categories"));
        // The eyebrow is shown in capitals, built from the translated text.
        QCOMPARE(header->eyebrow()->text(), ta("Catalogue").toUpper());
        QCOMPARE(refresh->text(), ta("Refresh"));
        QCOMPARE(refresh->toolTip(), ta("Refresh") + QStringLiteral(" (Alt+Z)"));
        QCOMPARE(tabs->tabBar()->tabText(1), ta("Product List"));
        // A figure is left as it was, while the value caption "Active" follows the language.
        QCOMPARE(cards->value(QStringLiteral("statTotal"))->text(), QStringLiteral("40"));
        QCOMPARE(cards->value(QStringLiteral("statMain"))->text(), ta("Active"));
        QVERIFY(!cards->findChildren<QLabel *>().isEmpty());
        bool captionShown = false;
        // Any label in the cards reading the translated "Total Categories" shows that the card
        // captions were translated too.
        for (QLabel *label : cards->findChildren<QLabel *>())
            captionShown = captionShown || label->text() == ta("Total Categories");
        QVERIFY(captionShown);
        test::setLanguage(QStringLiteral("en"));

        // A failed load: every figure "-", the failure's words under the row.
        cards->showFailure(QStringLiteral("Server unreachable"));
        // A failure replaces every figure with "-", including the one set to "40" above.
        QCOMPARE(cards->value(QStringLiteral("statTotal"))->text(), QStringLiteral("-"));
        QCOMPARE(cards->value(QStringLiteral("statMain"))->text(), QStringLiteral("-"));
        QVERIFY(cards->failure()->isVisible());
        QCOMPARE(cards->failure()->text(), QStringLiteral("Server unreachable"));
        // Clearing hides the failure line again.
        cards->clear();
        QVERIFY(!cards->failure()->isVisible());

        // The current tab asks nothing; another tab asks for its route.
        tabs->tabBar()->setFocus();
        // Right moves from the current tab 0 to tab 1. This asks exactly once for the product
        // list's route.
        test::press(Qt::Key_Right);
        QCOMPARE(navigate.size(), 1);
        QCOMPARE(navigate.first().first().toString(), QStringLiteral("/dashboard/products/all"));
    }
};

QTEST_MAIN(TestPageFurniture)
#include "tst_pagefurniture.moc"
