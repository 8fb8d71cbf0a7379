// A customer's credit: the receipt's sharing over the open bills, the credit gauge and the receipt
// types as table rows; then against the demo server three credit bills for a trade party, a receipt
// covering two and a half of them typed into the receipt dialog from the ledger statement, and the
// bills, the statement's running balance and the customer's outstanding agreeing with it to the
// paisa; a receipt sent twice makes one; bad receipts are refused with clear words and post nothing.

#include "../sales/posdemo.h"
#include "core/api/apiclient.h"
#include "core/i18n/languageservice.h"
#include "core/moneytext.h"
#include "core/views/keyrouting.h"
#include "core/views/router.h"
#include "core/views/theme.h"
#include "core/widgets/jsonrowmodel.h"
#include "core/widgets/views/resourcescreens.h"
#include "customers/customerfields.h"
#include "customers/customerledgerservice.h"
#include "customers/customerservice.h"
#include "customers/receiptallocation.h"
#include "customers/views/creditpanel.h"
#include "customers/views/customerledgerview.h"
#include "customers/views/receiptdialog.h"
#include "modelcheck.h"
#include "sales/billingcalculatorservice.h"
#include "uidriver.h"

#include <QFile>
#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

using namespace velmo;
using namespace velmo::customers;
using test::resultOf;
using velmo::test::press;
using velmo::test::typeText;

namespace {

// A fixed moment handed to the demo counter when it starts in initTestCase, together with the
// owner role.
const QDateTime kNow(QDate(2026, 12, 15), QTime(11, 0));

// Builds pending invoice records in the order given, numbered from 1. For example, {{100, d1},
// {200, d2}} gives ids 1 and 2, numbers INV1 and INV2, and net amount equal to balance on each.
// Callers pass dates that rise with the index, so the first entry is the oldest bill.
QJsonArray invoices(const QList<QPair<double, QString>> &bills) {
    QJsonArray list;
    // The id is pre-incremented, so the first invoice is 1, and its invoice number uses the same
    // value.
    int id = 0;
    for (const auto &[balance, date] : bills)
        list.append(QJsonObject{{QStringLiteral("id"), ++id},
                                {QStringLiteral("invoice_no"), QStringLiteral("INV%1").arg(id)},
                                {QStringLiteral("invoice_date"), date},
                                {QStringLiteral("net_amount"), balance},
                                {QStringLiteral("balance_amount"), balance},
                                {QStringLiteral("status"), QStringLiteral("pending")}});
    return list;
}

// Collects each bill's allocation, in paise, in the bills' own order, so a whole sharing can be
// compared with one expected list.
QList<qint64> shares(const QVector<OpenBill> &bills) {
    QList<qint64> out;
    for (const OpenBill &bill : bills)
        out << bill.allocation;
    return out;
}

} // namespace

// Tests the receipt helpers on made-up bills first, then runs end-to-end tests against the demo
// counter that build on one another. creditSalesRaiseTheBalance fills m_party and m_billIds, and
// every later test reads them. QtTest runs private slots in the order they are declared, so moving
// that slot below its readers leaves them with an empty party and no bills.
class TestCustomerCredit : public QObject {
    Q_OBJECT

    sales::counterdemo::DemoCounter m_shop;
    // Owned here and installed as the process-wide language instance in initTestCase.
    // cleanupTestCase clears that instance before this object is destroyed with the test.
    std::unique_ptr<core::LanguageService> m_language;
    // Empty until creditSalesRaiseTheBalance stores the saved record; every helper below reads its
    // "id".
    QJsonObject m_party; // the trade party of the end-to-end tests
    // The three credit bills in the order they were made. Index 2 is the bill left part-paid,
    // which the idempotency and bad-receipt tests keep using.
    QList<qint64> m_billIds;

    core::ApiResult call(core::ApiRequest *request) { return resultOf(request); }

    // Fetches the party afresh on every call, so it reflects receipts posted since the last read.
    // The stack owner only has to outlive resultOf, which hands back the finished result.
    QJsonObject customerRecord() {
        QObject owner;
        CustomerService service(m_shop.api.get(), m_shop.auth.get());
        return resultOf(service.getById(m_party.value(QStringLiteral("id")).toInteger(), &owner))
            .data.toObject();
    }

    // The party's invoices as the server lists them now, read anew on each call so balances after
    // a receipt are seen.
    QJsonArray partyBills() {
        QObject owner;
        CustomerService service(m_shop.api.get(), m_shop.auth.get());
        return resultOf(service.getCustomerInvoices(m_party.value(QStringLiteral("id")).toInteger(), &owner))
            .list();
    }

    // Converts the server's rupee balance to paise with qRound64(x * 100), so 500.50 becomes 50050
    // and float noise cannot break exact comparisons. It returns -1 when the id is not among the
    // party's bills.
    qint64 balanceOf(qint64 billId) {
        for (const QJsonValue &v : partyBills())
            if (v.toObject().value(QStringLiteral("id")).toInteger() == billId)
                return qRound64(v.toObject().value(QStringLiteral("balance_amount")).toDouble() * 100);
        return -1;
    }

    // Counts the party's receipts through /receipts, filtered by customer_id. Tests compare this
    // count before and after to prove one receipt was made, or none.
    int receiptCount() {
        QObject owner;
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("customer_id"),
                           QString::number(m_party.value(QStringLiteral("id")).toInteger()));
        return int(resultOf(m_shop.api->get(QStringLiteral("/receipts"), query, &owner)).list().size());
    }

    // Reads the "ledgers" array of the party's statement. Tests treat its last entry as the newest
    // line, whose running_balance is what the party owes after it.
    QJsonArray statementLines() {
        QObject owner;
        CustomerLedgerService ledger(m_shop.api.get());
        return resultOf(ledger.getStatement(m_party.value(QStringLiteral("id")).toInteger(), &owner))
            .data.toObject()
            .value(QStringLiteral("ledgers"))
            .toArray();
    }

    // A bill of one pack of `batch` for the trade party, all of it on credit, through the counter's route.
    qint64 creditSale(const QJsonObject &batch) {
        // Builds the sale line from the batch record. The line then takes the batch's own id as
        // its stock batch, sells in the pack unit, and sets quantity to one.
        sales::SaleLine line = sales::SaleLine::fromJson(batch);
        line.stock_batch_id = line.id;
        line.selected_unit = line.pack_type;
        line.quantity = 1;
        QList<sales::SaleLine> lines{line};
        // The totals come from the counter's billing calculator: the table subtotal of the one
        // line first, then the payment summary derived from it. The body's figures are therefore
        // the calculator's figures.
        const sales::PaymentSummary totals = sales::BillingCalculatorService::finalizePOSPaymentSummary(
            sales::BillingCalculatorService::calculatePOSTableSubtotal(lines));
        // Copies the line's price, unit, base units and subtotal into the item under the names the
        // sale body carries.
        QJsonObject item = lines.first().toJson();
        item.insert(QStringLiteral("sale_price"), lines.first().final_price);
        item.insert(QStringLiteral("sold_unit"), lines.first().selected_unit);
        item.insert(QStringLiteral("total_base_units"), lines.first().total_units);
        item.insert(QStringLiteral("total"), lines.first().subtotal);
        // A completed GST bill, inclusive of tax, paid by credit. Amount paid is 0 and amount due
        // equals the net amount, so the whole bill stays owing on the party. That is what
        // creditSalesRaiseTheBalance then finds in the outstanding balance.
        const QJsonObject body{{QStringLiteral("invoice_type"), QStringLiteral("gst")},
                               {QStringLiteral("invoice_status"), QStringLiteral("completed")},
                               {QStringLiteral("order_status"), QStringLiteral("completed")},
                               {QStringLiteral("tax_type"), QStringLiteral("inclusive")},
                               {QStringLiteral("subtotal"), totals.subtotal},
                               {QStringLiteral("round_off"), totals.round_off},
                               {QStringLiteral("taxable_amount"), totals.taxable_amount},
                               {QStringLiteral("cgst_amount"), totals.cgst_amount},
                               {QStringLiteral("sgst_amount"), totals.sgst_amount},
                               {QStringLiteral("net_amount"), totals.total_amount},
                               {QStringLiteral("customer_id"), m_party.value(QStringLiteral("id"))},
                               {QStringLiteral("customer_type"), QStringLiteral("wholesale")},
                               {QStringLiteral("customer_name"), m_party.value(QStringLiteral("name"))},
                               {QStringLiteral("payment_mode"), QStringLiteral("credit")},
                               {QStringLiteral("payment_status"), QStringLiteral("unpaid")},
                               {QStringLiteral("amount_paid"), 0},
                               {QStringLiteral("amount_due"), totals.total_amount},
                               {QStringLiteral("items"), QJsonArray{item}}};
        QObject owner;
        const core::ApiResult saved = resultOf(m_shop.api->post(QStringLiteral("/pos/sales"), body, &owner));
        // A refusal is only logged. The returned id is then 0, because toInteger on a missing
        // value gives 0, and the caller's id > 0 check fails the test.
        if (!saved.success())
            qWarning() << "credit sale refused:" << saved.failureText();
        return saved.data.toObject().value(QStringLiteral("id")).toInteger();
    }

private Q_SLOTS:
    void initTestCase() {
        // Registers ApiResult with Qt's meta-type system, which queued signal connections and
        // QVariant carrying it require.
        qRegisterMetaType<core::ApiResult>();
        core::theme::apply(*qApp);
        core::installKeyRouting();
        // Adds the bundled Tamil fonts to the application so Tamil text has a face to render with
        // when the language is switched.
        for (const char *font : {"NotoSansTamil-Regular.ttf", "NotoSansTamil-Bold.ttf"})
            QFontDatabase::addApplicationFont(QStringLiteral(VELMO_PROJECT_DIR "/assets/fonts/") +
                                              QString::fromLatin1(font));
        m_language = std::make_unique<core::LanguageService>(nullptr);
        // Loads the English and Tamil tables from the assets folder. A missing file fails setup at
        // once. A file that does not parse as JSON gives an empty object, since
        // QJsonDocument::fromJson then yields a null document.
        for (const char *code : {"en", "ta"}) {
            QFile file(QStringLiteral(VELMO_PROJECT_DIR "/assets/i18n/") + QLatin1String(code) +
                       QStringLiteral(".json"));
            QVERIFY(file.open(QIODevice::ReadOnly));
            m_language->setTable(QLatin1String(code), QJsonDocument::fromJson(file.readAll()).object());
        }
        core::LanguageService::setInstance(m_language.get());
        // English is chosen so the messages compared word for word later, such as "Please enter a
        // valid amount", match.
        m_language->setLanguage(QStringLiteral("en"));
        // An empty string from start means the demo counter is up. Any other text is the reason it
        // failed, printed with the failure.
        const QString error = m_shop.start(kNow, QStringLiteral("owner"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // The language instance is cleared before the counter stops, so nothing can reach the service
    // through the global after teardown begins.
    void cleanupTestCase() {
        core::LanguageService::setInstance(nullptr);
        m_shop.stop();
    }

    // Balances are rupees, oldest first. The total is text as a user would type it. Expected is
    // paise per bill, and left is the paise no bill took. In the first row, 1000.00 plus 500.50
    // uses 1500.50, and the remaining 100.00 goes to the 200.01 bill as 10000, leaving 0.
    void fifo_data() {
        QTest::addColumn<QList<double>>("balances");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::addColumn<qint64>("left");
        QTest::newRow("two and a half bills") << QList<double>{1000.00, 500.50, 200.01} << "1600.50"
                                              << QList<qint64>{100000, 50050, 10000} << qint64(0);
        // 350.25 minus the 300 owed leaves 5025 paise unallocated. The bills take exactly their
        // balances and no more.
        QTest::newRow("surplus stays unallocated")
            << QList<double>{100, 200} << "350.25" << QList<qint64>{10000, 20000} << qint64(5025);
        QTest::newRow("total 0") << QList<double>{100, 200} << "0" << QList<qint64>{0, 0} << qint64(0);
        // A negative total shares nothing and reports 0 unallocated, not -500. The final check in
        // fifo clamps the total at zero for the same reason.
        QTest::newRow("negative total") << QList<double>{100} << "-5" << QList<qint64>{0} << qint64(0);
        // Five paise go wholly to the oldest bill and none to the next.
        QTest::newRow("less than the oldest")
            << QList<double>{100.10, 200.20} << "0.05" << QList<qint64>{5, 0} << qint64(0);
        // 0.1 + 0.2 + 0.3 is not exactly 0.6 in doubles, but each converted to paise is 10, 20 and
        // 30. These sum exactly to the 60 paise of "0.6", so nothing is left over or short.
        QTest::newRow("to the paisa")
            << QList<double>{0.1, 0.2, 0.3} << "0.6" << QList<qint64>{10, 20, 30} << qint64(0);
    }

    // Dates are spaced a day apart in list order, so the first balance is the oldest. The list is
    // then reversed to newest first. The expected shares still name the oldest first, so openBills
    // must order by date and not by position.
    void fifo() {
        QFETCH(QList<double>, balances);
        QFETCH(QString, total);
        QFETCH(QList<qint64>, expected);
        QFETCH(qint64, left);
        QList<QPair<double, QString>> bills;
        for (qsizetype i = 0; i < balances.size(); ++i)
            bills.append({balances.at(i), QDate(2026, 12, 1).addDays(int(i)).toString(Qt::ISODate)});
        // Listed newest first, as the server does: the sharing still starts at the oldest.
        QJsonArray listed;
        const QJsonArray oldestFirst = invoices(bills);
        for (qsizetype i = oldestFirst.size() - 1; i >= 0; --i)
            listed.append(oldestFirst.at(i));
        QVector<OpenBill> open = openBills(listed);
        const qint64 paise = paiseOf(total);
        allocateFifo(open, paise);
        QCOMPARE(shares(open), expected);
        QCOMPARE(unallocated(open, paise), left);
        // Conservation check. For a positive total, the allocated and unallocated paise add up to
        // the total whenever the bills can absorb it. For a zero or negative total, nothing is
        // allocated, so both sides are 0.
        QCOMPARE(allocated(open) + unallocated(open, std::max<qint64>(0, paise)),
                 std::max<qint64>(allocated(open), paise));
    }

    // Each row is one invoice record, whether it should be offered as an open bill, and its open
    // amount in paise. The rows show that a missing balance falls back to the net amount and that
    // a balance given as text is parsed. They also show that a paid bill with 0 left is dropped,
    // an overdue bill is offered, and a cancelled one is dropped even with a net amount.
    void openBillRules_data() {
        QTest::addColumn<QJsonObject>("invoice");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<qint64>("open");
        QTest::newRow("without a balance: up to its net amount")
            << QJsonObject{{QStringLiteral("status"), QStringLiteral("pending")},
                           {QStringLiteral("net_amount"), 450.75}}
            << true << qint64(45075);
        QTest::newRow("balance as text")
            << QJsonObject{{QStringLiteral("status"), QStringLiteral("partial")},
                           {QStringLiteral("net_amount"), 500},
                           {QStringLiteral("balance_amount"), QStringLiteral("120.40")}}
            << true << qint64(12040);
        QTest::newRow("paid: no balance left")
            << QJsonObject{{QStringLiteral("status"), QStringLiteral("paid")},
                           {QStringLiteral("net_amount"), 500},
                           {QStringLiteral("balance_amount"), 0}}
            << false << qint64(0);
        QTest::newRow("overdue") << QJsonObject{{QStringLiteral("status"), QStringLiteral("overdue")},
                                                {QStringLiteral("net_amount"), 80},
                                                {QStringLiteral("balance_amount"), 80}}
                                 << true << qint64(8000);
        QTest::newRow("cancelled") << QJsonObject{{QStringLiteral("status"), QStringLiteral("cancelled")},
                                                  {QStringLiteral("net_amount"), 80}}
                                   << false << qint64(0);
    }

    void openBillRules() {
        QFETCH(QJsonObject, invoice);
        QFETCH(bool, offered);
        // The data rows leave out the id, so every row gets the same one before conversion.
        invoice.insert(QStringLiteral("id"), 9);
        const QVector<OpenBill> bills = openBills(QJsonArray{invoice});
        QCOMPARE(!bills.isEmpty(), offered);
        // The open amount is checked only when a bill is offered, since first() on an empty vector
        // is not allowed.
        if (offered)
            QTEST(bills.first().open, "open");
    }

    // The rows fix the gauge's rules. The percent is outstanding over limit, rounded half up (69.5
    // gives 70) and held between 0 and 100. A zero limit or an advance gives 0. By these rows, 69
    // and below is success, 70 to 89 is warning, and 90 and up is danger.
    void gauge_data() {
        QTest::addColumn<double>("outstanding");
        QTest::addColumn<double>("limit");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("tone");
        QTest::newRow("no limit") << 500.0 << 0.0 << 0 << "success";
        QTest::newRow("half") << 50.0 << 100.0 << 50 << "success";
        QTest::newRow("69.4 rounds down") << 69.4 << 100.0 << 69 << "success";
        QTest::newRow("69.5 rounds up to amber") << 69.5 << 100.0 << 70 << "warning";
        QTest::newRow("89.4 amber") << 89.4 << 100.0 << 89 << "warning";
        QTest::newRow("90 red") << 900.0 << 1000.0 << 90 << "danger";
        QTest::newRow("over the limit: capped") << 2500.0 << 1000.0 << 100 << "danger";
        QTest::newRow("an advance") << -300.0 << 1000.0 << 0 << "success";
    }

    void gauge() {
        QFETCH(double, outstanding);
        QFETCH(double, limit);
        QFETCH(int, percent);
        QCOMPARE(creditUsedPercent(outstanding, limit), percent);
        // The tone is taken from the expected percent, not the computed one, so a rounding error
        // and a threshold error show up as separate failures.
        QTEST(creditGaugeTone(percent), "tone");
    }

    // An empty customer type gets the retail list. "Wholesale" with a capital letter gets the
    // trade list, which adds cheque, pdc and tds to the retail types.
    void receiptTypes_data() {
        QTest::addColumn<QString>("customerType");
        QTest::addColumn<QStringList>("types");
        QTest::newRow("retail") << "retail" << QStringList{"cash", "upi",        "neft",   "rtgs",
                                                           "imps", "adjustment", "advance"};
        QTest::newRow("unknown is retail")
            << "" << QStringList{"cash", "upi", "neft", "rtgs", "imps", "adjustment", "advance"};
        QTest::newRow("wholesale") << "Wholesale"
                                   << QStringList{"cash", "cheque", "pdc",        "upi",     "neft",
                                                  "rtgs", "imps",   "adjustment", "advance", "tds"};
    }

    void receiptTypes() {
        QFETCH(QString, customerType);
        QTEST(receiptTypesFor(customerType), "types");
        // These allocation-mode checks do not depend on the row, so they run again with every row.
        // Cheque and post-dated cheque receipts are shared by hand, and UPI by oldest-first
        // sharing.
        QCOMPARE(allocationModeFor(QStringLiteral("pdc")), QStringLiteral("manual"));
        QCOMPARE(allocationModeFor(QStringLiteral("cheque")), QStringLiteral("manual"));
        QCOMPARE(allocationModeFor(QStringLiteral("upi")), QStringLiteral("fifo"));
    }

    // Allocations are paise over two bills of 100 and 200 rupees, that is 10000 and 20000 paise.
    // 10001 is one paisa over the first bill. 10000 + 10000 is 20000 paise against a 150-rupee
    // receipt of 15000. An empty problem means the receipt is accepted, surplus included.
    void receiptProblems_data() {
        QTest::addColumn<QString>("total");
        QTest::addColumn<QList<qint64>>("allocations");
        QTest::addColumn<QString>("problem");
        QTest::newRow("total 0") << "0" << QList<qint64>{0, 0} << "Please enter a valid amount";
        QTest::newRow("negative") << "-100" << QList<qint64>{0, 0} << "Please enter a valid amount";
        QTest::newRow("not a number") << "abc" << QList<qint64>{0, 0} << "Please enter a valid amount";
        QTest::newRow("share above the bill")
            << "500" << QList<qint64>{10001, 0} << "An allocation cannot be more than the bill's balance";
        QTest::newRow("negative share")
            << "500" << QList<qint64>{-1, 0} << "An allocation cannot be negative";
        QTest::newRow("shares above the amount")
            << "150" << QList<qint64>{10000, 10000} << "The allocations are more than the amount received";
        QTest::newRow("fine, with a surplus") << "350" << QList<qint64>{10000, 20000} << "";
    }

    void receiptProblems() {
        QFETCH(QString, total);
        QFETCH(QList<qint64>, allocations);
        QVector<OpenBill> bills =
            openBills(invoices({{100, QStringLiteral("2026-12-01")}, {200, QStringLiteral("2026-12-02")}}));
        // Shares are set directly instead of through allocateFifo, so each rule is met on its own.
        for (qsizetype i = 0; i < bills.size(); ++i)
            bills[i].allocation = allocations.at(i);
        QTEST(receiptProblem(bills, paiseOf(total)), "problem");
    }

    void transactionBodyCarriesOnlyShares() {
        QVector<OpenBill> bills =
            openBills(invoices({{100, QStringLiteral("2026-12-01")}, {200, QStringLiteral("2026-12-02")}}));
        // 5050 paise all fit in the first bill's 10000, so the second bill's share is 0.
        allocateFifo(bills, 5050);
        const QJsonObject body = transactionBody(bills, 5050, QStringLiteral("payment"),
                                                 QStringLiteral("UPI 42"), QStringLiteral("k-1"), false);
        QCOMPARE(body.value(QStringLiteral("amount")).toDouble(), 50.5);
        // Only the bill with a nonzero share appears in allocations. Amounts are sent in rupees,
        // so 5050 paise becomes 50.5.
        QCOMPARE(body.value(QStringLiteral("allocations")).toArray().size(), 1);
        QCOMPARE(body.value(QStringLiteral("allocations"))
                     .toArray()
                     .first()
                     .toObject()
                     .value(QStringLiteral("amount"))
                     .toDouble(),
                 50.5);
        QCOMPARE(body.value(QStringLiteral("idempotency_key")).toString(), QStringLiteral("k-1"));
        // allow_advance is left out of the body when the flag is false and is sent as true when
        // the flag is set, as with the 99999-paise receipt.
        QVERIFY(!body.contains(QStringLiteral("allow_advance")));
        QVERIFY(transactionBody(bills, 99999, QStringLiteral("payment"), {}, QStringLiteral("k"), true)
                    .value(QStringLiteral("allow_advance"))
                    .toBool());
    }

    // Three bills on credit for a trade party raise what it owes by their sum.
    void creditSalesRaiseTheBalance() {
        QObject owner;
        CustomerService service(m_shop.api.get(), m_shop.auth.get());
        // The empty id creates a new party. profileCreditPanel later passes this party's id to the
        // same save to change it. The party is wholesale, with credit allowed up to a limit of
        // 5000 over 30 days.
        const core::ApiResult made =
            resultOf(service.save(QVariant(),
                                  {{QStringLiteral("name"), QStringLiteral("Sri Murugan Medicals")},
                                   {QStringLiteral("phone"), QStringLiteral("9445566778")},
                                   {QStringLiteral("customer_type"), QStringLiteral("wholesale")},
                                   {QStringLiteral("tax_id"), QStringLiteral("33AAACS1234F1Z5")},
                                   {QStringLiteral("allow_credit"), true},
                                   {QStringLiteral("credit_limit"), 5000},
                                   {QStringLiteral("credit_days"), 30}},
                                  &owner));
        QVERIFY2(made.success(), qPrintable(made.failureText()));
        m_party = made.data.toObject();
        const QList<QJsonObject> batches = sales::counterdemo::sellableBatches(m_shop.api.get());
        // Three different sellable batches are needed, one per bill.
        QVERIFY(batches.size() >= 3);
        qint64 sum = 0;
        for (int i = 0; i < 3; ++i) {
            const qint64 id = creditSale(batches.at(i));
            QVERIFY(id > 0);
            m_billIds << id;
            // The sum is built from the server's own bill balances, so the outstanding balance and
            // the statement are compared with what the server recorded, not with the client's
            // arithmetic.
            sum += balanceOf(id);
        }
        QVERIFY(sum > 0);
        const QJsonObject customer = customerRecord();
        QCOMPARE(qRound64(customer.value(QStringLiteral("outstanding_balance")).toDouble() * 100), sum);
        QCOMPARE(customer.value(QStringLiteral("number_of_unpaid_invoices")).toInt(), 3);
        // The last statement line's running balance must equal the three bills together, since the
        // party owed nothing before them.
        QCOMPARE(
            qRound64(statementLines().last().toObject().value(QStringLiteral("running_balance")).toDouble() *
                     100),
            sum);
    }

    // From the ledger statement, Alt+R and a receipt of two and a half bills typed in: shared oldest
    // first, and the bills, the statement and the outstanding agree with it to the paisa.
    void receiptOfTwoAndAHalfBillsFromTheKeyboard() {
        QVERIFY(m_billIds.size() == 3);
        const qint64 b1 = balanceOf(m_billIds.at(0));
        const qint64 b2 = balanceOf(m_billIds.at(1));
        const qint64 b3 = balanceOf(m_billIds.at(2));
        // Integer halving rounds down. For example, a 10001-paise third bill gives half = 5000 and
        // leaves 5001 owing, which the checks below expect as b3 - half.
        const qint64 half = b3 / 2;
        const qint64 amount = b1 + b2 + half;
        const int receiptsBefore = receiptCount();

        CustomerService customers(m_shop.api.get(), m_shop.auth.get());
        CustomerLedgerService ledger(m_shop.api.get());
        CustomerLedgerView view(QString::number(m_party.value(QStringLiteral("id")).toInteger()), &customers,
                                &ledger);
        view.resize(1200, 720);
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        velmo::test::checkModel(view.model());
        // The statement loads asynchronously, hence the long timeout. Three rows are the three
        // credit bills.
        QTRY_COMPARE_WITH_TIMEOUT(view.model()->rowCount(), 3, 20000);
        // Focus is put inside the view and awaited, so the Alt+R that follows reaches the ledger
        // view.
        core::focusDefault(&view);
        QTRY_VERIFY(velmo::test::focusIn(&view));
        QCOMPARE(view.findChild<QLabel *>(QStringLiteral("ledgerCustomer"))->text(),
                 QStringLiteral("Sri Murugan Medicals"));

        press(Qt::Key_R, Qt::AltModifier);
        QTRY_VERIFY(velmo::test::shownWindow<ReceiptDialog>());
        auto *dialog = velmo::test::shownWindow<ReceiptDialog>();
        // The dialog fetches the open bills itself. All three must be offered before anything is
        // typed.
        QTRY_VERIFY_WITH_TIMEOUT(dialog->loaded(), 20000);
        QCOMPARE(dialog->bills().size(), 3);
        QTRY_VERIFY(velmo::test::focus() &&
                    velmo::test::focus()->objectName() == QLatin1String("receiptAmount"));

        // Nothing typed: refused on the dialog, nothing sent.
        press(Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(dialog->findChild<QLabel *>(QStringLiteral("receiptError"))->isVisible());
        QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("receiptError"))
                    ->text()
                    .contains(QStringLiteral("Please enter a valid amount")));

        // More than is owed: the question, answered No, sends nothing.
        typeText(rupeeText(b1 + b2 + b3 + 100));
        // One rupee over everything owed: b1 + b2 + b3 + 100 paise leaves exactly 100 paise with
        // no bill, shown as the unallocated rupee.
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("receiptUnallocated"))->text(),
                 QStringLiteral("Unallocated: ₹1.00"));
        // A surplus is not refused outright. The dialog asks first, and Escape answers No.
        press(Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(velmo::test::shownWindow<QMessageBox>());
        QTRY_VERIFY(velmo::test::focusIn(velmo::test::shownWindow<QMessageBox>()));
        press(Qt::Key_Escape);
        // Offscreen, no window manager hands activation back to the dialog as a desktop does.
        QTRY_VERIFY(!velmo::test::shownWindow<QMessageBox>());
        // Reactivating the dialog lets focus return to the amount field, where the next keys must
        // land.
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QTRY_VERIFY(velmo::test::focus() &&
                    velmo::test::focus()->objectName() == QLatin1String("receiptAmount"));
        // Declining the question leaves a message on the dialog, and the receipt count shows
        // nothing reached the server.
        QTRY_VERIFY(dialog->findChild<QLabel *>(QStringLiteral("receiptError"))
                        ->text()
                        .contains(QStringLiteral("Nothing was recorded")));
        QCOMPARE(receiptCount(), receiptsBefore);

        // Two and a half bills.
        press(Qt::Key_A, Qt::ControlModifier);
        typeText(rupeeText(amount));
        // Sharing happens as the amount is typed. The first two bills are cleared and the third
        // takes half. With no surplus, the unallocated label is hidden.
        QCOMPARE(shares(dialog->bills()), (QList<qint64>{b1, b2, half}));
        QVERIFY(!dialog->findChild<QLabel *>(QStringLiteral("receiptUnallocated"))->isVisible());
        QVERIFY(velmo::test::tabTo(QStringLiteral("receiptNotes")));
        typeText(QStringLiteral("UPI 884422"));
        velmo::test::screenshots([&] { return dialog; }, QStringLiteral("customer-receipt-%1.png"));
        // Ctrl+Return submits. The dialog closing is the sign the receipt was accepted.
        press(Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!velmo::test::shownWindow<ReceiptDialog>(), 20000);

        QCOMPARE(receiptCount(), receiptsBefore + 1);
        // The first two bills are fully paid, and the third keeps b3 - half owing.
        QCOMPARE(balanceOf(m_billIds.at(0)), 0);
        QCOMPARE(balanceOf(m_billIds.at(1)), 0);
        QCOMPARE(balanceOf(m_billIds.at(2)), b3 - half);
        const QJsonArray lines = statementLines();
        // Three bill lines plus the receipt. The receipt line carries the amount as a negative,
        // lowering the running balance to b3 - half.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(qRound64(lines.last().toObject().value(QStringLiteral("amount")).toDouble() * 100), -amount);
        QCOMPARE(qRound64(lines.last().toObject().value(QStringLiteral("running_balance")).toDouble() * 100),
                 b3 - half);
        QCOMPARE(qRound64(customerRecord().value(QStringLiteral("outstanding_balance")).toDouble() * 100),
                 b3 - half);
        // Only the part-paid third bill still counts as unpaid.
        QCOMPARE(customerRecord().value(QStringLiteral("number_of_unpaid_invoices")).toInt(), 1);
        // The statement on the screen loads again and shows the same.
        QTRY_COMPARE_WITH_TIMEOUT(view.model()->rowCount(), 4, 20000);
        QCOMPARE(qRound64(view.model()->row(3).value(QStringLiteral("running_balance")).toDouble() * 100),
                 b3 - half);
        // The header shows the new outstanding in the app's money format: b3 - half paise divided
        // by 100 and formatted by formatMoney.
        QVERIFY(view.findChild<QLabel *>(QStringLiteral("ledgerOutstanding"))
                    ->text()
                    .contains(core::formatMoney(double(b3 - half) / 100.0)));
        velmo::test::screenshots([&] { return &view; }, QStringLiteral("customer-ledger-%1.png"));
    }

    // The same receipt sent again after a lost answer finds the first: one receipt, one lowering.
    void sameReceiptTwiceMakesOne() {
        // At least 100 paise must remain on the third bill, so the one-rupee share fits within its
        // balance.
        const qint64 before = balanceOf(m_billIds.at(2));
        QVERIFY(before > 100);
        const int receiptsBefore = receiptCount();
        CustomerLedgerService ledger(m_shop.api.get());
        // The same body, with the same idempotency key, is posted twice. It carries a one-rupee
        // payment shared wholly to the third bill.
        const QJsonObject body{{QStringLiteral("type"), QStringLiteral("payment")},
                               {QStringLiteral("amount"), 1.0},
                               {QStringLiteral("idempotency_key"), QStringLiteral("lost-answer-1")},
                               {QStringLiteral("allocations"),
                                QJsonArray{QJsonObject{{QStringLiteral("sales_invoice_id"), m_billIds.at(2)},
                                                       {QStringLiteral("amount"), 1.0}}}}};
        QObject owner;
        const core::ApiResult first =
            resultOf(ledger.postTransaction(m_party.value(QStringLiteral("id")).toInteger(), body, &owner));
        const core::ApiResult again =
            resultOf(ledger.postTransaction(m_party.value(QStringLiteral("id")).toInteger(), body, &owner));
        QVERIFY2(first.success(), qPrintable(first.failureText()));
        QVERIFY2(again.success(), qPrintable(again.failureText()));
        // The repeat answers with the first receipt's id instead of a new one.
        QCOMPARE(again.data.toObject().value(QStringLiteral("id")),
                 first.data.toObject().value(QStringLiteral("id")));
        QCOMPARE(receiptCount(), receiptsBefore + 1);
        // Lowered once by 100 paise, not twice, on both the bill and the party's outstanding.
        QCOMPARE(balanceOf(m_billIds.at(2)), before - 100);
        QCOMPARE(qRound64(customerRecord().value(QStringLiteral("outstanding_balance")).toDouble() * 100),
                 before - 100);
    }

    // Each row gives part of a body, the error field the refusal must name, and words its failure
    // text must contain. The "retail" and "share" keys are not part of the body. badReceipts takes
    // them out: the first switches to a retail customer, and the second becomes an allocation to
    // the third bill.
    void badReceipts_data() {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("words");
        QTest::newRow("negative amount") << QJsonObject{{QStringLiteral("amount"), -50}} << "amount"
                                         << "valid amount above 0";
        QTest::newRow("zero") << QJsonObject{{QStringLiteral("amount"), 0}} << "amount"
                              << "valid amount above 0";
        // 99999 rupees is above anything the party owes. Without allow_advance, the amount itself
        // is refused.
        QTest::newRow("above the outstanding, not confirmed")
            << QJsonObject{{QStringLiteral("amount"), 99999}} << "amount"
            << "above the outstanding balance";
        // With allow_advance the amount passes. The 99999-rupee share still exceeds the third
        // bill's open balance, so the first allocation's amount is refused.
        QTest::newRow("share above the bill's balance")
            << QJsonObject{{QStringLiteral("amount"), 99999},
                           {QStringLiteral("allow_advance"), true},
                           {QStringLiteral("share"), 99999}}
            << "allocations.0.amount"
            << "open";
        // A tds receipt posted for a retail customer, refused on receipt_type.
        QTest::newRow("a cheque from a retail customer")
            << QJsonObject{{QStringLiteral("amount"), 1},
                           {QStringLiteral("receipt_type"), QStringLiteral("tds")},
                           {QStringLiteral("retail"), true}}
            << "receipt_type"
            << "trade parties only";
    }

    // Refused with words that say why, and nothing is posted.
    void badReceipts() {
        QFETCH(QJsonObject, body);
        QFETCH(QString, field);
        QFETCH(QString, words);
        qint64 customerId = m_party.value(QStringLiteral("id")).toInteger();
        // take removes the helper key so it is never sent. A true value switches the post to the
        // first customer the list returns for the retail type.
        if (body.take(QStringLiteral("retail")).toBool()) {
            QObject owner;
            CustomerService service(m_shop.api.get(), m_shop.auth.get());
            core::ListQuery retail;
            retail.filters.insert(QStringLiteral("customer_type"), QStringLiteral("retail"));
            customerId = resultOf(service.list(retail, &owner))
                             .list()
                             .first()
                             .toObject()
                             .value(QStringLiteral("id"))
                             .toInteger();
        }
        // Turns the helper "share" into a one-entry allocations array on the third bill, removing
        // the key as it goes.
        if (body.contains(QStringLiteral("share")))
            body.insert(
                QStringLiteral("allocations"),
                QJsonArray{QJsonObject{{QStringLiteral("sales_invoice_id"), m_billIds.at(2)},
                                       {QStringLiteral("amount"), body.take(QStringLiteral("share"))}}});
        body.insert(QStringLiteral("type"), QStringLiteral("payment"));
        const qint64 before =
            qRound64(customerRecord().value(QStringLiteral("outstanding_balance")).toDouble() * 100);
        const int receiptsBefore = receiptCount();
        CustomerLedgerService ledger(m_shop.api.get());
        QObject owner;
        const core::ApiResult refused = resultOf(ledger.postTransaction(customerId, body, &owner));
        // A refusal must be a 422 with the named field among the errors. The outstanding balance
        // and the receipt count must be unchanged, proving nothing was posted.
        QCOMPARE(refused.status, 422);
        QVERIFY2(refused.errors.contains(field), qPrintable(QJsonDocument(refused.errors).toJson()));
        QVERIFY2(refused.failureText().contains(words), qPrintable(refused.failureText()));
        QCOMPARE(receiptCount(), receiptsBefore);
        QCOMPARE(qRound64(customerRecord().value(QStringLiteral("outstanding_balance")).toDouble() * 100),
                 before);
    }

    // The profile's credit tab: the gauge is the share of the limit in use, capped at 100 once the
    // party owes more than its (lowered) limit.
    void profileCreditPanel() {
        CustomerService customers(m_shop.api.get(), m_shop.auth.get());
        CustomerLedgerService ledger(m_shop.api.get());
        QObject owner;
        // The limit is lowered to half of what is owed, rounded down, so the party is over it. For
        // example, owing 1234.56 gives a limit of 617, which is 200 percent, shown capped at 100.
        QJsonObject lowered = customerRecord();
        const double owed = lowered.value(QStringLiteral("outstanding_balance")).toDouble();
        QVERIFY(owed > 1);
        // Name and phone are sent back with the new limit; only the limit changes.
        QVERIFY(resultOf(customers.save(m_party.value(QStringLiteral("id")).toInteger(),
                                        {{QStringLiteral("name"), lowered.value(QStringLiteral("name"))},
                                         {QStringLiteral("phone"), lowered.value(QStringLiteral("phone"))},
                                         {QStringLiteral("credit_limit"), std::floor(owed / 2)}},
                                        &owner))
                    .success());
        widgets::ResourceDetailView detail(customerDefinition(),
                                           QString::number(m_party.value(QStringLiteral("id")).toInteger()),
                                           &customers);
        // The tab factory builds a CreditPanel from the record the detail view loaded, sharing the
        // same services.
        detail.addRecordTab(QStringLiteral("Credit & Receipts"),
                            [&](const QJsonObject &record, QWidget *parent) {
                                return new CreditPanel(record, &customers, &ledger, parent);
                            });
        detail.resize(1200, 720);
        detail.show();
        QTRY_VERIFY_WITH_TIMEOUT(!detail.record().isEmpty(), 20000);
        // The label comes back with the ampersand doubled, the form in which a Qt tab label shows
        // a literal & instead of marking a shortcut key.
        QCOMPARE(detail.tabs()->tabText(detail.tabs()->count() - 1), QStringLiteral("Credit && Receipts"));
        detail.tabs()->setCurrentIndex(detail.tabs()->count() - 1);
        auto *panel = detail.findChild<CreditPanel *>();
        QVERIFY(panel);
        const QJsonObject record = detail.record();
        // The expected percent is worked out from the record the view loaded, so panel and helper
        // are compared on the same figures.
        const int percent = creditUsedPercent(record.value(QStringLiteral("outstanding_balance")).toDouble(),
                                              record.value(QStringLiteral("credit_limit")).toDouble());
        QCOMPARE(panel->gauge()->value(), percent);
        QCOMPARE(percent, 100);
        QCOMPARE(panel->gauge()->format(), QStringLiteral("100% of limit used"));
        QCOMPARE(panel->gauge()->property("tone").toString(), QStringLiteral("danger"));
        velmo::test::screenshots([&] { return &detail; }, QStringLiteral("customer-credit-%1.png"));
    }
};

// QTEST_MAIN creates the application and runs the slots in order. The moc include below is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestCustomerCredit)
#include "tst_customercredit.moc"
