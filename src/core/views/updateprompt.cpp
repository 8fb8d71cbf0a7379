/*
 * Builds the update question as a message box that deletes itself when closed and opens it without
 * blocking. The answer reaches the caller as a single call of `decide`, made from the box's
 * finished signal.
 */
#include "core/views/updateprompt.h"

#include "core/i18n/languageservice.h"
#include "core/views/mainwindow.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace velmo::core {

void askToInstallUpdate(MainWindow *window, const QString &version, std::function<void(bool now)> decide) {
    auto *box = new QMessageBox(window);
    box->setObjectName(QStringLiteral("updateReadyBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Information);
    box->setWindowTitle(t("Update Ready"));
    box->setText(t("Velmo Billing {{version}} is ready to install.", {{QStringLiteral("version"), version}}));
    box->setInformativeText(
        t("Installing closes the program. Open work is kept: you are asked about it first."));
    QPushButton *now = box->addButton(t("Install Now"), QMessageBox::AcceptRole);
    now->setObjectName(QStringLiteral("installNow"));
    QPushButton *later = box->addButton(t("When Closing"), QMessageBox::RejectRole);
    later->setObjectName(QStringLiteral("installWhenClosing"));
    box->setDefaultButton(now);
    box->setEscapeButton(later);
    QPointer<MainWindow> host(window);
    // Anything other than Install Now answers false, and so does a window destroyed while the box
    // was open. Escape counts as "When Closing". After Install Now, the window's quit check
    // decides, so `decide` gets exactly what that check returns.
    QObject::connect(box, &QMessageBox::finished, window, [box, now, host, decide] {
        if (box->clickedButton() != now || !host) {
            decide(false);
            return;
        }
        host->confirmQuit([decide](bool leave) { decide(leave); });
    });
    box->open();
}

} // namespace velmo::core
