// Proves the counter's controller without a window, against a recording server: the opening
// sequence, lines from the search box and the scanner, refused input, the one-request save with its
// failures (an error, a silent server, a second key press) and what the cashier is told.
#include "posfixture.h"
#include "sales/intervalreminder.h"
#include "sales/searchzonemodel.h"

using namespace velmo::sales;
using namespace velmo::sales::fixtures;
using velmo::test::RecordingHttpServer;

// Each test gets a new PosFixture from init() and loses it in cleanup(). Routes set on f->server
// and recorded requests therefore belong to one test only, and every test starts from the
// fixture's default answers.
class TestPosController : public QObject {
    Q_OBJECT

    std::unique_ptr<PosFixture> f;

    // This is only valid between init() and cleanup(). Outside that window f is null and the call
    // would dereference it.
    PosController *c() { return f->controller.get(); }

    // Adds batch `id` from the search box and waits nothing: the controller answers at once.
    void pick(qint64 id) { c()->addBatchFromSearch(f->batch(id)); }

private Q_SLOTS:
    // QTest runs this before every test function. Registering ApiResult lets the type travel
    // inside QVariant and across queued signals. If start() fails, the QVERIFY ends that test
    // before its body runs.
    void init() {
        qRegisterMetaType<velmo::core::ApiResult>();
        f = std::make_unique<PosFixture>();
        QVERIFY(f->start());
    }

    // Destroying the fixture here also destroys the controller, so no state or pending reply is
    // carried into the next test.
    void cleanup() { f.reset(); }

    // With the fixture's default routes, opening validates the shift once and finishes in Ready.
    // The ids it sends (company 3, counter 9, shift session 77) are the ones held by the fixture's
    // auth context.
    void openingWithARunningSession() {
        QVERIFY(f->openCounter());
        QCOMPARE(c()->openingState(), PosController::Opening::Ready);
        const auto validate = f->requests("POST", QStringLiteral("/pos/shifts/validate"));
        QCOMPARE(validate.size(), 1);
        QCOMPARE(validate.first().json().value(QStringLiteral("company_id")).toInteger(), 3);
        QCOMPARE(validate.first().json().value(QStringLiteral("counter_id")).toInteger(), 9);
        QCOMPARE(validate.first().json().value(QStringLiteral("shift_session_id")).toInteger(), 77);
        // The counter already has a session on the server: none is started.
        QCOMPARE(f->requests("POST", QStringLiteral("/pos/sessions/start")).size(), 0);
        // These header fields come from the opening answers, not from user input. The cashier name
        // and a 09:15 login time are read back from the server's session data.
        QCOMPARE(c()->cashierName(), QStringLiteral("Karthik Raja"));
        QCOMPARE(c()->loginTime().time(), QTime(9, 15));
        // INV-000000 is the placeholder shown until the server assigns a number. After a save it
        // becomes the server's number, as in cashSaleIsOneRequest (MAIN-000501).
        QCOMPARE(c()->invoiceNoText(), QStringLiteral("INV-000000"));
        QCOMPARE(c()->statusText(), QStringLiteral("Pending"));
        QCOMPARE(c()->paymentStatusText(), QStringLiteral("Unpaid"));
    }

    // A null data in the current-session answer means no session runs. The controller must then
    // POST sessions/start, and the id 8 from the 201 answer becomes PosService's current session.
    void openingStartsASessionWhenNoneRuns() {
        f->server.on("GET", QStringLiteral("/pos/sessions/current"),
                     RecordingHttpServer::envelope(QJsonValue::Null));
        f->server.on("POST", QStringLiteral("/pos/sessions/start"),
                     RecordingHttpServer::envelope(QJsonObject{{QStringLiteral("id"), 8}}, {}, 201));
        QVERIFY(f->openCounter());
        const auto start = f->requests("POST", QStringLiteral("/pos/sessions/start"));
        QCOMPARE(start.size(), 1);
        QCOMPARE(start.first().json().value(QStringLiteral("counter_id")).toInteger(), 9);
        QCOMPARE(start.first().json().value(QStringLiteral("company_id")).toInteger(), 3);
        QCOMPARE(f->pos->currentSession().value(QStringLiteral("id")).toInteger(), 8);
    }

    // Each row breaks one precondition of opening and names the title of the box the cashier must
    // see.
    void openingRefusals_data() {
        QTest::addColumn<bool>("withEmployee");
        QTest::addColumn<bool>("validShift");
        QTest::addColumn<QString>("title");
        QTest::newRow("user without employee record") << false << true << "Employee Not Found";
        QTest::newRow("shift no longer valid") << true << false << "Session Expired or Invalid";
    }

    // Both refusals follow one path: one Box message, state Failed, and after the cashier answers
    // "ok", exactly one leaveRequested to /dashboard.
    void openingRefusals() {
        QFETCH(bool, withEmployee);
        QFETCH(bool, validShift);
        QFETCH(QString, title);
        // This user object carries only id and name, which is the "without employee record" case
        // of the first row.
        if (!withEmployee)
            f->auth->setUser(
                QJsonObject{{QStringLiteral("id"), 5}, {QStringLiteral("name"), QStringLiteral("K")}});
        // A 422 with success false from the validate call makes the held shift invalid.
        if (!validShift)
            f->server.on(
                "POST", QStringLiteral("/pos/shifts/validate"),
                RecordingHttpServer::json(
                    422, QJsonObject{{QStringLiteral("success"), false},
                                     {QStringLiteral("message"), QStringLiteral("The shift has ended.")}}));
        // The spies must exist before open() so nothing emitted during opening is missed.
        // QTRY_COMPARE then waits, because the server answers arrive through the event loop.
        QSignalSpy messages(c(), &PosController::message);
        QSignalSpy leave(c(), &PosController::leaveRequested);
        c()->open();
        QTRY_COMPARE(messages.count(), 1);
        const PosMessage box = lastMessage(messages);
        QCOMPARE(box.kind, PosMessage::Kind::Box);
        QCOMPARE(box.title, title);
        QCOMPARE(c()->openingState(), PosController::Opening::Failed);
        if (!validShift) {
            // The stale context is forgotten so the next opening asks for it again.
            QCOMPARE(f->auth->getCompanyId(), 0);
            QCOMPARE(f->auth->getShiftSessionId(), 0);
        }
        // The answer is keyed by the box's own id, taken from the emitted message rather than
        // written out by hand.
        c()->answer(box.id, QStringLiteral("ok"));
        QCOMPARE(leave.count(), 1);
        QCOMPARE(leave.first().first().toString(), QStringLiteral("/dashboard"));
    }

    // After clearShiftSession no shift id is held. open() must therefore stop at
    // shiftStartRequested with a prefilled form instead of finishing.
    void startShiftWhenNoneIsHeld() {
        f->auth->clearShiftSession();
        // The answer nests the shift inside data.data. The id 91 read back at the end proves the
        // controller looks that deep.
        f->server.on("POST", QStringLiteral("/pos/shifts/start"),
                     RecordingHttpServer::envelope(
                         QJsonObject{{QStringLiteral("data"),
                                      QJsonObject{{QStringLiteral("id"), 91},
                                                  {QStringLiteral("start_time"), QStringLiteral("10:00")}}}},
                         {}, 201));
        QSignalSpy shiftForm(c(), &PosController::shiftStartRequested);
        QSignalSpy finished(c(), &PosController::openingFinished);
        c()->open();
        // The form is checked as emitted, before the cashier submits anything. The employee_id 21
        // is the fixture's employee.
        QTRY_COMPARE(shiftForm.count(), 1);
        const QJsonObject form = shiftForm.first().first().toJsonObject();
        QCOMPARE(form.value(QStringLiteral("start_time")).toString(), QStringLiteral("10:00"));
        QCOMPARE(form.value(QStringLiteral("session_date")).toString(), QStringLiteral("2026-12-15"));
        QCOMPARE(form.value(QStringLiteral("employee_id")).toInteger(), 21);
        // Submitting the opening cash posts it with status active. openingFinished only fires
        // after that answer, which is why the test waits on it.
        c()->submitShiftStart(1500);
        QTRY_COMPARE(finished.count(), 1);
        const auto sent = f->requests("POST", QStringLiteral("/pos/shifts/start"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().json().value(QStringLiteral("opening_cash")).toDouble(), 1500.0);
        QCOMPARE(sent.first().json().value(QStringLiteral("status")).toString(), QStringLiteral("active"));
        QCOMPARE(f->auth->getShiftSessionId(), 91); // data.data.id
    }

    // Rows trace as follows. After pick 11 the rows are [11]. After pick 12 they are [12, 11],
    // because the new batch goes on top. A second pick 11 raises row 1 to quantity 2 instead of
    // adding a row.
    void searchPicksAddOnTopAndMerge() {
        QVERIFY(f->openCounter());
        pick(11);
        pick(12);
        QCOMPARE(c()->model()->rowCount(), 2);
        QCOMPARE(c()->lines().at(0).stock_batch_id, 12); // newest on top
        pick(11);
        QCOMPARE(c()->model()->rowCount(), 2); // the same batch adds to its row
        QCOMPARE(c()->lines().at(1).quantity, 2.0);
        QVERIFY(c()->totals().total_amount > 0);
        // total_items counts rows, not pieces: two rows hold quantities 1 and 2, yet the header
        // says 2.
        QCOMPARE(c()->header().value(QStringLiteral("total_items")).toInt(), 2);
    }

    // Scans are answered asynchronously, unlike search picks, hence QTRY. A known code adds a line
    // and a toast. An unknown code shows a 4-second toast. A batch without pricing shows a
    // 5-second toast, and neither of those adds a row.
    void scannedCodes() {
        QVERIFY(f->openCounter());
        QSignalSpy messages(c(), &PosController::message);
        c()->scanBarcode(QStringLiteral("8901234567897"));
        QTRY_COMPARE(c()->model()->rowCount(), 1);
        QCOMPARE(lastMessage(messages).title, QStringLiteral("Barcode Scanned"));
        QCOMPARE(lastMessage(messages).text, QStringLiteral("Added Dolo 650 to bill."));
        // The same code twice: one line with quantity 2.
        c()->scanBarcode(QStringLiteral("8901234567897"));
        // A repeated scan merges into the existing line just as a repeated search pick does.
        QTRY_COMPARE(c()->lines().at(0).quantity, 2.0);
        QCOMPARE(c()->model()->rowCount(), 1);

        c()->scanBarcode(QStringLiteral("1111111111116"));
        QTRY_COMPARE(lastMessage(messages).title, QStringLiteral("Barcode Not Found"));
        QCOMPARE(lastMessage(messages).seconds, 4);

        c()->scanBarcode(QStringLiteral("8900000000017"));
        QTRY_COMPARE(lastMessage(messages).title, QStringLiteral("Missing Pricing"));
        QCOMPARE(lastMessage(messages).seconds, 5);
        // The refused scans left the bill at the one line from the first code.
        QCOMPARE(c()->model()->rowCount(), 1);
    }

    // Batch 13 lacks pricing, so the search box refuses it with the same title the scanner uses.
    // No row is added.
    void missingPricingFromTheSearchBoxToo() {
        QVERIFY(f->openCounter());
        QSignalSpy messages(c(), &PosController::message);
        pick(13);
        QCOMPARE(c()->model()->rowCount(), 0);
        QCOMPARE(lastMessage(messages).title, QStringLiteral("Missing Pricing"));
    }

    // Every refused entry leaves the quantity at its starting 1 and names the warning. The "fine"
    // row expects no message at all, written as an empty title.
    void typedQuantities_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("title");
        QTest::newRow("not a number") << "abc" << 1.0 << "Invalid Quantity";
        QTest::newRow("negative") << "-2" << 1.0 << "Invalid Quantity";
        QTest::newRow("zero") << "0" << 1.0 << "Invalid Quantity";
        QTest::newRow("empty") << "" << 1.0 << "Invalid Quantity";
        // 10 tablets in stock: one strip (10) is all there is.
        QTest::newRow("beyond stock") << "3" << 1.0 << "Stock Limit Exceeded";
        QTest::newRow("fine") << "1" << 1.0 << "";
    }

    // The quantity goes through the model's setData on the quantity cell, the same path as a
    // cashier typing into the grid.
    void typedQuantities() {
        QFETCH(QString, typed);
        QFETCH(double, quantity);
        QFETCH(QString, title);
        QVERIFY(f->openCounter());
        // The second argument is the quantity: one strip, which already uses all the stock.
        c()->addBatchToBill(f->batch(14), 1); // sells strips: 1 strip = the 10 tablets in stock
        QCOMPARE(c()->lines().at(0).selected_unit, QStringLiteral("Strip"));
        QSignalSpy messages(c(), &PosController::message);
        const QModelIndex cell = c()->model()->index(0, PosBillModel::QuantityColumn);
        c()->model()->setData(cell, typed);
        QCOMPARE(c()->lines().at(0).quantity, quantity);
        // A null QString compares equal to "", so the "fine" row passes only when no message was
        // emitted.
        QCOMPARE(messages.isEmpty() ? QString() : lastMessage(messages).title, title);
    }

    // Decrease at 1 stays at 1. Two increases take it to 3, and one decrease brings it back to 2.
    void plusMinus() {
        QVERIFY(f->openCounter());
        pick(11);
        c()->decreaseQuantity(0);
        QCOMPARE(c()->lines().at(0).quantity, 1.0); // never below 1
        c()->increaseQuantity(0);
        c()->increaseQuantity(0);
        QCOMPARE(c()->lines().at(0).quantity, 3.0);
        c()->decreaseQuantity(0);
        QCOMPARE(c()->lines().at(0).quantity, 2.0);
    }

    // requestDelete only marks the row and leaves the bill as it is. cancelDelete resets the mark
    // to -1, meaning nothing is pending.
    void deleteNeedsConfirmation() {
        QVERIFY(f->openCounter());
        pick(11);
        pick(12);
        c()->requestDelete(1);
        QCOMPARE(c()->pendingDeleteRow(), 1);
        QCOMPARE(c()->model()->rowCount(), 2);
        c()->cancelDelete();
        QCOMPARE(c()->pendingDeleteRow(), -1);
        c()->requestDelete(1);
        c()->confirmDelete();
        // Confirming removes row 1, the older pick of batch 11. The remaining line is batch 12.
        QCOMPARE(c()->model()->rowCount(), 1);
        QCOMPARE(c()->lines().at(0).stock_batch_id, 12);
    }

    // Several save triggers fired while the first save runs must still produce exactly one POST
    // /pos/sales. That POST is a completed cash sale carrying the cash handed over.
    void cashSaleIsOneRequest() {
        QVERIFY(f->openCounter());
        pick(11);
        pick(12);
        QVERIFY(c()->openPaymentModal());
        QCOMPARE(c()->paymentMode(), PaymentMode::Cash);
        const double payable = c()->amountPayable();
        c()->setCashReceived(1000);
        // Balance is cash received minus payable. A payable of 150, for example, would leave 850.
        QCOMPARE(c()->balance(), 1000 - payable);
        QSignalSpy messages(c(), &PosController::message);
        c()->processPayment();
        c()->processPayment(); // a second F12 while the first is saving
        c()->expressCheckout();
        c()->saveAsPending();
        QTRY_VERIFY(!c()->isSaving());
        QCOMPARE(f->requests("POST", QStringLiteral("/pos/sales")).size(), 1);
        const QJsonObject sent = f->requests("POST", QStringLiteral("/pos/sales")).first().json();
        QCOMPARE(sent.value(QStringLiteral("invoice_status")).toString(), QStringLiteral("completed"));
        QCOMPARE(sent.value(QStringLiteral("payment_mode")).toString(), QStringLiteral("cash"));
        QCOMPARE(sent.value(QStringLiteral("amount_paid")).toDouble(), 1000.0);
        // The placeholder number gives way to the one in the fixture server's answer.
        QCOMPARE(c()->invoiceNoText(), QStringLiteral("MAIN-000501"));
        const PosMessage box = lastMessage(messages);
        QCOMPARE(box.title, QStringLiteral("Sale Completed"));
        QCOMPARE(box.text,
                 QStringLiteral("Sale #MAIN-000501 has been recorded successfully. Would you like to print "
                                "the invoice?"));
        // "Done (New Bill)" starts the next bill.
        c()->answer(box.id, QStringLiteral("done"));
        QCOMPARE(c()->model()->rowCount(), 0);
        QCOMPARE(c()->invoiceNoText(), QStringLiteral("INV-000000"));
        QCOMPARE(c()->paymentMode(), PaymentMode::None);
    }

    // An empty bill is refused before the payment modal opens. Cash below the amount due is
    // refused on save. Switching to UPI zeroes the cash received, and UPI then pays the full
    // total.
    void paymentRefusals() {
        QVERIFY(f->openCounter());
        QSignalSpy messages(c(), &PosController::message);
        QVERIFY(!c()->openPaymentModal());
        QCOMPARE(lastMessage(messages).title, QStringLiteral("Empty Bill"));
        pick(11); // 1 tablet of a 50.00 strip: 5
        QVERIFY(c()->openPaymentModal());
        // 2 is less than the 5 due for one tablet, so the save is refused.
        c()->setCashReceived(2);
        c()->processPayment();
        QCOMPARE(lastMessage(messages).title, QStringLiteral("Insufficient Cash"));
        c()->selectPaymentMethod(PaymentMode::Upi);
        QCOMPARE(c()->cashReceived(), 0.0);
        c()->processPayment();
        QTRY_COMPARE(f->requests("POST", QStringLiteral("/pos/sales")).size(), 1);
        const QJsonObject sent = f->requests("POST", QStringLiteral("/pos/sales")).first().json();
        QCOMPARE(sent.value(QStringLiteral("payment_mode")).toString(), QStringLiteral("upi"));
        QCOMPARE(sent.value(QStringLiteral("amount_paid")).toDouble(), c()->totals().total_amount);
    }

    // For a 50 bill the offered notes are 50, 100 and 500. takeQuickCash(1) picks 100 and saves
    // without processPayment, leaving 100 - 50 = 50 as change.
    void quickCashCompletesAtOnce() {
        QVERIFY(f->openCounter());
        c()->addBatchToBill(f->batch(11), 1); // one strip: 50
        QVERIFY(c()->openPaymentModal());
        QCOMPARE(c()->quickCash(), (QList<double>{50, 100, 500}));
        c()->takeQuickCash(1);
        QTRY_COMPARE(f->requests("POST", QStringLiteral("/pos/sales")).size(), 1);
        QCOMPARE(f->requests("POST", QStringLiteral("/pos/sales"))
                     .first()
                     .json()
                     .value(QStringLiteral("amount_paid"))
                     .toDouble(),
                 100.0);
        QCOMPARE(c()->balance(), 50.0);
    }

    // Express checkout pays exactly the payable in cash: two of batch 12 come to 100. It asks for
    // an automatic print instead of raising the "sale-completed" box.
    void expressCheckoutPaysTheExactAmount() {
        QVERIFY(f->openCounter());
        c()->addBatchToBill(f->batch(12), 2);
        QSignalSpy print(c(), &PosController::printRequested);
        QSignalSpy messages(c(), &PosController::message);
        c()->expressCheckout();
        QTRY_VERIFY(!c()->isSaving());
        const auto sent = f->requests("POST", QStringLiteral("/pos/sales"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().json().value(QStringLiteral("amount_paid")).toDouble(), 100.0);
        QCOMPARE(sent.first().json().value(QStringLiteral("payment_mode")).toString(),
                 QStringLiteral("cash"));
        // The bill prints at once: no "Sale Completed" question stands in the way.
        QCOMPARE(print.count(), 1);
        // autoPrint set on the request is what lets printing start without the cashier choosing
        // it.
        QVERIFY(print.first().first().value<PosPrintRequest>().autoPrint);
        for (const QList<QVariant> &m : messages)
            QVERIFY(m.first().value<PosMessage>().id != QLatin1String("sale-completed"));
    }

    // A 422 on save must leave the bill as it was: header, totals, rows, chosen payment, cash and
    // placeholder number. The server's message is shown as the box text.
    void failedSaveLeavesTheBill() {
        f->server.on("POST", QStringLiteral("/pos/sales"),
                     RecordingHttpServer::json(
                         422, QJsonObject{{QStringLiteral("success"), false},
                                          {QStringLiteral("message"),
                                           QStringLiteral("Insufficient stock for Dolo 650 (batch B11).")}}));
        QVERIFY(f->openCounter());
        pick(11);
        QVERIFY(c()->openPaymentModal());
        c()->setCashReceived(100);
        const QJsonObject before = c()->header();
        const PaymentSummary totals = c()->totals();
        QSignalSpy messages(c(), &PosController::message);
        c()->processPayment();
        QTRY_VERIFY(!c()->isSaving());
        const PosMessage box = lastMessage(messages);
        QCOMPARE(box.title, QStringLiteral("POS Creation Failed"));
        QCOMPARE(box.text, QStringLiteral("Insufficient stock for Dolo 650 (batch B11)."));
        QCOMPARE(c()->header(), before);
        QCOMPARE(c()->totals(), totals);
        QCOMPARE(c()->model()->rowCount(), 1);
        QCOMPARE(c()->paymentMode(), PaymentMode::Cash); // the chosen payment stays for another F12
        QCOMPARE(c()->cashReceived(), 100.0);
        QCOMPARE(c()->invoiceNoText(), QStringLiteral("INV-000000"));
        QVERIFY(c()->hasActiveBill());
    }

    // The save request is recorded but never answered. After abandonSave the bill stays unsaved
    // with the same token. A retry must then end as an update of the sale the server holds, never
    // as a second create.
    void silentServerThenRetryNeverSavesTwice() {
        RecordingHttpServer::Response hang = RecordingHttpServer::envelope(QJsonObject());
        hang.hang = true;
        f->server.on("POST", QStringLiteral("/pos/sales"), hang);
        QVERIFY(f->openCounter());
        pick(11);
        const QJsonObject before = c()->header();
        QSignalSpy messages(c(), &PosController::message);
        c()->expressCheckout();
        // QTRY waits until the hanging request has reached the server. isSaving stays true because
        // no answer comes.
        QTRY_COMPARE(f->requests("POST", QStringLiteral("/pos/sales")).size(), 1);
        QVERIFY(c()->isSaving());
        c()->abandonSave(); // the save deadline passed
        QVERIFY(!c()->isSaving());
        QCOMPARE(lastMessage(messages).title, QStringLiteral("POS Creation Failed"));
        QCOMPARE(lastMessage(messages).text, QStringLiteral("The server did not answer in time."));
        // The header, including token_number, is unchanged. That token is the key the server's
        // list uses below.
        QCOMPARE(c()->header(), before);

        // The server had saved it after all: its list shows the bill under the same token.
        const QString token = before.value(QStringLiteral("token_number")).toString();
        // The lambda captures the token by value, so the list answer carries it after this scope's
        // variables change.
        f->server.on("GET", QStringLiteral("/pos/sales"), [token](const RecordingHttpServer::Request &) {
            return page(QJsonArray{QJsonObject{{QStringLiteral("id"), 777},
                                               {QStringLiteral("invoice_no"), QStringLiteral("MAIN-000777")},
                                               {QStringLiteral("token_number"), token}}});
        });
        f->server.on("POST", QStringLiteral("/pos/sales/777"),
                     [](const RecordingHttpServer::Request &request) {
                         // The handler echoes the posted sale with an id and number added, so the
                         // reply looks like the saved bill.
                         QJsonObject sale = request.json();
                         sale.insert(QStringLiteral("id"), 777);
                         sale.insert(QStringLiteral("invoice_no"), QStringLiteral("MAIN-000777"));
                         return RecordingHttpServer::envelope(sale);
                     });
        c()->expressCheckout();
        QTRY_COMPARE(f->requests("POST", QStringLiteral("/pos/sales/777")).size(), 1);
        QTRY_VERIFY(!c()->isSaving());
        // The count still includes the one hanging create from before, so 1 means the retry posted
        // no new create.
        QCOMPARE(f->requests("POST", QStringLiteral("/pos/sales")).size(), 1); // never a second create
        QCOMPARE(c()->invoiceNoText(), QStringLiteral("MAIN-000777"));
        f->server.dropHanging();
    }

    // A scan that arrives during a save must not join the bill being saved. The posted items hold
    // only batch 11, and the scanned batch 12 becomes the first line of the next bill.
    void scansWhileSavingGoOntoTheNextBill() {
        QVERIFY(f->openCounter());
        pick(11);
        c()->expressCheckout();
        // This is checked without QTRY: isSaving is already true when expressCheckout returns.
        QVERIFY(c()->isSaving());
        c()->scanBarcode(QStringLiteral("8901030865278")); // arrives while the bill is being saved
        QTRY_VERIFY(!c()->isSaving());
        QCOMPARE(f->requests("POST", QStringLiteral("/pos/sales"))
                     .first()
                     .json()
                     .value(QStringLiteral("items"))
                     .toArray()
                     .size(),
                 1);
        // The scanned item waited for the save and opened the next bill.
        // (The saved bill also has one row until it is cleared, so wait for the scanned one.)
        QTRY_VERIFY(c()->model()->rowCount() == 1 && c()->lines().at(0).stock_batch_id == 12);
        // The new bill has not been saved, so it shows the placeholder number.
        QCOMPARE(c()->invoiceNoText(), QStringLiteral("INV-000000"));
    }

    // confirmLeave reports through its callback. With an empty bill it answers true at once. With
    // an active bill it asks first, and "pending" keeps the cashier on the counter (false) and
    // saves the bill with status pending.
    void leaveGuardMoveToPending() {
        QVERIFY(f->openCounter());
        bool called = false;
        bool leave = true;
        c()->confirmLeave([&](bool l) {
            called = true;
            leave = l;
        });
        QVERIFY(called && leave); // nothing to lose
        pick(11);
        QVERIFY(c()->hasActiveBill());
        QSignalSpy messages(c(), &PosController::message);
        called = false;
        c()->confirmLeave([&](bool l) {
            called = true;
            leave = l;
        });
        QCOMPARE(lastMessage(messages).title, QStringLiteral("Unsaved Bill Detected"));
        c()->answer(QStringLiteral("unsaved-bill"), QStringLiteral("pending"));
        QVERIFY(called && !leave); // the cashier stays
        QTRY_VERIFY(!c()->isSaving());
        QCOMPARE(f->requests("POST", QStringLiteral("/pos/sales"))
                     .first()
                     .json()
                     .value(QStringLiteral("invoice_status"))
                     .toString(),
                 QStringLiteral("pending"));
        QCOMPARE(lastMessage(messages).title, QStringLiteral("Bill Saved as Pending"));
        QVERIFY(!c()->hasActiveBill());
    }

    // The bill discount is a flat amount, not a percentage. It takes 10 off at 100 (giving 90) and
    // still takes 10 off after the quantity raises the subtotal to 150 (giving 140).
    void billDiscountFollowsLineChanges() {
        QVERIFY(f->openCounter());
        c()->addBatchToBill(f->batch(11), 2); // 100.00, profit 100 - 60 less tax
        c()->setBillDiscount(10);
        QCOMPARE(c()->totals().discount, 10.0);
        QCOMPARE(c()->totals().total_amount, 90.0);
        c()->increaseQuantity(0); // 150.00
        QCOMPARE(c()->totals().discount, 10.0);
        QCOMPARE(c()->totals().total_amount, 140.0);
        QCOMPARE(c()->header().value(QStringLiteral("discount")).toDouble(), 10.0);
    }

    // With the clock two hours on, check() asks pending-old with hours=2, company 3 and terminal
    // 9, the fixture's counter id. It then reports the returned bill through pendingBillsDue.
    void pendingBillReminder() {
        f->server.on(
            "GET", QStringLiteral("/pos/sales/pending-old"),
            RecordingHttpServer::envelope(QJsonArray{QJsonObject{
                {QStringLiteral("id"), 3}, {QStringLiteral("invoice_no"), QStringLiteral("MAIN-000003")}}}));
        QVERIFY(f->openCounter());
        QSignalSpy due(c(), &PosController::pendingBillsDue);
        f->clock.advanceSecs(2 * 3600);
        // check() is called directly instead of waiting for the reminder's own timing.
        c()->pendingReminder()->check();
        QTRY_COMPARE(due.count(), 1);
        const auto sent = f->requests("GET", QStringLiteral("/pos/sales/pending-old"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().query.queryItemValue(QStringLiteral("hours")), QStringLiteral("2"));
        QCOMPARE(sent.first().query.queryItemValue(QStringLiteral("company_id")), QStringLiteral("3"));
        QCOMPARE(sent.first().query.queryItemValue(QStringLiteral("terminal_id")), QStringLiteral("9"));

        QSignalSpy messages(c(), &PosController::message);
        QSignalSpy leave(c(), &PosController::leaveRequested);
        // The due list arrives as a QList<QJsonObject> inside the signal. Its first bill,
        // MAIN-000003, is resolved.
        c()->resolvePendingBill(due.first().first().value<QList<QJsonObject>>().first());
        QCOMPARE(lastMessage(messages).text,
                 QStringLiteral("Invoice MAIN-000003 for Customer is pending. What do you want to do?"));
        c()->answer(lastMessage(messages).id, QStringLiteral("restock")); // "Cancel & Restock"
        // "restock" sends the cashier to the sales list filtered on the pending sale's id 3.
        QCOMPARE(leave.first().first().toString(), QStringLiteral("/dashboard/sales/all?sale_id=3"));
    }

    // The reminder counts an hour from the last saved bill. At 50 minutes a sale restarts the
    // count. A further 50 minutes is only 50 since that sale, so nothing fires. Another 11 makes
    // 61, and exactly one reminder fires.
    void idleReminderAfterAnHourWithoutABill() {
        QVERIFY(f->openCounter());
        QSignalSpy idle(c(), &PosController::idleReminderDue);
        f->clock.advanceSecs(50 * 60);
        pick(11);
        c()->expressCheckout(); // a saved bill counts the hour again
        QTRY_VERIFY(!c()->isSaving());
        f->clock.advanceSecs(50 * 60);
        c()->idleReminder()->check();
        QCOMPARE(idle.count(), 0);
        f->clock.advanceSecs(11 * 60);
        c()->idleReminder()->check();
        QCOMPARE(idle.count(), 1);
    }

    // End of shift first reads shift 77 to fill the form. Submitting sends a PUT with closing cash
    // and status. Auth then asks for a new login and holds no shift.
    void endShiftLogsOut() {
        f->server.on("GET", QStringLiteral("/pos/shifts/77"),
                     RecordingHttpServer::envelope(
                         QJsonObject{{QStringLiteral("id"), 77},
                                     {QStringLiteral("session_date"), QStringLiteral("2026-12-15")},
                                     {QStringLiteral("start_time"), QStringLiteral("09:15:00")},
                                     {QStringLiteral("opening_cash"), 1500},
                                     {QStringLiteral("end_time"), QJsonValue::Null}}));
        // The PUT answer's content is not used by the test; only its success matters.
        f->server.on("PUT", QStringLiteral("/pos/shifts/77"), RecordingHttpServer::envelope(QJsonObject{}));
        QVERIFY(f->openCounter());
        QSignalSpy form(c(), &PosController::endShiftRequested);
        QSignalSpy loggedOut(f->auth.get(), &velmo::core::AuthService::loginRequired);
        c()->requestEndShift();
        QTRY_COMPARE(form.count(), 1);
        const QJsonObject shown = form.first().first().toJsonObject();
        QCOMPARE(shown.value(QStringLiteral("start_time")).toString(),
                 QStringLiteral("09:15")); // cut to HH:mm
        // end_time is not in the GET answer, which sends null. The form shows 10:00 instead.
        QCOMPARE(shown.value(QStringLiteral("end_time")).toString(), QStringLiteral("10:00"));
        c()->submitEndShift(3200, QStringLiteral("closed"));
        QTRY_COMPARE(loggedOut.count(), 1);
        const auto put = f->requests("PUT", QStringLiteral("/pos/shifts/77"));
        QCOMPARE(put.size(), 1);
        QCOMPARE(put.first().json().value(QStringLiteral("closing_cash")).toDouble(), 3200.0);
        QCOMPARE(put.first().json().value(QStringLiteral("status")).toString(), QStringLiteral("closed"));
        // The shift id is cleared locally, so a later opening would ask for a new shift.
        QCOMPARE(f->auth->getShiftSessionId(), qint64(0));
    }

    // A completed bill picked from the list is loaded as a summary. The full bill with items is
    // fetched from GET /pos/sales/640, which is why rowCount is awaited. Saving then posts to
    // /pos/sales/640: no create, no PUT.
    void completedBillFromTheListIsUpdated() {
        QJsonObject saved{{QStringLiteral("id"), 640},
                          {QStringLiteral("invoice_no"), QStringLiteral("MAIN-000640")},
                          {QStringLiteral("token_number"), QStringLiteral("120034")},
                          {QStringLiteral("invoice_status"), QStringLiteral("Completed")},
                          {QStringLiteral("payment_status"), QStringLiteral("completed")}};
        QJsonObject item = f->batch(11);
        item.insert(QStringLiteral("stock_batch_id"), 11);
        item.insert(QStringLiteral("id"), 9001);
        item.insert(QStringLiteral("quantity"), 2);
        item.insert(QStringLiteral("selected_unit"), QStringLiteral("Strip"));
        item.insert(QStringLiteral("total_units"), 20);
        item.insert(QStringLiteral("total_base_units"), 20);
        // 80 percent is kept as sold and is not clamped on load.
        item.insert(QStringLiteral("discount_percent"), 80); // above any cap: kept as it was sold
        QJsonObject full = saved;
        full.insert(QStringLiteral("items"), QJsonArray{item});
        f->server.on("GET", QStringLiteral("/pos/sales/640"), RecordingHttpServer::envelope(full));
        f->server.on("POST", QStringLiteral("/pos/sales/640"), [full](const RecordingHttpServer::Request &) {
            return RecordingHttpServer::envelope(full);
        });
        QVERIFY(f->openCounter());
        c()->loadBill(saved);
        QCOMPARE(c()->mode(), PosController::Mode::CompletedEdit);
        QCOMPARE(c()->invoiceNoText(), QStringLiteral("MAIN-000640"));
        QTRY_COMPARE(c()->model()->rowCount(), 1);
        QCOMPARE(c()->lines().at(0).discount_percent, 80.0);
        // original_total_base_units records the 20 base units already sold on this line.
        QCOMPARE(c()->lines().at(0).original_total_base_units, 20.0);
        c()->expressCheckout();
        QTRY_COMPARE(f->requests("POST", QStringLiteral("/pos/sales/640")).size(), 1);
        QCOMPARE(f->requests("POST", QStringLiteral("/pos/sales")).size(),
                 0); // an update, never a second sale
        QCOMPARE(f->requests("PUT", QStringLiteral("/pos/sales/640")).size(), 0);
    }

    // Answering "cancel" on the unsaved-bill question saves the bill with status cancelled and
    // then lets the leave go ahead. The callback comes after the save, hence QTRY.
    void leaveWithCancelBill() {
        QVERIFY(f->openCounter());
        pick(12);
        bool called = false;
        bool leave = false;
        c()->confirmLeave([&](bool l) {
            called = true;
            leave = l;
        });
        c()->answer(QStringLiteral("unsaved-bill"), QStringLiteral("cancel"));
        QTRY_VERIFY(called);
        QVERIFY(leave);
        QCOMPARE(f->requests("POST", QStringLiteral("/pos/sales"))
                     .first()
                     .json()
                     .value(QStringLiteral("invoice_status"))
                     .toString(),
                 QStringLiteral("cancelled"));
    }

    // Switching to a bill of supply removes GST. The whole 50 of one strip becomes taxable, with
    // no tax, and the sale is posted with invoice_type non_gst.
    void billOfSupplyHasNoTax() {
        QVERIFY(f->openCounter());
        c()->addBatchToBill(f->batch(11), 1);
        // The tax-inclusive invoice is the default, so some GST is charged before the toggle.
        QVERIFY(c()->totals().gst_amount > 0);
        c()->toggleInvoiceType();
        QCOMPARE(c()->totals().gst_amount, 0.0);
        QCOMPARE(c()->totals().taxable_amount, 50.0);
        c()->expressCheckout();
        QTRY_COMPARE(f->requests("POST", QStringLiteral("/pos/sales")).size(), 1);
        QCOMPARE(f->requests("POST", QStringLiteral("/pos/sales"))
                     .first()
                     .json()
                     .value(QStringLiteral("invoice_type"))
                     .toString(),
                 QStringLiteral("non_gst"));
    }

    // The loyalty summary offers 120 points with at most 40 redeemable, at 0.5 each. Asking for
    // 100 points redeems 40, which is 20 off a 100 bill. That leaves 80 payable, and 100 in cash
    // gives 20 change.
    void loyaltyRedemptionLowersWhatIsPaid() {
        f->server.on("GET", QStringLiteral("/pos/customers/31/loyalty-summary"),
                     RecordingHttpServer::envelope(
                         QJsonObject{{QStringLiteral("is_active"), true},
                                     {QStringLiteral("balance"), 120},
                                     {QStringLiteral("max_redeemable_points"), 40},
                                     {QStringLiteral("points_value"), 0.5},
                                     {QStringLiteral("allow_redemption_as_discount"), true}}));
        QVERIFY(f->openCounter());
        c()->addBatchToBill(f->batch(11), 2); // 100
        c()->chooseCustomer(
            QJsonObject{{QStringLiteral("id"), 31}, {QStringLiteral("name"), QStringLiteral("Meena")}});
        // The summary is fetched when the customer is chosen and arrives asynchronously.
        QTRY_VERIFY(c()->hasLoyalty());
        c()->applyLoyaltyRedemption(100); // capped at 40 points = 20 rupees
        QCOMPARE(c()->loyaltyPoints(), 40.0);
        QCOMPARE(c()->amountPayable(), 80.0);
        QVERIFY(c()->openPaymentModal());
        c()->setCashReceived(100);
        QCOMPARE(c()->balance(), 20.0);
        c()->processPayment();
        QTRY_COMPARE(f->requests("POST", QStringLiteral("/pos/sales")).size(), 1);
        const QJsonObject sent = f->requests("POST", QStringLiteral("/pos/sales")).first().json();
        QCOMPARE(sent.value(QStringLiteral("loyalty_points_redeemed")).toDouble(), 40.0);
        QCOMPARE(sent.value(QStringLiteral("loyalty_discount")).toDouble(), 20.0);
        QCOMPARE(sent.value(QStringLiteral("net_amount")).toDouble(), 80.0);
        QCOMPARE(sent.value(QStringLiteral("customer_id")).toInteger(), 31);
    }

    // Two typed characters open the zone without an empty-result message. The server search then
    // fills products asynchronously. Enter with nothing highlighted picks the first product match,
    // batch 11.
    void searchZoneServerSearch() {
        QVERIFY(f->openCounter());
        SearchZoneModel *zone = c()->searchZone();
        zone->setText(QStringLiteral("do"));
        QVERIFY(zone->isOpen());
        QVERIFY(zone->emptyMessage().isEmpty()); // two characters never say "nothing found"
        zone->flushServerSearch();
        QTRY_COMPARE(zone->productCount(), 1);
        const auto action = zone->enter(); // nothing highlighted: the first product match
        QCOMPARE(action.kind, SearchZoneModel::EnterAction::Pick);
        QCOMPARE(action.batch.value(QStringLiteral("id")).toInteger(), 11);

        // An answer for an older text is dropped.
        zone->setText(QStringLiteral("crocin"));
        zone->flushServerSearch();
        zone->setText(QStringLiteral("zzz"));
        zone->flushServerSearch();
        QTRY_VERIFY(!zone->isSearching());
        QCOMPARE(zone->productCount(), 0);
        QCOMPARE(zone->emptyMessage(), QStringLiteral("No products or substitutes found for \"zzz\""));
    }
};

// The test needs no widgets, so it runs under a QCoreApplication-based main.
QTEST_GUILESS_MAIN(TestPosController)
#include "tst_poscontroller.moc"
