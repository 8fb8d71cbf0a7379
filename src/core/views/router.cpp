/*
 * Maps paths to view factories and decides which view is shown. navigate normalises the path and
 * asks the current LeaveGuard before calling proceed. proceed swaps in a page remembered from
 * before sign-in, splits off the query, finds the route, follows redirects, applies the login and
 * auth guards, context validation and the permission and role checks, then activate builds the
 * view, records history and hands it to the ViewHost. The constructor ties session signals to this
 * flow: contextValidated resumes m_pendingPath, while sessionEnding and loginRequired keep unsaved
 * work and send the user to the login view.
 */
#include "core/views/router.h"

#include "core/session/authservice.h"
#include "core/session/sessioncontextservice.h"
#include "core/views/workkeeper.h"

#include <QLoggingCategory>
#include <QUrl>
#include <QUrlQuery>

#include <memory>
#include <utility>

Q_LOGGING_CATEGORY(lcRouter, "velmo.router")

namespace velmo::core {

namespace {
Router *g_router = nullptr;
}

Router::Router(AuthService *auth, SessionContextService *context, QObject *parent)
    : QObject(parent)
    , m_auth(auth)
    , m_context(context) {
    // The pending path is copied and cleared before proceed runs, so a proceed that has to wait
    // again can park a new path without it being wiped. An incomplete context drops the waiting
    // route.
    connect(m_context, &SessionContextService::contextValidated, this, [this](bool complete) {
        const QString pending = m_pendingPath;
        m_pendingPath.clear();
        if (complete && !pending.isEmpty())
            proceed(pending, true);
    });
    // State of one session ending, shared by the two signals that make it up.
    struct Ending {
        bool expired = false; // the server refused the session; the login view says so
        // Both signals call keepWork; this flag makes keepForLater run at most once per ending.
        bool kept = false;
    };
    auto ending = std::make_shared<Ending>();
    auto keepWork = [this, ending] {
        auto *guard = dynamic_cast<LeaveGuard *>(m_currentView.data());
        auto *keeper = dynamic_cast<WorkKeeper *>(m_currentView.data());
        // Only a view that is both a LeaveGuard and a WorkKeeper, and that reports unsaved
        // changes, is kept.
        if (!ending->kept && guard && keeper && guard->hasUnsavedChanges()) {
            ending->kept = true;
            keeper->keepForLater();
        }
    };
    // The session ends (the user's logout, or the server refused it): the work is kept while the
    // user and company are still known, so a draft or a kept bill lands under the right name.
    connect(m_auth, &AuthService::sessionEnding, this, [ending, keepWork](bool refused) {
        ending->expired = refused;
        keepWork();
    });
    connect(m_auth, &AuthService::loginRequired, this, [this, ending, keepWork] {
        m_pendingPath.clear();
        // Reads and resets the flag at once, so a later plain loginRequired does not show the
        // session-ended reason again.
        const bool expired = std::exchange(ending->expired, false);
        // A failed sign-in stays on the login view with its message.
        if (m_currentPath != QLatin1String("/auth/login")) {
            // Nobody can be asked to save: the session is gone. What can be kept is kept instead.
            keepWork();
            proceed(expired ? QStringLiteral("/auth/login?reason=session-ended")
                            : QStringLiteral("/auth/login"),
                    true);
        }
        // Reset here so the next session ending can keep work again.
        ending->kept = false;
    });
}

Router *Router::instance() {
    return g_router;
}

void Router::setInstance(Router *router) {
    g_router = router;
}

void Router::addRoute(const Route &route) {
    m_routes.append(route);
}

// Replaces in place when the pattern already exists; otherwise the route goes just before "**".
// Example: [/a, **] plus /b gives [/a, /b, **].
void Router::setRoute(const Route &route) {
    for (Route &existing : m_routes) {
        if (existing.pattern == route.pattern) {
            existing = route;
            return;
        }
    }
    // Keep the catch-all last.
    for (int i = 0; i < m_routes.size(); ++i) {
        if (m_routes.at(i).pattern == QLatin1String("**")) {
            m_routes.insert(i, route);
            return;
        }
    }
    m_routes.append(route);
}

bool Router::hasRoute(const QString &pattern) const {
    for (const Route &route : m_routes) {
        if (route.pattern == pattern)
            return true;
    }
    return false;
}

// Segments are compared one to one after empty ones are dropped, so "/a//b/" matches "/a/b".
// ":name" segments capture: "/dashboard/products/edit/:id" against ".../edit/42" gives {id: "42"}.
// params is written only on a match; "**" leaves it untouched.
bool Router::matchPattern(const QString &pattern, const QString &path, QMap<QString, QString> *params) {
    if (pattern == QLatin1String("**"))
        return true;
    const QStringList wanted = pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList given = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (wanted.size() != given.size())
        return false;
    QMap<QString, QString> found;
    for (int i = 0; i < wanted.size(); ++i) {
        if (wanted.at(i).startsWith(QLatin1Char(':')))
            found.insert(wanted.at(i).mid(1), given.at(i));
        else if (wanted.at(i) != given.at(i))
            return false;
    }
    if (params)
        *params = found;
    return true;
}

// The first ordinary route in list order wins; "**" is remembered wherever it sits and is returned
// only when nothing else matches.
const Router::Route *Router::find(const QString &path, QMap<QString, QString> *params) const {
    const Route *fallback = nullptr;
    for (const Route &route : m_routes) {
        if (route.pattern == QLatin1String("**")) {
            fallback = &route;
            continue;
        }
        if (matchPattern(route.pattern, path, params))
            return &route;
    }
    return fallback;
}

// The whole string is matched as a path, so the returned query is always empty.
std::optional<RouteMatch> Router::match(const QString &path) const {
    QMap<QString, QString> params;
    const Route *route = find(path, &params);
    if (!route)
        return std::nullopt;
    return RouteMatch{path, route->pattern, params, {}, route->data};
}

void Router::navigate(const QString &rawPath) {
    // The query stays with the path (views read it from RouteMatch::query, and back restores it).
    QString path = rawPath;
    // Examples: "" becomes "/", "?tab=2" becomes "/?tab=2", "pos" becomes "/pos".
    if (path.isEmpty() || path.startsWith(QLatin1Char('?')))
        path.prepend(QLatin1Char('/'));
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));

    if (auto *guard = dynamic_cast<LeaveGuard *>(m_currentView.data()); guard && guard->hasUnsavedChanges()) {
        // The QPointer drops the answer if the router is gone by the time the user decides;
        // choosing to stay does nothing.
        QPointer<Router> self(this);
        guard->confirmLeave([self, path](bool leave) {
            if (self && leave)
                self->proceed(path, true);
        });
        return;
    }
    proceed(path, true);
}

// The current entry is dropped and the previous one taken out, because activate pushes it again.
// Example: [/a, /b, /c] becomes [/a], and navigating to /b makes it [/a, /b].
void Router::back() {
    if (m_history.size() < 2)
        return;
    m_history.removeLast();
    const QString previous = m_history.takeLast();
    navigate(previous);
}

void Router::proceed(const QString &asked, bool pushHistory) {
    QString target = asked;
    // Leaving the sign-in view signed in: the page asked for before (a start route such as
    // `--route /pos`, or a guarded link) comes instead of the landing page.
    if (!m_afterSignIn.isEmpty() && m_auth->isAuthenticated() &&
        m_currentPath.startsWith(QLatin1String("/auth/login")) && !target.startsWith(QLatin1String("/auth/")))
        target = std::exchange(m_afterSignIn, {});
    // "/pos?tab=2" gives path "/pos" and query {tab: "2"}; with a repeated key, the last value
    // wins in the map.
    const QString path = target.section(QLatin1Char('?'), 0, 0);
    QMap<QString, QString> query;
    if (target.contains(QLatin1Char('?'))) {
        const QUrlQuery pairs(target.section(QLatin1Char('?'), 1));
        for (const auto &[key, value] : pairs.queryItems(QUrl::FullyDecoded))
            query.insert(key, value);
    }
    QMap<QString, QString> params;
    const Route *route = find(path, &params);
    if (!route) {
        qCWarning(lcRouter) << "no route for" << path;
        return;
    }
    // The redirect target goes through the full check again, guards included, with the same
    // history setting.
    if (!route->redirectTo.isEmpty()) {
        proceed(route->redirectTo, pushHistory);
        return;
    }
    const RouteMatch match{path, route->pattern, params, query, route->data};

    // The full target, query included, is remembered for either guard while signed out.
    if ((route->loginGuard || route->authGuard) && !m_auth->isAuthenticated())
        m_afterSignIn = target;
    if (route->loginGuard && !m_auth->isAuthenticated()) {
        m_auth->redirectToLogin();
        return;
    }
    if (route->authGuard) {
        if (!m_auth->isAuthenticated()) {
            proceed(QStringLiteral("/auth/login"), true);
            return;
        }
        if (!m_auth->isRootAdmin()) {
            // Root admins skip this check. No value means a dialog is asking, so the target is
            // parked; false drops the navigation; true lets it go on.
            const std::optional<bool> ready = m_context->validateSessionContext();
            if (!ready.has_value()) {
                // The route waits while the working-context dialog is open.
                m_pendingPath = target;
                return;
            }
            if (!*ready)
                return;
        }
    }
    const QVariant permission = route->data.value(QStringLiteral("permission"));
    // Admins, owners and root admins skip the permission check; a single key or a list both work
    // through toStringList.
    if (permission.isValid() && !(m_auth->isRootAdmin() || m_auth->isAdmin() || m_auth->isOwner())) {
        const QStringList keys = permission.toStringList();
        if (!m_auth->hasAnyPermission(keys)) {
            proceed(QStringLiteral("/unauthorized"), pushHistory);
            return;
        }
    }
    // Role limits apply to every user, admins included, and compare against the user's role_slug.
    const QVariant roles = route->data.value(QStringLiteral("roles"));
    if (roles.isValid()) {
        const QString roleSlug = m_auth->getUser().value(QLatin1String("role_slug")).toString();
        if (!roles.toStringList().contains(roleSlug)) {
            proceed(QStringLiteral("/unauthorized"), pushHistory);
            return;
        }
    }
    activate(*route, match, pushHistory);
}

void Router::activate(const Route &route, const RouteMatch &match, bool pushHistory) {
    // With no factory or a null view, nothing changes: the current path, history and view stay as
    // they were.
    QWidget *view = route.factory ? route.factory(match) : nullptr;
    if (!view)
        return;
    m_currentPath = match.path;
    QString entry = match.path;
    if (!match.query.isEmpty()) {
        QUrlQuery pairs;
        for (auto it = match.query.cbegin(); it != match.query.cend(); ++it)
            pairs.addQueryItem(it.key(), QString::fromUtf8(QUrl::toPercentEncoding(it.value())));
        entry += QLatin1Char('?') + pairs.toString(QUrl::FullyEncoded);
    }
    // A repeat of the last entry is not pushed again, and the history keeps at most the 50 newest
    // entries.
    if (pushHistory && (m_history.isEmpty() || m_history.constLast() != entry))
        m_history.append(entry);
    if (m_history.size() > 50)
        m_history.removeFirst();
    // The old view is deleted only after the host shows the new one, and never when the factory
    // returned the same widget.
    QWidget *old = m_currentView;
    m_currentView = view;
    if (m_host)
        m_host->showView(view, match, route.fullWindow);
    if (old && old != view)
        old->deleteLater();
    Q_EMIT navigated(match.path);
}

} // namespace velmo::core
