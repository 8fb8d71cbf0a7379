#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

// A loopback HTTP/1.1 server for the update tests: answers canned responses by path and
// records every request it receives. One request per connection ("Connection: close").
class LocalHttpServer : public QObject {
    Q_OBJECT
public:
    struct Response {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/octet-stream";
        bool hang = false;      // accept the request and never answer
        bool sendLength = true; // false: no Content-Length, the body ends when the connection closes
    };
    struct Request {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; // names in lower case
    };

    explicit LocalHttpServer(QObject *parent = nullptr);

    bool listen();
    QUrl url(const QString &path) const;
    void setResponse(const QByteArray &path, const Response &response) { m_responses.insert(path, response); }

    const QList<Request> &requests() const { return m_requests; }
    int requestCount(const QByteArray &path) const;

    // A loopback address where nothing listens.
    static QUrl unreachableUrl(const QString &path);

private:
    void onNewConnection();

    QTcpServer m_server;
    QHash<QByteArray, Response> m_responses;
    QList<Request> m_requests;
};
