// The counter from the keyboard, against the demo server: every entry of the More menu answers the
// key it shows (bill history, wanted items, the sync panel, refill, prescriptions), and a key whose
// dialog is not on the counter yet says so instead of doing nothing (also the price-correction keys
// on a line); the customer picker creates a customer without the mouse, and the name the counter
// then shows is the one the server stored.

#include "core/widgets/jsonrowmodel.h"
#include "core/widgets/views/dynamicform.h"
#include "core/widgets/views/genericselectordialog.h"
#include "mockclock.h"
#include "modelcheck.h"
#include "posdemo.h"
#include "sales/posservice.h"
#include "sales/views/offlinesyncpanel.h"
#include "sales/views/posbillingtable.h"
#include "sales/views/poschrome.h"
#include "sales/views/posmessagebox.h"
#include "sales/views/postoasts.h"
#include "sales/views/posview.h"
#include "sales/views/scannerkeyfilter.h"

#include "uidriver.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

using namespace velmo;
using namespace velmo::sales;

namespace {

const QDateTime kNow(QDate(2026, 12, 15), QTime(10, 0));

} // namespace

class TestCounterKeys : public QObject {
    Q_OBJECT

    counterdemo::DemoCounter m_demo;
    velmo::test::MockClock m_clock{kNow};
    std::unique_ptr<PosView> m_view;
    qint64 m_keystrokeMs = 0;

    QStringList menuTexts() const {
        QStringList texts;
        auto *more = m_view->findChild<QToolButton *>(QStringLiteral("posMoreMenu"));
        for (const QAction *action : more->menu()->actions())
            texts << action->text();
        return texts;
    }

    // Back to the bill with the focus in the search box, as after F8.
    void backToTheBill() {
        // No dialog is left over the counter; the window manager gives it the activation back.
        QTRY_VERIFY2(!QApplication::activeModalWidget(),
                     qPrintable(QDebug::toString(QApplication::activeModalWidget())));
        if (!QApplication::activeWindow())
            QApplication::setActiveWindow(m_view.get());
        QTRY_VERIFY(QApplication::activeWindow() == m_view.get());
        QTRY_VERIFY(QApplication::focusWidget());
        test::press(Qt::Key_F8);
    }

private Q_SLOTS:
    void initTestCase() {
        const QString error = m_demo.start(kNow, QStringLiteral("cashier"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_view = std::make_unique<PosView>(m_demo.api.get(), m_demo.auth.get(), &m_clock);
        counterdemo::checkCounterModels(m_view.get());
        // A person types far slower than a scanner: no typed digits are taken for a scan.
        m_view->scanner()->setKeystrokeClock([this] { return m_keystrokeMs += 150; });
        m_view->enableOffline(m_demo.session.filePath(QStringLiteral("offline.sqlite")));
        PosController *c = m_view->controller();
        QSignalSpy shiftForm(c, &PosController::shiftStartRequested);
        QSignalSpy opened(c, &PosController::openingFinished);
        m_view->resize(1366, 768);
        m_view->show();
        QApplication::setActiveWindow(m_view.get());
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
        // No shift yet: the opening cash is typed into the form the counter asks with.
        QVERIFY(shiftForm.wait(30000));
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() && QApplication::focusWidget()->objectName() ==
                                                                    QLatin1String("shiftOpeningCash"),
                                 10000);
        test::typeText(QStringLiteral("2000"));
        test::press(Qt::Key_Return);
        QVERIFY(opened.count() > 0 || opened.wait(30000));
        // The window manager hands the activation back to the counter once the dialog is gone.
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QApplication::setActiveWindow(m_view.get());
        QTRY_VERIFY(QApplication::focusWidget());
    }

    void cleanupTestCase() {
        m_view.reset();
        m_demo.stop();
    }

    // Alt+C, the filters, then the quick-create form reached with Down and saved with Ctrl+Enter.
    void customerCreatedInThePicker() {
        backToTheBill();
        test::press(Qt::Key_C, Qt::AltModifier);
        QPointer<widgets::GenericSelectorDialog> picker;
        QTRY_VERIFY((picker = m_view->findChild<widgets::GenericSelectorDialog *>(
                         QStringLiteral("posCustomerPicker"))));
        test::checkModel(picker->model());
        QTRY_VERIFY(picker->filterBox(QStringLiteral("name"))->hasFocus());
        test::typeText(QStringLiteral("Revathi Keyboard"));
        QTRY_COMPARE(picker->visibleRowCount(), 0);
        QVERIFY(picker->quickCreatePanel()->isVisible()); // cards with nothing found offer it
        test::press(Qt::Key_P, Qt::AltModifier);
        QVERIFY(picker->filterBox(QStringLiteral("phone"))->hasFocus());
        test::typeText(QStringLiteral("9876501234"));
        test::press(Qt::Key_Down); // the last filter, no rows: on to the form
        widgets::DynamicForm *form = picker->quickCreateForm();
        QVERIFY(test::focusIn(form));
        QCOMPARE(form->model()->value(QStringLiteral("name")).toString(), QStringLiteral("Revathi Keyboard"));
        QTRY_COMPARE(form->model()->value(QStringLiteral("phone")).toString(), QStringLiteral("9876501234"));
        test::press(Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!picker || !picker->isVisible(), 10000);

        // What the server keeps, and what the counter shows.
        PosService pos(m_demo.api.get());
        QObject owner;
        const core::ApiResult found =
            counterdemo::resultOf(pos.getCustomers(1, 10, QStringLiteral("9876501234"), &owner));
        QVERIFY2(found.success(), qPrintable(found.failureText()));
        QCOMPARE(found.list().size(), 1);
        const QJsonObject stored = found.list().first().toObject();
        QCOMPARE(stored.value(QStringLiteral("name")).toString(), QStringLiteral("Revathi Keyboard"));
        auto *shown = m_view->findChild<QLabel *>(QStringLiteral("posCustomerName"));
        QTRY_COMPARE(shown->text(), stored.value(QStringLiteral("name")).toString());
        QCOMPARE(m_view->controller()->header().value(QStringLiteral("customer_id")).toInteger(),
                 stored.value(QStringLiteral("id")).toInteger());
    }

    void moreMenuFromTheKeyboard() {
        PosController *c = m_view->controller();
        const QStringList texts = menuTexts();
        for (const char *key : {"[Alt+I]", "[Alt+W]", "[Alt+Y]", "[Alt+F]", "[Alt+R]"}) {
            QVERIFY2(std::any_of(texts.cbegin(), texts.cend(),
                                 [key](const QString &text) { return text.contains(QLatin1String(key)); }),
                     key);
        }
        backToTheBill();

        // Bill history.
        test::press(Qt::Key_I, Qt::AltModifier);
        QTRY_VERIFY(m_view->billList() && m_view->billList()->isVisible());
        QTRY_VERIFY(test::focusIn(m_view->billList()));
        test::press(Qt::Key_Escape);
        QTRY_VERIFY(!m_view->billList() || !m_view->billList()->isVisible());
        backToTheBill();

        // The sync panel opens and closes on the same key.
        test::press(Qt::Key_Y, Qt::AltModifier);
        QTRY_VERIFY(m_view->syncPanel() && m_view->syncPanel()->isVisible());
        QTRY_VERIFY(test::focusIn(m_view->syncPanel()));
        test::press(Qt::Key_Y, Qt::AltModifier);
        QTRY_VERIFY(!m_view->syncPanel());
        backToTheBill();

        // Refill on (the customer chosen above gets the reminders), and the menu says so.
        QVERIFY(!c->refillMode());
        test::press(Qt::Key_F, Qt::AltModifier);
        QVERIFY(c->refillMode());
        QVERIFY(menuTexts().join(u'|').contains(QStringLiteral("Refill On")));
        test::press(Qt::Key_F, Qt::AltModifier);
        QVERIFY(!c->refillMode());

        // Keys whose dialogs are not on this counter yet say what they will open.
        const struct {
            int key;
            Qt::KeyboardModifiers modifiers;
            const char *title;
        } announced[] = {
            {Qt::Key_W, Qt::AltModifier, "Wanted Items"},
            {Qt::Key_R, Qt::AltModifier, "Prescriptions"},
            {Qt::Key_O, Qt::AltModifier, "Load Customer Order"},
            {Qt::Key_L, Qt::AltModifier, "Customer Prescriptions"},
            {Qt::Key_F11, Qt::NoModifier, "New Customer Order"},
            {Qt::Key_F9, Qt::NoModifier, "Medicine Combos"},
        };
        for (const auto &item : announced) {
            test::press(item.key, item.modifiers);
            QVERIFY2(m_view->toasts()->visibleTitles().contains(QLatin1String(item.title)), item.title);
        }
    }

    void priceCorrectionKeysOnALine() {
        PosService lookup(m_demo.api.get());
        QObject owner;
        const core::ApiResult page =
            counterdemo::resultOf(lookup.searchStockBatches(QString(), 1, 50, {}, &owner));
        QVERIFY2(page.success(), qPrintable(page.failureText()));
        QJsonObject batch;
        for (const QJsonValue &v : page.list()) {
            const QJsonObject b = v.toObject();
            // In date, with at least a whole pack and a price: the counter refuses the rest.
            if (b.value(QStringLiteral("expiry_date")).toString() > kNow.date().toString(Qt::ISODate) &&
                b.value(QStringLiteral("current_quantity")).toDouble() > 5 &&
                b.value(QStringLiteral("current_quantity")).toDouble() >=
                    b.value(QStringLiteral("pack_size")).toDouble() &&
                b.value(QStringLiteral("mrp_per_unit")).toDouble() > 0 &&
                b.value(QStringLiteral("drug_schedule")).toString() == QLatin1String("NONE")) {
                batch = v.toObject();
                break;
            }
        }
        QVERIFY(!batch.isEmpty());
        m_view->controller()->addBatchFromSearch(batch);
        QTRY_COMPARE(m_view->controller()->model()->rowCount(), 1);
        backToTheBill();
        test::press(Qt::Key_F4); // into the line
        QTRY_VERIFY(test::focusIn(m_view->billingTable()));
        test::press(Qt::Key_E, Qt::ControlModifier);
        QVERIFY(m_view->toasts()->visibleTitles().contains(QStringLiteral("Edit Item Pricing")));
    }
};

QTEST_MAIN(TestCounterKeys)
#include "tst_counterkeys.moc"
