/*
 * A loopback HTTP/1.1 server that reads raw requests off each socket and either spoils the answer
 * or relays the request to the upstream API through a QNetworkAccessManager. onReadyRead cuts
 * complete requests out of a per-socket buffer and passes each one to handle. handle checks the
 * method and path against the last call to spoil, then writes a canned reply at once or calls
 * forward with a transform. When the upstream answers, forward either cuts the body short,
 * reshapes it with transformed, trickles it, or writes it unchanged. spoil also clears the list of
 * spoiled paths and the one-time 401 flag.
 */
#include "badanswerserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>

#include <algorithm>
#include <functional>
#include <memory>

namespace velmo::test {

namespace {

// The reason phrase for the status line. Codes not listed fall back by range: 201 gives "OK" and
// 403 gives "Error".
QByteArray reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 422:
        return "Unprocessable Entity";
    case 500:
        return "Internal Server Error";
    default:
        return status < 300 ? "OK" : "Error";
    }
}

// The list inside an answer: `data` itself or `data.data`. Calls `edit` with it and puts back
// what `edit` leaves.
void editList(QJsonObject &envelope, const std::function<QJsonValue(const QJsonArray &)> &edit) {
    // The list can sit directly in `data` or inside a page object at `data.data`. In any other
    // shape, `edit` is never called and the envelope stays as it was.
    const QJsonValue data = envelope.value(QLatin1String("data"));
    if (data.isArray()) {
        envelope.insert(QLatin1String("data"), edit(data.toArray()));
        return;
    }
    QJsonObject page = data.toObject();
    if (page.value(QLatin1String("data")).isArray()) {
        page.insert(QLatin1String("data"), edit(page.value(QLatin1String("data")).toArray()));
        // `page` is a copy, so the edited page has to be put back into the envelope.
        envelope.insert(QLatin1String("data"), page);
    }
}

// Walks arrays and objects recursively. Whole numbers become plain digits and other numbers get
// two decimals, so 12 becomes "12" and 12.5 becomes "12.50". Strings, booleans and null are left
// as they are.
QJsonValue numbersAsText(const QJsonValue &value) {
    if (value.isDouble()) {
        const double d = value.toDouble();
        return d == double(qint64(d)) ? QString::number(qint64(d)) : QString::number(d, 'f', 2);
    }
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &item : value.toArray())
            out.append(numbersAsText(item));
        return out;
    }
    if (value.isObject()) {
        QJsonObject out;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            out.insert(it.key(), numbersAsText(it.value()));
        return out;
    }
    return value;
}

// Only name keys that are already present get the 1 MB name; no keys are added.
QJsonObject withHugeNames(QJsonObject row) {
    static const QString name = QString::fromLatin1(BadAnswerServer::hugeName());
    for (const char *key : {"product_name", "name", "generic_name", "category_name", "customer_name"}) {
        if (row.contains(QLatin1String(key)))
            row.insert(QLatin1String(key), name);
    }
    return row;
}

} // namespace

// Each accepted socket reads through onReadyRead. When it disconnects, its half-read buffer is
// dropped and the socket is deleted later.
BadAnswerServer::BadAnswerServer(const QUrl &upstreamApi, QObject *parent)
    : QObject(parent)
    , m_upstream(upstreamApi) {
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_buffers.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

// Accepted sockets are children of m_server, which is destroyed after this body runs. Cutting
// their connections first keeps their signals from reaching a half-destroyed object.
BadAnswerServer::~BadAnswerServer() {
    for (QTcpSocket *socket : m_server.findChildren<QTcpSocket *>())
        socket->disconnect(this);
}

// Port 0 lets the system choose a free port; apiUrl reads back the one it chose.
bool BadAnswerServer::listen() {
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QString BadAnswerServer::apiUrl() const {
    // Meaningful only after listen succeeded; before that the port is 0.
    return QStringLiteral("http://127.0.0.1:%1/api").arg(m_server.serverPort());
}

// Each call replaces the previous setting completely, so only one kind of spoiling is active at a
// time.
void BadAnswerServer::spoil(Kind kind, const QStringList &prefixes, const QList<QByteArray> &methods) {
    m_kind = kind;
    m_prefixes = prefixes;
    m_methods = methods;
    m_spoiled.clear();
    // Lets Kind::Unauthorized send its single 401 again after each call.
    m_unauthorizedSent = false;
}

// Built once, from whole repeats of the phrase up to 1 << 20 = 1,048,576 bytes without going over.
QByteArray BadAnswerServer::hugeName() {
    static const QByteArray name = [] {
        const QByteArray word = "Paracetamol Extra Strength 500 mg ";
        QByteArray out;
        out.reserve(1 << 20);
        while (out.size() + word.size() <= (1 << 20))
            out += word;
        return out;
    }();
    return name;
}

// The query is ignored. A prefix matches the exact path or a path below it, so "/categories"
// matches "/categories/5" but not "/categories-old".
bool BadAnswerServer::matches(const QString &target) const {
    if (m_kind == Kind::None)
        return false;
    const QString path = target.section(QLatin1Char('?'), 0, 0);
    for (const QString &prefix : m_prefixes) {
        if (path == prefix || path.startsWith(prefix + QLatin1Char('/')) ||
            path.startsWith(prefix + QLatin1Char('?')))
            return true;
    }
    return false;
}

// Loops because one read can hold several requests back to back; a request cut mid-way waits in
// m_buffers for the next read. The body length comes only from Content-Length, so without that
// header the body is empty.
void BadAnswerServer::onReadyRead(QTcpSocket *socket) {
    // take() removes the saved leftover, so this buffer is the only copy until it is stored again
    // at the end.
    QByteArray buffer = m_buffers.take(socket) + socket->readAll();
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            break;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        Pending request;
        request.method = first.value(0);
        request.target = QString::fromLatin1(first.value(1));
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name.compare("content-length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
            request.headers.append({name, value});
        }
        // The body has not fully arrived. The whole request, headers included, stays in the buffer
        // and is parsed again on the next read.
        if (buffer.size() < headerEnd + 4 + length)
            break;
        request.body = buffer.mid(headerEnd + 4, length);
        // Consumed before handling, so the next pass of the loop starts at the following request.
        buffer.remove(0, headerEnd + 4 + length);
        handle(socket, request);
    }
    if (!buffer.isEmpty())
        m_buffers.insert(socket, buffer);
}

// Targets arrive with the /api prefix, which is stripped before matching and recording. For
// example, "/api/categories?page=2" is recorded as "/categories?page=2" and matched on
// "/categories".
void BadAnswerServer::handle(QTcpSocket *socket, const Pending &request) {
    QString below = request.target;
    if (below.startsWith(QLatin1String("/api")))
        below = below.mid(4);
    // Methods compare byte for byte, so "get" does not match "GET".
    if (!m_methods.contains(request.method) || !matches(below)) {
        forward(socket, request, Kind::None);
        return;
    }
    m_spoiled << below;
    const QByteArray json = "application/json";
    switch (m_kind) {
    case Kind::None:
        forward(socket, request, Kind::None);
        return;
    case Kind::NotJson:
        write(socket, 200, "text/plain", "Service temporarily unavailable {{{ not json");
        return;
    case Kind::Html200:
        write(socket, 200, "text/html",
              "<!DOCTYPE html><html><head><title>Sign in to the Wi-Fi</title></head>"
              "<body><h1>Welcome</h1><p>Please accept the terms.</p></body></html>");
        return;
    case Kind::Empty200:
        write(socket, 200, json, QByteArray());
        return;
    case Kind::NoContent204:
        write(socket, 204, json, QByteArray());
        return;
    case Kind::DataNull:
        write(socket, 200, json, R"({"success":true,"message":"Fetched","data":null})");
        return;
    case Kind::DataString:
        write(socket, 200, json, R"({"success":true,"message":"Fetched","data":"ok"})");
        return;
    case Kind::DataNumber:
        write(socket, 200, json, R"({"success":true,"message":"Fetched","data":42})");
        return;
    case Kind::Status500:
        write(socket, 500, "text/html", "<html><body><h1>500 Internal Server Error</h1></body></html>");
        return;
    case Kind::Unauthorized:
        // After the first 401, matching requests pass through until spoil is called again.
        if (m_unauthorizedSent) {
            forward(socket, request, Kind::None);
            return;
        }
        m_unauthorizedSent = true;
        write(socket, 401, json, R"({"success":false,"message":"Unauthenticated."})");
        return;
    case Kind::DeepJson:
        // Valid JSON: 10,000 opening brackets followed by 10,000 closing ones.
        write(socket, 200, json, QByteArray(10000, '[') + QByteArray(10000, ']'));
        return;
    case Kind::NaN:
        write(socket, 200, json,
              R"({"success":true,"data":{"data":[{"id":1,"name":"Dolo","total_amount":NaN}],"total":NaN,)"
              R"("per_page":20,"current_page":1,"last_page":1}})");
        return;
    // These kinds reshape or delay the real answer, so the request still goes upstream and the
    // transform is applied when the answer returns.
    case Kind::ObjectForList:
    case Kind::ArrayForObject:
    case Kind::CutOff:
    case Kind::HugeList:
    case Kind::HugeNames:
    case Kind::SlowTrickle:
    case Kind::NumbersAsText:
        forward(socket, request, m_kind);
        return;
    }
}

// The request's own path, with /api included, replaces the upstream URL's path; only the scheme,
// host and port come from m_upstream.
void BadAnswerServer::forward(QTcpSocket *socket, const Pending &request, Kind transform) {
    QUrl url = m_upstream;
    const QString path = request.target.section(QLatin1Char('?'), 0, 0);
    url.setPath(path, QUrl::TolerantMode);
    if (request.target.contains(QLatin1Char('?')))
        url.setQuery(request.target.section(QLatin1Char('?'), 1), QUrl::TolerantMode);
    QNetworkRequest upstream(url);
    // Host, length and connection headers belong to the new upstream connection. Dropping
    // accept-encoding lets QNetworkAccessManager handle compression itself, so the body read back
    // is plain text that transformed can parse.
    for (const auto &[name, value] : request.headers) {
        const QByteArray lower = name.toLower();
        if (lower == "host" || lower == "content-length" || lower == "connection" ||
            lower == "accept-encoding")
            continue;
        upstream.setRawHeader(name, value);
    }
    QNetworkReply *reply = m_network.sendCustomRequest(upstream, request.method, request.body);
    // Tracks whether the client closed its socket while the upstream call was running.
    QPointer<QTcpSocket> alive(socket);
    connect(reply, &QNetworkReply::finished, this, [this, reply, alive, transform] {
        reply->deleteLater();
        if (!alive)
            return;
        // A status of 0 means no HTTP answer came from upstream; aborting the client socket passes
        // that on as a network failure.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        QByteArray contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        if (contentType.isEmpty())
            contentType = "application/json";
        QByteArray body = reply->readAll();
        if (status == 0) {
            alive->abort();
            return;
        }
        if (transform == Kind::CutOff) {
            // The headers promise the whole answer; half of it comes, then the line drops.
            const QByteArray half = body.left(std::max<qsizetype>(1, body.size() / 2));
            // The header declares the full length. A 1,000-byte body sends 500 bytes under
            // "Content-Length: 1000", and then the connection closes.
            write(alive, status, contentType, half, body.size());
            alive->flush();
            alive->disconnectFromHost();
            return;
        }
        // Only successful answers are reshaped; error answers keep their body, though SlowTrickle
        // still trickles them.
        if (status >= 200 && status < 300 && transform != Kind::None)
            body = transformed(transform, body);
        if (transform == Kind::SlowTrickle) {
            // Built here rather than in write, because write sends the header and body together.
            const QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) +
                                    "\r\nContent-Type: " + contentType +
                                    "\r\nContent-Length: " + QByteArray::number(body.size()) +
                                    "\r\nConnection: keep-alive\r\n\r\n";
            trickle(alive, head, body);
            return;
        }
        write(alive, status, contentType, body);
    });
}

// Bodies that are not a JSON object, such as an array, invalid JSON or an empty body, are returned
// unchanged.
QByteArray BadAnswerServer::transformed(Kind kind, const QByteArray &body) {
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return body;
    QJsonObject envelope = document.object();
    switch (kind) {
    case Kind::ObjectForList:
        // The list becomes its first row, or {"id":1} when the list is empty.
        editList(envelope, [](const QJsonArray &rows) -> QJsonValue {
            return rows.isEmpty() ? QJsonObject{{QStringLiteral("id"), 1}} : rows.first().toObject();
        });
        break;
    case Kind::ArrayForObject:
        // Whatever `data` held becomes the first of four values, followed by 7, "x" and null.
        envelope.insert(QLatin1String("data"), QJsonArray{envelope.value(QLatin1String("data")), 7,
                                                          QStringLiteral("x"), QJsonValue()});
        break;
    case Kind::HugeNames: {
        editList(envelope, [](const QJsonArray &rows) -> QJsonValue {
            // The first rows only: a page of megabyte names is enough to show, and quick to send.
            QJsonArray out;
            for (const QJsonValue &row : rows)
                out.append(out.size() < 3 ? withHugeNames(row.toObject()) : row);
            return out;
        });
        // A single-record answer has no list inside `data`, so the names of that record are
        // replaced instead.
        const QJsonValue data = envelope.value(QLatin1String("data"));
        if (data.isObject() && !data.toObject().value(QLatin1String("data")).isArray())
            envelope.insert(QLatin1String("data"), withHugeNames(data.toObject()));
        break;
    }
    case Kind::HugeList: {
        // 100,000 rows built as text: the rows of the real answer over and over.
        QByteArray rowsText;
        // The list is swapped for a placeholder string, and the 100,000 rows are spliced in as
        // text after serializing. Rows cycle through the samples, so with 20 real rows, row i
        // repeats sample i % 20.
        editList(envelope, [&rowsText](const QJsonArray &rows) -> QJsonValue {
            QList<QByteArray> samples;
            // Rows cut to their names keep the answer near 10 MB: big, yet quick to send.
            for (const QJsonValue &row : rows) {
                QJsonObject small;
                const QJsonObject full = row.toObject();
                for (const char *key :
                     {"id", "name", "product_name", "category_name", "invoice_no", "batch_number"}) {
                    if (full.contains(QLatin1String(key)))
                        small.insert(QLatin1String(key), full.value(QLatin1String(key)));
                }
                samples << QJsonDocument(small).toJson(QJsonDocument::Compact);
            }
            if (samples.isEmpty())
                samples << R"({"id":1,"name":"Row"})";
            // Estimated from the first sample's size, plus one byte per comma.
            rowsText.reserve(samples.first().size() * 100000 + 100000);
            rowsText += '[';
            for (int i = 0; i < 100000; ++i) {
                if (i)
                    rowsText += ',';
                rowsText += samples.at(i % samples.size());
            }
            rowsText += ']';
            return QStringLiteral("__ROWS__");
        });
        QByteArray out = QJsonDocument(envelope).toJson(QJsonDocument::Compact);
        // Empty when editList found no list; the envelope then comes back re-serialized without
        // the placeholder.
        if (!rowsText.isEmpty())
            out.replace("\"__ROWS__\"", rowsText);
        return out;
    }
    case Kind::NumbersAsText:
        envelope = numbersAsText(envelope).toObject();
        break;
    default:
        break;
    }
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

// With declaredLength at -1, the body size is used. A 204 carries neither a length nor a body, and
// keep-alive lets the client reuse the connection.
void BadAnswerServer::write(QTcpSocket *socket, int status, const QByteArray &contentType,
                            const QByteArray &body, qsizetype declaredLength) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    out += "Content-Type: " + contentType + "\r\n";
    if (status != 204)
        out += "Content-Length: " + QByteArray::number(declaredLength >= 0 ? declaredLength : body.size()) +
               "\r\n";
    out += "Connection: keep-alive\r\n\r\n";
    if (status != 204)
        out += body;
    socket->write(out);
}

// The header goes out at once, then one body byte per 200 ms tick, so a 1,000-byte body takes
// about 200 seconds. The timer is a child of the socket and the slot runs in the socket's context,
// so both end with the socket. The offset is shared because each copy of the lambda must advance
// the same position.
void BadAnswerServer::trickle(QTcpSocket *socket, const QByteArray &head, const QByteArray &body) {
    socket->write(head);
    auto *timer = new QTimer(socket);
    timer->setInterval(200);
    auto offset = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, socket, [socket, timer, body, offset] {
        // When the body is done, only the timer goes away; the connection stays open.
        if (*offset >= body.size()) {
            timer->deleteLater();
            return;
        }
        socket->write(body.mid(*offset, 1));
        ++*offset;
    });
    timer->start();
}

} // namespace velmo::test
