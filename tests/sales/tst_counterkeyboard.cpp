// Proves that the counter bills exactly what the cashier sees, driven only by key events sent to
// whatever widget has the focus in a shown billing screen against the demo server: two products
// found by typing and one scanned at 5 ms a key, a quantity typed and Shift+F12 at once: the sale
// the server stored equals the screen line by line, to the paisa. Escape on "Resolve Pending Bill"
// restocks nothing.
#include "mockclock.h"
#include "posdemo.h"
#include "sales/posservice.h"
#include "sales/searchzonemodel.h"
#include "sales/views/posbillingtable.h"
#include "sales/views/poschrome.h"
#include "sales/views/posmessagebox.h"
#include "sales/views/posview.h"
#include "sales/views/scannerkeyfilter.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace velmo::core;
using namespace velmo::sales;

namespace {
const QDateTime kNow(QDate(2026, 12, 15), QTime(10, 0));
} // namespace

class TestCounterKeyboard : public QObject {
    Q_OBJECT

    counterdemo::DemoCounter m_demo;
    velmo::test::MockClock m_clock{kNow};
    qint64 m_keystrokeMs = 0;
    std::unique_ptr<PosView> m_view;
    QList<QJsonObject> m_batches; // sellable, in date, schedule NONE, from the demo server

    PosController *c() { return m_view->controller(); }

    QWidget *focus() {
        if (QApplication::focusWidget())
            return QApplication::focusWidget();
        return QApplication::activeWindow() ? QApplication::activeWindow() : m_view.get();
    }

    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier, int gapMs = 120) {
        m_keystrokeMs += gapMs;
        QTest::keyClick(focus(), Qt::Key(k), mods);
    }

    void type(const QString &text, int gapMs = 120) {
        for (const QChar ch : text) {
            m_keystrokeMs += gapMs;
            QTest::keyClick(focus(), ch.toLatin1());
        }
    }

    // A batch of the demo pharmacy that the tests can sell: in stock, in date, priced, unscheduled.
    QJsonObject findBatch(const std::function<bool(const QJsonObject &)> &wanted,
                          const QSet<qint64> &notProducts) {
        for (const QJsonObject &b : std::as_const(m_batches)) {
            if (!notProducts.contains(b.value(QStringLiteral("product_id")).toInteger()) && wanted(b))
                return b;
        }
        return {};
    }

    // Types a product's whole name into the search box and takes the first match with Enter.
    void typeAndPick(const QString &name) {
        if (focus()->objectName() != QLatin1String("posSearchInput"))
            key(Qt::Key_F8); // back to the search box
        QTRY_COMPARE(focus()->objectName(), QStringLiteral("posSearchInput"));
        const int before = c()->model()->rowCount();
        type(name);
        SearchZoneModel *zone = c()->searchZone();
        // Every key has reached the box (a last digit waits a moment to tell a person from a
        // scanner), and the answer for the whole name is in.
        QTRY_COMPARE(zone->text(), name);
        QTRY_VERIFY_WITH_TIMEOUT(!zone->isSearching() && zone->productCount() > 0, 30000);
        key(Qt::Key_Return);
        QTRY_COMPARE(c()->model()->rowCount(), before + 1);
        QTRY_COMPARE(focus()->objectName(), QStringLiteral("posQuantityEditor"));
    }

    // The sale as the server stored it, compared with the bill on the screen row by row.
    void compareStoredWithScreen(const QString &status) {
        counterdemo::compareStoredWithScreen(m_view.get(), m_demo.api.get(), status);
    }

    // Holds the print that express checkout starts at once, so the bill stays on the screen.
    struct HeldPrint {
        int printed = 0;
        std::function<void()> done;
        HeldPrint() {
            PosView::setPrintHook([this](QWidget *, const PosPrintRequest &, std::function<void()> next) {
                ++printed;
                done = std::move(next);
            });
        }
        ~HeldPrint() {
            if (done)
                done();
            PosView::setPrintHook({});
        }
    };

private Q_SLOTS:
    void initTestCase() {
        const QString error = m_demo.start(kNow, QStringLiteral("cashier"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_batches = counterdemo::sellableBatches(m_demo.api.get());
        QVERIFY(m_batches.size() > 10);
    }

    void cleanupTestCase() { m_demo.stop(); }

    void init() {
        m_view = std::make_unique<PosView>(m_demo.api.get(), m_demo.auth.get(), &m_clock);
        counterdemo::checkCounterModels(m_view.get());
        m_view->scanner()->setKeystrokeClock([this] { return m_keystrokeMs; });
        QSignalSpy shiftForm(c(), &PosController::shiftStartRequested);
        QSignalSpy opened(c(), &PosController::openingFinished);
        m_view->resize(1366, 768);
        m_view->show();
        QApplication::setActiveWindow(m_view.get());
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
        if (m_demo.auth->getShiftSessionId() == 0) {
            // No shift yet: the opening cash is typed into the dialog that asks for it.
            QVERIFY(shiftForm.wait(30000));
            QTRY_VERIFY(focus() && focus()->window()->objectName() != m_view->objectName());
            type(QStringLiteral("2000"));
            key(Qt::Key_Return);
        }
        QVERIFY(opened.count() > 0 || opened.wait(30000));
        QTRY_COMPARE(focus()->objectName(), QStringLiteral("posSearchInput"));
    }

    void cleanup() {
        for (PosMessageBox *box : m_view->messageBoxes())
            box->choose(QStringLiteral("close"));
        m_view.reset();
    }

    void typedQuantityThenShiftF12() {
        QSet<qint64> used;
        const auto strips = [](const QJsonObject &b) {
            return b.value(QStringLiteral("pack_type")).toString() == QLatin1String("STRIP");
        };
        const QJsonObject first = findBatch(strips, used);
        used.insert(first.value(QStringLiteral("product_id")).toInteger());
        const QJsonObject second = findBatch(
            [](const QJsonObject &b) {
                return b.value(QStringLiteral("pack_type")).toString() == QLatin1String("BOTTLE");
            },
            used);
        used.insert(second.value(QStringLiteral("product_id")).toInteger());
        const QJsonObject scanned = findBatch(
            [](const QJsonObject &b) { return b.value(QStringLiteral("barcode")).toString().size() == 13; },
            used);
        QVERIFY(!first.isEmpty() && !second.isEmpty() && !scanned.isEmpty());

        typeAndPick(first.value(QStringLiteral("product_name")).toString());
        typeAndPick(second.value(QStringLiteral("product_name")).toString());
        // A scanner, 5 ms a key, while the focus is in the bottle's quantity cell.
        for (const QChar ch : scanned.value(QStringLiteral("barcode")).toString()) {
            m_keystrokeMs += 5;
            QTest::keyClick(focus(), ch.toLatin1());
        }
        key(Qt::Key_Return, Qt::NoModifier, 5);
        QTRY_COMPARE_WITH_TIMEOUT(c()->model()->rowCount(), 3, 30000);
        QCOMPARE(c()->lines().at(0).product_id, scanned.value(QStringLiteral("product_id")).toInteger());
        // The new line's quantity takes the focus: 3, and Shift+F12 at once.
        QTRY_VERIFY(focus()->objectName() == QLatin1String("posQuantityEditor") &&
                    m_view->billingTable()->table()->currentIndex().row() == 0);
        // Express checkout prints at once; the bill stays on screen until the print is done.
        int printed = 0;
        std::function<void()> printDone;
        PosView::setPrintHook([&](QWidget *, const PosPrintRequest &, std::function<void()> done) {
            ++printed;
            printDone = std::move(done);
        });
        type(QStringLiteral("3"));
        key(Qt::Key_F12, Qt::ShiftModifier);
        QTRY_COMPARE_WITH_TIMEOUT(printed, 1, 30000);
        QCOMPARE(c()->lines().at(0).quantity, 3.0);
        compareStoredWithScreen(QStringLiteral("completed"));
        printDone();
        PosView::setPrintHook({});
    }

    // An edit still open when a save key comes is part of the bill that is saved: a unit chosen in
    // the line's Pack cell or a bill discount typed into its box, then F6 or Shift+F12 at once.
    void editThenSaveAtOnce_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("express"); // Shift+F12, else F6
        QTest::newRow("unit changed, F6") << "unit" << false;
        QTest::newRow("unit changed, Shift+F12") << "unit" << true;
        QTest::newRow("bill discount typed, F6") << "discount" << false;
        QTest::newRow("bill discount typed, Shift+F12") << "discount" << true;
    }

    void editThenSaveAtOnce() {
        QFETCH(QString, edit);
        QFETCH(bool, express);
        static QSet<qint64> used; // each row bills other products, so no row sees another's line
        const QJsonObject batch = findBatch(
            [](const QJsonObject &b) {
                return b.value(QStringLiteral("pack_type")).toString() == QLatin1String("STRIP") &&
                       b.value(QStringLiteral("allowed_units")).toArray().size() >= 2;
            },
            used);
        QVERIFY(!batch.isEmpty());
        used.insert(batch.value(QStringLiteral("product_id")).toInteger());
        typeAndPick(batch.value(QStringLiteral("product_name")).toString());
        type(QStringLiteral("4"));
        key(Qt::Key_Return); // the quantity is committed; the focus moves on along the row
        QTRY_COMPARE(c()->lines().at(0).quantity, 4.0);
        const QString base = c()->lines().at(0).base_unit;
        if (edit == QLatin1String("unit")) {
            key(Qt::Key_Left);
            key(Qt::Key_Left);
            QTRY_COMPARE(focus()->objectName(), QStringLiteral("posPackEditor"));
            const auto *combo = qobject_cast<QComboBox *>(focus());
            QVERIFY(combo);
            QVERIFY(combo->currentText() != base);
            const int wanted = combo->findText(base);
            QVERIFY(wanted >= 0);
            while (combo->currentIndex() != wanted)
                key(combo->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
            QCOMPARE(combo->currentText(), base);
            QCOMPARE(c()->lines().at(0).selected_unit, c()->lines().at(0).pack_type); // not yet committed
        } else {
            // The line's own discount goes (the focus is in its Disc cell after the quantity), so a
            // small bill discount stays within the bill's profit.
            QTRY_COMPARE(focus()->objectName(), QStringLiteral("posDiscountEditor"));
            key(Qt::Key_A, Qt::ControlModifier);
            type(QStringLiteral("0"));
            key(Qt::Key_Return);
            QTRY_COMPARE(c()->lines().at(0).discount_percent, 0.0);
            key(Qt::Key_B, Qt::AltModifier);
            QTRY_COMPARE(focus()->objectName(), QStringLiteral("posBillDiscount"));
            type(QStringLiteral("2"));
        }
        HeldPrint print;
        if (express)
            key(Qt::Key_F12, Qt::ShiftModifier);
        else
            key(Qt::Key_F6);
        if (edit != QLatin1String("unit")) {
            // A bill discount on top of the lines' own may be asked about; the cashier says yes.
            QTest::qWait(0);
            if (m_view->messageBox(QStringLiteral("additional-discount")))
                key(Qt::Key_1);
        }
        if (express)
            QTRY_COMPARE_WITH_TIMEOUT(print.printed, 1, 30000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(m_view->messageBox(QStringLiteral("pending-saved")), 30000);
        if (edit == QLatin1String("unit")) {
            QCOMPARE(c()->lines().at(0).selected_unit, base);
            QCOMPARE(c()->lines().at(0).quantity, 4.0);
        } else {
            QVERIFY(c()->totals().discount > 0);
        }
        compareStoredWithScreen(express ? QStringLiteral("completed") : QStringLiteral("pending"));
    }

    void escapeOnResolvePendingBillRestocksNothing() {
        QSignalSpy navigate(m_view.get(), &PosView::navigateRequested);
        c()->resolvePendingBill(QJsonObject{{QStringLiteral("id"), 42},
                                            {QStringLiteral("invoice_no"), QStringLiteral("MAIN-000042")},
                                            {QStringLiteral("customer_name"), QStringLiteral("Anbu")}});
        QTRY_VERIFY(m_view->messageBox(QStringLiteral("resolve-pending")));
        QTRY_VERIFY(m_view->messageBox(QStringLiteral("resolve-pending"))->isAncestorOf(focus()) ||
                    focus() == m_view->messageBox(QStringLiteral("resolve-pending")));
        key(Qt::Key_Escape);
        QTRY_VERIFY(!m_view->messageBox(QStringLiteral("resolve-pending")));
        QCOMPARE(navigate.count(), 0);
    }
};

QTEST_MAIN(TestCounterKeyboard)
#include "tst_counterkeyboard.moc"
