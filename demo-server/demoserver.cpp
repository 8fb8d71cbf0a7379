#include "demoserver.h"

#include "backend.h"

#include <QAbstractHttpServer>
#include <QAtomicInteger>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace velmo::demo {

namespace {

QString nextConnectionName() {
    static QAtomicInteger<int> counter;
    return QStringLiteral("velmo-demo-server-%1").arg(counter.fetchAndAddRelaxed(1));
}

// Accepts connections for the HTTP side and watches each one: a connection that does not complete a
// request in time (a half-sent request, or a kept-alive connection left idle) is closed, a request
// whose bytes run past the body limit is answered 413 and cut off, and connections beyond the cap are
// refused, so a caller cannot hold the server's sockets or memory.
class GuardedTcpServer final : public QTcpServer {
public:
    GuardedTcpServer(int timeoutMs, int maxConnections, QObject *parent)
        : QTcpServer(parent)
        , m_timeoutMs(timeoutMs)
        , m_maxConnections(maxConnections) {}

protected:
    void incomingConnection(qintptr descriptor) override {
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        if (m_open >= m_maxConnections) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        ++m_open;
        connect(socket, &QObject::destroyed, this, [this] { --m_open; });
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);

        auto *deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        deadline->setInterval(m_timeoutMs);
        connect(deadline, &QTimer::timeout, socket, [socket] { socket->abort(); });
        deadline->start();
        auto received = std::make_shared<qint64>(0);
        // Connected before the HTTP side sees the socket, so this runs first on every arrival.
        connect(socket, &QIODevice::readyRead, socket, [socket, received] {
            *received += socket->bytesAvailable();
            if (*received <= kMaxBodyBytes + kMaxQueryBytes + 64 * 1024)
                return;
            socket->readAll();
            const QByteArray body =
                QJsonDocument(Reply::fail(413, QStringLiteral("The request body is too large.")).body)
                    .toJson(QJsonDocument::Compact);
            socket->write("HTTP/1.1 413 Payload Too Large\r\nContent-Type: application/json\r\n"
                          "Connection: close\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
        // Every answer written gives the connection a new period for its next request.
        connect(socket, &QIODevice::bytesWritten, socket, [deadline, received] {
            *received = 0;
            deadline->start();
        });
        addPendingConnection(socket);
    }

private:
    int m_timeoutMs;
    int m_maxConnections;
    int m_open = 0;
};

// An envelope answer written on the connection by hand, for answers that arrive after the request
// handler has returned.
void writeRaw(QTcpSocket *socket, const Reply &reply) {
    const QByteArray body = QJsonDocument(reply.body).toJson(QJsonDocument::Compact);
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' +
        (reply.status < 400 ? QByteArray("OK") : QByteArray("Error")) +
        "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    if (reply.retryAfter > 0)
        head += "Retry-After: " + QByteArray::number(reply.retryAfter) + "\r\n";
    socket->write(head + "\r\n" + body);
}

// The socket side: every request goes to the backend's router; there is no other handler.
class HttpFrontend final : public QAbstractHttpServer {
public:
    explicit HttpFrontend(Backend &backend, QObject *parent)
        : QAbstractHttpServer(parent)
        , m_backend(backend) {}

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override {
        Backend::RawRequest raw;
        raw.method = request.method();
        raw.url = request.url();
        raw.headers = request.headers();
        raw.body = request.body();
        raw.peer = request.remoteAddress();
        const Reply reply = m_backend.handle(raw);
        if (reply.deferred) {
            // The answer is written straight to the connection when it is ready; the connection may
            // have gone by then.
            QPointer<QTcpSocket> connection(socket);
            reply.deferred([connection](const Reply &later) {
                if (connection && connection->state() == QAbstractSocket::ConnectedState)
                    writeRaw(connection, later);
            });
            return true;
        }
        qCDebug(lcDemo).noquote() << request.method() << raw.url.path() << reply.status;
        QHttpServerResponder responder = makeResponder(request, socket);
        if (!reply.file.isEmpty()) {
            const QByteArray disposition = "attachment; filename=\"" + reply.fileName + '"';
            responder.write(reply.file,
                            {{"Content-Type", reply.fileType}, {"Content-Disposition", disposition}},
                            static_cast<QHttpServerResponder::StatusCode>(reply.status));
            return true;
        }
        const auto status = static_cast<QHttpServerResponder::StatusCode>(reply.status);
        if (reply.retryAfter > 0) {
            responder.write(
                QJsonDocument(reply.body),
                {{"Content-Type", "application/json"}, {"Retry-After", QByteArray::number(reply.retryAfter)}},
                status);
            return true;
        }
        responder.write(QJsonDocument(reply.body), status);
        return true;
    }

    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override {
        QHttpServerResponder responder = makeResponder(request, socket);
        responder.write(QJsonDocument(Reply::notFound(QStringLiteral("Route")).body),
                        QHttpServerResponder::StatusCode::NotFound);
    }

private:
    Backend &m_backend;
};

} // namespace

class DemoServerPrivate {
public:
    Backend backend{nextConnectionName()};
    HttpFrontend *http = nullptr;
    quint16 port = 0;
};

DemoServer::DemoServer(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<DemoServerPrivate>()) {}

DemoServer::~DemoServer() {
    // The socket side goes first so no request reaches a closed database.
    delete d->http;
    d->http = nullptr;
}

bool DemoServer::start(const DemoServerOptions &options, QString *error) {
    QString problem;
    if (d->http) {
        problem = QStringLiteral("the demo server is already running");
    } else if (d->backend.open(options.dataFile, options.fresh, options.products, &problem)) {
        d->http = new HttpFrontend(d->backend, this);
        const QHostAddress address =
            options.listenAny ? QHostAddress(QHostAddress::Any) : QHostAddress(QHostAddress::LocalHost);
        auto *tcp = new GuardedTcpServer(qMax(100, options.requestTimeoutMs), qMax(1, options.maxConnections),
                                         d->http);
        if (tcp->listen(address, options.port)) {
            d->http->bind(tcp);
            d->port = tcp->serverPort();
        }
        if (d->port == 0) {
            problem = QStringLiteral("cannot listen on %1:%2").arg(address.toString()).arg(options.port);
            delete d->http;
            d->http = nullptr;
        }
    }
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    qCInfo(lcDemo).noquote() << "demo server listening on" << apiUrl().toString();
    return true;
}

quint16 DemoServer::port() const {
    return d->port;
}

QUrl DemoServer::apiUrl() const {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(d->port);
    url.setPath(QStringLiteral("/api"));
    return url;
}

qint64 DemoServer::seedMilliseconds() const {
    return d->backend.seedMilliseconds();
}

void DemoServer::setClock(std::function<QDateTime()> clock) {
    d->backend.setClock(std::move(clock));
}

void DemoServer::setHashingGate(std::function<void()> gate) {
    d->backend.setWorkGate(std::move(gate));
}

DemoServerThread::DemoServerThread(QObject *parent)
    : QObject(parent) {
    m_thread.setObjectName(QStringLiteral("velmo-demo-server"));
}

DemoServerThread::~DemoServerThread() {
    if (m_thread.isRunning()) {
        m_thread.quit();
        m_thread.wait();
    }
}

void DemoServerThread::start(const DemoServerOptions &options) {
    if (m_context) {
        Q_EMIT failed(QStringLiteral("the demo server is already running"));
        return;
    }
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    // Deleted on its own thread as the thread ends, taking the server (and its SQL connection) with it.
    connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();
    QObject *context = m_context;
    QMetaObject::invokeMethod(context, [this, context, options]() {
        auto *server = new DemoServer(context);
        QString error;
        if (server->start(options, &error)) {
            const QUrl url = server->apiUrl();
            // Queued to the owner's thread; the URL is stored there too.
            QMetaObject::invokeMethod(this, [this, url]() {
                m_apiUrl = url;
                Q_EMIT started(url);
            });
        } else {
            delete server;
            QMetaObject::invokeMethod(this, [this, error]() { Q_EMIT failed(error); });
        }
    });
}

} // namespace velmo::demo
