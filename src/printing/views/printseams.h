#pragma once

#include "printing/printformat.h"

#include <QString>

#include <functional>

class QPrinter;
class QWidget;

namespace velmo::printing {

// What is being printed, for the dialogs and for tests that check which section went out.
struct PrintJobInfo {
    QString sectionId; // "pos-a4-print-section", "schedule-register-print-section", …
    QString documentName;
};

// The platform print dialog and print preview dialog, behind a seam a test answers in advance.
// Both are opened with open(), never exec(): the caller carries on and hears the answer through
// the callbacks.
class PrintSeams {
public:
    // Shows the print dialog for `printer` (already set to the document's paper). `done(true)` once
    // the person accepted; the caller then paints on the printer. `done(false)` when cancelled.
    using PrintDialogFn = std::function<void(QPrinter *printer, const PrintJobInfo &info, QWidget *parent,
                                             std::function<void(bool)> done)>;
    // Shows the pages in a preview; `paint` draws them on the printer it is given; `done` when closed.
    using PreviewFn = std::function<void(QPrinter *printer, const PrintJobInfo &info, QWidget *parent,
                                         std::function<void(QPrinter *)> paint, std::function<void()> done)>;

    static void askPrinter(QPrinter *printer, const PrintJobInfo &info, QWidget *parent,
                           std::function<void(bool)> done);
    static void showPreview(QPrinter *printer, const PrintJobInfo &info, QWidget *parent,
                            std::function<void(QPrinter *)> paint, std::function<void()> done);

    // Test hooks; an empty function restores the platform dialog.
    static void setPrintDialog(PrintDialogFn fn);
    static void setPreviewDialog(PreviewFn fn);
    static void reset();
};

} // namespace velmo::printing
