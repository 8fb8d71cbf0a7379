#include "host/updatehook.h"

#include "core/i18n/languageservice.h"
#include "core/updatecommand.h"
#include "host/update/updater.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLoggingCategory>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#ifdef Q_OS_WIN
#include <windows.h>
#include <shellapi.h>
#endif

Q_LOGGING_CATEGORY(lcHostUpdate, "velmo.update")

namespace velmo::host {

namespace {

QPointer<Updater> g_updater;

// Hands a verified installer to the desktop: on Windows the shell's "open" verb with the
// installer's parameters, elsewhere the desktop's open action for the package file.
class DesktopInstallerLauncher final : public InstallerLauncher
{
public:
    bool launch(const InstallerCommand &command) override
    {
#ifdef Q_OS_WIN
        // The shell's "open" verb: it honours the installer's elevation request, and the command
        // line is already quoted for the installer's own rules (QProcess would quote it again).
        const auto result = reinterpret_cast<INT_PTR>(
            ShellExecuteW(nullptr, L"open", reinterpret_cast<const wchar_t *>(command.program.utf16()),
                          reinterpret_cast<const wchar_t *>(command.commandLine.utf16()), nullptr, SW_SHOWNORMAL));
        return result > 32;
#else
        return QDesktopServices::openUrl(QUrl::fromLocalFile(command.program));
#endif
    }
};

// Offers the updater's manual check to the interface.
class ManualUpdateCommand final : public core::UpdateCommand
{
public:
    explicit ManualUpdateCommand(Updater *updater)
        : core::UpdateCommand(updater)
        , m_updater(updater)
    {
        connect(updater, &Updater::manualUpdateCheckAnswered, this, &UpdateCommand::answered);
        connect(updater, &Updater::downloadProgress, this, &UpdateCommand::progress);
    }
    void run() override { m_updater->manual_update_check(); }

private:
    Updater *m_updater;
};

} // namespace

Updater *startBackgroundUpdateCheck(const core::Environment &env, QWidget *window)
{
    if (!env.updaterActive)
        return nullptr;
    const UpdaterSettings settings = updaterSettingsFrom(env.updaterActive, env.updateEndpoint, env.updatePubkey);
    auto *updater = new Updater(settings, std::make_shared<DesktopInstallerLauncher>(),
                                UpdaterContext::forRunningProcess(), window);
    updater->setTranslator([](const QString &english) { return core::t(english); });
    QObject::connect(updater, &Updater::exitRequested, qApp, [] { QCoreApplication::exit(0); });
    g_updater = updater;
    core::UpdateCommand::setInstance(new ManualUpdateCommand(updater));
    startBackgroundUpdateTask(updater);
    return updater;
}

Updater *applicationUpdater()
{
    return g_updater;
}

} // namespace velmo::host
