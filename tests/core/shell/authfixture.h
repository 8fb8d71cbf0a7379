#pragma once

#include "core/api/apiclient.h"
#include "core/session/authservice.h"
#include "core/session/localstorageservice.h"
#include "core/session/secretstore.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <memory>

namespace velmo::test {

// An AuthService over a temporary settings file, for rules that only read the signed-in user.
struct AuthFixture {
    QTemporaryDir dir;
    QNetworkAccessManager network;
    std::unique_ptr<core::LocalStorageService> storage =
        std::make_unique<core::LocalStorageService>(dir.filePath(QStringLiteral("state.ini")));
    core::MemorySecretStore secrets;
    std::unique_ptr<core::ApiClient> api;
    std::unique_ptr<core::AuthService> auth;

    explicit AuthFixture(const QString &apiUrl = QStringLiteral("http://127.0.0.1:9/api")) {
        api = std::make_unique<core::ApiClient>(apiUrl, &network);
        auth = std::make_unique<core::AuthService>(api.get(), storage.get(), &secrets);
    }

    // role: a role_slug; "root" stands for a user with is_root_admin set and no role of its own.
    void signInAs(const QString &role, const QStringList &permissions, const QString &accessLevel = {}) {
        QJsonObject user{{QStringLiteral("id"), 7}, {QStringLiteral("name"), QStringLiteral("Test User")}};
        if (role == QLatin1String("root"))
            user.insert(QStringLiteral("is_root_admin"), true);
        else
            user.insert(QStringLiteral("role_slug"), role);
        if (!accessLevel.isEmpty())
            user.insert(QStringLiteral("access_level"), accessLevel);
        user.insert(QStringLiteral("permissions"), QJsonArray::fromStringList(permissions));
        auth->setToken(QStringLiteral("tok"));
        auth->setUser(user);
    }
};

} // namespace velmo::test
