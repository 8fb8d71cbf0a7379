#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>

class QTcpSocket;

namespace velmo::test {

// A loopback HTTP server that stands between the client and a real server (the demo server) and
// spoils the answers to chosen paths in one of the ways a broken server, proxy or network does.
// Every other request is passed through unchanged, so a whole screen works except the call under
// test. Forwarding is asynchronous: the test's event loop keeps running while an answer is fetched.
class BadAnswerServer : public QObject {
    Q_OBJECT
public:
    enum class Kind {
        None,           // pass everything through
        NotJson,        // 200, text/plain garbage
        Html200,        // 200, a proxy's HTML page
        Empty200,       // 200 with no body
        NoContent204,   // 204
        DataNull,       // {"success":true,"data":null}
        DataString,     // {"success":true,"data":"ok"}
        DataNumber,     // {"success":true,"data":42}
        ObjectForList,  // the real answer with its list replaced by one record
        ArrayForObject, // the real `data` wrapped in a list of mixed values
        Status500,      // 500 with an HTML page
        Unauthorized,   // 401 for the first spoiled request only, then passed through
        CutOff,         // 200 whose body stops halfway (the connection closes)
        DeepJson,       // 200, arrays nested 10,000 deep
        NaN,            // 200 with NaN where numbers belong (not JSON)
        HugeList,       // the real answer with its list grown to 100,000 rows
        HugeNames,      // the real answer with every name 1 MB long
        SlowTrickle,    // the real answer, one byte every 200 ms
        NumbersAsText,  // the real answer with every number sent as text
    };
    Q_ENUM(Kind)

    explicit BadAnswerServer(const QUrl &upstreamApi, QObject *parent = nullptr);
    ~BadAnswerServer() override;

    bool listen();
    // http://127.0.0.1:<port>/api
    QString apiUrl() const;

    // Spoil the answers to `methods` on paths starting with one of `prefixes` (below /api, e.g.
    // "/categories").
    void spoil(Kind kind, const QStringList &prefixes, const QList<QByteArray> &methods = {"GET"});
    void passAll() { spoil(Kind::None, {}); }
    // Requests spoiled so far (path and query, below /api).
    QStringList spoiled() const { return m_spoiled; }

    static QByteArray hugeName(); // 1 MB of a readable name

private:
    struct Pending {
        QByteArray method;
        QString target; // path and query
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
    };

    void onReadyRead(QTcpSocket *socket);
    void handle(QTcpSocket *socket, const Pending &request);
    void forward(QTcpSocket *socket, const Pending &request, Kind transform);
    void write(QTcpSocket *socket, int status, const QByteArray &contentType, const QByteArray &body,
               qsizetype declaredLength = -1);
    void trickle(QTcpSocket *socket, const QByteArray &head, const QByteArray &body);
    bool matches(const QString &target) const;
    static QByteArray transformed(Kind kind, const QByteArray &body);

    QTcpServer m_server;
    QNetworkAccessManager m_network;
    QUrl m_upstream;
    Kind m_kind = Kind::None;
    QStringList m_prefixes;
    QList<QByteArray> m_methods;
    QStringList m_spoiled;
    bool m_unauthorizedSent = false;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

} // namespace velmo::test
