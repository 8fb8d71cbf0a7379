#pragma once

#include "host/update/installer.h"
#include "host/update/updatecontext.h"
#include "host/update/updatejob.h"
#include "host/update/updatesettings.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QThread;

namespace velmo::host {

class UpdateWorker;

enum class UpdateCheckKind { Background, Manual };

// The program's self-update. Checks, downloads and verification run on a worker thread with
// its own network access manager; this object lives on the UI thread, starts the installer
// through the injected launcher and then asks the host to exit. Create it after the
// application object and destroy it before (it stops its worker thread on destruction).
//
//   Updater updater(settings, launcher, UpdaterContext::forRunningProcess());
//   connect(&updater, &Updater::exitRequested, qApp, [] { QCoreApplication::exit(0); });
//   startBackgroundUpdateTask(&updater);                         // once the event loop runs
//   connect(&updater, &Updater::manualUpdateCheckAnswered, ...); // shows the answer text
//   updater.manual_update_check();                               // from the Help menu
class Updater : public QObject {
    Q_OBJECT
public:
    using Translator = std::function<QString(const QString &english)>;

    Updater(UpdaterSettings settings, std::shared_ptr<InstallerLauncher> launcher, UpdaterContext context,
            QObject *parent = nullptr);
    ~Updater() override;

    // The user-visible answers go through this (the host passes its translation lookup).
    void setTranslator(Translator translator);

    // The start-up check: every failure is only logged; returns at once.
    void startBackgroundCheck();

    // The host command `manual_update_check`: returns at once and answers through
    // manualUpdateCheckAnswered (and downloadProgress while the installer downloads).
    void manual_update_check();

    QThread *workerThread() const { return m_thread; }

Q_SIGNALS:
    // "You are on the latest version.", "Update found and installation started!" or
    // "Update check failed: " followed by the reason (isError true).
    void manualUpdateCheckAnswered(const QString &text, bool isError);
    // Bytes of the installer received so far, and the total from Content-Length (-1 if unknown).
    void downloadProgress(qint64 received, qint64 total);
    // An installer was started; the host must exit now with status 0 so it can replace the program.
    void exitRequested();
    // Any check, background or manual, has ended (after the answer and exitRequested, if any).
    void checkFinished(velmo::host::UpdateCheckKind kind, velmo::host::UpdateOutcome outcome);

private:
    void startRun(UpdateCheckKind kind);
    void onRunFinished(int runId, const velmo::host::UpdateRunResult &result);
    QString text(const char *english) const;

    std::shared_ptr<InstallerLauncher> m_launcher;
    Translator m_translator;
    QThread *m_thread = nullptr;
    UpdateWorker *m_worker = nullptr;
    QHash<int, UpdateCheckKind> m_runs;
    int m_nextRunId = 1;
    bool m_installerStarted = false;
};

// The start-up hook's call: starts the background check without waiting for it. A missing
// updater is a wiring mistake in the host; it is logged as "failed to get updater" and the
// task stops there.
void startBackgroundUpdateTask(Updater *updater);

// Internal: owns the worker thread's network access manager and its running jobs.
class UpdateWorker : public QObject {
    Q_OBJECT
public:
    UpdateWorker(UpdaterSettings settings, UpdaterContext context);
    void startRun(int runId, bool reportProgress);

Q_SIGNALS:
    void runProgress(int runId, qint64 received, qint64 total);
    void runFinished(int runId, const velmo::host::UpdateRunResult &result);

private:
    UpdaterSettings m_settings;
    UpdaterContext m_context;
    QNetworkAccessManager *m_nam = nullptr;
};

} // namespace velmo::host

Q_DECLARE_METATYPE(velmo::host::UpdateCheckKind)
Q_DECLARE_METATYPE(velmo::host::UpdateOutcome)
