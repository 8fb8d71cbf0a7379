// Sign-in: employees, users, bearer tokens and password resets.
#include "areas.h"
#include "backend.h"
#include "schema.h"
#include "seeder.h"

namespace velmo::demo {

// Declares the auth area's four tables and bundles them with registerAuthRoutes and seedSignIns
// under the name auth, so schema, routes and seed data for sign-in are set up together.
Area authArea() {
    using namespace columns;
    QList<TableSpec> tables;
    tables << TableSpec{QStringLiteral("employees"),
                        {integer("branch_id"), text("name"), text("employee_code"), text("designation"),
                         text("phone"), text("email"), text("status", QStringLiteral("active")),
                         text("joining_date")},
                        {}};

    // A login matches username, email or phone, so each of the three gets a unique index. The
    // employee link is optional, and permissions are kept as a JSON list.
    tables << TableSpec{
        QStringLiteral("users"),
        {integer("employee_id"), text("name"), text("username"), text("email"), text("phone"),
         text("password_hash"), text("role_slug"), text("access_level"), boolean("is_root_admin", false),
         json("permissions"), text("status", QStringLiteral("active"))},
        {QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS users_username ON users(username)"),
         QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS users_email ON users(email)"),
         QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS users_phone ON users(phone)")}};

    // Only a hash of each bearer token is stored. The unique index on it lets logout revoke
    // exactly one row.
    tables << TableSpec{
        QStringLiteral("auth_tokens"),
        {integer("user_id"), text("token_hash"), text("expires_at"), text("revoked_at"),
         text("last_used_at")},
        {QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS auth_tokens_hash ON auth_tokens(token_hash)")}};

    // This index serves the delete that clears a user's earlier passcodes before a new one is
    // issued.
    tables << TableSpec{
        QStringLiteral("password_resets"),
        {integer("user_id"), text("phone"), text("otp_hash"), text("otp_expires_at"), integer("attempts", 0),
         text("verified_at"), text("reset_token_hash"), text("reset_expires_at"), text("used_at")},
        {QStringLiteral("CREATE INDEX IF NOT EXISTS password_resets_user ON password_resets(user_id)")}};

    return Area{QStringLiteral("auth"), tables, registerAuthRoutes, seedSignIns};
}

} // namespace velmo::demo
