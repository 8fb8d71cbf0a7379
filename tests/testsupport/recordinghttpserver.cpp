/*
 * Runs a loopback HTTP server for tests: each socket's bytes build up until a full request is
 * there, which is then parsed, recorded, announced through requestReceived and answered by the
 * handler registered for its method and path. A socket's incomplete bytes wait in m_buffers until
 * its next readyRead. A response marked hang is parked with its socket in m_hanging until
 * releaseHanging writes it or dropHanging aborts the connection. A disconnect removes the socket's
 * buffer and any parked entries.
 */
#include "recordinghttpserver.h"

#include <QJsonDocument>
#include <QPointer>
#include <QTcpSocket>

namespace velmo::test {

// A body that is not a JSON object gives an empty object.
QJsonObject RecordingHttpServer::Request::json() const {
    return QJsonDocument::fromJson(body).object();
}

RecordingHttpServer::RecordingHttpServer(QObject *parent)
    : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // Takes every pending connection, since one newConnection signal can stand for several.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_buffers.remove(socket);
                // Walks backwards so removeAt does not shift entries not yet checked.
                for (int i = m_hanging.size() - 1; i >= 0; --i) {
                    if (m_hanging.at(i).first == socket)
                        m_hanging.removeAt(i);
                }
                // deleteLater, not delete, because the socket is still emitting this signal.
                socket->deleteLater();
            });
        }
    });
}

RecordingHttpServer::~RecordingHttpServer() {
    // The sockets die with the server; they must not call back into this half-destroyed object.
    for (QTcpSocket *socket : m_server.findChildren<QTcpSocket *>())
        socket->disconnect(this);
}

bool RecordingHttpServer::listen() {
    // Port 0 lets the system pick a free port; port() reports it once listening.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QString RecordingHttpServer::apiUrl() const {
    return QStringLiteral("http://127.0.0.1:%1/api").arg(port());
}

void RecordingHttpServer::on(const QByteArray &method, const QString &path, const Response &response) {
    // The key has the form "POST /auth/login", the same form onReadyRead builds after stripping
    // /api; registering the same key again replaces the handler.
    m_handlers.insert(QString::fromLatin1(method) + QLatin1Char(' ') + path,
                      [response](const Request &) { return response; });
}

void RecordingHttpServer::on(const QByteArray &method, const QString &path, Handler handler) {
    m_handlers.insert(QString::fromLatin1(method) + QLatin1Char(' ') + path, std::move(handler));
}

RecordingHttpServer::Response RecordingHttpServer::json(int status, const QJsonObject &body) {
    Response response;
    response.status = status;
    response.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return response;
}

RecordingHttpServer::Response RecordingHttpServer::envelope(const QJsonValue &data, const QString &message,
                                                            int status) {
    // success follows the status, so 204 gives true and 401 gives false.
    QJsonObject body{{QStringLiteral("success"), status >= 200 && status < 300},
                     {QStringLiteral("message"), message},
                     {QStringLiteral("data"), data}};
    return json(status, body);
}

QList<RecordingHttpServer::Request> RecordingHttpServer::requestsTo(const QString &path) const {
    QList<Request> out;
    for (const Request &request : m_requests) {
        // Accepts both forms, so "/auth/login" finds requests sent to "/auth/login" or
        // "/api/auth/login".
        if (request.path == path || request.path == QStringLiteral("/api") + path)
            out << request;
    }
    return out;
}

void RecordingHttpServer::onReadyRead(QTcpSocket *socket) {
    // Handlers may run the event loop (signal spies); keep no reference into the hash across them.
    QByteArray buffer = m_buffers.take(socket) + socket->readAll();
    // A handler that runs the event loop may let the socket be deleted; the QPointer then turns
    // null and leftover bytes are not stored.
    QPointer<QTcpSocket> alive(socket);
    // Loops because one read can carry several requests back to back.
    for (;;) {
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            if (alive)
                m_buffers.insert(socket, buffer);
            return;
        }
        // Splitting on '\n' leaves a trailing '\r' on each line, which trimmed() removes.
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        Request request;
        // "GET /api/x?a=1 HTTP/1.1" gives method GET and target /api/x?a=1.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        const QUrl url(QString::fromLatin1(first.value(1)));
        request.path = url.path(QUrl::FullyEncoded);
        request.query = QUrlQuery(url);
        qsizetype length = 0;
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const int colon = line.indexOf(':');
            // Skips lines with no colon or with nothing before it.
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.insert(name, value);
            if (name == "content-length")
                length = value.toLongLong();
        }
        // With headerEnd 100 and Content-Length 20, the request needs 124 bytes; with fewer, the
        // bytes are kept for the next read.
        if (buffer.size() < headerEnd + 4 + length) {
            if (alive)
                m_buffers.insert(socket, buffer);
            return;
        }
        request.body = buffer.mid(headerEnd + 4, length);
        // What remains may be the start of the next request.
        buffer.remove(0, headerEnd + 4 + length);
        m_requests << request;
        Q_EMIT requestReceived(request);

        QString apiPath = request.path;
        // "/api/auth/login" becomes "/auth/login" to match keys registered through on().
        if (apiPath.startsWith(QLatin1String("/api")))
            apiPath = apiPath.mid(4);
        const QString key = QString::fromLatin1(request.method) + QLatin1Char(' ') + apiPath;
        Response response;
        if (m_handlers.contains(key))
            response = m_handlers.value(key)(request);
        else if (m_fallback)
            response = m_fallback(request);
        else
            response = json(404, QJsonObject{{QStringLiteral("success"), false},
                                             {QStringLiteral("message"), QStringLiteral("Not found")}});
        // Clears hang on the parked copy so releaseHanging writes it; continue still parses any
        // further requests in the buffer.
        if (response.hang) {
            response.hang = false;
            m_hanging.append({socket, response});
            continue;
        }
        answer(socket, response);
    }
}

void RecordingHttpServer::answer(QTcpSocket *socket, const Response &response) {
    // Status below 300 reads OK, 401 reads Unauthorized, anything else Error.
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " " +
                     (response.status < 300    ? "OK"
                      : response.status == 401 ? "Unauthorized"
                                               : "Error") +
                     "\r\n";
    out += "Content-Type: " + response.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += "Connection: keep-alive\r\n\r\n";
    out += response.body;
    socket->write(out);
}

void RecordingHttpServer::releaseHanging() {
    // Works on a copy and empties the list first, so the list being walked cannot change while
    // answers are written.
    const auto hanging = m_hanging;
    m_hanging.clear();
    for (const auto &entry : hanging)
        answer(entry.first, entry.second);
}

void RecordingHttpServer::dropHanging() {
    // Works on a copy because abort can emit disconnected, whose handler removes entries from
    // m_hanging.
    const auto hanging = m_hanging;
    m_hanging.clear();
    for (const auto &entry : hanging)
        entry.first->abort();
}

} // namespace velmo::test
