#include "host/update/updater.h"

#include "host/update/updatelog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSysInfo>
#include <QThread>

namespace velmo::host {

UpdaterContext UpdaterContext::forRunningProcess() {
    UpdaterContext context;
    context.currentVersion = QStringLiteral(VELMO_VERSION);
    context.os = currentOperatingSystem();
    context.architecture = platformArchitecture(QSysInfo::currentCpuArchitecture());
    QStringList arguments = QCoreApplication::arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst();
    context.currentArguments = arguments;
    context.systemRoot = qEnvironmentVariable("SYSTEMROOT");
    context.tempDir = QDir::tempPath();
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
    Q_ASSERT(QThread::currentThread() == thread());
    if (!m_nam) // created here so that it belongs to the worker thread
        m_nam = new QNetworkAccessManager(this);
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
    , m_launcher(std::move(launcher)) {
    qRegisterMetaType<UpdateRunResult>();
    qRegisterMetaType<UpdateCheckKind>();
    qRegisterMetaType<UpdateOutcome>();

    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("velmo-update"));
    m_worker = new UpdateWorker(std::move(settings), std::move(context));
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &UpdateWorker::runProgress, this, [this](int runId, qint64 received, qint64 total) {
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
        delete m_worker;
    }
}

void Updater::setTranslator(Translator translator) {
    m_translator = std::move(translator);
}

QString Updater::text(const char *english) const {
    const QString source = QString::fromUtf8(english);
    return m_translator ? m_translator(source) : source;
}

void Updater::startBackgroundCheck() {
    startRun(UpdateCheckKind::Background);
}

void Updater::manual_update_check() {
    startRun(UpdateCheckKind::Manual);
}

void Updater::startRun(UpdateCheckKind kind) {
    if (!m_thread->isRunning())
        m_thread->start(QThread::LowPriority);
    const int runId = m_nextRunId++;
    m_runs.insert(runId, kind);
    const bool reportProgress = kind == UpdateCheckKind::Manual;
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, runId, reportProgress] { worker->startRun(runId, reportProgress); },
        Qt::QueuedConnection);
}

void Updater::onRunFinished(int runId, const UpdateRunResult &result) {
    const UpdateCheckKind kind = m_runs.take(runId);
    const bool manual = kind == UpdateCheckKind::Manual;
    UpdateOutcome outcome = result.outcome;
    QString failure = result.error;
    bool startedHere = false;

    if (outcome == UpdateOutcome::InstallerReady) {
        if (m_installerStarted) {
            // Another run already handed over to an installer; the process is on its way out.
            QFile::remove(result.installerFile);
            outcome = UpdateOutcome::InstallerStarted;
        } else if (m_launcher && m_launcher->launch(result.command)) {
            m_installerStarted = true;
            startedHere = true;
            outcome = UpdateOutcome::InstallerStarted;
            qCInfo(lcUpdate) << "installer for" << result.version << "started";
        } else {
            QFile::remove(result.installerFile);
            outcome = UpdateOutcome::Failed;
            failure = QStringLiteral("the installer could not be started");
        }
    }

    switch (outcome) {
    case UpdateOutcome::NoUpdate:
        if (manual)
            Q_EMIT manualUpdateCheckAnswered(text("You are on the latest version."), false);
        break;
    case UpdateOutcome::InstallerStarted:
        if (manual)
            Q_EMIT manualUpdateCheckAnswered(text("Update found and installation started!"), false);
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
        Q_UNREACHABLE();
    }
    if (startedHere)
        Q_EMIT exitRequested();
    Q_EMIT checkFinished(kind, outcome);
}

void startBackgroundUpdateTask(Updater *updater) {
    if (!updater) {
        qCCritical(lcUpdate) << "failed to get updater";
        return;
    }
    updater->startBackgroundCheck();
}

} // namespace velmo::host
