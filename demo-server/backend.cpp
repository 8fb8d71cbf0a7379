/*
 * Turns raw HTTP requests into replies and owns the SQLite data, the route table, two guess
 * limiters and a small hashing pool. handle strips the /api prefix and enforces the size limits.
 * It then matches a route and, for protected routes, authenticates the bearer token, fixes the
 * company, branch and counter scope and checks the permission. Only after that does it decode the
 * body and call the route's handler. open prepares the data file by removing, migrating, seeding
 * and refreshing its dates. offThread runs work on the pool and posts its continuation back
 * through m_context, sharing m_pendingHashing between the two threads' halves.
 */
#include "backend.h"

#include "areas.h"
#include "crypto.h"
#include "migrations.h"
#include "schema.h"
#include "seed.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>

namespace velmo::demo {

namespace {
// This is the cap on offThread jobs that have started but not yet run their continuation; with 32
// pending, the next call is refused.
constexpr int kMaxQueuedHashing = 32;
}

// Each area that supplies registerRoutes adds its routes here, so the router is complete before
// open is called.
Backend::Backend(const QString &connectionName)
    : m_db(connectionName)
    , m_context(std::make_unique<QObject>()) {
    // Two threads bound how much hashing can run at once; kMaxQueuedHashing bounds how much may
    // wait.
    m_hashing.setMaxThreadCount(2);
    for (const Area &area : areas()) {
        if (area.registerRoutes)
            area.registerRoutes(*this);
    }
}

Backend::~Backend() {
    // Work still running finishes first; its answers are then dropped with the context.
    m_hashing.waitForDone();
    m_context.reset();
}

// Trimmed and lower-cased, so " Alice " and "alice" share a counter, e.g. "login:alice".
static QString accountKey(const QString &kind, const QString &account) {
    return kind + u':' + account.trimmed().toLower();
}

// The kind is kept in the key, so failed PIN guesses from an address do not lock its logins.
static QString addressKey(const QString &kind, const RequestContext &ctx) {
    return kind + QStringLiteral(":addr:") + ctx.peer.toString();
}

// Whichever limiter demands the longer wait wins, so either one being locked blocks the guess.
qint64 Backend::guessWait(const RequestContext &ctx, const QString &kind, const QString &account) const {
    return std::max(m_accountAttempts.waitSecs(accountKey(kind, account), ctx.now),
                    m_addressAttempts.waitSecs(addressKey(kind, ctx), ctx.now));
}

void Backend::recordGuess(const RequestContext &ctx, const QString &kind, const QString &account,
                          bool right) {
    // A right guess clears only the account counter. The address keeps its failures, so one
    // success cannot wipe failures that other accounts collected from the same address.
    if (right) {
        m_accountAttempts.succeed(accountKey(kind, account));
        return;
    }
    m_accountAttempts.fail(accountKey(kind, account), ctx.now);
    m_addressAttempts.fail(addressKey(kind, ctx), ctx.now);
}

// The count is checked before it is incremented, so a refused call leaves nothing queued and
// nothing counted.
bool Backend::offThread(std::function<void()> work, std::function<void()> then) {
    if (m_pendingHashing >= kMaxQueuedHashing)
        return false;
    ++m_pendingHashing;
    // A raw pointer is captured because the pool task must not own the context. invokeMethod
    // queues the continuation to the thread of that object, so the decrement and then() run where
    // m_pendingHashing is incremented.
    QObject *context = m_context.get();
    m_hashing.start(
        [this, context, gate = m_workGate, work = std::move(work), then = std::move(then)]() mutable {
            if (gate)
                gate();
            work();
            QMetaObject::invokeMethod(context, [this, then = std::move(then)] {
                // The slot is freed before then() runs, so then() can itself queue further work
                // with offThread.
                --m_pendingHashing;
                then();
            });
        });
    return true;
}

// Tests inject m_clock; without it the wall clock in local time is used.
QDateTime Backend::now() const {
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

bool Backend::open(const QString &dataFile, bool fresh, int products, QString *error) {
    if (!crypto::init()) {
        *error = QStringLiteral("libsodium could not be initialised");
        return false;
    }
    // With an empty name the data is in memory and there is nothing to delete. Otherwise the main
    // file and SQLite's -wal and -shm companions all go, so no journal of the old data meets the
    // new file.
    if (fresh && !dataFile.isEmpty()) {
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            const QString path = dataFile + suffix;
            if (QFile::exists(path) && !QFile::remove(path)) {
                *error = QStringLiteral("Cannot remove %1 for a fresh start").arg(path);
                return false;
            }
        }
    }
    if (!m_db.open(dataFile, error))
        return false;

    // Version 0 with tables is a SQLite file this program did not create, so it is refused rather
    // than migrated. A version 0 file with no tables is migrated as new.
    if (m_db.schemaVersion() == 0 && m_db.hasTables()) {
        *error = QStringLiteral("%1 is not a demo server data file").arg(dataFile);
        return false;
    }
    if (!migrate(m_db, error)) {
        *error = dataFile + QStringLiteral(": ") + *error;
        return false;
    }

    // Seeding happens only while no tenant exists, so a reopened file keeps its data and
    // `products` is ignored.
    const int tenants = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM tenants")).toInt();
    if (tenants == 0) {
        QElapsedTimer timer;
        timer.start();
        if (!seedDemoData(m_db, SeedOptions{products, now(), this}, error))
            return false;
        // m_seedMs stays 0 when no seeding happened; seedMilliseconds reports it.
        m_seedMs = timer.elapsed();
        qCInfo(lcDemo) << "seeded the demo pharmacy with" << products << "products in" << m_seedMs << "ms";
    }
    // This runs on every open, seeded or not, and its success is the result of open.
    return keepDemoDatesCurrent(m_db, now().date(), error);
}

// multipart/form-data as sent by the category form: text parts become string fields; file parts are
// not stored by the demo server and are dropped.
static QJsonObject parseMultipart(const QByteArray &body, const QByteArray &boundary) {
    QJsonObject fields;
    // Each part starts after "--boundary", and the closing delimiter is "--boundary--".
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // Two dashes right after a delimiter mark the closing one, which ends the scan.
        if (body.mid(pos, 2) == "--")
            break;
        const qsizetype next = body.indexOf(delimiter, pos);
        // A part that no later delimiter ends is dropped.
        if (next < 0)
            break;
        QByteArray part = body.mid(pos, next - pos);
        // This strips the CRLF that follows the delimiter line and the CRLF that precedes the next
        // delimiter, so the content keeps only its own bytes.
        if (part.startsWith("\r\n"))
            part.remove(0, 2);
        if (part.endsWith("\r\n"))
            part.chop(2);
        // The part headers end at the first blank line; a part without one is skipped.
        const qsizetype split = part.indexOf("\r\n\r\n");
        if (split >= 0) {
            const QByteArray head = part.left(split);
            const QByteArray content = part.mid(split + 4);
            QByteArray name;
            bool isFile = false;
            for (const QByteArray &line : head.split('\n')) {
                const QByteArray trimmed = line.trimmed();
                if (!trimmed.toLower().startsWith("content-disposition:"))
                    continue;
                for (const QByteArray &attribute : trimmed.split(';')) {
                    const QByteArray a = attribute.trimmed();
                    // Quotes are stripped, so name="title" gives title.
                    if (a.startsWith("name="))
                        name = a.mid(5).replace('"', "");
                    else if (a.startsWith("filename="))
                        isFile = true;
                }
            }
            // A filename attribute marks a file part, which is skipped even when it is named. A
            // repeated name keeps the last value.
            if (!name.isEmpty() && !isFile)
                fields.insert(QString::fromUtf8(name), QString::fromUtf8(content));
        }
        pos = next;
    }
    return fields;
}

static std::optional<QJsonObject> parseBody(const QByteArray &body, const QByteArray &contentType,
                                            QString *problem) {
    // A blank body gives an empty object whatever the content type, so requests without a body
    // reach their handler.
    if (body.trimmed().isEmpty())
        return QJsonObject();
    const QByteArray type = contentType.toLower();
    if (type.startsWith("multipart/form-data")) {
        // The boundary is searched in the original header, so its spelling "boundary=" must be
        // lower case; the type test above ignores case.
        const qsizetype at = contentType.indexOf("boundary=");
        if (at < 0) {
            *problem = QStringLiteral("The multipart body has no boundary.");
            return std::nullopt;
        }
        // For `multipart/form-data; boundary="x1"; charset=utf-8` this takes the text up to the
        // next ';' and strips its quotes, giving x1.
        QByteArray boundary = contentType.mid(at + 9);
        const qsizetype end = boundary.indexOf(';');
        if (end >= 0)
            boundary.truncate(end);
        return parseMultipart(body, boundary.replace('"', "").trimmed());
    }
    if (type.startsWith("application/x-www-form-urlencoded")) {
        QJsonObject fields;
        // Every form value becomes a JSON string; a repeated key keeps the last value.
        const QUrlQuery form(QString::fromUtf8(body));
        for (const auto &item : form.queryItems(QUrl::FullyDecoded))
            fields.insert(item.first, item.second);
        return fields;
    }
    // Any other or missing content type is read as JSON, and arrays and scalars are refused.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        *problem = QStringLiteral("The request body must be a JSON object.");
        return std::nullopt;
    }
    return doc.object();
}

Reply Backend::handle(const RawRequest &request) {
    QString path = request.url.path(QUrl::FullyDecoded);
    // Only "/api" itself and paths under "/api/" are served; "/apix" is refused.
    if (path != u"/api" && !path.startsWith(u"/api/"))
        return Reply::notFound(QStringLiteral("Route"));
    // "/api/items" becomes "/items" and "/api" becomes the empty path, which the router matches.
    path = path.mid(4);

    RequestContext ctx;
    ctx.method = request.method;
    ctx.path = path;
    ctx.query = QUrlQuery(request.url);
    ctx.headers = request.headers;
    ctx.now = now();
    ctx.peer = request.peer;

    // The size limits are checked before routing, so an oversized request gets 413 even on an
    // unknown route.
    if (request.body.size() > kMaxBodyBytes)
        return Reply::fail(413, QStringLiteral("The request body is too large."));
    if (request.url.query(QUrl::FullyEncoded).size() > kMaxQueryBytes)
        return Reply::fail(413, QStringLiteral("The query is too long."));
    // Values are checked after decoding, so the limit counts characters rather than encoded bytes,
    // and the reply names the offending field.
    for (const auto &item : ctx.query.queryItems(QUrl::FullyDecoded)) {
        if (item.second.size() > kMaxQueryValueLength)
            return Reply::invalidField(item.first,
                                       QStringLiteral("The %1 may not be longer than %2 characters.")
                                           .arg(fieldLabel(item.first))
                                           .arg(kMaxQueryValueLength));
    }

    Router::Outcome outcome;
    const Route *route = m_router.match(request.method, path, &ctx.params, &outcome);
    // WrongMethod means the path exists under another method; that gives 405 rather than 404.
    if (outcome == Router::Outcome::WrongMethod)
        return Reply::fail(405, QStringLiteral("The method is not allowed for this route."));
    if (!route)
        return Reply::notFound(QStringLiteral("Route"));

    // A caller without a valid token learns nothing else, not even that its body was malformed.
    if (route->requiresAuth) {
        // The checks run in this order: the token first (401), then the scope headers (400, 404 or
        // 500), then the route's permission (403).
        if (!authenticate(ctx))
            return Reply::fail(401, QStringLiteral("Unauthenticated."));
        if (auto refusal = resolveScope(ctx))
            return *refusal;
        if (!ctx.user.can(route->permission))
            return Reply::forbidden();
    }
    QString problem;
    // Routes that need no token reach this point directly, so their bodies are parsed without any
    // check.
    const auto body = parseBody(request.body, ctx.header("Content-Type"), &problem);
    if (!body)
        return Reply::fail(400, problem);
    ctx.body = *body;
    return route->handler(ctx);
}

bool Backend::authenticate(RequestContext &ctx) {
    const QByteArray authorization = ctx.header("Authorization");
    if (!authorization.startsWith("Bearer "))
        return false;
    const QString token = QString::fromLatin1(authorization.mid(7).trimmed());
    // A token is the 64 hex characters that newToken makes; any other length is refused without a
    // query.
    if (token.size() != 64)
        return false;
    const QString hash = crypto::tokenHash(token);
    // The token must match an unrevoked hash whose expiry is later than the request time, and its
    // user must be active.
    auto query = m_db.exec(
        QStringLiteral(
            "SELECT u.id, u.tenant_id, u.company_id, u.employee_id, u.name, u.role_slug, u.access_level, "
            "u.is_root_admin, u.permissions FROM auth_tokens k JOIN users u ON u.id = k.user_id "
            "WHERE k.token_hash = ? AND k.revoked_at IS NULL AND k.expires_at > ? AND u.status = 'active'"),
        {hash, ctx.timestamp()});
    if (!query || !query->next())
        return false;
    AuthUser &user = ctx.user;
    user.id = query->value(0).toLongLong();
    user.tenantId = query->value(1).toLongLong();
    user.companyId = query->value(2).toLongLong();
    user.employeeId = query->value(3).toLongLong();
    user.name = query->value(4).toString();
    user.roleSlug = query->value(5).toString();
    user.accessLevel = query->value(6).toString();
    user.rootAdmin = query->value(7).toLongLong() != 0;
    // The permissions column holds a JSON array; a missing or non-array value gives no
    // permissions.
    const QJsonValue permissions = toJson(ColumnType::Json, query->value(8));
    for (const QJsonValue &p : permissions.toArray())
        user.permissions << p.toString();
    // The statement is released before returning, so it is not left open on the connection.
    query.reset();
    ctx.tokenHash = hash;
    // ctx.tenantId comes from the user, and every scope lookup is confined to it.
    ctx.tenantId = user.tenantId;
    return true;
}

std::optional<Reply> Backend::resolveScope(RequestContext &ctx) {
    auto headerId = [&ctx](const char *name) -> std::optional<qint64> {
        const QByteArray value = ctx.header(name);
        // A missing header reads as 0, meaning not given. Text that is not a number, or a negative
        // id, gives nullopt and a 400 reply.
        if (value.isEmpty())
            return qint64(0);
        bool ok = false;
        const qint64 id = value.toLongLong(&ok);
        if (!ok || id < 0)
            return std::nullopt;
        return id;
    };
    const auto company = headerId("X-Company-ID");
    const auto branch = headerId("X-Branch-ID");
    const auto counter = headerId("X-Counter-ID");
    if (!company || !branch || !counter)
        return Reply::fail(400, QStringLiteral("The context headers must be whole numbers."));

    // Without a company header, the user's own company is used.
    qint64 companyId = *company ? *company : ctx.user.companyId;
    if (companyId > 0) {
        // A branch id in the company header is read as its company: stock and bills belong to the company.
        auto row =
            m_db.exec(QStringLiteral("SELECT id, parent_id FROM companies WHERE id = ? AND tenant_id = ?"),
                      {companyId, ctx.tenantId});
        if (!row)
            return Reply::serverError();
        // An unknown id from the header is a 404. An unknown id from the user record silently
        // drops the scope to 0.
        if (!row->next()) {
            if (*company)
                return Reply::notFound(QStringLiteral("Company"));
            companyId = 0;
        } else if (!row->value(1).isNull() && row->value(1).toLongLong() > 0) {
            if (!*branch)
                ctx.branchId = companyId;
            // An id that has a parent is a branch. For example, a company header of 12 whose
            // parent is 3 gives company 3 and, unless a branch header was sent, branch 12.
            companyId = row->value(1).toLongLong();
        }
    }
    ctx.companyId = companyId;
    // A branch header counts only for a branch of the request's company.
    if (*branch && companyId > 0) {
        // Either the company itself or one of its children is accepted. Any other branch id is
        // ignored rather than refused, leaving the branch as it was.
        const QVariant known =
            m_db.scalar(QStringLiteral("SELECT id FROM companies WHERE id = ? AND tenant_id = ? AND "
                                       "(parent_id = ? OR id = ?)"),
                        {*branch, ctx.tenantId, companyId, companyId});
        // m_db.ok() tells a failed query apart from one that found no row, since both give an
        // invalid value.
        if (!m_db.ok())
            return Reply::serverError();
        if (known.isValid())
            ctx.branchId = *branch;
    }
    // The counter id is taken as sent and is not checked against the tenant.
    ctx.counterId = *counter;
    return std::nullopt;
}

QJsonObject companyRecord(Database &db, qint64 tenantId, qint64 companyId) {
    const TableSpec &spec = table(u"companies");
    auto query =
        db.exec(QStringLiteral("SELECT c.*, (SELECT COUNT(*) FROM companies b WHERE b.parent_id = c.id) "
                               "AS branch_count FROM companies c WHERE c.id = ? AND c.tenant_id = ?"),
                {companyId, tenantId});
    // An unknown id, an id of another tenant and a failed query all give an empty object.
    if (!query || !query->next())
        return QJsonObject();
    QJsonObject record = db.rowToJson(*query, &spec);
    const QJsonObject metadata = record.value(QStringLiteral("metadata")).toObject();
    // Metadata keys are copied only where no column has the same name, so real columns win.
    for (auto it = metadata.begin(); it != metadata.end(); ++it) {
        if (!record.contains(it.key()))
            record.insert(it.key(), it.value());
    }
    return record;
}

QJsonObject userRecord(Database &db, qint64 userId) {
    const TableSpec &spec = table(u"users");
    auto query = db.exec(QStringLiteral("SELECT * FROM users WHERE id = ?"), {userId});
    if (!query || !query->next())
        return QJsonObject();
    QJsonObject user = db.rowToJson(*query, &spec);
    // The first statement is released before the nested company and employee queries run.
    query.reset();
    // The password hash never leaves in the returned record.
    user.remove(QStringLiteral("password_hash"));
    const qint64 tenantId = user.value(QStringLiteral("tenant_id")).toInteger();
    const qint64 companyId = user.value(QStringLiteral("company_id")).toInteger();
    // A company id of another tenant gives an empty company object rather than no key.
    if (companyId > 0)
        user.insert(QStringLiteral("company"), companyRecord(db, tenantId, companyId));
    const qint64 employeeId = user.value(QStringLiteral("employee_id")).toInteger();
    if (employeeId > 0) {
        auto employee = db.exec(QStringLiteral("SELECT * FROM employees WHERE id = ?"), {employeeId});
        if (employee && employee->next())
            user.insert(QStringLiteral("employee"), db.rowToJson(*employee, &table(u"employees")));
    } else {
        // The employee key is null when the user has no employee id. When the id names a missing
        // row, the key is left out.
        user.insert(QStringLiteral("employee"), QJsonValue::Null);
    }
    return user;
}

} // namespace velmo::demo
