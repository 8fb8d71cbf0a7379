#include "core/api/apiclient.h"

#include "core/api/answershape.h"
#include "core/api/responsecache.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

Q_LOGGING_CATEGORY(lcNet, "velmo.net")

namespace {
// Set when the overall deadline, not the transport, ended the call.
constexpr const char *TimedOutProperty = "velmoTimedOut";
} // namespace

namespace velmo::core {

ApiRequest::ApiRequest(QObject *owner)
    : QObject(owner) {}

ApiRequest::~ApiRequest() {
    abort();
}

void ApiRequest::abort() {
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void ApiRequest::deliver(const ApiResult &result) {
    if (m_finished)
        return;
    m_finished = true;
    Q_EMIT finished(result);
}

ApiClient::ApiClient(const QString &apiUrl, QNetworkAccessManager *network, QObject *parent)
    : QObject(parent)
    , m_apiUrl(apiUrl)
    , m_network(network) {
    while (m_apiUrl.endsWith(QLatin1Char('/')))
        m_apiUrl.chop(1);
    m_apiBase =
        QUrl(m_apiUrl, QUrl::StrictMode).adjusted(QUrl::NormalizePathSegments | QUrl::StripTrailingSlash);
    m_waitStarter = [](QObject *context, std::function<void()> elapsed) {
        QTimer::singleShot(CacheWaitMs, context, std::move(elapsed));
    };
}

ApiClient::~ApiClient() = default;

QString ApiClient::urlFor(const QString &path) const {
    QString full;
    if (path.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        path.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        full = path;
    else if (path.isEmpty())
        full = m_apiUrl;
    else if (path.startsWith(QLatin1Char('/')))
        full = m_apiUrl + path;
    else
        full = m_apiUrl + QLatin1Char('/') + path;
    // Services may hold full addresses, but never of another server: the token and the context
    // headers go only where apiUrl points.
    if (!isUnderApi(QUrl(full, QUrl::StrictMode))) {
        qCWarning(lcNet) << "refused a request outside the configured server";
        return {};
    }
    return full;
}

bool ApiClient::isUnderApi(const QUrl &url) const {
    if (!url.isValid() || !m_apiBase.isValid() || url.isRelative())
        return false;
    if (url.scheme().compare(m_apiBase.scheme(), Qt::CaseInsensitive) != 0)
        return false;
    if (url.host().compare(m_apiBase.host(), Qt::CaseInsensitive) != 0)
        return false;
    if (!url.userInfo().isEmpty())
        return false;
    const QString scheme = m_apiBase.scheme().toLower();
    const int defaultPort = scheme == QLatin1String("https")  ? 443
                            : scheme == QLatin1String("http") ? 80
                                                              : -1;
    if (url.port(defaultPort) != m_apiBase.port(defaultPort))
        return false;
    const QString base = m_apiBase.path(QUrl::FullyEncoded);
    const QString target = url.adjusted(QUrl::NormalizePathSegments).path(QUrl::FullyEncoded);
    // Segment by segment: "/api" covers "/api/x" but not "/apix" or "/api-admin".
    if (base.isEmpty() || base == QLatin1String("/"))
        return true;
    return target == base || target.startsWith(base + QLatin1Char('/'));
}

void ApiClient::clearResponseCache() {
    if (m_cache)
        m_cache->clear();
}

RequestCredentials ApiClient::currentCredentials() const {
    return m_credentials ? m_credentials() : RequestCredentials{};
}

QString ApiClient::cacheScope(const RequestCredentials &credentials) {
    // Answers are kept per user and working context, so one business's stock or customers are
    // never answered to another, even offline.
    return QStringLiteral("u%1/t%2/c%3/b%4 ")
        .arg(credentials.userId)
        .arg(credentials.tenantId)
        .arg(credentials.companyId)
        .arg(credentials.branchId);
}

ApiRequest *ApiClient::get(const QString &path, const QUrlQuery &query, QObject *owner) {
    ApiRequest *request = send("GET", path, query, {}, {}, owner);
    // Every list query names its page size; an answer to one is a list of at most that many rows.
    bool paged = false;
    const int perPage = query.queryItemValue(QStringLiteral("per_page")).toInt(&paged);
    if (paged && perPage > 0)
        expectAnswer(request, AnswerShape::List, perPage);
    else
        expectAnswer(request, AnswerShape::Json);
    return request;
}

ApiRequest *ApiClient::post(const QString &path, const QJsonValue &body, QObject *owner) {
    const QByteArray bytes = body.isArray() ? QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact)
                                            : QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    return send("POST", path, {}, bytes, "application/json", owner);
}

ApiRequest *ApiClient::put(const QString &path, const QJsonValue &body, QObject *owner) {
    const QByteArray bytes = body.isArray() ? QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact)
                                            : QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    return send("PUT", path, {}, bytes, "application/json", owner);
}

ApiRequest *ApiClient::patch(const QString &path, const QJsonValue &body, QObject *owner) {
    const QByteArray bytes = body.isArray() ? QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact)
                                            : QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    return send("PATCH", path, {}, bytes, "application/json", owner);
}

ApiRequest *ApiClient::del(const QString &path, QObject *owner, const QUrlQuery &query) {
    return send("DELETE", path, query, {}, {}, owner);
}

ApiRequest *ApiClient::send(const QByteArray &method, const QString &path, const QUrlQuery &query,
                            const QByteArray &body, const QByteArray &contentType, QObject *owner) {
    auto *request = new ApiRequest(owner ? owner : this);
    request->m_method = method;
    const QString address = urlFor(path);
    if (address.isEmpty()) {
        // Nothing is sent; the caller hears of it like of any failed call, on the event loop.
        request->m_url = path;
        QTimer::singleShot(0, request, [request] {
            request->deliver(ApiResult::transportFailed(
                ApiFailure::Unreachable, QStringLiteral("The address is outside the configured server.")));
            request->deleteLater();
        });
        return request;
    }
    QUrl url(address);
    if (!query.isEmpty()) {
        // Every key and value is percent-encoded by hand: QUrlQuery leaves "+" as it is, and the
        // server reads a bare "+" as a space ("A+B" syrup would be searched as "A B").
        QByteArray encoded = url.query(QUrl::FullyEncoded).toUtf8();
        for (const auto &item : query.queryItems(QUrl::FullyDecoded)) {
            if (!encoded.isEmpty())
                encoded += '&';
            encoded += QUrl::toPercentEncoding(item.first, "[]") + '=' + QUrl::toPercentEncoding(item.second);
        }
        url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    }
    request->m_url = url.toString(QUrl::FullyEncoded);

    QNetworkRequest networkRequest(url);
    networkRequest.setRawHeader("Accept", "application/json");
    if (!contentType.isEmpty())
        networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    if (m_transferTimeoutMs > 0)
        networkRequest.setTransferTimeout(m_transferTimeoutMs);

    const RequestCredentials credentials = currentCredentials();
    request->m_token = credentials.token;
    if (!credentials.token.isEmpty()) {
        networkRequest.setRawHeader("Authorization", "Bearer " + credentials.token.toUtf8());
        auto idHeader = [&](const char *name, qint64 id) {
            if (id != 0)
                networkRequest.setRawHeader(name, QByteArray::number(id));
        };
        idHeader("X-Tenant-ID", credentials.tenantId);
        idHeader("X-Company-ID", credentials.companyId);
        idHeader("X-Branch-ID", credentials.branchId);
        idHeader("X-Counter-ID", credentials.counterId);
    }

    request->m_sent.start();
    QNetworkReply *reply = m_network->sendCustomRequest(networkRequest, method, body);
    request->m_reply = reply;
    // Only a signed-in session's answers are kept, under that session's scope.
    request->m_cacheable =
        m_cache && method == "GET" && !credentials.token.isEmpty() && ResponseCache::matches(request->m_url);
    request->m_cacheScope = cacheScope(credentials);

    connect(reply, &QNetworkReply::downloadProgress, request, &ApiRequest::progress);
    if (const int deadline = answerDeadline(this); deadline > 0) {
        // The transfer timeout only notices silence; a server trickling a byte at a time would
        // otherwise hold the screen's busy state for ever.
        QTimer::singleShot(deadline, request, [request] {
            if (!request->m_reply)
                return;
            request->setProperty(TimedOutProperty, true);
            request->m_reply->abort();
        });
    }
    connect(reply, &QNetworkReply::finished, request, [this, request, reply] { finish(request, reply); });

    if (request->m_cacheable) {
        const QString key = request->m_cacheScope + request->m_url;
        m_waitStarter(request, [this, request, key] {
            if (request->m_finished || !m_cache || !sameSession(request))
                return;
            if (auto entry = m_cache->lookup(key)) {
                ApiResult cached = ApiResult::fromReply(entry->status, entry->body);
                checkAnswerShape(cached, expectedAnswer(request), expectedPageSize(request));
                cached.fromCache = true;
                qCInfo(lcNet) << "network slow; answered from cache" << request->m_method;
                // The network answer may still arrive and refresh the cache; the caller has its answer.
                request->deliver(cached);
            }
        });
    }
    return request;
}

bool ApiClient::sameSession(const ApiRequest *request) const {
    const RequestCredentials now = currentCredentials();
    return now.token == request->m_token && cacheScope(now) == request->m_cacheScope;
}

std::pair<ApiFailure, QString> ApiClient::transportOutcome(const ApiRequest *request, QNetworkReply *reply,
                                                           int status) const {
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::NoError)
        return {ApiFailure::None, {}};
    // Qt ends a transfer that went silent past its timeout as "cancelled"; only one that ran about
    // that long was timed out, anything sooner was aborted by someone on purpose. The transfer
    // timer is coarse and may fire up to 5 % early.
    const bool silent =
        error == QNetworkReply::TimeoutError ||
        (error == QNetworkReply::OperationCanceledError &&
         (m_transferTimeoutMs <= 0 || request->m_sent.elapsed() >= qint64(m_transferTimeoutMs) * 9 / 10));
    const bool timedOut = request->property(TimedOutProperty).toBool() || silent;
    if (timedOut)
        return {ApiFailure::TimedOut, QStringLiteral("The server did not answer in time.")};
    if (error == QNetworkReply::OperationCanceledError)
        return {ApiFailure::Cancelled, QStringLiteral("The request was cancelled.")};
    if (status >= 200 && status < 300) {
        // A success status whose body broke off on the way: what arrived is not the answer.
        return {ApiFailure::BadBody, QStringLiteral("The answer from the server was cut off.")};
    }
    if (status != 0)
        return {ApiFailure::HttpStatus, {}};
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        // No connection was made, so nothing of the request reached the server.
        return {ApiFailure::Unreachable, reply->errorString()};
    default:
        return {ApiFailure::ConnectionLost, reply->errorString()};
    }
}

void ApiClient::finish(ApiRequest *request, QNetworkReply *reply) {
    request->m_reply = nullptr;
    reply->deleteLater();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    const QByteArray bytes = reply->readAll();
    const auto [failure, transport] = transportOutcome(request, reply, status);
    ApiResult result = ApiResult::fromReply(status, bytes, transport, reason, failure);
    checkAnswerShape(result, expectedAnswer(request), expectedPageSize(request));
    result.raw = bytes;
    result.contentDisposition = reply->rawHeader("Content-Disposition");

    // The session that asked may have ended (logout, another user) while the answer travelled.
    const bool current = sameSession(request);
    if (request->m_cacheable && m_cache && current) {
        const QString key = request->m_cacheScope + request->m_url;
        if (result.ok) {
            m_cache->store(key, status, bytes);
        } else if (status == 0 && !request->m_finished) {
            // Network-first: when the network fails outright, a fresh cached answer stands in.
            if (auto entry = m_cache->lookup(key)) {
                result = ApiResult::fromReply(entry->status, entry->body);
                checkAnswerShape(result, expectedAnswer(request), expectedPageSize(request));
                result.fromCache = true;
            }
        }
    }

    if (status == 401) {
        const QString callPath = QUrl(request->m_url).path();
        const bool authCall = callPath.endsWith(QLatin1String("/auth/logout")) ||
                              callPath.endsWith(QLatin1String("/auth/login"));
        // Only the session that asked can be ended by the answer: a call without a token (public,
        // or of nobody) ends nothing but a failed sign-in, and an earlier session's late answer
        // never signs out the user who came after.
        const bool sameToken = currentCredentials().token == request->m_token;
        const bool endsSession = sameToken && (!request->m_token.isEmpty() || authCall);
        if (endsSession)
            Q_EMIT unauthorized(request->m_url, authCall);
        else
            qCInfo(lcNet) << "a 401 for an earlier session or a call without a token was left alone";
    }

    if (!result.ok && !result.fromCache)
        qCInfo(lcNet).noquote() << request->m_method << QUrl(request->m_url).path() << "failed with status"
                                << status;

    request->deliver(result);
    // A request is done once answered; its owner only bounds how long it may live.
    request->deleteLater();
}

} // namespace velmo::core
