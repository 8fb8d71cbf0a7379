#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QThread>
#include <QUrl>

#include <functional>
#include <memory>

namespace velmo::demo {

struct DemoServerOptions {
    QString dataFile;       // SQLite file; empty keeps the data in memory
    bool fresh = false;     // delete the file and seed again
    int products = 3000;    // catalogue size when seeding
    quint16 port = 0;       // 0: any free port
    bool listenAny = false; // listen on every address instead of loopback only
    // A connection must finish each request within this time of opening or of its last answer, and
    // an idle kept-alive connection is closed after it.
    int requestTimeoutMs = 30000;
    int maxConnections = 256;
};

class DemoServerPrivate;

// The demo back end: a real HTTP server over a seeded SQLite pharmacy. It lives entirely on the thread
// that created it (its SQL connection cannot move), and serves requests on that thread's event loop.
class DemoServer : public QObject {
    Q_OBJECT
public:
    explicit DemoServer(QObject *parent = nullptr);
    ~DemoServer() override;

    // Opens or seeds the data and starts listening. Seeding a large catalogue takes a while; callers
    // with an interface thread use DemoServerThread instead.
    bool start(const DemoServerOptions &options, QString *error);
    quint16 port() const;
    QUrl apiUrl() const; // http://127.0.0.1:<port>/api
    // Milliseconds spent seeding at start (0 when an existing file was opened).
    qint64 seedMilliseconds() const;

    // Replaces the clock that dates tokens, passcodes and bills; for tests.
    void setClock(std::function<QDateTime()> clock);
    // Called on a worker thread before each password or PIN check; tests hold the checks back with
    // it to see the server answer other requests meanwhile.
    void setHashingGate(std::function<void()> gate);

private:
    std::unique_ptr<DemoServerPrivate> d;
};

// Runs a DemoServer on its own QThread so the client's interface thread never seeds or serves.
class DemoServerThread : public QObject {
    Q_OBJECT
public:
    explicit DemoServerThread(QObject *parent = nullptr);
    // Stops the server and joins its thread.
    ~DemoServerThread() override;

    // Starts the thread and the server on it; the outcome arrives as started() or failed().
    void start(const DemoServerOptions &options);
    QUrl apiUrl() const { return m_apiUrl; }

Q_SIGNALS:
    void started(const QUrl &apiUrl);
    void failed(const QString &error);

private:
    QThread m_thread;
    QObject *m_context = nullptr; // lives on m_thread; parent of the server
    QUrl m_apiUrl;
};

} // namespace velmo::demo
