/*
 * Runs the sales document services against a demo shop server that is started once for the whole
 * class, with its clock fixed at kNow and logged in as owner. Each test sells through the shop
 * helper, reads the sale back through SalesService, and builds return payloads with
 * SalesReturnForm the way the screens do. After each step it checks the server's answers and the
 * batch stock. m_shop.call turns each service request into an ApiResult that the test reads at
 * once. The shop, its stock and its sales carry over between tests, and Qt runs test functions in
 * declaration order, so statsAndDocuments finds the sales and returns that earlier tests left.
 */
#include "salesdocsdemo.h"

#include "sales/salesdocs.h"
#include "sales/salesdocservices.h"
#include "sales/salesreturnform.h"

#include <QtTest>

using namespace velmo;
using namespace velmo::sales;

namespace {
// A fixed instant for the shop clock and the return dates, so date-based values such as today's
// sales do not depend on when the test runs.
const QDateTime kNow(QDate(2026, 12, 15), QTime(11, 0));

// Scans the rows for the first whose key, read as a string, equals value; an empty object means no
// match, which the tests use to assert absence.
QJsonObject findRow(const core::ApiResult &list, const char *key, const QString &value) {
    for (const QJsonValue &row : list.list()) {
        if (row.toObject().value(QLatin1String(key)).toString() == value)
            return row.toObject();
    }
    return {};
}
} // namespace

// The sales area against the demo server, through the same services the screens use.
class SalesDocsDemo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        // The error string is empty on success; otherwise its text becomes the failure message.
        const QString error = m_shop.start(kNow, QStringLiteral("owner"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The services are created only after the shop has started, because each takes its api.
        m_sales = std::make_unique<SalesService>(m_shop.api.get());
        m_returns = std::make_unique<SalesReturnService>(m_shop.api.get());
        m_pins = std::make_unique<AdminPinService>(m_shop.api.get());
        m_items = std::make_unique<SalesItemService>(m_shop.api.get());
    }
    void cleanupTestCase() { m_shop.stop(); }

    // Counter bill → sales list → detail → return of one item → stock back → returns list.
    void billToReturn() {
        const QJsonObject batch = m_shop.stripBatch(5);
        QVERIFY(!batch.isEmpty());
        const qint64 batchId = batch.value(QStringLiteral("id")).toInteger();
        const double size = batch.value(QStringLiteral("pack_size")).toDouble();
        const double before = m_shop.stockOf(batchId);
        // Two strips sold for 90.00 in all; stock is counted in base units, so it falls by 2 ×
        // pack_size.
        const QJsonObject sold = m_shop.sell(batch, 2, 90.00);
        const QString invoiceNo = sold.value(QStringLiteral("invoice_no")).toString();
        QVERIFY(!invoiceNo.isEmpty());
        QCOMPARE(m_shop.stockOf(batchId), before - 2 * size);

        QObject owner;
        const core::ApiResult list =
            m_shop.call(m_sales->paginateSales(1, 10, invoiceNo, {}, QStringLiteral("sales"), &owner));
        QVERIFY2(list.success(), qPrintable(list.failureText()));
        const QJsonObject row = findRow(list, "invoice_no", invoiceNo);
        QCOMPARE(row.value(QStringLiteral("invoice_status")).toString(), QStringLiteral("completed"));
        QCOMPARE(row.value(QStringLiteral("net_amount")).toDouble(), 90.0);
        // Not on the pending tab.
        QVERIFY(findRow(m_shop.call(
                            m_sales->paginateSales(1, 10, invoiceNo, {}, QStringLiteral("pending"), &owner)),
                        "invoice_no", invoiceNo)
                    .isEmpty());

        const qint64 saleId = row.value(QStringLiteral("id")).toInteger();
        const core::ApiResult detail = m_shop.call(m_sales->getById(saleId, &owner));
        QVERIFY(detail.success());
        // The detail loads as one form line for the one batch sold; returning 1 of its 2 strips
        // refunds half of 90.00, which is 45.00.
        SalesReturnForm form;
        form.loadInvoice(detail.data.toObject());
        QCOMPARE(form.lines().size(), 1);
        form.setReturnQuantity(0, 1);
        form.status = QStringLiteral("approved");
        form.reason = QStringLiteral("Doctor changed the prescription");
        form.returnDate = kNow.date();
        const core::ApiResult created = m_shop.call(m_returns->create(form.payload(1, nullptr), &owner));
        QVERIFY2(created.success(), qPrintable(created.failureText()));
        const QJsonObject saved = created.data.toObject();
        QCOMPARE(saved.value(QStringLiteral("net_amount")).toDouble(), 45.0);
        QCOMPARE(saved.value(QStringLiteral("items"))
                     .toArray()
                     .first()
                     .toObject()
                     .value(QStringLiteral("total_units"))
                     .toDouble(),
                 size);
        // The approved return puts one strip back into the batch it was sold from.
        QCOMPARE(m_shop.stockOf(batchId), before - size);

        // The return shows in the returns list under its number, and the bill turns
        // partially_returned.
        const core::ApiResult returns = m_shop.call(m_returns->paginateSalesReturns(1, 200, {}, {}, &owner));
        QVERIFY(!findRow(returns, "return_number", saved.value(QStringLiteral("return_number")).toString())
                     .isEmpty());
        const QJsonObject after = m_shop.call(m_sales->getById(saleId, &owner)).data.toObject();
        QCOMPARE(after.value(QStringLiteral("invoice_status")).toString(),
                 QStringLiteral("partially_returned"));

        // Reloaded, the screen lets only the other strip go back.
        form.loadInvoice(after);
        // With one strip already back, only 1 is returnable, and a request for 2 is clamped to 1.
        QCOMPARE(form.lines().at(0).returnable(), 1.0);
        form.setReturnQuantity(0, 2);
        QCOMPARE(form.lines().at(0).returnQuantity, 1.0);

        // Sold items list shows the line.
        const core::ApiResult items = m_shop.call(m_items->paginate(1, 50, invoiceNo, &owner));
        QVERIFY(!findRow(items, "invoice_no", invoiceNo).isEmpty());
    }

    // The server refuses what the screen would not send: too many, twice, more money than was paid.
    void serverRefusesOverReturns_data() {
        QTest::addColumn<double>("firstQuantity");
        QTest::addColumn<double>("secondQuantity");
        QTest::addColumn<double>("secondTotal");
        QTest::addColumn<bool>("secondAccepted");
        // Three strips sold for 100.00, about 33.33 each: 4 is more than sold; after a full return
        // of 3 nothing is left; after 2, one more 2 is refused while 1 at 33.33 is accepted; and 3
        // at 100.01 exceeds the 100.00 paid.
        QTest::newRow("more than sold") << 0.0 << 4.0 << 133.33 << false;
        QTest::newRow("the same items twice") << 3.0 << 3.0 << 100.0 << false;
        QTest::newRow("one more than is left") << 2.0 << 2.0 << 66.67 << false;
        QTest::newRow("what is left") << 2.0 << 1.0 << 33.33 << true;
        QTest::newRow("more money than was paid") << 0.0 << 3.0 << 100.01 << false;
    }
    void serverRefusesOverReturns() {
        QFETCH(double, firstQuantity);
        QFETCH(double, secondQuantity);
        QFETCH(double, secondTotal);
        QFETCH(bool, secondAccepted);
        const QJsonObject batch = m_shop.stripBatch(5);
        QVERIFY(!batch.isEmpty());
        // Three strips for 100.00 after a discount.
        const QJsonObject sale = m_shop.sell(batch, 3, 100.00);
        const qint64 saleId = sale.value(QStringLiteral("id")).toInteger();
        QVERIFY(saleId > 0);
        QObject owner;
        SalesReturnForm form;
        form.loadInvoice(m_shop.call(m_sales->getById(saleId, &owner)).data.toObject());
        // A firstQuantity of 0 skips the first return, so the second stands alone.
        if (firstQuantity > 0) {
            form.setReturnQuantity(0, firstQuantity);
            form.status = QStringLiteral("approved");
            const core::ApiResult first = m_shop.call(m_returns->create(form.payload(1, nullptr), &owner));
            QVERIFY2(first.success(), qPrintable(first.failureText()));
            if (firstQuantity == 3) // a full return of the discounted line refunds what was paid
                QCOMPARE(first.data.toObject().value(QStringLiteral("net_amount")).toDouble(), 100.0);
        }
        // A second return sent as a client would that did not know of the first.
        SalesReturnForm stale;
        // Loaded from the sell response, not the refreshed bill, so this form knows nothing of the
        // first return; its line is then rewritten with the row's quantity, base units (quantity ×
        // pack_size) and total.
        stale.loadInvoice(sale);
        stale.status = QStringLiteral("approved");
        stale.setReturnQuantity(0, 3);
        QJsonObject body = stale.payload(1, nullptr);
        QJsonArray lines = body.value(QStringLiteral("items")).toArray();
        QCOMPARE(lines.size(), 1);
        QJsonObject line = lines.first().toObject();
        line.insert(QStringLiteral("quantity"), secondQuantity);
        line.insert(QStringLiteral("total_base_units"),
                    secondQuantity * batch.value(QStringLiteral("pack_size")).toDouble());
        line.insert(QStringLiteral("total"), secondTotal);
        lines[0] = line;
        body.insert(QStringLiteral("items"), lines);
        // Read before the second return, to prove that a refused return moves no stock.
        const double stockBefore = m_shop.stockOf(batch.value(QStringLiteral("id")).toInteger());
        const core::ApiResult second = m_shop.call(m_returns->create(body, &owner));
        QCOMPARE(second.success(), secondAccepted);
        if (!secondAccepted) {
            // A refusal comes back as a 422 with a message.
            QCOMPARE(second.status, 422);
            QVERIFY(!second.failureText().isEmpty());
            QCOMPARE(m_shop.stockOf(batch.value(QStringLiteral("id")).toInteger()), stockBefore);
        } else {
            const QJsonObject bill = m_shop.call(m_sales->getById(saleId, &owner)).data.toObject();
            // Only the "what is left" row gets here: 2 and then 1 return all 3 strips, so the bill
            // is fully returned and refunded.
            QCOMPARE(bill.value(QStringLiteral("invoice_status")).toString(), QStringLiteral("returned"));
            QCOMPARE(bill.value(QStringLiteral("payment_status")).toString(), QStringLiteral("refunded"));
        }
    }

    // Cancelling an approved return takes its units back out of the batch.
    void editingReturnMovesStock() {
        const QJsonObject batch = m_shop.stripBatch(5);
        const qint64 batchId = batch.value(QStringLiteral("id")).toInteger();
        const double size = batch.value(QStringLiteral("pack_size")).toDouble();
        const QJsonObject sale = m_shop.sell(batch, 2, 50.00);
        const double afterSale = m_shop.stockOf(batchId);
        QObject owner;
        SalesReturnForm form;
        form.loadInvoice(m_shop.call(m_sales->getById(sale.value(QStringLiteral("id")).toInteger(), &owner))
                             .data.toObject());
        // Selecting the line returns its whole sold quantity of 2, as the edit below reads back,
        // so the approved return adds 2 × pack_size.
        form.setSelected(0, true);
        form.status = QStringLiteral("approved");
        const core::ApiResult created = m_shop.call(m_returns->create(form.payload(1, nullptr), &owner));
        QVERIFY(created.success());
        QCOMPARE(m_shop.stockOf(batchId), afterSale + 2 * size);
        const qint64 returnId = created.data.toObject().value(QStringLiteral("id")).toInteger();

        // Edited as the screen does: the bill and the saved return reloaded, the status changed.
        SalesReturnForm edit;
        edit.loadInvoice(m_shop.call(m_sales->getById(sale.value(QStringLiteral("id")).toInteger(), &owner))
                             .data.toObject());
        // The edit form is the bill reloaded with the saved return laid over it, so it starts at
        // the saved quantity of 2.
        edit.applyExistingReturn(m_shop.call(m_returns->getById(returnId, &owner)).data.toObject());
        QCOMPARE(edit.lines().at(0).returnQuantity, 2.0);
        edit.status = QStringLiteral("cancelled");
        const core::ApiResult updated =
            m_shop.call(m_returns->updateReturn(returnId, edit.payload(1, nullptr), &owner));
        QVERIFY2(updated.success(), qPrintable(updated.failureText()));
        // Cancelling takes the 2 strips back out, leaving stock where the sale left it, and the
        // change goes out as exactly one PUT for this return.
        QCOMPARE(m_shop.stockOf(batchId), afterSale);
        QCOMPARE(m_shop.network.to("PUT", QStringLiteral("/sales-returns/%1").arg(returnId)).size(), 1);
    }

    // The PIN is judged by the server; deactivating gives back only the stock the bill still holds.
    void pinAndDeactivation() {
        QObject owner;
        // A wrong PIN fails with the server's own message.
        const core::ApiResult wrong = m_shop.call(m_pins->verifyPosPin(QStringLiteral("9999"), &owner));
        QVERIFY(!wrong.success());
        QCOMPARE(wrong.message, QStringLiteral("Invalid PIN"));
        const core::ApiResult right = m_shop.call(m_pins->verifyPosPin(QStringLiteral("1234"), &owner));
        QVERIFY(right.success());
        // The PIN never comes back from the server.
        QVERIFY(!QString::fromUtf8(right.raw).contains(QStringLiteral("1234")));

        const QJsonObject batch = m_shop.stripBatch(5);
        const qint64 batchId = batch.value(QStringLiteral("id")).toInteger();
        const double size = batch.value(QStringLiteral("pack_size")).toDouble();
        const double before = m_shop.stockOf(batchId);
        // Three strips sold and one returned leaves 2 × pack_size out of the batch.
        const QJsonObject sale = m_shop.sell(batch, 3, 60.00);
        const qint64 saleId = sale.value(QStringLiteral("id")).toInteger();
        SalesReturnForm form;
        form.loadInvoice(m_shop.call(m_sales->getById(saleId, &owner)).data.toObject());
        form.setReturnQuantity(0, 1);
        form.status = QStringLiteral("approved");
        const core::ApiResult created = m_shop.call(m_returns->create(form.payload(1, nullptr), &owner));
        QVERIFY2(created.success(), qPrintable(created.failureText()));
        QCOMPARE(m_shop.stockOf(batchId), before - 2 * size);

        // Deactivation carries the proof of the PIN just verified; without it, or with it used up,
        // the bill stays as it is.
        const QString proof = right.data.toObject().value(QStringLiteral("pin_token")).toString();
        // The pin_token from the accepted PIN is the proof handed to deactivateSale; only its
        // length is checked here.
        QCOMPARE(proof.size(), 64);
        // Removing without the proof is refused with 422 and moves no stock.
        QCOMPARE(m_shop.call(m_sales->remove(saleId, &owner)).status, 422);
        QCOMPARE(m_shop.stockOf(batchId), before - 2 * size);
        QVERIFY(m_shop.call(m_sales->deactivateSale(saleId, proof, &owner)).success());
        // Deactivation gives back only the 2 strips the bill still holds, because the returned one
        // is already back, so stock returns to before.
        QCOMPARE(m_shop.stockOf(batchId), before);
        const QJsonObject bill = m_shop.call(m_sales->getById(saleId, &owner)).data.toObject();
        QCOMPARE(bill.value(QStringLiteral("invoice_status")).toString(), QStringLiteral("cancelled"));
        // Sending the same proof a second time is refused, and the deleted bill then shows on the
        // audit tab filtered by action.
        QCOMPARE(m_shop.call(m_sales->deactivateSale(saleId, proof, &owner)).status, 422);
        const core::ApiResult audit = m_shop.call(
            m_sales->paginateSales(1, 50, {}, {{QStringLiteral("action"), QStringLiteral("deleted")}},
                                   QStringLiteral("audit"), &owner));
        QVERIFY(!findRow(audit, "invoice_no", bill.value(QStringLiteral("invoice_no")).toString()).isEmpty());
    }

    void statsAndDocuments() {
        QObject owner;
        const core::ApiResult stats = m_shop.call(m_sales->getSalesStats({}, &owner));
        QVERIFY(stats.success());
        // Above zero only because earlier tests in this run sold at kNow.
        QVERIFY(stats.data.toObject().value(QStringLiteral("today_sales")).toDouble() > 0);
        const core::ApiResult returns = m_shop.call(m_returns->paginateSalesReturns(1, 1, {}, {}, &owner));
        // Takes the first return from a one-row page, which exists only because earlier tests
        // created returns.
        const qint64 id = returns.list().first().toObject().value(QStringLiteral("id")).toInteger();
        const core::ApiResult pdf = m_shop.call(m_returns->downloadInvoice(id, &owner));
        // The downloaded document must begin with the PDF signature, and the file name in
        // Content-Disposition must carry the SalesReturn_ prefix.
        QVERIFY(downloadedDocument(pdf).startsWith("%PDF-"));
        QVERIFY(pdf.contentDisposition.contains("SalesReturn_"));
    }

private:
    // One shop for all tests, started in initTestCase and stopped in cleanupTestCase.
    sales::docsdemo::Shop m_shop;
    std::unique_ptr<SalesService> m_sales;
    std::unique_ptr<SalesReturnService> m_returns;
    std::unique_ptr<AdminPinService> m_pins;
    std::unique_ptr<SalesItemService> m_items;
};

// Only a core application is created, since these tests use no widgets.
QTEST_GUILESS_MAIN(SalesDocsDemo)
#include "tst_salesdocsdemo.moc"
