#include "demosession.h"

#include "seed.h"

#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>

namespace velmo::test {

bool waitUntil(const std::function<bool()> &done, int ms) {
    return QTest::qWaitFor(done, ms);
}

DemoSession::DemoSession() = default;

DemoSession::~DemoSession() {
    stop();
}

QString DemoSession::start(const Options &options) {
    if (!m_dir.isValid())
        return QStringLiteral("no temporary folder");
    m_server = std::make_unique<demo::DemoServer>();
    if (options.clock)
        m_server->setClock(options.clock);
    m_dataFile = m_dir.filePath(options.fileName);
    demo::DemoServerOptions serverOptions;
    serverOptions.dataFile = m_dataFile;
    serverOptions.fresh = true;
    serverOptions.products = options.products;
    serverOptions.port = 0;
    QString error;
    if (!m_server->start(serverOptions, &error)) {
        m_server.reset();
        return error.isEmpty() ? QStringLiteral("the demo server did not start") : error;
    }
    return {};
}

void DemoSession::stop() {
    m_server.reset();
}

QUrl DemoSession::apiUrl() const {
    return m_server ? m_server->apiUrl() : QUrl();
}

QString DemoSession::passwordOf(const QString &username) {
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
    QNetworkRequest request(QUrl(api.toString() + path));
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
    for (const auto &h : headers)
        request.setRawHeader(h.first, h.second);
    QByteArray payload;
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
    if (waitUntil([reply] { return reply->isFinished(); })) {
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.raw = reply->readAll();
        answer.body = QJsonDocument::fromJson(answer.raw).object();
    }
    reply->deleteLater();
    return answer;
}

} // namespace velmo::test
