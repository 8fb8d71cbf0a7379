/*
 * Routes the open-file, save-file and print dialogs through overridable callbacks. Each call first
 * checks the stored override for its kind and hands all arguments to it. Without an override it
 * opens the platform dialog non-blocking with open() and answers through the callback once the
 * user finishes. The setters replace one override and resetAll clears all three; the overrides
 * live in one function-local static shared by every caller.
 */
#include "core/widgets/views/dialogseams.h"

#include <QFileDialog>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>

#include <memory>

namespace velmo::widgets {

namespace {
// One slot per dialog kind; an empty std::function means the platform dialog is used.
struct Overrides {
    DialogSeams::OpenFileFn openFile;
    DialogSeams::SaveFileFn saveFile;
    DialogSeams::PrintFn print;
};

// Function-local static, so it is created on first use and shared process-wide.
Overrides &overrides() {
    static Overrides o;
    return o;
}

// File dialogs start in the Documents folder, or in the home folder when the platform reports no
// Documents location.
QString startFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}
} // namespace

void DialogSeams::chooseOpenFile(QWidget *parent, const QString &caption, const QString &filter,
                                 PathAnswer answer) {
    if (overrides().openFile) {
        overrides().openFile(parent, caption, filter, std::move(answer));
        return;
    }
    auto *dialog = new QFileDialog(parent, caption, startFolder(), filter);
    // The dialog deletes itself once closed, and the connections below use it as context, so they
    // go with it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Both slots need the one answer; a shared_ptr lets each lambda hold it. A chosen file reaches
    // it as a path, a cancel as an empty string.
    auto shared = std::make_shared<PathAnswer>(std::move(answer));
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [shared](const QString &path) { (*shared)(path); });
    QObject::connect(dialog, &QDialog::rejected, dialog, [shared] { (*shared)(QString()); });
    dialog->open();
}

void DialogSeams::chooseSaveFile(QWidget *parent, const QString &caption, const QString &suggestedName,
                                 const QString &filter, PathAnswer answer) {
    if (overrides().saveFile) {
        overrides().saveFile(parent, caption, suggestedName, filter, std::move(answer));
        return;
    }
    auto *dialog = new QFileDialog(parent, caption, startFolder(), filter);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->selectFile(suggestedName);
    auto shared = std::make_shared<PathAnswer>(std::move(answer));
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [shared](const QString &path) { (*shared)(path); });
    QObject::connect(dialog, &QDialog::rejected, dialog, [shared] { (*shared)(QString()); });
    dialog->open();
}

void DialogSeams::print(QWidget *parent, std::function<void(QPrinter *)> paint,
                        std::function<void(bool)> done) {
    if (overrides().print) {
        overrides().print(parent, std::move(paint), std::move(done));
        return;
    }
    // The printer is shared so the accepted slot's copy keeps it alive after this function
    // returns, for as long as the dialog's connections exist.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setPageOrientation(QPageLayout::Landscape);
    auto *dialog = new QPrintDialog(printer.get(), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // On accept, paint draws on the chosen printer before done(true). done may be empty and is
    // checked in both slots.
    QObject::connect(dialog, &QDialog::accepted, dialog, [printer, paint, done] {
        paint(printer.get());
        if (done)
            done(true);
    });
    QObject::connect(dialog, &QDialog::rejected, dialog, [done] {
        if (done)
            done(false);
    });
    dialog->open();
}

void DialogSeams::setOpenFile(OpenFileFn fn) {
    overrides().openFile = std::move(fn);
}

void DialogSeams::setSaveFile(SaveFileFn fn) {
    overrides().saveFile = std::move(fn);
}

void DialogSeams::setPrint(PrintFn fn) {
    overrides().print = std::move(fn);
}

// Assigning a fresh Overrides clears all three slots at once.
void DialogSeams::resetAll() {
    overrides() = Overrides{};
}

} // namespace velmo::widgets
