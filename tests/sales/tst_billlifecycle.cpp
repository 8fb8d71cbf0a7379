// Proves a bill's life against the demo server, driven with keys as a person would: a counter bill
// with a bill discount made by the cashier, reprinted by the owner from the bill's details (the
// printed copy carries the saved rates, the cashier who made the bill and "DUPLICATE"), then
// returned in two parts whose refunds add up to what was paid, each stored with CGST and SGST and
// shown on the screen as the server stored it.
#include "core/appservices.h"
#include "core/i18n/languageservice.h"
#include "printing/printtext.h"
#include "printing/views/printseams.h"
#include "sales/billingcalculatorservice.h"
#include "sales/salepayload.h"
#include "sales/salesdocservices.h"
#include "sales/taxrule.h"
#include "sales/views/saledetailview.h"
#include "sales/views/salesreturnview.h"
#include "salesdocsdemo.h"

#include <poppler-qt6.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>

using namespace velmo;
using namespace velmo::sales;

namespace {

const QDateTime kNow(QDate(2026, 12, 15), QTime(12, 0));

// Moves the focus with Tab, as a person does, until the widget named `name` has it. Inside a table
// Tab moves between cells, so there Ctrl+Tab leaves it, as it does for a person.
bool tabTo(QWidget *window, const QString &name) {
    for (int i = 0; i < 80; ++i) {
        QWidget *focus = QApplication::focusWidget();
        if (focus && focus->objectName() == name)
            return true;
        const bool inTable = qobject_cast<QAbstractItemView *>(focus) != nullptr;
        QTest::keyClick(focus ? focus : window, Qt::Key_Tab, inTable ? Qt::ControlModifier : Qt::NoModifier);
    }
    return false;
}

void pressOnFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

// The words of the PDF's pages, each whole even when set at an angle (the copy mark).
QStringList pdfWords(const QString &path) {
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(path);
    QStringList words;
    if (!doc)
        return words;
    for (int i = 0; i < doc->numPages(); ++i) {
        for (const std::unique_ptr<Poppler::TextBox> &box : doc->page(i)->textList())
            words << box->text();
    }
    return words;
}

QString pdfText(const QString &path) {
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(path);
    if (!doc)
        return {};
    QStringList pages;
    for (int i = 0; i < doc->numPages(); ++i)
        pages << doc->page(i)->text(QRectF());
    return pages.join(QLatin1Char('\n')).simplified();
}

} // namespace

class BillLifecycle : public QObject {
    Q_OBJECT
    sales::docsdemo::Shop m_shop; // the owner
    core::LanguageService m_language{nullptr};
    std::unique_ptr<SalesService> m_sales;
    std::unique_ptr<SalesReturnService> m_returns;
    std::unique_ptr<AdminPinService> m_pins;

    // The cashier, signed in to the same server at the same counter.
    core::MemorySecretStore m_cashierSecrets;
    std::unique_ptr<core::ApiClient> m_cashierApi;
    std::unique_ptr<core::LocalStorageService> m_cashierStorage;
    std::unique_ptr<core::AuthService> m_cashier;

    QString signInCashier() {
        m_cashierApi =
            std::make_unique<core::ApiClient>(m_shop.session.server().apiUrl().toString(), &m_shop.network);
        m_cashierStorage = std::make_unique<core::LocalStorageService>(
            m_shop.session.filePath(QStringLiteral("cashier.ini")));
        m_cashier = std::make_unique<core::AuthService>(m_cashierApi.get(), m_cashierStorage.get(),
                                                        &m_cashierSecrets);
        m_cashierApi->setCredentialsProvider([this] { return m_cashier->credentials(); });
        QObject owner;
        const core::ApiResult login = m_shop.call(
            m_cashier->login(QJsonObject{{QStringLiteral("login_value"), QStringLiteral("cashier")},
                                         {QStringLiteral("password"), QStringLiteral("Cashier@123")}},
                             &owner));
        if (!login.success())
            return login.failureText();
        // The owner's working context: same company, branch and counter.
        m_cashier->setTenantId(m_shop.auth->getTenantId());
        m_cashier->setCompanyId(m_shop.auth->getCompanyId());
        m_cashier->setBranchId(m_shop.auth->getBranchId());
        m_cashier->setBranch(m_shop.auth->getBranch());
        m_cashier->setCounterId(m_shop.auth->getCounterId());
        m_cashier->setCounter(m_shop.auth->getCounter());
        return {};
    }

    // A line of `packs` strips of the batch at its own price, priced by the counter's calculator.
    static SaleLine lineOf(const QJsonObject &batch, double packs, double discountPercent) {
        SaleLine line = docsdemo::Shop::stripLine(batch, packs);
        line.discount_percent = discountPercent;
        return line;
    }

private Q_SLOTS:
    void initTestCase() {
        for (const char *font : {"NotoSansTamil-Regular.ttf", "NotoSansTamil-Bold.ttf"})
            QFontDatabase::addApplicationFont(QStringLiteral(VELMO_PROJECT_DIR "/assets/fonts/") +
                                              QString::fromLatin1(font));
        core::LanguageService::setInstance(&m_language);
        const QString error = m_shop.start(kNow, QStringLiteral("owner"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QString cashierError = signInCashier();
        QVERIFY2(cashierError.isEmpty(), qPrintable(cashierError));
        m_sales = std::make_unique<SalesService>(m_shop.api.get());
        m_returns = std::make_unique<SalesReturnService>(m_shop.api.get());
        m_pins = std::make_unique<AdminPinService>(m_shop.api.get());
        // The owner is the one at the screen: the reprint reads the owner's session.
        core::services().auth = m_shop.auth.get();
        core::services().storage = m_shop.storage.get();
    }
    void cleanupTestCase() {
        printing::PrintSeams::reset();
        core::services().auth = nullptr;
        core::services().storage = nullptr;
        m_cashier.reset();
        m_cashierApi.reset();
        m_shop.stop();
    }

    void saleReprintedAndReturnedInTwoParts() {
        // 1. The cashier's bill: two strips less 10 % and three strips of another batch, 7.30 off the bill.
        const QJsonObject first = m_shop.stripBatch(5);
        const QJsonObject second = m_shop.stripBatch(5);
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        QList<SaleLine> lines{lineOf(first, 2, 10), lineOf(second, 3, 0)};
        const PaymentSummary base = BillingCalculatorService::calculatePOSTableSubtotal(lines);
        const PaymentSummary totals = BillingCalculatorService::finalizePOSPaymentSummary(base, 7.30);
        QJsonObject header =
            newBillHeader(kNow.date().toString(Qt::ISODate), 0, QString(), [] { return 7u; });
        writeTotals(header, totals, QStringLiteral("flat"), int(lines.size()), 0);
        header.insert(QStringLiteral("invoice_status"), QStringLiteral("completed"));
        header.insert(QStringLiteral("payment_status"), QStringLiteral("completed"));
        header.insert(QStringLiteral("payment_mode"), QStringLiteral("cash"));
        header.insert(QStringLiteral("amount_paid"), totals.total_amount);
        SaleContext context;
        context.companyId = m_shop.auth->getCompanyId();
        context.terminalId = m_shop.auth->getCounterId();
        const QJsonObject payload = buildSalePayload(header, lines, totals, context, {}, true);
        PosService pos(m_cashierApi.get());
        QObject owner;
        const core::ApiResult made = m_shop.call(pos.createPosEntry(payload, &owner));
        QVERIFY2(made.success(), qPrintable(made.failureText()));
        const qint64 saleId = made.data.toObject().value(QStringLiteral("id")).toInteger();
        const QJsonObject stored = m_shop.call(m_sales->getById(saleId, &owner)).data.toObject();
        const double paid = stored.value(QStringLiteral("net_amount")).toDouble();
        QCOMPARE(paid, totals.total_amount);
        QCOMPARE(stored.value(QStringLiteral("discount")).toDouble(), 7.30);
        // The bill as stored adds up: taxable + CGST + SGST is what the bill discount left.
        QCOMPARE(taxrule::toPaise(stored.value(QStringLiteral("taxable_amount")).toDouble()) +
                     taxrule::toPaise(stored.value(QStringLiteral("cgst_amount")).toDouble()) +
                     taxrule::toPaise(stored.value(QStringLiteral("sgst_amount")).toDouble()),
                 taxrule::toPaise(base.total) - 730);

        // 2. The owner reprints it from the bill's details: Tab to "Print", Space.
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("reprint.pdf"));
        int dialogs = 0;
        printing::PrintSeams::setPrintDialog([&](QPrinter *printer, const printing::PrintJobInfo &, QWidget *,
                                                 std::function<void(bool)> done) {
            ++dialogs;
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            done(true);
        });
        {
            SaleDetailView view(saleId, m_sales.get(), m_pins.get());
            QSignalSpy loaded(&view, &SaleDetailView::loaded);
            view.resize(1366, 768);
            view.show();
            QApplication::setActiveWindow(&view);
            QVERIFY(QTest::qWaitForWindowActive(&view));
            QVERIFY(loaded.wait(30000));
            QVERIFY(tabTo(&view, QStringLiteral("salePrint")));
            pressOnFocus(Qt::Key_Space);
            QTRY_COMPARE_WITH_TIMEOUT(dialogs, 1, 30000);
            QTRY_VERIFY_WITH_TIMEOUT(!pdfText(pdf).isEmpty(), 30000);
        }
        const QString printed = pdfText(pdf);
        QVERIFY2(pdfWords(pdf).contains(QStringLiteral("DUPLICATE")), qPrintable(pdfWords(pdf).join(u' ')));
        QVERIFY2(printed.contains(QStringLiteral("Karthik Raja"), Qt::CaseInsensitive), qPrintable(printed));
        const QJsonArray items = stored.value(QStringLiteral("items")).toArray();
        QCOMPARE(items.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const double rate = items.at(i).toObject().value(QStringLiteral("unit_price")).toDouble();
            QCOMPARE(rate, lines.at(i).unit_price); // the rate as billed
            QVERIFY(rate > 0);
            QVERIFY2(printed.contains(printing::formatMoney(rate)), qPrintable(printed));
        }

        // 3. The first part: one of the two discounted strips, typed into its quantity box.
        double refunded = 0;
        {
            SalesReturnView::Options options;
            options.invoiceId = saleId;
            options.itemId = items.at(0).toObject().value(QStringLiteral("id")).toInteger();
            options.companyId = m_shop.auth->getCompanyId();
            options.today = kNow.date();
            SalesReturnView view(options, m_sales.get(), m_returns.get());
            QSignalSpy loaded(&view, &SalesReturnView::invoiceLoaded);
            view.resize(1366, 768);
            view.show();
            QApplication::setActiveWindow(&view);
            QVERIFY(QTest::qWaitForWindowActive(&view));
            QVERIFY(loaded.wait(30000));
            QCOMPARE(view.form().selectedCount(), 1);
            QVERIFY(tabTo(&view, QStringLiteral("returnQty0")));
            pressOnFocus(Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1"));
            pressOnFocus(Qt::Key_Tab); // leaving the box settles the typed quantity
            QTRY_COMPARE(view.form().lines().at(0).returnQuantity, 1.0);
            const QString shown = view.totalLabel()->text();
            QSignalSpy saved(&view, &SalesReturnView::saved);
            pressOnFocus(Qt::Key_S, Qt::ControlModifier); // the screen's save key
            QVERIFY(saved.wait(30000));
            const QJsonObject part = m_shop.call(m_returns->getById(view.savedId(), &owner)).data.toObject();
            const double total = part.value(QStringLiteral("net_amount")).toDouble();
            QCOMPARE(shown, QStringLiteral("₹") + printing::formatMoney(total));
            QVERIFY(part.value(QStringLiteral("cgst_amount")).toDouble() > 0);
            QCOMPARE(part.value(QStringLiteral("cgst_amount")).toDouble(),
                     part.value(QStringLiteral("sgst_amount")).toDouble());
            QCOMPARE(part.value(QStringLiteral("igst_amount")).toDouble(), 0.0);
            QCOMPARE(taxrule::toPaise(part.value(QStringLiteral("taxable_amount")).toDouble()) +
                         2 * taxrule::toPaise(part.value(QStringLiteral("cgst_amount")).toDouble()),
                     taxrule::toPaise(total));
            refunded += total;
        }

        // 4. The rest: "Select All" takes what is left of both lines.
        {
            SalesReturnView::Options options;
            options.invoiceId = saleId;
            options.companyId = m_shop.auth->getCompanyId();
            options.today = kNow.date();
            SalesReturnView view(options, m_sales.get(), m_returns.get());
            QSignalSpy loaded(&view, &SalesReturnView::invoiceLoaded);
            view.resize(1366, 768);
            view.show();
            QApplication::setActiveWindow(&view);
            QVERIFY(QTest::qWaitForWindowActive(&view));
            QVERIFY(loaded.wait(30000));
            QVERIFY(tabTo(&view, QStringLiteral("returnSelectAll")));
            pressOnFocus(Qt::Key_Space);
            QCOMPARE(view.form().selectedCount(), 2);
            QCOMPARE(view.form().lines().at(0).returnQuantity, 1.0);
            const QString shown = view.totalLabel()->text();
            QSignalSpy saved(&view, &SalesReturnView::saved);
            pressOnFocus(Qt::Key_S, Qt::ControlModifier); // the screen's save key
            QVERIFY(saved.wait(30000));
            const QJsonObject part = m_shop.call(m_returns->getById(view.savedId(), &owner)).data.toObject();
            const double total = part.value(QStringLiteral("net_amount")).toDouble();
            QCOMPARE(shown, QStringLiteral("₹") + printing::formatMoney(total));
            QVERIFY(part.value(QStringLiteral("sgst_amount")).toDouble() > 0);
            QCOMPARE(part.value(QStringLiteral("igst_amount")).toDouble(), 0.0);
            refunded += total;
        }
        // The two parts refund exactly what the customer paid, bill discount and round-off included.
        QCOMPARE(taxrule::toPaise(refunded), taxrule::toPaise(paid));
    }
};

QTEST_MAIN(BillLifecycle)
#include "tst_billlifecycle.moc"
