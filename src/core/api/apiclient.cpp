#include "core/api/apiclient.h"

#include "core/api/responsecache.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

Q_LOGGING_CATEGORY(lcNet, "velmo.net")

namespace velmo::core {

ApiRequest::ApiRequest(QObject *owner)
    : QObject(owner)
{
}

ApiRequest::~ApiRequest()
{
    abort();
}

void ApiRequest::abort()
{
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void ApiRequest::deliver(const ApiResult &result)
{
    if (m_finished)
        return;
    m_finished = true;
    Q_EMIT finished(result);
}

ApiClient::ApiClient(const QString &apiUrl, QNetworkAccessManager *network, QObject *parent)
    : QObject(parent)
    , m_apiUrl(apiUrl)
    , m_network(network)
{
    while (m_apiUrl.endsWith(QLatin1Char('/')))
        m_apiUrl.chop(1);
    m_waitStarter = [](QObject *context, std::function<void()> elapsed) {
        QTimer::singleShot(CacheWaitMs, context, std::move(elapsed));
    };
}

ApiClient::~ApiClient() = default;

QString ApiClient::urlFor(const QString &path) const
{
    if (path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://"))) {
        // Services may hold full addresses, but never of another server.
        if (path.startsWith(m_apiUrl))
            return path;
        qCWarning(lcNet) << "refused a request outside the configured server";
        return m_apiUrl + QStringLiteral("/__refused__");
    }
    if (path.isEmpty())
        return m_apiUrl;
    if (path.startsWith(QLatin1Char('/')))
        return m_apiUrl + path;
    return m_apiUrl + QLatin1Char('/') + path;
}

ApiRequest *ApiClient::get(const QString &path, const QUrlQuery &query, QObject *owner)
{
    return send("GET", path, query, {}, {}, owner);
}

ApiRequest *ApiClient::post(const QString &path, const QJsonValue &body, QObject *owner)
{
    const QByteArray bytes = body.isArray() ? QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact)
                                            : QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    return send("POST", path, {}, bytes, "application/json", owner);
}

ApiRequest *ApiClient::put(const QString &path, const QJsonValue &body, QObject *owner)
{
    const QByteArray bytes = body.isArray() ? QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact)
                                            : QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    return send("PUT", path, {}, bytes, "application/json", owner);
}

ApiRequest *ApiClient::patch(const QString &path, const QJsonValue &body, QObject *owner)
{
    const QByteArray bytes = body.isArray() ? QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact)
                                            : QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    return send("PATCH", path, {}, bytes, "application/json", owner);
}

ApiRequest *ApiClient::del(const QString &path, QObject *owner, const QUrlQuery &query)
{
    return send("DELETE", path, query, {}, {}, owner);
}

ApiRequest *ApiClient::send(const QByteArray &method, const QString &path, const QUrlQuery &query,
                            const QByteArray &body, const QByteArray &contentType, QObject *owner)
{
    auto *request = new ApiRequest(owner ? owner : this);
    QUrl url(urlFor(path));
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
    request->m_method = method;

    QNetworkRequest networkRequest(url);
    networkRequest.setRawHeader("Accept", "application/json");
    if (!contentType.isEmpty())
        networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    if (m_transferTimeoutMs > 0)
        networkRequest.setTransferTimeout(m_transferTimeoutMs);

    const RequestCredentials credentials = m_credentials ? m_credentials() : RequestCredentials{};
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

    QNetworkReply *reply = m_network->sendCustomRequest(networkRequest, method, body);
    request->m_reply = reply;
    request->m_cacheable = m_cache && method == "GET" && ResponseCache::matches(request->m_url);

    connect(reply, &QNetworkReply::downloadProgress, request, &ApiRequest::progress);
    connect(reply, &QNetworkReply::finished, request, [this, request, reply] { finish(request, reply); });

    if (request->m_cacheable) {
        const QString key = request->m_url;
        m_waitStarter(request, [this, request, key] {
            if (request->m_finished || !m_cache)
                return;
            if (auto entry = m_cache->lookup(key)) {
                ApiResult cached = ApiResult::fromReply(entry->status, entry->body);
                cached.fromCache = true;
                qCInfo(lcNet) << "network slow; answered from cache" << request->m_method;
                // The network answer may still arrive and refresh the cache; the caller has its answer.
                request->deliver(cached);
            }
        });
    }
    return request;
}

void ApiClient::finish(ApiRequest *request, QNetworkReply *reply)
{
    request->m_reply = nullptr;
    reply->deleteLater();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    const QByteArray bytes = reply->readAll();
    QString transport;
    if (reply->error() != QNetworkReply::NoError && status == 0) {
        transport = reply->error() == QNetworkReply::OperationCanceledError
                        ? QStringLiteral("The server did not answer in time.")
                        : reply->errorString();
    }

    ApiResult result = ApiResult::fromReply(status, bytes, transport, reason);
    result.raw = bytes;
    result.contentDisposition = reply->rawHeader("Content-Disposition");

    if (request->m_cacheable && m_cache) {
        if (result.ok) {
            m_cache->store(request->m_url, status, bytes);
        } else if (status == 0 && !request->m_finished) {
            // Network-first: when the network fails outright, a fresh cached answer stands in.
            if (auto entry = m_cache->lookup(request->m_url)) {
                result = ApiResult::fromReply(entry->status, entry->body);
                result.fromCache = true;
            }
        }
    }

    if (status == 401) {
        const bool authCall =
            request->m_url.contains(QLatin1String("/auth/logout")) || request->m_url.contains(QLatin1String("/auth/login"));
        Q_EMIT unauthorized(request->m_url, authCall);
    }

    if (!result.ok && !result.fromCache)
        qCInfo(lcNet).noquote() << request->m_method << QUrl(request->m_url).path() << "failed with status" << status;

    request->deliver(result);
    // A request is done once answered; its owner only bounds how long it may live.
    request->deleteLater();
}

} // namespace velmo::core
