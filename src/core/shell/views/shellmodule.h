#pragma once

#include "core/views/router.h"

#include <QObject>
#include <QPointer>

namespace velmo::core {

class AuthService;
class ClientApp;
class LayoutStateService;
class ShellWidget;
class SystemNotificationService;

// Registers the route tree and frames every /dashboard view in the shell. One per client; owned
// by the client's router.
class ShellModule : public QObject {
    Q_OBJECT
public:
    ShellModule(ClientApp *client, Router *router);
    ~ShellModule() override;

    static ShellModule *instance();

    Router *router() const { return m_router; }
    AuthService *auth() const { return m_auth; }
    LayoutStateService *layout() const { return m_layout; }
    // Created with the first header; tracks inactivity from then on.
    SystemNotificationService *notices();
    ShellWidget *shell() const;

    // Tears the shell down and opens the current path again, so every view reloads with the
    // working context just chosen in the header.
    void restartInterface();

    bool scrollHintDismissed() const { return m_scrollHintDismissed; }
    void dismissScrollHint() { m_scrollHintDismissed = true; }

    // The placeholder answering a route until its module registers the real view.
    static QWidget *makePlaceholder(Router *router);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void registerRoutes();
    QWidget *frame(QWidget *view, const RouteMatch &match, QWidget *current);

    ClientApp *m_client;
    Router *m_router;
    AuthService *m_auth;
    LayoutStateService *m_layout;
    QPointer<SystemNotificationService> m_notices;
    QPointer<ShellWidget> m_shell;
    bool m_restartPending = false;
    bool m_scrollHintDismissed = false;
};

// The module's registrar: core::ClientApp::addRegistrar(&core::registerShell).
void registerShell(Router &router);

// A route for a view under the shell, with the guards and data the route tree gives its pattern
// (authentication, working context, the product editors' roles). Modules register their views
// with router.setRoute(shellRoute(pattern, factory)).
Router::Route shellRoute(const QString &pattern, Router::Factory factory);

} // namespace velmo::core
