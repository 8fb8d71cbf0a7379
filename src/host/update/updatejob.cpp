/*
 * Runs one update attempt as two HTTP GETs in a row. The release description is fetched first and
 * compared with the running version. When a newer release exists for one of this system's platform
 * keys, its installer is downloaded into memory, checked against its minisign signature and
 * written out. Both requests go through get(), which stores the reply in m_reply and restarts the
 * single deadline timer. abortReply() records m_abortReason before aborting, so the finished
 * handler reports that reason instead of the network error. Each path ends in finish(), which
 * emits finished at most once per job.
 */
#include "host/update/updatejob.h"

#include "host/update/minisign.h"
#include "host/update/updatelog.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace velmo::host {

namespace {

// A transfer timeout fires when a request stalls with no data for that long. A deadline bounds the
// whole request, so a slow but steady download still gets up to 30 minutes.
constexpr int kCheckTransferTimeoutMs = 30 * 1000;
constexpr int kCheckDeadlineMs = 60 * 1000;
constexpr int kDownloadTransferTimeoutMs = 60 * 1000;
constexpr int kDownloadDeadlineMs = 30 * 60 * 1000;

// Only the literal name localhost is matched by name. Any other host must parse as an IP address,
// so a name such as "foo.local" gives a null QHostAddress and is not loopback.
bool isLoopback(const QUrl &url) {
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// The release description decides what gets installed, so it is only read over TLS; plain
// http is accepted for a loopback endpoint (a local test or staging server) only.
bool isAcceptableEndpoint(const QUrl &url) {
    // A relative or host-less URL is refused before the scheme is looked at, so "https:/path"
    // without a host fails here.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopback(url));
}

// 0 means no HTTP status arrived (refused connection, failed lookup, abort before headers); the
// finished handlers then report the reply's errorString.
int httpStatus(const QNetworkReply *reply) {
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() ? status.toInt() : 0;
}

bool isSuccess(int status) {
    return status >= 200 && status < 300;
}

} // namespace

UpdateJob::UpdateJob(QNetworkAccessManager *nam, const UpdaterSettings &settings,
                     const UpdaterContext &context, bool reportProgress, QObject *parent)
    : QObject(parent)
    , m_nam(nam)
    , m_settings(settings)
    , m_context(context)
    , m_reportProgress(reportProgress) {
    // One deadline per request; get() starts it again for the download.
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this,
            [this] { abortReply(QStringLiteral("the update server did not answer in time")); });
}

UpdateJob::~UpdateJob() {
    if (m_reply) {
        // Disconnecting first keeps the finished signal that abort() emits from reaching the
        // handlers of an object that is being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void UpdateJob::start() {
    if (!m_settings.active) {
        fail(QStringLiteral("updates are turned off in the settings"));
        return;
    }
    if (!isAcceptableEndpoint(m_settings.endpoint)) {
        fail(QStringLiteral("the update endpoint is not an https address"));
        return;
    }
    qCDebug(lcUpdate) << "checking" << m_settings.endpoint.toDisplayString();
    QNetworkReply *reply = get(m_settings.endpoint, QByteArrayLiteral("application/json"),
                               kCheckTransferTimeoutMs, kCheckDeadlineMs);
    // This handler only checks the size. The bytes stay buffered in the reply until
    // onCheckFinished reads them all, so bytesAvailable grows across calls and anything past 1 MiB
    // aborts.
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (reply->bytesAvailable() > kMaxDescriptionBytes)
            abortReply(QStringLiteral("the release description is too large"));
    });
    connect(reply, &QNetworkReply::finished, this, &UpdateJob::onCheckFinished);
}

QNetworkReply *UpdateJob::get(const QUrl &url, const QByteArray &accept, int transferTimeoutMs,
                              int deadlineMs) {
    QNetworkRequest request(url);
    request.setRawHeader(QByteArrayLiteral("Accept"), accept);
    request.setHeader(QNetworkRequest::UserAgentHeader, m_context.userAgent);
    request.setTransferTimeout(transferTimeoutMs);
    // Clearing here keeps a reason left over from the check request from being reported for the
    // download.
    m_abortReason.clear();
    m_reply = m_nam->get(request);
    m_deadline.start(deadlineMs);
    return m_reply;
}

void UpdateJob::abortReply(const QString &reason) {
    // A reply that has already finished emits no further finished signal, so no reason is set for
    // it.
    if (!m_reply || m_reply->isFinished())
        return;
    m_abortReason = reason;
    m_reply->abort(); // emits finished, where the reason is reported
}

void UpdateJob::onCheckFinished() {
    m_deadline.stop();
    // The reply is taken into a local and cleared from m_reply before startDownload() replaces it.
    // deleteLater keeps it readable until control returns to the event loop.
    QNetworkReply *reply = m_reply;
    reply->deleteLater();
    m_reply.clear();

    const int status = httpStatus(reply);
    // An abort this side asked for wins over the status and the error that the abort itself
    // produces.
    if (!m_abortReason.isEmpty())
        return fail(m_abortReason);
    if (status == 0)
        return fail(reply->errorString());
    // 204 No Content is read as "no release offered" and is checked before the general 2xx test.
    if (status == 204)
        return finish({UpdateOutcome::NoUpdate, {}, {}, {}, {}});
    if (!isSuccess(status))
        return fail(QStringLiteral("the update server answered with status %1").arg(status));
    if (reply->error() != QNetworkReply::NoError)
        return fail(reply->errorString());

    const ReleaseParseResult parsed = parseReleaseDescription(reply->readAll());
    if (!parsed.release)
        return fail(parsed.error);
    const PlatformSelection selection = selectPlatform(*parsed.release, m_context.platformKeys());
    if (!selection.entry)
        return fail(selection.error);

    const std::optional<SemVer> current = SemVer::parse(m_context.currentVersion);
    if (!current)
        return fail(QStringLiteral("the running version \"%1\" is not a semantic version")
                        .arg(m_context.currentVersion));
    // Only a strictly greater version goes on. With 1.4.0 offered and 1.4.0 running, the result is
    // NoUpdate, with "1.4.0" reported as the offered version.
    if (!(parsed.release->version > *current)) {
        qCDebug(lcUpdate) << "no newer release; offered" << parsed.release->version.toString();
        return finish({UpdateOutcome::NoUpdate, {}, parsed.release->version.toString(), {}, {}});
    }
    m_version = parsed.release->version;
    m_entry = *selection.entry;
    qCInfo(lcUpdate) << "release" << m_version.toString() << "found for" << selection.key;
    startDownload();
}

void UpdateJob::startDownload() {
    // Reset for each download; m_total stays -1 (unknown) until headers arrive.
    m_body.clear();
    m_total = -1;
    QNetworkReply *reply = get(m_entry.url, QByteArrayLiteral("application/octet-stream"),
                               kDownloadTransferTimeoutMs, kDownloadDeadlineMs);
    connect(reply, &QNetworkReply::metaDataChanged, this, &UpdateJob::onDownloadMetaData);
    connect(reply, &QNetworkReply::readyRead, this, &UpdateJob::onDownloadReadyRead);
    connect(reply, &QNetworkReply::finished, this, &UpdateJob::onDownloadFinished);
}

void UpdateJob::onDownloadMetaData() {
    // A declared Content-Length above the limit is refused as soon as headers arrive. Only success
    // answers are checked, since an error page is never kept.
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    m_total = length.isValid() ? length.toLongLong() : -1;
    if (isSuccess(httpStatus(m_reply)) && m_total > kMaxInstallerBytes)
        abortReply(QStringLiteral("the installer is larger than %1 bytes").arg(kMaxInstallerBytes));
}

void UpdateJob::onDownloadReadyRead() {
    // Error bodies are drained and dropped so they never enter m_body; onDownloadFinished then
    // fails on the status.
    if (!isSuccess(httpStatus(m_reply))) {
        m_reply->readAll(); // an error page; only the status matters
        return;
    }
    m_body += m_reply->readAll();
    // Checked after every chunk, because a server may send more than it declared or no
    // Content-Length at all.
    if (m_body.size() > kMaxInstallerBytes) {
        abortReply(QStringLiteral("the installer is larger than %1 bytes").arg(kMaxInstallerBytes));
        return;
    }
    // total is -1 when the server gave no length.
    if (m_reportProgress)
        Q_EMIT progress(m_body.size(), m_total);
}

void UpdateJob::onDownloadFinished() {
    m_deadline.stop();
    QNetworkReply *reply = m_reply;
    reply->deleteLater();
    m_reply.clear();

    const int status = httpStatus(reply);
    if (!m_abortReason.isEmpty())
        return fail(m_abortReason);
    if (status == 0)
        return fail(reply->errorString());
    if (!isSuccess(status))
        return fail(QStringLiteral("Download request failed with status: %1").arg(status));
    if (reply->error() != QNetworkReply::NoError)
        return fail(reply->errorString());
    // Picks up bytes still buffered that no readyRead handler consumed.
    m_body += reply->readAll();
    if (m_body.size() > kMaxInstallerBytes)
        return fail(QStringLiteral("the installer is larger than %1 bytes").arg(kMaxInstallerBytes));
    succeedWithInstaller();
}

void UpdateJob::succeedWithInstaller() {
    // Nothing reaches the disk before the signature is verified.
    const QString verifyError = verifyMinisign(m_body, m_entry.signature, m_settings.pubkeyBase64);
    if (!verifyError.isEmpty())
        return fail(verifyError);

    // m_body is cleared right after writing, so up to 512 MiB is released whether or not the write
    // worked.
    const PreparedInstaller prepared = writeInstaller(m_body, m_context.installContext());
    m_body.clear();
    if (!prepared.command)
        return fail(prepared.error);
    finish({UpdateOutcome::InstallerReady, {}, m_version.toString(), *prepared.command, prepared.filePath});
}

void UpdateJob::fail(const QString &error) {
    finish({UpdateOutcome::Failed, error, {}, {}, {}});
}

void UpdateJob::finish(UpdateRunResult result) {
    // Whichever path calls first decides the result; later calls are ignored.
    if (m_done)
        return;
    m_done = true;
    // A failure after a release was chosen (a refused signature, say) still carries the offered
    // version; a default SemVer means no release was chosen.
    if (result.version.isEmpty() && m_version != SemVer())
        result.version = m_version.toString();
    Q_EMIT finished(result);
}

} // namespace velmo::host
