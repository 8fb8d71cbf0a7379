#pragma once

#include "core/api/apiresult.h"
#include "core/api/listquery.h"
#include "core/clock.h"

#include <QElapsedTimer>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <utility>

class QNetworkAccessManager;
class QNetworkReply;

namespace velmo::core {

class ResponseCache;

// What the client sends with every request; read from the session at the moment of sending, so
// a change of company or counter applies to the next request.
struct RequestCredentials {
    QString token;
    qint64 userId = 0;
    qint64 tenantId = 0;
    qint64 companyId = 0;
    qint64 branchId = 0;
    qint64 counterId = 0;
};

// One server call. It belongs to whoever asked (its QObject parent): when the asker is destroyed
// the call is aborted and its callback never runs.
class ApiRequest : public QObject {
    Q_OBJECT
public:
    ~ApiRequest() override;

    QString url() const { return m_url; }
    QByteArray method() const { return m_method; }
    bool isFinished() const { return m_finished; }
    void abort();

Q_SIGNALS:
    void finished(const velmo::core::ApiResult &result);
    void progress(qint64 received, qint64 total);

private:
    friend class ApiClient;
    explicit ApiRequest(QObject *owner);
    void deliver(const ApiResult &result);

    QPointer<QNetworkReply> m_reply;
    QString m_url;
    QByteArray m_method;
    // The token this call carried and the session it answers for: an answer is only taken as the
    // current session's (401, cache) when the session is still the one that asked.
    QString m_token;
    QString m_cacheScope;
    QElapsedTimer m_sent; // tells a transfer that went silent from one cancelled on purpose
    bool m_finished = false;
    bool m_cacheable = false;
};

class ApiClient : public QObject {
    Q_OBJECT
public:
    using CredentialsProvider = std::function<RequestCredentials()>;
    // Starts the network wait of a cacheable call and runs `elapsed` when it is over. Tests replace
    // it to end the wait by hand instead of sleeping.
    using WaitStarter = std::function<void(QObject *context, std::function<void()> elapsed)>;

    static constexpr int CacheWaitMs = 3000;

    ApiClient(const QString &apiUrl, QNetworkAccessManager *network, QObject *parent = nullptr);
    ~ApiClient() override;

    QString apiUrl() const { return m_apiUrl; }
    // The full address for a path below apiUrl, or a full address; empty when the address lies
    // outside the configured server (another scheme, host, port or a path beside apiUrl's).
    QString urlFor(const QString &path) const;
    // Whether a full address lies under apiUrl: same scheme, host and port, and a path at or
    // below apiUrl's path once "." and ".." are resolved.
    bool isUnderApi(const QUrl &url) const;
    // Drops every cached answer (at logout: the next user must never see them).
    void clearResponseCache();

    void setCredentialsProvider(CredentialsProvider provider) { m_credentials = std::move(provider); }
    void setResponseCache(ResponseCache *cache) { m_cache = cache; }
    void setWaitStarter(WaitStarter starter) { m_waitStarter = std::move(starter); }
    // A stalled transfer is abandoned after this long (0 = never).
    void setTransferTimeout(int ms) { m_transferTimeoutMs = ms; }

    // `path` is relative to apiUrl ("/pos/sales") or a full address on the same server.
    ApiRequest *get(const QString &path, const QUrlQuery &query, QObject *owner);
    ApiRequest *get(const QString &path, const ListQuery &query, QObject *owner) {
        return get(path, query.toUrlQuery(), owner);
    }
    ApiRequest *post(const QString &path, const QJsonValue &body, QObject *owner);
    ApiRequest *put(const QString &path, const QJsonValue &body, QObject *owner);
    ApiRequest *patch(const QString &path, const QJsonValue &body, QObject *owner);
    ApiRequest *del(const QString &path, QObject *owner, const QUrlQuery &query = {});
    // A raw body (file download or upload); the answer's bytes are in `ApiResult::body` only when JSON.
    ApiRequest *send(const QByteArray &method, const QString &path, const QUrlQuery &query,
                     const QByteArray &body, const QByteArray &contentType, QObject *owner);

Q_SIGNALS:
    // A 401 arrived for a call that carried the session's current token (or, for the login call,
    // while nobody is signed in). `authCall` is true for the login and logout calls themselves,
    // which must not trigger another logout. Late answers to calls of an earlier session and
    // calls sent without a token while someone is signed in never come here.
    void unauthorized(const QString &url, bool authCall);

private:
    void finish(ApiRequest *request, QNetworkReply *reply);
    // How the transport ended `reply` (None when it reported no error), with its text.
    std::pair<ApiFailure, QString> transportOutcome(const ApiRequest *request, QNetworkReply *reply,
                                                    int status) const;
    RequestCredentials currentCredentials() const;
    bool sameSession(const ApiRequest *request) const;
    static QString cacheScope(const RequestCredentials &credentials);

    QString m_apiUrl;
    QUrl m_apiBase;
    QNetworkAccessManager *m_network;
    CredentialsProvider m_credentials;
    ResponseCache *m_cache = nullptr;
    WaitStarter m_waitStarter;
    int m_transferTimeoutMs = 120000;
};

// Binds a callback to the request's owner: `onFinished(request, owner, [](const ApiResult &r) {...})`.
template <typename Owner, typename Fn>
void onFinished(ApiRequest *request, Owner *owner, Fn &&fn) {
    QObject::connect(request, &ApiRequest::finished, owner, std::forward<Fn>(fn));
}

} // namespace velmo::core
