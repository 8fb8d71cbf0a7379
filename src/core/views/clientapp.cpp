/*
 * Builds the client's object graph and starts it. The constructor creates storage, the secret
 * store, network, response cache, API client and the session services. It publishes them through
 * their static instances and AppServices, creates the main window, and registers the core routes
 * followed by every registrar added through addRegistrar. start() comes after construction: it
 * waits for the secret store to preload the token, then applies the language and navigates to the
 * first route. The destructor clears the static instances only where they still point at this
 * app's objects.
 */
#include "core/views/clientapp.h"

#include "core/api/apiclient.h"
#include "core/api/responsecache.h"
#include "core/i18n/languageservice.h"
#include "core/notificationcenter.h"
#include "core/session/authservice.h"
#include "core/session/localstorageservice.h"
#include "core/session/secretstore.h"
#include "core/session/sessioncontextservice.h"
#include "core/shell/routes.h"
#include "core/views/companycounterdialog.h"
#include "core/views/forgotpasswordview.h"
#include "core/views/keyrouting.h"
#include "core/views/loginview.h"
#include "core/views/mainwindow.h"
#include "core/views/router.h"
#include "core/views/simpleviews.h"
#include "core/views/welcomeview.h"

#include <QApplication>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QVBoxLayout>

namespace velmo::core {

namespace {
// The list is created on first use, so addRegistrar works before any ClientApp exists. It is never
// cleared, so each later ClientApp runs the same registrars.
QVector<ClientApp::RouteRegistrar> &registrars() {
    static QVector<ClientApp::RouteRegistrar> list;
    return list;
}

// Connects the view's navigateRequested to the router and returns the view, so each route factory
// can create, wire and return in one expression.
template <typename View>
View *wire(View *view, Router *router) {
    QObject::connect(view, &View::navigateRequested, router, &Router::navigate);
    return view;
}
} // namespace

void ClientApp::addRegistrar(RouteRegistrar registrar) {
    registrars().append(std::move(registrar));
}

ClientApp::ClientApp(const Options &options, QObject *parent)
    : QObject(parent) {
    // Without an injected clock the system clock is used; the same pointer goes to the response
    // cache and AppServices.
    const Clock *clock = options.clock ? options.clock : SystemClock::instance();
    m_storage = std::make_unique<LocalStorageService>(options.storageFile);
    if (options.secrets) {
        m_secrets = options.secrets;
    } else {
        auto *keychain = new KeychainSecretStore(QStringLiteral("com.velmo.billing"), this);
        // The QObject parent owns it; the unique_ptr must not delete it a second time.
        m_secrets = keychain;
    }
    m_network = new QNetworkAccessManager(this);
    // The cache is built before the API client so that it can be handed over right after the
    // client is created.
    m_cache = std::make_unique<ResponseCache>(clock, options.cacheDirectory);
    m_api = new ApiClient(options.environment.apiUrl, m_network, this);
    m_api->setResponseCache(m_cache.get());
    // Creation order follows the dependencies: auth needs the API, storage and secrets; context
    // needs auth; the router needs auth and context.
    m_auth = new AuthService(m_api, m_storage.get(), m_secrets, this);
    m_context = new SessionContextService(m_auth, this);
    m_language = new LanguageService(m_storage.get(), this);
    // Publishing the static instances lets code outside this class reach these services; the
    // destructor withdraws them.
    LanguageService::setInstance(m_language);
    m_notifications = new NotificationCenter(this);
    NotificationCenter::setInstance(m_notifications);
    m_router = new Router(m_auth, m_context, this);
    Router::setInstance(m_router);

    // AppServices is a process-wide holder, filled here and reset to an empty value in the
    // destructor.
    AppServices &app = AppServices::get();
    app.environment = options.environment;
    app.api = m_api;
    app.auth = m_auth;
    app.storage = m_storage.get();
    app.language = m_language;
    app.notifications = m_notifications;
    app.context = m_context;
    app.clock = clock;

    // Before any screen installs a key filter of its own, so that screen's filter reads its keys first.
    installKeyRouting();
    // The window has no parent, so the destructor deletes it explicitly.
    m_window = new MainWindow(m_notifications);
    m_window->resize(800, 600);
    m_router->setHost(m_window);
    // The first callback opens the company and counter dialog and runs `closed` when it finishes.
    // The second shuts the current dialog, if one is set.
    m_context->setDialog([this](std::function<void()> closed) { openContextDialog(std::move(closed)); },
                         [this] {
                             if (m_dialog)
                                 m_dialog->closeNow();
                         });
    // Every dialog closes when the session ends.
    connect(m_auth, &AuthService::loginRequired, this, [] {
        // Only visible top-level QDialogs are rejected; hidden ones are left as they are.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible())
                dialog->reject();
        }
    });
    // Core routes are added before those of any registered module.
    registerCoreRoutes();
    for (const RouteRegistrar &registrar : registrars())
        registrar(*m_router);
}

ClientApp::~ClientApp() {
    // Each instance is cleared only if it is still this app's object, so one installed elsewhere
    // is left in place.
    if (Router::instance() == m_router)
        Router::setInstance(nullptr);
    if (LanguageService::instance() == m_language)
        LanguageService::setInstance(nullptr);
    if (NotificationCenter::instance() == m_notifications)
        NotificationCenter::setInstance(nullptr);
    delete m_dialog;
    delete m_window;
    // Resets the holder so no pointer to the services deleted with this object remains in it.
    AppServices::get() = AppServices{};
}

void ClientApp::openContextDialog(std::function<void()> closed) {
    // Parented to the main window and deleted on close, so each opening builds a new dialog.
    auto *dialog = new CompanyCounterDialog(m_auth, 500, m_window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Evaluated when asked: the user must choose while signed in and the company or counter
    // context is still incomplete.
    dialog->setMustChoose([this] { return m_auth->isAuthenticated() && !m_context->isContextComplete(); });
    connect(dialog, &CompanyCounterDialog::logoutRequested, m_auth, &AuthService::logout);
    m_dialog = dialog;
    // finished fires on accept and reject alike, so `closed` runs on every close.
    connect(dialog, &QDialog::finished, this, [this, closed](int) {
        // The keys go back to the window the dialog stood over, whatever the platform does.
        if (m_window && m_window->isVisible())
            m_window->activateWindow();
        closed();
    });
    // Emitted before open(), so listeners get the dialog before it is shown.
    Q_EMIT contextDialogOpened(dialog);
    dialog->open();
}

void ClientApp::registerCoreRoutes() {
    Router *router = m_router;
    AuthService *auth = m_auth;
    SessionContextService *context = m_context;

    Router::Route login;
    login.pattern = QStringLiteral("/auth/login");
    login.fullWindow = true;
    // Captures copies of the router, auth and context pointers. A "reason=session-ended" query
    // fills the view's loginError label; if no such label exists, nothing is shown.
    login.factory = [=](const RouteMatch &match) {
        auto *view = new LoginView(auth, context);
        // The server ended the session: the page says why the user is here again.
        if (match.query.value(QStringLiteral("reason")) == QLatin1String("session-ended")) {
            if (auto *notice = view->findChild<QLabel *>(QStringLiteral("loginError"))) {
                notice->setText(t("Your session has ended, please sign in again"));
                notice->show();
            }
        }
        return wire(view, router);
    };
    router->addRoute(login);

    Router::Route forgot;
    forgot.pattern = QStringLiteral("/auth/forgot-password");
    forgot.fullWindow = true;
    forgot.factory = [=](const RouteMatch &) { return wire(new ForgotPasswordView(auth), router); };
    router->addRoute(forgot);

    // Sign-up is not built yet: the login view's "Create Account" link must still lead to a page
    // that says so, not to "Page Not Found". The sign-up module replaces this route.
    Router::Route setup;
    setup.pattern = QStringLiteral("/auth/setup");
    setup.fullWindow = true;
    setup.factory = [=](const RouteMatch &) { return wire(makeSignUpNotAvailable(), router); };
    router->addRoute(setup);
    // Both paths lead to the same placeholder page through redirects.
    for (const char *alias : {"/auth/register", "/auth/verify"}) {
        Router::Route redirect;
        redirect.pattern = QLatin1String(alias);
        redirect.redirectTo = QStringLiteral("/auth/setup");
        router->addRoute(redirect);
    }

    Router::Route root;
    root.pattern = QStringLiteral("/");
    // start() navigates to "/" for an authenticated user, which lands here on the dashboard.
    root.redirectTo = DASHBOARD_ROUTES::DASHBOARD;
    router->addRoute(root);

    Router::Route dashboard;
    dashboard.pattern = DASHBOARD_ROUTES::DASHBOARD;
    dashboard.authGuard = true;
    dashboard.loginGuard = true;
    dashboard.factory = [=](const RouteMatch &) {
        auto *page = new MessagePage(QStringLiteral("✚"), QStringLiteral("Dashboard"),
                                     QStringLiteral("Welcome to Velmo Billing."), QString(), QString());
        page->setObjectName(QStringLiteral("app-dashboard"));
        return wire(page, router);
    };
    router->addRoute(dashboard);

    // Until the dashboards are in, the hub greets the user with the first things to do.
    Router::Route hub;
    hub.pattern = DASHBOARD_ROUTES::OVERVIEW::ROOT;
    hub.authGuard = true;
    hub.loginGuard = true;
    hub.factory = [=](const RouteMatch &) { return wire(new WelcomeView(auth), router); };
    router->addRoute(hub);

    Router::Route unauthorized;
    unauthorized.pattern = QStringLiteral("/unauthorized");
    unauthorized.factory = [=](const RouteMatch &) { return wire(makeUnauthorized(), router); };
    router->addRoute(unauthorized);

    Router::Route notFound;
    // The catch-all pattern matches any path, so unknown paths show the not-found page.
    notFound.pattern = QStringLiteral("**");
    notFound.factory = [=](const RouteMatch &) { return wire(makePageNotFound(), router); };
    router->addRoute(notFound);
}

void ClientApp::start(const QString &initialRoute) {
    // Navigation waits for the token preload, so the choice between "/" and the login page is made
    // after the token is loaded.
    m_secrets->preload({QStringLiteral("token")}, [this, initialRoute] {
        // Re-applies the stored language before the first view is built.
        m_language->setLanguage(m_language->getCurrentLanguage());
        QString route = initialRoute;
        // An empty initial route becomes "/" when signed in, otherwise the login page.
        if (route.isEmpty())
            route = m_auth->isAuthenticated() ? QStringLiteral("/") : QStringLiteral("/auth/login");
        m_router->navigate(route);
        // Emitted only after the first navigation has been requested.
        Q_EMIT started();
    });
}

} // namespace velmo::core
