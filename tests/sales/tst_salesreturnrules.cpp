/*
 * Checks the sales return rules without a GUI by building sale items and bills as JSON with two
 * helpers. Each return test loads a bill into a SalesReturnForm, selects lines or types
 * quantities, and then checks the per-line quantities, base units and refunds, plus the payload it
 * would send. Other tests cover the tax split in the bill's tax mode and refunds shared across a
 * bill discount. They also cover re-editing a saved return, the sale reader functions, WhatsApp
 * text and links, and the list query controller's search and filter reloads.
 */
#include "sales/salesdocs.h"
#include "sales/salesreturnform.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

using namespace velmo::sales;

namespace {

// Every item is listed with a Strip pack of Tablet base units: product_id is id × 10, mrp is 60,
// and the pack size and GST default to 10 and 12. total_units is added only when it is 0 or more,
// so by default the form must work out base units from sold_unit and pack_size.
QJsonObject item(qint64 id, double quantity, double subtotal, const QString &soldUnit, double packSize = 10,
                 double gst = 12, double totalUnits = -1) {
    QJsonObject o{{QStringLiteral("id"), id},
                  {QStringLiteral("product_id"), id * 10},
                  {QStringLiteral("product_name"), QStringLiteral("Item %1").arg(id)},
                  {QStringLiteral("batch_no"), QStringLiteral("B%1").arg(id)},
                  {QStringLiteral("quantity"), quantity},
                  {QStringLiteral("subtotal"), subtotal},
                  {QStringLiteral("sold_unit"), soldUnit},
                  {QStringLiteral("pack_type"), QStringLiteral("Strip")},
                  {QStringLiteral("base_unit"), QStringLiteral("Tablet")},
                  {QStringLiteral("pack_size"), packSize},
                  {QStringLiteral("gst_percent"), gst},
                  {QStringLiteral("mrp"), 60}};
    if (totalUnits >= 0)
        o.insert(QStringLiteral("total_units"), totalUnits);
    return o;
}

// The bill's id 7 becomes sales_invoice_id in payloads. The bill has no net_amount unless a test
// adds one.
QJsonObject bill(const QJsonArray &items) {
    return QJsonObject{{QStringLiteral("id"), 7},
                       {QStringLiteral("invoice_no"), QStringLiteral("INV-000007")},
                       {QStringLiteral("customer_name"), QStringLiteral("Meena")},
                       {QStringLiteral("customer_phone"), QStringLiteral("9840012345")},
                       {QStringLiteral("subtotal"), 90},
                       {QStringLiteral("discount"), 10},
                       {QStringLiteral("items"), items}};
}

// Reads the first payload line; callers use it only on bills that have one line.
QJsonObject onlyLine(const QJsonObject &payload) {
    return payload.value(QStringLiteral("items")).toArray().first().toObject();
}

} // namespace

class SalesReturnRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What one line sends for a typed quantity: the quantity after the limit, its base units, the refund.
    void returnedLine_data() {
        QTest::addColumn<QJsonObject>("sold");
        QTest::addColumn<double>("typed");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("baseUnits");
        QTest::addColumn<double>("total");

        // 25.00 for 5 tablets is 5.00 each, so 2 back is 10.00, and in the base unit the base
        // units equal the quantity.
        QTest::newRow("5 tablets of a strip, 2 back")
            << item(1, 5, 25.00, QStringLiteral("Tablet")) << 2.0 << 2.0 << 2.0 << 10.00;
        // The lower-case "strip" still counts as the pack: 1 × pack size 10 = 10 tablets, and
        // 90.00 ÷ 2 = 45.00.
        QTest::newRow("2 strips, 1 back is 10 tablets")
            << item(1, 2, 90.00, QStringLiteral("strip")) << 1.0 << 1.0 << 10.0 << 45.00;
        // Typing 5 is cut to the 2 sold, the base units come from the recorded total_units of 20,
        // and the whole 90.00 is refunded.
        QTest::newRow("more than sold is cut to sold, with its recorded units")
            << item(1, 2, 90.00, QStringLiteral("Strip"), 10, 12, 20) << 5.0 << 2.0 << 20.0 << 90.00;
        // 3 strips with a discount: 100.00 paid for what listed at 105.00.
        QTest::newRow("full return of a discounted line refunds what was paid")
            << item(1, 3, 100.00, QStringLiteral("Strip")) << 3.0 << 3.0 << 30.0 << 100.00;
        // 100.00 ÷ 3 = 33.333…, refunded as 33.33.
        QTest::newRow("one of three discounted strips")
            << item(1, 3, 100.00, QStringLiteral("Strip")) << 1.0 << 1.0 << 10.0 << 33.33;
        // A negative quantity is clamped to 0, so the form refuses to build a payload.
        QTest::newRow("negative typed is nothing")
            << item(1, 3, 100.00, QStringLiteral("Strip")) << -1.0 << 0.0 << 0.0 << 0.0;
        QJsonObject partly = item(1, 4, 100.00, QStringLiteral("Tablet"));
        partly.insert(QStringLiteral("returned_quantity"), 3);
        partly.insert(QStringLiteral("returned_amount"), 75.00);
        // 4 sold minus 3 returned leaves 1, so typing 4 returns 1 for 100.00 − 75.00 = 25.00.
        QTest::newRow("sold minus already returned is the limit") << partly << 4.0 << 1.0 << 1.0 << 25.00;
        QJsonObject thirds = item(1, 3, 100.00, QStringLiteral("Tablet"));
        thirds.insert(QStringLiteral("returned_quantity"), 2);
        thirds.insert(QStringLiteral("returned_amount"), 66.66);
        // Two thirds already refunded 66.66, so the last one refunds the remaining 100.00 − 66.66
        // = 33.34, not another 33.33.
        QTest::newRow("the last third refunds the paisa the others left")
            << thirds << 1.0 << 1.0 << 1.0 << 33.34;
    }
    void returnedLine() {
        QFETCH(QJsonObject, sold);
        QFETCH(double, typed);
        QFETCH(double, quantity);
        QFETCH(double, baseUnits);
        QFETCH(double, total);

        SalesReturnForm form;
        form.loadInvoice(bill(QJsonArray{sold}));
        form.setReturnQuantity(0, typed);
        QCOMPARE(form.lines().at(0).returnQuantity, quantity);
        QCOMPARE(form.lines().at(0).returnTotalUnits, baseUnits);
        QCOMPARE(form.totalReturnAmount(), total);

        QString error;
        // With one line, the payload's total and net_amount equal that line's total, and the line
        // points back to sold item 1.
        const QJsonObject payload = form.payload(3, &error);
        if (quantity <= 0) {
            QVERIFY(payload.isEmpty());
            QCOMPARE(error, QStringLiteral("Please select at least one item to return"));
            return;
        }
        const QJsonObject line = onlyLine(payload);
        QCOMPARE(line.value(QStringLiteral("quantity")).toDouble(), quantity);
        QCOMPARE(line.value(QStringLiteral("total_base_units")).toDouble(), baseUnits);
        QCOMPARE(line.value(QStringLiteral("total")).toDouble(), total);
        QCOMPARE(line.value(QStringLiteral("sales_invoice_item_id")).toInteger(), 1);
        QCOMPARE(payload.value(QStringLiteral("total")).toDouble(), total);
        QCOMPARE(payload.value(QStringLiteral("net_amount")).toDouble(), total);
    }

    // The tax is taken out of the refund by the one tax rule, in the bill's own tax mode: CGST and
    // SGST on an intra-state bill, IGST on an inter-state one; the parts add up to the refund.
    void taxSplit_data() {
        QTest::addColumn<double>("gst");
        QTest::addColumn<bool>("inter");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("taxable");
        QTest::addColumn<double>("half");
        QTest::addColumn<double>("igst");
        // 112.00 ÷ 1.12 = 100.00 taxable, and the 12.00 tax is split into 6.00 CGST and 6.00 SGST
        // or taken as 12.00 IGST.
        QTest::newRow("12 % of 112.00, intra") << 12.0 << false << 112.00 << 100.00 << 6.00 << 0.0;
        QTest::newRow("12 % of 112.00, inter") << 12.0 << true << 112.00 << 100.00 << 0.0 << 12.00;
        QTest::newRow("5 % of 10.00, intra: the taxable value takes the odd paisa")
            << 5.0 << false << 10.00 << 9.52 << 0.24 << 0.0;
        QTest::newRow("5 % of 10.00, inter") << 5.0 << true << 10.00 << 9.52 << 0.0 << 0.48;
        QTest::newRow("no GST") << 0.0 << false << 47.50 << 47.50 << 0.0 << 0.0;
        // 28.25 taxable + 5.08 tax = 33.33; halves of 2.54 each add back to 5.08.
        QTest::newRow("18 % of 33.33, intra") << 18.0 << false << 33.33 << 28.25 << 2.54 << 0.0;
        QTest::newRow("18 % of 33.33, inter") << 18.0 << true << 33.33 << 28.25 << 0.0 << 5.08;
    }
    void taxSplit() {
        QFETCH(double, gst);
        QFETCH(bool, inter);
        QFETCH(double, paid);
        QFETCH(double, taxable);
        QFETCH(double, half);
        QFETCH(double, igst);
        SalesReturnForm form;
        QJsonObject sale = bill(QJsonArray{item(1, 1, paid, QStringLiteral("Strip"), 10, gst)});
        // Any nonzero igst_amount on the bill puts it in inter-state mode; the 1.0 is only that
        // marker.
        sale.insert(QStringLiteral("igst_amount"), inter ? 1.0 : 0.0);
        form.loadInvoice(sale);
        // Selecting the single line returns its full quantity of 1, so the refund equals what was
        // paid.
        form.setSelected(0, true);
        const QJsonObject payload = form.payload(3, nullptr);
        const QJsonObject line = onlyLine(payload);
        QCOMPARE(line.value(QStringLiteral("taxable_amount")).toDouble(), taxable);
        QCOMPARE(line.value(QStringLiteral("igst_amount")).toDouble(), igst);
        QCOMPARE(line.value(QStringLiteral("cgst_amount")).toDouble(), half);
        QCOMPARE(line.value(QStringLiteral("sgst_amount")).toDouble(), half);
        QCOMPARE(payload.value(QStringLiteral("taxable_amount")).toDouble(), taxable);
        QCOMPARE(payload.value(QStringLiteral("igst_amount")).toDouble(), igst);
        QCOMPARE(payload.value(QStringLiteral("cgst_amount")).toDouble(), half);
        QCOMPARE(payload.value(QStringLiteral("sgst_amount")).toDouble(), half);
        // Compared in whole paise, so the sum of the parts must match the paid amount exactly,
        // with no floating-point slack.
        QCOMPARE(qRound64(taxable * 100) + 2 * qRound64(half * 100) + qRound64(igst * 100),
                 qRound64(paid * 100));
    }

    // The bill discount, the round-off and the loyalty deduction come off the refunds: each line
    // refunds its share of what was paid, and two parts of a line add up to that share.
    void refundsShareWhatWasPaid() {
        // Lines of 60.00 and 40.00; 10.00 bill discount and 5.00 of loyalty: 85.00 paid.
        QJsonObject sale = bill(QJsonArray{item(1, 2, 60.00, QStringLiteral("Strip"), 10, 12, 20),
                                           item(2, 4, 40.00, QStringLiteral("Tablet"), 10, 5, 4)});
        // 85.00 is shared in proportion to line subtotals that add to 100.00: 60.00 × 0.85 = 51.00
        // and 40.00 × 0.85 = 34.00. The bill's own subtotal of 90 is not the divisor.
        sale.insert(QStringLiteral("net_amount"), 85.00);
        SalesReturnForm form;
        form.loadInvoice(sale);
        QCOMPARE(form.lines().at(0).paidShare, 51.00);
        QCOMPARE(form.lines().at(1).paidShare, 34.00);
        form.setReturnQuantity(1, 3); // 3 of 4 tablets
        // 34.00 × 3 ÷ 4 = 25.50.
        QCOMPARE(form.totalReturnAmount(), 25.50);

        // The rest of the tablets, returned later, refunds exactly what is left.
        QJsonObject second = sale;
        QJsonArray items = sale.value(QStringLiteral("items")).toArray();
        QJsonObject tablets = items.at(1).toObject();
        tablets.insert(QStringLiteral("returned_quantity"), 3);
        tablets.insert(QStringLiteral("returned_units"), 3);
        tablets.insert(QStringLiteral("returned_amount"), 25.50);
        items.replace(1, tablets);
        second.insert(QStringLiteral("items"), items);
        SalesReturnForm rest;
        rest.loadInvoice(second);
        rest.setSelected(1, true);
        // The last tablet refunds 34.00 − 25.50 = 8.50, and the untouched strip line adds its full
        // 51.00.
        QCOMPARE(rest.totalReturnAmount(), 8.50);
        rest.setSelected(0, true);
        QCOMPARE(rest.totalReturnAmount(), 59.50);
    }

    void selectingAndSelectAll() {
        SalesReturnForm form;
        QJsonObject done = item(3, 2, 20, QStringLiteral("Tablet"));
        done.insert(QStringLiteral("returned_quantity"), 2);
        form.loadInvoice(bill(QJsonArray{item(1, 2, 90, QStringLiteral("Strip")),
                                         item(2, 5, 25, QStringLiteral("Tablet")), done}));
        form.setSelected(1, true);
        // Selecting a line fills in everything still returnable, here all 5.
        QCOMPARE(form.lines().at(1).returnQuantity, 5.0);
        QCOMPARE(form.selectedCount(), 1);
        form.setSelected(1, false);
        // Clearing the selection also zeroes the quantity and the base units.
        QCOMPARE(form.lines().at(1).returnQuantity, 0.0);
        QCOMPARE(form.lines().at(1).returnTotalUnits, 0.0);

        // Everything that is left, and nothing of a line already fully returned.
        form.toggleSelectAll();
        QCOMPARE(form.selectedCount(), 2);
        QCOMPARE(form.totalReturnAmount(), 115.00);
        QVERIFY(!form.lines().at(2).selected);
        form.setSelected(0, true);
        form.setSelected(1, true);
        form.toggleSelectAll(); // not all selected (the returned one is not): selects again
        QCOMPARE(form.selectedCount(), 2);
    }

    void refusedWithoutBillOrLines() {
        SalesReturnForm empty;
        QString error;
        QVERIFY(empty.payload(3, &error).isEmpty());
        // Without a loaded bill, the payload is empty and the error says so.
        QCOMPARE(error, QStringLiteral("No invoice loaded"));

        SalesReturnForm form;
        QJsonObject done = item(1, 2, 20, QStringLiteral("Tablet"));
        done.insert(QStringLiteral("returned_quantity"), 2);
        form.loadInvoice(bill(QJsonArray{done}));
        // A second return of items already returned: nothing can be selected, nothing is sent.
        form.setSelected(0, true);
        form.setReturnQuantity(0, 1);
        // Neither selecting nor typing a quantity moves a fully returned line above 0.
        QCOMPARE(form.lines().at(0).returnQuantity, 0.0);
        QVERIFY(form.payload(3, &error).isEmpty());
        QCOMPARE(error, QStringLiteral("Please select at least one item to return"));
    }

    void headerOfPayload() {
        SalesReturnForm form;
        form.loadInvoice(bill(QJsonArray{item(1, 2, 90, QStringLiteral("Strip"))}));
        form.reason = QStringLiteral("Wrong strength");
        form.returnDate = QDate(2026, 12, 15);
        form.status = QStringLiteral("approved");
        form.setSelected(0, true);
        const QJsonObject p = form.payload(3, nullptr);
        QCOMPARE(p.value(QStringLiteral("sales_invoice_id")).toInteger(), 7);
        QCOMPARE(p.value(QStringLiteral("phone")).toString(), QStringLiteral("9840012345"));
        // The return date is sent as yyyy-MM-dd, and company_id is the argument given to payload.
        QCOMPARE(p.value(QStringLiteral("return_date")).toString(), QStringLiteral("2026-12-15"));
        QCOMPARE(p.value(QStringLiteral("status")).toString(), QStringLiteral("approved"));
        QCOMPARE(p.value(QStringLiteral("company_id")).toInteger(), 3);
        QCOMPARE(onlyLine(p).value(QStringLiteral("sold_unit")).toString(), QStringLiteral("Strip"));
        // mrp_per_unit is 45.0, the subtotal of 90 divided by the quantity of 2, not the item's
        // mrp of 60.
        QCOMPARE(onlyLine(p).value(QStringLiteral("mrp_per_unit")).toDouble(), 45.0);
        // The gross total is 100.0, the bill subtotal of 90 plus its discount of 10.
        QCOMPARE(form.grossTotal(), 100.0);
    }

    // Editing a return: its own quantities count as returnable again, and it comes back selected.
    void editingKeepsOwnQuantities() {
        SalesReturnForm form;
        QJsonObject sold = item(1, 4, 100, QStringLiteral("Tablet"));
        sold.insert(QStringLiteral("returned_quantity"), 3);
        sold.insert(QStringLiteral("returned_amount"), 75);
        form.loadInvoice(bill(QJsonArray{sold, item(2, 1, 10, QStringLiteral("Tablet"))}));
        const QJsonObject saved{
            {QStringLiteral("reason"), QStringLiteral("Expired")},
            {QStringLiteral("return_date"), QStringLiteral("14-12-2026")},
            {QStringLiteral("status"), QStringLiteral("draft")},
            {QStringLiteral("items"), QJsonArray{QJsonObject{{QStringLiteral("sales_invoice_item_id"), 1},
                                                             {QStringLiteral("quantity"), 2},
                                                             {QStringLiteral("total_units"), 2},
                                                             {QStringLiteral("total"), 50}}}}};
        form.applyExistingReturn(saved);
        QCOMPARE(form.returnDate, QDate(2026, 12, 14));
        QCOMPARE(form.reason, QStringLiteral("Expired"));
        QVERIFY(form.lines().at(0).selected);
        QCOMPARE(form.lines().at(0).returnQuantity, 2.0);
        // 4 sold − 3 returned + this return's own 2 = 3 returnable.
        QCOMPARE(form.lines().at(0).returnable(), 3.0);
        form.setReturnQuantity(0, 9);
        // Typing 9 is cut to the 3 returnable.
        QCOMPARE(form.lines().at(0).returnQuantity, 3.0);
        QCOMPARE(form.totalReturnAmount(), 75.0); // 100 paid, 25 refunded by another return
        // The second line is not part of the saved return, so it stays unselected.
        QVERIFY(!form.lines().at(1).selected);
    }

    void saleReaders() {
        QCOMPARE(
            saleCustomerName(QJsonObject{
                {QStringLiteral("customer"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Ravi")}}}}),
            QStringLiteral("Ravi"));
        // With no customer field, the name is empty.
        QVERIFY(saleCustomerName(QJsonObject{}).isEmpty());
        QCOMPARE(
            saleItemAmount(QJsonObject{{QStringLiteral("price"), 12.5}, {QStringLiteral("quantity"), 3}}),
            37.5);
        QCOMPARE(saleItemUnitPrice(QJsonObject{{QStringLiteral("final_price"), QStringLiteral("4.50")}}),
                 4.5);
        QCOMPARE(saleRemainingDue(
                     QJsonObject{{QStringLiteral("net_amount"), 100}, {QStringLiteral("paid_amount"), 40}}),
                 60.0);
        // With no paid_amount, the remaining due reads 0.0, not the net of 100.
        QCOMPARE(saleRemainingDue(QJsonObject{{QStringLiteral("net_amount"), 100}}), 0.0);
        QVERIFY(!canReturnSale(QJsonObject{{QStringLiteral("invoice_status"), QStringLiteral("returned")}}));
        // The capitalised "Cancelled" is also refused, while a partial return still allows another
        // return.
        QVERIFY(!canReturnSale(QJsonObject{{QStringLiteral("invoice_status"), QStringLiteral("Cancelled")}}));
        QVERIFY(canReturnSale(
            QJsonObject{{QStringLiteral("invoice_status"), QStringLiteral("partially_returned")}}));
        QCOMPARE(whatsappInvoiceText(QStringLiteral("Meena"), QStringLiteral("INV-7"), 120),
                 QStringLiteral(
                     "Hello Meena,\nHere is your invoice #INV-7 for 120.00.\nThank you for choosing us!"));
        // Everything but digits is dropped from the phone number, and the text is percent-encoded
        // with a space as %20.
        QCOMPARE(whatsappShareUrl(QStringLiteral("https://wa.me"), QStringLiteral("+91 98400-12345"),
                                  QStringLiteral("a b")),
                 QStringLiteral("https://wa.me/919840012345?text=a%20b"));
    }

    // Text searches wait for a pause, need 4 characters and go only when changed; filters go at once.
    void listQuery() {
        velmo::widgets::ListQueryController q(
            salesListQueryOptions({QStringLiteral("invoice_no"), QStringLiteral("customer_name")}));
        QSignalSpy reloads(&q, &velmo::widgets::ListQueryController::reloadRequested);
        q.applyFilter(QStringLiteral("INV"), QStringLiteral("invoice_no"));
        // A text search only starts the debounce timer; flush fires it at once.
        QVERIFY(q.debounceTimer()->isActive());
        q.flush();
        QCOMPARE(reloads.size(), 0); // 3 characters: not searched
        q.applyFilter(QStringLiteral("INV-0"), QStringLiteral("invoice_no"));
        q.flush();
        QCOMPARE(reloads.size(), 1);
        QCOMPARE(q.query().search, QStringLiteral("INV-0"));
        q.flush();
        QCOMPARE(reloads.size(), 1); // unchanged
        // Clearing the search reloads even though the empty text is under 4 characters.
        q.applyFilter(QString(), QStringLiteral("invoice_no"));
        q.flush();
        QCOMPARE(reloads.size(), 2);
        QVERIFY(q.query().search.isEmpty());

        // A non-text filter reloads immediately, with no flush.
        q.applyFilter(QStringLiteral("paid"), QStringLiteral("payment_status"));
        QCOMPARE(reloads.size(), 3);
        QCOMPARE(q.lastChange(), velmo::widgets::ListQueryController::Change::Filters); // statistics too
        // A new tab clears the filters and the search in one reload.
        q.setFixedParam(QStringLiteral("tab"), QStringLiteral("audit"), true);
        QCOMPARE(reloads.size(), 4);
        QVERIFY(q.query().filters.isEmpty());
        QCOMPARE(q.query().extra.value(QStringLiteral("tab")).toString(), QStringLiteral("audit"));
        // An empty "all" filter leaves the fixed tab parameter in place.
        q.applyFilter(QString(), QStringLiteral("all"));
        QCOMPARE(q.query().extra.value(QStringLiteral("tab")).toString(), QStringLiteral("audit"));
    }
};

// QTEST_GUILESS_MAIN gives a core application with no widgets, which these tests do not need.
QTEST_GUILESS_MAIN(SalesReturnRules)
#include "tst_salesreturnrules.moc"
