/*
 * Opens the platform print dialog and print preview dialog, unless a test has installed a
 * replacement, in which case all arguments go to that function instead. The replacements live in
 * one function-local static; setPrintDialog and setPreviewDialog set them, and reset clears both
 * together.
 */
#include "printing/views/printseams.h"

#include "core/i18n/languageservice.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace velmo::printing {

namespace {
struct Overrides {
    PrintSeams::PrintDialogFn print;
    PrintSeams::PreviewFn preview;
};

Overrides &overrides() {
    static Overrides o;
    return o;
}
} // namespace

void PrintSeams::askPrinter(QPrinter *printer, const PrintJobInfo &info, QWidget *parent,
                            std::function<void(bool)> done) {
    if (overrides().print) {
        overrides().print(printer, info, parent, std::move(done));
        return;
    }
    auto *dialog = new QPrintDialog(printer, parent);
    // open() returns at once and nothing else holds the dialog, so it deletes itself when closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(core::t("Print"));
    // One answer only, whichever way the dialog ends.
    auto answer = std::make_shared<std::function<void(bool)>>(std::move(done));
    // The callback is moved out and emptied before it is called, so a second finished signal finds
    // nothing to call.
    QObject::connect(dialog, &QDialog::finished, dialog, [answer](int result) {
        if (*answer) {
            auto callback = std::move(*answer);
            *answer = nullptr;
            callback(result == QDialog::Accepted);
        }
    });
    dialog->open();
}

void PrintSeams::showPreview(QPrinter *printer, const PrintJobInfo &info, QWidget *parent,
                             std::function<void(QPrinter *)> paint, std::function<void()> done) {
    if (overrides().preview) {
        overrides().preview(printer, info, parent, std::move(paint), std::move(done));
        return;
    }
    auto *dialog = new QPrintPreviewDialog(printer, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(core::t("Print Preview"));
    // The preview asks for pages through paintRequested whenever it needs them, and `paint` draws
    // them on the printer it is given.
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog, std::move(paint));
    // done runs when the preview closes, whatever the result; an empty done is skipped.
    QObject::connect(dialog, &QDialog::finished, dialog, [done = std::move(done)](int) {
        if (done)
            done();
    });
    dialog->open();
}

void PrintSeams::setPrintDialog(PrintDialogFn fn) {
    overrides().print = std::move(fn);
}

void PrintSeams::setPreviewDialog(PreviewFn fn) {
    overrides().preview = std::move(fn);
}

void PrintSeams::reset() {
    // Assigning a fresh Overrides empties both functions, which brings back the platform dialogs.
    overrides() = Overrides{};
}

} // namespace velmo::printing
