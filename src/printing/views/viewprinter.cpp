/*
 * Prints one widget of a screen on A4 pages. printCurrentView finds the widget by object name,
 * waits SettleDelayMs through the Delays object, then asks for a printer through
 * PrintSeams::askPrinter and, once accepted, draws the widget with renderWidget. The delay and the
 * dialog both finish later, so each step checks through a QPointer that the widget still exists
 * before touching it, and `done` is only reached on that path.
 */
#include "printing/views/viewprinter.h"

#include "core/i18n/languageservice.h"
#include "printing/printlog.h"
#include "printing/views/invoiceprinter.h"
#include "printing/views/printseams.h"

#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QWidget>

namespace velmo::printing {

namespace {

constexpr int SettleDelayMs = 500;

// Returns false when the painter cannot start or a new page fails, so the caller reports Failed.
bool renderWidget(QWidget *section, QPrinter *printer) {
    QPainter painter;
    if (!painter.begin(printer))
        return false;
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    // Fit the width of the page, never larger than the screen's size on paper.
    const double scale = std::min(page.width() / std::max(1, section->width()), printer->resolution() / 96.0);
    // One page's height measured in widget pixels, so each page shows the next strip of that
    // height.
    const double pageHeight = page.height() / scale;
    // At least one page, even for a zero-height widget.
    int pages = std::max(1, int(std::ceil(section->height() / pageHeight)));
    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !printer->newPage())
            return false;
        painter.save();
        painter.scale(scale, scale);
        const int top = int(i * pageHeight);
        // One extra pixel of height covers the truncation of `top` and pageHeight, so no row is
        // lost between pages.
        section->render(&painter, QPoint(0, 0), QRegion(0, top, section->width(), int(pageHeight) + 1),
                        QWidget::DrawChildren);
        painter.restore();
    }
    return painter.end();
}

} // namespace

void ViewPrinter::printCurrentView(QWidget *root, const QString &sectionId, Delays *delays,
                                   std::function<void(PrintOutcome)> done) {
    QWidget *section = nullptr;
    if (root)
        section = root->objectName() == sectionId ? root : root->findChild<QWidget *>(sectionId);
    // A missing section returns before `done` runs, so the caller gets no outcome.
    if (!section) {
        qCWarning(lcPrint).noquote() << QStringLiteral("Element with ID ") + sectionId +
                                            QStringLiteral(" not found.");
        return;
    }
    QPointer<QWidget> target(section);
    // `done` is moved into the delayed call; the 500 ms settle happens before any printer is made.
    delays->after(SettleDelayMs, root, [target, sectionId, done = std::move(done)] {
        if (!target)
            return;
        // Shared so the printer outlives this lambda and stays alive inside the dialog callback.
        auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setDocName(sectionId);
        const PrintJobInfo info{sectionId, sectionId};
        PrintSeams::askPrinter(printer.get(), info, target, [printer, target, done](bool accepted) {
            // If the widget was destroyed while the dialog was open, nothing prints and `done` is
            // skipped.
            if (!target)
                return;
            // A declined dialog reports Cancelled; only an accepted one renders.
            PrintOutcome outcome = PrintOutcome::Cancelled;
            if (accepted) {
                outcome = renderWidget(target, printer.get()) ? PrintOutcome::Printed : PrintOutcome::Failed;
                if (outcome == PrintOutcome::Failed)
                    qCWarning(lcPrint) << "Printing the section failed";
            }
            if (done)
                done(outcome);
        });
    });
}

} // namespace velmo::printing
