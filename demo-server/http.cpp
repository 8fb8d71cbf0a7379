/*
 * Builds the pieces every request handler shares: the JSON reply envelope, per-field validation
 * errors, header and query lookups, spreadsheet-safe cell text and the route table. All reply
 * factories pass through fail() or envelope(), so every answer carries success, message and data,
 * plus errors only when some were given. Router::add stores each pattern pre-split into segments,
 * and match() compares a request path against every stored route. It then picks the matching route
 * with the most literal segments, and reports whether an unmatched path exists under another
 * method.
 */
#include "http.h"

Q_LOGGING_CATEGORY(lcDemo, "velmo.demo")

namespace velmo::demo {

bool AuthUser::privileged() const {
    // role() prefers accessLevel over roleSlug, so a user whose access level is "admin" is
    // privileged whatever the slug; rootAdmin alone also suffices.
    const QString r = role();
    return rootAdmin || r == u"owner" || r == u"admin" || r == u"super_admin" || r == u"root_admin";
}

// Header names compare case-insensitively and the first match wins; an absent header and an empty
// one both give an empty array.
QByteArray RequestContext::header(const QByteArray &name) const {
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second.trimmed();
    }
    return QByteArray();
}

QString RequestContext::queryValue(const QString &key) const {
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

static QJsonObject envelope(bool success, const QString &message, const QJsonValue &data) {
    QJsonObject body;
    body.insert(QStringLiteral("success"), success);
    body.insert(QStringLiteral("message"), message);
    body.insert(QStringLiteral("data"), data);
    return body;
}

Reply Reply::ok(const QJsonValue &data, const QString &message) {
    return Reply{200, envelope(true, message.isEmpty() ? QStringLiteral("OK") : message, data)};
}

Reply Reply::created(const QJsonValue &data, const QString &message) {
    return Reply{201, envelope(true, message.isEmpty() ? QStringLiteral("Created") : message, data)};
}

Reply Reply::fail(int status, const QString &message, const QJsonObject &errors) {
    // data is null on every failure, and the errors key appears only when errors were passed.
    QJsonObject body = envelope(false, message, QJsonValue::Null);
    if (!errors.isEmpty())
        body.insert(QStringLiteral("errors"), errors);
    return Reply{status, body};
}

Reply Reply::invalid(const QJsonObject &errors, const QString &message) {
    return fail(422, message.isEmpty() ? QStringLiteral("The given data was invalid.") : message, errors);
}

Reply Reply::invalidField(const QString &field, const QString &message) {
    FieldErrors errors;
    errors.add(field, message);
    // The one message serves as both the top-level message and the field's only entry.
    return invalid(errors.toJson(), message);
}

Reply Reply::notFound(const QString &what) {
    return fail(404, what.isEmpty() ? QStringLiteral("Resource not found.")
                                    : what + QStringLiteral(" not found."));
}

Reply Reply::forbidden(const QString &message) {
    return fail(403, message.isEmpty() ? QStringLiteral("You do not have permission to perform this action.")
                                       : message);
}

Reply Reply::serverError() {
    return fail(500, QStringLiteral("The server could not complete the request."));
}

// Repeated adds for one field accumulate: adding "a" then "b" for name gives {"name": ["a", "b"]}.
void FieldErrors::add(const QString &field, const QString &message) {
    QJsonArray list = m_errors.value(field).toArray();
    list.append(message);
    m_errors.insert(field, list);
}

QString fieldLabel(const QString &field) {
    QString label = field;
    label.replace(u'_', u' ');
    return label;
}

Reply Reply::tooManyAttempts(qint64 seconds) {
    Reply reply =
        fail(429, QStringLiteral("Too many attempts. Please try again in %1 seconds.").arg(seconds));
    // Set after fail() so the socket side emits a Retry-After header with the same seconds as the
    // message.
    reply.retryAfter = seconds;
    return reply;
}

QString spreadsheetSafe(const QString &text) {
    if (text.isEmpty())
        return text;
    const QChar first = text.front();
    if (first != u'=' && first != u'+' && first != u'-' && first != u'@' && first != u'\t' && first != u'\r')
        return text;
    // Worked cases: "-12.50" parses as a number and stays as it is, "=SUM(A1)" becomes
    // "'=SUM(A1)", and text starting with a tab or carriage return is always prefixed, numeric or
    // not.
    bool number = false;
    text.toDouble(&number);
    if (number && first != u'\t' && first != u'\r')
        return text;
    return u'\'' + text;
}

static QStringList splitPath(const QString &path) {
    // Empty parts are dropped, so "/a//b/" and "a/b" both give [a, b].
    return path.split(u'/', Qt::SkipEmptyParts);
}

void Router::add(Method method, const QString &pattern, Handler handler, const QString &permission) {
    m_routes.append(Route{method, splitPath(pattern), std::move(handler), permission, true});
}

void Router::addPublic(Method method, const QString &pattern, Handler handler) {
    m_routes.append(Route{method, splitPath(pattern), std::move(handler), QString(), false});
}

static bool isPositiveNumber(const QString &s) {
    // The 15-character cap keeps toLongLong within range; "0" and "000" fail the final > 0 test,
    // and signs fail the digit test.
    if (s.isEmpty() || s.size() > 15)
        return false;
    for (const QChar c : s) {
        if (!c.isDigit())
            return false;
    }
    return s.toLongLong() > 0;
}

static bool matchSegments(const QStringList &pattern, const QStringList &parts,
                          QHash<QString, QString> *params) {
    if (pattern.size() != parts.size())
        return false;
    QHash<QString, QString> found;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QString &p = pattern.at(i);
        if (p.startsWith(u'{') && p.endsWith(u'}')) {
            const QString name = p.mid(1, p.size() - 2);
            // Only placeholders named id or ending in _id are restricted to numbers; any other
            // placeholder takes any segment.
            if (name == u"id" || name.endsWith(u"_id")) {
                if (!isPositiveNumber(parts.at(i)))
                    return false;
            }
            found.insert(name, parts.at(i));
        } else if (p != parts.at(i)) {
            return false;
        }
    }
    // params is written only after every segment matched, so a failed pattern leaves the caller's
    // map untouched.
    if (params)
        *params = found;
    return true;
}

const Route *Router::match(Method method, const QString &path, QHash<QString, QString> *params,
                           Outcome *outcome) const {
    const QStringList parts = splitPath(path);
    bool pathKnown = false;
    const Route *best = nullptr;
    int bestLiterals = -1;
    QHash<QString, QString> bestParams;
    for (const Route &route : m_routes) {
        QHash<QString, QString> found;
        if (!matchSegments(route.segments, parts, &found))
            continue;
        // Set before the method check, so a path served only under another method yields
        // WrongMethod (405-style) rather than NotFound.
        pathKnown = true;
        if (route.method != method)
            continue;
        // The most specific pattern wins: "/pos/sales/pending-old" over "/pos/sales/{word}".
        const int literals = int(route.segments.size() - found.size());
        if (literals > bestLiterals) {
            best = &route;
            bestLiterals = literals;
            bestParams = found;
        }
    }
    if (best) {
        if (params)
            *params = bestParams;
        *outcome = Outcome::Found;
        return best;
    }
    *outcome = pathKnown ? Outcome::WrongMethod : Outcome::NotFound;
    return nullptr;
}

} // namespace velmo::demo
