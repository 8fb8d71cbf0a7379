#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

class QTcpSocket;

namespace velmo::test {

// A small HTTP/1.1 server on loopback for service tests: records every request and answers with
// canned responses chosen by method and path. A response can be held back ("hang") until the test
// releases it, to test what a client does while the network is silent.
class RecordingHttpServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QString path; // without the query
        QUrlQuery query;
        QHash<QByteArray, QByteArray> headers; // lower-case names
        QByteArray body;
        QJsonObject json() const;
        bool hasHeader(const char *name) const { return headers.contains(QByteArray(name).toLower()); }
        QByteArray header(const char *name) const { return headers.value(QByteArray(name).toLower()); }
    };

    struct Response {
        int status = 200;
        QByteArray body = "{}";
        QByteArray contentType = "application/json";
        bool hang = false; // never answered until release()
    };

    using Handler = std::function<Response(const Request &)>;

    explicit RecordingHttpServer(QObject *parent = nullptr);
    ~RecordingHttpServer() override;

    bool listen();
    quint16 port() const { return m_server.serverPort(); }
    // http://127.0.0.1:<port>/api
    QString apiUrl() const;

    // Answer `method path` (path below /api, e.g. "/auth/login") with a fixed response.
    void on(const QByteArray &method, const QString &path, const Response &response);
    void on(const QByteArray &method, const QString &path, Handler handler);
    // Answer everything else.
    void setFallback(Handler handler) { m_fallback = std::move(handler); }

    static Response json(int status, const QJsonObject &body);
    static Response envelope(const QJsonValue &data, const QString &message = {}, int status = 200);

    const QList<Request> &requests() const { return m_requests; }
    QList<Request> requestsTo(const QString &path) const;
    void clear() { m_requests.clear(); }
    // Answers every held-back request with its response (as if the network came back).
    void releaseHanging();
    // Drops every connection without an answer.
    void dropHanging();

Q_SIGNALS:
    void requestReceived(const velmo::test::RecordingHttpServer::Request &request);

private:
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Response &response);

    QTcpServer m_server;
    QHash<QString, Handler> m_handlers;
    Handler m_fallback;
    QList<Request> m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QPair<QTcpSocket *, Response>> m_hanging;
};

} // namespace velmo::test
