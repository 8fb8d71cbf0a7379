// Proves what the counter must never do, without a window, against a recording server: sell an
// expired batch by any way a line is added, start a line in a loose unit the product forbids, lose
// scans made while a saved bill's outcome shows, turn a completed sale into a pending one, ignore
// "Move to Pending" before opening another bill, or forget the working context because the server
// could not be reached.
#include "posfixture.h"
#include "sales/countersearchsource.h"
#include "sales/searchzonemodel.h"

using namespace velmo::sales;
using namespace velmo::sales::fixtures;
using velmo::test::RecordingHttpServer;

namespace {

// The counter's own copy of the stock, holding exactly the batches it is given.
class FixedCopy : public CounterSearchSource {
public:
    // Filled per test just before setLocalSearch hands the controller this copy; init clears it so
    // one data row's batches never reach the next.
    QList<QJsonObject> batches;
    // Matches on product name only, ignoring case, and keeps list order; an empty text matches
    // every batch, as QString::contains does for an empty string.
    void searchBatches(const QString &text, QObject *, std::function<void(const Batches &)> done) override {
        Batches out;
        for (const QJsonObject &b : std::as_const(batches)) {
            if (b.value(QStringLiteral("product_name")).toString().contains(text, Qt::CaseInsensitive))
                out.append(b);
        }
        // The answer is given at once, before the call returns, so a local search or scan settles
        // without the event loop.
        done(out);
    }
    // Gives the first batch in list order whose scan code equals the code, or nullopt when none
    // does; with two batches sharing a code, the earlier one wins.
    void findByBarcode(const QString &code, QObject *,
                       std::function<void(const std::optional<QJsonObject> &)> done) override {
        for (const QJsonObject &b : std::as_const(batches)) {
            if (scanCodeOf(b) == code) {
                done(b);
                return;
            }
        }
        done(std::nullopt);
    }
};

// A syrup batch that expired six months before the fixture's clock (2026-12-15).
QJsonObject expiredSyrup() {
    // The tests treat 31 as this syrup's batch: the pending bill refers to it as stock_batch_id
    // 31, and no line may end up with that id.
    QJsonObject b = batchJson(31, QStringLiteral("Benadryl Syrup"), QStringLiteral("8906000000318"));
    b.insert(QStringLiteral("batch_no"), QStringLiteral("BN24F"));
    // Expected in the refusal text as 30/06/2026, so a change of date format shows up there too.
    b.insert(QStringLiteral("expiry_date"), QStringLiteral("2026-06-30"));
    b.insert(QStringLiteral("pack_type"), QStringLiteral("BOTTLE"));
    b.insert(QStringLiteral("base_unit"), QStringLiteral("ML"));
    // One bottle is 100 ML: the bottle test expects total_units 100 for a line of one bottle.
    b.insert(QStringLiteral("pack_size"), 100);
    return b;
}

// The ways a line can enter the bill. The part-pack rows use only the first three, and its default
// branch stands for the scan.
enum class Way { SearchBox, BatchDialog, ScanLocal, ScanServer, PendingBill };

} // namespace

// Needed so both types can be data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(Way)
Q_DECLARE_METATYPE(velmo::test::RecordingHttpServer::Response)

class TestCounterGuards : public QObject {
    Q_OBJECT

    std::unique_ptr<PosFixture> f;
    // A member of the test object rather than of the fixture, so the pointer given to
    // setLocalSearch lives longer than the controller, which cleanup destroys after each test.
    FixedCopy m_copy;

    // Valid only between init and cleanup, while the fixture exists.
    PosController *c() { return f->controller.get(); }

    // Leaves the counter showing "Sale Completed" for batch 11 paid with 1000 in cash. A failed
    // check here returns only from this helper, so the calling test goes on, though it is already
    // marked failed.
    void completeCashSale() {
        c()->addBatchFromSearch(f->batch(11));
        QVERIFY(c()->openPaymentModal());
        c()->setCashReceived(1000);
        c()->processPayment();
        QTRY_VERIFY(!c()->isSaving());
        QVERIFY(c()->isAwaitingAnswer(QStringLiteral("sale-completed")));
    }

private Q_SLOTS:
    // A new fixture for every test function, so no bill, request log or answer set by one test
    // remains for the next.
    void init() {
        // ApiResult travels through signals, so it must be a registered type before the fixture
        // starts.
        qRegisterMetaType<velmo::core::ApiResult>();
        f = std::make_unique<PosFixture>();
        QVERIFY(f->start());
        m_copy.batches.clear();
    }

    void cleanup() { f.reset(); }

    void expiredBatchIsRefusedEveryWay_data() {
        QTest::addColumn<Way>("way");
        QTest::newRow("picked in the search box") << Way::SearchBox;
        QTest::newRow("stock batch dialog, prescription, combo or order") << Way::BatchDialog;
        QTest::newRow("scanned, found in the counter's copy") << Way::ScanLocal;
        QTest::newRow("scanned, found on the server") << Way::ScanServer;
        QTest::newRow("in a pending bill opened again") << Way::PendingBill;
    }

    // Each row adds the same expired syrup in another way and expects the same refusal with
    // nothing of it left on the bill.
    void expiredBatchIsRefusedEveryWay() {
        QFETCH(Way, way);
        const QJsonObject syrup = expiredSyrup();
        // Known to the fixture's server too, so the server scan and the pending bill's reload can
        // find it.
        f->batches.append(syrup);
        QVERIFY(f->openCounter());
        // Spied after the counter opens, so only messages caused by this attempt are seen.
        QSignalSpy messages(c(), &PosController::message);
        switch (way) {
        case Way::SearchBox:
            c()->addBatchFromSearch(syrup);
            break;
        case Way::BatchDialog:
            c()->addBatchToBill(syrup, 1);
            break;
        case Way::ScanLocal:
            m_copy.batches = {syrup};
            // Only the local-scan row gets a copy; without one, the server-scan row's scan is
            // answered by the fixture's server.
            c()->setLocalSearch(&m_copy);
            c()->scanBarcode(QStringLiteral("8906000000318"));
            break;
        case Way::ScanServer:
            c()->scanBarcode(QStringLiteral("8906000000318"));
            break;
        // A pending bill with the expired syrup and two of batch 11. The server answers its reload
        // with the same bill, and only the line still in date may stay.
        case Way::PendingBill: {
            QJsonObject item = syrup;
            item.insert(QStringLiteral("stock_batch_id"), 31);
            item.insert(QStringLiteral("quantity"), 1);
            QJsonObject fresh = f->batch(11);
            fresh.insert(QStringLiteral("stock_batch_id"), 11);
            fresh.insert(QStringLiteral("quantity"), 2);
            const QJsonObject bill{{QStringLiteral("id"), 700},
                                   {QStringLiteral("invoice_no"), QStringLiteral("MAIN-000700")},
                                   {QStringLiteral("invoice_status"), QStringLiteral("pending")},
                                   {QStringLiteral("payment_status"), QStringLiteral("pending")},
                                   {QStringLiteral("items"), QJsonArray{item, fresh}}};
            f->server.on("GET", QStringLiteral("/pos/sales/700"), RecordingHttpServer::envelope(bill));
            c()->loadBill(bill);
            // Loading is asynchronous: the reload request is waited for before the rows are
            // counted.
            QTRY_VERIFY(!f->requests("GET", QStringLiteral("/pos/sales/700")).isEmpty());
            QTRY_COMPARE(c()->model()->rowCount(), 1); // the line still in date stays
            QCOMPARE(c()->lines().at(0).stock_batch_id, 11);
            break;
        }
        }
        // Waits because the server and pending ways answer later; the refusal must come by every
        // way.
        QTRY_VERIFY(titles(messages).contains(QStringLiteral("Expired Batch")));
        // Every message is checked: no success message for a scan of the expired batch, and the
        // refusal is an error carrying the batch, product and date.
        for (const auto &args : messages) {
            const PosMessage m = args.first().value<PosMessage>();
            QVERIFY2(m.title != QLatin1String("Barcode Scanned"), qPrintable(m.text));
            if (m.title == QLatin1String("Expired Batch")) {
                QCOMPARE(m.level, PosMessage::Level::Error);
                QCOMPARE(m.text,
                         QStringLiteral("Batch BN24F of Benadryl Syrup expired on 30/06/2026. Expired "
                                        "medicine cannot be sold."));
            }
        }
        // Holds for every row, the pending bill included.
        for (const SaleLine &line : c()->lines())
            QVERIFY(line.stock_batch_id != 31);
    }

    // The expired batch is listed first, so a scan that took the first batch with the code would
    // get the wrong one.
    void scanPrefersTheBatchStillInDate() {
        // One code, two batches: the expired one must not be chosen while a good one is left.
        QJsonObject old = expiredSyrup();
        // A copy of the expired syrup with its own id, batch number and a later expiry, and the
        // same barcode.
        QJsonObject good = expiredSyrup();
        good.insert(QStringLiteral("id"), 32);
        good.insert(QStringLiteral("batch_no"), QStringLiteral("BN26K"));
        good.insert(QStringLiteral("expiry_date"), QStringLiteral("2028-10-31"));
        f->batches.append(old);
        f->batches.append(good);
        QVERIFY(f->openCounter());
        c()->scanBarcode(QStringLiteral("8906000000318"));
        QTRY_COMPARE(c()->model()->rowCount(), 1);
        QCOMPARE(c()->lines().at(0).stock_batch_id, 32);
    }

    void searchListsExpiredLastAndMarked() {
        // Renamed and moved to product 1011 so that "dolo" finds two products: this one and the
        // fixture's batch 11.
        QJsonObject old = expiredSyrup();
        old.insert(QStringLiteral("product_name"), QStringLiteral("Dolo 650"));
        old.insert(QStringLiteral("product_id"), 1011);
        f->batches.append(old);
        QVERIFY(f->openCounter());
        SearchZoneModel *zone = c()->searchZone();
        zone->setText(QStringLiteral("dolo"));
        zone->flushServerSearch();
        // Waited for because the server's results come in after the text is set.
        QTRY_COMPARE(zone->productCount(), 2);
        QList<qint64> order;
        QList<bool> expired;
        for (int row = 0; row < zone->rowCount(); ++row) {
            // Rows for which batchAt gives nothing are skipped, so only batch rows are compared.
            if (const auto batch = zone->batchAt(row)) {
                order << batch->value(QStringLiteral("id")).toInteger();
                expired << zone->index(row).data(SearchZoneModel::ExpiredRole).toBool();
            }
        }
        QCOMPARE(order, (QList<qint64>{11, 31}));
        QCOMPARE(expired, (QList<bool>{false, true}));
        // Enter picks the batch in date.
        QCOMPARE(zone->enter().batch.value(QStringLiteral("id")).toInteger(), 11);
    }

    // In date now; ML is listed as allowed but loose sale is off, so the line must start as a
    // bottle and offer only BOTTLE.
    void bottleStartsAsABottleAndNeverSellsLoose() {
        QJsonObject syrup = expiredSyrup();
        syrup.insert(QStringLiteral("expiry_date"), QStringLiteral("2028-10-31"));
        syrup.insert(QStringLiteral("allowed_units"),
                     QJsonArray{QStringLiteral("ML"), QStringLiteral("BOTTLE")});
        syrup.insert(QStringLiteral("allow_base_unit_sale"), false);
        QVERIFY(f->openCounter());
        c()->addBatchFromSearch(syrup);
        QCOMPARE(c()->lines().at(0).selected_unit, QStringLiteral("BOTTLE"));
        QCOMPARE(c()->lines().at(0).allowed_units, QStringList{QStringLiteral("BOTTLE")});
        QAbstractItemModel *model = c()->model();
        // A change of the pack cell to ML is refused outright, and the line keeps its unit and its
        // 100 units.
        QVERIFY(!model->setData(model->index(0, PosBillModel::PackColumn), QStringLiteral("ML")));
        QCOMPARE(c()->lines().at(0).selected_unit, QStringLiteral("BOTTLE"));
        QCOMPARE(c()->lines().at(0).total_units, 100.0);
        // The same from a dialog or a scan.
        c()->createNewBill(true);
        c()->addBatchToBill(syrup, 1);
        QCOMPARE(c()->lines().at(0).selected_unit, QStringLiteral("BOTTLE"));
    }

    // A strip of ten with six tablets left: a whole strip cannot be given. The line goes loose
    // when tablets may be sold, else it is refused; never a line of nothing left out of the sale.
    void partPackGoesLooseOrIsRefused_data() {
        QTest::addColumn<Way>("way");
        QTest::addColumn<bool>("loose");
        // Each way gives two rows, one with loose sale allowed and one without.
        const QList<std::pair<const char *, Way>> ways{
            {"search box", Way::SearchBox}, {"batch dialog", Way::BatchDialog}, {"scan", Way::ScanLocal}};
        for (const auto &[name, way] : ways) {
            QTest::newRow(qPrintable(QStringLiteral("%1, loose allowed").arg(QLatin1String(name))))
                << way << true;
            QTest::newRow(qPrintable(QStringLiteral("%1, loose forbidden").arg(QLatin1String(name))))
                << way << false;
        }
    }

    void partPackGoesLooseOrIsRefused() {
        QFETCH(Way, way);
        QFETCH(bool, loose);
        // The last argument gives the six tablets the comment above describes.
        QJsonObject strip = batchJson(41, QStringLiteral("Crocin 500"), QStringLiteral("8906000000417"), 6);
        strip.insert(QStringLiteral("allow_base_unit_sale"), loose);
        QVERIFY(f->openCounter());
        QSignalSpy messages(c(), &PosController::message);
        switch (way) {
        case Way::SearchBox:
            c()->addBatchFromSearch(strip);
            break;
        case Way::BatchDialog:
            c()->addBatchToBill(strip, 1);
            break;
        // Only the scan row reaches here; the scan goes through the counter's copy.
        default:
            m_copy.batches = {strip};
            c()->setLocalSearch(&m_copy);
            c()->scanBarcode(QStringLiteral("8906000000417"));
            break;
        }
        QTRY_VERIFY(titles(messages).contains(QStringLiteral("Part Pack")));
        // Loose allowed: the line becomes six tablets, all that is left, priced above zero.
        if (loose) {
            QCOMPARE(c()->model()->rowCount(), 1);
            const SaleLine &line = c()->lines().at(0);
            QCOMPARE(line.selected_unit, QStringLiteral("Tablet"));
            QCOMPARE(line.quantity, 6.0);
            QCOMPARE(line.total_units, 6.0);
            QVERIFY(line.subtotal > 0);
        } else {
            // Loose forbidden: no line at all and no success message for the scan, only the error
            // naming what is left.
            QCOMPARE(c()->model()->rowCount(), 0);
            QVERIFY(!titles(messages).contains(QStringLiteral("Barcode Scanned")));
            for (const auto &args : messages) {
                const PosMessage m = args.first().value<PosMessage>();
                if (m.title == QLatin1String("Part Pack")) {
                    QCOMPARE(m.level, PosMessage::Level::Error);
                    QCOMPARE(m.text,
                             QStringLiteral("Only 6 Tablet of Crocin 500 left, less than one Strip. It "
                                            "cannot be sold loose."));
                }
            }
        }
    }

    void scansWhileTheOutcomeShowsAreKept_data() {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("answer");
        // Each row is an outcome and the cashier's answer to it; only "print" leaves the next bill
        // to the print side.
        QTest::newRow("Sale Completed, Done") << "sale-completed"
                                              << "done";
        QTest::newRow("Sale Completed, box closed") << "sale-completed"
                                                    << "close";
        QTest::newRow("Sale Completed, printed") << "sale-completed"
                                                 << "print";
        QTest::newRow("Bill Saved as Pending, OK") << "pending-saved"
                                                   << "ok";
    }

    // A scan made before the outcome is answered must start the next bill and survive the answer,
    // whichever answer is given.
    void scansWhileTheOutcomeShowsAreKept() {
        QFETCH(QString, outcome);
        QFETCH(QString, answer);
        QVERIFY(f->openCounter());
        QSignalSpy print(c(), &PosController::printRequested);
        if (outcome == QLatin1String("sale-completed")) {
            completeCashSale();
        } else {
            c()->addBatchFromSearch(f->batch(11));
            c()->saveAsPending();
            QTRY_VERIFY(c()->isAwaitingAnswer(outcome));
        }
        // The next customer's item is scanned while the cashier has not answered yet.
        c()->scanBarcode(QStringLiteral("8901030865278"));
        QTRY_VERIFY(c()->model()->rowCount() == 1 && c()->lines().at(0).stock_batch_id == 12);
        c()->answer(outcome, answer);
        // Printing emits printRequested once, and the next bill starts only when startNextBill is
        // called.
        if (answer == QLatin1String("print")) {
            QCOMPARE(print.count(), 1);
            // The printing is over: the print side asks for the next bill.
            c()->startNextBill();
        }
        QCOMPARE(c()->model()->rowCount(), 1);
        QCOMPARE(c()->lines().at(0).stock_batch_id, 12);
        QVERIFY(c()->hasActiveBill());
    }

    // While the completed sale's outcome shows, neither saving as pending nor express checkout may
    // send anything or change its status.
    void savedSaleIsNotSavedAgainWhileItsOutcomeShows() {
        QVERIFY(f->openCounter());
        completeCashSale();
        QCOMPARE(f->requests("POST", QStringLiteral("/pos/sales")).size(), 1);
        // F6 while "Sale Completed" or the print overlay shows.
        c()->saveAsPending();
        c()->expressCheckout();
        QVERIFY(!c()->isSaving());
        // Neither a request to the /pos/sales/501 path nor a second create may be made; the create
        // count stays at one.
        QCOMPARE(f->requests("POST", QStringLiteral("/pos/sales/501")).size(), 0);
        QCOMPARE(f->requests("POST", QStringLiteral("/pos/sales")).size(), 1);
        QCOMPARE(c()->statusText(), QStringLiteral("Completed"));
    }

    void moveToPendingThenOpensTheChosenBill() {
        const QJsonObject other{{QStringLiteral("id"), 640},
                                {QStringLiteral("invoice_no"), QStringLiteral("MAIN-000640")},
                                {QStringLiteral("invoice_status"), QStringLiteral("pending")},
                                {QStringLiteral("payment_status"), QStringLiteral("pending")}};
        f->server.on("GET", QStringLiteral("/pos/sales/640"), RecordingHttpServer::envelope(other));
        QVERIFY(f->openCounter());
        c()->addBatchFromSearch(f->batch(11));
        QSignalSpy messages(c(), &PosController::message);
        // A bill with a line is open, so opening another first asks what to do with it.
        c()->loadBill(other); // F7, then a bill chosen while this one is open
        QCOMPARE(lastMessage(messages).title, QStringLiteral("Unsaved Bill Detected"));
        // Answering "pending" saves the open bill as pending, one POST marked pending, and only
        // then opens bill 640 for editing.
        c()->answer(QStringLiteral("unsaved-bill"), QStringLiteral("pending")); // Enter: the default
        QTRY_COMPARE(c()->saleId(), qint64(640));
        const auto posts = f->requests("POST", QStringLiteral("/pos/sales"));
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().json().value(QStringLiteral("invoice_status")).toString(),
                 QStringLiteral("pending"));
        QCOMPARE(c()->invoiceNoText(), QStringLiteral("MAIN-000640"));
        QCOMPARE(c()->mode(), PosController::Mode::Edit);
    }

    // Four answers the counter cannot read: a connection that never answers, a server error, an
    // HTML page and a cut-off JSON body.
    void contextIsKeptWithoutAReadableAnswer_data() {
        QTest::addColumn<RecordingHttpServer::Response>("answer");
        RecordingHttpServer::Response silent;
        silent.hang = true;
        QTest::newRow("connection dropped") << silent;
        QTest::newRow("server error") << RecordingHttpServer::json(
            500, QJsonObject{{QStringLiteral("success"), false},
                             {QStringLiteral("message"), QStringLiteral("boom")}});
        RecordingHttpServer::Response html;
        html.body = "<html><body>Bad Gateway</body></html>";
        html.contentType = "text/html";
        QTest::newRow("HTML page") << html;
        RecordingHttpServer::Response cut;
        cut.body = "{\"success\": false, \"mess";
        QTest::newRow("body cut off") << cut;
    }

    // The counter is opened directly, without openCounter, so the shift check meets the broken
    // answer.
    void contextIsKeptWithoutAReadableAnswer() {
        QFETCH(RecordingHttpServer::Response, answer);
        f->server.on("POST", QStringLiteral("/pos/shifts/validate"), answer);
        QSignalSpy messages(c(), &PosController::message);
        c()->open();
        // A dropped connection is tried again once by the network layer: each try is dropped.
        const auto dropped = [this, &answer] {
            if (answer.hang)
                f->server.dropHanging();
            return c()->isAwaitingAnswer(QStringLiteral("context-unreachable"));
        };
        QTRY_VERIFY(dropped());
        QCOMPARE(lastMessage(messages).title, QStringLiteral("Server Unreachable"));
        // Company, counter and shift session stay as the fixture set them; a failed check must not
        // clear the working context.
        QCOMPARE(f->auth->getCompanyId(), 3);
        QCOMPARE(f->auth->getCounterId(), 9);
        QCOMPARE(f->auth->getShiftSessionId(), 77);
        QVERIFY(!f->auth->getShiftSession().isEmpty());
        // The server is back: Retry opens the counter.
        f->server.on("POST", QStringLiteral("/pos/shifts/validate"),
                     RecordingHttpServer::envelope(QJsonObject{{QStringLiteral("valid"), true}}));
        QSignalSpy opened(c(), &PosController::openingFinished);
        c()->answer(QStringLiteral("context-unreachable"), QStringLiteral("retry"));
        // The count is checked first because the signal may already have come during answer,
        // before the wait starts.
        QVERIFY(opened.count() > 0 || opened.wait(5000));
        QCOMPARE(c()->openingState(), PosController::Opening::Ready);
    }
};

// No QApplication and no widgets: every check here goes through the controller and its models.
QTEST_GUILESS_MAIN(TestCounterGuards)
#include "tst_counterguards.moc"
