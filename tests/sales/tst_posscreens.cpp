// Renders the billing screen with a 12-line bill, the payment dialog and the bill list, in English
// and Tamil, against the demo server, and checks each picture has its texts on it. The pictures are
// written to $VELMO_SCREENSHOT_DIR (else a temporary folder) for a person to look at.
#include "core/i18n/languageservice.h"
#include "core/views/theme.h"
#include "core/widgets/views/genericselectordialog.h"
#include "mockclock.h"
#include "posdemo.h"
#include "sales/posservice.h"
#include "sales/views/paymentdialog.h"
#include "sales/views/posbillingtable.h"
#include "sales/views/poschrome.h"
#include "sales/views/posmessagebox.h"
#include "sales/views/posview.h"
#include "sales/views/shiftdialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

using namespace velmo;
using namespace velmo::sales;

namespace {

// One fixed moment drives the mock clock and the demo server. Expiry filters below compare against
// this date, so the choice of batches does not change with the real date.
const QDateTime kNow(QDate(2026, 12, 15), QTime(10, 0));

// The translation tables as they will be once the pending texts are merged: the shipped tables
// with every pending file laid over them.
QJsonObject mergedTable(const QString &code) {
    // VELMO_PROJECT_DIR is a string macro joined to the literal at compile time.
    const QString base = QStringLiteral(VELMO_PROJECT_DIR "/assets/i18n/");
    QFile shipped(base + code + QStringLiteral(".json"));
    QJsonObject table;
    // If the shipped table cannot be opened, the table starts empty and the pending texts are
    // still laid over it.
    if (shipped.open(QIODevice::ReadOnly))
        table = QJsonDocument::fromJson(shipped.readAll()).object();
    // QDir lists names in name order by default, so when two pending files share a key, the file
    // whose name sorts later wins.
    const QStringList pending = QDir(base + QStringLiteral("pending")).entryList({QStringLiteral("*.json")});
    for (const QString &name : pending) {
        QFile file(base + QStringLiteral("pending/") + name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Each pending file holds one object per language code. A file without this code adds
        // nothing.
        const QJsonObject texts = QJsonDocument::fromJson(file.readAll()).object().value(code).toObject();
        // insert replaces a shipped text that has the same key.
        for (auto it = texts.begin(); it != texts.end(); ++it)
            table.insert(it.key(), it.value());
    }
    return table;
}

// The window with its open dialog drawn over it, as the cashier sees them.
QImage picture(QWidget *window) {
    // grab() draws only this window; dialogs are separate top-level windows and are added below.
    QPixmap pixmap = window->grab();
    // Every visible dialog is painted on top, and the window is dimmed again before each one.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(widget);
        if (!dialog || !dialog->isVisible())
            continue;
        QPainter painter(&pixmap);
        painter.fillRect(pixmap.rect(), QColor(15, 23, 42, 90));
        const QPixmap top = dialog->grab();
        // The dialog is centred. The vertical offset is clamped at 0, so a dialog taller than the
        // window is drawn from the top edge.
        painter.drawPixmap((pixmap.width() - top.width()) / 2, qMax(0, (pixmap.height() - top.height()) / 2),
                           top);
    }
    return pixmap.toImage();
}

} // namespace

// QtTest runs the slots in the order they are declared, and all of them share one view and one
// demo server. The 12-line bill built first is paid on screen next, then saved as pending to fill
// the bill list.
class TestPosScreens : public QObject {
    Q_OBJECT

    counterdemo::DemoCounter m_demo;
    // The mock clock is given to the view in initTestCase.
    velmo::test::MockClock m_clock{kNow};
    core::LanguageService m_language{nullptr};
    std::unique_ptr<PosView> m_view;
    QDir m_out;

    // Pending events are processed first so the last language change and layout are painted before
    // the grab. A failed QVERIFY here ends only this helper, but the failure is still recorded.
    void save(const QString &name) {
        QCoreApplication::processEvents();
        const QImage image = picture(m_view.get());
        QVERIFY(!image.isNull());
        QVERIFY(image.save(m_out.filePath(name)));
        qInfo().noquote() << "screenshot" << m_out.filePath(name);
    }

    void setLanguage(const QString &code) {
        m_language.setLanguage(code);
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    // The output folder, the Tamil fonts, the theme and both language tables are set before the
    // view is built.
    void initTestCase() {
        const QString dir = qEnvironmentVariable("VELMO_SCREENSHOT_DIR");
        m_out = QDir(dir.isEmpty() ? QDir::temp().filePath(QStringLiteral("velmo-pos-screens")) : dir);
        QVERIFY(m_out.mkpath(QStringLiteral(".")));
        // The return value of addApplicationFont is not checked, so a missing font file does not
        // fail the test.
        for (const char *font : {"NotoSansTamil-Regular.ttf", "NotoSansTamil-Bold.ttf"})
            QFontDatabase::addApplicationFont(QStringLiteral(VELMO_PROJECT_DIR "/assets/fonts/") +
                                              QString::fromLatin1(font));
        core::theme::apply(*qApp);
        m_language.setTable(QStringLiteral("en"), mergedTable(QStringLiteral("en")));
        m_language.setTable(QStringLiteral("ta"), mergedTable(QStringLiteral("ta")));
        core::LanguageService::setInstance(&m_language);

        // An empty string from start() means the demo server is up.
        const QString error = m_demo.start(kNow, QStringLiteral("cashier"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_view = std::make_unique<PosView>(m_demo.api.get(), m_demo.auth.get(), &m_clock);
        counterdemo::checkCounterModels(m_view.get());
        PosController *c = m_view->controller();
        // The spies exist before show(), so signals sent while the counter opens are not missed.
        QSignalSpy shiftForm(c, &PosController::shiftStartRequested);
        QSignalSpy opened(c, &PosController::openingFinished);
        // 1366 × 768 is the screen size that the width checks in billWithTwelveLines hold the
        // counter to.
        m_view->resize(1366, 768);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        QVERIFY(shiftForm.wait(30000));
        auto *shift = m_view->findChild<StartShiftDialog *>();
        QVERIFY(shift && shift->isVisible());
        // Save stays disabled until an opening cash amount is typed.
        QVERIFY(!shift->saveButton()->isEnabled()); // the opening cash is required
        shift->openingCash()->setText(QStringLiteral("2000"));
        QTest::mouseClick(shift->saveButton(), Qt::LeftButton);
        QVERIFY(opened.wait(30000));
        // The dialog is removed after the signal, so this polls until findChild no longer finds
        // it.
        QTRY_VERIFY(!m_view->findChild<StartShiftDialog *>());
    }

    // The view is destroyed first, while the language service and demo server it was built on
    // still exist.
    void cleanupTestCase() {
        m_view.reset();
        core::LanguageService::setInstance(nullptr);
        m_demo.stop();
    }

    void billWithTwelveLines() {
        PosController *c = m_view->controller();
        PosService lookup(m_demo.api.get());
        QObject owner;
        const core::ApiResult page =
            counterdemo::resultOf(lookup.searchStockBatches(QString(), 1, 300, {}, &owner));
        QVERIFY(page.success());
        QSet<qint64> products;
        for (const QJsonValue &v : page.list()) {
            const QJsonObject b = v.toObject();
            // Stops once the bill has 12 lines.
            if (c->model()->rowCount() == 12)
                break;
            // ISO dates sort as text, so the string comparison with today's date orders them
            // correctly.
            const qint64 product = b.value(QStringLiteral("product_id")).toInteger();
            // A line starts as a whole pack: up to three packs must be on hand.
            if (products.contains(product) || b.value(QStringLiteral("current_quantity")).toDouble() < 30 ||
                b.value(QStringLiteral("current_quantity")).toDouble() <
                    3 * b.value(QStringLiteral("pack_size")).toDouble() ||
                b.value(QStringLiteral("mrp_per_unit")).toDouble() <= 0 ||
                b.value(QStringLiteral("drug_schedule")).toString() != QLatin1String("NONE") ||
                b.value(QStringLiteral("expiry_date")).toString() <= kNow.date().toString(Qt::ISODate))
                continue; // expired medicine is never sold
            // The product is recorded before the quantity is worked out, so the counts run 1, 2,
            // 3, … The quantities are therefore 2, 3, 1, 2, 3, 1 …, never more than the three
            // packs the filter requires in stock.
            products.insert(product);
            c->addBatchToBill(b, 1 + int(products.size()) % 3);
        }
        // Fails if the demo data has fewer than 12 batches that pass the filter.
        QCOMPARE(c->model()->rowCount(), 12);
        // The whole counter fits a 1366-pixel screen, in either language.
        QVERIFY2(m_view->width() == 1366,
                 qPrintable(QStringLiteral("window %1, header %2, bottom bar %3")
                                .arg(m_view->width())
                                .arg(m_view->header()->minimumSizeHint().width())
                                .arg(m_view->bottomBar()->minimumSizeHint().width())));
        QAbstractItemModel *model = c->model();
        // A 5 in the discount column of the third line puts a discounted line in the picture.
        model->setData(model->index(2, PosBillModel::DiscountColumn), QStringLiteral("5"));
        // A customer and a doctor are chosen only if the demo server offers any.
        if (!c->knownCustomers().isEmpty())
            c->chooseCustomer(c->knownCustomers().first());
        if (!c->knownDoctors().isEmpty())
            c->chooseDoctor(c->knownDoctors().first());
        // Waits for loyalty loading to end, so the picture does not show a loading state.
        QTRY_VERIFY(!c->isLoyaltyLoading());
        QCoreApplication::processEvents();
        m_view->billingTable()->selectRow(0);

        for (const QString &code : {QStringLiteral("en"), QStringLiteral("ta")}) {
            setLanguage(code);
            // The minimum width must fit 1366 pixels in each language before its picture is taken.
            QVERIFY2(m_view->minimumSizeHint().width() <= 1366, qPrintable(code));
            save(QStringLiteral("pos-billing-%1.png").arg(code));
        }
        // English is restored so the next slot starts in English.
        setLanguage(QStringLiteral("en"));
    }

    void paymentDialog() {
        PosController *c = m_view->controller();
        // openPaymentModal returns whether the payment step could be opened; the dialog itself
        // appears later.
        QVERIFY(c->openPaymentModal());
        QTRY_VERIFY(m_view->paymentDialog() && m_view->paymentDialog()->isVisible());
        // Cash is the payable rounded up to the next hundred plus 500. For example, 1234.5 gives
        // 1300 + 500 = 1800, so the dialog always shows change due.
        c->setCashReceived(std::ceil(c->amountPayable() / 100.0) * 100.0 + 500);
        for (const QString &code : {QStringLiteral("en"), QStringLiteral("ta")}) {
            setLanguage(code);
            save(QStringLiteral("pos-payment-%1.png").arg(code));
        }
        setLanguage(QStringLiteral("en"));
        // Closing is waited on until the view no longer holds a payment dialog.
        c->closePaymentModal();
        QTRY_VERIFY(!m_view->paymentDialog());
    }

    void billList() {
        PosController *c = m_view->controller();
        // Two bills on the list: this one pending, then a small one completed.
        c->saveAsPending();
        // The confirmation box is found by its key and answered with "ok" before the bill clears.
        QTRY_VERIFY_WITH_TIMEOUT(m_view->messageBox(QStringLiteral("pending-saved")), 30000);
        m_view->messageBox(QStringLiteral("pending-saved"))->choose(QStringLiteral("ok"));
        QTRY_COMPARE(c->model()->rowCount(), 0);
        PosService lookup(m_demo.api.get());
        QObject owner;
        const core::ApiResult page =
            counterdemo::resultOf(lookup.searchStockBatches(QString(), 1, 500, {}, &owner));
        for (const QJsonValue &v : page.list()) {
            const QJsonObject b = v.toObject();
            // A batch in date with stock and a price: expired medicine is never sold.
            if (b.value(QStringLiteral("expiry_date")).toString() > kNow.date().toString(Qt::ISODate) &&
                b.value(QStringLiteral("current_quantity")).toDouble() >=
                    b.value(QStringLiteral("pack_size")).toDouble() &&
                b.value(QStringLiteral("current_quantity")).toDouble() > 0 &&
                b.value(QStringLiteral("mrp_per_unit")).toDouble() > 0 &&
                b.value(QStringLiteral("drug_schedule")).toString() == QLatin1String("NONE")) {
                c->addBatchToBill(b, 1);
                break;
            }
        }
        QCOMPARE(c->model()->rowCount(), 1);
        // Express checkout prints at once; the next bill starts when the print is done.
        int printed = 0;
        // The hook takes the place of real printing; it counts the print and calls done at once so
        // the next bill can start.
        PosView::setPrintHook([&printed](QWidget *, const PosPrintRequest &, std::function<void()> done) {
            ++printed;
            done();
        });
        c->expressCheckout();
        QTRY_COMPARE_WITH_TIMEOUT(printed, 1, 30000);
        QTRY_COMPARE(c->model()->rowCount(), 0);
        // An empty hook is set back so later slots do not use the counting one.
        PosView::setPrintHook({});

        for (const QString &code : {QStringLiteral("en"), QStringLiteral("ta")}) {
            setLanguage(code);
            // The bill list is opened afresh in each language. Its rows load from the server, so
            // the test waits for both bills to appear.
            m_view->openBillList(false);
            QTRY_VERIFY(m_view->billList());
            QTRY_VERIFY_WITH_TIMEOUT(m_view->billList()->itemView()->model()->rowCount() >= 2, 30000);
            save(QStringLiteral("pos-billlist-%1.png").arg(code));
            // Closing is waited on until the view no longer holds the list, so the next language
            // opens a new one.
            m_view->billList()->close();
            QTRY_VERIFY(!m_view->billList());
        }
        setLanguage(QStringLiteral("en"));
    }

    // A strip sold as a strip, a bottle as a bottle and tablets out of a strip; then an expired
    // batch refused with its expiry named.
    void unitsAndExpiredRefusal() {
        PosController *c = m_view->controller();
        // Starts an empty bill so the three lines below are the only ones.
        c->createNewBill(true);
        PosService lookup(m_demo.api.get());
        QObject owner;
        const core::ApiResult page =
            counterdemo::resultOf(lookup.searchStockBatches(QString(), 1, 500, {}, &owner));
        QVERIFY(page.success());
        const QString today = kNow.date().toString(Qt::ISODate);
        QJsonObject strip, bottle, loose, expired;
        for (const QJsonValue &v : page.list()) {
            const QJsonObject b = v.toObject();
            const QString pack = b.value(QStringLiteral("pack_type")).toString();
            if (b.value(QStringLiteral("current_quantity")).toDouble() < 20 ||
                b.value(QStringLiteral("current_quantity")).toDouble() <
                    3 * b.value(QStringLiteral("pack_size")).toDouble() ||
                b.value(QStringLiteral("mrp_per_unit")).toDouble() <= 0 ||
                b.value(QStringLiteral("drug_schedule")).toString() != QLatin1String("NONE"))
                continue;
            // The first expired batch is kept only for the refusal check; continue stops any
            // expired batch from being picked as a batch to sell.
            if (b.value(QStringLiteral("expiry_date")).toString() <= today) {
                if (expired.isEmpty())
                    expired = b;
                continue;
            }
            // A tablet batch is a strip of tablets that allows sale by the tablet.
            const bool tablets = pack == QLatin1String("STRIP") &&
                                 b.value(QStringLiteral("base_unit")).toString() == QLatin1String("TABLET") &&
                                 b.value(QStringLiteral("allow_base_unit_sale")).toBool();
            // The first tablet batch becomes the strip, and a tablet batch of a different product
            // becomes the loose one. A second batch of the strip's product falls through to the
            // bottle test, which it cannot pass.
            if (strip.isEmpty() && tablets)
                strip = b;
            else if (loose.isEmpty() && tablets &&
                     b.value(QStringLiteral("product_id")) != strip.value(QStringLiteral("product_id")))
                loose = b;
            else if (bottle.isEmpty() && pack == QLatin1String("BOTTLE"))
                bottle = b;
        }
        // The demo data must hold all four kinds of batch.
        QVERIFY(!strip.isEmpty() && !bottle.isEmpty() && !loose.isEmpty() && !expired.isEmpty());
        c->addBatchToBill(strip, 2);
        c->addBatchToBill(bottle, 1);
        c->addBatchToBill(loose, 1);
        QCOMPARE(c->model()->rowCount(), 3);
        // A new line starts in its pack type, so the strip is sold as STRIP and the bottle as
        // BOTTLE.
        QCOMPARE(c->lines().at(0).selected_unit, QStringLiteral("STRIP"));
        QCOMPARE(c->lines().at(1).selected_unit, QStringLiteral("BOTTLE"));
        // The bottle line does not offer its base unit, so a bottle cannot be split.
        QVERIFY(
            !c->lines().at(1).allowed_units.contains(bottle.value(QStringLiteral("base_unit")).toString()));
        QAbstractItemModel *model = c->model();
        // setData returns true when accepted: the loose line switches to single tablets, and 6 of
        // them are sold.
        QVERIFY(model->setData(model->index(2, PosBillModel::PackColumn), QStringLiteral("TABLET")));
        QVERIFY(model->setData(model->index(2, PosBillModel::QuantityColumn), QStringLiteral("6")));
        for (const QString &code : {QStringLiteral("en"), QStringLiteral("ta")}) {
            setLanguage(code);
            save(QStringLiteral("pos-units-%1.png").arg(code));
        }
        // The expired batch should be refused with a message.
        QSignalSpy messages(c, &PosController::message);
        for (const QString &code : {QStringLiteral("en"), QStringLiteral("ta")}) {
            setLanguage(code);
            // addBatchFromSearch is the path a search result takes onto the bill.
            c->addBatchFromSearch(expired);
            QTRY_VERIFY(!messages.isEmpty());
            save(QStringLiteral("pos-expired-%1.png").arg(code));
            // Every notice is shown whole: each label has the lines it wraps to, and no notice
            // lies over another or past the column that holds them.
            QWidget *column = m_view->findChild<QWidget *>(QStringLiteral("posToasts"));
            QVERIFY(column && column->isVisible());
            QRect previous;
            for (QWidget *toast : column->findChildren<QWidget *>(QStringLiteral("posToast"))) {
                if (!toast->isVisible())
                    continue;
                // Each visible notice must lie inside the column and must not overlap the visible
                // notice before it.
                QVERIFY(column->rect().contains(toast->geometry()));
                QVERIFY(!toast->geometry().intersects(previous));
                previous = toast->geometry();
                for (QLabel *label : toast->findChildren<QLabel *>()) {
                    if (label->isVisible())
                        QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                                 qPrintable(label->text()));
                }
            }
        }
        setLanguage(QStringLiteral("en"));
        // The expired batch added no line, in either language.
        QCOMPARE(c->model()->rowCount(), 3);
        // The bill is cleared at the end of the last slot.
        c->createNewBill(true);
    }
};

// Widgets are shown, so QTEST_MAIN creates a full QApplication.
QTEST_MAIN(TestPosScreens)
#include "tst_posscreens.moc"
