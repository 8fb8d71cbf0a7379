// The counter in demo mode losing its server: the server is stopped, three bills are made and
// queued, the offline banner and the sync panel are drawn, the server is started again and the
// bills reach it, each once. The pictures go to $VELMO_SCREENSHOT_DIR (else a temporary folder).
#include "../posdemo.h"
#include "core/i18n/languageservice.h"
#include "core/views/theme.h"
#include "mockclock.h"
#include "recordinghttpserver.h"
#include "sales/offline/networkstatusservice.h"
#include "sales/offline/offlinecacheservice.h"
#include "sales/offline/offlinecounter.h"
#include "sales/offline/offlinedbservice.h"
#include "sales/offline/offlinestore.h"
#include "sales/offline/syncqueueservice.h"
#include "sales/posservice.h"
#include "sales/views/offlinesyncpanel.h"
#include "sales/views/posmessagebox.h"
#include "sales/views/posview.h"
#include "sales/views/shiftdialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>

using namespace velmo;
using namespace velmo::sales;

namespace {

// Builds a language table from the shipped "<code>.json", then adds the texts under key code from
// each file in "pending". A pending text replaces a shipped one with the same key. Missing or
// unreadable files are skipped, so an absent shipped file leaves only the pending texts.
QJsonObject mergedTable(const QString &code) {
    const QString base = QStringLiteral(VELMO_PROJECT_DIR "/assets/i18n/");
    QFile shipped(base + code + QStringLiteral(".json"));
    QJsonObject table;
    if (shipped.open(QIODevice::ReadOnly))
        table = QJsonDocument::fromJson(shipped.readAll()).object();
    const QStringList pending = QDir(base + QStringLiteral("pending")).entryList({QStringLiteral("*.json")});
    for (const QString &name : pending) {
        QFile file(base + QStringLiteral("pending/") + name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject texts = QJsonDocument::fromJson(file.readAll()).object().value(code).toObject();
        for (auto it = texts.begin(); it != texts.end(); ++it)
            table.insert(it.key(), it.value());
    }
    return table;
}

// The window with its open dialogs drawn over it, as the cashier sees them.
QImage picture(QWidget *window) {
    QPixmap pixmap = window->grab();
    QPainter painter(&pixmap);
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(widget);
        if (!dialog || !dialog->isVisible() || dialog == window)
            continue;
        // Each visible dialog first dims the whole picture with a translucent dark layer, so two
        // open dialogs darken the window twice. The dialog is centred, and its top is clamped at 0
        // when it is taller than the window.
        painter.fillRect(pixmap.rect(), QColor(15, 23, 42, 90));
        const QPixmap top = dialog->grab();
        painter.drawPixmap((pixmap.width() - top.width()) / 2, qMax(0, (pixmap.height() - top.height()) / 2),
                           top);
    }
    painter.end();
    return pixmap.toImage();
}

} // namespace

class OfflineScreensTest : public QObject {
    Q_OBJECT

    counterdemo::DemoCounter m_demo;
    // The language service is built with no parent and is installed as the global instance in
    // initTestCase.
    core::LanguageService m_language{nullptr};
    std::unique_ptr<PosView> m_view;
    // The folder that receives the screenshots, chosen in initTestCase.
    QDir m_out;

    void save(const QString &name) {
        // Processes pending events so queued repaints land before the window is grabbed.
        QCoreApplication::processEvents();
        const QImage image = picture(m_view.get());
        QVERIFY(image.save(m_out.filePath(name)));
        qInfo().noquote() << "screenshot" << m_out.filePath(name);
    }

    // Polls up to 20 s for a message box with this id to be visible. On a timeout it returns
    // whatever was last found, which may be null or hidden, and callers check it.
    PosMessageBox *box(const QString &id) {
        PosMessageBox *found = nullptr;
        (void)velmo::test::waitFor(
            [&] {
                found = m_view->messageBox(id);
                return found && found->isVisible();
            },
            20000);
        return found;
    }

    // Adds the first batch with stock from the counter's own copy and completes it as cash.
    void makeBill(PosController *c, const QJsonObject &batch) {
        c->addBatchFromSearch(batch);
        // Waiting for the row keeps express checkout from running on an empty cart.
        QTRY_COMPARE_WITH_TIMEOUT(c->model()->rowCount(), 1, 10000);
        c->expressCheckout();
    }

private Q_SLOTS:
    void initTestCase() {
        // Uses VELMO_SCREENSHOT_DIR when set, else "velmo-offline-screens" under the system temp
        // folder. The Tamil fonts are loaded so the Tamil screenshot has glyphs to draw.
        const QString dir = qEnvironmentVariable("VELMO_SCREENSHOT_DIR");
        m_out = QDir(dir.isEmpty() ? QDir::temp().filePath(QStringLiteral("velmo-offline-screens")) : dir);
        QVERIFY(m_out.mkpath(QStringLiteral(".")));
        for (const char *font : {"NotoSansTamil-Regular.ttf", "NotoSansTamil-Bold.ttf"})
            QFontDatabase::addApplicationFont(QStringLiteral(VELMO_PROJECT_DIR "/assets/fonts/") +
                                              QString::fromLatin1(font));
        core::theme::apply(*qApp);
        m_language.setTable(QStringLiteral("en"), mergedTable(QStringLiteral("en")));
        m_language.setTable(QStringLiteral("ta"), mergedTable(QStringLiteral("ta")));
        core::LanguageService::setInstance(&m_language);
    }

    // The view goes first, because it holds the demo's api and auth and uses the language service.
    // The global language instance is then cleared before the demo is stopped.
    void cleanupTestCase() {
        m_view.reset();
        core::LanguageService::setInstance(nullptr);
        m_demo.stop();
    }

    void threeBillsMadeWhileTheServerIsDownReachItOnce() {
        const QString error = m_demo.start(QDateTime::currentDateTime(), QStringLiteral("owner"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_view =
            std::make_unique<PosView>(m_demo.api.get(), m_demo.auth.get(), core::SystemClock::instance());
        counterdemo::checkCounterModels(m_view.get());
        // Offline mode keeps its database in the demo session's folder.
        m_view->enableOffline(m_demo.session.filePath(QStringLiteral("velmo-offline-pos.sqlite")));
        PosController *c = m_view->controller();
        offline::OfflineCounter *counter = c->offline();
        QVERIFY(counter);
        // Whatever this machine's own link says: the server decides.
        counter->network()->setPlatformOnline(true);
        // The spies are made before the view is shown, so signals sent while the counter opens are
        // caught.
        QSignalSpy refreshed(counter->cache(), &offline::OfflineCacheService::refreshed);
        QSignalSpy shiftForm(c, &PosController::shiftStartRequested);
        QSignalSpy opened(c, &PosController::openingFinished);
        m_view->resize(1366, 768);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        // If opening does not finish within 30 s, the counter must have asked for a shift to
        // start. The form gets 2000 as opening cash and is saved, and then opening must finish.
        if (!opened.wait(30000)) {
            QVERIFY(!shiftForm.isEmpty());
            auto *shift = m_view->findChild<StartShiftDialog *>();
            QVERIFY(shift);
            shift->openingCash()->setText(QStringLiteral("2000"));
            QTest::mouseClick(shift->saveButton(), Qt::LeftButton);
            QVERIFY(opened.wait(30000));
        }
        // The cache may have refreshed before wait was called, so an earlier signal is accepted
        // too. Its last refresh must have succeeded.
        QVERIFY(refreshed.size() > 0 || refreshed.wait(60000));
        QVERIFY(refreshed.last().first().toBool());

        // Three batches with stock and a price, from the copy.
        std::optional<QList<QJsonObject>> found;
        // An empty search lists every batch in the local copy that has stock.
        counter->searchBatches(QString(), this, [&found](const QList<QJsonObject> &b) { found = b; });
        QTRY_VERIFY_WITH_TIMEOUT(found.has_value(), 10000);
        QList<QJsonObject> picks;
        for (const QJsonObject &b : *found) {
            // Expired medicine is never sold: a batch a month or more in date; a line starts as one
            // whole pack, so two packs on hand.
            if (picks.size() < 3 && b.value(QStringLiteral("current_quantity")).toDouble() >= 5 &&
                b.value(QStringLiteral("current_quantity")).toDouble() >=
                    2 * b.value(QStringLiteral("pack_size")).toDouble() &&
                b.value(QStringLiteral("mrp_per_unit")).toDouble() > 0 &&
                b.value(QStringLiteral("drug_schedule")).toString() == QLatin1String("NONE") &&
                b.value(QStringLiteral("expiry_date")).toString() >
                    QDate::currentDate().addMonths(1).toString(Qt::ISODate))
                picks << b;
        }
        QCOMPARE(picks.size(), 3);

        // The server goes away.
        m_demo.session.stop();

        // The first save finds out: the bill stays, the counter turns offline.
        makeBill(c, picks.at(0));
        // The save made after the server stopped must fail with the "save-failed" box. Dismissing
        // it leaves the bill in the cart, and the counter offline with the banner shown.
        PosMessageBox *failed = box(QStringLiteral("save-failed"));
        QVERIFY(failed);
        failed->choose(QStringLiteral("ok"));
        QTRY_VERIFY(c->isOffline());
        QVERIFY(m_view->offlineBanner()->isVisible());
        // Express checkout prints each queued bill at once; the next bill starts when it is done.
        QStringList printed;
        // The hook records each printed bill's invoice number and calls done at once, so the next
        // bill is not held up by a print dialog.
        PosView::setPrintHook(
            [&printed](QWidget *, const PosPrintRequest &request, std::function<void()> done) {
                printed << request.sale.value(QStringLiteral("invoice_no")).toString();
                done();
            });
        // For i = 0 the bill left in the cart by the failed save is checked out again. Bills 1 and
        // 2 are built from new batches.
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                makeBill(c, picks.at(i));
            else
                c->expressCheckout();
            QTRY_COMPARE_WITH_TIMEOUT(printed.size(), i + 1, 20000);
            // An "OFF-" number shows the bill went to the offline queue, not to the server.
            QVERIFY(printed.last().startsWith(QStringLiteral("OFF-")));
            QTRY_COMPARE(c->model()->rowCount(), 0);
        }
        PosView::setPrintHook({});
        QTRY_COMPARE(c->pendingSyncCount(), 3);
        QVERIFY(m_view->offlineBanner()->text().contains(QStringLiteral("3 pending")));
        save(QStringLiteral("offline-banner-en.png"));

        // Alt+Y opens the sync panel, which must list all three pending bills.
        QTest::keyClick(m_view->window(), Qt::Key_Y, Qt::AltModifier);
        QTRY_VERIFY(m_view->syncPanel() && m_view->syncPanel()->isVisible());
        QTRY_COMPARE(m_view->syncPanel()->table()->rowCount(), 3);
        save(QStringLiteral("offline-sync-panel-en.png"));
        // Switching to Tamil and back redraws the same panel for a second screenshot.
        // processEvents lets the new texts paint first.
        m_language.setLanguage(QStringLiteral("ta"));
        QCoreApplication::processEvents();
        save(QStringLiteral("offline-sync-panel-ta.png"));
        m_language.setLanguage(QStringLiteral("en"));

        // The server comes back on the same address; the next probe finds it.
        const QString restartError = m_demo.session.restart();
        QVERIFY2(restartError.isEmpty(), qPrintable(restartError));
        // A probe is forced instead of waiting for the next scheduled one.
        counter->network()->probe();
        QTRY_VERIFY_WITH_TIMEOUT(!c->isOffline(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(c->pendingSyncCount(), 0, 30000);
        QTRY_VERIFY(!m_view->offlineBanner()->isVisible());
        // With nothing left to sync, the panel's table is hidden.
        QTRY_COMPARE_WITH_TIMEOUT(m_view->syncPanel()->table()->isVisible(), false, 10000);
        save(QStringLiteral("offline-synced-en.png"));

        // Reads the demo server's own database and counts pos_sales rows per "OFF-" temporary
        // number. Three numbers, each with a count of 1, mean no bill was lost or stored twice.
        QHash<QString, int> onServer;
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("screens-check"));
            db.setDatabaseName(m_demo.session.dataFile());
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(
                q.exec(QStringLiteral("SELECT temp_invoice_no, COUNT(*) FROM pos_sales WHERE temp_invoice_no "
                                      "LIKE 'OFF-%' GROUP BY temp_invoice_no")));
            while (q.next())
                onServer.insert(q.value(0).toString(), q.value(1).toInt());
        }
        // Removed after the block, once the connection and query objects are destroyed, because Qt
        // expects no live handles when a connection is removed.
        QSqlDatabase::removeDatabase(QStringLiteral("screens-check"));
        QCOMPARE(onServer.size(), 3);
        for (int count : std::as_const(onServer))
            QCOMPARE(count, 1);
    }

    // Bills the server refused are listed with their error; one is discarded after a question that
    // names it, the other is sent again once the stock is there.
    void syncPanelRetriesAndDiscardsRefusedBills() {
        test::RecordingHttpServer server;
        QVERIFY(server.listen());
        // Every bill is refused with a 422 stock error, so the run leaves both bills as conflicts.
        server.on("POST", QStringLiteral("/pos/offline-sync"),
                  test::RecordingHttpServer::json(
                      422, QJsonObject{
                               {QStringLiteral("success"), false},
                               {QStringLiteral("error"), QStringLiteral("Insufficient stock for batch 7")}}));
        QNetworkAccessManager network;
        core::ApiClient api(server.apiUrl(), &network);
        test::MockClock clock;
        QTemporaryDir dir;
        offline::OfflineDbService db(&clock, dir.filePath(QStringLiteral("offline.sqlite")));
        offline::NetworkStatusService status(offline::NetworkStatusService::Platform::Ignore);
        offline::SyncQueueService queue(&db, &api, &status);
        // The delay starter does nothing, so no run starts by itself. The only runs are the
        // explicit syncAll and the panel's own actions.
        queue.setDelayStarter([](QObject *, int, std::function<void()>) {});
        QStringList numbers;
        for (int i = 0; i < 2; ++i) {
            std::optional<offline::QueueOutcome> queued;
            // Each payload holds only a temporary number from offlineInvoiceNumber for counter 9,
            // one millisecond apart.
            queue.queueSale(QJsonObject{{QStringLiteral("temp_invoice_no"),
                                         offline::offlineInvoiceNumber(9, 1765800000000LL + i)}},
                            nullptr, [&queued](const offline::QueueOutcome &o) { queued = o; });
            QTRY_VERIFY(queued.has_value());
            numbers << queued->temp_invoice_no;
        }
        std::optional<QList<offline::SyncResult>> results;
        queue.syncAll(nullptr, [&results](const QList<offline::SyncResult> &r) { results = r; });
        QTRY_VERIFY(results.has_value());

        QWidget window;
        window.resize(1000, 600);
        window.show();
        auto *panel = new OfflineSyncPanel(&queue, &status, &window);
        // Delete-on-close frees the panel when the test closes it at the end.
        panel->setAttribute(Qt::WA_DeleteOnClose);
        panel->show();
        QTRY_COMPARE(panel->table()->rowCount(), 2);
        // Column 3 shows the server's error and column 2 shows the status as "Conflict".
        QCOMPARE(panel->table()->item(0, 3)->text(), QStringLiteral("Insufficient stock for batch 7"));
        QCOMPARE(panel->table()->item(0, 2)->text(), QStringLiteral("Conflict"));
        {
            const QImage image = picture(&window);
            QVERIFY(image.save(m_out.filePath(QStringLiteral("offline-sync-panel-refused-en.png"))));
        }

        // The table needs focus so that the Delete key reaches it. Delete on row 1 must ask a
        // question that names that bill's number, and choosing "discard" removes it, leaving the
        // first bill.
        panel->table()->setFocus();
        panel->table()->selectRow(1);
        QTest::keyClick(panel->table(), Qt::Key_Delete);
        QTRY_VERIFY(panel->discardQuestion() && panel->discardQuestion()->isVisible());
        QVERIFY(panel->discardQuestion()->message().text.contains(numbers.at(1)));
        panel->discardQuestion()->choose(QStringLiteral("discard"));
        QTRY_COMPARE(panel->table()->rowCount(), 1);
        QCOMPARE(panel->table()->item(0, 0)->text(), numbers.at(0));

        // The server now accepts in its usual envelope. Return on the remaining row sends it
        // again, and once no bills are left the table hides.
        server.on("POST", QStringLiteral("/pos/offline-sync"),
                  test::RecordingHttpServer::envelope(QJsonObject{
                      {QStringLiteral("invoice_no"), QStringLiteral("INV-7")}, {QStringLiteral("id"), 7}}));
        panel->table()->selectRow(0);
        QTest::keyClick(panel->table(), Qt::Key_Return);
        QTRY_VERIFY(!panel->table()->isVisible());
        panel->close();
    }
};

// A full QApplication is needed, since these tests build and grab widgets.
QTEST_MAIN(OfflineScreensTest)
#include "tst_offlinescreens.moc"
