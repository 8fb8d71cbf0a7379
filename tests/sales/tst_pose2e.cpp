// Proves a whole counter sale against the demo server over loopback: the cashier signs in, starts a
// shift, scans one item, finds one by name, sells one loose by the tablet, gives a line discount
// and pays cash with change; exactly one POST /pos/sales carries the calculator's lines and totals,
// the server's invoice number is shown, each batch lost the base units sold, and "Print Invoice"
// prints the saved bill before the next one starts.
#include "mockclock.h"
#include "posdemo.h"
#include "printing/views/printhost.h"
#include "printing/views/printseams.h"
#include "sales/billingcalculatorservice.h"
#include "sales/posservice.h"
#include "sales/searchzonemodel.h"
#include "sales/views/posmessagebox.h"
#include "sales/views/posview.h"
#include "sales/views/scannerkeyfilter.h"

#include <QApplication>
#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo::core;
using namespace velmo::sales;

namespace {
const QDateTime kNow(QDate(2026, 12, 15), QTime(10, 0));
} // namespace

class TestPosEndToEnd : public QObject {
    Q_OBJECT

    counterdemo::DemoCounter m_demo;
    velmo::test::MockClock m_clock{kNow};
    qint64 m_keystrokeMs = 0;

    // The stock of a batch as the counter's search reports it.
    double stockOf(const QJsonObject &line) {
        PosService pos(m_demo.api.get());
        QObject owner;
        const ApiResult result = counterdemo::resultOf(
            pos.searchStockBatches(line.value(QStringLiteral("batch_no")).toString(), 1, 100, {}, &owner));
        for (const QJsonValue &v : result.list()) {
            if (v.toObject().value(QStringLiteral("id")).toInteger() ==
                line.value(QStringLiteral("stock_batch_id")).toInteger())
                return v.toObject().value(QStringLiteral("current_quantity")).toDouble();
        }
        return -1;
    }

private Q_SLOTS:
    void initTestCase() {
        const QString error = m_demo.start(kNow, QStringLiteral("cashier"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(m_demo.auth->getEmployeeId() > 0);
        QVERIFY(m_demo.auth->getCounterId() > 0);
        QCOMPARE(m_demo.auth->getShiftSessionId(), qint64(0));
    }

    void cleanupTestCase() { m_demo.stop(); }

    void cashSaleFromScanToStock() {
        // Three different products with stock: one with a barcode, one found by name, one sold by
        // the tablet out of a strip.
        PosService lookup(m_demo.api.get());
        QObject owner;
        const ApiResult page =
            counterdemo::resultOf(lookup.searchStockBatches(QString(), 1, 500, {}, &owner));
        QVERIFY2(page.success(), qPrintable(page.failureText()));
        QJsonObject barcoded, named, loose;
        QSet<qint64> products;
        for (const QJsonValue &v : page.list()) {
            const QJsonObject b = v.toObject();
            const qint64 product = b.value(QStringLiteral("product_id")).toInteger();
            const bool strips = b.value(QStringLiteral("pack_type")).toString() == QLatin1String("STRIP") &&
                                b.value(QStringLiteral("base_unit")).toString() == QLatin1String("TABLET") &&
                                b.value(QStringLiteral("pack_size")).toDouble() > 1;
            if (products.contains(product) || b.value(QStringLiteral("current_quantity")).toDouble() < 40 ||
                b.value(QStringLiteral("mrp_per_unit")).toDouble() <= 0 || !strips ||
                b.value(QStringLiteral("drug_schedule")).toString() != QLatin1String("NONE") ||
                b.value(QStringLiteral("expiry_date")).toString() <= kNow.date().toString(Qt::ISODate))
                continue; // expired medicine is never sold
            if (barcoded.isEmpty() && b.value(QStringLiteral("barcode")).toString().size() == 13) {
                barcoded = b;
                products.insert(product);
            } else if (named.isEmpty() && b.value(QStringLiteral("barcode")).toString().isEmpty()) {
                named = b;
                products.insert(product);
            } else if (loose.isEmpty()) {
                loose = b;
                products.insert(product);
            }
        }
        QVERIFY(!barcoded.isEmpty() && !named.isEmpty() && !loose.isEmpty());

        PosView view(m_demo.api.get(), m_demo.auth.get(), &m_clock);
        counterdemo::checkCounterModels(&view);
        PosController *c = view.controller();
        view.scanner()->setKeystrokeClock([this] { return m_keystrokeMs; });
        QSignalSpy shiftForm(c, &PosController::shiftStartRequested);
        QSignalSpy opened(c, &PosController::openingFinished);
        view.resize(1366, 768);
        view.show();
        QApplication::setActiveWindow(&view);
        QVERIFY(QTest::qWaitForWindowActive(&view));

        // No shift yet: the counter asks for the opening cash.
        QVERIFY(shiftForm.wait(30000));
        c->submitShiftStart(2000);
        QVERIFY(opened.wait(30000));
        QVERIFY(m_demo.auth->getShiftSessionId() > 0);
        QTRY_VERIFY(QApplication::focusWidget());

        // 1. Scanned: thirteen digits and Enter, 8 ms apart.
        for (const QChar ch : barcoded.value(QStringLiteral("barcode")).toString()) {
            m_keystrokeMs += 8;
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        }
        m_keystrokeMs += 8;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(c->model()->rowCount(), 1, 30000);
        QCOMPARE(c->lines().at(0).product_id, barcoded.value(QStringLiteral("product_id")).toInteger());

        // 2. Found by name in the search box, sold by the strip.
        SearchZoneModel *zone = c->searchZone();
        zone->setText(named.value(QStringLiteral("product_name")).toString());
        zone->flushServerSearch();
        QTRY_VERIFY_WITH_TIMEOUT(zone->productCount() > 0, 30000);
        const auto picked = zone->enter();
        QCOMPARE(picked.kind, SearchZoneModel::EnterAction::Pick);
        c->addBatchFromSearch(picked.batch);
        QCOMPARE(c->model()->rowCount(), 2);
        QCOMPARE(c->lines().at(0).product_id, named.value(QStringLiteral("product_id")).toInteger());
        QAbstractItemModel *model = c->model();
        QVERIFY(model->setData(model->index(0, PosBillModel::PackColumn), QStringLiteral("STRIP")));
        // A line discount on it.
        QVERIFY(model->setData(model->index(0, PosBillModel::DiscountColumn), QStringLiteral("5")));
        QVERIFY(c->lines().at(0).discount_percent > 0);

        // 3. Loose: three tablets out of a strip.
        c->addBatchFromSearch(loose);
        QCOMPARE(c->model()->rowCount(), 3);
        QVERIFY(model->setData(model->index(0, PosBillModel::PackColumn), QStringLiteral("TABLET")));
        QVERIFY(model->setData(model->index(0, PosBillModel::QuantityColumn), QStringLiteral("3")));
        QCOMPARE(c->lines().at(0).total_units, 3.0);

        // What the calculator makes of these lines, worked out again on a copy.
        QList<SaleLine> expectedLines = c->lines();
        const PaymentSummary expected = BillingCalculatorService::calculatePOSTableSubtotal(expectedLines);
        QCOMPARE(c->totals(), expected);
        QMap<qint64, double> before;
        for (const SaleLine &line : c->lines())
            before.insert(line.stock_batch_id, stockOf(line.toJson()));

        // Cash with change.
        const int postsBefore = int(m_demo.network.to("POST", QStringLiteral("/pos/sales")).size());
        QVERIFY(c->openPaymentModal());
        const double payable = c->amountPayable();
        const double handed = std::ceil(payable / 100.0) * 100.0 + 100.0;
        c->setCashReceived(handed);
        QCOMPARE(c->balance(), handed - payable);
        c->processPayment();
        c->processPayment(); // a nervous second press
        QTRY_VERIFY_WITH_TIMEOUT(!c->isSaving(), 30000);

        const auto posts = m_demo.network.to("POST", QStringLiteral("/pos/sales"));
        QCOMPARE(posts.size() - postsBefore, 1);
        const QJsonObject sent = QJsonDocument::fromJson(posts.last().body).object();
        QCOMPARE(sent.value(QStringLiteral("invoice_status")).toString(), QStringLiteral("completed"));
        QCOMPARE(sent.value(QStringLiteral("payment_mode")).toString(), QStringLiteral("cash"));
        QCOMPARE(sent.value(QStringLiteral("amount_paid")).toDouble(), handed);
        QCOMPARE(sent.value(QStringLiteral("counter_id")).toInteger(),
                 sent.value(QStringLiteral("terminal_id")).toInteger());
        QCOMPARE(sent.value(QStringLiteral("shift_session_id")).toInteger(),
                 m_demo.auth->getShiftSessionId());
        QCOMPARE(sent.value(QStringLiteral("subtotal")).toDouble(), expected.subtotal);
        QCOMPARE(sent.value(QStringLiteral("taxable_amount")).toDouble(), expected.taxable_amount);
        QCOMPARE(sent.value(QStringLiteral("cgst_amount")).toDouble(), expected.cgst_amount);
        QCOMPARE(sent.value(QStringLiteral("sgst_amount")).toDouble(), expected.sgst_amount);
        QCOMPARE(sent.value(QStringLiteral("round_off")).toDouble(), expected.round_off);
        QCOMPARE(sent.value(QStringLiteral("net_amount")).toDouble(), expected.total_amount);
        const QJsonArray items = sent.value(QStringLiteral("items")).toArray();
        QCOMPARE(items.size(), 3);
        for (int i = 0; i < items.size(); ++i) {
            const QJsonObject item = items.at(i).toObject();
            const SaleLine &line = expectedLines.at(i);
            QCOMPARE(item.value(QStringLiteral("stock_batch_id")).toInteger(), line.stock_batch_id);
            QCOMPARE(item.value(QStringLiteral("quantity")).toDouble(), line.quantity);
            QCOMPARE(item.value(QStringLiteral("total_base_units")).toDouble(), line.total_units);
            QCOMPARE(item.value(QStringLiteral("discount_percent")).toDouble(), line.discount_percent);
            QCOMPARE(item.value(QStringLiteral("subtotal")).toDouble(), line.subtotal);
            QCOMPARE(item.value(QStringLiteral("taxable_amount")).toDouble(), line.taxable_amount);
            QCOMPARE(item.value(QStringLiteral("sale_price")).toDouble(), line.final_price);
        }

        // The server's invoice number is on the screen.
        const QString invoice = c->header().value(QStringLiteral("invoice_no")).toString();
        QVERIFY(!invoice.isEmpty() && !invoice.startsWith(QLatin1String("INV")));
        auto *shown = view.findChild<QLabel *>(QStringLiteral("posHeaderInvoice"));
        QVERIFY(shown);
        QCOMPARE(shown->text(), invoice);
        QCOMPARE(c->statusText(), QStringLiteral("Completed"));

        // Each batch lost exactly the base units sold.
        for (const SaleLine &line : std::as_const(expectedLines))
            QCOMPARE(stockOf(line.toJson()), before.value(line.stock_batch_id) - line.total_units);

        // "Print Invoice": the print host opens over the screen with the saved bill, prints by
        // itself in the counter's format, and once it has closed the next bill starts.
        QList<velmo::printing::PrintJobInfo> jobs;
        velmo::printing::PrintSeams::setPrintDialog([&jobs](QPrinter *,
                                                            const velmo::printing::PrintJobInfo &info,
                                                            QWidget *, std::function<void(bool)> done) {
            jobs.append(info);
            done(false); // the cashier cancels the platform dialog
        });
        QTRY_VERIFY_WITH_TIMEOUT(view.messageBox(QStringLiteral("sale-completed")), 30000);
        view.messageBox(QStringLiteral("sale-completed"))->choose(QStringLiteral("print"));
        velmo::printing::PrintHost *host = nullptr;
        QTRY_VERIFY((host = view.findChild<velmo::printing::PrintHost *>()) && host->isOpen());
        QVERIFY(host->currentLayout());
        QCOMPARE(host->currentLayout()->data().billInfo.billNo, invoice);
        QCOMPARE(host->currentLayout()->data().items.size(), 3);
        QTRY_COMPARE_WITH_TIMEOUT(jobs.size(), 1, 10000);
        QCOMPARE(jobs.first().sectionId, QStringLiteral("pos-thermal-print-section"));
        QTRY_VERIFY(!view.findChild<velmo::printing::PrintHost *>());
        QTRY_COMPARE(c->model()->rowCount(), 0);
        QVERIFY(c->header().value(QStringLiteral("invoice_no")).toString() != invoice);
        velmo::printing::PrintSeams::reset();
    }
};

QTEST_MAIN(TestPosEndToEnd)
#include "tst_pose2e.moc"
