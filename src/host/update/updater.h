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
#include <optional>

class QThread;

namespace velmo::host {

class UpdateWorker;

enum class UpdateCheckKind { Background, Manual };

// The program's self-update. Checks, downloads and verification run on a worker thread with
// its own network access manager; this object lives on the UI thread. A verified installer is
// not started behind the user's back: the install gate (the host asks the user, after making
// sure no open bill, form or draft would be lost) decides between now and when the program
// closes. Only one check runs at a time, and a ready installer is never downloaded again.
// Create it after the application object and destroy it before (it stops its worker thread).
//
//   Updater updater(settings, launcher, UpdaterContext::forRunningProcess());
//   updater.setInstallGate(askTheUser);
//   connect(&updater, &Updater::exitRequested, qApp, [] { QCoreApplication::exit(0); });
//   startBackgroundUpdateTask(&updater);                         // once the event loop runs
//   connect(&updater, &Updater::manualUpdateCheckAnswered, ...); // shows the answer text
//   updater.manual_update_check();                               // from the Help menu
//   updater.installAtExit();                                     // as the window closes
class Updater : public QObject {
    Q_OBJECT
public:
    using Translator = std::function<QString(const QString &english)>;
    enum class InstallDecision { Now, WhenClosing, NotNow };
    // Asked once an installer is ready; `decide` may be called later (a question on screen).
    // Now means the program may end at once: the gate has made sure no work is open.
    using InstallGate =
        std::function<void(const QString &version, std::function<void(InstallDecision)> decide)>;

    Updater(UpdaterSettings settings, std::shared_ptr<InstallerLauncher> launcher, UpdaterContext context,
            QObject *parent = nullptr);
    ~Updater() override;

    // The user-visible answers go through this (the host passes its translation lookup).
    void setTranslator(Translator translator);
    // Without a gate a ready installer is started at once (a program without a window).
    void setInstallGate(InstallGate gate);

    // The program is closing: starts the installer kept for this moment, if any. Returns whether
    // an installer was started.
    bool installAtExit();
    // The release whose installer is ready and waiting (empty when none).
    QString pendingVersion() const { return m_pending ? m_pending->version : QString(); }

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
    // An installer the user agreed to could not be started. `text` says so and, when there is
    // one, what to run by hand; the program goes on as it was.
    void installFailed(const QString &text);
    // Any check, background or manual, has ended (after the answer and exitRequested, if any).
    void checkFinished(velmo::host::UpdateCheckKind kind, velmo::host::UpdateOutcome outcome);

private:
    struct Pending {
        QString version;
        InstallerCommand command;
        QString file;
        bool atExit = false;
        bool asking = false;
        bool manualWaiting = false; // a manual check waits for the decision's answer
    };

    void startRun(UpdateCheckKind kind);
    void onRunFinished(int runId, const velmo::host::UpdateRunResult &result);
    void askGate(UpdateCheckKind kind);
    void decided(InstallDecision decision);
    // Starts the pending installer; false (and the reason in `failure`) when it did not start.
    bool launchPending(QString *failure);
    bool isNewerThanRunning(const QString &version) const;
    void answer(UpdateCheckKind kind, UpdateOutcome outcome, const QString &failure);
    QString text(const char *english) const;

    std::shared_ptr<InstallerLauncher> m_launcher;
    Translator m_translator;
    InstallGate m_gate;
    QString m_currentVersion;
    std::optional<Pending> m_pending;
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
