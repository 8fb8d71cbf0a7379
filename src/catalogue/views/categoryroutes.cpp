/*
 * Registers the category pages on the router. The section root redirects to the list, and the
 * list, create, view and edit paths each sit behind the auth and login guards and carry a
 * permission list in the route data. Each factory builds a fresh CategoryService and makes it the
 * view's QObject child. It also connects the view's navigation signals to the router.
 */
#include "catalogue/views/categoryroutes.h"

#include "catalogue/categoryservice.h"
#include "catalogue/views/categoryformview.h"
#include "catalogue/views/categorylistview.h"
#include "core/appservices.h"
#include "core/views/router.h"

namespace velmo::catalogue {

namespace {

// Forwards a view's navigateRequested to Router::navigate. It works for any view type that
// declares that signal.
template <typename View>
View *wire(View *view, core::Router *router) {
    QObject::connect(view, &View::navigateRequested, router, &core::Router::navigate);
    return view;
}

// Every category route turns on both guards and stores its permission list under "permission" for
// the router to check.
core::Router::Route route(const char *pattern, const QStringList &permissions,
                          core::Router::Factory factory) {
    core::Router::Route r;
    r.pattern = QString::fromLatin1(pattern);
    r.authGuard = true;
    r.loginGuard = true;
    r.data.insert(QStringLiteral("permission"), permissions);
    r.factory = std::move(factory);
    return r;
}

} // namespace

void registerCategoryRoutes(core::Router &router) {
    core::Router *r = &router;
    // Either permission opens the list and view pages. Create and edit need manage_categories.
    const QStringList view{QStringLiteral("view_categories"), QStringLiteral("manage_categories")};
    const QStringList manage{QStringLiteral("manage_categories")};

    core::Router::Route home;
    home.pattern = QStringLiteral("/dashboard/categories");
    home.redirectTo = QStringLiteral("/dashboard/categories/all");
    router.setRoute(home);

    router.setRoute(route("/dashboard/categories/all", view, [r](const core::RouteMatch &) -> QWidget * {
        // The service lives as long as the view that uses it.
        auto *service = new CategoryService(core::services().api, core::services().auth);
        auto *list = new CategoryListView(service, core::services().auth);
        // The service is parented after the view exists, so it is deleted together with the list.
        service->setParent(list);
        return wire(list, r);
    }));
    auto form = [r](CategoryFormView::Mode mode) {
        // A new closure per mode: the three form routes differ only in the Mode they pass and the
        // permission list they sit behind.
        return [r, mode](const core::RouteMatch &match) -> QWidget * {
            auto *service = new CategoryService(core::services().api, core::services().auth);
            auto *view = new CategoryFormView(mode, match.params.value(QStringLiteral("id")), service);
            service->setParent(view);
            // Only the form views have backRequested; the list view is wired for navigation alone.
            QObject::connect(view, &CategoryFormView::backRequested, r, &core::Router::back);
            return wire(view, r);
        };
    };
    router.setRoute(
        route("/dashboard/categories/add-new-category", manage, form(CategoryFormView::Mode::Create)));
    router.setRoute(route("/dashboard/categories/view/:id", view, form(CategoryFormView::Mode::View)));
    router.setRoute(route("/dashboard/categories/edit/:id", manage, form(CategoryFormView::Mode::Edit)));
}

} // namespace velmo::catalogue
