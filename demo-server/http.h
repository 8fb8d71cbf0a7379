#pragma once

#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QStringList>
#include <QUrlQuery>

#include <functional>

Q_DECLARE_LOGGING_CATEGORY(lcDemo)

namespace velmo::demo {

using Method = QHttpServerRequest::Method;

// The signed-in user of a request, as the token resolved it.
struct AuthUser {
    qint64 id = 0;
    qint64 tenantId = 0;
    qint64 companyId = 0; // the user's default company
    qint64 employeeId = 0;
    QString name;
    QString roleSlug;
    QString accessLevel;
    bool rootAdmin = false;
    QStringList permissions;

    QString role() const { return accessLevel.isEmpty() ? roleSlug : accessLevel; }
    // Owners, administrators, super and root administrators pass every permission check.
    bool privileged() const;
    bool can(const QString &permission) const {
        return permission.isEmpty() || privileged() || permissions.contains(permission);
    }
};

struct RequestContext {
    Method method = Method::Unknown;
    QString path; // below /api, e.g. "/customers/12"
    QHash<QString, QString> params;
    QUrlQuery query;
    QJsonObject body;
    QList<QPair<QByteArray, QByteArray>> headers;
    QDateTime now;
    QHostAddress peer; // the address the request came from

    AuthUser user;
    QString tokenHash;
    // Scope of the request: the tenant always comes from the user, never from a header; the company is
    // the X-Company-ID header (checked to belong to the tenant) or the user's default company.
    qint64 tenantId = 0;
    qint64 companyId = 0;
    qint64 branchId = 0;
    qint64 counterId = 0;

    QByteArray header(const QByteArray &name) const;
    // A query value, fully decoded; empty when absent.
    QString queryValue(const QString &key) const;
    bool hasQuery(const QString &key) const { return query.hasQueryItem(key); }
    qint64 idParam(const QString &name = QStringLiteral("id")) const {
        return params.value(name).toLongLong();
    }
    QString today() const { return now.date().toString(Qt::ISODate); }
    QString timestamp() const { return now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
};

// One answer in the envelope {success, message, data, errors}.
struct Reply {
    int status = 200;
    QJsonObject body;
    // A file answer instead of the envelope when `file` is not empty (report downloads).
    QByteArray file;
    QByteArray fileType;
    QByteArray fileName;
    // Seconds a refused caller should wait before trying again (429); 0: no Retry-After header.
    qint64 retryAfter = 0;
    // Set when the answer is not ready yet (slow work such as password hashing runs off the server's
    // thread): the socket side calls it with the function that sends the answer once it is known.
    std::function<void(std::function<void(const Reply &)>)> deferred;

    static Reply ok(const QJsonValue &data, const QString &message = QString());
    static Reply created(const QJsonValue &data, const QString &message = QString());
    static Reply fail(int status, const QString &message, const QJsonObject &errors = {});
    // 422 with one entry per field, each a list of messages.
    static Reply invalid(const QJsonObject &errors, const QString &message = QString());
    static Reply invalidField(const QString &field, const QString &message);
    static Reply notFound(const QString &what = QString());
    static Reply forbidden(const QString &message = QString());
    static Reply serverError();
    // 429: too many attempts; the caller may try again after `seconds`.
    static Reply tooManyAttempts(qint64 seconds);
};

// Limits on what a request may carry, so that one caller cannot fill the store or stall the server.
inline constexpr qsizetype kMaxBodyBytes = 1024 * 1024;
inline constexpr qsizetype kMaxQueryBytes = 8 * 1024;
inline constexpr qsizetype kMaxQueryValueLength = 1000;
inline constexpr qsizetype kMaxTextLength = 2000;

// A cell text that a spreadsheet would read as a formula (= + - @, or a leading tab or carriage
// return) gets a leading apostrophe, so the file shows the text instead of running it. Numbers
// written as text ("-12.50") stay as they are.
QString spreadsheetSafe(const QString &text);

// Validation messages keyed by field, collected before answering 422.
class FieldErrors {
public:
    void add(const QString &field, const QString &message);
    bool isEmpty() const { return m_errors.isEmpty(); }
    QJsonObject toJson() const { return m_errors; }
    Reply reply() const { return Reply::invalid(m_errors); }

private:
    QJsonObject m_errors;
};

// "customer_name" -> "customer name", as used in the messages of a 422.
QString fieldLabel(const QString &field);

using Handler = std::function<Reply(RequestContext &)>;

struct Route {
    Method method = Method::Get;
    QStringList segments; // literal words, "{id}" (digits only) or "{word}" (anything)
    Handler handler;
    QString permission; // required permission key; empty: any signed-in user
    bool requiresAuth = true;
};

// Maps method and path to a handler. Path patterns are matched segment by segment; "{id}" takes only a
// positive whole number, so "/products/summary" never reaches the handler of "/products/{id}".
class Router {
public:
    void add(Method method, const QString &pattern, Handler handler, const QString &permission = QString());
    void addPublic(Method method, const QString &pattern, Handler handler);

    enum class Outcome { Found, WrongMethod, NotFound };
    const Route *match(Method method, const QString &path, QHash<QString, QString> *params,
                       Outcome *outcome) const;

private:
    QList<Route> m_routes;
};

} // namespace velmo::demo
