// The suppliers' register and each supplier's account: the list's display rules, the licence colour and
// the ledger's columns as table rows; then against the demo server, the account as the server reckons
// it (the running balance walks the bills and payments, a payment sent twice is applied once, a bulk
// payment over two bills lowers the dues by exactly their sum and no more than is owed can be paid, a
// second supplier with a known phone is refused, a new bill's lines come into stock at their landed
// cost); and the owner adds a supplier from the keyboard alone, finds it and opens its profile, in
// English and Tamil.

#include "../sales/posdemo.h"
#include "core/i18n/languageservice.h"
#include "core/shell/routes.h"
#include "core/views/keyrouting.h"
#include "core/views/router.h"
#include "core/views/theme.h"
#include "core/widgets/formmodel.h"
#include "core/widgets/jsonrowmodel.h"
#include "core/widgets/views/basetable.h"
#include "core/widgets/views/dynamicform.h"
#include "core/widgets/views/resourcescreens.h"
#include "modelcheck.h"
#include "purchases/purchasecalculator.h"
#include "purchases/supplierfields.h"
#include "purchases/supplierservice.h"
#include "purchases/views/quicksupplierdialog.h"
#include "uidriver.h"

#include <QFile>
#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QUuid>
#include <QVBoxLayout>
#include <QtTest>

using namespace velmo;
using purchases::supplierDefinition;
using test::resultOf;
using velmo::test::focus;
using velmo::test::press;
using velmo::test::typeText;

namespace {

// Fixed clock for the whole run: the demo shop is started at this moment and the licence rows are
// built from its date, so the expected tones and the bill date never depend on the real calendar.
const QDateTime kNow(QDate(2026, 12, 15), QTime(11, 0));

// Turns a rupee amount into whole paise, rounding to the nearest, so sums and equality checks are
// done on integers rather than doubles; for example 2000.5 becomes 200050 and 800.5 becomes 80050.
qint64 paise(const QJsonValue &value) {
    return qRound64(value.toDouble() * 100);
}

// Stands in for the router: shows the screen a path names in one window, as the shell would.
class Screens : public QWidget {
public:
    // Starts with no screen shown; the first call to navigate puts one in the zero-margin layout.
    // The service is shared by every screen it builds.
    explicit Screens(purchases::SupplierService *service)
        : m_service(service) {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        resize(1280, 760);
    }

    // Null until the first navigate, and null again if the shown screen is destroyed elsewhere,
    // because it is read through a QPointer.
    QWidget *current() const { return m_current; }

    // Builds a fresh screen for a path: the list and add routes are compared exactly, and only
    // then is the view pattern tried. An add path is therefore never read as an id even if the
    // pattern would match it. Each screen's navigateRequested is routed back through go, so the
    // screens drive their own navigation.
    void navigate(const QString &path) {
        const widgets::ResourceDefinition &d = supplierDefinition();
        QWidget *next = nullptr;
        core::RouteMatch match;
        if (path == core::routePath(d.listRoute)) {
            auto *list = new widgets::ResourceListView(d, m_service);
            connect(list, &widgets::ResourceListView::navigateRequested, this,
                    [this](const QString &p) { go(p); });
            next = list;
        } else if (path == core::routePath(d.addRoute)) {
            auto *form = new widgets::ResourceFormView(d, QString(), m_service);
            connect(form, &widgets::GenericCrudForm::navigateRequested, this,
                    [this](const QString &p) { go(p); });
            next = form;
        } else if (core::Router::matchPattern(core::routePattern(d.viewRoute), path, &match.params)) {
            // The id comes from the route's "id" parameter; if the parameter is absent the view is
            // built with an empty id.
            auto *detail =
                new widgets::ResourceDetailView(d, match.params.value(QStringLiteral("id")), m_service);
            connect(detail, &widgets::ResourceDetailView::navigateRequested, this,
                    [this](const QString &p) { go(p); });
            next = detail;
        }
        // An unknown path fails the running test and returns before the current screen is touched,
        // with the path as the message.
        QVERIFY2(next, qPrintable(path));
        // The old screen is hidden at once but deleted later, so events already queued for it are
        // still delivered before it goes.
        if (m_current) {
            m_current->hide();
            m_current->deleteLater();
        }
        m_current = next;
        layout()->addWidget(next);
        next->show();
        // Default focus is set through the event loop so it happens after the new screen has been
        // shown and laid out; tests therefore wait with QTRY rather than checking focus straight
        // away.
        QMetaObject::invokeMethod(
            next, [next] { core::focusDefault(next); }, Qt::QueuedConnection);
    }

private:
    // Navigation is queued so the screen that emitted navigateRequested finishes handling its
    // signal before navigate deletes it.
    void go(const QString &path) {
        QMetaObject::invokeMethod(
            this, [this, path] { navigate(path); }, Qt::QueuedConnection);
    }

    // Not owned; the service must outlive this widget and every screen built from it.
    purchases::SupplierService *m_service;
    // Guarded so a screen destroyed by other code reads as null instead of dangling.
    QPointer<QWidget> m_current;
};

} // namespace

class TestSuppliers : public QObject {
    Q_OBJECT

    sales::counterdemo::DemoCounter m_shop;
    // Owned here and installed as the global instance in initTestCase; the instance pointer is
    // cleared in cleanupTestCase before this object can be destroyed.
    std::unique_ptr<core::LanguageService> m_language;

    // Each call builds a new service over the demo shop's API client and auth, and the caller owns
    // it. Tests keep one alive with auto when they make several calls, and use a temporary for a
    // single call.
    std::unique_ptr<purchases::SupplierService> service() {
        return std::make_unique<purchases::SupplierService>(m_shop.api.get(), m_shop.auth.get());
    }

    // Reads one supplier's full record from the server, including its ledger and pending bills. A
    // result whose data is not an object gives an empty object.
    QJsonObject supplier(qint64 id) {
        QObject owner;
        const core::ApiResult result = resultOf(service()->getById(id, &owner));
        return result.data.toObject();
    }

    // A seeded supplier that still has at least `bills` unpaid bills.
    QJsonObject owingSupplier(int bills) {
        // Only the first page of 50 rows is searched. It returns the first row whose
        // pending_invoice_count is at least the given count, or an empty object. With 0 any row
        // matches, even one without the counter, because a missing value reads as 0.
        QObject owner;
        core::ListQuery query;
        query.perPage = 50;
        for (const QJsonValue &row : resultOf(service()->list(query, &owner)).list()) {
            if (row.toObject().value(QStringLiteral("pending_invoice_count")).toInt() >= bills)
                return row.toObject();
        }
        return {};
    }

private Q_SLOTS:
    // Setup order matters: the ApiResult metatype is registered before any queued result is
    // delivered, and the key routing and theme are installed before any widget is built. The Tamil
    // fonts are added so Tamil text can render, and both language tables are loaded before the
    // service becomes the global instance. English is set last, before the shop starts.
    void initTestCase() {
        qRegisterMetaType<core::ApiResult>();
        core::theme::apply(*qApp);
        core::installKeyRouting();
        for (const char *font : {"NotoSansTamil-Regular.ttf", "NotoSansTamil-Bold.ttf"})
            QFontDatabase::addApplicationFont(QStringLiteral(VELMO_PROJECT_DIR "/assets/fonts/") +
                                              QString::fromLatin1(font));
        m_language = std::make_unique<core::LanguageService>(nullptr);
        for (const char *code : {"en", "ta"}) {
            QFile file(QStringLiteral(VELMO_PROJECT_DIR "/assets/i18n/") + QLatin1String(code) +
                       QStringLiteral(".json"));
            // A missing language file stops the setup here, so the test functions never run
            // without translations.
            QVERIFY(file.open(QIODevice::ReadOnly));
            m_language->setTable(QLatin1String(code), QJsonDocument::fromJson(file.readAll()).object());
        }
        core::LanguageService::setInstance(m_language.get());
        m_language->setLanguage(QStringLiteral("en"));
        // start reports failure as a message; an empty string means the demo server is up with the
        // owner signed in.
        const QString error = m_shop.start(kNow, QStringLiteral("owner"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // The global language instance is cleared first, so nothing can reach the service through the
    // global pointer after the test object releases it.
    void cleanupTestCase() {
        core::LanguageService::setInstance(nullptr);
        m_shop.stop();
    }

    // Each row gives raw supplier fields, the display key decorateSupplier should add, and its
    // expected text. For example, the paid count is the total minus the pending count: 12 − 3 = 9.
    // With no counters both read 0, a missing status reads Active, and is_master false reads
    // Local.
    void displayFields_data() {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("shown");
        // Shared by the pending and paid rows, so both counts come from the same pair of figures.
        const QJsonObject counts{{QStringLiteral("total_invoices"), 12},
                                 {QStringLiteral("pending_invoice_count"), 3}};
        QTest::newRow("pending") << counts << "pending_invoice_info"
                                 << "3 Pending";
        QTest::newRow("paid") << counts << "paid_invoice_info"
                              << "9 Paid";
        QTest::newRow("no counters") << QJsonObject{} << "invoice_counts_info"
                                     << "0 Pending | 0 Paid";
        QTest::newRow("gst") << QJsonObject{{QStringLiteral("gst"), QStringLiteral("33AAAFB1234C1Z5")}}
                             << "gst_info"
                             << "GST: 33AAAFB1234C1Z5";
        // The gst value is present but null, unlike the empty rows where keys are absent; both
        // forms must fall back to the placeholder text.
        QTest::newRow("no gst") << QJsonObject{{QStringLiteral("gst"), QJsonValue()}} << "gst_info"
                                << "No GST Info";
        QTest::newRow("whatsapp") << QJsonObject{{QStringLiteral("whatsapp_number"),
                                                  QStringLiteral("9840012345")}}
                                  << "whatsapp_info"
                                  << "WA: 9840012345";
        QTest::newRow("local, active by default") << QJsonObject{} << "status_info"
                                                  << "Active | Local";
        QTest::newRow("global inactive")
            << QJsonObject{{QStringLiteral("status"), QStringLiteral("Inactive")},
                           {QStringLiteral("is_master"), true}}
            << "status_info"
            << "Inactive | Global";
        QTest::newRow("orders") << QJsonObject{{QStringLiteral("pending_orders"), 2}} << "pending_orders_info"
                                << "2 Orders Pending";
        // Dues are shown with the rupee sign and two decimals, so 2000.5 becomes ₹2000.50 and a
        // missing figure becomes ₹0.00.
        QTest::newRow("dues") << QJsonObject{{QStringLiteral("total_pending_due"), 2000.5}} << "dues_label"
                              << "₹2000.50";
        QTest::newRow("no dues") << QJsonObject{} << "dues_label"
                                 << "₹0.00";
    }

    // decorateSupplier adds its display keys to the fetched row in place; QTEST then compares the
    // chosen key with the shown column.
    void displayFields() {
        QFETCH(QJsonObject, row);
        QFETCH(QString, field);
        purchases::decorateSupplier(row);
        QTEST(row.value(field).toString(), "shown");
    }

    // Tones follow days until expiry: anything from today up to 30 days ahead is warning and 31
    // days is success. A past date is danger and an empty date is muted, so the 30/31 pair pins
    // the boundary.
    void licenceTone_data() {
        QTest::addColumn<QString>("expiry");
        QTest::addColumn<QString>("tone");
        QTest::newRow("in 20 days") << kNow.date().addDays(20).toString(Qt::ISODate) << "warning";
        QTest::newRow("in 30 days") << kNow.date().addDays(30).toString(Qt::ISODate) << "warning";
        QTest::newRow("in 31 days") << kNow.date().addDays(31).toString(Qt::ISODate) << "success";
        QTest::newRow("today") << kNow.date().toString(Qt::ISODate) << "warning";
        QTest::newRow("yesterday") << kNow.date().addDays(-1).toString(Qt::ISODate) << "danger";
        QTest::newRow("none") << QString() << "muted";
    }

    void licenceTone() {
        QFETCH(QString, expiry);
        // Today is passed in explicitly, so the tone depends only on the two dates and not on the
        // system clock.
        QTEST(purchases::licenceTone(expiry, kNow.date()), "tone");
    }

    void ledgerColumns_data() {
        QTest::addColumn<QJsonObject>("entry");
        QTest::addColumn<QStringList>("shown"); // debit, credit, balance, reference, action
        // A bill still owing 200 of its 1200 shows the full amount as debit, not the due, and its
        // action is Pay Now because amount_due is above zero.
        QTest::newRow("owed bill") << QJsonObject{{QStringLiteral("type"), QStringLiteral("Invoice")},
                                                  {QStringLiteral("amount"), 1200},
                                                  {QStringLiteral("amount_due"), 200},
                                                  {QStringLiteral("running_balance"), 1200},
                                                  {QStringLiteral("reference"), QStringLiteral("SI/1")}}
                                   << QStringList{"₹1200.00", "-", "₹1200.00", "SI/1", "Pay Now"};
        // With amount_due 0 the action is Paid, and with no reference key the reference column
        // falls back to N/A.
        QTest::newRow("settled bill") << QJsonObject{{QStringLiteral("type"), QStringLiteral("Invoice")},
                                                     {QStringLiteral("amount"), 800.5},
                                                     {QStringLiteral("amount_due"), 0},
                                                     {QStringLiteral("running_balance"), 800.5}}
                                      << QStringList{"₹800.50", "-", "₹800.50", "N/A", "Paid"};
        // A payment fills the credit column instead of the debit and offers no action, so that
        // column is an empty string.
        QTest::newRow("payment") << QJsonObject{{QStringLiteral("type"), QStringLiteral("Payment")},
                                                {QStringLiteral("amount"), 300},
                                                {QStringLiteral("running_balance"), 500.5}}
                                 << QStringList{"-", "₹300.00", "₹500.50", "N/A", ""};
    }

    void ledgerColumns() {
        QFETCH(QJsonObject, entry);
        QFETCH(QStringList, shown);
        purchases::decorateLedgerEntry(entry);
        // Collects the five labels in the order of the shown column's comment, so one QCOMPARE
        // checks every column and reports the whole row on a mismatch.
        QStringList got;
        for (const char *key :
             {"debit_label", "credit_label", "balance_label", "reference_label", "action_label"})
            got << entry.value(QLatin1String(key)).toString();
        QCOMPARE(got, shown);
    }

    // The ledger walks the seeded bills and payments oldest first: each balance is the one before plus
    // a bill or minus a payment, and the last is what the supplier is owed; the record's figures are
    // the sums of the same entries.
    void ledgerIsReckonedFromItsEntries() {
        // Needs a supplier with an unpaid bill so the ledger has at least one entry; the record is
        // then fetched by that supplier's id.
        const QJsonObject listed = owingSupplier(1);
        QVERIFY2(!listed.isEmpty(), "the demo pharmacy owes a supplier");
        const QJsonObject record = supplier(listed.value(QStringLiteral("id")).toInteger());
        const QJsonArray ledger = record.value(QStringLiteral("ledger")).toArray(); // newest first
        QVERIFY(!ledger.isEmpty());
        // All sums are kept in paise. For example, a bill of 1200 then a payment of 300 gives
        // running balances of 120000 and 90000.
        qint64 balance = 0, bills = 0, paid = 0;
        // The ledger arrives newest first, so the loop walks from the last element to the first to
        // replay entries oldest first.
        for (qsizetype i = ledger.size() - 1; i >= 0; --i) {
            const QJsonObject entry = ledger.at(i).toObject();
            const qint64 amount = paise(entry.value(QStringLiteral("amount")));
            const bool bill = entry.value(QStringLiteral("type")).toString() == QLatin1String("Invoice");
            // Any entry whose type is not "Invoice" is treated as a payment and subtracted.
            balance += bill ? amount : -amount;
            (bill ? bills : paid) += amount;
            // Every entry's running balance must match the replay up to that point, not only the
            // final one.
            QCOMPARE(paise(entry.value(QStringLiteral("running_balance"))), balance);
        }
        QCOMPARE(paise(record.value(QStringLiteral("total_purchases"))), bills);
        QCOMPARE(paise(record.value(QStringLiteral("total_paid"))), paid);
        QCOMPARE(paise(record.value(QStringLiteral("total_due"))), balance);
        qint64 pending = 0;
        // The open bills' dues must add up to the same balance, so no payment is counted without
        // lowering some bill.
        for (const QJsonValue &bill : record.value(QStringLiteral("pending_invoices")).toArray())
            pending += paise(bill.toObject().value(QStringLiteral("amount_due")));
        QCOMPARE(pending, balance);
        // The list row's figure must agree with the detail record, so the register and the profile
        // show the same dues.
        QCOMPARE(paise(listed.value(QStringLiteral("total_pending_due"))), balance);
    }

    // One payment sent twice with the same key (the first answer lost) is applied once; more than a
    // bill owes is refused on its field; a bulk payment over two bills lowers the dues by exactly its
    // amount, the older bill first.
    void paymentsAreAppliedOnce() {
        // Needs two unpaid bills so the bulk payment can cover two; both bills are read before any
        // payment changes them.
        const QJsonObject listed = owingSupplier(2);
        QVERIFY2(!listed.isEmpty(), "the demo pharmacy owes a supplier two bills");
        const qint64 id = listed.value(QStringLiteral("id")).toInteger();
        const QJsonArray pending = supplier(id).value(QStringLiteral("pending_invoices")).toArray();
        QVERIFY(pending.size() >= 2);
        const QJsonObject first = pending.at(0).toObject();
        const QJsonObject second = pending.at(1).toObject();
        // The starting dues are read after the bills, and every later check is measured from this
        // figure.
        const qint64 dueBefore = paise(supplier(id).value(QStringLiteral("total_due")));
        auto svc = service();
        QObject owner;

        // One rupee more than the bill owes must fail validation with status 422, and the error
        // must be keyed to the amount field.
        const QJsonObject tooMuch{
            {QStringLiteral("amount"), first.value(QStringLiteral("amount_due")).toDouble() + 1},
            {QStringLiteral("payment_mode"), QStringLiteral("cash")}};
        const core::ApiResult refused =
            resultOf(svc->recordPayment(first.value(QStringLiteral("id")).toInteger(), tooMuch, &owner));
        QCOMPARE(refused.status, 422);
        QVERIFY(refused.errors.contains(QStringLiteral("amount")));

        const QJsonObject once{
            {QStringLiteral("amount"), 10},
            {QStringLiteral("payment_mode"), QStringLiteral("upi")},
            {QStringLiteral("reference_no"), QStringLiteral("UTR-ONCE")},
            {QStringLiteral("idempotency_key"), QUuid::createUuid().toString(QUuid::WithoutBraces)}};
        // The same body, with the same idempotency key, is sent twice and both answers must
        // succeed. The retry stands in for a lost first reply.
        for (int attempt = 0; attempt < 2; ++attempt)
            QVERIFY(resultOf(svc->recordPayment(first.value(QStringLiteral("id")).toInteger(), once, &owner))
                        .success());
        // Dues drop by 10 rupees (1000 paise) only once, however many times the keyed payment was
        // sent.
        QCOMPARE(paise(supplier(id).value(QStringLiteral("total_due"))), dueBefore - 1000);

        // What both bills still owe after the 10 rupees. For example, dues of 500 and 300 give
        // 49000 + 30000 = 79000 paise.
        const qint64 both = paise(first.value(QStringLiteral("amount_due"))) - 1000 +
                            paise(second.value(QStringLiteral("amount_due")));
        // Offers one paisa more than both bills owe, which must be refused. The same key is reused
        // below, so a refused request must not bind its key.
        QJsonObject bulk{
            {QStringLiteral("amount"), double(both) / 100 + 0.01},
            {QStringLiteral("payment_mode"), QStringLiteral("bank_transfer")},
            {QStringLiteral("invoice_ids"),
             QJsonArray{first.value(QStringLiteral("id")), second.value(QStringLiteral("id"))}},
            {QStringLiteral("idempotency_key"), QUuid::createUuid().toString(QUuid::WithoutBraces)}};
        QCOMPARE(resultOf(svc->payBulkInvoices(id, bulk, &owner)).status, 422);
        bulk.insert(QStringLiteral("amount"), double(both) / 100);
        QVERIFY(resultOf(svc->payBulkInvoices(id, bulk, &owner)).success());
        // Repeating the successful bulk payment with its key must not lower the dues a second
        // time.
        QVERIFY(resultOf(svc->payBulkInvoices(id, bulk, &owner)).success()); // the same payment again
        const QJsonObject after = supplier(id);
        QCOMPARE(paise(after.value(QStringLiteral("total_due"))), dueBefore - 1000 - both);
        // Neither paid bill may remain among the pending ones, so the payment cleared both instead
        // of spreading short.
        for (const QJsonValue &bill : after.value(QStringLiteral("pending_invoices")).toArray()) {
            const qint64 billId = bill.toObject().value(QStringLiteral("id")).toInteger();
            QVERIFY(billId != first.value(QStringLiteral("id")).toInteger());
            QVERIFY(billId != second.value(QStringLiteral("id")).toInteger());
        }
    }

    // A second supplier with a phone the register already has is refused.
    void duplicatePhoneIsRefused() {
        // Any supplier will do, since a count of 0 matches the first listed row; its phone is what
        // the new record copies.
        const QJsonObject known = owingSupplier(0);
        QVERIFY(!known.isEmpty());
        QObject owner;
        // A null id makes save create a new record rather than update one.
        const core::ApiResult again =
            resultOf(service()->save(QVariant(),
                                     {{QStringLiteral("name"), QStringLiteral("Copy Pharma")},
                                      {QStringLiteral("phone"), known.value(QStringLiteral("phone"))}},
                                     &owner));
        QVERIFY(!again.success());
        // The refusal must be a conflict (409), not a validation failure, so the screens can tell
        // the two apart.
        QCOMPARE(again.status, 409);
    }

    // A new bill: the server's figures are the calculator's, its line is a batch of its base units at
    // the landed cost, and the supplier owes the unpaid part.
    void billBringsStockAtLandedCost() {
        // Any supplier will do; its dues are read first so the bill's effect can be measured from
        // them.
        const QJsonObject listed = owingSupplier(0);
        const qint64 id = listed.value(QStringLiteral("id")).toInteger();
        const qint64 dueBefore = paise(supplier(id).value(QStringLiteral("total_due")));
        QObject owner;
        core::ListQuery query;
        query.perPage = 1;
        // The first product on a one-row page supplies the id and name for the bill line.
        const QJsonObject product =
            resultOf(m_shop.api->get(QStringLiteral("/products"), query, &owner)).list().first().toObject();
        // Ten strips of 15 plus 2 free at 50 each, 10% off and 12% tax. The selling price 0 leaves
        // the MRP to fill it in.
        const QJsonObject line{
            {QStringLiteral("product_id"), product.value(QStringLiteral("id"))},
            {QStringLiteral("product_name"), product.value(QStringLiteral("product_name"))},
            {QStringLiteral("batch_no"), QStringLiteral("LC7")},
            {QStringLiteral("expiry_date"), QStringLiteral("2028-06")},
            {QStringLiteral("pack_type"), QStringLiteral("STRIP")},
            {QStringLiteral("selected_unit"), QStringLiteral("STRIP")},
            {QStringLiteral("pack_size"), 15},
            {QStringLiteral("quantity"), 10},
            {QStringLiteral("free_quantity"), 2},
            {QStringLiteral("purchase_price_per_unit"), 50},
            {QStringLiteral("purchase_discount_percent"), 10},
            {QStringLiteral("gst_percent"), 12},
            {QStringLiteral("mrp_per_unit"), 80},
            {QStringLiteral("selling_price_per_unit"), 0}};
        const QJsonObject body{{QStringLiteral("supplier_id"), id},
                               {QStringLiteral("supplier_invoice_number"), QStringLiteral("SI/LC/7")},
                               {QStringLiteral("invoice_date"), kNow.date().toString(Qt::ISODate)},
                               {QStringLiteral("tax_type"), QStringLiteral("exclusive")},
                               {QStringLiteral("amount_paid"), 100},
                               {QStringLiteral("items"), QJsonArray{line}}};
        const core::ApiResult saved =
            resultOf(m_shop.api->post(QStringLiteral("/purchase-invoices"), body, &owner));
        QVERIFY2(saved.status == 201, qPrintable(saved.message));
        const QJsonObject invoice = saved.data.toObject();
        // 10 × 50 = 500, less 10% is 450. The 12% tax on 450 is 54, written as two halves of 27,
        // so the total is 504.
        QCOMPARE(paise(invoice.value(QStringLiteral("net_amount"))), 50400); // 450 + 27 + 27
        // 504 less the 100 paid leaves 404 due, so the status is partial rather than paid or
        // unpaid.
        QCOMPARE(paise(invoice.value(QStringLiteral("amount_due"))), 40400);
        QCOMPARE(invoice.value(QStringLiteral("payment_status")).toString(), QStringLiteral("partial"));
        const QJsonObject item = invoice.value(QStringLiteral("items")).toArray().first().toObject();
        // Free strips count as stock: (10 + 2) × 15 = 180 base units.
        QCOMPARE(item.value(QStringLiteral("total_units")).toDouble(), 180.0);
        // Landed cost spreads the net amount over every unit, free ones included: 504 / 180 =
        // 2.80.
        QCOMPARE(paise(item.value(QStringLiteral("landed_cost"))), 280);
        // The supplier's dues grow by the unpaid part only, not by the whole bill.
        QCOMPARE(paise(supplier(id).value(QStringLiteral("total_due"))), dueBefore + 40400);

        core::ListQuery batches;
        // The batch number is expected to be new to the seed, so exactly one batch must carry it.
        batches.filters.insert(QStringLiteral("batch_no"), QStringLiteral("LC7"));
        const QJsonArray stock =
            resultOf(m_shop.api->get(QStringLiteral("/stock-batches"), batches, &owner)).list();
        QCOMPARE(stock.size(), 1);
        const QJsonObject batch = stock.first().toObject();
        QCOMPARE(batch.value(QStringLiteral("current_quantity")).toDouble(), 180.0);
        QCOMPARE(paise(batch.value(QStringLiteral("landed_cost"))), 280);
        // The line sent a selling price of 0, and the batch's selling price is 80, the MRP per
        // unit.
        QCOMPARE(paise(batch.value(QStringLiteral("selling_price_per_unit"))), 8000); // the MRP stood in

        // The same bill sent again with its key is the first one, not a second.
        QJsonObject keyed = body;
        keyed.insert(QStringLiteral("idempotency_key"), QStringLiteral("bill-lc7"));
        // A different invoice number makes the keyed bill distinct from SI/LC/7, which is already
        // stored.
        keyed.insert(QStringLiteral("supplier_invoice_number"), QStringLiteral("SI/LC/8"));
        const qint64 firstId = resultOf(m_shop.api->post(QStringLiteral("/purchase-invoices"), keyed, &owner))
                                   .data.toObject()
                                   .value(QStringLiteral("id"))
                                   .toInteger();
        // The second post with the same key returns the id of the bill the first post created.
        QCOMPARE(resultOf(m_shop.api->post(QStringLiteral("/purchase-invoices"), keyed, &owner))
                     .data.toObject()
                     .value(QStringLiteral("id"))
                     .toInteger(),
                 firstId);
    }

    // The purchase screens add a supplier in a dialog prefilled with what was typed: Ctrl+S saves it
    // active and hands back the stored record; a phone the register already has is refused, and the
    // dialog stays open with the message and everything typed.
    void quickSupplierFromTheKeyboard() {
        // Kept alive for both dialogs, which use it until the function ends.
        auto svc = service();
        // Both dialogs are children of this host and are destroyed with it; it is shown and made
        // active so key presses reach them.
        QWidget host;
        host.resize(900, 600);
        host.show();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        QJsonObject created;
        auto *dialog =
            new purchases::QuickSupplierDialog(QStringLiteral("Kaveri Pharma Traders"), svc.get(), &host);
        connect(dialog, &purchases::QuickSupplierDialog::supplierCreated, this,
                [&created](const QJsonObject &supplier) { created = supplier; });
        dialog->open();
        // The dialog opens with focus in the name field, which already holds the text it was
        // given.
        QTRY_VERIFY(focus() && focus()->objectName() == QLatin1String("name"));
        QCOMPARE(dialog->form()->model()->values().value(QStringLiteral("name")).toString(),
                 QStringLiteral("Kaveri Pharma Traders"));
        // Tab moves from the name to the phone field, so the phone is typed without touching the
        // mouse.
        press(Qt::Key_Tab);
        typeText(QStringLiteral("9444012345"));
        velmo::test::screenshots([&] { return static_cast<QWidget *>(dialog); },
                                 QStringLiteral("quick-supplier-%1.png"));
        press(Qt::Key_S, Qt::ControlModifier);
        // Saving goes to the demo server, so the wait allows up to 20 seconds for supplierCreated.
        QTRY_VERIFY_WITH_TIMEOUT(!created.isEmpty(), 20000);
        QCOMPARE(created.value(QStringLiteral("name")).toString(), QStringLiteral("Kaveri Pharma Traders"));
        QCOMPARE(created.value(QStringLiteral("status")).toString(), QStringLiteral("Active"));
        // The phone is checked on the stored record fetched again from the server, not on the
        // record the dialog handed back.
        QCOMPARE(supplier(created.value(QStringLiteral("id")).toInteger())
                     .value(QStringLiteral("phone"))
                     .toString(),
                 QStringLiteral("9444012345"));

        // Guarded because the dialog may be destroyed once closed; the final wait accepts either a
        // destroyed or a hidden dialog.
        QPointer<purchases::QuickSupplierDialog> again =
            new purchases::QuickSupplierDialog(QStringLiteral("Kaveri Copy"), svc.get(), &host);
        QJsonObject second;
        connect(again, &purchases::QuickSupplierDialog::supplierCreated, this,
                [&second](const QJsonObject &supplier) { second = supplier; });
        again->open();
        QTRY_VERIFY(focus() && focus()->objectName() == QLatin1String("name"));
        press(Qt::Key_Tab);
        // The same phone just saved for Kaveri Pharma Traders, so this save must meet the
        // duplicate refusal.
        typeText(QStringLiteral("9444012345"));
        press(Qt::Key_S, Qt::ControlModifier);
        // The refusal appears as banner text; until it does, the server's answer has not arrived.
        QTRY_VERIFY_WITH_TIMEOUT(!again->bannerText().isEmpty(), 20000);
        QVERIFY(again->isVisible());
        // No supplierCreated was emitted, and the typed name is still in the form for the user to
        // correct.
        QVERIFY(second.isEmpty());
        QCOMPARE(again->form()->model()->values().value(QStringLiteral("name")).toString(),
                 QStringLiteral("Kaveri Copy"));
        press(Qt::Key_Escape);
        QTRY_VERIFY(!again || !again->isVisible());
    }

    // Add, find and open a supplier with the keyboard alone.
    void addFindAndOpenFromTheKeyboard() {
        const QString name = QStringLiteral("Thiruvalluvar Pharma Link");
        auto svc = service();
        // Stands in for the shell window; navigation between list, form and profile happens inside
        // it.
        Screens screens(svc.get());
        screens.show();
        QVERIFY(QTest::qWaitForWindowActive(&screens));
        screens.navigate(core::routePath(supplierDefinition().listRoute));
        auto *list = qobject_cast<widgets::ResourceListView *>(screens.current());
        QVERIFY(list);
        // Runs the model checks from modelcheck.h over the table model, which watch it from here
        // on.
        velmo::test::checkModel(list->table()->model());
        QTRY_VERIFY_WITH_TIMEOUT(list->table()->model()->rowCount() > 0, 20000);
        // The total-suppliers stat must equal the table's paging total once both have loaded.
        QTRY_COMPARE_WITH_TIMEOUT(list->statValue(QStringLiteral("total_suppliers"))->text(),
                                  QString::number(list->table()->paging().total), 20000);
        velmo::test::screenshots([&] { return screens.current(); }, QStringLiteral("supplier-list-%1.png"));

        // Alt+N asks the list to open the add form; navigation is queued, so the wait polls for
        // the new screen.
        press(Qt::Key_N, Qt::AltModifier);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<widgets::ResourceFormView *>(screens.current()), 5000);
        QTRY_VERIFY(focus() && focus()->objectName() == QLatin1String("name"));
        typeText(name);
        // The form's tab order is name, email, phone; payment terms are reached with tabTo instead
        // of counting Tabs.
        press(Qt::Key_Tab);
        typeText(QStringLiteral("orders@tpl.example.in"));
        press(Qt::Key_Tab);
        typeText(QStringLiteral("9840098400"));
        QVERIFY(velmo::test::tabTo(QStringLiteral("payment_terms")));
        typeText(QStringLiteral("45 days"));
        velmo::test::screenshots([&] { return screens.current(); }, QStringLiteral("supplier-form-%1.png"));
        // Ctrl+Return saves, and the form then navigates back to the list, which is what the next
        // wait checks for.
        press(Qt::Key_Return, Qt::ControlModifier);

        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<widgets::ResourceListView *>(screens.current()), 20000);
        QObject owner;
        core::ListQuery query;
        // Filtering by the exact name must find one row, so the name must not already be in the
        // register.
        query.filters.insert(QStringLiteral("name"), name);
        const QJsonArray stored = resultOf(svc->list(query, &owner)).list();
        QCOMPARE(stored.size(), 1);
        const QJsonObject saved = stored.first().toObject();
        QCOMPARE(saved.value(QStringLiteral("phone")).toString(), QStringLiteral("9840098400"));
        QCOMPARE(saved.value(QStringLiteral("payment_terms")).toString(), QStringLiteral("45 days"));
        QCOMPARE(saved.value(QStringLiteral("status")).toString(), QStringLiteral("Active"));
        // The new supplier is stored under the signed-in user's company.
        QCOMPARE(saved.value(QStringLiteral("company_id")).toInteger(), m_shop.auth->getCompanyId());

        // Taken again because the list shown now is a new one; the earlier pointer was to a screen
        // since deleted.
        list = qobject_cast<widgets::ResourceListView *>(screens.current());
        QTRY_VERIFY_WITH_TIMEOUT(list->table()->model()->rowCount() > 0, 20000);
        // The name filter is found by its placeholder text; if several match, the last one found
        // is kept.
        QLineEdit *nameFilter = nullptr;
        for (QLineEdit *edit : list->findChildren<QLineEdit *>())
            if (edit->placeholderText() == QLatin1String("Supplier Name"))
                nameFilter = edit;
        QVERIFY(nameFilter);
        screens.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&screens));
        // The list's default focus should land on the name filter once the window is active.
        QTRY_COMPARE(focus(), nameFilter);
        typeText(QStringLiteral("Thiruvalluvar"));
        // Typing part of the name narrows the table to the one new supplier.
        QTRY_COMPARE_WITH_TIMEOUT(list->table()->model()->rowCount(), 1, 20000);
        QVERIFY(velmo::test::tabTo(QStringLiteral("table")));
        press(Qt::Key_Down);
        // Down selects the row and Return opens it, which navigates to the supplier's profile.
        press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<widgets::ResourceDetailView *>(screens.current()), 5000);
        auto *detail = qobject_cast<widgets::ResourceDetailView *>(screens.current());
        QTRY_VERIFY_WITH_TIMEOUT(!detail->record().isEmpty(), 20000);
        QCOMPARE(detail->findChild<QLabel *>(QStringLiteral("detailTitle"))->text(), name);
        QCOMPARE(detail->tabs()->tabText(1), QStringLiteral("Financial Ledger"));
        // Switching to Tamil while the profile is open must retranslate the tab label in place.
        // The check that it differs from English proves the Tamil table was really used.
        velmo::test::setLanguage(QStringLiteral("ta"));
        QCOMPARE(detail->tabs()->tabText(1), core::t("Financial Ledger"));
        QVERIFY(detail->tabs()->tabText(1) != QLatin1String("Financial Ledger"));
        // English is restored so later checks and screenshots see English labels.
        velmo::test::setLanguage(QStringLiteral("en"));

        // A seeded supplier's profile, with its ledger, for the eye.
        screens.navigate(
            core::routePath(supplierDefinition().viewRoute,
                            QString::number(owingSupplier(1).value(QStringLiteral("id")).toInteger())));
        detail = qobject_cast<widgets::ResourceDetailView *>(screens.current());
        QTRY_VERIFY_WITH_TIMEOUT(detail && !detail->record().isEmpty(), 20000);
        // The ledger tab is selected so the screenshot shows the seeded supplier's entries.
        detail->tabs()->setCurrentIndex(1);
        velmo::test::screenshots([&] { return screens.current(); },
                                 QStringLiteral("supplier-profile-%1.png"));
    }
};

// QTEST_MAIN creates the application and runs the private slots in declaration order. State on the
// demo server carries over from one test to the next, so earlier payments and new suppliers are
// seen by later tests.
QTEST_MAIN(TestSuppliers)
#include "tst_suppliers.moc"
