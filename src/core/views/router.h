#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <functional>

namespace velmo::core {

class AuthService;
class SessionContextService;

struct RouteMatch {
    QString path;                  // the path asked for
    QString pattern;               // the route that answered it
    QMap<QString, QString> params; // ":id" values
    QMap<QString, QString> query;  // "?key=value" pairs, decoded
    QVariantMap data;              // the route's data
};

// Where the router puts views: the shell for /dashboard views, the whole window for the sign-in
// views and the counter.
class ViewHost {
public:
    virtual ~ViewHost() = default;
    virtual void showView(QWidget *view, const RouteMatch &match, bool fullWindow) = 0;
};

// A view with unsaved work implements this; the router asks before leaving it.
class LeaveGuard {
public:
    virtual ~LeaveGuard() = default;
    virtual bool hasUnsavedChanges() const = 0;
    // Ask the user; call `decided(true)` to leave, `decided(false)` to stay.
    virtual void confirmLeave(std::function<void(bool)> decided) = 0;
    // Closing the window asks the platform's leave question; by default the same as leaving.
    virtual void confirmClose(std::function<void(bool)> decided) { confirmLeave(std::move(decided)); }
};

class Router : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<QWidget *(const RouteMatch &)>;

    struct Route {
        QString pattern; // "/dashboard/products/edit/:id"; "**" answers anything
        Factory factory;
        bool fullWindow = false; // sign-in views and the counter use the whole window
        bool authGuard = false;  // signed in and a complete working context
        bool loginGuard = false; // signed in
        QVariantMap data;        // "permission" (key or list), "roles" (list)
        QString redirectTo;      // a route that only forwards
    };

    Router(AuthService *auth, SessionContextService *context, QObject *parent = nullptr);

    static Router *instance();
    static void setInstance(Router *router);

    void setHost(ViewHost *host) { m_host = host; }
    void addRoute(const Route &route);
    // Replaces a route with the same pattern (later issues register real views over placeholders).
    void setRoute(const Route &route);
    bool hasRoute(const QString &pattern) const;

    void navigate(const QString &path);
    void back();
    QString currentPath() const { return m_currentPath; }
    QWidget *currentView() const { return m_currentView; }
    std::optional<RouteMatch> match(const QString &path) const;

    static bool matchPattern(const QString &pattern, const QString &path, QMap<QString, QString> *params);

Q_SIGNALS:
    void navigated(const QString &path);

private:
    void proceed(const QString &target, bool pushHistory);
    void activate(const Route &route, const RouteMatch &match, bool pushHistory);
    const Route *find(const QString &path, QMap<QString, QString> *params) const;

    AuthService *m_auth;
    SessionContextService *m_context;
    ViewHost *m_host = nullptr;
    QVector<Route> m_routes;
    QString m_currentPath;
    QPointer<QWidget> m_currentView;
    QStringList m_history;
    QString m_pendingPath; // waiting for the working-context dialog
    QString m_afterSignIn; // a page asked for while signed out, opened once the user signs in
};

} // namespace velmo::core
