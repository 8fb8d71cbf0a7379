#pragma once

#include "host/update/installer.h"
#include "host/update/releasedescription.h"
#include "host/update/updatecontext.h"
#include "host/update/updatesettings.h"

#include <QByteArray>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkReply;

namespace velmo::host {

enum class UpdateOutcome {
    NoUpdate,       // no newer release (or a 204 answer)
    InstallerReady, // a newer release was downloaded, verified and written; not yet started
    InstallerStarted,
    InstallDeferred, // ready, and kept to be installed when the program closes
    Failed,
};

struct UpdateRunResult {
    UpdateOutcome outcome = UpdateOutcome::Failed;
    QString error;
    QString version; // the offered release, when one was found
    InstallerCommand command;
    QString installerFile;
};

// One check-download-verify-write run. Lives on the updater's worker thread, like the
// network access manager it is given; the UI thread only sees its signals.
class UpdateJob : public QObject {
    Q_OBJECT
public:
    // Upper bounds for what is held in memory: a release description is a small JSON file,
    // and an installer larger than this is refused before it can exhaust memory.
    static constexpr qint64 kMaxDescriptionBytes = 1024 * 1024;
    static constexpr qint64 kMaxInstallerBytes = qint64(512) * 1024 * 1024;

    UpdateJob(QNetworkAccessManager *nam, const UpdaterSettings &settings, const UpdaterContext &context,
              bool reportProgress, QObject *parent = nullptr);
    ~UpdateJob() override;

    void start();

Q_SIGNALS:
    void progress(qint64 received, qint64 total);
    void finished(const velmo::host::UpdateRunResult &result);

private:
    QNetworkReply *get(const QUrl &url, const QByteArray &accept, int transferTimeoutMs, int deadlineMs);
    void abortReply(const QString &reason);
    void onCheckFinished();
    void startDownload();
    void onDownloadMetaData();
    void onDownloadReadyRead();
    void onDownloadFinished();
    void succeedWithInstaller();
    void finish(UpdateRunResult result);
    void fail(const QString &error);

    QNetworkAccessManager *m_nam;
    UpdaterSettings m_settings;
    UpdaterContext m_context;
    bool m_reportProgress;
    bool m_done = false;

    QPointer<QNetworkReply> m_reply;
    QTimer m_deadline;
    QString m_abortReason; // why this side aborted the running request, if it did

    SemVer m_version;
    PlatformEntry m_entry;
    QByteArray m_body;
    qint64 m_total = -1;
};

} // namespace velmo::host

Q_DECLARE_METATYPE(velmo::host::UpdateRunResult)
