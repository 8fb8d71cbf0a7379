// Renders the sales list, a bill's details and the return screen against the demo server in English
// and Tamil, and drives them as a person would: the list shows the counter's bill, the bill shows
// its items, the return screen opened for one item preselects only that item and saves the return.
// The pictures go to $VELMO_SCREENSHOT_DIR (else a temporary folder) for a person to look at.
#include "core/i18n/languageservice.h"
#include "core/views/theme.h"
#include "core/widgets/jsonrowmodel.h"
#include "core/widgets/views/basetable.h"
#include "modelcheck.h"
#include "sales/salesdocs.h"
#include "sales/salesdocservices.h"
#include "sales/views/adminpindialog.h"
#include "sales/views/saledetailview.h"
#include "sales/views/saleshistoryview.h"
#include "sales/views/salesreturnview.h"
#include "salesdocsdemo.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

using namespace velmo;
using namespace velmo::sales;

namespace {

// Fixed clock handed to the demo shop at start and to the return view as its date, so screens and
// checks that depend on the date do not change with the real time.
const QDateTime kNow(QDate(2026, 12, 15), QTime(12, 0));

// Builds a language's text table by reading the shipped <code>.json, then every *.json under
// pending/ in directory-listing order, copying each key found under that language's code. A
// pending text replaces a shipped one with the same key, and a later pending file replaces an
// earlier one. A file that cannot be opened is skipped, and one that does not parse adds nothing.
QJsonObject mergedTable(const QString &code) {
    const QString base = QStringLiteral(VELMO_PROJECT_DIR "/assets/i18n/");
    QFile shipped(base + code + QStringLiteral(".json"));
    QJsonObject table;
    if (shipped.open(QIODevice::ReadOnly))
        table = QJsonDocument::fromJson(shipped.readAll()).object();
    for (const QString &name : QDir(base + QStringLiteral("pending")).entryList({QStringLiteral("*.json")})) {
        QFile file(base + QStringLiteral("pending/") + name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject texts = QJsonDocument::fromJson(file.readAll()).object().value(code).toObject();
        for (auto it = texts.begin(); it != texts.end(); ++it)
            table.insert(it.key(), it.value());
    }
    return table;
}

// Grabs the window, then for each visible top-level dialog dims the whole picture with a
// translucent slate fill and draws the dialog centred on it. qMax stops a dialog taller than the
// window from starting above the top edge; the horizontal offset has no such limit. With two
// dialogs open, the picture is dimmed twice.
QImage picture(QWidget *window) {
    QPixmap pixmap = window->grab();
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(widget);
        if (!dialog || !dialog->isVisible())
            continue;
        QPainter painter(&pixmap);
        painter.fillRect(pixmap.rect(), QColor(15, 23, 42, 90));
        const QPixmap top = dialog->grab();
        painter.drawPixmap((pixmap.width() - top.width()) / 2, qMax(0, (pixmap.height() - top.height()) / 2),
                           top);
    }
    return pixmap.toImage();
}

} // namespace

class SalesDocsScreens : public QObject {
    Q_OBJECT
    sales::docsdemo::Shop m_shop;
    // Created with no parent; initTestCase installs it as the global instance, and each test
    // switches its language.
    core::LanguageService m_language{nullptr};
    // Built in initTestCase only after the shop has started, because each service takes
    // m_shop.api.
    std::unique_ptr<SalesService> m_sales;
    std::unique_ptr<SalesReturnService> m_returns;
    std::unique_ptr<AdminPinService> m_pins;
    QDir m_out;
    // Id, invoice number and first item id of the second bill, set in initTestCase and read by the
    // later tests.
    qint64 m_saleId = 0;
    qint64 m_itemId = 0;
    QString m_invoiceNo;

    // processEvents lets pending layout and repaint work, such as a new total after a spin box
    // change, reach the widget before it is grabbed. A failed QVERIFY here returns only from save;
    // the calling test records the failure and keeps running.
    void save(QWidget *view, const QString &name) {
        QCoreApplication::processEvents();
        const QImage image = picture(view);
        QVERIFY(!image.isNull());
        QVERIFY(image.save(m_out.filePath(name)));
        qInfo().noquote() << "screenshot" << m_out.filePath(name);
    }

private Q_SLOTS:
    void initTestCase() {
        const QString dir = qEnvironmentVariable("VELMO_SCREENSHOT_DIR");
        m_out = QDir(dir.isEmpty() ? QDir::temp().filePath(QStringLiteral("velmo-salesdocs-screens")) : dir);
        QVERIFY(m_out.mkpath(QStringLiteral(".")));
        // Registers the Tamil fonts before any view is shown, so the "ta" rows render Tamil
        // glyphs.
        for (const char *font : {"NotoSansTamil-Regular.ttf", "NotoSansTamil-Bold.ttf"})
            QFontDatabase::addApplicationFont(QStringLiteral(VELMO_PROJECT_DIR "/assets/fonts/") +
                                              QString::fromLatin1(font));
        core::theme::apply(*qApp);
        m_language.setTable(QStringLiteral("en"), mergedTable(QStringLiteral("en")));
        m_language.setTable(QStringLiteral("ta"), mergedTable(QStringLiteral("ta")));
        core::LanguageService::setInstance(&m_language);
        // An empty error string means the shop started; the services are created only after this
        // check.
        const QString error = m_shop.start(kNow, QStringLiteral("owner"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_sales = std::make_unique<SalesService>(m_shop.api.get());
        m_returns = std::make_unique<SalesReturnService>(m_shop.api.get());
        m_pins = std::make_unique<AdminPinService>(m_shop.api.get());
        // Two bills: one for the screens, one returned in full earlier (no return action on it).
        const QJsonObject returned = m_shop.sell(m_shop.stripBatch(5), 1, 42.50);
        QVERIFY(!returned.isEmpty());
        SalesReturnForm full;
        // Selecting the only line fills in its full quantity; payload's first argument is the
        // company id, and owner gives the request a context object while m_shop.call runs it.
        full.loadInvoice(returned);
        full.setSelected(0, true);
        full.status = QStringLiteral("approved");
        QObject owner;
        QVERIFY(m_shop.call(m_returns->create(full.payload(1, nullptr), &owner)).success());
        // The bill for the screens: 2 strips for 90.00, sold last, so the list should show it in
        // the first row.
        const QJsonObject sale = m_shop.sell(m_shop.stripBatch(5), 2, 90.00);
        QVERIFY(!sale.isEmpty());
        m_saleId = sale.value(QStringLiteral("id")).toInteger();
        m_invoiceNo = sale.value(QStringLiteral("invoice_no")).toString();
        // The first line's id, so the return screen can be opened for that one item.
        m_itemId = sale.value(QStringLiteral("items"))
                       .toArray()
                       .first()
                       .toObject()
                       .value(QStringLiteral("id"))
                       .toInteger();
    }
    void cleanupTestCase() { m_shop.stop(); }

    // The en and ta rows are shared by each screen test through its own _data function.
    void salesList_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << QStringLiteral("en");
        QTest::newRow("ta") << QStringLiteral("ta");
    }
    void salesList() {
        QFETCH(QString, language);
        m_language.setLanguage(language);
        SalesHistoryView view(m_sales.get());
        // Runs the model checker on the table model before any data has loaded.
        test::checkModel(view.salesTable()->model());
        // The spy exists before show, and the count check below covers a load that ends before
        // wait is called.
        QSignalSpy loaded(view.salesTable(), &widgets::BaseTable::loaded);
        view.resize(1366, 768);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(loaded.count() > 0 || loaded.wait(30000));
        // The statistic reads "-" until its reply arrives.
        QTRY_VERIFY_WITH_TIMEOUT(view.statValue(QStringLiteral("today_sales"))->text() != QStringLiteral("-"),
                                 30000);
        const widgets::JsonRowModel *model = view.salesTable()->model();
        QVERIFY(model->rowCount() >= 2);
        // The newest bill first; the returned one offers no return.
        QCOMPARE(model->row(0).value(QStringLiteral("invoice_no")).toString(), m_invoiceNo);
        QCOMPARE(model->row(1).value(QStringLiteral("invoice_status")).toString(),
                 QStringLiteral("returned"));
        QVERIFY(!canReturnSale(model->row(1)));
        QVERIFY(view.statValue(QStringLiteral("today_sales"))->text().startsWith(QStringLiteral("₹")));
        save(&view, QStringLiteral("sales-list-%1.png").arg(language));
    }

    void saleDetails_data() { salesList_data(); }
    void saleDetails() {
        QFETCH(QString, language);
        m_language.setLanguage(language);
        // Uses both the sales service and the PIN service; the expected customer name and amounts
        // come from the demo shop's data for this bill.
        SaleDetailView view(m_saleId, m_sales.get(), m_pins.get());
        QSignalSpy loaded(&view, &SaleDetailView::loaded);
        view.resize(1366, 768);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(loaded.wait(30000));
        QCOMPARE(view.field(QStringLiteral("customer_name"))->text(), QStringLiteral("Meena Raghavan"));
        QCOMPARE(view.itemsTable()->rowCount(), 1);
        QCOMPARE(view.field(QStringLiteral("due"))->text(), QStringLiteral("₹0.00"));
        QCOMPARE(view.field(QStringLiteral("net_amount"))->text(), QStringLiteral("₹90.00"));
        save(&view, QStringLiteral("sale-details-%1.png").arg(language));
        // The PIN steps run only in the English pass, because they compare English texts.
        if (language != QLatin1String("en"))
            return;
        // The admin PIN: too short is refused without a call; a wrong PIN shows the server's answer.
        view.deactivate();
        auto *pin = view.findChild<AdminPinDialog *>();
        QVERIFY(pin && pin->isVisible());
        QTest::keyClicks(pin->pinBox(), QStringLiteral("12"));
        // The request count taken before Return lets the next check prove that the two-digit PIN
        // was refused locally.
        const int sentBefore = int(m_shop.network.sent.size());
        QTest::keyClick(pin->pinBox(), Qt::Key_Return);
        QCOMPARE(pin->errorLabel()->text(), QStringLiteral("Please enter a valid PIN"));
        QCOMPARE(int(m_shop.network.sent.size()), sentBefore);
        // Two more digits, then Return, which sends the PIN to the server.
        QTest::keyClicks(pin->pinBox(), QStringLiteral("99"));
        QTest::keyClick(pin->pinBox(), Qt::Key_Return);
        QVERIFY(pin->pinBox()->text().isEmpty()); // the typed PIN leaves the box once sent
        QTRY_VERIFY_WITH_TIMEOUT(pin->errorLabel()->isVisible() && !pin->isVerifying(), 30000);
        QCOMPARE(pin->errorLabel()->text(), QStringLiteral("Invalid PIN"));
        save(&view, QStringLiteral("sale-admin-pin-%1.png").arg(language));
        QSignalSpy verified(pin, &AdminPinDialog::verified);
        // Escape closes the dialog, and verified is emitted exactly once with false.
        QTest::keyClick(pin->pinBox(), Qt::Key_Escape);
        QCOMPARE(verified.size(), 1);
        QCOMPARE(verified.first().first().toBool(), false);
    }

    void returnForm_data() { salesList_data(); }
    void returnForm() {
        QFETCH(QString, language);
        m_language.setLanguage(language);
        SalesReturnView::Options options;
        options.invoiceId = m_saleId;
        options.itemId = m_itemId;
        // The company id comes from the shop's logged-in session; today is the fixed clock date.
        options.companyId = m_shop.auth->getCompanyId();
        options.today = kNow.date();
        SalesReturnView view(options, m_sales.get(), m_returns.get());
        QSignalSpy loaded(&view, &SalesReturnView::invoiceLoaded);
        view.resize(1366, 768);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(loaded.wait(30000));
        // Opened for the item: it alone is selected, at its full quantity.
        QCOMPARE(view.form().selectedCount(), 1);
        // The bill's line was sold at 2, so the full quantity is 2 and the total is the whole
        // 90.00.
        QCOMPARE(view.form().lines().at(0).returnQuantity, 2.0);
        QCOMPARE(view.totalLabel()->text(), QStringLiteral("₹90.00"));
        // One strip back instead, typed in the quantity box.
        auto *spin = view.itemsTable()->findChild<QDoubleSpinBox *>(QStringLiteral("returnQty0"));
        QVERIFY(spin);
        spin->setValue(1);
        // One of two strips: 90.00 ÷ 2 = 45.00.
        QCOMPARE(view.totalLabel()->text(), QStringLiteral("₹45.00"));
        save(&view, QStringLiteral("return-form-%1.png").arg(language));
        // The data rows run en and then ta, so a return saved in the en pass would leave only one
        // strip returnable when the ta pass expects two.
        if (language != QLatin1String("ta")) // saved once, after both pictures
            return;
        QSignalSpy saved(&view, &SalesReturnView::saved);
        QTest::mouseClick(view.saveButton(), Qt::LeftButton);
        QVERIFY(saved.wait(30000));
        QVERIFY(view.savedId() > 0);
        // Compared with the translated text, so the check holds in the Tamil pass.
        QCOMPARE(view.messageLabel()->text(), core::t("Return created successfully"));
    }
};

// QTEST_MAIN creates the QApplication that the widgets need.
QTEST_MAIN(SalesDocsScreens)
#include "tst_salesdocsscreens.moc"
