#pragma once

#include "core/appservices.h"
#include "core/environment.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace velmo::core {

class ApiClient;
class AuthService;
class CompanyCounterDialog;
class LanguageService;
class LocalStorageService;
class MainWindow;
class NotificationCenter;
class ResponseCache;
class Router;
class SecretStore;
class SessionContextService;

// Builds the services, the router and the window of the client, in the order the start needs.
// The host owns one; tests build one against a test server with in-memory secrets.
class ClientApp : public QObject {
    Q_OBJECT
public:
    struct Options {
        Environment environment;
        SecretStore *secrets = nullptr; // null: the platform credential store
        QString storageFile;            // empty: the user's settings file
        QString cacheDirectory;         // empty: the application's data folder
        const Clock *clock = nullptr;   // null: the system clock
    };

    explicit ClientApp(const Options &options, QObject *parent = nullptr);
    ~ClientApp() override;

    // Extra routes from the feature modules; called before start().
    using RouteRegistrar = std::function<void(Router &router)>;
    static void addRegistrar(RouteRegistrar registrar);

    // Reads the stored secrets (asynchronously), then shows the first view.
    void start(const QString &initialRoute = {});

    MainWindow *window() const { return m_window; }
    Router *router() const { return m_router; }
    AuthService *auth() const { return m_auth; }
    ApiClient *api() const { return m_api; }
    SessionContextService *context() const { return m_context; }
    LocalStorageService *storage() const { return m_storage.get(); }
    QPointer<CompanyCounterDialog> contextDialog() const { return m_dialog; }

Q_SIGNALS:
    void started();
    // A working-context dialog was opened; modules add what they offer in it.
    void contextDialogOpened(CompanyCounterDialog *dialog);

private:
    void registerCoreRoutes();
    void openContextDialog(std::function<void()> closed);

    std::unique_ptr<LocalStorageService> m_storage;
    std::unique_ptr<SecretStore> m_ownedSecrets;
    SecretStore *m_secrets = nullptr;
    QNetworkAccessManager *m_network = nullptr;
    std::unique_ptr<ResponseCache> m_cache;
    ApiClient *m_api = nullptr;
    AuthService *m_auth = nullptr;
    SessionContextService *m_context = nullptr;
    LanguageService *m_language = nullptr;
    NotificationCenter *m_notifications = nullptr;
    Router *m_router = nullptr;
    MainWindow *m_window = nullptr;
    QPointer<CompanyCounterDialog> m_dialog;
};

} // namespace velmo::core
