#include "demoserver.h"

#include "backend.h"

#include <QAbstractHttpServer>
#include <QAtomicInteger>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QTcpSocket>

namespace velmo::demo {

namespace {

QString nextConnectionName() {
    static QAtomicInteger<int> counter;
    return QStringLiteral("velmo-demo-server-%1").arg(counter.fetchAndAddRelaxed(1));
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
        const Reply reply = m_backend.handle(raw);
        qCDebug(lcDemo).noquote() << request.method() << raw.url.path() << reply.status;
        QHttpServerResponder responder = makeResponder(request, socket);
        if (!reply.file.isEmpty()) {
            const QByteArray disposition = "attachment; filename=\"" + reply.fileName + '"';
            responder.write(reply.file, {{"Content-Type", reply.fileType}, {"Content-Disposition", disposition}},
                            static_cast<QHttpServerResponder::StatusCode>(reply.status));
            return true;
        }
        responder.write(QJsonDocument(reply.body),
                        static_cast<QHttpServerResponder::StatusCode>(reply.status));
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
        d->port = d->http->listen(address, options.port);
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
