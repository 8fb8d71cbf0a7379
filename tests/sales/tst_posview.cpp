// Proves the billing screen from the keyboard, offscreen: the key map (F8, F2, F4, F12, Shift+F12,
// +/-, Delete with Shift+Delete, Enter movement), and a scanner typing at 5 to 20 ms a key — also
// over the payment dialog and the open drop-down — with an injected keystroke clock, never a sleep.
#include "posfixture.h"
#include "sales/searchzonemodel.h"
#include "sales/views/paymentdialog.h"
#include "sales/views/posbillingtable.h"
#include "sales/views/poschrome.h"
#include "sales/views/posmessagebox.h"
#include "sales/views/possearchzone.h"
#include "sales/views/posview.h"
#include "sales/views/salesmodule.h"
#include "sales/views/scannerkeyfilter.h"

#include "core/appservices.h"
#include "core/session/sessioncontextservice.h"
#include "core/views/router.h"
#include "sales/views/poschrome.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>

using namespace velmo::sales;
using namespace velmo::sales::fixtures;
using velmo::test::RecordingHttpServer;

class TestPosView : public QObject {
    Q_OBJECT

    std::unique_ptr<PosFixture> f;
    // Rebuilt for each test in init and destroyed in cleanup before the fixture, because it is
    // built on the fixture's api, auth and clock.
    std::unique_ptr<PosView> view;
    // The clock injected into the scanner filter: every simulated key advances it before the key
    // is sent, so the filter sees exact gaps while the test never waits.
    qint64 keystrokeMs = 0;

    PosController *c() { return view->controller(); }
    PosBillingTable *table() { return view->billingTable(); }
    QLineEdit *search() { return table()->searchZone()->input(); }

    // Keys go to whatever has focus, else to the active window, which can be the payment dialog or
    // a message box, and only then to the view itself.
    QWidget *focus() {
        if (QApplication::focusWidget())
            return QApplication::focusWidget();
        return QApplication::activeWindow() ? QApplication::activeWindow() : view.get();
    }

    // One key as a person presses it: 120 ms after the previous one.
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        keystrokeMs += 120;
        QTest::keyClick(focus(), Qt::Key(key), mods);
    }

    // Each character advances the clock by gapMs first; the default 120 ms is a person's pace, and
    // peopleTypingIsNotAScan shows 80 ms is already too slow to count as a scan.
    void type(const QString &text, int gapMs = 120) {
        for (const QChar ch : text) {
            keystrokeMs += gapMs;
            QTest::keyClick(focus(), ch.toLatin1());
        }
    }

    // A scanner: the digits and Enter, `gapMs` apart on the keystroke clock.
    void scan(const QString &code, int gapMs) {
        type(code, gapMs);
        // Enter follows at the same gap as the digits, so it closes the burst instead of reaching
        // the focused widget as an ordinary Return.
        keystrokeMs += gapMs;
        QTest::keyClick(focus(), Qt::Key_Return);
    }

    // Adds batch 11 and then batch 12; the delete test shows the newer line sits at row 0, so
    // batch 11 is at row 1.
    void addTwoLines() {
        c()->addBatchFromSearch(f->batch(11));
        c()->addBatchFromSearch(f->batch(12));
        QCOMPARE(c()->model()->rowCount(), 2);
        // Lets the table show the two new rows before the test selects or focuses them.
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void init() {
        // QSignalSpy and queued signals need ApiResult registered as a meta type.
        qRegisterMetaType<velmo::core::ApiResult>();
        f = std::make_unique<PosFixture>();
        QVERIFY(f->start(false));
        view = std::make_unique<PosView>(f->api.get(), f->auth.get(), &f->clock);
        view->scanner()->setKeystrokeClock([this] { return keystrokeMs; });
        // The spy exists before show(), so openingFinished cannot fire before anything listens for
        // it.
        QSignalSpy opened(c(), &PosController::openingFinished);
        view->resize(1366, 768);
        view->show();
        QApplication::setActiveWindow(view.get());
        // The focus checks that follow only hold once the view is the active window.
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        QVERIFY(opened.wait(5000));
        QTRY_VERIFY(search()->hasFocus()); // the screen opens with the search box ready
    }

    void cleanup() {
        // Reset here as well so that, if the express checkout test fails midway, no hook is left
        // holding that test's locals by reference.
        PosView::setPrintHook({});
        // The view goes before the fixture whose objects it was given.
        view.reset();
        f.reset();
    }

    void f8FocusesTheSearchBox() {
        addTwoLines();
        // Moves focus off the search box into the first row's quantity cell, so F8 has somewhere
        // to bring it back from.
        table()->focusCell(0, PosBillModel::QuantityColumn);
        QTRY_VERIFY(!search()->hasFocus());
        press(Qt::Key_F8);
        QTRY_VERIFY(search()->hasFocus());
    }

    void f2PinsTheHeaderAndFromTheTableGoesToTheEntryRow() {
        addTwoLines();
        QVERIFY(view->header()->isVisible());
        table()->table()->setFocus();
        QTRY_VERIFY(table()->table()->hasFocus());
        // One F2 is handled twice: by the table, which moves focus to the entry row, and by the
        // screen, which unpins the header and stores "0" under HeaderPinnedKey; a second F2 pins
        // it again.
        press(Qt::Key_F2);
        QTRY_VERIFY(search()->hasFocus());     // the table's F2: the entry row
        QVERIFY(!view->header()->isVisible()); // and the screen's F2: the header unpinned
        QCOMPARE(f->storage->getText(PosController::HeaderPinnedKey), QStringLiteral("0"));
        press(Qt::Key_F2);
        QVERIFY(view->header()->isVisible());
    }

    void f4FocusesTheSelectedRow() {
        addTwoLines();
        table()->selectRow(1);
        // F8 first puts focus in the search box, so F4 is seen to move it to the selected row, row
        // 1, where the first enabled cell is a combo box.
        press(Qt::Key_F8);
        press(Qt::Key_F4);
        QTRY_VERIFY(qobject_cast<QComboBox *>(QApplication::focusWidget())); // Pack, the first enabled cell
        QCOMPARE(table()->table()->currentIndex().row(), 1);
    }

    void enterMovesThroughTheRowThenBackToSearch() {
        addTwoLines();
        table()->focusCell(0, PosBillModel::QuantityColumn);
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("posQuantityEditor"));
        auto *quantity = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        // The editor opens with its "1" selected, so typing 3 replaces it instead of making 13.
        QCOMPARE(quantity->selectedText(), QStringLiteral("1")); // the text is selected for typing over
        type(QStringLiteral("3"));
        // Hands on whatever the scanner filter still holds, so the 3 is in the editor before
        // Enter.
        view->scanner()->flushHeld();
        press(Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("posDiscountEditor"));
        QCOMPARE(c()->lines().at(0).quantity, 3.0); // leaving the cell committed it
        press(Qt::Key_Return);
        QTRY_VERIFY(search()->hasFocus()); // after the row's last cell
    }

    void plusAndMinusOnTheTable() {
        addTwoLines();
        table()->selectRow(0);
        table()->table()->setFocus();
        QTRY_VERIFY(table()->table()->hasFocus());
        // Plus and Equal each add one, taking the quantity from 1 to 3; the Minus presses then go
        // 3 → 2 → 1 → 1.
        press(Qt::Key_Plus);
        press(Qt::Key_Equal);
        QCOMPARE(c()->lines().at(0).quantity, 3.0);
        press(Qt::Key_Minus);
        QCOMPARE(c()->lines().at(0).quantity, 2.0);
        press(Qt::Key_Minus);
        press(Qt::Key_Minus);
        QCOMPARE(c()->lines().at(0).quantity, 1.0); // never below 1
    }

    void deleteAsksForShiftDelete() {
        addTwoLines();
        table()->selectRow(1);
        table()->table()->setFocus();
        QTRY_VERIFY(table()->table()->hasFocus());
        // The first Delete only raises the banner and records row 1 as pending; Escape clears it
        // with both rows kept, and only Shift+Delete while the banner shows removes the row.
        press(Qt::Key_Delete);
        QVERIFY(table()->deleteBanner()->isVisible());
        QCOMPARE(c()->pendingDeleteRow(), 1);
        press(Qt::Key_Plus); // swallowed while the question shows
        QCOMPARE(c()->lines().at(1).quantity, 1.0);
        press(Qt::Key_Escape);
        QVERIFY(!table()->deleteBanner()->isVisible());
        QCOMPARE(c()->model()->rowCount(), 2);

        press(Qt::Key_Delete);
        press(Qt::Key_Delete, Qt::ShiftModifier);
        QCOMPARE(c()->model()->rowCount(), 1);
        // Row 1 held batch 11, the older line, so batch 12 is what remains, now at row 0.
        QCOMPARE(c()->lines().at(0).stock_batch_id, 12);
        QTRY_VERIFY(table()->table()->hasFocus()); // the focus stays in the table
        QCOMPARE(table()->selectedRow(), 0);
    }

    void f12OpensPaymentAndEscapeReturns() {
        addTwoLines();
        press(Qt::Key_F8);
        press(Qt::Key_F12);
        QTRY_VERIFY(view->paymentDialog() && view->paymentDialog()->isVisible());
        // Kept as a QPointer so the last checks can tell whether the dialog itself was hidden or
        // deleted, not only whether the view still hands it out.
        QPointer<PaymentDialog> dialog = view->paymentDialog();
        QTRY_VERIFY(dialog->cashInput()->hasFocus());
        QCOMPARE(dialog->payableText(), QStringLiteral("₹100.00"));
        QCOMPARE(dialog->quickCashButtons().size(), 2); // 100 and 500
        // Left and Right step the payment mode from cash to UPI and back.
        press(Qt::Key_Left);
        QCOMPARE(c()->paymentMode(), PaymentMode::Upi); // ArrowLeft from cash
        press(Qt::Key_Right);
        QCOMPARE(c()->paymentMode(), PaymentMode::Cash);
        press(Qt::Key_Escape);
        QTRY_VERIFY(!view->paymentDialog());
        QTRY_VERIFY(!dialog || !dialog->isVisible()); // gone from the screen, not only forgotten
        QTRY_VERIFY(search()->hasFocus());            // back where it was
        // Escape must leave the bill unsaved, so no sale was posted.
        QCOMPARE(f->requests("POST", QStringLiteral("/pos/sales")).size(), 0);
    }

    void quickCashKeyCompletesTheSale() {
        addTwoLines();
        press(Qt::Key_F12);
        QTRY_VERIFY(view->paymentDialog());
        QTRY_VERIFY(view->paymentDialog()->cashInput()->hasFocus());
        // Ctrl+2 picks the second quick-cash button, 500, against a payable of ₹100.00 for these
        // same two lines, so the sale posts amount_paid 500 and the balance is 500 − 100 = 400.
        press(Qt::Key_2, Qt::ControlModifier); // 500
        QTRY_COMPARE(f->requests("POST", QStringLiteral("/pos/sales")).size(), 1);
        QCOMPARE(f->requests("POST", QStringLiteral("/pos/sales"))
                     .first()
                     .json()
                     .value(QStringLiteral("amount_paid"))
                     .toDouble(),
                 500.0);
        QTRY_VERIFY(view->messageBox(QStringLiteral("sale-completed")));
        // The completion box must be the active window so that the Escape below, sent through
        // focus(), reaches it.
        QTRY_COMPARE(QApplication::activeWindow(), view->messageBox(QStringLiteral("sale-completed")));
        QCOMPARE(c()->balance(), 400.0);
        press(Qt::Key_Escape); // "Done (New Bill)"
        QTRY_COMPARE(c()->model()->rowCount(), 0);
    }

    // Express checkout prints at once (no "Sale Completed" question) and the next bill starts
    // when the print is done.
    void shiftF12IsExpressCheckoutOnce() {
        // The hook records each print request and keeps its done callback instead of printing, so
        // the test decides when printing ends.
        QList<PosPrintRequest> printed;
        std::function<void()> printDone;
        PosView::setPrintHook([&](QWidget *, const PosPrintRequest &request, std::function<void()> done) {
            printed.append(request);
            printDone = std::move(done);
        });
        addTwoLines();
        press(Qt::Key_F12, Qt::ShiftModifier);
        // Two quick presses still give one print and one POST; express checkout pays exactly the
        // payable, 100.00, and the print carries the invoice number the server returned.
        press(Qt::Key_F12, Qt::ShiftModifier); // pressed twice: still one sale
        QTRY_COMPARE(printed.size(), 1);
        QVERIFY(printed.first().autoPrint);
        QVERIFY(!view->messageBox(QStringLiteral("sale-completed")));
        QCOMPARE(f->requests("POST", QStringLiteral("/pos/sales")).size(), 1);
        const QJsonObject sent = f->requests("POST", QStringLiteral("/pos/sales")).first().json();
        QCOMPARE(sent.value(QStringLiteral("amount_paid")).toDouble(), 100.0);
        QCOMPARE(printed.first().sale.value(QStringLiteral("invoice_no")).toString(),
                 QStringLiteral("MAIN-000501"));
        press(Qt::Key_F12, Qt::ShiftModifier); // while it prints it does nothing
        QCOMPARE(f->requests("POST", QStringLiteral("/pos/sales")).size(), 1);
        // Ending the print is what clears the bill for the next one.
        printDone();
        QTRY_COMPARE(c()->model()->rowCount(), 0);
        PosView::setPrintHook({});
    }

    // Gaps of 5, 12 and 20 ms must all count as a scanner; the 80 ms in peopleTypingIsNotAScan
    // must not.
    void scannerSpeeds_data() {
        QTest::addColumn<int>("gapMs");
        QTest::newRow("5 ms") << 5;
        QTest::newRow("12 ms") << 12;
        QTest::newRow("20 ms") << 20;
    }

    void scannerSpeeds() {
        QFETCH(int, gapMs);
        scan(QStringLiteral("8901234567897"), gapMs);
        QTRY_COMPARE(c()->model()->rowCount(), 1);
        QCOMPARE(search()->text(), QString()); // not one digit landed in the box
        // The second scan of the same code adds to the existing line instead of making a new row,
        // yet each scan looks the batch up again: two scans, two GETs.
        scan(QStringLiteral("8901234567897"), gapMs);
        QTRY_COMPARE(c()->lines().at(0).quantity, 2.0); // the same code twice: quantity 2
        QCOMPARE(c()->model()->rowCount(), 1);
        QCOMPARE(f->requests("GET", QStringLiteral("/pos/stock/batches")).size(), 2);
    }

    void scanOverThePaymentDialog() {
        addTwoLines();
        press(Qt::Key_F12);
        QTRY_VERIFY(view->paymentDialog());
        QLineEdit *cash = view->paymentDialog()->cashInput();
        QTRY_VERIFY(cash->hasFocus());
        // At 8 ms a key the scan goes past the cash box to the bill, even with the payment dialog
        // on top.
        scan(QStringLiteral("8901234567897"), 8);
        QTRY_COMPARE(c()->lines().at(1).quantity, 2.0); // Dolo 650 was already on the bill
        QCOMPARE(cash->text(), QString());              // nothing typed into the cash box
        QVERIFY(view->paymentDialog());                 // Enter did not complete the sale
        QCOMPARE(f->requests("POST", QStringLiteral("/pos/sales")).size(), 0);
        // One more Dolo 650 raises the payable from ₹100.00 to ₹150.00 while the dialog stays
        // open.
        QTRY_COMPARE(view->paymentDialog()->payableText(), QStringLiteral("₹150.00"));
    }

    void scanWhileTheDropDownIsOpen() {
        type(QStringLiteral("cro"));
        // The letters, typed at a person's pace, reach the box once flushed; flushServerSearch
        // runs the pending search at once, so the drop-down opens without a wait.
        view->scanner()->flushHeld();
        QCOMPARE(search()->text(), QStringLiteral("cro"));
        c()->searchZone()->flushServerSearch();
        QTRY_VERIFY(table()->searchZone()->isDropdownVisible());
        // 300 ms after the last letter, so the first digit starts a new burst instead of joining
        // "cro".
        keystrokeMs += 300; // the cashier reaches for the scanner
        scan(QStringLiteral("8901234567897"), 10);
        QTRY_COMPARE(c()->model()->rowCount(), 1);
        QCOMPARE(c()->lines().at(0).product_name, QStringLiteral("Dolo 650"));
        QVERIFY(!search()->text().contains(QLatin1Char('8')));
    }

    void peopleTypingIsNotAScan() {
        // At 80 ms a key the digits are a person's, so they stay in the box, and the Enter after
        // them neither looks up a batch nor adds a row.
        type(QStringLiteral("8901234567897"), 80); // a person typing digits into the search box
        view->scanner()->flushHeld();
        QCOMPARE(search()->text(), QStringLiteral("8901234567897"));
        press(Qt::Key_Return);
        QCOMPARE(c()->model()->rowCount(), 0);
        QCOMPARE(f->requests("GET", QStringLiteral("/pos/stock/batches")).size(), 0);
    }

    void shortCodesAreNotScans_data() {
        QTest::addColumn<QString>("code");
        // 7 and 16 digits fall outside the lengths the filter takes as a barcode, unlike the
        // 13-digit code above, so even at 8 ms a key they pass through to the search box.
        QTest::newRow("7 digits") << "8901234";
        QTest::newRow("16 digits") << "8901234567897123";
    }

    void shortCodesAreNotScans() {
        QFETCH(QString, code);
        scan(code, 8);
        QCOMPARE(c()->model()->rowCount(), 0);
        QCOMPARE(search()->text(), code); // the keys reached the box they were typed into
    }

    void routeOpensTheCounter() {
        // Stands in for the main window: it records the widget the router shows and whether the
        // router asked for the full window.
        struct Host : velmo::core::ViewHost {
            QPointer<QWidget> view;
            bool fullWindow = false;
            void showView(QWidget *shown, const velmo::core::RouteMatch &, bool full) override {
                view = shown;
                fullWindow = full;
            }
        } host;
        // The router and the sales module read these global services, so the fixture's api, auth
        // and clock go there, and the user is given use_pos before navigating.
        velmo::core::AppServices &app = velmo::core::services();
        app.api = f->api.get();
        app.auth = f->auth.get();
        app.clock = &f->clock;
        QJsonObject user = f->auth->getUser();
        user.insert(QStringLiteral("permissions"), QJsonArray{QStringLiteral("use_pos")});
        f->auth->setUser(user);
        velmo::core::SessionContextService context(f->auth.get());
        velmo::core::Router router(f->auth.get(), &context);
        router.setHost(&host);
        registerSalesModule(router);
        router.navigate(QStringLiteral("/pos"));
        QTRY_VERIFY(host.view);
        QVERIFY(qobject_cast<PosView *>(host.view.data())); // the counter, not "Page Not Found"
        QVERIFY(host.fullWindow);
        // The router handed the view to the host; deleting it and clearing the services keeps both
        // from outliving the fixture that cleanup tears down.
        delete host.view.data();
        app = velmo::core::AppServices();
    }

    void bottomBarScale_data() {
        QTest::addColumn<double>("available");
        QTest::addColumn<double>("content");
        QTest::addColumn<double>("scale");
        // The scale is available over content, capped at 1: 1000/1200 ≈ 0.8333, while 500/1200
        // falls under the floor of 0.62, and a content width of 0 gives 1.
        QTest::newRow("room to spare") << 1400.0 << 1200.0 << 1.0;
        QTest::newRow("a little short") << 1000.0 << 1200.0 << 0.8333;
        QTest::newRow("never below 0.62") << 500.0 << 1200.0 << 0.62;
        QTest::newRow("nothing measured yet") << 1000.0 << 0.0 << 1.0;
    }

    void bottomBarScale() {
        QFETCH(double, available);
        QFETCH(double, content);
        QFETCH(double, scale);
        QCOMPARE(PosBottomBar::scaleFor(available, content), scale);
    }

    void unsavedBillQuestionFromTheKeyboard() {
        addTwoLines();
        // F3 asks for a new bill while lines exist, so a message box comes up as the active
        // window; Escape keeps the bill with both lines and posts nothing.
        press(Qt::Key_F3); // new bill while one is active
        QTRY_VERIFY(view->messageBox(QStringLiteral("unsaved-bill")));
        QTRY_COMPARE(QApplication::activeWindow(), view->messageBox(QStringLiteral("unsaved-bill")));
        press(Qt::Key_Escape); // "Stay on Bill"
        QTRY_VERIFY(!view->messageBox(QStringLiteral("unsaved-bill")));
        QCOMPARE(c()->model()->rowCount(), 2);
        QCOMPARE(f->requests("POST", QStringLiteral("/pos/sales")).size(), 0);
    }
};

QTEST_MAIN(TestPosView)
#include "tst_posview.moc"
