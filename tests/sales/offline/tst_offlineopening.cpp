// The counter against a demo server that goes away: a bill whose save reached the server but whose
// answer was lost is queued under the key that save carried and, once the server is back, is one
// sale on it (with the cashier's last word on it), never two; and after an earlier online session
// the counter opens with the server stopped, keeps its company, counter and shift, and bills.
#include "../posdemo.h"
#include "sales/offline/networkstatusservice.h"
#include "sales/offline/offlinecacheservice.h"
#include "sales/offline/offlinecounter.h"
#include "sales/offline/syncqueueservice.h"
#include "sales/views/posmessagebox.h"
#include "sales/views/posview.h"
#include "sales/views/shiftdialogs.h"

#include <QApplication>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace velmo;
using namespace velmo::sales;

class OfflineOpeningTest : public QObject {
    Q_OBJECT

    counterdemo::DemoCounter m_demo;
    QString m_store;

    // Sales on the server under one key, and the status of the last of them.
    QPair<int, QString> salesWithKey(const QString &key) {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("opening-check"));
        db.setDatabaseName(m_demo.session.filePath(QStringLiteral("demo.sqlite")));
        QPair<int, QString> out{-1, {}};
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral(
                "SELECT COUNT(*), MAX(invoice_status) FROM pos_sales WHERE temp_invoice_no = ?"));
            q.addBindValue(key);
            if (q.exec() && q.next())
                out = {q.value(0).toInt(), q.value(1).toString()};
        }
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("opening-check"));
        return out;
    }

    std::unique_ptr<PosView> openCounter() {
        auto view =
            std::make_unique<PosView>(m_demo.api.get(), m_demo.auth.get(), core::SystemClock::instance());
        counterdemo::checkCounterModels(view.get());
        view->enableOffline(m_store);
        view->controller()->offline()->network()->setPlatformOnline(true); // the server decides
        view->resize(1366, 768);
        view->show();
        return view;
    }

    QJsonObject batchFromCopy(PosController *c, int skip) {
        std::optional<QList<QJsonObject>> found;
        c->offline()->searchBatches(QString(), this, [&found](const QList<QJsonObject> &b) { found = b; });
        if (!velmo::test::waitFor([&found] { return found.has_value(); }, 10000))
            return {};
        for (const QJsonObject &b : *found) {
            if (b.value(QStringLiteral("current_quantity")).toDouble() >= 5 &&
                b.value(QStringLiteral("current_quantity")).toDouble() >=
                    2 * b.value(QStringLiteral("pack_size")).toDouble() &&
                b.value(QStringLiteral("mrp_per_unit")).toDouble() > 0 &&
                b.value(QStringLiteral("drug_schedule")).toString() == QLatin1String("NONE") &&
                b.value(QStringLiteral("expiry_date")).toString() >
                    QDate::currentDate().addMonths(1).toString(Qt::ISODate) &&
                skip-- <= 0)
                return b;
        }
        return {};
    }

    void restartServer() {
        const QString error = m_demo.session.restart();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

private Q_SLOTS:
    void initTestCase() {
        qRegisterMetaType<core::ApiResult>();
        const QString error = m_demo.start(QDateTime::currentDateTime(), QStringLiteral("owner"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_store = m_demo.session.filePath(QStringLiteral("velmo-offline-pos.sqlite"));
    }

    void cleanupTestCase() { m_demo.stop(); }

    void lostAnswerThenOfflineOpening() {
        // An online session: the shift is started and the counter's copy made.
        QString lostKey;
        {
            std::unique_ptr<PosView> view = openCounter();
            PosController *c = view->controller();
            QSignalSpy refreshed(c->offline()->cache(), &offline::OfflineCacheService::refreshed);
            QSignalSpy opened(c, &PosController::openingFinished);
            if (!opened.wait(30000)) {
                auto *shift = view->findChild<StartShiftDialog *>();
                QVERIFY(shift);
                shift->openingCash()->setText(QStringLiteral("2000"));
                QTest::mouseClick(shift->saveButton(), Qt::LeftButton);
                QVERIFY(opened.wait(30000));
            }
            QVERIFY(refreshed.size() > 0 || refreshed.wait(60000));

            // A cash bill whose save reaches the server, but whose answer never comes back.
            const QJsonObject batch = batchFromCopy(c, 0);
            QVERIFY(!batch.isEmpty());
            c->addBatchFromSearch(batch);
            QCOMPARE(c->model()->rowCount(), 1);
            m_demo.network.loseNextAnswerTo = QStringLiteral("/pos/sales");
            c->expressCheckout();
            const auto posts = [this] { return m_demo.network.to("POST", QStringLiteral("/pos/sales")); };
            QTRY_VERIFY(!posts().isEmpty());
            lostKey = QJsonDocument::fromJson(posts().last().body)
                          .object()
                          .value(QStringLiteral("temp_invoice_no"))
                          .toString();
            QVERIFY(lostKey.startsWith(QStringLiteral("OFF-")));
            QTRY_COMPARE_WITH_TIMEOUT(salesWithKey(lostKey).first, 1, 30000); // the server made it
            m_demo.session.stop();                                            // and then the server goes away
            c->abandonSave(); // the save's deadline: the counter stops waiting
            QTRY_VERIFY(view->messageBox(QStringLiteral("save-failed")));
            view->messageBox(QStringLiteral("save-failed"))->choose(QStringLiteral("ok"));
            QCOMPARE(c->model()->rowCount(), 1); // the bill is still on the screen
            QTRY_VERIFY(c->isOffline());

            // The cashier completes the bill again.
            // Express checkout prints the queued bill at once; the next bill starts when it is done.
            QStringList printed;
            PosView::setPrintHook(
                [&printed](QWidget *, const PosPrintRequest &request, std::function<void()> done) {
                    printed << request.sale.value(QStringLiteral("invoice_no")).toString();
                    done();
                });
            c->expressCheckout();
            QTRY_COMPARE_WITH_TIMEOUT(printed.size(), 1, 20000);
            PosView::setPrintHook({});
            QCOMPARE(printed.first(), lostKey);
            QTRY_COMPARE(c->pendingSyncCount(), 1);
        }

        // The counter opens again with the server still stopped: the context is kept, it bills.
        const qint64 company = m_demo.auth->getCompanyId();
        const qint64 shift = m_demo.auth->getShiftSessionId();
        QVERIFY(company > 0 && shift > 0);
        std::unique_ptr<PosView> view = openCounter();
        PosController *c = view->controller();
        QSignalSpy opened(c, &PosController::openingFinished);
        QVERIFY(opened.count() > 0 || opened.wait(30000));
        QCOMPARE(c->openingState(), PosController::Opening::Ready);
        QCOMPARE(m_demo.auth->getCompanyId(), company);
        QCOMPARE(m_demo.auth->getShiftSessionId(), shift);
        QVERIFY(!view->messageBox(QStringLiteral("opening-failed")));
        QTRY_VERIFY(c->isOffline());
        const QJsonObject batch = batchFromCopy(c, 1);
        QVERIFY(!batch.isEmpty());
        c->addBatchFromSearch(batch);
        QStringList printed;
        PosView::setPrintHook(
            [&printed](QWidget *, const PosPrintRequest &request, std::function<void()> done) {
                printed << request.sale.value(QStringLiteral("invoice_no")).toString();
                done();
            });
        c->expressCheckout();
        QTRY_COMPARE_WITH_TIMEOUT(printed.size(), 1, 20000);
        PosView::setPrintHook({});
        const QString offlineKey = printed.first();
        QVERIFY(offlineKey.startsWith(QStringLiteral("OFF-")) && offlineKey != lostKey);
        QTRY_COMPARE(c->pendingSyncCount(), 2);

        // The server is back: both bills reach it, each once.
        restartServer();
        c->offline()->network()->probe();
        QTRY_VERIFY_WITH_TIMEOUT(!c->isOffline(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(c->pendingSyncCount(), 0, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(salesWithKey(offlineKey).first, 1, 30000);
        const auto lost = salesWithKey(lostKey);
        QCOMPARE(lost.first, 1);
        QCOMPARE(lost.second, QStringLiteral("completed"));
    }
};

QTEST_MAIN(OfflineOpeningTest)
#include "tst_offlineopening.moc"
