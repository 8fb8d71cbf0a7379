/*
 * Runs the demo server over a data file in its own temporary folder and makes blocking HTTP calls
 * to it. start keeps the options and seeds a fresh file on a free port. restart stops the server
 * and runs it again over the same file, without reseeding, on the port the first run got. call
 * builds a JSON request under apiUrl, and send waits up to 60 seconds for the answer.
 */
#include "demosession.h"

#include "seed.h"

#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>

namespace velmo::test {

DemoSession::DemoSession() = default;

// Stops the server explicitly before any member is destroyed.
DemoSession::~DemoSession() {
    stop();
}

QString DemoSession::start(const Options &options) {
    // The temporary folder could not be created.
    if (!m_dir.isValid())
        return QStringLiteral("no temporary folder");
    m_options = options;
    m_dataFile = m_dir.filePath(options.fileName);
    // Port 0 lets the server pick a free port; run stores the port it got in m_port.
    return run(true, 0);
}

QString DemoSession::restart() {
    // m_dataFile is set only by start.
    if (m_dataFile.isEmpty())
        return QStringLiteral("the session was never started");
    stop();
    // Reusing m_port lets clients that still hold the old address reach the server again; if the
    // port is taken, start's error is returned.
    return run(false, m_port);
}

QString DemoSession::run(bool fresh, quint16 port) {
    // A new server each run; any earlier one was destroyed by stop or is replaced here.
    m_server = std::make_unique<demo::DemoServer>();
    if (m_options.clock)
        m_server->setClock(m_options.clock);
    demo::DemoServerOptions serverOptions;
    serverOptions.dataFile = m_dataFile;
    serverOptions.fresh = fresh;
    serverOptions.products = m_options.products;
    serverOptions.port = port;
    QString error;
    if (!m_server->start(serverOptions, &error)) {
        // Dropped on failure, so apiUrl returns an empty URL and server() must not be called.
        m_server.reset();
        return error.isEmpty() ? QStringLiteral("the demo server did not start") : error;
    }
    m_port = m_server->port();
    return {};
}

void DemoSession::stop() {
    m_server.reset();
}

QUrl DemoSession::apiUrl() const {
    return m_server ? m_server->apiUrl() : QUrl();
}

QString DemoSession::passwordOf(const QString &username) {
    // An unknown name gives an empty password, so signIn's login fails and it returns an empty
    // token.
    for (const auto &account : demo::demoAccounts()) {
        if (account.username == username)
            return account.password;
    }
    return QString();
}

QString DemoSession::signIn(const QString &username) {
    return call("POST", QStringLiteral("/auth/login"),
                {{QStringLiteral("login_value"), username},
                 {QStringLiteral("password"), passwordOf(username)}})
        .object()
        .value(QStringLiteral("token"))
        .toString();
}

DemoAnswer DemoSession::call(const QByteArray &verb, const QString &path, const QJsonObject &body,
                             const QString &token, const QList<QPair<QByteArray, QByteArray>> &headers,
                             const QUrl &base) {
    const QUrl api = base.isEmpty() ? apiUrl() : base;
    // The path is appended as text, so "/auth/login" follows the API address including its "/api".
    QNetworkRequest request(QUrl(api.toString() + path));
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
    for (const auto &h : headers)
        request.setRawHeader(h.first, h.second);
    QByteArray payload;
    // A GET with an empty body sends neither a payload nor a content type; every other request
    // sends JSON, even "{}".
    if (verb != "GET" || !body.isEmpty()) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        payload = QJsonDocument(body).toJson(QJsonDocument::Compact);
    }
    return send(request, verb, payload);
}

DemoAnswer DemoSession::send(const QNetworkRequest &request, const QByteArray &verb,
                             const QByteArray &payload) {
    QNetworkReply *reply = m_network.sendCustomRequest(request, verb, payload);
    DemoAnswer answer;
    // If the reply does not finish within 60 seconds, the answer keeps status -1 and an empty
    // body; a reply that is not a JSON object also leaves `body` empty.
    if (waitFor([reply] { return reply->isFinished(); }, 60000)) {
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.raw = reply->readAll();
        answer.body = QJsonDocument::fromJson(answer.raw).object();
    }
    // Deleted later on both paths, including after a timeout.
    reply->deleteLater();
    return answer;
}

} // namespace velmo::test
