/*
 * Holds the signed-in session: the token in the secret store, the user record and the working
 * context (tenant, company, branch, counter, shift, warehouse) in local storage, with the token
 * and user also cached in memory. The API client pulls credentials from here for its requests and
 * reports 401 answers back, which ends the session. login fills the stores from the server's
 * answer, and endSession and clearAuthData empty them, announcing this through sessionEnding,
 * sessionEnded, userChanged and loginRequired. Role and permission checks all read the stored user
 * record.
 */
#include "core/session/authservice.h"

#include <QJsonArray>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAuth, "velmo.auth")

namespace velmo::core {

namespace {
const QString kToken = QStringLiteral("token");
const QString kUser = QStringLiteral("user");
const QString kTenant = QStringLiteral("tenant_id");
const QString kCompany = QStringLiteral("company_id");
const QString kBranchId = QStringLiteral("branch_id");
const QString kBranch = QStringLiteral("branch");
const QString kActiveCompany = QStringLiteral("active_company");
const QString kCounterId = QStringLiteral("counter_id");
const QString kCounter = QStringLiteral("counter");
const QString kTerminal = QStringLiteral("terminal_id");
const QString kShiftId = QStringLiteral("shift_session_id");
const QString kShift = QStringLiteral("shift_session");
const QString kWarehouseId = QStringLiteral("warehouse_id");
const QString kWarehouse = QStringLiteral("active_warehouse");

// Ids may arrive as JSON numbers or strings. Anything else, and text that does not parse, gives 0,
// which callers treat as absent; a number is truncated, so 12.9 gives 12.
qint64 idOf(const QJsonValue &value) {
    if (value.isDouble())
        return qint64(value.toDouble());
    if (value.isString())
        return value.toString().toLongLong();
    return 0;
}
} // namespace

AuthService::AuthService(ApiClient *client, LocalStorageService *storage, SecretStore *secrets,
                         QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_storage(storage)
    , m_secrets(secrets) {
    connect(m_client, &ApiClient::unauthorized, this, &AuthService::onUnauthorized);
    // The client calls this provider for its requests, so it reads whatever token and context are
    // stored at that moment.
    m_client->setCredentialsProvider([this] { return credentials(); });
}

RequestCredentials AuthService::credentials() const {
    RequestCredentials c;
    c.token = getToken();
    // Without a token no ids are read and they keep their defaults.
    if (c.token.isEmpty())
        return c;
    c.userId = idOf(getUser().value(QLatin1String("id")));
    c.tenantId = getTenantId();
    c.companyId = getCompanyId();
    c.branchId = getBranchId();
    c.counterId = getCounterId();
    return c;
}

void AuthService::onUnauthorized(const QString &url, bool authCall) {
    Q_UNUSED(url)
    if (authCall) {
        clearAuthData();
        redirectToLogin();
    } else {
        endSession(true);
    }
}

ApiRequest *AuthService::login(const QJsonObject &credentials, QObject *owner) {
    QJsonObject body;
    // Only login_value and password are forwarded; any other key in the credentials object is
    // dropped.
    body.insert(QStringLiteral("login_value"), credentials.value(QStringLiteral("login_value")));
    body.insert(QStringLiteral("password"), credentials.value(QStringLiteral("password")));
    ApiRequest *request = m_client->post(QStringLiteral("/auth/login"), body, owner);
    // Stored before the caller hears of it, so the next view already sees the session.
    connect(request, &ApiRequest::finished, this, [this](const ApiResult &result) {
        const QJsonObject data = result.data.toObject();
        // A failed answer, or one without a token, leaves every stored value as it was.
        if (!result.success() || !data.contains(QLatin1String("token")))
            return;
        setToken(data.value(QLatin1String("token")).toString());
        const QJsonObject user = data.value(QLatin1String("user")).toObject();
        setUser(user);
        // Tenant and company are written only when nonzero, so an answer without them keeps the
        // earlier values. setCompanyId also clears the terminal and shift when the company
        // changes.
        if (const qint64 tenant = idOf(user.value(QLatin1String("tenant_id"))))
            setTenantId(tenant);
        if (const qint64 company = idOf(user.value(QLatin1String("company_id"))))
            setCompanyId(company);
        // The first of these user fields that holds a non-empty object becomes the active branch;
        // the later ones are ignored.
        for (const char *key : {"company", "business", "branch"}) {
            const QJsonValue record = user.value(QLatin1String(key));
            if (record.isObject() && !record.toObject().isEmpty()) {
                setBranch(record.toObject());
                break;
            }
        }
        m_storage->sync();
    });
    return request;
}

void AuthService::logout() {
    endSession(false);
}

void AuthService::endSession(bool refused) {
    // Told before anything is forgotten, so what is kept lands under this user and company.
    Q_EMIT sessionEnding(refused);
    // Local first: the session ends at once, whatever the network does. The server is told
    // best-effort with the token being given up (read as the call is sent, before the clearing);
    // its answer, even a 401, no longer concerns anyone.
    if (isAuthenticated()) {
        // Sent only when a token exists; without one the session still clears and the login view
        // is still requested.
        ApiRequest *request = m_client->post(QStringLiteral("/auth/logout"), QJsonObject{}, this);
        onFinished(request, this, [](const ApiResult &result) {
            // A failure is only logged at info level; nothing else waits on this answer.
            if (!result.ok)
                qCInfo(lcAuth) << "Logout error:" << result.status;
        });
    }
    clearAuthData();
    redirectToLogin();
}

void AuthService::clearAuthData() {
    m_token.clear();
    m_user = {};
    // The token is removed both from the secret store here and from local storage in the loop
    // below.
    m_secrets->remove(kToken);
    // Cached counter answers belong to the session that fetched them.
    m_client->clearResponseCache();
    // The counter id, counter, terminal and shift keys are not in this list, so they stay stored
    // after the session ends.
    for (const QString &key :
         {kToken, kUser, kTenant, kBranch, kBranchId, kCompany, kWarehouseId, kActiveCompany, kWarehouse})
        m_storage->removeItem(key);
    m_storage->sync();
    // sessionEnded comes before userChanged, so listeners that stop work run before those that
    // redraw for the missing user.
    Q_EMIT sessionEnded();
    Q_EMIT userChanged();
}

void AuthService::redirectToLogin() {
    Q_EMIT loginRequired();
}

bool AuthService::isAuthenticated() const {
    return !getToken().isEmpty();
}

QString AuthService::getToken() const {
    if (!m_token.isEmpty())
        return m_token;
    // Reached only while the cache is empty, so the secret store is read again on each call until
    // a usable token turns up.
    const std::optional<QString> stored = m_secrets->read(kToken);
    if (!stored)
        return {};
    QString text = stored->trimmed();
    // The store may hold a JSON-quoted string, or the texts "null"/"undefined" left by an old run.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.mid(1, text.size() - 2);
    // A stored "abc" with its surrounding quotes gives abc. An empty text, null or undefined gives
    // no token and is not cached.
    if (text.isEmpty() || text == QLatin1String("null") || text == QLatin1String("undefined"))
        return {};
    m_token = text;
    return m_token;
}

void AuthService::setToken(const QString &token) {
    m_token = token;
    m_secrets->write(kToken, token);
}

void AuthService::deleteToken() {
    m_token.clear();
    m_secrets->remove(kToken);
}

QJsonObject AuthService::getUser() const {
    if (!m_user.isEmpty())
        return m_user;
    // As with the token, an empty user is not cached, so storage is read on each call until a user
    // is stored.
    m_user = m_storage->getItem(kUser).toObject();
    return m_user;
}

void AuthService::setUser(const QJsonObject &user) {
    m_user = user;
    m_storage->setItem(kUser, user);
    Q_EMIT userChanged();
}

void AuthService::deleteUser() {
    m_user = {};
    m_storage->removeItem(kUser);
}

QString AuthService::getRole() const {
    const QJsonObject user = getUser();
    // access_level wins over role_slug, which is used only when access_level is missing or empty.
    const QString access = user.value(QLatin1String("access_level")).toString();
    if (!access.isEmpty())
        return access;
    return user.value(QLatin1String("role_slug")).toString();
}

bool AuthService::hasRole(const QString &role) const {
    // An empty role never matches, so a user with no role fails every role check below.
    return !role.isEmpty() && getRole() == role;
}

bool AuthService::isRootAdmin() const {
    // Either the user's flag or the role makes a root admin, and isSuperAdmin counts every root
    // admin too.
    return getUser().value(QLatin1String("is_root_admin")).toBool() || hasRole(ROOT_ADMIN_ROLE);
}

bool AuthService::isSuperAdmin() const {
    return isRootAdmin() || hasRole(SUPER_ADMIN_ROLE);
}

bool AuthService::isAdmin() const {
    return hasRole(ADMIN_ROLE);
}
bool AuthService::isOwner() const {
    return hasRole(OWNER_ROLE);
}
bool AuthService::isStaff() const {
    return hasRole(STAFF_ROLE);
}

bool AuthService::isPrivileged() const {
    return isOwner() || isAdmin() || isSuperAdmin();
}

QStringList AuthService::getUserPermissions() const {
    QStringList keys;
    // Entries may be plain names or objects with a name field. Other entries are skipped, and an
    // object without a name adds an empty string.
    for (const QJsonValue &value : getUser().value(QLatin1String("permissions")).toArray()) {
        if (value.isString())
            keys << value.toString();
        else if (value.isObject())
            keys << value.toObject().value(QLatin1String("name")).toString();
    }
    return keys;
}

bool AuthService::hasPermission(const QString &key) const {
    // Privileged users pass before the list is read, whatever key is asked for.
    return isPrivileged() || getUserPermissions().contains(key);
}

bool AuthService::hasAnyPermission(const QStringList &keys) const {
    if (isPrivileged())
        return true;
    // For a non-privileged user an empty key list gives false here, but true in hasAllPermissions.
    const QStringList mine = getUserPermissions();
    for (const QString &key : keys) {
        if (mine.contains(key))
            return true;
    }
    return false;
}

bool AuthService::hasAllPermissions(const QStringList &keys) const {
    if (isPrivileged())
        return true;
    const QStringList mine = getUserPermissions();
    for (const QString &key : keys) {
        if (!mine.contains(key))
            return false;
    }
    return true;
}

qint64 AuthService::getTenantId() const {
    return m_storage->getNumber(kTenant);
}
void AuthService::setTenantId(qint64 id) {
    m_storage->setNumber(kTenant, id);
}
qint64 AuthService::getCompanyId() const {
    return m_storage->getNumber(kCompany);
}

void AuthService::setCompanyId(qint64 id) {
    // A different company means a different counter session and shift.
    if (id != getCompanyId()) {
        m_storage->removeItem(kTerminal);
        m_storage->removeItem(kShiftId);
        m_storage->removeItem(kShift);
    }
    m_storage->setNumber(kCompany, id);
}

qint64 AuthService::getBranchId() const {
    return m_storage->getNumber(kBranchId);
}
void AuthService::setBranchId(qint64 id) {
    m_storage->setNumber(kBranchId, id);
}
qint64 AuthService::getCounterId() const {
    return m_storage->getNumber(kCounterId);
}
void AuthService::setCounterId(qint64 id) {
    m_storage->setNumber(kCounterId, id);
}
QJsonObject AuthService::getCounter() const {
    return m_storage->getItem(kCounter).toObject();
}
void AuthService::setCounter(const QJsonObject &counter) {
    m_storage->setItem(kCounter, counter);
}

QJsonObject AuthService::getBranch() const {
    QJsonObject branch = m_storage->getItem(kBranch).toObject();
    if (branch.isEmpty())
        branch = m_storage->getItem(kActiveCompany).toObject();
    if (branch.isEmpty())
        branch = getUser().value(QLatin1String("company")).toObject();
    return branch;
}

void AuthService::setBranch(const QJsonObject &branch) {
    m_storage->setItem(kBranch, branch);
    // Both keys get the same record, so getBranch finds it under either.
    m_storage->setItem(kActiveCompany, branch);
    Q_EMIT activeCompanyChanged(branch);
}

QString AuthService::getOperationMode() const {
    const QJsonObject branch = getBranch();
    QString mode = branch.value(QLatin1String("operation_mode")).toString();
    if (mode.isEmpty())
        mode = branch.value(QLatin1String("metadata"))
                   .toObject()
                   .value(QLatin1String("operation_mode"))
                   .toString();
    return mode.isEmpty() ? QStringLiteral("hybrid") : mode.toLower();
}

QJsonObject AuthService::getShiftSession() const {
    return m_storage->getItem(kShift).toObject();
}
void AuthService::setShiftSession(const QJsonObject &shift) {
    m_storage->setItem(kShift, shift);
}
qint64 AuthService::getShiftSessionId() const {
    return m_storage->getNumber(kShiftId);
}
void AuthService::setShiftSessionId(qint64 id) {
    m_storage->setNumber(kShiftId, id);
}

void AuthService::clearShiftSession() {
    // Only the shift keys go; the terminal id stays.
    m_storage->removeItem(kShift);
    m_storage->removeItem(kShiftId);
}

qint64 AuthService::getTerminalId() const {
    return m_storage->getNumber(kTerminal);
}
void AuthService::setTerminalId(qint64 id) {
    m_storage->setNumber(kTerminal, id);
}

QJsonObject AuthService::getWarehouse() const {
    return m_storage->getItem(kWarehouse).toObject();
}
void AuthService::setWarehouse(const QJsonObject &warehouse) {
    m_storage->setItem(kWarehouse, warehouse);
}
qint64 AuthService::getWarehouseId() const {
    return m_storage->getNumber(kWarehouseId);
}
void AuthService::setWarehouseId(qint64 id) {
    m_storage->setNumber(kWarehouseId, id);
}

QJsonObject AuthService::getEmployee() const {
    return getUser().value(QLatin1String("employee")).toObject();
}

qint64 AuthService::getEmployeeId() const {
    const QJsonObject user = getUser();
    // employee_id on the user wins; otherwise the nested employee's id is used, and 0 when neither
    // is present.
    if (const qint64 id = idOf(user.value(QLatin1String("employee_id"))))
        return id;
    return idOf(user.value(QLatin1String("employee")).toObject().value(QLatin1String("id")));
}

ApiRequest *AuthService::requestPasswordReset(const QJsonObject &body, QObject *owner) {
    // These three calls only post the caller's body; their answers change nothing stored here.
    return m_client->post(QStringLiteral("/auth/forgot-password"), body, owner);
}

ApiRequest *AuthService::verifyPasswordResetOtp(const QJsonObject &body, QObject *owner) {
    return m_client->post(QStringLiteral("/auth/verify-reset-otp"), body, owner);
}

ApiRequest *AuthService::resetPassword(const QJsonObject &body, QObject *owner) {
    return m_client->post(QStringLiteral("/auth/reset-password"), body, owner);
}

} // namespace velmo::core
