// Proves the sign-in views and the router from the keyboard: a failed sign-in stays on the login
// view with the server's message, a 401 anywhere shows the login view, unknown routes show the
// "Page Not Found" view, a route's query reaches its view (also on the way back), the context
// dialog confirms a single chain by itself, keeps its choices on Escape and always offers Logout,
// and "Create Account" leads to a page that exists.

#include "core/api/apiclient.h"
#include "core/session/authservice.h"
#include "core/session/secretstore.h"
#include "core/views/clientapp.h"
#include "core/views/companycounterdialog.h"
#include "core/views/forgotpasswordview.h"
#include "core/views/mainwindow.h"
#include "core/views/router.h"
#include "core/views/updateprompt.h"
#include "recordinghttpserver.h"
#include "uidriver.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo::core;
using velmo::test::RecordingHttpServer;

namespace {
// A view holding work, like an open bill: it answers the leave question as the test says.
class WorkView : public QLabel, public LeaveGuard {
public:
    // The two flags fix the view's answers for one test row: unsaved is what it reports as open
    // work, and leave is the answer it gives whenever it is asked to let go.
    WorkView(bool unsaved, bool leave)
        : QLabel(QStringLiteral("work"))
        , m_unsaved(unsaved)
        , m_leave(leave) {}
    bool hasUnsavedChanges() const override { return m_unsaved; }
    // The answer is given at once, inside the call, so the test can check the count and the update
    // prompt's decision right after a single key press, with no further waiting.
    void confirmLeave(std::function<void(bool)> decided) override {
        ++asked;
        decided(m_leave);
    }
    // Counts the leave questions. readyUpdateNeverEndsOpenWork compares it with the row's expected
    // count, which is 0 when nothing is open or when Escape is pressed.
    int asked = 0;

private:
    bool m_unsaved;
    bool m_leave;
};
} // namespace

// Every test builds its own Fixture, so the server's answers, the stored token and the state file
// of one test never reach another.
class TestViews : public QObject {
    Q_OBJECT

    struct Fixture {
        // The members are destroyed in reverse order, so the app goes first, while the secret
        // store, the server and the directory it uses still exist.
        QTemporaryDir dir;
        RecordingHttpServer server;
        MemorySecretStore secrets;
        std::unique_ptr<ClientApp> app;

        // The server listens before the options are filled, because its address becomes the app's
        // API URL. The window is shown and activated so that key clicks reach the focused widget.
        // If activation times out, only a warning is printed and the test goes on.
        Fixture() {
            server.listen();
            ClientApp::Options options;
            options.environment.apiUrl = server.apiUrl();
            options.secrets = &secrets;
            options.storageFile = dir.filePath(QStringLiteral("state.ini"));
            options.cacheDirectory = dir.path();
            app = std::make_unique<ClientApp>(options);
            app->window()->show();
            app->window()->activateWindow();
            if (!QTest::qWaitForWindowActive(app->window()))
                qWarning("window not active");
        }
        // Returns the router's current view. This can be null until start() or navigate() has
        // built one, which is why the tests wait with QTRY_VERIFY(f.view()) before using it.
        QWidget *view() const { return app->router()->currentView(); }
    };

    // Presses Tab, as a person would, until the widget named `name` (or showing `text`) has focus.
    static QWidget *tabTo(const QString &name, const QString &text = {}) {
        // Checks the focus before each Tab, for at most 20 presses. An empty name or text is not
        // compared. The function gives up, returning null, when nothing has the focus or when the
        // 20 presses pass with no match. For example, tabTo(QString(), "Create Account") stops on
        // the widget whose text property reads exactly that.
        for (int i = 0; i < 20; ++i) {
            QWidget *focus = QApplication::focusWidget();
            if (focus && ((!name.isEmpty() && focus->objectName() == name) ||
                          (!text.isEmpty() && focus->property("text").toString() == text)))
                return focus;
            if (!focus)
                return nullptr;
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        return nullptr;
    }

private Q_SLOTS:
    // No token is written to the secret store, so start() finds no session and settles on the
    // login route.
    void signedOutStartsAtLogin() {
        Fixture f;
        f.app->start();
        QTRY_COMPARE(f.app->router()->currentPath(), QStringLiteral("/auth/login"));
        QCOMPARE(f.view()->objectName(), QStringLiteral("app-login"));
        // A working route asked for while signed out leads to the login view.
        f.app->router()->navigate(QStringLiteral("/dashboard"));
        // This is compared with no retry, so the redirect must already have happened by the time
        // navigate returns.
        QCOMPARE(f.app->router()->currentPath(), QStringLiteral("/auth/login"));
    }

    // Both rows miss every route: one under an unknown prefix, one below a known one.
    void unknownRouteShowsPageNotFound_data() {
        QTest::addColumn<QString>("route");
        QTest::newRow("reports") << "/reports/anything";
        QTest::newRow("deep") << "/dashboard/no/such/view";
    }

    // The route is handed to start() as a first route would be. The view is awaited because start
    // may build it only later.
    void unknownRouteShowsPageNotFound() {
        QFETCH(QString, route);
        Fixture f;
        f.app->start(route);
        QTRY_VERIFY(f.view());
        QCOMPARE(f.view()->objectName(), QStringLiteral("app-page-not-found"));
    }

    // The probe routes are added to a router that has not been started. Each navigate builds a
    // view through the factories directly.
    void queryTravelsWithTheRouteAndComesBack() {
        Fixture f;
        QList<RouteMatch> seen;
        Router *router = f.app->router();
        // Records every match it is called with, so the size of seen tells how many times the item
        // view was built.
        router->setRoute({QStringLiteral("/probe/item/:id"), [&seen](const RouteMatch &m) -> QWidget * {
                              seen.append(m);
                              return new QLabel(QStringLiteral("probe"));
                          }});
        router->setRoute({QStringLiteral("/probe/other"), [](const RouteMatch &) -> QWidget * {
                              return new QLabel(QStringLiteral("other"));
                          }});
        // The encoded %26 stays inside the note's value instead of splitting the pair, so note
        // decodes to "a b&c". The current path carries no query.
        router->navigate(QStringLiteral("/probe/item/7?action=edit&note=a%20b%26c"));
        QCOMPARE(seen.size(), 1);
        // Only the path part is reported as the current path; the query travels in the match.
        QCOMPARE(router->currentPath(), QStringLiteral("/probe/item/7"));
        QCOMPARE(seen.last().params.value(QStringLiteral("id")), QStringLiteral("7"));
        QCOMPARE(seen.last().query.value(QStringLiteral("action")), QStringLiteral("edit"));
        QCOMPARE(seen.last().query.value(QStringLiteral("note")), QStringLiteral("a b&c"));

        router->navigate(QStringLiteral("/probe/other"));
        // Going back builds the item view again, so seen grows to 2. The compares below show that
        // the query comes back with it.
        router->back();
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.last().query.value(QStringLiteral("action")), QStringLiteral("edit"));
        QCOMPARE(seen.last().query.value(QStringLiteral("note")), QStringLiteral("a b&c"));

        // Without a query the match carries none.
        router->navigate(QStringLiteral("/probe/item/8"));
        // The second item route has no query, so this match must not carry the earlier one.
        QVERIFY(seen.last().query.isEmpty());
    }

    // The server refuses the sign-in with a 401 and a message of its own. The test checks that the
    // text is shown exactly as sent.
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
        // Return in the user field only moves on to the password field; a request is sent only
        // after Return in the password field.
        QTest::keyClick(user, Qt::Key_Return);
        QVERIFY(password->hasFocus());
        QTest::keyClicks(password, QStringLiteral("wrong"));
        QTest::keyClick(password, Qt::Key_Return);
        auto *error = login->findChild<QLabel *>(QStringLiteral("loginError"));
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("Invalid login credentials"));
        // The same widget pointer proves that the failure did not rebuild the login view.
        QCOMPARE(f.view(), login); // the same view, not a fresh one
        // Exactly one request reached the server: the sign-in itself, with nothing repeated after
        // the 401.
        QCOMPARE(f.server.requests().size(), 1);
    }

    // Return in an empty password field with an empty user field; after a short wait, no request
    // has been recorded.
    void emptyFormSendsNothing() {
        Fixture f;
        f.app->start();
        QTRY_VERIFY(f.view());
        auto *password = f.view()->findChild<QLineEdit *>(QStringLiteral("password"));
        QTest::keyClick(password, Qt::Key_Return);
        QTest::qWait(30);
        QCOMPARE(f.server.requests().size(), 0);
    }

    // Each list in the chain has exactly one entry: company 4, its branch 5 and counter 9. The
    // context dialog can therefore choose everything by itself and go on to the dashboard without
    // any key.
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
        QTRY_COMPARE_WITH_TIMEOUT(f.app->router()->currentPath(), QStringLiteral("/dashboard"), 5000);
        // The single counter offered, id 9, becomes the session's counter.
        QCOMPARE(f.app->auth()->getCounterId(), 9);
    }

    // The stored token makes start() treat the user as signed in, so the context dialog opens
    // without a sign-in. Two companies leave a choice to the user.
    void contextDialogKeepsChoicesAndOffersLogout() {
        Fixture f;
        f.secrets.write(QStringLiteral("token"), QStringLiteral("tok"));
        f.server.on(
            "GET", QStringLiteral("/companies"),
            RecordingHttpServer::envelope(QJsonArray{
                QJsonObject{{QStringLiteral("id"), 4}, {QStringLiteral("name"), QStringLiteral("Retail")}},
                QJsonObject{{QStringLiteral("id"), 6},
                            {QStringLiteral("name"), QStringLiteral("Wholesale")}}}));
        f.server.on("GET", QStringLiteral("/branches"),
                    RecordingHttpServer::envelope(
                        QJsonArray{QJsonObject{{QStringLiteral("id"), 5},
                                               {QStringLiteral("company_id"), 4},
                                               {QStringLiteral("name"), QStringLiteral("Main")}}}));
        // The branch has no counter yet.
        f.server.on("GET", QStringLiteral("/counters/company/4"),
                    RecordingHttpServer::envelope(QJsonArray{}));
        f.server.on("POST", QStringLiteral("/auth/logout"), RecordingHttpServer::envelope({}));
        f.app->start();
        QTRY_VERIFY(f.app->contextDialog() && f.app->contextDialog()->isVisible());
        QPointer<CompanyCounterDialog> dialog = f.app->contextDialog();
        // The company box is awaited until it holds three entries, two of them the companies, so
        // the list has finished loading.
        QTRY_VERIFY(dialog->findChild<QComboBox *>(QStringLiteral("companyBox"))->count() == 3);
        QTRY_VERIFY(QApplication::focusWidget());
        QWidget *company = tabTo(QStringLiteral("companyBox"));
        QVERIFY(company);
        // One Down from the first entry selects Retail, id 4. Its branch Main loads, and then the
        // empty counter list for company 4 gives noCounters.
        QTest::keyClick(company, Qt::Key_Down); // "Retail"
        QTRY_VERIFY(dialog->selector()->noCounters());
        bool told = false;
        // Any visible label saying "No counter found!" is enough; its widget name is not checked.
        for (QLabel *label : dialog->findChildren<QLabel *>())
            told =
                told || (label->isVisible() && label->text().contains(QStringLiteral("No counter found!")));
        QVERIFY(told);
        velmo::test::screenshot(dialog, QStringLiteral("context-dialog-no-counter.png"));

        // Escape neither closes the dialog nor forgets the company chosen.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // The short wait gives a close or a reset the chance to happen before the checks.
        QTest::qWait(30);
        // The app still holds the very same dialog, not a fresh one with empty choices.
        QCOMPARE(f.app->contextDialog(), dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->selector()->company().value(QStringLiteral("id")).toInt(), 4);

        // The way out is Logout.
        QWidget *logout = tabTo(QStringLiteral("contextLogout"));
        QVERIFY(logout);
        // Space activates the focused Logout button. The server answers the logout with an empty
        // envelope.
        QTest::keyClick(logout, Qt::Key_Space);
        QTRY_COMPARE(f.app->router()->currentPath(), QStringLiteral("/auth/login"));
        QVERIFY(!f.app->auth()->isAuthenticated());
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        // Exactly one logout request is sent, even though the dialog closes and the route changes
        // as well.
        QTRY_COMPARE(f.server.requestsTo(QStringLiteral("/auth/logout")).size(), 1);
    }

    // The link is found by its visible text, since it is matched through the text property, not by
    // an object name.
    void createAccountLeadsToAPageThatExists() {
        Fixture f;
        f.app->start();
        QTRY_COMPARE(f.app->router()->currentPath(), QStringLiteral("/auth/login"));
        QTRY_VERIFY(QApplication::focusWidget());
        QWidget *link = tabTo(QString(), QStringLiteral("Create Account"));
        QVERIFY(link);
        QTest::keyClick(link, Qt::Key_Space);
        // The route's view has the name of the not-available page, so the link leads to a real
        // view rather than Page Not Found.
        QTRY_COMPARE(f.view()->objectName(), QStringLiteral("app-signup-not-available"));
        bool said = false;
        for (QLabel *label : f.view()->findChildren<QLabel *>())
            said = said || label->text().contains(QStringLiteral("not available yet"));
        QVERIFY(said);
        velmo::test::screenshot(f.app->window(), QStringLiteral("signup-not-available.png"));
        // The way back is also reached by Tab alone, through a widget named backToSignIn.
        QWidget *back = tabTo(QStringLiteral("backToSignIn"));
        QVERIFY(back);
        QTest::keyClick(back, Qt::Key_Space);
        QTRY_COMPARE(f.app->router()->currentPath(), QStringLiteral("/auth/login"));
    }

    // Row columns: whether the view has open work, what it answers when asked, the key pressed on
    // the prompt, the expected "now" decision, and how many times it is asked to leave.
    void readyUpdateNeverEndsOpenWork_data() {
        QTest::addColumn<bool>("unsaved");
        QTest::addColumn<bool>("leave");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("now");
        QTest::addColumn<int>("asked");
        // Enter with nothing open installs now without asking. With open work, Enter asks once and
        // follows the answer. Escape asks nothing and leaves the install for closing time.
        QTest::newRow("nothing open, Enter: now") << false << false << int(Qt::Key_Return) << true << 0;
        QTest::newRow("open work kept: when closing") << true << false << int(Qt::Key_Return) << false << 1;
        QTest::newRow("open work let go: now") << true << true << int(Qt::Key_Return) << true << 1;
        QTest::newRow("Escape: when closing, nothing asked")
            << true << true << int(Qt::Key_Escape) << false << 0;
    }

    // In every row the work view survives and the route stays on /probe/work. Only the decision
    // and the count of questions change.
    void readyUpdateNeverEndsOpenWork() {
        QFETCH(bool, unsaved);
        QFETCH(bool, leave);
        QFETCH(int, key);
        QFETCH(bool, now);
        QFETCH(int, asked);
        Fixture f;
        QPointer<WorkView> work;
        f.app->router()->setRoute(
            {QStringLiteral("/probe/work"), [&work, unsaved, leave](const RouteMatch &) -> QWidget * {
                 // Kept in a QPointer so that the later QVERIFY(work) would catch the view being
                 // deleted by the prompt.
                 work = new WorkView(unsaved, leave);
                 return work;
             }});
        f.app->router()->navigate(QStringLiteral("/probe/work"));
        QVERIFY(work);
        std::optional<bool> decided;
        // The callback stores the decision in an optional, which stays empty until the prompt is
        // answered.
        askToInstallUpdate(f.app->window(), QStringLiteral("2.6.0"), [&decided](bool n) { decided = n; });
        QMessageBox *box = nullptr;
        // The prompt is found as a child of the main window by its object name, and awaited until
        // it is visible.
        QTRY_VERIFY((box = f.app->window()->findChild<QMessageBox *>(QStringLiteral("updateReadyBox"))) &&
                    box->isVisible());
        QVERIFY(box->text().contains(QStringLiteral("2.6.0")));
        velmo::test::screenshot(box, QStringLiteral("update-ready.png"));
        // Keys go to the focused widget, so the focus is awaited inside the message box before any
        // key is pressed.
        QTRY_VERIFY(QApplication::focusWidget() && box->isAncestorOf(QApplication::focusWidget()));
        // Opening the prompt alone decides nothing.
        QCOMPARE(decided, std::nullopt);
        // The key is stored as an int in the row data and cast back to Qt::Key for the click.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QTRY_VERIFY(decided.has_value());
        QCOMPARE(*decided, now);
        QVERIFY(work);
        QCOMPARE(work->asked, asked);
        QCOMPARE(f.app->router()->currentPath(), QStringLiteral("/probe/work")); // the work is still there
    }

    // A stored token and a full company, branch and counter let start() go straight to /dashboard
    // with no context dialog.
    void unauthorizedAnywhereShowsLogin() {
        Fixture f;
        f.secrets.write(QStringLiteral("token"), QStringLiteral("old"));
        f.app->auth()->setCompanyId(4);
        f.app->auth()->setBranchId(5);
        f.app->auth()->setCounterId(9);
        f.server.on("GET", QStringLiteral("/products"),
                    RecordingHttpServer::json(
                        401, {{QStringLiteral("message"), QStringLiteral("Unauthenticated.")}}));
        // The logout call is refused as well, yet the client still ends up signed out.
        f.server.on("POST", QStringLiteral("/auth/logout"), RecordingHttpServer::json(401, {}));
        f.app->start();
        QTRY_COMPARE(f.app->router()->currentPath(), QStringLiteral("/dashboard"));
        // The view is passed as the owner of the request, the way a screen would make the call.
        f.app->api()->get(QStringLiteral("/products"), QUrlQuery(), f.view());
        // The 401 from /products, a route with no tie to sign-in, is enough to bring back the
        // login view.
        QTRY_COMPARE(f.app->router()->currentPath(), QStringLiteral("/auth/login"));
        QTRY_COMPARE(f.server.requestsTo(QStringLiteral("/auth/logout")).size(), 1);
        QVERIFY(!f.app->auth()->isAuthenticated());
    }

    // The phone must have 10 digits and must not start with 5. An empty string is the answer when
    // the value is accepted.
    void forgotPasswordValidation_data() {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << ""
                               << "Phone number is required.";
        QTest::newRow("starts with 5") << "5123456789"
                                       << "Please enter a valid 10-digit Indian phone number.";
        QTest::newRow("nine digits") << "987654321"
                                     << "Please enter a valid 10-digit Indian phone number.";
        QTest::newRow("valid") << "9876543210"
                               << "";
    }

    // The OTP and new-password checks do not depend on the row, so they are repeated with the same
    // values in every row.
    void forgotPasswordValidation() {
        QFETCH(QString, phone);
        QFETCH(QString, expected);
        QCOMPARE(ForgotPasswordView::validatePhone(phone), expected);
        QCOMPARE(ForgotPasswordView::validateOtp(QStringLiteral("12a456")),
                 QStringLiteral("Please enter a 6-digit numeric OTP."));
        QCOMPARE(ForgotPasswordView::validateOtp(QStringLiteral("123456")), QString());
        QCOMPARE(ForgotPasswordView::validateNewPassword(QStringLiteral("12345")),
                 QStringLiteral("Password must be at least 6 characters long."));
    }
};

QTEST_MAIN(TestViews)
#include "tst_views.moc"
