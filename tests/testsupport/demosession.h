#pragma once

#include "demoserver.h"
#include "wait.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <memory>

namespace velmo::test {

// One answer of the demo server as a test reads it: the status, the envelope and the raw bytes.
struct DemoAnswer {
    int status = -1; // -1: no answer within the wait
    QJsonObject body;
    QByteArray raw;
    QJsonValue data() const { return body.value(QStringLiteral("data")); }
    QJsonObject object() const { return data().toObject(); }
    QJsonArray rows() const { return object().value(QStringLiteral("data")).toArray(); }
    QString message() const { return body.value(QStringLiteral("message")).toString(); }
    QJsonObject errors() const { return body.value(QStringLiteral("errors")).toObject(); }
};

// The demo server on a free loopback port over a fresh data file of its own, with a plain HTTP
// caller and the demo sign-ins: what a test of the server's contract needs before its first call.
class DemoSession {
public:
    struct Options {
        int products = 300;
        QString fileName = QStringLiteral("demo.sqlite"); // inside the session's temporary folder
        std::function<QDateTime()> clock;                 // the server's clock; empty: the real one
    };

    DemoSession();
    ~DemoSession();
    DemoSession(const DemoSession &) = delete;
    DemoSession &operator=(const DemoSession &) = delete;

    // Seeds and starts the server. Empty on success, else what went wrong.
    QString start(const Options &options);
    QString start() { return start(Options{}); }
    // Stops the server; the data file stays until the session goes.
    void stop();
    // Starts the stopped server again over the same data file and on the same port, as a shop's
    // server comes back after going away. Empty on success, else what went wrong.
    QString restart();

    demo::DemoServer &server() { return *m_server; }
    QUrl apiUrl() const;
    QString dataFile() const { return m_dataFile; }
    // A path in the session's temporary folder.
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    QNetworkAccessManager &network() { return m_network; }

    // The password of a demo sign-in; empty for an unknown name.
    static QString passwordOf(const QString &username);
    // Signs a demo user in; the bearer token, empty on failure.
    QString signIn(const QString &username);

    // One request under the API address (or `base`). Anything but a GET, and a GET with a body,
    // carries the body as JSON.
    DemoAnswer call(const QByteArray &verb, const QString &path, const QJsonObject &body = {},
                    const QString &token = {}, const QList<QPair<QByteArray, QByteArray>> &headers = {},
                    const QUrl &base = {});
    // A request exactly as built, for bodies a client would never send.
    DemoAnswer send(const QNetworkRequest &request, const QByteArray &verb, const QByteArray &payload);

private:
    QString run(bool fresh, quint16 port);

    QTemporaryDir m_dir;
    QString m_dataFile;
    Options m_options;
    quint16 m_port = 0;
    std::unique_ptr<demo::DemoServer> m_server;
    QNetworkAccessManager m_network;
};

} // namespace velmo::test
