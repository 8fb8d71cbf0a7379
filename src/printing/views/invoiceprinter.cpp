/*
 * Connects invoice jobs to the printer, the print preview and PDF files. print, preview and
 * savePdfAs first pass the job through withLogo, which may fetch the logo, and only then build the
 * layout for printDrawing, previewDrawing or savePdf. Each deferred callback checks a QPointer
 * guard and stops silently when the parent widget it was given is gone. The QPrinter is held by
 * shared_ptr in the callbacks, so it lives until they have run.
 */
#include "printing/views/invoiceprinter.h"

#include "core/i18n/languageservice.h"
#include "core/widgets/views/dialogseams.h"
#include "printing/printlog.h"
#include "printing/views/invoicerender.h"
#include "printing/views/logoloader.h"
#include "printing/views/printseams.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPrinter>
#include <QRegularExpression>
#include <QWidget>

namespace velmo::printing {

namespace {

// Runs `next` with the job's logo in place: fetched when the data names one the job lacks.
void withLogo(const InvoiceJob &job, QObject *context, std::function<void(const InvoiceJob &)> next) {
    const QString address = job.data.brandInfo.logo;
    // No fetch is made when the job already carries a logo, when logos are switched off, or when
    // the data names no logo.
    if (!job.options.logo.isNull() || !job.data.settings.showLogo || address.isEmpty()) {
        next(job);
        return;
    }
    // The job is captured by value because the callback may run after this function has returned.
    LogoLoader::load(address, context, [job, next = std::move(next)](const QImage &image) {
        InvoiceJob withImage = job;
        withImage.options.logo = image;
        next(withImage);
    });
}

QObject *contextFor(QWidget *parent) {
    // Falls back to the application object, so a context is always passed even without a parent
    // window.
    return parent ? static_cast<QObject *>(parent) : QCoreApplication::instance();
}

} // namespace

InvoiceJob InvoiceJob::fromConfig(const PrintData &data, const PrintConfig &config,
                                  std::optional<PrintFormat> format, const QString &forceVariant) {
    InvoiceJob job;
    job.data = data;
    job.format = format.value_or(config.format);
    // An empty forced variant means the configured one.
    job.options.variant = forceVariant.isEmpty() ? config.variant : forceVariant;
    job.options.gstEnabled = config.gstEnabled;
    // The logo stays null here; withLogo fills it in when it is needed.
    job.options.preview = false;
    return job;
}

std::unique_ptr<QPrinter> InvoicePrinter::printerFor(const PagedDrawing &drawing) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Full-page mode puts the origin at the paper's corner, matching the layout's units and its
    // zero margins.
    printer->setFullPage(true);
    printer->setPageLayout(drawing.pageLayout());
    printer->setDocName(drawing.documentTitle());
    printer->setCreator(QStringLiteral("Velmo Billing"));
    return printer;
}

QString InvoicePrinter::suggestedFileName(const PrintData &data) {
    // Each run of characters outside the set becomes one "-". Leading dots and dashes are then
    // stripped, so "/42" becomes "-42", then "42", then "Invoice-42.pdf".
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]+"));
    QString number = data.billInfo.billNo;
    number.replace(unsafe, QStringLiteral("-"));
    number = number.trimmed();
    while (number.startsWith(QLatin1Char('.')) || number.startsWith(QLatin1Char('-')))
        number.remove(0, 1);
    return number.isEmpty() ? QStringLiteral("Invoice.pdf")
                            : QStringLiteral("Invoice-") + number + QStringLiteral(".pdf");
}

void InvoicePrinter::printDrawing(std::shared_ptr<const PagedDrawing> drawing, const QString &sectionId,
                                  QWidget *parent, std::function<void(PrintOutcome)> done) {
    QPointer<QWidget> guard(parent);
    // A null QPointer cannot tell "no parent given" from "parent destroyed", so the flag records
    // which case applies.
    const bool parentGiven = parent != nullptr;
    std::shared_ptr<QPrinter> printer = printerFor(*drawing);
    const PrintJobInfo info{sectionId, printer->docName()};
    PrintSeams::askPrinter(
        printer.get(), info, parent, [drawing, printer, guard, parentGiven, done](bool accepted) {
            if (parentGiven && !guard)
                return; // the window that asked has gone
            PrintOutcome outcome = PrintOutcome::Cancelled;
            if (accepted) {
                outcome = renderPages(*drawing, printer.get()) ? PrintOutcome::Printed : PrintOutcome::Failed;
                if (outcome == PrintOutcome::Failed)
                    qCWarning(lcPrint) << "Printing failed on the chosen printer";
            }
            if (done)
                done(outcome);
        });
}

void InvoicePrinter::previewDrawing(std::shared_ptr<const PagedDrawing> drawing, const QString &sectionId,
                                    QWidget *parent, std::function<void()> done) {
    std::shared_ptr<QPrinter> printer = printerFor(*drawing);
    const PrintJobInfo info{sectionId, printer->docName()};
    PrintSeams::showPreview(
        printer.get(), info, parent, [drawing](QPrinter *target) { renderPages(*drawing, target); },
        [printer, done] {
            if (done)
                done();
        });
}

void InvoicePrinter::print(const InvoiceJob &job, QWidget *parent, std::function<void(PrintOutcome)> done) {
    QPointer<QWidget> guard(parent);
    const bool parentGiven = parent != nullptr;
    withLogo(job, contextFor(parent), [guard, parentGiven, done = std::move(done)](const InvoiceJob &ready) {
        if (parentGiven && !guard)
            return;
        std::shared_ptr<const InvoiceLayout> layout = ready.layout();
        // guard is non-null here when a parent was given, because the check above returned
        // otherwise.
        printDrawing(layout, layout->sectionId(), guard, done);
    });
}

void InvoicePrinter::preview(const InvoiceJob &job, QWidget *parent, std::function<void()> done) {
    QPointer<QWidget> guard(parent);
    withLogo(job, contextFor(parent),
             [guard, parentGiven = parent != nullptr, done](const InvoiceJob &ready) {
                 if (parentGiven && !guard)
                     return;
                 std::shared_ptr<const InvoiceLayout> layout = ready.layout();
                 previewDrawing(layout, layout->sectionId(), guard, done);
             });
}

bool InvoicePrinter::savePdf(const InvoiceJob &job, const QString &filePath, QString *error) {
    const auto layout = job.layout();
    // This runs synchronously and does not fetch a logo, so the PDF has a logo only if the job
    // already carries one.
    return writePdf(*layout, filePath, error);
}

void InvoicePrinter::savePdfAs(const InvoiceJob &job, QWidget *parent,
                               std::function<void(const QString &, bool)> done) {
    QPointer<QWidget> guard(parent);
    widgets::DialogSeams::chooseSaveFile(
        parent, core::t("Save as PDF"), suggestedFileName(job.data), core::t("PDF files (*.pdf)"),
        [job, guard, parentGiven = parent != nullptr, done](const QString &chosen) {
            if (parentGiven && !guard)
                return;
            if (chosen.isEmpty()) {
                if (done)
                    done(QString(), false);
                return;
            }
            // The extension check ignores case, so "bill.PDF" is kept as chosen.
            const QString path = chosen.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)
                                     ? chosen
                                     : chosen + QStringLiteral(".pdf");
            // The logo is fetched only after a file has been chosen, so a cancelled dialog costs
            // no fetch.
            withLogo(job, contextFor(guard), [path, guard, parentGiven, done](const InvoiceJob &ready) {
                if (parentGiven && !guard)
                    return;
                QString error;
                // Only the log line and the ok flag report a failure; the error text itself is not
                // passed on.
                const bool ok = savePdf(ready, path, &error);
                if (!ok)
                    qCWarning(lcPrint) << "Saving the invoice as PDF failed";
                if (done)
                    done(path, ok);
            });
        });
}

} // namespace velmo::printing
