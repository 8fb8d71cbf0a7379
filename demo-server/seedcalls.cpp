/*
 * Lets seed steps act as a signed-in person: seedUser loads an active user into an AuthUser,
 * seedCall builds a request context for that caller and runs it through the matched route after
 * its permission check, and replyText renders a reply as status plus compact JSON.
 */
#include "seedcalls.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velmo::demo {

std::optional<AuthUser> seedUser(Database &db, const QString &username) {
    auto row = db.exec(
        QStringLiteral("SELECT id, tenant_id, company_id, employee_id, name, role_slug, access_level, "
                       "is_root_admin, permissions FROM users WHERE username = ? AND status = "
                       "'active'"),
        {username});
    // A failed query, an unknown name or a user whose status is not active all give nullopt.
    if (!row || !row->next())
        return std::nullopt;
    AuthUser user;
    user.id = row->value(0).toLongLong();
    user.tenantId = row->value(1).toLongLong();
    user.companyId = row->value(2).toLongLong();
    user.employeeId = row->value(3).toLongLong();
    user.name = row->value(4).toString();
    user.roleSlug = row->value(5).toString();
    user.accessLevel = row->value(6).toString();
    user.rootAdmin = row->value(7).toLongLong() != 0;
    // Permissions are a JSON array stored as text; each entry is read as a string.
    for (const QJsonValue &permission : toJson(ColumnType::Json, row->value(8)).toArray())
        user.permissions << permission.toString();
    return user;
}

Reply seedCall(Backend &server, const SeedCaller &caller, const QDateTime &moment, Method method,
               const QString &path, const QJsonObject &body, const QUrlQuery &query) {
    RequestContext ctx;
    ctx.method = method;
    ctx.path = path;
    ctx.query = query;
    ctx.body = body;
    ctx.now = moment;
    ctx.user = caller.user;
    // The tenant comes from the user, while company, branch and counter come from the caller.
    ctx.tenantId = caller.user.tenantId;
    ctx.companyId = caller.companyId;
    ctx.branchId = caller.branchId;
    ctx.counterId = caller.counterId;
    Router::Outcome outcome;
    // Any match failure answers 404 here, whatever the outcome says.
    const Route *route = server.router().match(method, path, &ctx.params, &outcome);
    if (!route)
        return Reply::notFound(QStringLiteral("Route"));
    if (!ctx.user.can(route->permission))
        return Reply::forbidden();
    return route->handler(ctx);
}

QString replyText(const Reply &reply) {
    return QStringLiteral("%1 %2")
        .arg(reply.status)
        .arg(QString::fromUtf8(QJsonDocument(reply.body).toJson(QJsonDocument::Compact)));
}

} // namespace velmo::demo
