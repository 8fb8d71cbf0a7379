// The schedule register at the counter. The book's rules as a table; then, by keys only in a shown
// billing screen against the demo server: a scheduled line asks for its entry (Escape takes exactly
// that line off the bill, the template fills the next one), after the sale both entries are in the
// register under the bill's number with the sold quantity, and a bill with a Schedule H and a
// Schedule X drug resumed from the pending list cannot be checked out until both have their entries.
#include "mockclock.h"
#include "posdemo.h"
#include "sales/posservice.h"
#include "sales/scheduleregister.h"
#include "sales/searchzonemodel.h"
#include "sales/views/posmessagebox.h"
#include "sales/views/posview.h"
#include "sales/views/scannerkeyfilter.h"
#include "sales/views/scheduleregisterdialog.h"
#include "uidriver.h"

#include "core/widgets/views/genericselectordialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <cmath>

using namespace velmo::core;
using namespace velmo::sales;

namespace {

const QDateTime kNow(QDate(2026, 12, 15), QTime(10, 0));

SaleLine line(qint64 batch, const QString &name, const QString &schedule, double quantity = 1) {
    SaleLine l;
    l.product_id = 500 + batch;
    l.stock_batch_id = batch;
    l.product_name = name;
    l.batch_no = QStringLiteral("B") + QString::number(batch);
    l.expiry_date = QStringLiteral("2027-08-31");
    l.drug_schedule = schedule;
    l.quantity = quantity;
    return l;
}

ScheduleEntry filled(const SaleLine &l) {
    ScheduleEntry e = ScheduleRegisterBook::draftFor(
        l, QStringLiteral("Priya"),
        QJsonObject{{QStringLiteral("name"), QStringLiteral("Ravi")},
                    {QStringLiteral("address"), QStringLiteral("Salem")}},
        QJsonObject{{QStringLiteral("name"), QStringLiteral("Dr. Rao")},
                    {QStringLiteral("registration_no"), QStringLiteral("TN-9")}});
    return e;
}

} // namespace

class TestScheduleRegister : public QObject {
    Q_OBJECT

    counterdemo::DemoCounter m_demo;
    velmo::test::MockClock m_clock{kNow};
    qint64 m_keystrokeMs = 0;
    std::unique_ptr<PosView> m_view;

    PosController *c() { return m_view->controller(); }

    QWidget *focus() {
        if (QApplication::focusWidget())
            return QApplication::focusWidget();
        return QApplication::activeWindow() ? QApplication::activeWindow() : m_view.get();
    }

    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        m_keystrokeMs += 120;
        QTest::keyClick(focus(), Qt::Key(k), mods);
    }

    void type(const QString &text) {
        for (const QChar ch : text) {
            m_keystrokeMs += 120;
            QTest::keyClick(focus(), ch.toLatin1());
        }
    }

    // A batch of the demo pharmacy with this schedule, found by name: in stock and in date.
    QJsonObject scheduledBatch(const QString &name, const QString &schedule) {
        PosService lookup(m_demo.api.get());
        QObject owner;
        const ApiResult page = counterdemo::resultOf(lookup.searchStockBatches(name, 1, 100, {}, &owner));
        for (const QJsonValue &v : page.list()) {
            const QJsonObject b = v.toObject();
            if (b.value(QStringLiteral("drug_schedule")).toString() == schedule &&
                b.value(QStringLiteral("current_quantity")).toDouble() >=
                    4 * std::max(1.0, b.value(QStringLiteral("pack_size")).toDouble()) &&
                b.value(QStringLiteral("mrp_per_unit")).toDouble() > 0 &&
                b.value(QStringLiteral("expiry_date")).toString() > QStringLiteral("2027-06-30"))
                return b;
        }
        return {};
    }

    // Types the name into the search box and takes the first match with Enter.
    void typeAndEnter(const QString &name) {
        if (focus()->objectName() != QLatin1String("posSearchInput"))
            key(Qt::Key_F8);
        QTRY_COMPARE(focus()->objectName(), QStringLiteral("posSearchInput"));
        type(name);
        SearchZoneModel *zone = c()->searchZone();
        QTRY_COMPARE(zone->text(), name);
        // The answer for this name, not the rows of the search before it.
        const auto answered = [zone, name] {
            if (zone->isSearching())
                return false;
            for (int row = 0; row < zone->rowCount(); ++row) {
                const auto batch = zone->batchAt(row);
                if (batch)
                    return batch->value(QStringLiteral("product_name"))
                        .toString()
                        .contains(name, Qt::CaseInsensitive);
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(answered(), 30000);
        // A product with several batches opens its batches on the first Enter; the next takes one.
        const int before = c()->model()->rowCount();
        for (int press = 0; press < 3 && c()->model()->rowCount() == before && !registerDialog(); ++press) {
            key(Qt::Key_Return);
            QTest::qWait(300);
        }
    }

    // The register dialog the counter opened and still shows, if any.
    ScheduleRegisterDialog *registerDialog() {
        for (ScheduleRegisterDialog *dialog : m_view->findChildren<ScheduleRegisterDialog *>()) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    // Fills the open register dialog by keys: patient, address, prescriber and his number (the
    // pharmacist is the cashier already), then Enter.
    void fillRegister(const QString &patient, const QString &doctor, bool sameForRemaining = false) {
        QTRY_VERIFY(registerDialog());
        QTRY_COMPARE(focus()->objectName(), QStringLiteral("registerPatientName"));
        QVERIFY(!registerDialog()->saveButton()->isEnabled());
        type(patient);
        key(Qt::Key_Tab);
        type(QStringLiteral("12 Gandhi Road, Salem"));
        key(Qt::Key_Tab);
        type(doctor);
        key(Qt::Key_Tab);
        type(QStringLiteral("TNMC-4417"));
        if (sameForRemaining) {
            key(Qt::Key_Tab); // "Use same Patient & Doctor details for all remaining scheduled items"
            key(Qt::Key_Space);
        }
        QVERIFY(registerDialog()->saveButton()->isEnabled());
        velmo::test::screenshot(registerDialog(), QStringLiteral("schedule-register-dialog.png"));
        key(Qt::Key_Return);
        QTRY_VERIFY(!registerDialog());
        QApplication::setActiveWindow(m_view.get());
    }

    // The counter's last notice with this title.
    QString noticeText(const QList<PosMessage> &seen, const QString &title) {
        for (auto it = seen.crbegin(); it != seen.crend(); ++it) {
            if (it->title == title)
                return it->text;
        }
        return {};
    }

private Q_SLOTS:
    void book_data() {
        QTest::addColumn<QString>("schedule");
        QTest::addColumn<bool>("needed");
        QTest::newRow("H") << "H" << true;
        QTest::newRow("h1 with spaces") << " h1 " << true;
        QTest::newRow("X") << "x" << true;
        QTest::newRow("OTC") << "OTC" << false;
        QTest::newRow("G") << "G" << false;
        QTest::newRow("NONE") << "NONE" << false;
        QTest::newRow("empty") << "" << false;
    }

    // Which lines need an entry, what checkout says is missing, the template for the remaining
    // lines, and what is sent after the sale.
    void book() {
        QFETCH(QString, schedule);
        QFETCH(bool, needed);
        QCOMPARE(ScheduleRegisterBook::needsEntry(schedule), needed);

        ScheduleRegisterBook book;
        const SaleLine scheduled = line(7, QStringLiteral("Amoxil 500"), schedule, 2);
        const SaleLine plain = line(8, QStringLiteral("Dolo 650"), QStringLiteral("NONE"));
        SaleLine unnamed = line(9, QString(), QStringLiteral("X"));
        unnamed.generic_name = QStringLiteral("Phenobarbitone");
        QStringList expected;
        if (needed)
            expected << QStringLiteral("Amoxil 500");
        expected << QStringLiteral("Phenobarbitone");
        QCOMPARE(book.missing({scheduled, plain, unnamed}), expected);

        // The first entry, with "use the same details": the next scheduled line gets its entry from it.
        book.store(filled(unnamed), true);
        const auto fromTemplate = book.fromTemplate(scheduled);
        QVERIFY(fromTemplate);
        QCOMPARE(fromTemplate->patient_name, QStringLiteral("Ravi"));
        QCOMPARE(fromTemplate->doctor_reg_no, QStringLiteral("TN-9"));
        QCOMPARE(fromTemplate->drug_name, QStringLiteral("Amoxil 500"));
        QCOMPARE(fromTemplate->exp_date, QStringLiteral("08/27"));
        book.store(*fromTemplate, false);
        QVERIFY(book.missing({scheduled, plain, unnamed}).isEmpty());

        // Sent only for batches among the saved items, with their sold quantity and the bill number.
        const QJsonArray items{
            QJsonObject{{QStringLiteral("stock_batch_id"), 7}, {QStringLiteral("quantity"), 2}},
            QJsonObject{{QStringLiteral("stock_batch_id"), 8}, {QStringLiteral("quantity"), 1}}};
        const QJsonArray sent = book.toSend(QStringLiteral("INV-000123"), items, 1, 3);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0)[QStringLiteral("stock_batch_id")].toInteger(), 7);
        QCOMPARE(sent.at(0)[QStringLiteral("qty_sold")].toDouble(), 2.0);
        QCOMPARE(sent.at(0)[QStringLiteral("bill_no")].toString(), QStringLiteral("INV-000123"));
        QCOMPARE(sent.at(0)[QStringLiteral("company_id")].toInteger(), 3);
        QVERIFY(book.toSend(QString(), items, 1, 3).isEmpty()); // no number, nothing to register
    }

    void draftAndSaveRule_data() {
        QTest::addColumn<QString>("cashier");
        QTest::addColumn<QString>("patient");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("pharmacist");
        QTest::addColumn<bool>("canSave");
        QTest::newRow("all given") << "Priya"
                                   << "Ravi" << 1.0 << "Priya" << true;
        QTest::newRow("no cashier name") << ""
                                         << "Ravi" << 1.0 << "Pharmacist" << true;
        QTest::newRow("no patient") << "Priya"
                                    << "" << 1.0 << "Priya" << false;
        QTest::newRow("quantity below one") << "Priya"
                                            << "Ravi" << 0.5 << "Priya" << false;
    }

    void draftAndSaveRule() {
        QFETCH(QString, cashier);
        QFETCH(QString, patient);
        QFETCH(double, quantity);
        QFETCH(QString, pharmacist);
        QFETCH(bool, canSave);
        const ScheduleEntry e =
            ScheduleRegisterBook::draftFor(line(7, QStringLiteral("Amoxil"), QStringLiteral("H")), cashier,
                                           QJsonObject{{QStringLiteral("name"), patient},
                                                       {QStringLiteral("address"), QStringLiteral("Salem")}},
                                           QJsonObject{{QStringLiteral("name"), QStringLiteral("Dr. Rao")}});
        QCOMPARE(e.pharmacist, pharmacist);
        QCOMPARE(e.canSave(quantity), canSave);
    }

    void initTestCase() {
        const QString error = m_demo.start(kNow, QStringLiteral("cashier"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void cleanupTestCase() { m_demo.stop(); }

    void init() {
        m_view = std::make_unique<PosView>(m_demo.api.get(), m_demo.auth.get(), &m_clock);
        m_view->scanner()->setKeystrokeClock([this] { return m_keystrokeMs; });
        QSignalSpy shiftForm(c(), &PosController::shiftStartRequested);
        QSignalSpy opened(c(), &PosController::openingFinished);
        m_view->resize(1366, 768);
        m_view->show();
        QApplication::setActiveWindow(m_view.get());
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
        if (m_demo.auth->getShiftSessionId() == 0) {
            QVERIFY(shiftForm.wait(30000));
            QTRY_VERIFY(focus() && focus()->window()->objectName() != m_view->objectName());
            type(QStringLiteral("2000"));
            key(Qt::Key_Return);
        }
        QVERIFY(opened.count() > 0 || opened.wait(30000));
        QTRY_COMPARE(focus()->objectName(), QStringLiteral("posSearchInput"));
    }

    void cleanup() {
        for (PosMessageBox *box : m_view->messageBoxes())
            box->choose(QStringLiteral("close"));
        m_view.reset();
    }

    // Escape takes the scheduled line just added off; "use the same details" registers the next
    // scheduled line without a dialog; after the sale both entries are in the register.
    void scheduledDrugsAreRegisteredWithTheSale() {
        const QJsonObject plain = counterdemo::sellableBatches(m_demo.api.get()).value(0);
        const QJsonObject h = scheduledBatch(QStringLiteral("Amoxicillin"), QStringLiteral("H"));
        const QJsonObject x = scheduledBatch(QStringLiteral("Phenobarbitone"), QStringLiteral("X"));
        QVERIFY(!plain.isEmpty() && !h.isEmpty() && !x.isEmpty());
        const QString hName = h.value(QStringLiteral("product_name")).toString();
        const QString xName = x.value(QStringLiteral("product_name")).toString();

        typeAndEnter(plain.value(QStringLiteral("product_name")).toString());
        QTRY_COMPARE(c()->model()->rowCount(), 1);
        const qint64 plainBatch = c()->lines().at(0).stock_batch_id;
        typeAndEnter(hName);
        QTRY_VERIFY(registerDialog());
        QCOMPARE(c()->model()->rowCount(), 2);
        key(Qt::Key_Escape);
        QTRY_VERIFY(!registerDialog());
        QTRY_COMPARE(c()->model()->rowCount(), 1);
        QCOMPARE(c()->lines().at(0).stock_batch_id, plainBatch);
        QApplication::setActiveWindow(m_view.get());

        typeAndEnter(hName);
        fillRegister(QStringLiteral("Ravi Kumar"), QStringLiteral("Dr. Meena Rao"), true);
        typeAndEnter(xName);
        QTRY_COMPARE(c()->model()->rowCount(), 3);
        QTest::qWait(300);
        QVERIFY(!registerDialog()); // from the template
        QCOMPARE(c()->scheduleRegister().entries().size(), 2);

        key(Qt::Key_F12);
        QTRY_VERIFY(c()->isPaymentOpen());
        QTRY_COMPARE(focus()->objectName(), QStringLiteral("paymentCashInput"));
        type(QString::number(qint64(std::ceil(c()->amountPayable()))));
        key(Qt::Key_F12);
        QTRY_VERIFY_WITH_TIMEOUT(c()->isAwaitingAnswer(QStringLiteral("sale-completed")), 30000);
        const QString invoice = c()->invoiceNoText();
        QMap<qint64, double> sold;
        for (const SaleLine &l : c()->lines())
            sold.insert(l.stock_batch_id, l.quantity);

        // Both entries are in the register under the bill's number, with the sold quantities.
        // Read as the owner, who may see the register (the cashier may not).
        const QString owner = m_demo.session.signIn(QStringLiteral("owner"));
        QVERIFY(!owner.isEmpty());
        QJsonArray entries;
        QString lastAnswer;
        const auto registered = [&] {
            const auto answer = m_demo.session.call(
                "GET", QStringLiteral("/schedule-registers?range=all&search=") + invoice, {}, owner,
                {{QByteArrayLiteral("X-Company-ID"), QByteArray::number(m_demo.auth->getCompanyId())}});
            entries = answer.rows();
            lastAnswer = QStringLiteral("%1 %2 entries").arg(answer.status).arg(entries.size());
            return entries.size() == 2;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(registered(), qPrintable(lastAnswer), 30000);
        QSet<QString> schedules;
        for (const QJsonValue &v : entries) {
            const QJsonObject e = v.toObject();
            QCOMPARE(e.value(QStringLiteral("bill_no")).toString(), invoice);
            QCOMPARE(e.value(QStringLiteral("patient_name")).toString(), QStringLiteral("Ravi Kumar"));
            QCOMPARE(e.value(QStringLiteral("doctor_name")).toString(), QStringLiteral("Dr. Meena Rao"));
            QCOMPARE(e.value(QStringLiteral("doctor_reg_no")).toString(), QStringLiteral("TNMC-4417"));
            QCOMPARE(e.value(QStringLiteral("qty_sold")).toDouble(),
                     sold.value(e.value(QStringLiteral("stock_batch_id")).toInteger(), -1));
            schedules.insert(e.value(QStringLiteral("drug_schedule")).toString());
        }
        QCOMPARE(schedules, (QSet<QString>{QStringLiteral("H"), QStringLiteral("X")}));
    }

    // A bill with an H and an X line kept as pending and resumed from the pending list has no
    // entries on this screen: checkout is refused, naming what is missing, until both are given.
    void resumedBillWaitsForItsEntries() {
        const QJsonObject h = scheduledBatch(QStringLiteral("Amoxicillin"), QStringLiteral("H"));
        const QJsonObject x = scheduledBatch(QStringLiteral("Phenobarbitone"), QStringLiteral("X"));
        QVERIFY(!h.isEmpty() && !x.isEmpty());
        const QString hName = h.value(QStringLiteral("product_name")).toString();
        const QString xName = x.value(QStringLiteral("product_name")).toString();
        QList<PosMessage> seen;
        connect(c(), &PosController::message, this, [&seen](const PosMessage &m) { seen.append(m); });

        typeAndEnter(hName);
        fillRegister(QStringLiteral("Ravi Kumar"), QStringLiteral("Dr. Meena Rao"));
        typeAndEnter(xName);
        fillRegister(QStringLiteral("Ravi Kumar"), QStringLiteral("Dr. Meena Rao"));
        QTRY_COMPARE(c()->model()->rowCount(), 2);
        key(Qt::Key_F6);
        QTRY_VERIFY_WITH_TIMEOUT(c()->isAwaitingAnswer(QStringLiteral("pending-saved")), 30000);
        const QString pendingNo = c()->invoiceNoText();
        key(Qt::Key_Return);
        QTRY_COMPARE(c()->model()->rowCount(), 0);

        key(Qt::Key_F7);
        QTRY_VERIFY(m_view->billList() && m_view->billList()->isVisible());
        QTRY_COMPARE(focus()->objectName(), QStringLiteral("selectorFilter_invoice_no"));
        type(pendingNo);
        QAbstractItemView *rows = m_view->billList()->findChild<QAbstractItemView *>();
        QTRY_VERIFY_WITH_TIMEOUT(rows && rows->model()->rowCount() == 1, 30000);
        key(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(c()->model()->rowCount(), 2, 30000);
        QApplication::setActiveWindow(m_view.get());
        QTRY_VERIFY(!QApplication::activeModalWidget());

        key(Qt::Key_F12);
        QTRY_VERIFY(registerDialog());
        QVERIFY(!c()->isPaymentOpen());
        const QString refusal = noticeText(seen, QStringLiteral("Schedule Register Pending"));
        QVERIFY2(refusal.contains(hName) && refusal.contains(xName) && refusal.endsWith(u'.'),
                 qPrintable(refusal));
        fillRegister(QStringLiteral("Ravi Kumar"), QStringLiteral("Dr. Meena Rao"));
        seen.clear();
        key(Qt::Key_F12);
        QTRY_VERIFY(registerDialog());
        QVERIFY(!c()->isPaymentOpen());
        const QString second = noticeText(seen, QStringLiteral("Schedule Register Pending"));
        // The first dialog registered one of the two (the first in the bill's order); the other is left.
        QVERIFY2(second.contains(hName) != second.contains(xName), qPrintable(second));
        fillRegister(QStringLiteral("Ravi Kumar"), QStringLiteral("Dr. Meena Rao"));
        key(Qt::Key_F12);
        QTRY_VERIFY(c()->isPaymentOpen());
        QCOMPARE(c()->scheduleRegister().entries().size(), 2);
    }
};

QTEST_MAIN(TestScheduleRegister)
#include "tst_scheduleregister.moc"
