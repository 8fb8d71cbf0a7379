// A barcode scanner is a keyboard that types a code and Enter within milliseconds. Its keys are sent
// here as real X11 key events (a private Xvfb, xdotool) at 1, 5 and 20 ms a key, with Enter right
// after the last digit, while the search box, a line's quantity editor, the payment dialog or a
// message box has the focus. Every code must land on the bill once, no key may reach the focused
// field, no line may come from an earlier search's results, and the sale the demo server stores
// equals the screen.
#include "mockclock.h"
#include "posdemo.h"
#include "sales/searchzonemodel.h"
#include "sales/views/paymentdialog.h"
#include "sales/views/posbillingtable.h"
#include "sales/views/poschrome.h"
#include "sales/views/posmessagebox.h"
#include "sales/views/posview.h"
#include "sales/views/scannerkeyfilter.h"
#include "xdisplay.h"

#include <QApplication>
#include <QLineEdit>
#include <QtTest>

using namespace velmo::core;
using namespace velmo::sales;

namespace {
const QDateTime kNow(QDate(2026, 12, 15), QTime(10, 0));
constexpr int kHandMs = 150; // a person's pace between keys

QString where(QWidget *w) {
    return w ? w->objectName() + u'@' + w->window()->objectName() : QStringLiteral("(none)");
}
} // namespace

class TestScannerBursts : public QObject {
    Q_OBJECT

public:
    TestScannerBursts(velmo::test::XDisplay *x, QString unavailable)
        : m_x(x)
        , m_unavailable(std::move(unavailable)) {}

private:
    velmo::test::XDisplay *m_x;
    QString m_unavailable;
    counterdemo::DemoCounter m_demo;
    velmo::test::MockClock m_clock{kNow};
    std::unique_ptr<PosView> m_view;
    QList<QJsonObject> m_batches;
    QList<QJsonObject> m_coded;   // batches with a 13-digit barcode
    QSet<qint64> m_used;          // products typed by a row: each row types a fresh one
    QSet<QString> m_scannedCodes; // each row scans another code

    PosController *c() { return m_view->controller(); }
    static QWidget *focus() { return QApplication::focusWidget(); }

    QJsonObject takeBatch(const std::function<bool(const QJsonObject &)> &wanted) {
        for (const QJsonObject &b : std::as_const(m_batches)) {
            const qint64 product = b.value(QStringLiteral("product_id")).toInteger();
            if (!m_used.contains(product) && wanted(b)) {
                m_used.insert(product);
                return b;
            }
        }
        return {};
    }

    // The X server sends keys to the window it has as focus: the one Qt made active.
    void waitForXFocus() {
        QWidget *active =
            QApplication::activeModalWidget() ? QApplication::activeModalWidget() : m_view->window();
        active->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(active));
    }

    // Types a product's name by hand and takes the first match with Enter.
    void typeAndPick(const QString &name) {
        QTRY_COMPARE(where(focus()), QStringLiteral("posSearchInput@app-pos"));
        const int before = c()->model()->rowCount();
        QVERIFY(m_x->type(name, kHandMs));
        QTRY_COMPARE(c()->searchZone()->text(), name);
        QTRY_VERIFY_WITH_TIMEOUT(!c()->searchZone()->isSearching() && c()->searchZone()->productCount() > 0,
                                 30000);
        QVERIFY(m_x->key(QStringLiteral("Return")));
        QTRY_COMPARE_WITH_TIMEOUT(c()->model()->rowCount(), before + 1, 30000);
        QTRY_COMPARE(where(focus()), QStringLiteral("posQuantityEditor@app-pos"));
    }

    int linesOf(qint64 product) {
        int n = 0;
        for (const SaleLine &line : c()->lines())
            n += line.product_id == product ? 1 : 0;
        return n;
    }

private Q_SLOTS:
    void initTestCase() {
        if (!m_unavailable.isEmpty())
            QSKIP(qPrintable(m_unavailable));
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        const QString error = m_demo.start(kNow, QStringLiteral("cashier"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_batches = counterdemo::sellableBatches(m_demo.api.get());
        // Any barcoded batch with a pack or two left will do for a scan.
        m_coded = counterdemo::sellableBatches(m_demo.api.get(), QStringLiteral("2027-06-30"), 2, 1);
        m_coded.removeIf(
            [](const QJsonObject &b) { return b.value(QStringLiteral("barcode")).toString().size() != 13; });
        QVERIFY(m_batches.size() > 30);
        QVERIFY(m_coded.size() >= 13);
    }

    void cleanupTestCase() { m_demo.stop(); }

    void init() {
        m_view = std::make_unique<PosView>(m_demo.api.get(), m_demo.auth.get(), &m_clock);
        counterdemo::checkCounterModels(m_view.get());
        QSignalSpy shiftForm(c(), &PosController::shiftStartRequested);
        QSignalSpy opened(c(), &PosController::openingFinished);
        m_view->resize(1366, 768);
        m_view->show();
        waitForXFocus();
        if (m_demo.auth->getShiftSessionId() == 0) {
            QVERIFY(shiftForm.wait(30000));
            QTRY_VERIFY(QApplication::activeModalWidget());
            waitForXFocus();
            QVERIFY(m_x->type(QStringLiteral("2000\n"), kHandMs));
        }
        QVERIFY(opened.count() > 0 || opened.wait(30000));
        waitForXFocus();
        QTRY_COMPARE(where(focus()), QStringLiteral("posSearchInput@app-pos"));
    }

    void cleanup() {
        PosView::setPrintHook({});
        for (PosMessageBox *box : m_view->messageBoxes())
            box->choose(QStringLiteral("close"));
        m_view.reset();
    }

    void burst_data() {
        QTest::addColumn<QString>("focused");
        QTest::addColumn<int>("gapMs");
        for (const char *focused : {"search box", "quantity editor", "payment dialog", "message box"}) {
            for (const int gap : {1, 5, 20})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2 ms").arg(QLatin1String(focused)).arg(gap)))
                    << QString::fromLatin1(focused) << gap;
        }
    }

    void burst() {
        QFETCH(QString, focused);
        QFETCH(int, gapMs);
        const QJsonObject typed = takeBatch([](const QJsonObject &) { return true; });
        // Codes may be scanned again on later bills; never the product typed on this one.
        QJsonObject scanned;
        for (const QJsonObject &b : std::as_const(m_coded)) {
            const QString barcode = b.value(QStringLiteral("barcode")).toString();
            if (barcode.size() == 13 && !m_scannedCodes.contains(barcode) &&
                b.value(QStringLiteral("product_id")) != typed.value(QStringLiteral("product_id"))) {
                scanned = b;
                break;
            }
        }
        QVERIFY(!typed.isEmpty() && !scanned.isEmpty());
        m_scannedCodes.insert(scanned.value(QStringLiteral("barcode")).toString());
        qint64 typedProduct = 0; // the line picked by typing, where there is one
        const qint64 scannedProduct = scanned.value(QStringLiteral("product_id")).toInteger();
        const QString code = scanned.value(QStringLiteral("barcode")).toString();

        // The field the keys would reach if they leaked, and what it held before.
        QPointer<QLineEdit> field;
        QString before;
        int rows = 0;
        if (focused == QLatin1String("search box")) {
            // A search by hand shows its results; the scan must not take one of them.
            QVERIFY(m_x->type(typed.value(QStringLiteral("product_name")).toString().left(5), kHandMs));
            QTRY_VERIFY_WITH_TIMEOUT(
                !c()->searchZone()->isSearching() && c()->searchZone()->productCount() > 0, 30000);
            field = m_view->findChild<QLineEdit *>(QStringLiteral("posSearchInput"));
        } else {
            typeAndPick(typed.value(QStringLiteral("product_name")).toString());
            rows = 1;
            typedProduct = c()->lines().at(0).product_id;
            if (focused == QLatin1String("quantity editor")) {
                field = qobject_cast<QLineEdit *>(focus());
            } else if (focused == QLatin1String("payment dialog")) {
                QVERIFY(m_x->key(QStringLiteral("F12")));
                QTRY_VERIFY_WITH_TIMEOUT(m_view->paymentDialog() && m_view->paymentDialog()->isVisible(),
                                         30000);
                waitForXFocus();
                field = m_view->paymentDialog()->cashInput();
                QTRY_COMPARE(focus(), field.data());
            } else {
                QVERIFY(m_x->key(QStringLiteral("F6")));
                QTRY_VERIFY_WITH_TIMEOUT(m_view->messageBox(QStringLiteral("pending-saved")), 30000);
                waitForXFocus();
                QTRY_VERIFY(m_view->messageBox(QStringLiteral("pending-saved"))->isAncestorOf(focus()));
            }
        }
        QVERIFY2(focus(), "nothing has the focus");
        if (field)
            before = field->text();

        QVERIFY(m_x->type(code + u'\n', gapMs));

        if (focused == QLatin1String("message box")) {
            // The scan's Enter is the scanner's, not an answer: the box waits for the cashier.
            QTRY_VERIFY_WITH_TIMEOUT(!c()->isSaving(), 30000);
            QVERIFY(m_view->messageBox(QStringLiteral("pending-saved")));
            QVERIFY(m_x->key(QStringLiteral("Return")));
            QTRY_VERIFY(!m_view->messageBox(QStringLiteral("pending-saved")));
            rows = 0; // the pending bill is put away; the scan opens the next one
        }
        QTRY_COMPARE_WITH_TIMEOUT(linesOf(scannedProduct), 1, 30000);
        QTest::qWait(3 * ScannerKeyFilter::HoldMs); // any key held back would have been delivered by now
        QCOMPARE(c()->model()->rowCount(), rows + 1);
        QCOMPARE(linesOf(scannedProduct), 1);
        QCOMPARE(c()->lines().at(0).product_id, scannedProduct);
        QCOMPARE(c()->lines().at(0).quantity, 1.0);
        // Nothing from the earlier search's results (the search row's bill holds the scan alone);
        // the line picked by typing is still there once.
        if (typedProduct != 0 && focused != QLatin1String("message box"))
            QCOMPARE(linesOf(typedProduct), 1);
        if (field) {
            QVERIFY2(!field->text().contains(code.left(4)), qPrintable(field->text()));
            if (focused != QLatin1String("search box"))
                QCOMPARE(field->text(), before);
        }

        if (focused == QLatin1String("payment dialog")) {
            // The dialog shows the bill with the scanned line; Escape goes back to it.
            QCOMPARE(counterdemo::paise(c()->amountPayable()),
                     counterdemo::paise(m_view->bottomBar()->payableText()));
            QVERIFY(m_x->key(QStringLiteral("Escape")));
            QTRY_VERIFY(!m_view->paymentDialog());
        }
        waitForXFocus();
        // The bill as the screen shows it is the bill the server stores.
        int printed = 0;
        std::function<void()> printDone;
        PosView::setPrintHook([&](QWidget *, const PosPrintRequest &, std::function<void()> done) {
            ++printed;
            printDone = std::move(done);
        });
        QVERIFY(m_x->key(QStringLiteral("shift+F12")));
        QTRY_COMPARE_WITH_TIMEOUT(printed, 1, 30000);
        counterdemo::compareStoredWithScreen(m_view.get(), m_demo.api.get(), QStringLiteral("completed"));
        printDone();
    }
};

int main(int argc, char **argv) {
    // The keys must come through a real X server; this test brings its own.
    velmo::test::XDisplay x;
    QString why;
    switch (x.start(&why)) {
    case velmo::test::XDisplay::Start::Started:
        qputenv("QT_QPA_PLATFORM", "xcb");
        why.clear();
        break;
    case velmo::test::XDisplay::Start::ToolsMissing:
        break; // reported as a skip
    case velmo::test::XDisplay::Start::Failed:
        qCritical("%s", qPrintable(why));
        return 1;
    }
    QApplication app(argc, argv);
    TestScannerBursts test(&x, why);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scannerbursts.moc"
