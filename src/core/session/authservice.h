#pragma once

#include "core/api/apiclient.h"
#include "core/session/localstorageservice.h"
#include "core/session/secretstore.h"

#include <QJsonObject>
#include <QObject>
#include <QStringList>

namespace velmo::core {

// The signed-in user, the token and the working context (tenant, company, branch, counter,
// shift, warehouse), kept across restarts. One instance for the whole application.
class AuthService : public QObject {
    Q_OBJECT
public:
    static inline const QString ROOT_ADMIN_ROLE = QStringLiteral("root_admin");
    static inline const QString SUPER_ADMIN_ROLE = QStringLiteral("super_admin");
    static inline const QString OWNER_ROLE = QStringLiteral("owner");
    static inline const QString ADMIN_ROLE = QStringLiteral("admin");
    static inline const QString STAFF_ROLE = QStringLiteral("staff");
    static inline const QString USER_ROLE = QStringLiteral("user");
    static inline const QString GUEST_ROLE = QStringLiteral("guest");
    static inline const QString MEMBER_ROLE = QStringLiteral("member");

    AuthService(ApiClient *client, LocalStorageService *storage, SecretStore *secrets,
                QObject *parent = nullptr);

    ApiClient *client() const { return m_client; }
    LocalStorageService *storage() const { return m_storage; }

    // What the API client sends with each request.
    RequestCredentials credentials() const;

    ApiRequest *login(const QJsonObject &credentials, QObject *owner);
    // Ends the session at once (token, user, context and cached answers) and shows the login
    // view; the server's logout is sent best-effort and never waited for.
    void logout();
    void clearAuthData();
    void redirectToLogin();
    bool isAuthenticated() const;

    QString getToken() const;
    void setToken(const QString &token);
    void deleteToken();
    QJsonObject getUser() const;
    void setUser(const QJsonObject &user);
    void deleteUser();

    QString getRole() const;
    bool hasRole(const QString &role) const;
    bool isRootAdmin() const;
    bool isSuperAdmin() const;
    bool isAdmin() const;
    bool isOwner() const;
    bool isStaff() const;
    // Owner, admin, super admin or root admin: passes every permission check.
    bool isPrivileged() const;

    QStringList getUserPermissions() const;
    bool hasPermission(const QString &key) const;
    bool hasAnyPermission(const QStringList &keys) const;
    bool hasAllPermissions(const QStringList &keys) const;

    qint64 getTenantId() const;
    void setTenantId(qint64 id);
    qint64 getCompanyId() const;
    void setCompanyId(qint64 id);
    qint64 getBranchId() const;
    void setBranchId(qint64 id);
    qint64 getCounterId() const;
    void setCounterId(qint64 id);
    QJsonObject getCounter() const;
    void setCounter(const QJsonObject &counter);
    QJsonObject getBranch() const;
    void setBranch(const QJsonObject &branch);
    QString getOperationMode() const;

    QJsonObject getShiftSession() const;
    void setShiftSession(const QJsonObject &shift);
    qint64 getShiftSessionId() const;
    void setShiftSessionId(qint64 id);
    void clearShiftSession();
    qint64 getTerminalId() const;
    void setTerminalId(qint64 id);

    QJsonObject getWarehouse() const;
    void setWarehouse(const QJsonObject &warehouse);
    qint64 getWarehouseId() const;
    void setWarehouseId(qint64 id);

    QJsonObject getEmployee() const;
    qint64 getEmployeeId() const;

    ApiRequest *requestPasswordReset(const QJsonObject &body, QObject *owner);
    ApiRequest *verifyPasswordResetOtp(const QJsonObject &body, QObject *owner);
    ApiRequest *resetPassword(const QJsonObject &body, QObject *owner);

Q_SIGNALS:
    // The current branch/company record (activeCompany$).
    void activeCompanyChanged(const QJsonObject &branch);
    // The session ended; every dialog closes and the login view shows.
    void loginRequired();
    void userChanged();
    // The session is about to end (the user's logout, or `refused`: the server refused its token).
    // The user and the working context are still known, so unsaved work can be kept under them.
    void sessionEnding(bool refused);
    // The token and user were just forgotten (logout, 401): work of that session must stop.
    void sessionEnded();

private:
    void onUnauthorized(const QString &url, bool authCall);
    void endSession(bool refused);

    ApiClient *m_client;
    LocalStorageService *m_storage;
    SecretStore *m_secrets;
    mutable QString m_token;
    mutable QJsonObject m_user;
};

} // namespace velmo::core
