#pragma once

// Seed steps that write documents (bills, returns) do it through the server's own routes, as a signed-in
// person would at the counter, so every figure, stock movement and number is the server's own reckoning
// and never a canned copy of it.

#include "backend.h"
#include "http.h"

#include <QDateTime>
#include <QJsonObject>
#include <QUrlQuery>

#include <optional>

namespace velmo::demo {

// Who makes a request, and where: a demo sign-in working at one company, branch and counter.
struct SeedCaller {
    AuthUser user;
    qint64 companyId = 0;
    qint64 branchId = 0;
    qint64 counterId = 0;
};

// The demo sign-in of that name as the server knows it after a sign-in; nullopt when there is none.
std::optional<AuthUser> seedUser(Database &db, const QString &username);

// Runs one request through the route that answers it, as `caller` at `moment`, with the same permission
// check a request from the network gets. The route's answer, or a 404/403 when it has none or refuses.
Reply seedCall(Backend &server, const SeedCaller &caller, const QDateTime &moment, Method method,
               const QString &path, const QJsonObject &body = {}, const QUrlQuery &query = {});

// The text of a refusal, for the seeder's error.
QString replyText(const Reply &reply);

} // namespace velmo::demo
