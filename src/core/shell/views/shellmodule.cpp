/*
 * Registers the dashboard routes with the client's router and wraps each authenticated /dashboard
 * view in a ShellWidget through the main window's shell factory. The constructor registers routes,
 * installs that factory and an application-wide event filter, and wires the company counter dialog
 * to the settings page. frame() reuses the current shell, or builds a new one when the current
 * widget is not this module's shell or a restart is pending. restartInterface() sets that flag and
 * navigates to the current path again on a later event-loop turn, so frame() builds a fresh shell.
 * Input events count as user activity once the notification service exists.
 */
#include "core/shell/views/shellmodule.h"

#include "core/appservices.h"
#include "core/notificationcenter.h"
#include "core/session/authservice.h"
#include "core/session/sessioncontextservice.h"
#include "core/shell/layoutstateservice.h"
#include "core/shell/permissions.h"
#include "core/shell/routes.h"
#include "core/shell/shellpreferences.h"
#include "core/shell/systemnotificationservice.h"
#include "core/shell/views/helpviews.h"
#include "core/shell/views/shellwidget.h"
#include "core/shell/views/sidebar.h"
#include "core/views/clientapp.h"
#include "core/views/companycounterdialog.h"
#include "core/views/mainwindow.h"
#include "core/views/simpleviews.h"
#include "core/views/theme.h"

#include <QApplication>
#include <QHash>

namespace velmo::core {

namespace {

// Set by the constructor and cleared by the destructor only while it still points at the dying
// module, so tearing down an older module cannot unset a newer one.
ShellModule *g_module = nullptr;

// Built once, on the first call, from routeTree(). If two specs share a pattern, the later one
// wins because QHash::insert replaces the value.
const QHash<QString, RouteSpec> &specsByPattern() {
    static const QHash<QString, RouteSpec> specs = [] {
        QHash<QString, RouteSpec> map;
        for (const RouteSpec &spec : routeTree())
            map.insert(spec.pattern, spec);
        return map;
    }();
    return specs;
}

// The View type must declare a navigateRequested signal that Router::navigate can receive. The
// same pointer is returned so the call can sit directly in a factory's return.
template <typename View>
View *wired(View *view, Router *router) {
    QObject::connect(view, &View::navigateRequested, router, &Router::navigate);
    return view;
}

// The stored size is a percentage, so 125 gives a scale of 1.25. The theme is applied again only
// when that scale differs from the current one, and only when the running application is a
// QApplication.
void applyStoredFontSize() {
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    const double scale = storedFontSize(services().storage) / 100.0;
    if (app && !qFuzzyCompare(scale, theme::currentScale()))
        theme::apply(*app, scale);
}

} // namespace

// A pattern found in the route tree takes its guards, fullWindow flag and data; the factory always
// comes from the caller. A pattern missing from the tree but starting with the dashboard prefix
// still gets both guards. Any other unknown pattern has no guards.
Router::Route shellRoute(const QString &pattern, Router::Factory factory) {
    Router::Route route;
    route.pattern = pattern;
    route.factory = std::move(factory);
    const auto it = specsByPattern().constFind(pattern);
    if (it != specsByPattern().cend()) {
        route.authGuard = it->authGuard;
        route.loginGuard = it->loginGuard;
        route.fullWindow = it->fullWindow;
        route.data = it->data;
    } else if (pattern.startsWith(DASHBOARD_ROUTES::DASHBOARD)) {
        route.authGuard = true;
        route.loginGuard = true;
    }
    return route;
}

void registerShell(Router &router) {
    // The module is only created when the router's parent is a ClientApp; otherwise registration
    // does nothing.
    auto *client = qobject_cast<ClientApp *>(router.parent());
    if (!client)
        return;
    // Parented to the router through the QObject base, so the router owns and deletes it.
    new ShellModule(client, &router);
}

ShellModule::ShellModule(ClientApp *client, Router *router)
    : QObject(router)
    , m_client(client)
    , m_router(router)
    , m_auth(client->auth())
    , m_layout(new LayoutStateService(client->storage(), this)) {
    // Assigned before routes and the factory are installed, so instance() already answers during
    // the rest of construction.
    g_module = this;
    registerRoutes();
    client->window()->setShellFactory([this](QWidget *view, const RouteMatch &match, QWidget *current) {
        return frame(view, match, current);
    });
    // Installed on the application object, so input to every widget passes through eventFilter;
    // the destructor removes it.
    qApp->installEventFilter(this);
    // A branch with no counter: whoever may manage counters goes to add one from the dialog.
    connect(client, &ClientApp::contextDialogOpened, this, [this](CompanyCounterDialog *dialog) {
        // The predicate is stored and evaluated when the dialog asks, so it reflects the signed-in
        // user at that moment rather than at connection time.
        dialog->setCounterSettingsAllowed([this] {
            return m_auth->isRootAdmin() || m_auth->isAdmin() || m_auth->isOwner() ||
                   m_auth->hasAnyPermission(
                       {PERMISSIONS::CREATE_TERMINALS, QStringLiteral("create_counters")});
        });
        connect(dialog, &CompanyCounterDialog::counterSettingsRequested, this, [this] {
            m_client->context()->leaveIncomplete();
            m_router->navigate(DASHBOARD_ROUTES::SETTINGS::TERMINALS);
        });
    });
}

ShellModule::~ShellModule() {
    qApp->removeEventFilter(this);
    if (g_module == this)
        g_module = nullptr;
}

ShellModule *ShellModule::instance() {
    return g_module;
}

ShellWidget *ShellModule::shell() const {
    return m_shell;
}

// Created lazily by the first caller and owned by the module. Until it exists, eventFilter records
// no activity. The QPointer becomes null if the service is destroyed, and the next call then
// creates a new one.
SystemNotificationService *ShellModule::notices() {
    if (!m_notices)
        m_notices = new SystemNotificationService(m_client->api(), NotificationCenter::instance(),
                                                  services().clock, this);
    return m_notices;
}

QWidget *ShellModule::makePlaceholder(Router *router) {
    return wired(makePageNotFound(), router);
}

void ShellModule::registerRoutes() {
    Router *router = m_router;
    // One shared factory for every non-redirect spec; redirect specs get no factory.
    const Router::Factory placeholder = [router](const RouteMatch &) { return makePlaceholder(router); };
    for (const RouteSpec &spec : routeTree()) {
        Router::Route route;
        route.pattern = spec.pattern;
        route.authGuard = spec.authGuard;
        route.loginGuard = spec.loginGuard;
        route.fullWindow = spec.fullWindow;
        route.data = spec.data;
        route.redirectTo = spec.redirectTo;
        if (spec.redirectTo.isEmpty())
            route.factory = placeholder;
        // "/dashboard" replaces the core's welcome page; a route another module already
        // registered keeps its view.
        if (spec.pattern == DASHBOARD_ROUTES::DASHBOARD)
            router->setRoute(route);
        else if (!router->hasRoute(spec.pattern))
            router->addRoute(route);
    }
    // Set after the loop with setRoute, so these two real views overwrite whatever the loop
    // registered for their patterns.
    router->setRoute(shellRoute(DASHBOARD_ROUTES::SUPPORT::HELP_CENTER,
                                [router](const RouteMatch &) { return wired(new HelpCenterView, router); }));
    router->setRoute(shellRoute(DASHBOARD_ROUTES::SUPPORT::CONTACT, [router](const RouteMatch &) {
        return wired(new ContactSupportView, router);
    }));
}

QWidget *ShellModule::frame(QWidget *view, const RouteMatch &match, QWidget *current) {
    // Paths outside the dashboard, and signed-out users, get the bare view; for example, a login
    // page is returned as is.
    if (!match.path.startsWith(DASHBOARD_ROUTES::DASHBOARD) || !m_auth->isAuthenticated())
        return view;
    auto *shell = qobject_cast<ShellWidget *>(current);
    if (!shell || shell != m_shell || m_restartPending) {
        m_restartPending = false;
        // Applied before the shell is built, so the new shell lays itself out at the stored scale.
        applyStoredFontSize();
        shell = new ShellWidget(this);
        m_shell = shell;
    }
    shell->setView(view, match.path);
    // The platform operator works in the companies settings, not on a pharmacy's dashboard.
    if (m_auth->isRootAdmin() &&
        (match.path == DASHBOARD_ROUTES::DASHBOARD || match.path == DASHBOARD_ROUTES::OVERVIEW::ROOT)) {
        // Queued so the redirect runs after this call has returned the framed view, not in the
        // middle of the current navigation.
        QMetaObject::invokeMethod(
            m_router, [router = m_router] { router->navigate(DASHBOARD_ROUTES::SETTINGS::SHOPS); },
            Qt::QueuedConnection);
    }
    return shell;
}

void ShellModule::restartInterface() {
    // The flag forces frame() to build a new shell even though the current widget is still this
    // module's shell.
    m_restartPending = true;
    QMetaObject::invokeMethod(
        m_router,
        [router = m_router] {
            const QString path = router->currentPath();
            // An empty current path falls back to the root route.
            router->navigate(path.isEmpty() ? QStringLiteral("/") : path);
        },
        Qt::QueuedConnection);
}

bool ShellModule::eventFilter(QObject *, QEvent *event) {
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::KeyPress:
        if (m_notices)
            m_notices->recordActivity();
        break;
    default:
        break;
    }
    // Returning false lets every event continue to its target; the filter only observes input.
    return false;
}

} // namespace velmo::core
