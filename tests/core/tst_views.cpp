// Proves the sign-in views and the router from the keyboard: a failed sign-in stays on the login
// view with the server's message, a 401 anywhere shows the login view, unknown routes show the
// "Page Not Found" view, a route's query reaches its view (also on the way back), and the context
// dialog confirms a single chain by itself.

#include "core/api/apiclient.h"
#include "core/session/authservice.h"
#include "core/session/secretstore.h"
#include "core/views/clientapp.h"
#include "core/views/companycounterdialog.h"
#include "core/views/forgotpasswordview.h"
#include "core/views/mainwindow.h"
#include "core/views/router.h"
#include "recordinghttpserver.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo::core;
using velmo::test::RecordingHttpServer;

// Each test builds its own Fixture, so server routes, stored secrets and state files never carry
// over from one test to the next.
class TestViews : public QObject {
    Q_OBJECT

    struct Fixture {
        // Members are destroyed in reverse order, so app, declared last, is gone before the secret
        // store, server and directory it was handed.
        QTemporaryDir dir;
        RecordingHttpServer server;
        MemorySecretStore secrets;
        std::unique_ptr<ClientApp> app;

        // The server listens first so that its address is known before it goes into the options.
        // The app talks only to that server, stores secrets in memory and writes its state and
        // cache under the temporary directory.
        Fixture() {
            server.listen();
            ClientApp::Options options;
            options.environment.apiUrl = server.apiUrl();
            options.secrets = &secrets;
            options.storageFile = dir.filePath(QStringLiteral("state.ini"));
            options.cacheDirectory = dir.path();
            app = std::make_unique<ClientApp>(options);
            // The keyboard-driven tests need a focused window; if activation fails the run only
            // warns.
            app->window()->show();
            app->window()->activateWindow();
            if (!QTest::qWaitForWindowActive(app->window()))
                qWarning("window not active");
        }
        // The router's current view, which is null until start has routed somewhere.
        QWidget *view() const { return app->router()->currentView(); }
    };

private Q_SLOTS:
    // Without a stored token, start routes to the login view.
    void signedOutStartsAtLogin() {
        Fixture f;
        f.app->start();
        QTRY_COMPARE(f.app->router()->currentPath(), QStringLiteral("/auth/login"));
        QCOMPARE(f.view()->objectName(), QStringLiteral("app-login"));
        // A working route asked for while signed out leads to the login view.
        f.app->router()->navigate(QStringLiteral("/dashboard"));
        QCOMPARE(f.app->router()->currentPath(), QStringLiteral("/auth/login"));
    }

    void unknownRouteShowsPageNotFound_data() {
        QTest::addColumn<QString>("route");
        QTest::newRow("reports") << "/reports/anything";
        QTest::newRow("deep") << "/dashboard/no/such/view";
    }

    // The view appears only after start has routed, so the check polls until one exists.
    void unknownRouteShowsPageNotFound() {
        QFETCH(QString, route);
        Fixture f;
        f.app->start(route);
        QTRY_VERIFY(f.view());
        QCOMPARE(f.view()->objectName(), QStringLiteral("app-page-not-found"));
    }

    // ":id" captures a path segment into params, while the query is split off, percent-decoded and
    // kept apart from currentPath. %26 becomes "&" only after the split, so "a%20b%26c" yields the
    // single value "a b&c".
    void queryTravelsWithTheRouteAndComesBack() {
        Fixture f;
        QList<RouteMatch> seen;
        Router *router = f.app->router();
        router->setRoute({QStringLiteral("/probe/item/:id"), [&seen](const RouteMatch &m) -> QWidget * {
                              seen.append(m);
                              return new QLabel(QStringLiteral("probe"));
                          }});
        router->setRoute({QStringLiteral("/probe/other"), [](const RouteMatch &) -> QWidget * {
                              return new QLabel(QStringLiteral("other"));
                          }});
        router->navigate(QStringLiteral("/probe/item/7?action=edit&note=a%20b%26c"));
        QCOMPARE(seen.size(), 1);
        QCOMPARE(router->currentPath(), QStringLiteral("/probe/item/7"));
        QCOMPARE(seen.last().params.value(QStringLiteral("id")), QStringLiteral("7"));
        QCOMPARE(seen.last().query.value(QStringLiteral("action")), QStringLiteral("edit"));
        QCOMPARE(seen.last().query.value(QStringLiteral("note")), QStringLiteral("a b&c"));

        router->navigate(QStringLiteral("/probe/other"));
        // back() calls the view factory again (seen grows to 2) with the same query it was first
        // given.
        router->back();
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.last().query.value(QStringLiteral("action")), QStringLiteral("edit"));
        QCOMPARE(seen.last().query.value(QStringLiteral("note")), QStringLiteral("a b&c"));

        // Without a query the match carries none.
        router->navigate(QStringLiteral("/probe/item/8"));
        QVERIFY(seen.last().query.isEmpty());
    }

    // Return in the user field only moves focus to the password field, and Return there submits
    // the form. The server's 401 message must appear in loginError, on the same view object, after
    // exactly one request.
    void failedSignInStaysWithMessage() {
        Fixture f;
        f.server.on("POST", QStringLiteral("/auth/login"),
                    RecordingHttpServer::json(
                        401, {{QStringLiteral("success"), false},
                              {QStringLiteral("message"), QStringLiteral("Invalid login credentials")}}));
        f.app->start();
        QTRY_VERIFY(f.view());
        QWidget *login = f.view();
        auto *user = login->findChild<QLineEdit *>(QStringLiteral("login_value"));
        auto *password = login->findChild<QLineEdit *>(QStringLiteral("password"));
        QTest::keyClicks(user, QStringLiteral("cashier"));
        QTest::keyClick(user, Qt::Key_Return);
        QVERIFY(password->hasFocus());
        QTest::keyClicks(password, QStringLiteral("wrong"));
        QTest::keyClick(password, Qt::Key_Return);
        auto *error = login->findChild<QLabel *>(QStringLiteral("loginError"));
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("Invalid login credentials"));
        QCOMPARE(f.view(), login); // the same view, not a fresh one
        QCOMPARE(f.server.requests().size(), 1);
    }

    // Return on an empty form should send nothing. The 30 ms wait gives any stray request time to
    // reach the server before the count is checked.
    void emptyFormSendsNothing() {
        Fixture f;
        f.app->start();
        QTRY_VERIFY(f.view());
        auto *password = f.view()->findChild<QLineEdit *>(QStringLiteral("password"));
        QTest::keyClick(password, Qt::Key_Return);
        QTest::qWait(30);
        QCOMPARE(f.server.requests().size(), 0);
    }

    // The login response carries company_id 4, and each later list has exactly one entry (company
    // 4, branch 5, counter 9), so the chain needs no choice from the user.
    void signInRunsTheContextChainToTheDashboard() {
        Fixture f;
        f.server.on(
            "POST", QStringLiteral("/auth/login"),
            RecordingHttpServer::envelope(QJsonObject{
                {QStringLiteral("token"), QStringLiteral("tok")},
                {QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), 1},
                                                     {QStringLiteral("role_slug"), QStringLiteral("staff")},
                                                     {QStringLiteral("company_id"), 4}}}}));
        f.server.on("GET", QStringLiteral("/companies"),
                    RecordingHttpServer::envelope(QJsonArray{QJsonObject{
                        {QStringLiteral("id"), 4}, {QStringLiteral("name"), QStringLiteral("Retail")}}}));
        f.server.on("GET", QStringLiteral("/branches"),
                    RecordingHttpServer::envelope(
                        QJsonArray{QJsonObject{{QStringLiteral("id"), 5},
                                               {QStringLiteral("company_id"), 4},
                                               {QStringLiteral("name"), QStringLiteral("Main")}}}));
        f.server.on("GET", QStringLiteral("/counters/company/4"),
                    RecordingHttpServer::envelope(QJsonArray{QJsonObject{
                        {QStringLiteral("id"), 9}, {QStringLiteral("name"), QStringLiteral("Counter 1")}}}));
        f.app->start();
        QTRY_VERIFY(f.view());
        QTest::keyClicks(f.view()->findChild<QLineEdit *>(QStringLiteral("login_value")),
                         QStringLiteral("cashier"));
        auto *password = f.view()->findChild<QLineEdit *>(QStringLiteral("password"));
        QTest::keyClicks(password, QStringLiteral("pw"));
        QTest::keyClick(password, Qt::Key_Return);
        // The longer timeout covers the login request plus the three list requests that follow it.
        QTRY_COMPARE_WITH_TIMEOUT(f.app->router()->currentPath(), QStringLiteral("/dashboard"), 5000);
        QCOMPARE(f.app->auth()->getCounterId(), 9);
    }

    // A stored token and preset company, branch and counter ids let start go straight to
    // /dashboard without signing in.
    void unauthorizedAnywhereShowsLogin() {
        Fixture f;
        f.secrets.write(QStringLiteral("token"), QStringLiteral("old"));
        f.app->auth()->setCompanyId(4);
        f.app->auth()->setBranchId(5);
        f.app->auth()->setCounterId(9);
        f.server.on("GET", QStringLiteral("/products"),
                    RecordingHttpServer::json(
                        401, {{QStringLiteral("message"), QStringLiteral("Unauthenticated.")}}));
        // Logout also answers 401. The test expects the logout call to be made once anyway, with
        // the session cleared and the login view shown.
        f.server.on("POST", QStringLiteral("/auth/logout"), RecordingHttpServer::json(401, {}));
        f.app->start();
        QTRY_COMPARE(f.app->router()->currentPath(), QStringLiteral("/dashboard"));
        f.app->api()->get(QStringLiteral("/products"), QUrlQuery(), f.view());
        QTRY_COMPARE(f.app->router()->currentPath(), QStringLiteral("/auth/login"));
        QCOMPARE(f.server.requestsTo(QStringLiteral("/auth/logout")).size(), 1);
        QVERIFY(!f.app->auth()->isAuthenticated());
    }

    void forgotPasswordValidation_data() {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("expected");
        // The rows expect an empty number to be reported as missing, a number starting with 5 or
        // having nine digits to be reported as invalid, and 9876543210 to pass with an empty
        // message.
        QTest::newRow("empty") << ""
                               << "Phone number is required.";
        QTest::newRow("starts with 5") << "5123456789"
                                       << "Please enter a valid 10-digit Indian phone number.";
        QTest::newRow("nine digits") << "987654321"
                                     << "Please enter a valid 10-digit Indian phone number.";
        QTest::newRow("valid") << "9876543210"
                               << "";
    }

    void forgotPasswordValidation() {
        QFETCH(QString, phone);
        QFETCH(QString, expected);
        QCOMPARE(ForgotPasswordView::validatePhone(phone), expected);
        // OTP and password checks do not depend on the row; they run in every row: a non-digit
        // breaks the OTP, six digits pass, and five characters are too short for a password.
        QCOMPARE(ForgotPasswordView::validateOtp(QStringLiteral("12a456")),
                 QStringLiteral("Please enter a 6-digit numeric OTP."));
        QCOMPARE(ForgotPasswordView::validateOtp(QStringLiteral("123456")), QString());
        QCOMPARE(ForgotPasswordView::validateNewPassword(QStringLiteral("12345")),
                 QStringLiteral("Password must be at least 6 characters long."));
    }
};

// Unlike the other test files, this one shows widgets, so it needs a full GUI application.
QTEST_MAIN(TestViews)
#include "tst_views.moc"
