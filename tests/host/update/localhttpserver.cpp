/*
 * Runs a small HTTP server on the loopback interface for tests. Each connection's bytes are
 * collected until the blank line that ends the headers. The request line and headers are parsed
 * into a Request and logged, and the Response registered for that exact path is written back, or a
 * 404 when none was. listen must succeed before url gives a usable port, and the connection is
 * closed after every answer.
 */
#include "localhttpserver.h"

#include <QTcpSocket>

LocalHttpServer::LocalHttpServer(QObject *parent)
    : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::onNewConnection);
}

bool LocalHttpServer::listen() {
    // Port 0 lets the system choose a free port, which url later reads back through serverPort.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl LocalHttpServer::url(const QString &path) const {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_server.serverPort());
    url.setPath(path);
    return url;
}

int LocalHttpServer::requestCount(const QByteArray &path) const {
    int count = 0;
    for (const Request &request : m_requests)
        count += request.path == path ? 1 : 0;
    return count;
}

// Binds a free loopback port and closes it straight away, so the returned address names a port
// that nothing listens on when the call returns.
QUrl LocalHttpServer::unreachableUrl(const QString &path) {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port);
    url.setPath(path);
    return url;
}

void LocalHttpServer::onNewConnection() {
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            // Partial reads are kept in a dynamic property on the socket until the headers are
            // complete. Anything after the blank line, such as a request body, is never parsed.
            QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
            socket->setProperty("buffer", buffer);
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QList<QByteArray> lines = buffer.left(end).split('\n');
            Request request;
            const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
            request.method = requestLine.value(0);
            request.path = requestLine.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines.at(i).indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                           lines.at(i).mid(colon + 1).trimmed());
            }
            // The request is logged before a response is chosen, so a hanging response still shows
            // up in requestCount.
            m_requests.append(request);

            const Response response =
                m_responses.value(request.path, Response{404, "not found", "text/plain", false, true});
            if (response.hang)
                return;
            QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) + " Canned\r\n";
            // A 204 gets neither content headers nor a body. Without Content-Length, the client
            // learns where the body ends only when the socket closes.
            if (response.status != 204) {
                reply += "Content-Type: " + response.contentType + "\r\n";
                if (response.sendLength)
                    reply += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
            }
            reply += "Connection: close\r\n\r\n";
            if (response.status != 204)
                reply += response.body;
            socket->write(reply);
            socket->disconnectFromHost();
        });
    }
}
