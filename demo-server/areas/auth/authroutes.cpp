/*
 * Serves sign-in: password login that issues bearer tokens, logout, the current user, and a
 * three-step password reset by phone passcode. Login validates the body, checks the guess limit
 * and looks the account up, then verifies the password through a deferred reply before it records
 * the outcome and stores a token hash. The reset runs forgot-password, which stores a hashed
 * six-digit passcode, then verify-reset-otp, which trades a correct passcode for a reset token,
 * then reset-password, which needs that token, sets the new hash and revokes every live token.
 * Login, reset requests and passcode checks are counted through the backend's guess limiter.
 * Tokens, passcodes and passwords are stored only as hashes.
 */
#include "backend.h"
#include "crypto.h"
#include "resource.h"

// Passcodes are logged under their own category, so they can be shown or filtered apart from the
// general demo log.
Q_LOGGING_CATEGORY(lcDemoPasscode, "velmo.demo.passcode")

#include <algorithm>
#include <memory>

namespace velmo::demo {

namespace {

// Bearer tokens live 30 days. A passcode, and the reset token issued after it, each last 600
// seconds. A reset row refuses every code after 5 wrong entries, and new passwords need 6
// characters.
constexpr int kTokenLifetimeDays = 30;
constexpr int kPasscodeLifetimeSecs = 10 * 60;
constexpr int kPasscodeMaxTries = 5;
constexpr int kMinPasswordLength = 6;

// "+91 98765 43210", "09876543210" and "9876543210" all name the same Indian mobile number.
QString normalisePhone(const QString &text) {
    // Only digits count, and only the last ten are kept, so a +91 or leading 0 prefix falls away.
    // Fewer than ten digits gives an empty string, which callers treat as no phone at all.
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit())
            digits += c;
    }
    if (digits.size() < 10)
        return QString();
    // The result is always 13 characters: +91 followed by ten digits.
    return QStringLiteral("+91") + digits.right(10);
}

QString maskedPhone(const QString &phone) {
    // For a normalised number this keeps +91 and the last four digits and hides the six digits
    // between them.
    return phone.left(3) + QStringLiteral("******") + phone.right(4);
}

// A hash to verify against when the login name is unknown, so that the answer takes as long as for a
// known name with a wrong password.
const QString &decoyHash() {
    // Computed once, on first use, from a random token, so no real password is known to match it.
    // A function-local static is initialised only once, even when the first calls run
    // concurrently.
    static const QString hash = crypto::hashPassword(crypto::newToken());
    return hash;
}

// What login needs from a matched user: its id, its stored hash and its phone.
struct Account {
    qint64 id = 0;
    QString passwordHash;
    QString phone;
};

std::optional<Account> findAccount(Database &db, const QString &loginValue, bool *failed) {
    const QString value = loginValue.trimmed();
    const QString phone = normalisePhone(value);
    // Username and email are compared case-insensitively on the trimmed text. The phone slot gets
    // NULL when the text is not a phone, and phone = NULL matches no row, so only the name columns
    // can match then. Only active users are searched.
    auto query = db.exec(
        QStringLiteral("SELECT id, password_hash, phone FROM users WHERE status = 'active' AND "
                       "(lower(username) = lower(?) OR lower(email) = lower(?) OR phone = ?) LIMIT 1"),
        {value, value, phone.isEmpty() ? QVariant() : QVariant(phone)});
    // The failed flag tells a broken query apart from no match, so the caller answers 500 instead
    // of a wrong-password reply.
    if (!query) {
        *failed = true;
        return std::nullopt;
    }
    if (!query->next())
        return std::nullopt;
    return Account{query->value(0).toLongLong(), query->value(1).toString(), query->value(2).toString()};
}

// Returns the backend's remaining wait for this kind and account. Callers treat any nonzero value
// as locked. Login, reset-request and otp keep separate counts because the kind is part of the
// key.
qint64 lockedFor(Backend &backend, const RequestContext &ctx, const QString &kind, const QString &account) {
    return backend.guessWait(ctx, kind, account);
}

// Feeds one outcome, right or wrong, into the same per-kind count that lockedFor reads.
void recordGuess(Backend &backend, const RequestContext &ctx, const QString &kind, const QString &account,
                 bool right) {
    backend.recordGuess(ctx, kind, account, right);
}

Reply finishLogin(Backend &backend, RequestContext &ctx, const QString &loginValue, qint64 accountId,
                  bool valid) {
    // The clock is refreshed because this runs only after the password check has finished, so the
    // expiry and timestamps start from the moment of the answer.
    ctx.now = backend.now();
    // Every outcome goes to the limiter, keyed by the login text exactly as typed.
    recordGuess(backend, ctx, QStringLiteral("login"), loginValue, valid);
    if (!valid)
        return Reply::fail(401, QStringLiteral("Invalid login credentials."));

    // The raw token is returned to the client once. The table holds only its hash, which is what
    // later requests are matched by; logout, for example, uses ctx.tokenHash.
    const QString token = crypto::newToken();
    // The user record is read first because its tenant_id and company_id are copied into the token
    // row.
    const QJsonObject user = userRecord(backend.db(), accountId);
    // The expiry is stored as yyyy-MM-dd HH:mm:ss text but returned to the client in ISO format.
    const QDateTime expires = ctx.now.addDays(kTokenLifetimeDays);
    if (!backend.db().exec(
            QStringLiteral("INSERT INTO auth_tokens (tenant_id, company_id, user_id, token_hash, "
                           "expires_at, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {user.value(QStringLiteral("tenant_id")).toInteger(),
             user.value(QStringLiteral("company_id")).toVariant(), accountId, crypto::tokenHash(token),
             expires.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), ctx.timestamp(), ctx.timestamp()}))
        return Reply::serverError();
    qCInfo(lcDemo) << "user" << accountId << "signed in";
    return Reply::ok(QJsonObject{{QStringLiteral("token"), token},
                                 {QStringLiteral("token_type"), QStringLiteral("Bearer")},
                                 {QStringLiteral("expires_at"), expires.toString(Qt::ISODate)},
                                 {QStringLiteral("user"), user}},
                     QStringLiteral("Login successful."));
}

Reply login(Backend &backend, RequestContext &ctx) {
    // A blank or missing login_value falls back to the username field.
    QString loginValue = ctx.body.value(QStringLiteral("login_value")).toString();
    if (loginValue.trimmed().isEmpty())
        loginValue = ctx.body.value(QStringLiteral("username")).toString();
    const QString password = ctx.body.value(QStringLiteral("password")).toString();
    FieldErrors errors;
    if (loginValue.trimmed().isEmpty())
        errors.add(QStringLiteral("login_value"), QStringLiteral("The login value field is required."));
    if (password.isEmpty())
        errors.add(QStringLiteral("password"), QStringLiteral("The password field is required."));
    if (!errors.isEmpty())
        return errors.reply();
    // The lock is checked before any lookup, so a locked name costs no database or hashing work.
    if (const qint64 wait = lockedFor(backend, ctx, QStringLiteral("login"), loginValue))
        return Reply::tooManyAttempts(wait);

    bool failed = false;
    const auto account = findAccount(backend.db(), loginValue, &failed);
    if (failed)
        return Reply::serverError();
    // An unknown name is checked against a decoy hash: the same work, the same time, the same answer.
    const QString hash = account ? account->passwordHash : decoyHash();
    // Id 0 marks the decoy case. finishLogin receives valid only when the id is positive, so the
    // decoy hash can never sign anyone in.
    const qint64 accountId = account ? account->id : 0;
    // The handler returns at once with a deferred reply, and the closure below answers later
    // through send. It captures everything by value, including a copy of ctx, so nothing refers
    // back to this function's locals when it runs.
    Backend *b = &backend;
    Reply reply;
    reply.deferred = [b, ctx, loginValue, password, hash,
                      accountId](std::function<void(const Reply &)> send) {
        // The verdict is shared between the two closures: the hashing work writes it, and the
        // completion reads it to finish the login.
        auto valid = std::make_shared<bool>(false);
        const bool queued =
            b->offThread([valid, hash, password] { *valid = crypto::verifyPassword(hash, password); },
                         [b, ctx, loginValue, accountId, valid, send]() mutable {
                             send(finishLogin(*b, ctx, loginValue, accountId, accountId > 0 && *valid));
                         });
        // If the backend refuses to queue the work, the client gets 503 at once instead of
        // waiting.
        if (!queued)
            send(Reply::fail(503, QStringLiteral("The server is busy. Please try again in a moment.")));
    };
    return reply;
}

Reply logout(Backend &backend, RequestContext &ctx) {
    // Revokes only the token of this request, found by the hash on the context. The user's other
    // sessions stay signed in.
    if (!backend.db().exec(
            QStringLiteral("UPDATE auth_tokens SET revoked_at = ?, updated_at = ? WHERE token_hash = ?"),
            {ctx.timestamp(), ctx.timestamp(), ctx.tokenHash}))
        return Reply::serverError();
    return Reply::ok(QJsonValue::Null, QStringLiteral("Logged out successfully."));
}

Reply forgotPassword(Backend &backend, RequestContext &ctx) {
    const QString raw = ctx.body.value(QStringLiteral("phone")).toString();
    if (raw.trimmed().isEmpty())
        return Reply::invalidField(QStringLiteral("phone"), QStringLiteral("The phone field is required."));
    // A number that does not normalise skips the lookup, so userId stays invalid, just as it does
    // for an unknown number.
    const QString phone = normalisePhone(raw);
    const QVariant userId =
        phone.isEmpty()
            ? QVariant()
            : backend.db().scalar(
                  QStringLiteral("SELECT id FROM users WHERE phone = ? AND status = 'active'"), {phone});
    // A failed lookup answers 500 instead of being treated as an unknown number.
    if (!backend.db().ok())
        return Reply::serverError();
    // The same answer whether or not the number is registered, so the reset cannot be used to learn
    // which numbers have accounts; requests per number and per address are limited like guesses.
    const QString key = phone.isEmpty() ? raw.trimmed() : phone;
    if (const qint64 wait = lockedFor(backend, ctx, QStringLiteral("reset-request"), key))
        return Reply::tooManyAttempts(wait);
    // Every request is recorded as a wrong guess, so repeated reset requests reach the lock just
    // as repeated wrong answers do.
    recordGuess(backend, ctx, QStringLiteral("reset-request"), key, false);
    const Reply sent = Reply::ok(QJsonObject{{QStringLiteral("expires_in"), kPasscodeLifetimeSecs}},
                                 QStringLiteral("If this number is registered, an OTP has been sent to it."));
    if (!userId.isValid())
        return sent;

    // The stored hash covers phone:code, which ties the passcode to its number. The tenant is
    // copied from the user row by INSERT ... SELECT. Delete, insert and commit share one
    // transaction, and any failing step answers 500.
    const QString code = crypto::sixDigitCode();
    Transaction tx(backend.db());
    // A new passcode replaces every earlier one of the user.
    if (!backend.db().exec(QStringLiteral("DELETE FROM password_resets WHERE user_id = ?"), {userId}) ||
        !backend.db().exec(
            QStringLiteral("INSERT INTO password_resets (tenant_id, user_id, phone, otp_hash, "
                           "otp_expires_at, attempts, created_at, updated_at) "
                           "SELECT tenant_id, id, ?, ?, ?, 0, ?, ? FROM users WHERE id = ?"),
            {phone, crypto::tokenHash(phone + u':' + code),
             ctx.now.addSecs(kPasscodeLifetimeSecs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
             ctx.timestamp(), ctx.timestamp(), userId}) ||
        !tx.commit())
        return Reply::serverError();
    // The demo server has no SMS gateway: the passcode is delivered through its own log.
    qCInfo(lcDemoPasscode).noquote() << QStringLiteral(
                                            "Password reset passcode for %1: %2 (valid for 10 minutes)")
                                            .arg(maskedPhone(phone), code);
    return sent;
}

Reply verifyResetOtp(Backend &backend, RequestContext &ctx) {
    // The number is normalised as in forgotPassword, so it matches the stored row however the
    // client writes it.
    const QString phone = normalisePhone(ctx.body.value(QStringLiteral("phone")).toString());
    const QString otp = ctx.body.value(QStringLiteral("otp")).toString().trimmed();
    FieldErrors errors;
    if (phone.isEmpty())
        errors.add(QStringLiteral("phone"), QStringLiteral("The phone field is required."));
    if (otp.isEmpty())
        errors.add(QStringLiteral("otp"), QStringLiteral("The otp field is required."));
    if (!errors.isEmpty())
        return errors.reply();

    // Wrong passcodes count per number across every passcode it is sent, so asking for a new one
    // does not give new tries.
    if (const qint64 wait = lockedFor(backend, ctx, QStringLiteral("otp"), phone))
        return Reply::tooManyAttempts(wait);
    // One answer covers a missing, expired, exhausted or wrong passcode, so the reply never tells
    // them apart.
    const Reply refused = Reply::fail(422, QStringLiteral("Invalid or expired OTP."));
    // Only the newest unverified row for the number is read. Because forgotPassword deletes a
    // user's earlier rows, this is normally the latest passcode sent.
    auto query =
        backend.db().exec(QStringLiteral("SELECT id, otp_hash, otp_expires_at, attempts FROM password_resets "
                                         "WHERE phone = ? AND verified_at IS NULL ORDER BY id DESC LIMIT 1"),
                          {phone});
    if (!query)
        return Reply::serverError();
    if (!query->next())
        return refused;
    const qint64 id = query->value(0).toLongLong();
    const QString otpHash = query->value(1).toString();
    const QString expiresAt = query->value(2).toString();
    const int attempts = query->value(3).toInt();
    // The query is released before the updates below use the database again.
    query.reset();

    // The expiry is compared as text with ctx.timestamp(). Once a row has 5 wrong entries, even
    // the right code is refused.
    if (expiresAt <= ctx.timestamp() || attempts >= kPasscodeMaxTries)
        return refused;
    // The entered code is hashed with the number exactly as at issue and compared through
    // equalHashes.
    if (!crypto::equalHashes(otpHash, crypto::tokenHash(phone + u':' + otp))) {
        // A wrong code counts twice: once in the per-number limiter and once in this row's
        // attempts column.
        recordGuess(backend, ctx, QStringLiteral("otp"), phone, false);
        if (!backend.db().exec(
                QStringLiteral(
                    "UPDATE password_resets SET attempts = attempts + 1, updated_at = ? WHERE id = ?"),
                {ctx.timestamp(), id}))
            return Reply::serverError();
        return refused;
    }
    recordGuess(backend, ctx, QStringLiteral("otp"), phone, true);
    // The reset token gets the same 10-minute life, and only its hash is kept. Setting verified_at
    // takes the row out of later passcode checks.
    const QString resetToken = crypto::newToken();
    if (!backend.db().exec(
            QStringLiteral("UPDATE password_resets SET verified_at = ?, reset_token_hash = ?, "
                           "reset_expires_at = ?, updated_at = ? WHERE id = ?"),
            {ctx.timestamp(), crypto::tokenHash(resetToken),
             ctx.now.addSecs(kPasscodeLifetimeSecs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
             ctx.timestamp(), id}))
        return Reply::serverError();
    return Reply::ok(QJsonObject{{QStringLiteral("reset_token"), resetToken}},
                     QStringLiteral("OTP verified."));
}

Reply resetPassword(Backend &backend, RequestContext &ctx) {
    const QString phone = normalisePhone(ctx.body.value(QStringLiteral("phone")).toString());
    const QString resetToken = ctx.body.value(QStringLiteral("reset_token")).toString().trimmed();
    const QString password = ctx.body.value(QStringLiteral("password")).toString();
    const QString confirmation = ctx.body.value(QStringLiteral("password_confirmation")).toString();
    FieldErrors errors;
    if (phone.isEmpty())
        errors.add(QStringLiteral("phone"), QStringLiteral("The phone field is required."));
    if (resetToken.isEmpty())
        errors.add(QStringLiteral("reset_token"), QStringLiteral("The reset token field is required."));
    // Length is checked first. The confirmation is compared only once the password is long enough,
    // so at most one password error is shown.
    if (password.size() < kMinPasswordLength)
        errors.add(QStringLiteral("password"), QStringLiteral("The password must be at least 6 characters."));
    else if (password != confirmation)
        errors.add(QStringLiteral("password"), QStringLiteral("The password confirmation does not match."));
    if (!errors.isEmpty())
        return errors.reply();

    // Only the newest reset for this number that is verified, unused and unexpired qualifies.
    auto query =
        backend.db().exec(QStringLiteral("SELECT id, user_id, reset_token_hash FROM password_resets "
                                         "WHERE phone = ? AND verified_at IS NOT NULL AND used_at IS NULL "
                                         "AND reset_expires_at > ? ORDER BY id DESC LIMIT 1"),
                          {phone, ctx.timestamp()});
    if (!query)
        return Reply::serverError();
    // A missing row and a wrong token get the same answer.
    if (!query->next() || !crypto::equalHashes(query->value(2).toString(), crypto::tokenHash(resetToken)))
        return Reply::fail(
            422, QStringLiteral("The reset link is invalid or has expired. Please request a new OTP."));
    const qint64 resetId = query->value(0).toLongLong();
    const qint64 userId = query->value(1).toLongLong();
    query.reset();

    // The password is hashed before the transaction opens. An empty hash means hashing failed.
    const QString hash = crypto::hashPassword(password);
    if (hash.isEmpty())
        return Reply::serverError();
    Transaction tx(backend.db());
    // The new password ends every session signed in with the old one.
    if (!backend.db().exec(QStringLiteral("UPDATE users SET password_hash = ?, updated_at = ? WHERE id = ?"),
                           {hash, ctx.timestamp(), userId}) ||
        !backend.db().exec(
            QStringLiteral("UPDATE password_resets SET used_at = ?, updated_at = ? WHERE id = ?"),
            {ctx.timestamp(), ctx.timestamp(), resetId}) ||
        !backend.db().exec(
            QStringLiteral("UPDATE auth_tokens SET revoked_at = ? WHERE user_id = ? AND revoked_at IS NULL"),
            {ctx.timestamp(), userId}) ||
        !tx.commit())
        return Reply::serverError();
    return Reply::ok(QJsonValue::Null, QStringLiteral("Password has been reset successfully."));
}

} // namespace

// Login and the three reset steps go through addPublic. Logout and me go through add, and they use
// the request's token hash and user id.
void registerAuthRoutes(Backend &backend) {
    Router &r = backend.router();
    Backend *b = &backend;
    r.addPublic(Method::Post, QStringLiteral("/auth/login"),
                [b](RequestContext &ctx) { return login(*b, ctx); });
    r.add(Method::Post, QStringLiteral("/auth/logout"), [b](RequestContext &ctx) { return logout(*b, ctx); });
    r.add(Method::Get, QStringLiteral("/auth/me"),
          [b](RequestContext &ctx) { return Reply::ok(userRecord(b->db(), ctx.user.id)); });
    r.addPublic(Method::Post, QStringLiteral("/auth/forgot-password"),
                [b](RequestContext &ctx) { return forgotPassword(*b, ctx); });
    r.addPublic(Method::Post, QStringLiteral("/auth/verify-reset-otp"),
                [b](RequestContext &ctx) { return verifyResetOtp(*b, ctx); });
    r.addPublic(Method::Post, QStringLiteral("/auth/reset-password"),
                [b](RequestContext &ctx) { return resetPassword(*b, ctx); });
}

} // namespace velmo::demo
