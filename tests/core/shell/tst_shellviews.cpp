// Proves the shell from the keyboard and the mouse: the guards per role, the sidebar for each
// company type, every entry opening its view (or "Page Not Found"), the shell keys with the
// dialog rules, the notification badge, the language and font-size choosers, the branch switch
// restarting the interface, the inactivity alert and the help views.

#include "core/i18n/languageservice.h"
#include "core/notificationcenter.h"
#include "core/session/authservice.h"
#include "core/session/localstorageservice.h"
#include "core/session/secretstore.h"
#include "core/shell/layoutstateservice.h"
#include "core/shell/shellhooks.h"
#include "core/shell/systemnotificationservice.h"
#include "core/shell/views/helpviews.h"
#include "core/shell/views/notificationsdropdown.h"
#include "core/shell/views/shellheader.h"
#include "core/shell/views/shellmodule.h"
#include "core/shell/views/shellwidget.h"
#include "core/shell/views/sidebar.h"
#include "core/views/clientapp.h"
#include "core/views/companycounterdialog.h"
#include "core/views/mainwindow.h"
#include "core/views/router.h"
#include "core/views/theme.h"
#include "mockclock.h"
#include "recordinghttpserver.h"
#include "wait.h"

#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace velmo::core;
using velmo::test::MockClock;
using velmo::test::RecordingHttpServer;

namespace {

// Builds the notification summary body. When `total` is above zero it adds one "stock_expiries"
// group of that count. With `total` at zero the groups array stays empty. The badge tests expect
// (false, 0) to show "1", (true, 120) to show "99+" and (true, 0) to show nothing, and the
// screenshot test expects (false, 7) to show "8".
QJsonObject summary(bool salesToday, qint64 total) {
    QJsonArray groups;
    if (total > 0)
        groups.append(QJsonObject{{QStringLiteral("label"), QStringLiteral("Batches expiring soon")},
                                  {QStringLiteral("count"), total},
                                  {QStringLiteral("urgency"), QStringLiteral("warning")},
                                  {QStringLiteral("route"), QStringLiteral("stock_expiries")}});
    return QJsonObject{{QStringLiteral("has_sales_today"), salesToday},
                       {QStringLiteral("total_count"), total},
                       {QStringLiteral("groups"), groups}};
}

// Describes the user the fixture signs in. By default this is an owner of a hybrid branch with no
// permission keys and no root flag.
struct User {
    QString role = QStringLiteral("owner");
    QStringList permissions;
    QString companyType = QStringLiteral("branch");
    QString mode = QStringLiteral("hybrid");
    // Adds is_root_admin to the user record only when it is true. The "root_admin" guard row sets
    // `role` instead, which goes out as role_slug.
    bool rootFlag = false;
};

} // namespace

// Each slot builds its own Fixture, so every test gets a fresh ClientApp, server and temporary
// storage. Process-wide singletons (LanguageService, ShellModule, the application font) carry
// over, so tests that change them put them back.
class TestShellViews : public QObject {
    Q_OBJECT

    struct Fixture {
        // Holds the state.ini storage file and the cache directory for one test. Members are
        // destroyed in reverse order, so `app` goes first while the secret store, clock and server
        // it was given still exist.
        QTemporaryDir dir;
        RecordingHttpServer server;
        MemorySecretStore secrets;
        MockClock clock;
        std::unique_ptr<ClientApp> app;

        // Registers canned answers on the recording server, builds a ClientApp that talks to it
        // and, when `signedIn` is true, writes a token and a user with company 4, branch 5 and
        // counter 9. It then shows the window. The default notices, summary(true, 0), give an
        // empty bell badge.
        explicit Fixture(const User &user = {}, bool signedIn = true,
                         const QJsonObject &notices = summary(true, 0)) {
            // All routes are registered before the ClientApp is built, so the first requests the
            // shell makes already find an answer.
            server.listen();
            server.on("GET", QStringLiteral("/system-notifications/summary"),
                      RecordingHttpServer::envelope(notices));
            // Header data lists two companies (branch 5 in company 4, branch 6 in company 7) and
            // three counter slots with a null in the middle. The counter menu test expects the
            // null to be dropped, leaving ids 9 and 10.
            server.on("GET", QStringLiteral("/pos/settings/header-data"),
                      RecordingHttpServer::envelope(QJsonObject{
                          {QStringLiteral("companies"),
                           QJsonArray{QJsonObject{{QStringLiteral("id"), 5},
                                                  {QStringLiteral("company_id"), 4},
                                                  {QStringLiteral("name"),
                                                   QStringLiteral("Kaveri Medicals - T. Nagar")}},
                                      QJsonObject{{QStringLiteral("id"), 6},
                                                  {QStringLiteral("company_id"), 7},
                                                  {QStringLiteral("name"),
                                                   QStringLiteral("Kaveri Medicals - Velachery")}}}},
                          {QStringLiteral("counters"),
                           QJsonArray{QJsonObject{{QStringLiteral("id"), 9},
                                                  {QStringLiteral("name"), QStringLiteral("Counter 1")}},
                                      QJsonValue(),
                                      QJsonObject{{QStringLiteral("id"), 10},
                                                  {QStringLiteral("name"), QStringLiteral("Counter 2")}}}}}));
            // Company 7 offers only counter 21. After a branch switch, counter 9 is therefore no
            // longer valid, and the branch test relies on this to bring up the working-context
            // dialog.
            server.on("GET", QStringLiteral("/pos/settings/counters/7"),
                      RecordingHttpServer::envelope(QJsonArray{QJsonObject{{QStringLiteral("id"), 21}}}));
            // Answered with an empty envelope so any sign-out request completes against the fake
            // server.
            server.on("POST", QStringLiteral("/auth/logout"), RecordingHttpServer::envelope(QJsonValue()));
            ClientApp::Options options;
            options.environment.apiUrl = server.apiUrl();
            // The footer test expects exactly this value after "Build Time: ".
            options.environment.buildTime = QStringLiteral("2026-12-15T10:00:00Z");
            // The secret store, storage file and clock all belong to this fixture. Stored settings
            // such as app_lang or app_font_size therefore never leak between tests, and the
            // inactivity test can move time by hand.
            options.secrets = &secrets;
            options.storageFile = dir.filePath(QStringLiteral("state.ini"));
            options.cacheDirectory = dir.path();
            options.clock = &clock;
            app = std::make_unique<ClientApp>(options);
            // Set on the process-wide language singleton each time. A language chosen in one test
            // stays chosen, which is why the language and screenshot tests switch back to English
            // before they end.
            LanguageService::instance()->setTableDirectory(QStringLiteral(VELMO_I18N_DIR));
            // A signed-out fixture writes no token and no user, so the guards send any dashboard
            // route to the login page.
            if (signedIn) {
                secrets.write(QStringLiteral("token"), QStringLiteral("tok"));
                QJsonObject record{
                    {QStringLiteral("id"), 3},
                    {QStringLiteral("name"), QStringLiteral("Ramesh Kumar")},
                    {QStringLiteral("permissions"), QJsonArray::fromStringList(user.permissions)}};
                // The flag is written only when it is true, so ordinary users carry no
                // is_root_admin key at all.
                if (user.rootFlag)
                    record.insert(QStringLiteral("is_root_admin"), true);
                record.insert(QStringLiteral("role_slug"), user.role);
                app->auth()->setUser(record);
                // Company 4, branch 5 and counter 9 match the first entries in the canned header
                // data. That match is why the header tooltips name those entries and why counter 9
                // starts checked in the counter menu.
                app->auth()->setCompanyId(4);
                app->auth()->setBranchId(5);
                app->auth()->setCounterId(9);
                // The branch type and operation mode come from User and decide which sidebar
                // sections and entries the shell builds.
                app->auth()->setBranch(
                    {{QStringLiteral("id"), 5},
                     {QStringLiteral("company_id"), 4},
                     {QStringLiteral("name"), QStringLiteral("Kaveri Medicals - T. Nagar")},
                     {QStringLiteral("type"), user.companyType},
                     {QStringLiteral("operation_mode"), user.mode}});
            }
            // A width of 1366 keeps the window above the 992-pixel point where the sidebar
            // collapses on its own.
            app->window()->resize(1366, 768);
            app->window()->show();
            app->window()->activateWindow();
            // Key clicks sent to an inactive window can go missing, so the constructor waits for
            // activation. It only warns on failure so the test itself reports what breaks.
            if (!QTest::qWaitForWindowActive(app->window()))
                qWarning("window not active");
        }

        Router *router() const { return app->router(); }
        QString path() const { return app->router()->currentPath(); }
        QWidget *view() const { return app->router()->currentView(); }
        // Returns null when no shell exists, for example when signed out or on a route outside the
        // dashboard.
        ShellWidget *shell() const {
            return ShellModule::instance() ? ShellModule::instance()->shell() : nullptr;
        }

        // Starts the app at `route` and waits up to five seconds for any current view. Guards may
        // redirect, so callers check the final path separately with QTRY_COMPARE.
        bool open(const QString &route) {
            app->start(route);
            return velmo::test::waitFor([this] { return view() != nullptr; }, 5000);
        }

        // Sends the key to `target` when one is given, otherwise to the main window. The dialog
        // tests pass the dialog so the key starts inside it.
        void key(int key, Qt::KeyboardModifiers modifiers, QWidget *target = nullptr) {
            QTest::keyClick(target ? target : app->window(), Qt::Key(key), modifiers);
        }
    };

private Q_SLOTS:
    // Runs once before any fixture. ApiResult is registered for use in queued signals and spies.
    // The shell registrar must be added before the first ClientApp is built, so every app includes
    // the shell module.
    void initTestCase() {
        qRegisterMetaType<ApiResult>();
        ClientApp::addRegistrar(&registerShell);
    }

    // The font size test changes the application font, and so does the screenshot test through
    // stored sizes.
    void cleanup() {
        // Each test starts at the default font size.
        theme::apply(*qApp, 1.0);
    }

    // Each row signs in as `role` with `permissions`, asks for `route` and expects to end at
    // `landing`. "/unauthorized" means the guard refused.
    void guards_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("landing");

        const QString pos = QStringLiteral("/pos");
        const QString productAdd = QStringLiteral("/dashboard/products/add-new-product");
        // Staff need the use_pos key for the counter, while admin and owner reach it without any
        // keys.
        QTest::newRow("staff with use_pos opens the counter")
            << "staff" << QStringList{"use_pos"} << pos << pos;
        QTest::newRow("staff without use_pos")
            << "staff" << QStringList{"view_inventory"} << pos << "/unauthorized";
        QTest::newRow("admin without keys opens the counter") << "admin" << QStringList{} << pos << pos;
        QTest::newRow("owner without keys opens the counter") << "owner" << QStringList{} << pos << pos;
        // Adding products depends on the role. super_admin may, but the root_admin role and staff
        // holding manage_products are both refused.
        QTest::newRow("super admin may add products")
            << "super_admin" << QStringList{} << productAdd << productAdd;
        QTest::newRow("root admin role may not add products")
            << "root_admin" << QStringList{} << productAdd << "/unauthorized";
        QTest::newRow("staff with manage_products may not add products")
            << "staff" << QStringList{"manage_products"} << productAdd << "/unauthorized";
        QTest::newRow("owner may correct a product")
            << "owner" << QStringList{} << "/dashboard/products/correction/12"
            << "/dashboard/products/correction/12";
        QTest::newRow("staff opens a working view") << "staff" << QStringList{} << "/dashboard/inventory/all"
                                                    << "/dashboard/inventory/all";
    }

    // Opens the row's route as the row's user and waits for the landing path. On a refusal it also
    // checks the title and first status line of the unauthorized view.
    void guards() {
        QFETCH(QString, role);
        QFETCH(QStringList, permissions);
        QFETCH(QString, route);
        QFETCH(QString, landing);
        User user;
        user.role = role;
        user.permissions = permissions;
        Fixture f(user);
        QVERIFY(f.open(route));
        // QTRY is used because the guard's redirect can land after the first view already exists.
        QTRY_COMPARE(f.path(), landing);
        if (landing == QLatin1String("/unauthorized")) {
            QCOMPARE(f.view()->objectName(), QStringLiteral("app-unauthorized"));
            QCOMPARE(f.view()->findChild<QLabel *>(QStringLiteral("pageTitle"))->text(),
                     QStringLiteral("Unauthorized"));
            QCOMPARE(f.view()->findChild<QLabel *>(QStringLiteral("statusLine0"))->text(),
                     QStringLiteral("You do not have permission to view this page."));
        }
    }

    // Without a token the dashboard route ends at the login page, which is drawn with no shell
    // around it.
    void signedOutGoesToLogin() {
        Fixture f({}, false);
        QVERIFY(f.open(QStringLiteral("/dashboard/inventory/all")));
        QTRY_COMPARE(f.path(), QStringLiteral("/auth/login"));
        QVERIFY(!f.shell());
    }

    // A user whose role is root_admin, opening "/", is taken to the branch settings instead of the
    // dashboard hub.
    void rootAdminWorksInTheCompanySettings() {
        User user;
        user.role = QStringLiteral("root_admin");
        Fixture f(user);
        QVERIFY(f.open(QStringLiteral("/")));
        QTRY_COMPARE(f.path(), QStringLiteral("/dashboard/settings/branches"));
    }

    // Staff reach the help center, then ask for the counter without use_pos. The refusal happens
    // at once, since 243 compares without waiting. The goBack button returns to the last allowed
    // path rather than to the refused one.
    void unauthorizedBackReturns() {
        User user;
        user.role = QStringLiteral("staff");
        Fixture f(user);
        QVERIFY(f.open(QStringLiteral("/dashboard/support-help/help-center")));
        QTRY_COMPARE(f.path(), QStringLiteral("/dashboard/support-help/help-center"));
        f.router()->navigate(QStringLiteral("/pos"));
        QCOMPARE(f.path(), QStringLiteral("/unauthorized"));
        QTest::mouseClick(f.view()->findChild<QPushButton *>(QStringLiteral("goBack")), Qt::LeftButton);
        QTRY_COMPARE(f.path(), QStringLiteral("/dashboard/support-help/help-center"));
    }

    // "/dashboard" redirects to the dashboard hub. The view is placed inside the shell's content
    // viewport, and the header loads branch and counter names from the header data.
    void shellFramesTheDashboard() {
        Fixture f;
        QVERIFY(f.open(QStringLiteral("/dashboard")));
        QTRY_COMPARE(f.path(), QStringLiteral("/dashboard/dashboard-hub"));
        QVERIFY(f.shell());
        QCOMPARE(f.view()->parentWidget()->objectName(), QStringLiteral("shellContentViewport"));
        auto *footer = f.shell()->findChild<QLabel *>(QStringLiteral("shellFooter"));
        QCOMPARE(footer->text(), QStringLiteral("Build Time: 2026-12-15T10:00:00Z"));
        auto *branch = f.shell()->findChild<QToolButton *>(QStringLiteral("headerBranch"));
        QTRY_COMPARE(branch->toolTip(), QStringLiteral("Branch: Kaveri Medicals - T. Nagar"));
        auto *counter = f.shell()->findChild<QToolButton *>(QStringLiteral("headerCounter"));
        QTRY_COMPARE(counter->toolTip(), QStringLiteral("Counter: Counter 1"));
        QVERIFY(counter->isVisible());
        // The header-data request carries the signed-in company id, 4, as its company_id query
        // item.
        QCOMPARE(f.server.requestsTo(QStringLiteral("/pos/settings/header-data"))
                     .first()
                     .query.queryItemValue(QStringLiteral("company_id")),
                 QStringLiteral("4"));
        // The same shell stays while views change.
        ShellWidget *shell = f.shell();
        f.router()->navigate(QStringLiteral("/dashboard/inventory/all"));
        // Navigating inside the dashboard keeps the same ShellWidget pointer, so the shell is not
        // rebuilt per view.
        QCOMPARE(f.shell(), shell);
        // A view no module has built yet answers with "Page Not Found" inside the shell.
        if (f.view()->objectName() == QLatin1String("app-page-not-found"))
            QCOMPARE(f.view()->parentWidget()->objectName(), QStringLiteral("shellContentViewport"));
        // An unknown dashboard path still renders inside the shell viewport.
        f.router()->navigate(QStringLiteral("/dashboard/no/such/view"));
        QCOMPARE(f.view()->objectName(), QStringLiteral("app-page-not-found"));
        QCOMPARE(f.view()->parentWidget()->objectName(), QStringLiteral("shellContentViewport"));
        // All sections start collapsed; one open at a time.
        Sidebar *sidebar = shell->sidebar();
        // -1 means no section is open.
        QCOMPARE(sidebar->openSection(), -1);
        // Opening section 2 closes section 1, so only 2 remains open.
        sidebar->clickSection(1);
        sidebar->clickSection(2);
        QCOMPARE(sidebar->openSection(), 2);
        // Clicking the open section again closes it, back to -1.
        sidebar->clickSection(2);
        QCOMPARE(sidebar->openSection(), -1);
    }

    // One hybrid shop-and-clinic branch and one wholesale branch, since the company type and mode
    // change the built menu.
    void everyEntryOpensAView_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("mode");
        QTest::newRow("shop and clinic") << "shop_and_clinic"
                                         << "hybrid";
        QTest::newRow("wholesale") << "wholesale"
                                   << "wholesale";
    }

    // Walks every leaf of the built menu. For each one it returns to the hub, opens the section,
    // expands the parent group if needed, clicks the leaf and expects its path with a visible
    // view. Leaf buttons are named "nav:" plus the path, and group buttons "nav:" plus the label.
    void everyEntryOpensAView() {
        QFETCH(QString, type);
        QFETCH(QString, mode);
        User user;
        user.companyType = type;
        user.mode = mode;
        Fixture f(user);
        QVERIFY(f.open(QStringLiteral("/dashboard")));
        QTRY_VERIFY(f.shell());
        const QVector<MenuSection> menu = f.shell()->sidebar()->builtMenu();
        int opened = 0;
        for (int s = 0; s < menu.size(); ++s) {
            for (const MenuEntry &entry : menu.at(s).entries) {
                const QVector<MenuEntry> targets =
                    entry.children.isEmpty() ? QVector<MenuEntry>{entry} : entry.children;
                for (const MenuEntry &target : targets) {
                    // Starting every click from the hub gives each entry the same starting state,
                    // whatever the previous view changed.
                    f.router()->navigate(QStringLiteral("/dashboard/dashboard-hub"));
                    QTRY_VERIFY(f.shell() && f.shell()->isVisible());
                    Sidebar *sidebar = f.shell()->sidebar();
                    // clickSection toggles, so it is called only when the section is not already
                    // open. A second click would close it.
                    if (sidebar->openSection() != s)
                        sidebar->clickSection(s);
                    if (!entry.children.isEmpty()) {
                        auto *group = sidebar->findChild<NavButton *>(QStringLiteral("nav:") + entry.label);
                        QVERIFY(group);
                        // The group button also toggles, so it is clicked only while the child is
                        // still hidden.
                        if (!sidebar->findChild<NavButton *>(QStringLiteral("nav:") + target.path)
                                 ->isVisible())
                            QTest::mouseClick(group, Qt::LeftButton);
                    }
                    auto *button = sidebar->findChild<NavButton *>(QStringLiteral("nav:") + target.path);
                    QVERIFY2(button && button->isVisible(), qPrintable(target.path));
                    QTest::mouseClick(button, Qt::LeftButton);
                    QTRY_COMPARE(f.path(), target.path);
                    QVERIFY(f.view());
                    QVERIFY2(f.view()->isVisible(), qPrintable(target.path));
                    ++opened;
                }
            }
        }
        // Every leaf must have been clicked. The wholesale menu is expected to open one fewer than
        // menuEntryCount reports.
        QCOMPARE(opened, menuEntryCount(menu) - (type == QLatin1String("wholesale") ? 1 : 0));
    }

    // For a wholesale branch, Alt+Shift+T goes to stock transfers.
    void sharedShortcutOpensStockTransfers() {
        User user;
        user.companyType = QStringLiteral("wholesale");
        user.mode = QStringLiteral("wholesale");
        Fixture f(user);
        QVERIFY(f.open(QStringLiteral("/dashboard")));
        QTRY_VERIFY(f.shell());
        f.key(Qt::Key_T, Qt::AltModifier | Qt::ShiftModifier);
        QTRY_COMPARE(f.path(), QStringLiteral("/dashboard/inventory/stock-transfer"));
    }

    // The first row holds other keys but not manage_expenses, so Alt+X must leave the path at the
    // hub.
    void altXNeedsManageExpenses_data() {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QString>("landing");
        QTest::newRow("without manage_expenses")
            << QStringList{"manage_cash", "use_pos"} << "/dashboard/dashboard-hub";
        QTest::newRow("with manage_expenses")
            << QStringList{"manage_expenses"} << "/dashboard/finance/expenses";
    }

    // A staff user gets an Expenses sidebar entry exactly when manage_expenses is held, and Alt+X
    // follows the same rule.
    void altXNeedsManageExpenses() {
        QFETCH(QStringList, permissions);
        QFETCH(QString, landing);
        User user;
        user.role = QStringLiteral("staff");
        user.permissions = permissions;
        Fixture f(user);
        QVERIFY(f.open(QStringLiteral("/dashboard")));
        QTRY_VERIFY(f.shell());
        QStringList labels;
        for (const MenuSection &section : f.shell()->sidebar()->builtMenu()) {
            for (const MenuEntry &entry : section.entries)
                labels << entry.label;
        }
        QCOMPARE(labels.contains(QStringLiteral("Expenses")),
                 permissions.contains(QStringLiteral("manage_expenses")));
        f.key(Qt::Key_X, Qt::AltModifier);
        // A short wait gives a navigation that must not happen the chance to show up, because QTRY
        // cannot prove that nothing changes.
        QTest::qWait(50);
        QCOMPARE(f.path(), landing);
    }

    // Drives the layout keys. F2 and Alt+H toggle the pinned header and store "0" or "1". Alt+M
    // collapses the sidebar, and Alt+digit expands it and opens a section. An open dialog blocks
    // every shell key, and a narrow window collapses the sidebar.
    void shellKeysAndDialogs() {
        Fixture f;
        QVERIFY(f.open(QStringLiteral("/dashboard")));
        QTRY_VERIFY(f.shell());
        LayoutStateService *layout = ShellModule::instance()->layout();
        LocalStorageService *storage = f.app->storage();

        f.key(Qt::Key_F2, Qt::NoModifier);
        QVERIFY(!layout->headerPinned());
        QVERIFY(!f.shell()->header()->isVisible());
        QCOMPARE(storage->getText(QStringLiteral("velmo_dashboard_header_pinned")), QStringLiteral("0"));
        auto *restore = f.shell()->findChild<QToolButton *>(QStringLiteral("shellRestoreHeader"));
        // While the header is hidden, the restore button is the only way back by mouse. Its
        // tooltip names both shortcuts.
        QVERIFY(restore->isVisible());
        QCOMPARE(restore->toolTip(), QStringLiteral("Shortcut: F2 / Alt+H"));
        f.key(Qt::Key_H, Qt::AltModifier);
        QVERIFY(f.shell()->header()->isVisible());
        QCOMPARE(storage->getText(QStringLiteral("velmo_dashboard_header_pinned")), QStringLiteral("1"));

        f.key(Qt::Key_M, Qt::AltModifier);
        QVERIFY(layout->sidebarCollapsed());
        // Alt+2 expands the sidebar and opens the second section.
        f.key(Qt::Key_2, Qt::AltModifier);
        QVERIFY(!layout->sidebarCollapsed());
        // Alt+2 opens section index 1, since sections are counted from zero.
        QCOMPARE(f.shell()->sidebar()->openSection(), 1);

        // With a dialog open none of the shell's keys acts: a view changed behind a dialog would
        // throw the dialog's work away.
        QDialog dialog(f.app->window());
        // open() shows the dialog without blocking, unlike exec(), so the test keeps sending keys
        // while it is up.
        dialog.open();
        QTRY_VERIFY(dialog.isVisible());
        f.key(Qt::Key_F2, Qt::NoModifier, &dialog);
        // F2 sent into the dialog must leave the header pinned.
        QVERIFY(layout->headerPinned());
        f.key(Qt::Key_N, Qt::AltModifier | Qt::ShiftModifier, &dialog);
        f.key(Qt::Key_X, Qt::AltModifier, &dialog);
        f.key(Qt::Key_1, Qt::AltModifier, &dialog);
        // Flushes any posted events the blocked shortcuts might have queued before the path and
        // section are checked.
        QCoreApplication::processEvents();
        QCOMPARE(f.path(), QStringLiteral("/dashboard/dashboard-hub"));
        QCOMPARE(f.shell()->sidebar()->openSection(), 1);
        QVERIFY(dialog.isVisible());
        dialog.reject();
        // The default owner fixture may open expenses, so once the dialog is gone the same Alt+X
        // navigates.
        f.key(Qt::Key_X, Qt::AltModifier);
        QTRY_COMPARE(f.path(), QStringLiteral("/dashboard/finance/expenses"));

        // Below 992 pixels the sidebar collapses and stays collapsed when widened.
        f.app->window()->resize(900, 700);
        QTRY_VERIFY(layout->sidebarCollapsed());
        f.app->window()->resize(1366, 768);
        // Gives the widening resize time to be handled before checking that the collapse was kept.
        QTest::qWait(30);
        QVERIFY(layout->sidebarCollapsed());
    }

    // The help center has three tabs and starts on FAQ. Alt+Right and Alt+Left cycle through them
    // and wrap at both ends: Right from 2 goes to 0, and Left from 0 goes to 2.
    void tabsAndScrolling() {
        Fixture f;
        QVERIFY(f.open(QStringLiteral("/dashboard/support-help")));
        QTRY_COMPARE(f.path(), QStringLiteral("/dashboard/support-help/help-center"));
        auto *tabs = f.view()->findChild<QTabWidget *>(QStringLiteral("helpTabs"));
        QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("FAQ"));
        QCOMPARE(tabs->count(), 3);
        f.key(Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(tabs->currentIndex(), 1);
        f.key(Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(tabs->currentIndex(), 2);
        f.key(Qt::Key_Right, Qt::AltModifier); // wraps
        QCOMPARE(tabs->currentIndex(), 0);
        f.key(Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(tabs->currentIndex(), 2);

        // A page taller than the window scrolls by 300 pixels.
        f.view()->setMinimumHeight(3000);
        QTRY_VERIFY(f.shell()->contentArea()->verticalScrollBar()->maximum() > 600);
        f.key(Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(f.shell()->contentArea()->verticalScrollBar()->value(), 300);
        f.key(Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(f.shell()->contentArea()->verticalScrollBar()->value(), 0);
    }

    // Rows give the summary inputs and the expected badge text. No sales today alone counts as one
    // notice, 120 pending is capped at "99+", and nothing pending shows an empty badge.
    void badge_data() {
        QTest::addColumn<bool>("salesToday");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("text");
        QTest::newRow("no sales today") << false << qint64(0) << "1";
        QTest::newRow("120 pending") << true << qint64(120) << "99+";
        QTest::newRow("nothing") << true << qint64(0) << "";
    }

    // Serves the row's summary, waits for the badge, then opens the dropdown by clicking the bell.
    // An empty badge shows the caught-up label. With pending items, clicking the stock_expiries
    // notice navigates to the expired stock view. The no-sales row opens the dropdown without
    // clicking any notice.
    void badge() {
        QFETCH(bool, salesToday);
        QFETCH(qint64, total);
        QFETCH(QString, text);
        Fixture f({}, true, summary(salesToday, total));
        QVERIFY(f.open(QStringLiteral("/dashboard")));
        QTRY_VERIFY(f.shell());
        auto *bell = f.shell()->findChild<NotificationsButton *>();
        QVERIFY(bell);
        QTRY_COMPARE(bell->badgeText(), text);
        QTest::mouseClick(bell, Qt::LeftButton);
        QTRY_VERIFY(bell->dropdown() && bell->dropdown()->isVisible());
        if (text.isEmpty()) {
            QCOMPARE(bell->dropdown()->findChild<QLabel *>(QStringLiteral("allCaughtUp"))->text(),
                     QStringLiteral("You're all caught up!"));
        } else if (total > 0) {
            auto *group = bell->dropdown()->findChild<QFrame *>(QStringLiteral("notice:stock_expiries"));
            QVERIFY(group);
            QTest::mouseClick(group, Qt::LeftButton);
            QTRY_COMPARE(f.path(), QStringLiteral("/dashboard/inventory/expired-stocks"));
        }
        // Hidden here so the popup does not outlive the fixture's window.
        bell->dropdown()->hide();
    }

    // After an hour on the mock clock, the inactivity check raises the badge to "1" and posts an
    // "Inactivity Alert" notice. A single key press clears the badge without signing the user out.
    void inactivityRaisesTheBadgeAndANotice() {
        Fixture f;
        QVERIFY(f.open(QStringLiteral("/dashboard")));
        QTRY_VERIFY(f.shell());
        auto *bell = f.shell()->findChild<NotificationsButton *>();
        QTRY_COMPARE(bell->badgeText(), QString());
        f.clock.advanceSecs(60 * 60);
        // Called directly instead of waiting for a timer, so the check runs against the advanced
        // clock straight away.
        ShellModule::instance()->notices()->checkInactivity();
        QCOMPARE(bell->badgeText(), QStringLiteral("1"));
        QCOMPARE(NotificationCenter::instance()->visible().last().title, QStringLiteral("Inactivity Alert"));
        // Any key press counts as activity.
        f.key(Qt::Key_Shift, Qt::NoModifier);
        QCOMPARE(bell->badgeText(), QString());
        QVERIFY(f.app->auth()->isAuthenticated());
    }

    // Opens an unknown dashboard path so the page-not-found title can be checked after the switch
    // as well. Choosing language:ta stores "ta" and retranslates the sidebar, the current view and
    // the header button without reopening anything.
    void languageSwitchRetranslatesAtOnce() {
        Fixture f;
        QVERIFY(f.open(QStringLiteral("/dashboard/no/such/view")));
        QTRY_VERIFY(f.shell());
        auto *entry = f.shell()->sidebar()->findChild<NavButton *>(
            QStringLiteral("nav:/dashboard/inventory/stock-transfer"));
        QCOMPARE(entry->text(), QStringLiteral("Stock Transfers"));
        auto *menu = f.shell()->findChild<QMenu *>(QStringLiteral("languageMenu"));
        QAction *tamil = menu->findChild<QAction *>(QStringLiteral("language:ta"));
        QVERIFY(tamil);
        tamil->trigger();
        QCOMPARE(f.app->storage()->getText(QStringLiteral("app_lang")), QStringLiteral("ta"));
        // The entry and later the menu are looked up again by object name rather than reusing the
        // earlier pointers.
        entry = f.shell()->sidebar()->findChild<NavButton *>(
            QStringLiteral("nav:/dashboard/inventory/stock-transfer"));
        QCOMPARE(entry->text(), QStringLiteral("இருப்பு இடமாற்றங்கள்"));
        QCOMPARE(f.view()->findChild<QLabel *>(QStringLiteral("pageTitle"))->text(),
                 QStringLiteral("பக்கம் கிடைக்கவில்லை"));
        QCOMPARE(f.shell()->findChild<QPushButton *>(QStringLiteral("headerPosBilling"))->text(),
                 QStringLiteral("POS பில்லிங்"));
        menu = f.shell()->findChild<QMenu *>(QStringLiteral("languageMenu"));
        QVERIFY(menu->findChild<QAction *>(QStringLiteral("language:ta"))->isChecked());
        // Switches back to English because LanguageService is shared with every later test.
        menu->findChild<QAction *>(QStringLiteral("language:en"))->trigger();
    }

    // The size stored before opening, "115", is applied as 1.15 times the base point size once the
    // header opens. Choosing the 150 action applies 1.5 times the base, stores "150" and reaches
    // the current view's font.
    void fontSizeAppliesEverywhereAndIsStored() {
        Fixture f;
        f.app->storage()->setText(QStringLiteral("app_font_size"), QStringLiteral("115"));
        QVERIFY(f.open(QStringLiteral("/dashboard")));
        QTRY_VERIFY(f.shell());
        // The stored size applies when the header opens.
        QCOMPARE(qApp->font().pointSizeF(), theme::BasePointSize * 1.15);
        auto *menu = f.shell()->findChild<QMenu *>(QStringLiteral("fontSizeMenu"));
        menu->findChild<QAction *>(QStringLiteral("fontSize:150"))->trigger();
        QCOMPARE(qApp->font().pointSizeF(), theme::BasePointSize * 1.5);
        QCOMPARE(f.app->storage()->getText(QStringLiteral("app_font_size")), QStringLiteral("150"));
        QCOMPARE(f.view()->font().pointSizeF(), theme::BasePointSize * 1.5);
    }

    // The branch menu holds a heading and the two header-data branches, so action 2 is branch 6 of
    // company 7. Switching fetches company 7's counters, clears counter 9 to 0 and shows the
    // context dialog. The test picks counter 21 itself and closes the dialog, after which a new
    // shell replaces the old one on the same path.
    void branchSwitchRestartsTheInterface() {
        Fixture f;
        QVERIFY(f.open(QStringLiteral("/dashboard/inventory/all")));
        QTRY_VERIFY(f.shell());
        ShellWidget *before = f.shell();
        // The QPointer goes null when the old view is deleted, which proves the restart destroyed
        // it.
        QPointer<QWidget> view = f.view();
        auto *menu = f.shell()->findChild<QMenu *>(QStringLiteral("branchMenu"));
        QTRY_COMPARE(menu->actions().size(), 3); // the heading and two branches
        menu->actions().at(2)->trigger();
        QTRY_COMPARE(f.server.requestsTo(QStringLiteral("/pos/settings/counters/7")).size(), 1);
        QCOMPARE(f.app->auth()->getCompanyId(), 7);
        QCOMPARE(f.app->auth()->getBranchId(), 6);
        // Counter 9 is not one of the new company's: the working-context dialog asks for one
        // before the interface comes back.
        QTRY_VERIFY(f.app->contextDialog());
        QCOMPARE(f.app->auth()->getCounterId(), 0);
        f.app->auth()->setCounterId(21);
        f.app->contextDialog()->reject();
        QTRY_VERIFY(f.shell() && f.shell() != before);
        QTRY_VERIFY(!view);
        QCOMPARE(f.path(), QStringLiteral("/dashboard/inventory/all"));
    }

    // The counter menu shows counter 9 checked at action 1. Triggering action 2 stores counter 10
    // and restarts the shell on the same path.
    void counterSwitchRestartsTheInterface() {
        Fixture f;
        QVERIFY(f.open(QStringLiteral("/dashboard/inventory/all")));
        QTRY_VERIFY(f.shell());
        ShellWidget *before = f.shell();
        auto *menu = f.shell()->findChild<QMenu *>(QStringLiteral("counterMenu"));
        QTRY_COMPARE(menu->actions().size(), 3); // the heading and two counters (the null dropped)
        QVERIFY(menu->actions().at(1)->isChecked());
        menu->actions().at(2)->trigger();
        QTRY_VERIFY(f.shell() && f.shell() != before);
        QCOMPARE(f.app->auth()->getCounterId(), 10);
        QCOMPARE(f.path(), QStringLiteral("/dashboard/inventory/all"));
    }

    // The fake sync source counts starts and cancels. Its cancel reports syncing as stopped, so
    // the bar can hide.
    void productSyncBar() {
        struct FakeSync : ProductSyncSource {
            using ProductSyncSource::ProductSyncSource;
            int started = 0;
            int cancelled = 0;
            void startAutoSync() override { ++started; }
            void cancel() override {
                ++cancelled;
                Q_EMIT syncingChanged(false);
            }
        };
        QPointer<FakeSync> sync;
        // The factory must be installed before the Fixture so the header builds the fake source.
        // It is cleared again at 595 so later tests get the default source.
        setProductSyncFactory([&sync](QObject *parent) {
            sync = new FakeSync(parent);
            return sync.data();
        });
        Fixture f;
        QVERIFY(f.open(QStringLiteral("/dashboard")));
        QTRY_VERIFY(f.shell());
        setProductSyncFactory({});
        QVERIFY(sync);
        QCOMPARE(sync->started, 1); // the header starts the automatic sync when it opens
        auto *bar = f.shell()->findChild<QFrame *>(QStringLiteral("syncBar"));
        // The bar stays hidden until the source reports that syncing has started.
        QVERIFY(!bar->isVisible());
        Q_EMIT sync->syncingChanged(true);
        Q_EMIT sync->progressChanged(40);
        QVERIFY(bar->isVisible());
        // The label combines the fixed text with the last progress value, here 40.
        QCOMPARE(bar->findChild<QLabel *>()->text(), QStringLiteral("Syncing Catalog... 40%"));
        QTest::mouseClick(bar->findChild<QPushButton *>(), Qt::LeftButton);
        QCOMPARE(sync->cancelled, 1);
        QVERIFY(!bar->isVisible());
    }

    // Checks the FAQ answers: hidden until the question is clicked, and Return on a focused
    // question also works. It then follows goToSupport to the contact form, where an empty form
    // shows an error and emits nothing. A filled form emits one mailto URL and sends nothing to
    // the server.
    void helpViews() {
        Fixture f;
        QVERIFY(f.open(QStringLiteral("/dashboard/support-help/help-center")));
        QTRY_COMPARE(f.view()->objectName(), QStringLiteral("app-help-center"));
        auto *answer = f.view()->findChild<QLabel *>(QStringLiteral("faqAnswer0"));
        QVERIFY(!answer->isVisible());
        QTest::mouseClick(f.view()->findChild<QFrame *>(QStringLiteral("faq0")), Qt::LeftButton);
        QVERIFY(answer->isVisible());
        QCOMPARE(answer->text(), QStringLiteral("Go to My Profile → Change Password."));
        auto *question = f.view()->findChild<QFrame *>(QStringLiteral("faq1"));
        question->setFocus();
        // The question frame needs focus so the Return key reaches it rather than the window.
        QTest::keyClick(question, Qt::Key_Return);
        QTest::mouseClick(f.view()->findChild<QPushButton *>(QStringLiteral("goToSupport")), Qt::LeftButton);
        QTRY_COMPARE(f.path(), QStringLiteral("/dashboard/support-help/contact-support"));

        auto *contact = qobject_cast<ContactSupportView *>(f.view());
        QVERIFY(contact);
        QSignalSpy mail(contact, &ContactSupportView::mailRequested);
        auto *send = contact->findChild<QPushButton *>(QStringLiteral("sendMessage"));
        QTest::mouseClick(send, Qt::LeftButton);
        QVERIFY(contact->findChild<QLabel *>(QStringLiteral("contactError"))->isVisible());
        QCOMPARE(mail.size(), 0);
        QTest::keyClicks(contact->findChild<QLineEdit *>(QStringLiteral("fullName")),
                         QStringLiteral("Priya"));
        QTest::keyClicks(contact->findChild<QLineEdit *>(QStringLiteral("email")),
                         QStringLiteral("priya@example.in"));
        QTest::keyClicks(contact->findChild<QLineEdit *>(QStringLiteral("subject")),
                         QStringLiteral("Printer"));
        QTest::keyClicks(contact->findChild<QPlainTextEdit *>(QStringLiteral("message")),
                         QStringLiteral("Bill cut off"));
        QTest::mouseClick(send, Qt::LeftButton);
        QCOMPARE(mail.size(), 1);
        // The form hands the message over as a mailto link through the mailRequested signal.
        QCOMPARE(mail.first().first().toUrl().scheme(), QStringLiteral("mailto"));
        // Nothing goes to the server.
        for (const auto &request : f.server.requests())
            QVERIFY(!request.path.contains(QLatin1String("support")));
    }

    // With VELMO_SHELL_SCREENSHOTS=<folder> set, renders the signed-in shell in English and Tamil
    // at 100 % and 150 % with the embedded fonts, for a person to look at.
    void screenshots_data() {
        // Two languages, two sizes and two routes make eight rows. Each row is named
        // language-size-last path segment, for example "en-100-help-center".
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("route");
        for (const char *language : {"en", "ta"}) {
            for (int size : {100, 150}) {
                for (const char *route :
                     {"/dashboard/support-help/help-center", "/dashboard/inventory/stock-transfer"}) {
                    const QString name = QStringLiteral("%1-%2-%3")
                                             .arg(QLatin1String(language))
                                             .arg(size)
                                             .arg(QString::fromLatin1(route).section(QLatin1Char('/'), -1));
                    QTest::newRow(qPrintable(name))
                        << QString::fromLatin1(language) << size << QString::fromLatin1(route);
                }
            }
        }
    }

    // Skips unless the environment variable names a folder. Otherwise it registers the Tamil and
    // icon fonts and stores the row's language and size before opening. It then saves the window
    // and the notifications dropdown as separate PNG files in that folder.
    void screenshots() {
        const QString folder = qEnvironmentVariable("VELMO_SHELL_SCREENSHOTS");
        if (folder.isEmpty())
            QSKIP("set VELMO_SHELL_SCREENSHOTS to a folder to render the shell");
        QFETCH(QString, language);
        QFETCH(int, size);
        QFETCH(QString, route);
        for (const char *font :
             {"NotoSansTamil-Regular.ttf", "NotoSansTamil-Bold.ttf", "MaterialIcons-Regular.ttf"})
            QFontDatabase::addApplicationFont(QStringLiteral(VELMO_ASSETS_DIR "/fonts/") +
                                              QLatin1String(font));
        // One pending item with no sales today gives the badge "8" checked at 696.
        Fixture f({}, true, summary(false, 7));
        f.app->storage()->setText(QStringLiteral("app_lang"), language);
        f.app->storage()->setText(QStringLiteral("app_font_size"), QString::number(size));
        LanguageService::instance()->setLanguage(language);
        // Resets to the base size so that only the stored size applied by the header decides the
        // scale.
        theme::apply(*qApp, 1.0);
        QVERIFY(f.open(route));
        QTRY_COMPARE(f.path(), route);
        QTRY_VERIFY(f.shell());
        // Opens section index 3 so an expanded section appears in the picture. The 300-millisecond
        // wait lets the layout settle before grabbing.
        f.shell()->sidebar()->clickSection(3);
        QTest::qWait(300);
        const QString file = QStringLiteral("%1/shell-%2-%3-%4.png")
                                 .arg(folder, language)
                                 .arg(size)
                                 .arg(route.section(QLatin1Char('/'), -1));
        QVERIFY(f.app->window()->grab().save(file));
        // The drop-downs, drawn on their own.
        auto *bell = f.shell()->findChild<NotificationsButton *>();
        QTRY_COMPARE(bell->badgeText(), QStringLiteral("8"));
        bell->openDropdown();
        QVERIFY(bell->dropdown()->grab().save(file.chopped(4) + QStringLiteral("-notifications.png")));
        bell->dropdown()->hide();
        // Back to English, since the language singleton outlives this fixture.
        LanguageService::instance()->setLanguage(QStringLiteral("en"));
    }

    // An unknown path outside the dashboard shows page-not-found with no shell around it. Its
    // linkPos button leads to the counter at /pos.
    void unknownPathsShowPageNotFound() {
        Fixture f;
        QVERIFY(f.open(QStringLiteral("/reports/anything")));
        QTRY_COMPARE(f.view()->objectName(), QStringLiteral("app-page-not-found"));
        QVERIFY(!f.shell()); // outside the dashboard: no shell around it
        QTest::mouseClick(f.view()->findChild<QPushButton *>(QStringLiteral("linkPos")), Qt::LeftButton);
        QTRY_COMPARE(f.path(), QStringLiteral("/pos"));
    }
};

// The moc output is included because the Q_OBJECT test class is declared in this source file.
QTEST_MAIN(TestShellViews)
#include "tst_shellviews.moc"
