/*
 * Coordinates update runs between the UI thread and a worker thread. Updater records each run id
 * with its kind in m_runs and queues UpdateWorker::startRun onto the worker thread. There, each
 * run builds an UpdateJob on one shared QNetworkAccessManager, and its result comes back as
 * runFinished on the Updater's thread. A ready installer becomes m_pending, and the install gate's
 * decision either launches it at once or marks it for installAtExit. answer() turns outcomes into
 * logged failures and, for manual checks, translated messages.
 */
#include "host/update/updater.h"

#include "host/update/semver.h"
#include "host/update/updatelog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSysInfo>
#include <QThread>

namespace velmo::host {

UpdaterContext UpdaterContext::forRunningProcess() {
    UpdaterContext context;
    context.currentVersion = QStringLiteral(VELMO_VERSION);
    context.os = currentOperatingSystem();
    context.architecture = platformArchitecture(QSysInfo::currentCpuArchitecture());
    // argv[0] is dropped, so currentArguments holds only the program's own arguments for the
    // install context.
    QStringList arguments = QCoreApplication::arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst();
    context.currentArguments = arguments;
    context.systemRoot = qEnvironmentVariable("SYSTEMROOT");
    context.tempDir = QDir::tempPath();
    // With version 1.4.0 and no platform keys, the agent reads "velmo-billing-updater/1.4.0
    // (unknown)"; otherwise the first key fills the parentheses.
    const QStringList keys = context.platformKeys();
    context.userAgent =
        QStringLiteral("velmo-billing-updater/%1 (%2)")
            .arg(context.currentVersion, keys.isEmpty() ? QStringLiteral("unknown") : keys.first());
    return context;
}

UpdateWorker::UpdateWorker(UpdaterSettings settings, UpdaterContext context)
    : m_settings(std::move(settings))
    , m_context(std::move(context)) {}

void UpdateWorker::startRun(int runId, bool reportProgress) {
    // Runs only through the queued call from Updater::startRun, on the thread that owns the
    // worker.
    Q_ASSERT(QThread::currentThread() == thread());
    if (!m_nam) // created here so that it belongs to the worker thread
        m_nam = new QNetworkAccessManager(this);
    // The job is parented to the worker, so it goes with the worker if the thread ends mid-run;
    // otherwise it is deleted after it reports.
    auto *job = new UpdateJob(m_nam, m_settings, m_context, reportProgress, this);
    connect(job, &UpdateJob::progress, this,
            [this, runId](qint64 received, qint64 total) { Q_EMIT runProgress(runId, received, total); });
    connect(job, &UpdateJob::finished, this, [this, job, runId](const UpdateRunResult &result) {
        job->deleteLater();
        Q_EMIT runFinished(runId, result);
    });
    job->start();
}

Updater::Updater(UpdaterSettings settings, std::shared_ptr<InstallerLauncher> launcher,
                 UpdaterContext context, QObject *parent)
    : QObject(parent)
    , m_launcher(std::move(launcher))
    , m_currentVersion(context.currentVersion) {
    // These types cross threads through queued signals, whose arguments are copied through the
    // meta-type system, so they must be registered first.
    qRegisterMetaType<UpdateRunResult>();
    qRegisterMetaType<UpdateCheckKind>();
    qRegisterMetaType<UpdateOutcome>();

    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("velmo-update"));
    // Created without a parent so moveToThread accepts it. It is deleted on the worker thread when
    // the thread finishes, or directly by the destructor if the thread never ran.
    m_worker = new UpdateWorker(std::move(settings), std::move(context));
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &UpdateWorker::runProgress, this, [this](int runId, qint64 received, qint64 total) {
        // An id that is no longer in m_runs reads as Background, so its progress is dropped.
        if (m_runs.value(runId) == UpdateCheckKind::Manual)
            Q_EMIT downloadProgress(received, total);
    });
    connect(m_worker, &UpdateWorker::runFinished, this, &Updater::onRunFinished);
}

Updater::~Updater() {
    if (m_thread->isRunning()) {
        // Quitting the worker's loop drops any request in flight; the worker and its
        // network access manager are deleted on the worker thread as it finishes.
        m_thread->quit();
        m_thread->wait();
    } else {
        // The thread never started, so no finished signal will delete the worker.
        delete m_worker;
    }
}

void Updater::setTranslator(Translator translator) {
    m_translator = std::move(translator);
}

QString Updater::text(const char *english) const {
    const QString source = QString::fromUtf8(english);
    // Without a translator the English text is returned unchanged.
    return m_translator ? m_translator(source) : source;
}

void Updater::setInstallGate(InstallGate gate) {
    m_gate = std::move(gate);
}

void Updater::startBackgroundCheck() {
    startRun(UpdateCheckKind::Background);
}

void Updater::manual_update_check() {
    startRun(UpdateCheckKind::Manual);
}

void Updater::startRun(UpdateCheckKind kind) {
    const bool manual = kind == UpdateCheckKind::Manual;
    // After an installer has started, every new check only repeats that answer.
    if (m_installerStarted) {
        answer(kind, UpdateOutcome::InstallerStarted, {});
        Q_EMIT checkFinished(kind, UpdateOutcome::InstallerStarted);
        return;
    }
    // A ready installer is never fetched a second time: the user is asked again instead.
    if (m_pending) {
        askGate(kind);
        return;
    }
    // One check at a time: a manual check joins the running one and hears its answer.
    if (!m_runs.isEmpty()) {
        // The running run is relabelled Manual so its result is answered as manual. Its job was
        // created with reportProgress false, though, so a manual check that joins a background run
        // gets no downloadProgress.
        if (manual) {
            for (auto it = m_runs.begin(); it != m_runs.end(); ++it)
                it.value() = UpdateCheckKind::Manual;
        }
        return;
    }
    // The thread starts on the first run, at low priority.
    if (!m_thread->isRunning())
        m_thread->start(QThread::LowPriority);
    const int runId = m_nextRunId++;
    m_runs.insert(runId, kind);
    const bool reportProgress = manual;
    // Queued, so the worker's startRun runs in the worker thread's event loop rather than on this
    // thread.
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, runId, reportProgress] { worker->startRun(runId, reportProgress); },
        Qt::QueuedConnection);
}

bool Updater::isNewerThanRunning(const QString &version) const {
    const std::optional<SemVer> offered = SemVer::parse(version);
    const std::optional<SemVer> running = SemVer::parse(m_currentVersion);
    // False when either version fails to parse, so an unparsable version never counts as newer.
    return offered && running && *offered > *running;
}

void Updater::onRunFinished(int runId, const UpdateRunResult &result) {
    // take() frees the slot, so the next startRun can begin a new run.
    const UpdateCheckKind kind = m_runs.take(runId);
    if (result.outcome != UpdateOutcome::InstallerReady) {
        answer(kind, result.outcome, result.error);
        Q_EMIT checkFinished(kind, result.outcome);
        return;
    }
    const std::optional<SemVer> offered = SemVer::parse(result.version);
    const std::optional<SemVer> kept = m_pending ? SemVer::parse(m_pending->version) : std::nullopt;
    // With 1.4.0 running and 1.5.0 waiting, an offered 1.5.0 is discarded because it is equal, not
    // greater. An offered 1.6.0 replaces the waiting one, and the old file is removed.
    if (m_installerStarted || !isNewerThanRunning(result.version) ||
        (kept && !(offered && *offered > *kept))) {
        // Nothing older than what runs, or than what is already waiting, is ever installed.
        QFile::remove(result.installerFile);
    } else {
        if (m_pending)
            QFile::remove(m_pending->file);
        m_pending = Pending{result.version, result.command, result.installerFile};
        qCInfo(lcUpdate) << "installer for" << result.version << "is ready";
    }
    // A discarded installer with nothing pending is reported as NoUpdate.
    if (!m_pending) {
        answer(kind, UpdateOutcome::NoUpdate, {});
        Q_EMIT checkFinished(kind, UpdateOutcome::NoUpdate);
        return;
    }
    askGate(kind);
}

void Updater::askGate(UpdateCheckKind kind) {
    if (kind == UpdateCheckKind::Manual)
        m_pending->manualWaiting = true;
    // Without a gate, decided(Now) runs synchronously inside this call.
    if (!m_gate) {
        decided(InstallDecision::Now);
        return;
    }
    if (m_pending->asking)
        return; // the question is already on screen; its answer serves this check too
    m_pending->asking = true;
    // The gate may call decide long after this returns; the QPointer turns a call made after the
    // Updater is destroyed into nothing.
    QPointer<Updater> self(this);
    m_gate(m_pending->version, [self](InstallDecision decision) {
        if (self)
            self->decided(decision);
    });
}

void Updater::decided(InstallDecision decision) {
    if (!m_pending)
        return;
    m_pending->asking = false;
    // The kind comes from manualWaiting, not from the caller, because the decision may arrive
    // through a different check than the one that asked.
    const UpdateCheckKind kind =
        m_pending->manualWaiting ? UpdateCheckKind::Manual : UpdateCheckKind::Background;
    m_pending->manualWaiting = false;
    if (decision == InstallDecision::WhenClosing) {
        // m_pending is kept, marked for installAtExit.
        m_pending->atExit = true;
        answer(kind, UpdateOutcome::InstallDeferred, {});
        Q_EMIT checkFinished(kind, UpdateOutcome::InstallDeferred);
        return;
    }
    QString failure;
    // launchPending has already cleared m_pending, whatever the outcome.
    if (launchPending(&failure)) {
        answer(kind, UpdateOutcome::InstallerStarted, {});
        Q_EMIT exitRequested();
        Q_EMIT checkFinished(kind, UpdateOutcome::InstallerStarted);
        return;
    }
    answer(kind, UpdateOutcome::Failed, failure);
    // The user agreed to the install and waits for it: a failure is told even after a
    // background check, and the program goes on.
    Q_EMIT installFailed(failure);
    Q_EMIT checkFinished(kind, UpdateOutcome::Failed);
}

bool Updater::installAtExit() {
    // An installer that is pending but not deferred is left alone here.
    if (!m_pending || !m_pending->atExit || m_installerStarted)
        return false;
    QString failure;
    if (launchPending(&failure))
        return true;
    qCWarning(lcUpdate).noquote() << "update at exit not installed:" << failure;
    return false;
}

bool Updater::launchPending(QString *failure) {
    // Copied and reset before launching, so a failed launch leaves nothing pending; a later check
    // then runs and downloads again.
    const Pending pending = *m_pending;
    m_pending.reset();
    // Checked again at launch time against the running version.
    if (!isNewerThanRunning(pending.version)) {
        QFile::remove(pending.file);
        *failure =
            QStringLiteral("the release %1 is not newer than the running version").arg(pending.version);
        return false;
    }
    // A missing launcher counts as a failed launch.
    if (m_launcher && m_launcher->launch(pending.command)) {
        m_installerStarted = true;
        qCInfo(lcUpdate) << "installer for" << pending.version << "started";
        return true;
    }
    const QString instruction = m_launcher ? m_launcher->manualInstruction(pending.command) : QString();
    // With no instruction to give, the file is removed and only the bare failure is reported.
    if (instruction.isEmpty()) {
        QFile::remove(pending.file);
        *failure = QStringLiteral("the installer could not be started");
    } else {
        // The verified file stays where it is, for the command below.
        *failure = QStringLiteral("the installer could not be started; to install the update, run: %1")
                       .arg(instruction);
    }
    return false;
}

void Updater::answer(UpdateCheckKind kind, UpdateOutcome outcome, const QString &failure) {
    const bool manual = kind == UpdateCheckKind::Manual;
    // Only manual checks get a message. text() translates the fixed English part, and the failure
    // reason is appended as it is.
    switch (outcome) {
    case UpdateOutcome::NoUpdate:
        if (manual)
            Q_EMIT manualUpdateCheckAnswered(text("You are on the latest version."), false);
        break;
    case UpdateOutcome::InstallerStarted:
        if (manual)
            Q_EMIT manualUpdateCheckAnswered(text("Update found and installation started!"), false);
        break;
    case UpdateOutcome::InstallDeferred:
        if (manual)
            Q_EMIT manualUpdateCheckAnswered(text("The update will be installed when the program closes."),
                                             false);
        break;
    case UpdateOutcome::Failed:
        // Background failures stay in the log; the manual check reports every failure,
        // including a refused signature, so a rejected download never reads as success.
        qCWarning(lcUpdate).noquote()
            << (manual ? "manual" : "background") << "update check failed:" << failure;
        if (manual)
            Q_EMIT manualUpdateCheckAnswered(text("Update check failed: ") + failure, true);
        break;
    case UpdateOutcome::InstallerReady:
        // onRunFinished handles InstallerReady itself and never passes it here.
        Q_UNREACHABLE();
    }
}

void startBackgroundUpdateTask(Updater *updater) {
    if (!updater) {
        qCCritical(lcUpdate) << "failed to get updater";
        return;
    }
    updater->startBackgroundCheck();
}

} // namespace velmo::host
