#include "host/updatehook.h"

#include "core/i18n/languageservice.h"
#include "core/updatecommand.h"
#include "core/views/mainwindow.h"
#include "core/views/updateprompt.h"
#include "host/update/updater.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

#ifdef Q_OS_WIN
#include <shellapi.h>
#include <windows.h>
#endif

Q_LOGGING_CATEGORY(lcHostUpdate, "velmo.update")

namespace velmo::host {

namespace {

QPointer<Updater> g_updater;

// Hands a verified installer to the system: on Windows the shell's "open" verb with the
// installer's parameters; on Linux a .deb goes to the package manager through pkexec (opening it
// with the desktop's default application would only show it in an archive viewer, and the same
// update would be offered again at every start); anything else to the desktop's open action.
class DesktopInstallerLauncher final : public InstallerLauncher {
public:
    bool launch(const InstallerCommand &command) override {
#ifdef Q_OS_WIN
        // The shell's "open" verb: it honours the installer's elevation request, and the command
        // line is already quoted for the installer's own rules (QProcess would quote it again).
        const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(
            nullptr, L"open", reinterpret_cast<const wchar_t *>(command.program.utf16()),
            reinterpret_cast<const wchar_t *>(command.commandLine.utf16()), nullptr, SW_SHOWNORMAL));
        return result > 32;
#else
        if (command.program.endsWith(QLatin1String(".deb"))) {
            const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
            const QString apt = QStandardPaths::findExecutable(QStringLiteral("apt-get"));
            if (pkexec.isEmpty() || apt.isEmpty())
                return false;
            // The package path is absolute, so apt-get takes it as a file, never as an option or a
            // package name; apt-get refuses a downgrade on its own without --allow-downgrades.
            return QProcess::startDetached(pkexec, {apt, QStringLiteral("install"), QStringLiteral("-y"),
                                                    QDir::cleanPath(command.program)});
        }
        return QDesktopServices::openUrl(QUrl::fromLocalFile(command.program));
#endif
    }

    QString manualInstruction(const InstallerCommand &command) const override {
        if (command.program.endsWith(QLatin1String(".deb")))
            return QStringLiteral("sudo apt install ") + QDir::cleanPath(command.program);
        return {};
    }
};

// Offers the updater's manual check to the interface.
class ManualUpdateCommand final : public core::UpdateCommand {
public:
    explicit ManualUpdateCommand(Updater *updater)
        : core::UpdateCommand(updater)
        , m_updater(updater) {
        connect(updater, &Updater::manualUpdateCheckAnswered, this, &UpdateCommand::answered);
        connect(updater, &Updater::downloadProgress, this, &UpdateCommand::progress);
    }
    void run() override { m_updater->manual_update_check(); }

private:
    Updater *m_updater;
};

} // namespace

Updater *startBackgroundUpdateCheck(const core::Environment &env, QWidget *window) {
    if (!env.updaterActive)
        return nullptr;
    const UpdaterSettings settings =
        updaterSettingsFrom(env.updaterActive, env.updateEndpoint, env.updatePubkey);
    auto *updater = new Updater(settings, std::make_shared<DesktopInstallerLauncher>(),
                                UpdaterContext::forRunningProcess(), window);
    updater->setTranslator([](const QString &english) { return core::t(english); });
    if (auto *main = qobject_cast<core::MainWindow *>(window)) {
        QPointer<core::MainWindow> host(main);
        updater->setInstallGate(
            [host](const QString &version, std::function<void(Updater::InstallDecision)> decide) {
                if (!host) {
                    decide(Updater::InstallDecision::WhenClosing);
                    return;
                }
                core::askToInstallUpdate(host, version, [decide](bool now) {
                    decide(now ? Updater::InstallDecision::Now : Updater::InstallDecision::WhenClosing);
                });
            });
        // The installer kept for this moment starts as the window really closes.
        QObject::connect(main, &core::MainWindow::closing, updater, [updater] { updater->installAtExit(); });
        QObject::connect(updater, &Updater::installFailed, main, [host](const QString &failure) {
            if (!host)
                return;
            auto *box =
                new QMessageBox(QMessageBox::Warning, core::t("Update Not Installed"),
                                core::t("The update could not be installed. The program keeps running."),
                                QMessageBox::Ok, host);
            box->setInformativeText(failure);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
        });
    }
    QObject::connect(updater, &Updater::exitRequested, qApp, [] { QCoreApplication::exit(0); });
    g_updater = updater;
    core::UpdateCommand::setInstance(new ManualUpdateCommand(updater));
    startBackgroundUpdateTask(updater);
    return updater;
}

Updater *applicationUpdater() {
    return g_updater;
}

} // namespace velmo::host
