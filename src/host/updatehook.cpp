#include "host/updatehook.h"

#include "core/i18n/languageservice.h"
#include "host/update/updater.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>
#include <QUrl>
#include <QWidget>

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
        return QProcess::startDetached(command.program, command.arguments);
#else
        return QDesktopServices::openUrl(QUrl::fromLocalFile(command.program));
#endif
    }
};

} // namespace

Updater *startBackgroundUpdateCheck(const core::Environment &env, QWidget *window)
{
    if (!env.updaterActive)
        return nullptr;
    UpdaterSettings settings = defaultUpdaterSettings();
    if (!env.updateEndpoint.isEmpty())
        settings.endpoint = QUrl(env.updateEndpoint);
    if (!env.updatePubkey.isEmpty())
        settings.pubkeyBase64 = env.updatePubkey;
    auto *updater = new Updater(settings, std::make_shared<DesktopInstallerLauncher>(),
                                UpdaterContext::forRunningProcess(), window);
    updater->setTranslator([](const QString &english) { return core::t(english); });
    QObject::connect(updater, &Updater::exitRequested, qApp, [] { QCoreApplication::exit(0); });
    g_updater = updater;
    startBackgroundUpdateTask(updater);
    return updater;
}

Updater *applicationUpdater()
{
    return g_updater;
}

} // namespace velmo::host
