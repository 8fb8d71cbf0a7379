// Proves the print flow: the print host previews, prints automatically 500 ms after opening (not
// when closed first), swaps in the printable section of its format before the print dialog,
// ignores a second request while printing and closes whatever the dialog answers; the counter's
// variant and GST mode are read at opening; invoices save as PDF; a view's section prints by id;
// the schedule register page prints its stored data by itself and never prints without data.

#include "core/widgets/views/dialogseams.h"
#include "printfixtures.h"
#include "printing/sessionstore.h"
#include "printing/views/invoiceprinter.h"
#include "printing/views/invoicerender.h"
#include "printing/views/printhost.h"
#include "printing/views/printseams.h"
#include "printing/views/scheduleregisterlayout.h"
#include "printing/views/scheduleregisterprintview.h"
#include "printing/views/viewprinter.h"
#include "printsession.h"

#include <poppler-qt6.h>

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace velmo::printing;
using velmo::test::ManualDelays;
using velmo::test::PrintSession;

// Each test drives the code under test through seams instead of real dialogs and timers:
// FakePrintDialog installs a PrintSeams callback that only records requests until the test accepts
// or cancels them, and ManualDelays lets a test move time forward by exact milliseconds.
// HostFixture builds a PrintHost inside a shown window over a 30-item sample bill. Accepted prints
// and saved files are PDFs that Poppler reopens to count pages or pull out text. registerData and
// registerText feed ScheduleRegisterLayout the same JSON shape the register view stores and read
// its printed words back.
Q_DECLARE_METATYPE(velmo::printing::PrintOutcome)

namespace {

// Shortens the many JSON keys below; QLatin1String converts to a QJsonObject key without a QString
// literal.
QLatin1String k(const char *key) {
    return QLatin1String(key);
}

// Builds three register rows with one twist each, so single tests can check several rules: the row
// at index 1 has an empty bill number (printed as "NA"), the row at index 2 has schedule "NONE",
// and the others get bill numbers from i + 40, so index 0 gives "INV-0040". The schedule and range
// arguments land in "filters", where the layout picks its heading from them.
QJsonObject registerData(const QString &schedule, const QString &range) {
    QJsonArray entries;
    for (int i = 0; i < 3; ++i)
        entries.append(
            QJsonObject{{k("date"), QStringLiteral("2026-12-0%1 10:15:00").arg(i + 1)},
                        {k("bill_no"), i == 1 ? QString() : QStringLiteral("INV-00%1").arg(i + 40)},
                        {k("doctor_name"), QStringLiteral("R. Lakshmi")},
                        {k("patient_name"), QStringLiteral("Murugan")},
                        {k("drug_name"), QStringLiteral("Alprazolam 0.5 mg")},
                        {k("drug_schedule"), i == 2 ? QStringLiteral("NONE") : QStringLiteral("H1")},
                        {k("qty_sold"), 10},
                        {k("mfrs"), QStringLiteral("Torrent Pharma")},
                        {k("batch_no"), QStringLiteral("alp24x")}});
    return {{k("entries"), entries},
            {k("branch"), QJsonObject{{k("shop_name"), QStringLiteral("Sri Murugan Medicals")},
                                      {k("owner_name"), QStringLiteral("S. Arun Kumar")},
                                      {k("dl_number"), QStringLiteral("TN-15-20B")},
                                      {k("gstin"), QStringLiteral("33AABCS1234K1Z9")}}},
            {k("filters"), QJsonObject{{k("range"), range},
                                       {k("from"), QStringLiteral("2026-12-01")},
                                       {k("to"), QStringLiteral("2026-12-15")},
                                       {k("schedule"), schedule}}},
            {k("generatedAt"), QStringLiteral("2026-12-15T10:42:00")}};
}

// Renders the layout to a PDF in a temporary directory and returns its text. Pages are joined with
// newlines and then simplified(), so line breaks and runs of spaces become single spaces and a
// test can match a whole table row as one string. Returns an empty string when the PDF cannot be
// written; *pages becomes 0 when Poppler cannot load the file.
QString registerText(const QJsonObject &data, int *pages = nullptr) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.pdf"));
    ScheduleRegisterLayout layout(data);
    if (!writePdf(layout, path))
        return {};
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(path);
    QString text;
    // The doc check guards the loop, so an unloadable file yields empty text rather than a null
    // dereference.
    for (int i = 0; doc && i < doc->numPages(); ++i)
        text += doc->page(i)->text(QRectF()) + QLatin1Char('\n');
    if (pages)
        *pages = doc ? doc->numPages() : 0;
    return text.simplified();
}

// Stands in for the platform print dialog: records each request and answers when told to, by
// printing to a PDF file (accepted) or cancelling.
struct FakePrintDialog {
    // The printer belongs to the code that asked for the dialog; done is its continuation and must
    // be called to finish or cancel the job.
    struct Request {
        PrintJobInfo info;
        QPrinter *printer;
        std::function<void(bool)> done;
    };
    QList<Request> requests;
    QTemporaryDir dir;

    // The lambda captures this, so the fake must outlive every request it records; the destructor
    // removes the seam so later tests are not answered by a dead object.
    FakePrintDialog() {
        PrintSeams::setPrintDialog(
            [this](QPrinter *printer, const PrintJobInfo &info, QWidget *, std::function<void(bool)> done) {
                requests.append({info, printer, std::move(done)});
            });
    }
    ~FakePrintDialog() { PrintSeams::reset(); }

    // Accepts the last request, printing into a PDF; returns its page count.
    int accept() {
        // Requires at least one recorded request. The page count is read right after done(true),
        // so the test depends on printing having finished inside that call.
        Request r = requests.last();
        // Naming the file after the request count keeps each accepted print in its own file. A
        // result of -1 means the PDF did not load, which makes any page-count comparison fail.
        const QString path = dir.filePath(QStringLiteral("printed-%1.pdf").arg(requests.size()));
        r.printer->setOutputFormat(QPrinter::PdfFormat);
        r.printer->setOutputFileName(path);
        r.done(true);
        std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(path);
        return doc ? doc->numPages() : -1;
    }
    // Answers the latest request with false, as a user closing the print dialog would.
    void cancel() { requests.last().done(false); }
};

// Members are destroyed in reverse order: the window goes first and deletes the host it owns,
// before the delays and session the host was given pointers to.
struct HostFixture {
    PrintSession session;
    ManualDelays delays;
    QWidget window;
    PrintHost *host = nullptr;

    // The 30-item bill is what makes the page counts below span two pages. autoPrint defaults to
    // off, so only the tests that ask for it print without a button press.
    explicit HostFixture(PrintFormat format = PrintFormat::A4, bool autoPrint = false) {
        window.resize(1100, 800);
        host = new PrintHost(&session.service, &window);
        host->setDelays(&delays);
        host->setPrintData(velmo::test::sampleBill(30));
        host->setFormat(format);
        host->setAutoPrint(autoPrint);
        window.show();
    }
    // Returns null when no button has that object name, so a renamed button shows up as a crash in
    // the test that uses it.
    QPushButton *button(const char *name) const {
        return host->findChild<QPushButton *>(QLatin1String(name));
    }
};

} // namespace

class TestPrintHost : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Registering PrintOutcome lets QSignalSpy store it and lets value<PrintOutcome>() read it
    // back; fonts load once so every test measures text the same way.
    void initTestCase() {
        qRegisterMetaType<PrintOutcome>();
        velmo::test::loadInvoiceFonts();
    }

    void previewShowsTheFormatWithoutSection() {
        HostFixture f(PrintFormat::A5);
        QSignalSpy opened(f.host, &PrintHost::openChange);
        f.host->setOpen(true);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.at(0).at(0).toBool(), true);
        QVERIFY(f.host->isVisible());
        QCOMPARE(f.host->objectName(), QStringLiteral("app-pos-print-host"));
        QCOMPARE(f.host->findChild<QLabel *>(QStringLiteral("print-host-title"))->text(),
                 QStringLiteral("A5 Print Preview"));
        QCOMPARE(f.button("print-host-print")->text(), QStringLiteral("Print"));
        QCOMPARE(f.button("print-host-close")->text(), QStringLiteral("X"));
        QVERIFY(f.host->currentLayout()->options().preview);
        QVERIFY(f.host->currentLayout()->sectionId().isEmpty());
        QCOMPARE(f.host->currentLayout()->format(), PrintFormat::A5);
        // The host fills its parent's rect instead of opening a window of its own.
        QCOMPARE(f.host->geometry(), f.window.rect()); // covers its parent
        QTRY_VERIFY(f.button("print-host-print")->hasFocus());

        // The screenshot is written only when the environment variable names a folder, so normal
        // runs write no files.
        const QString dir = qEnvironmentVariable("VELMO_INVOICE_PNG_DIR");
        if (!dir.isEmpty())
            QVERIFY(f.window.grab().save(dir + QStringLiteral("/print-host-a5.png")));
    }

    // "Print Invoice" on a completed sale: printed without pressing Print, the dot section.
    void autoPrintPrintsTheSectionOfItsFormat() {
        FakePrintDialog dialog;
        HostFixture f(PrintFormat::Dot, true);
        QSignalSpy closed(f.host, &PrintHost::closed);
        QSignalSpy openChange(f.host, &PrintHost::openChange);
        QSignalSpy finished(f.host, &PrintHost::printFinished);
        f.host->setOpen(true);

        // Advancing 499 and then 1 pins the automatic print to exactly 500 ms after opening.
        f.delays.advance(499);
        QVERIFY(!f.host->isPrinting());
        f.delays.advance(1);
        QVERIFY(f.host->isPrinting());
        QVERIFY(f.host->isPrintMode());
        QCOMPARE(f.host->currentLayout()->sectionId(), QStringLiteral("pos-dot-print-section"));
        QVERIFY(!f.button("print-host-print")->isVisible()); // only the section shows
        QCOMPARE(f.button("print-host-print")->text(), QStringLiteral("Printing..."));
        QVERIFY(!f.button("print-host-print")->isEnabled());

        // Once print mode is on, the dialog is requested another 300 ms later, giving the
        // swapped-in section time to be drawn.
        f.delays.advance(299);
        QCOMPARE(dialog.requests.size(), 0); // the swap is drawn first
        f.delays.advance(1);
        QCOMPARE(dialog.requests.size(), 1);
        QCOMPARE(dialog.requests.at(0).info.sectionId, QStringLiteral("pos-dot-print-section"));
        QCOMPARE(dialog.accept(), 2); // 30 items on dot stationery: 20 + 10

        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).value<PrintOutcome>(), PrintOutcome::Printed);
        QCOMPARE(closed.count(), 1);
        // Uses last() because the spy also holds the true sent at opening.
        QCOMPARE(openChange.last().at(0).toBool(), false);
        QVERIFY(!f.host->isOpen());
        QVERIFY(!f.host->isVisible());
        QVERIFY(!f.host->isPrinting());
    }

    void closingBeforeTheAutomaticPrintCancelsIt() {
        FakePrintDialog dialog;
        HostFixture f(PrintFormat::Thermal, true);
        QSignalSpy closed(f.host, &PrintHost::closed);
        f.host->setOpen(true);
        // Closing at 300 ms falls inside the 500 ms wait; the 5000 ms that follow would pass any
        // pending timer, yet no dialog is requested.
        f.delays.advance(300);
        QTest::mouseClick(f.button("print-host-close"), Qt::LeftButton);
        QCOMPARE(closed.count(), 1);
        f.delays.advance(5000);
        QCOMPARE(dialog.requests.size(), 0);
        QVERIFY(!f.host->isPrinting());
    }

    // Closed and opened again: only the second opening's timer prints, at its own 500 ms.
    void reopeningRestartsTheAutomaticPrint() {
        FakePrintDialog dialog;
        HostFixture f(PrintFormat::Thermal, true);
        f.host->setOpen(true);
        f.delays.advance(100);
        f.host->setOpen(false);
        f.delays.advance(100);
        f.host->setOpen(true);
        // Timeline: opened at 0, closed at 100, reopened at 200. At 500 the first opening's
        // deadline passes without a print; at 700 (200 + 500) the second fires.
        f.delays.advance(300); // the first opening's 500 ms pass
        QVERIFY(!f.host->isPrinting());
        f.delays.advance(200);
        QVERIFY(f.host->isPrinting());
    }

    void aSecondRequestWhilePrintingIsIgnored() {
        FakePrintDialog dialog;
        HostFixture f(PrintFormat::A4);
        QSignalSpy closed(f.host, &PrintHost::closed);
        QSignalSpy finished(f.host, &PrintHost::printFinished);
        f.host->setOpen(true);
        // Three routes ask to print: the button, a direct call and the Return key. After 1000 ms,
        // enough for the draw delay, there is still only one dialog request.
        QTest::mouseClick(f.button("print-host-print"), Qt::LeftButton);
        f.host->printAndClose();
        QTest::keyClick(f.host, Qt::Key_Return);
        f.delays.advance(1000);
        QCOMPARE(dialog.requests.size(), 1);

        // The dialog is still up: Escape does not close the host under it.
        QTest::keyClick(f.host, Qt::Key_Escape);
        // Escape is ignored while a print is in progress, so the host is not torn down under the
        // open dialog.
        QVERIFY(f.host->isOpen());
        dialog.cancel();
        QCOMPARE(finished.at(0).at(0).value<PrintOutcome>(), PrintOutcome::Cancelled);
        QCOMPARE(closed.count(), 1); // a cancelled print closes the host too
        QVERIFY(!f.host->isOpen());
    }

    void keyboard() {
        FakePrintDialog dialog;
        HostFixture f(PrintFormat::A4);
        f.host->setOpen(true);
        QTest::keyClick(f.host, Qt::Key_Escape);
        QVERIFY(!f.host->isOpen());
        f.host->setOpen(true);
        // Ctrl+P sets printing at once, without advancing delays; only the dialog waits for the
        // draw delay.
        QTest::keyClick(f.host, Qt::Key_P, Qt::ControlModifier);
        QVERIFY(f.host->isPrinting());
    }

    void variantAndGstComeFromTheConfiguration() {
        HostFixture f(PrintFormat::A4);
        // The counter and branch settings are read when the host opens, so each change below is
        // followed by closing and reopening before checking.
        f.session.auth.setCounter({{k("print_template_variant"), QStringLiteral("template_3")}});
        f.session.auth.setBranch({{k("tax_enabled"), 1}});
        f.host->setOpen(true);
        QCOMPARE(f.host->variant(), QStringLiteral("template_3"));
        QVERIFY(f.host->gstEnabled());
        QCOMPARE(f.host->currentLayout()->options().variant, QStringLiteral("template_3"));
        // A forced variant overrides the counter's setting and reaches the current layout without
        // reopening.
        f.host->setForceVariant(QStringLiteral("template_5"));
        QCOMPARE(f.host->currentLayout()->options().variant, QStringLiteral("template_5"));
        f.host->setOpen(false);

        // tax_enabled is given as the string "0" here and as the number 1 above; both forms are
        // read, and with GST off the layout's title changes to "BILL OF SUPPLY".
        f.session.auth.setBranch({{k("tax_enabled"), QStringLiteral("0")}});
        f.host->setOpen(true);
        QVERIFY(!f.host->gstEnabled());
        QCOMPARE(f.host->currentLayout()->title(), QStringLiteral("BILL OF SUPPLY"));
    }

    void savesAsPdf() {
        HostFixture f(PrintFormat::A4);
        QTemporaryDir dir;
        QString asked;
        velmo::widgets::DialogSeams::setSaveFile(
            [&](QWidget *, const QString &, const QString &suggested, const QString &, auto answer) {
                asked = suggested;
                // The answer has no extension, and the file is then loaded as bill.pdf, so the
                // host adds ".pdf" itself.
                answer(dir.filePath(QStringLiteral("bill")));
            });
        f.host->setOpen(true);
        QTest::mouseClick(f.button("print-host-pdf"), Qt::LeftButton);
        // Removed before the assertions so that a failing check cannot leave the save-file seam
        // installed for later tests.
        velmo::widgets::DialogSeams::resetAll();
        QCOMPARE(asked, QStringLiteral("Invoice-INV-000417.pdf"));
        std::unique_ptr<Poppler::Document> doc =
            Poppler::Document::load(dir.filePath(QStringLiteral("bill.pdf")));
        QVERIFY(doc);
        QCOMPARE(doc->numPages(), 2); // 30 items on A4: 25 + 5
        QCOMPARE(f.host->findChild<QLabel *>(QStringLiteral("print-host-status"))->text(),
                 QStringLiteral("Saved as PDF"));
    }

    // A print whose window closed while the dialog was up reports nothing and does not crash.
    void printForAClosedWindowIsDropped() {
        // The parent is deleted while its dialog request is still pending; cancelling afterwards
        // must not call the callback that captured the parent's job.
        FakePrintDialog dialog;
        auto *parent = new QWidget;
        bool reported = false;
        InvoiceJob job;
        job.data = velmo::test::sampleBill(2);
        InvoicePrinter::print(job, parent, [&](PrintOutcome) { reported = true; });
        QCOMPARE(dialog.requests.size(), 1);
        // The job sets no format, and the request names the thermal section, so that is where an
        // unformatted invoice goes.
        QCOMPARE(dialog.requests.at(0).info.sectionId, QStringLiteral("pos-thermal-print-section"));
        delete parent;
        dialog.cancel();
        QVERIFY(!reported);
    }

    void previewDialogDrawsTheInvoice() {
        QImage drawn;
        PrintSeams::setPreviewDialog([&](QPrinter *printer, const PrintJobInfo &, QWidget *,
                                         std::function<void(QPrinter *)> paint, std::function<void()> done) {
            QTemporaryDir dir;
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(dir.filePath(QStringLiteral("p.pdf")));
            paint(printer);
            std::unique_ptr<Poppler::Document> doc =
                Poppler::Document::load(dir.filePath(QStringLiteral("p.pdf")));
            if (doc)
                drawn = doc->page(0)->renderToImage(30, 30);
            done();
        });
        bool closed = false;
        InvoiceJob job;
        job.data = velmo::test::sampleBill(2);
        job.format = PrintFormat::A5;
        InvoicePrinter::preview(job, nullptr, [&] { closed = true; });
        // The seam runs synchronously, so closed and drawn are already set once preview returns
        // and the seam can be reset.
        PrintSeams::reset();
        QVERIFY(closed);
        QVERIFY(!drawn.isNull());
        QVERIFY(drawn.width() > drawn.height()); // A5 lies on its side
    }

    void viewPrinterPrintsASectionById() {
        FakePrintDialog dialog;
        ManualDelays delays;
        QWidget root;
        auto *section = new QLabel(QStringLiteral("Schedule H1 register"), &root);
        section->setObjectName(QStringLiteral("schedule-register-print-section"));
        root.resize(400, 300);

        // Expects the warning and keeps it out of the test log; an unknown id produces no dialog
        // request even after 1000 ms.
        QTest::ignoreMessage(QtWarningMsg, "Element with ID missing-section not found.");
        ViewPrinter::printCurrentView(&root, QStringLiteral("missing-section"), &delays);
        delays.advance(1000);
        QCOMPARE(dialog.requests.size(), 0);

        ViewPrinter::printCurrentView(&root, QStringLiteral("schedule-register-print-section"), &delays);
        // A section that is found is requested 500 ms after the call, the same wait the host uses.
        delays.advance(499);
        QCOMPARE(dialog.requests.size(), 0);
        delays.advance(1);
        QCOMPARE(dialog.requests.size(), 1);
        QCOMPARE(dialog.requests.at(0).info.sectionId, QStringLiteral("schedule-register-print-section"));
        QCOMPARE(dialog.accept(), 1);
    }

    void scheduleRegisterPage() {
        int pages = 0;
        const QString all =
            registerText(registerData(QStringLiteral("ALL"), QStringLiteral("custom")), &pages);
        QCOMPARE(pages, 1);
        QVERIFY(all.contains(QStringLiteral("SRI MURUGAN MEDICALS")));
        QVERIFY(all.contains(QStringLiteral("OWNER/PHARMACIST: S. Arun Kumar")));
        QVERIFY(all.contains(QStringLiteral("DL: TN-15-20B")));
        QVERIFY(all.contains(QStringLiteral("GST: 33AABCS1234K1Z9")));
        // With range "custom" the heading prints the from and to dates of the filters; with any
        // other range it prints the range key in capitals, as the THIS_MONTH check below shows.
        QVERIFY(all.contains(QStringLiteral("Prescription Register for the period 01/12/26 to 15/12/26")));
        // Column headings are cut to a fixed width, and the manufacturer field is uppercased and
        // cut to five characters.
        QVERIFY(all.contains(
            QStringLiteral("S.N Bill No Name of the Pre Name of the Pat Name of the Dru Qty Mfrs")));
        QVERIFY(all.contains(
            QStringLiteral("1 INV-0040 R. LAKSHMI MURUGAN ALPRAZOLAM 0.5 MG 10 TORRE ALP24X 01/12/26")));
        // The row with the empty bill number prints "NA" in its place.
        QVERIFY(all.contains(QStringLiteral("2 NA R. LAKSHMI")));
        QVERIFY(all.contains(QStringLiteral("(SCH H1)")));

        const QString one = registerText(registerData(QStringLiteral("H1"), QStringLiteral("this_month")));
        QVERIFY(one.contains(QStringLiteral("Prescription Register Schedule H1 for the period THIS_MONTH")));

        QJsonObject none = registerData(QStringLiteral("ALL"), QStringLiteral("today"));
        none.insert(k("entries"), QJsonArray());
        // An empty entries array prints a message instead of an empty table.
        QVERIFY(registerText(none).contains(QStringLiteral("No records found for the selected period.")));

        // A long register runs on over pages, each with its head.
        QJsonObject many = registerData(QStringLiteral("ALL"), QStringLiteral("today"));
        QJsonArray entries;
        // Copies the first row 100 times so the table must overflow a single page.
        for (int i = 0; i < 100; ++i)
            entries.append(many.value(k("entries")).toArray().at(0));
        many.insert(k("entries"), entries);
        ScheduleRegisterLayout layout(many);
        QVERIFY(layout.pageCount() > 1);
        // Page count is the ceiling of rows over rowsPerPage; if rowsPerPage were 40, (100 + 39) /
        // 40 = 3 pages.
        QCOMPARE(layout.pageCount(), (100 + layout.rowsPerPage() - 1) / layout.rowsPerPage());

        const QString dir = qEnvironmentVariable("VELMO_INVOICE_PNG_DIR");
        if (!dir.isEmpty())
            QVERIFY(renderPageImage(
                        ScheduleRegisterLayout(registerData(QStringLiteral("H1"), QStringLiteral("custom"))),
                        0, 100)
                        .save(dir + QStringLiteral("/schedule-register.png")));
    }

    void scheduleRegisterPrintsStoredDataByItself() {
        FakePrintDialog dialog;
        ManualDelays delays;
        SessionStore store;
        ScheduleRegisterPrintStore schedule(&store);
        // Data goes through the session store, and the view is given no data of its own, so it has
        // to read what the store holds.
        schedule.setScheduleData(registerData(QStringLiteral("ALL"), QStringLiteral("today")));
        ScheduleRegisterPrintView view(std::nullopt, nullptr, &schedule);
        view.setDelays(&delays);
        QVERIFY(view.hasData());
        view.resize(900, 700);
        view.show();
        QVERIFY(view.findChild<QWidget *>(QStringLiteral("schedule-register-print-section")));
        // A view that prints by itself waits 2000 ms: nothing at 1999, one request at 2000.
        delays.advance(1999);
        QCOMPARE(dialog.requests.size(), 0);
        delays.advance(1);
        QCOMPARE(dialog.requests.size(), 1);
        QCOMPARE(dialog.requests.at(0).info.sectionId, QStringLiteral("schedule-register-print-section"));
        QCOMPARE(dialog.accept(), 1);
    }

    void scheduleRegisterWithoutDataNeverPrints() {
        FakePrintDialog dialog;
        ManualDelays delays;
        SessionStore store;
        ScheduleRegisterPrintStore schedule(&store);
        // A stored value that is not JSON must be rejected with a warning containing "not
        // readable".
        store.setItem(ScheduleRegisterPrintStore::Key, QStringLiteral("not json"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not readable")));
        ScheduleRegisterPrintView view(std::nullopt, nullptr, &schedule);
        view.setDelays(&delays);
        view.show();
        QVERIFY(!view.hasData());
        QCOMPARE(view.findChild<QLabel *>(QStringLiteral("schedule-register-no-data"))->text(),
                 QStringLiteral("No print data available. Please return to the dashboard and try again."));
        auto *close = view.findChild<QPushButton *>(QStringLiteral("schedule-register-close"));
        QCOMPARE(close->text(), QStringLiteral("Close Window"));
        // Even 10 s later no dialog is requested; the only way out is the close button, which
        // emits closeRequested.
        delays.advance(10000);
        QCOMPARE(dialog.requests.size(), 0);
        QSignalSpy leave(&view, &ScheduleRegisterPrintView::closeRequested);
        QTest::mouseClick(close, Qt::LeftButton);
        QCOMPARE(leave.count(), 1);
    }

    void embeddedRegisterDoesNotPrintByItself() {
        FakePrintDialog dialog;
        ManualDelays delays;
        // Data passed straight to the constructor; with auto print turned off, 5000 ms go by
        // without a request.
        ScheduleRegisterPrintView view(registerData(QStringLiteral("ALL"), QStringLiteral("today")));
        view.setDelays(&delays);
        view.setAutoPrint(false);
        view.show();
        delays.advance(5000);
        QCOMPARE(dialog.requests.size(), 0);
        QTest::mouseClick(view.findChild<QPushButton *>(QStringLiteral("schedule-register-print")),
                          Qt::LeftButton);
        // A button press asks for the dialog at once, without advancing delays.
        QCOMPARE(dialog.requests.size(), 1);
    }
};

// QTEST_MAIN provides the application object the widget tests need, and the moc include is
// required because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestPrintHost)
#include "tst_printhost.moc"
