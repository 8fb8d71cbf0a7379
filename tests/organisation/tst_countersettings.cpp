// A branch with no counter: the owner goes from the working-context dialog to the counter settings,
// adds the branch's first counter with the keyboard alone, and comes back to choose it; what the
// server stored is what the list shows. A cashier on the same branch is not offered the way in.

#include "../sales/posdemo.h"
#include "core/i18n/languageservice.h"
#include "core/session/authservice.h"
#include "core/session/secretstore.h"
#include "core/session/sessioncontextservice.h"
#include "core/shell/views/shellmodule.h"
#include "core/views/clientapp.h"
#include "core/views/companycounterdialog.h"
#include "core/views/mainwindow.h"
#include "core/views/router.h"
#include "core/views/theme.h"
#include "core/widgets/jsonrowmodel.h"
#include "core/widgets/views/basetable.h"
#include "core/widgets/views/dynamicformdialog.h"
#include "organisation/views/counterlistview.h"
#include "organisation/views/organisationmodule.h"
#include "uidriver.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo;
using test::resultOf;

namespace {

// The fixed clock passed to the demo shop at start, so its data does not depend on when the test
// runs.
const QDateTime kNow(QDate(2026, 12, 15), QTime(11, 0));

using test::focus;
using test::press;
using test::screenshot;
using test::screenshots;
using test::tabTo;

} // namespace

// Drives the real client window with keys only. It checks the client's state through auth and the
// router, and the server's state through the shop's own session.
class TestCounterSettings : public QObject {
    Q_OBJECT

    sales::counterdemo::DemoCounter m_shop; // the server, and an owner's session to look at what it stores
    // Holds the client's state file and cache for the whole case. cleanup deletes only the state
    // file.
    QTemporaryDir m_dir;
    // Keeps the session token in memory. cleanup removes it so each test signs in from scratch.
    core::MemorySecretStore m_secrets;
    // Recreated by startApp in each test and destroyed in cleanup.
    std::unique_ptr<core::ClientApp> m_app;
    // The shop's company id, read from the shop's own session. chooseCompanyAndBranch steers the
    // company box to it.
    qint64 m_company = 0;
    // Guarded pointer, so a dialog the app deletes reads as null instead of dangling.
    QPointer<core::CompanyCounterDialog> m_dialog;

    // Counters of the shop's company, as the server has them.
    QJsonArray storedCounters() {
        // Owns the request that resultOf waits on. It is destroyed when the call returns.
        QObject owner;
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("per_page"), QStringLiteral("100"));
        // Goes through the shop's session, not the app under test, so the check shows what the
        // server stored whatever the client displays. per_page 100 fetches the whole list in one
        // page.
        return resultOf(m_shop.api->get(QStringLiteral("/zunt/counters"), query, &owner)).list();
    }

    // Each test builds a fresh ClientApp against the demo server, with its own state file and
    // cache in the temporary directory.
    void startApp() {
        core::ClientApp::Options options;
        // Points the client at the same server the shop started.
        options.environment.apiUrl = m_shop.session.server().apiUrl().toString();
        options.secrets = &m_secrets;
        options.storageFile = m_dir.filePath(QStringLiteral("state.ini"));
        options.cacheDirectory = m_dir.path();
        m_app = std::make_unique<core::ClientApp>(options);
        // A 1366-pixel-wide window, the width the owner test's layout check relies on.
        m_app->window()->resize(1366, 768);
        m_app->window()->show();
        // Key presses go to the active window, so nothing is typed until it is active.
        QVERIFY(QTest::qWaitForWindowActive(m_app->window()));
        // Opens the sign-in view first, then waits until the router shows a view.
        m_app->start(QStringLiteral("/auth/login"));
        QTRY_VERIFY_WITH_TIMEOUT(m_app->router()->currentView(), 10000);
    }

    // Types the user's name and password into the sign-in view, then waits for the context dialog
    // and picks the shop's company and a branch (which has no counter) with the arrow keys.
    void signInToTheDialog(const QString &user, const QString &password) {
        // Cleared first, so a dialog left from an earlier sign-in is never reused.
        m_dialog = nullptr;
        // The sign-in view must have put focus on the login field before the user name is typed.
        QTRY_VERIFY_WITH_TIMEOUT(focus() && focus()->objectName() == QLatin1String("login_value"), 10000);
        QTest::keyClicks(focus(), user);
        press(Qt::Key_Tab);
        QTest::keyClicks(focus(), password);
        press(Qt::Key_Return);
        // The context dialog appears only after the sign-in succeeds. The longer wait covers the
        // server round trip.
        QTRY_VERIFY_WITH_TIMEOUT(m_app->contextDialog() && m_app->contextDialog()->isVisible(), 15000);
        m_dialog = m_app->contextDialog();
        chooseCompanyAndBranch();
        // The chosen branch must report no counters, which initTestCase arranged by deleting them
        // all.
        QTRY_VERIFY_WITH_TIMEOUT(m_dialog && m_dialog->selector()->noCounters(), 10000);
    }

    void chooseCompanyAndBranch() {
        // A local guarded copy, so the checks below fail cleanly if the dialog goes away
        // mid-choice.
        QPointer<core::CompanyCounterDialog> dialog = m_dialog;
        QVERIFY(dialog);
        // Waits until the companies have loaded and nothing is loading, then requires focus inside
        // the dialog before any key is pressed.
        QTRY_VERIFY_WITH_TIMEOUT(
            !dialog->selector()->companies().isEmpty() && !dialog->selector()->isLoading(), 10000);
        QTRY_VERIFY2(focus() && focus()->window() == dialog, qPrintable(QDebug::toString(focus())));
        // Steers by keys only when no company is preselected.
        if (dialog->selector()->company().isEmpty()) {
            QVERIFY(tabTo(QStringLiteral("companyBox")));
            const QJsonArray companies = dialog->selector()->companies();
            // Presses Down at most once per listed company and stops when the selection's id
            // equals m_company. The loop therefore cannot run past the list.
            for (int i = 0; i < companies.size(); ++i) {
                press(Qt::Key_Down);
                if (dialog->selector()->company().value(QStringLiteral("id")).toInteger() == m_company)
                    break;
            }
        }
        // Changing the company reloads the branches, so the branch is checked only once loading
        // ends.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->selector()->isLoading(), 10000);
        // When no branch is preselected, one Down picks the first branch in the box.
        if (dialog->selector()->branch().isEmpty()) {
            QVERIFY(tabTo(QStringLiteral("branchBox")));
            press(Qt::Key_Down);
        }
        // The choice counts as made only when a branch is set and its counters have finished
        // loading.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->selector()->branch().isEmpty() && !dialog->selector()->isLoading(),
                                 10000);
    }

private Q_SLOTS:
    void initTestCase() {
        // Registers ApiResult with the meta-type system before the shop or any app makes requests.
        qRegisterMetaType<core::ApiResult>();
        // Applies the client's theme and loads the bundled fonts before any window is built.
        core::theme::apply(*qApp);
        for (const char *font : {"NotoSansTamil-Regular.ttf", "NotoSansTamil-Bold.ttf"})
            QFontDatabase::addApplicationFont(QStringLiteral(":/assets/fonts/") + QString::fromLatin1(font));
        // start returns an error text, and an empty text means the server and the owner's session
        // are up.
        const QString error = m_shop.start(kNow, QStringLiteral("owner"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The company whose branches the dialog must reach.
        m_company = m_shop.auth->getCompanyId();
        // The company's counters go, so that its branches have none.
        for (const QJsonValue &counter : storedCounters()) {
            QObject owner;
            const core::ApiResult removed =
                resultOf(m_shop.api->del(QStringLiteral("/zunt/counters/%1")
                                             .arg(counter.toObject().value(QStringLiteral("id")).toInteger()),
                                         &owner));
            QVERIFY2(removed.success(), qPrintable(removed.failureText()));
        }
        // Confirms that no counters remain, so both tests begin on a branch without one.
        QCOMPARE(storedCounters().size(), 0);
        // Registrars are added once here, before any ClientApp exists. Each startApp then gets the
        // shell and the organisation module's routes.
        core::ClientApp::addRegistrar(&core::registerShell);
        core::ClientApp::addRegistrar(&organisation::registerOrganisationModule);
    }

    // Closes the app and removes its token and state file, so the next test's app starts at
    // sign-in without the previous session.
    void cleanup() {
        m_app.reset();
        m_secrets.remove(QStringLiteral("token"));
        QFile::remove(m_dir.filePath(QStringLiteral("state.ini")));
    }

    void cleanupTestCase() { m_shop.stop(); }

    // The cashier reaches the same no-counter dialog as the owner, but must not be given a way
    // into the counter settings.
    void cashierIsNotOfferedCounterSettings() {
        startApp();
        signInToTheDialog(QStringLiteral("cashier"), QStringLiteral("Cashier@123"));
        QPointer<core::CompanyCounterDialog> dialog = m_dialog;
        QVERIFY(dialog);
        // The button exists in the dialog. Only its visibility differs by role.
        auto *settings = dialog->findChild<QPushButton *>(QStringLiteral("counterSettings"));
        QVERIFY(settings);
        QVERIFY(!settings->isVisible());
        // Asked for directly, the counter settings are refused to him too.
        m_app->router()->navigate(QStringLiteral("/dashboard/settings/counters"));
        // The router must end on some other path once it refuses the cashier.
        QTRY_VERIFY(m_app->router()->currentPath() != QLatin1String("/dashboard/settings/counters"));
    }

    void ownerAddsTheFirstCounterAndChoosesIt() {
        startApp();
        signInToTheDialog(QStringLiteral("owner"), QStringLiteral("Owner@123"));
        QPointer<core::CompanyCounterDialog> dialog = m_dialog;
        QVERIFY(dialog);
        // The branch chosen in the dialog. The counter stored later must carry this id.
        const qint64 branch = dialog->selector()->branch().value(QStringLiteral("id")).toInteger();
        QVERIFY(branch > 0);
        auto *settings = dialog->findChild<QPushButton *>(QStringLiteral("counterSettings"));
        QTRY_VERIFY(settings && settings->isVisible());
        // Captures the dialog with the settings button shown. The name pattern's %1 is filled in
        // by the helper.
        screenshots([&] { return dialog.data(); }, QStringLiteral("context-no-counter-%1.png"));

        // Into the counter settings: the dialog goes and stays away.
        QVERIFY(tabTo(QStringLiteral("counterSettings")));
        // Space activates the focused push button.
        press(Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(m_app->router()->currentPath(),
                                  QStringLiteral("/dashboard/settings/counters"), 10000);
        // Once the dialog has hidden, waiting 200 ms and checking again catches a dialog that
        // reopens by itself.
        QTRY_VERIFY(!m_app->contextDialog() || !m_app->contextDialog()->isVisible());
        QTest::qWait(200);
        QVERIFY(!m_app->contextDialog() || !m_app->contextDialog()->isVisible());
        // Leaving for the settings keeps the chosen company and branch in the session, while the
        // counter stays 0 because none exists yet.
        QCOMPARE(m_app->auth()->getCompanyId(), m_company);
        QCOMPARE(m_app->auth()->getBranchId(), branch);
        QCOMPARE(m_app->auth()->getCounterId(), 0);
        auto *view = qobject_cast<organisation::CounterListView *>(m_app->router()->currentView());
        QVERIFY(view);
        // The whole page fits a 1366-pixel screen beside the sidebar.
        QVERIFY2(view->minimumSizeHint().width() <= view->width(),
                 qPrintable(QString::number(view->minimumSizeHint().width())));
        // The table is read later to see the new row and its text.
        widgets::BaseTable *table = view->table();
        QVERIFY(table);
        // The banner's chooseCounter button shows while the session has no counter, and the test
        // returns to the dialog through it.
        QTRY_VERIFY(view->findChild<QPushButton *>(QStringLiteral("chooseCounter"))->isVisible());

        // Alt+N, the two required fields, Ctrl+Enter.
        QTRY_VERIFY2(
            focus() && m_app->window()->isAncestorOf(focus()),
            qPrintable(QDebug::toString(focus()) + u' ' + QDebug::toString(QApplication::activeWindow())));
        // Alt+N needs focus inside the main window, which the check above waits for.
        press(Qt::Key_N, Qt::AltModifier);
        widgets::DynamicFormDialog *form = nullptr;
        // The form may be a child of the table or a separate top-level window. Either search sets
        // form as a side effect and stops at the first match.
        QTRY_VERIFY_WITH_TIMEOUT((form = table->findChild<widgets::DynamicFormDialog *>()) ||
                                     [&] {
                                         for (QWidget *w : QApplication::topLevelWidgets())
                                             if ((form = qobject_cast<widgets::DynamicFormDialog *>(w)) &&
                                                 w->isVisible())
                                                 return true;
                                         return false;
                                     }(),
                                 5000);
        // Visibility is checked even when the form was found as a child.
        QTRY_VERIFY(form->isVisible());
        // The form's first field, not the list's filter of the same name behind it.
        QTRY_VERIFY(focus() && focus()->window() == form &&
                    focus()->objectName() == QLatin1String("counter_code"));
        screenshot(form, QStringLiteral("counter-form-en.png"));
        // Code first, then Tab to the name: the form's field order is counter_code and then name.
        QTest::keyClicks(focus(), QStringLiteral("C-FRONT"));
        press(Qt::Key_Tab);
        QTest::keyClicks(focus(), QStringLiteral("Front Desk"));
        // Ctrl+Return submits the form from inside a field without reaching a button.
        press(Qt::Key_Return, Qt::ControlModifier);
        // The list holds one row only after the save has been reloaded from the server.
        QTRY_VERIFY_WITH_TIMEOUT(table->model()->rowCount() == 1, 10000);

        // Read back from the server through the shop's session, independent of the client's table.
        const QJsonArray stored = storedCounters();
        QCOMPARE(stored.size(), 1);
        const QJsonObject counter = stored.first().toObject();
        QCOMPARE(counter.value(QStringLiteral("counter_code")).toString(), QStringLiteral("C-FRONT"));
        QCOMPARE(counter.value(QStringLiteral("name")).toString(), QStringLiteral("Front Desk"));
        // The counter must belong to the company and branch chosen in the dialog, and be stored
        // active and unlocked.
        QCOMPARE(counter.value(QStringLiteral("company_id")).toInteger(), m_company);
        QCOMPARE(counter.value(QStringLiteral("branch_id")).toInteger(), branch);
        QVERIFY(counter.value(QStringLiteral("is_active")).toVariant().toBool());
        QVERIFY(!counter.value(QStringLiteral("is_locked")).toVariant().toBool());
        // The list shows what was stored.
        const QModelIndex first = table->model()->index(0, 0);
        // Searches every column for the name, so the check does not depend on the column order.
        bool shown = false;
        for (int c = 0; c < table->model()->columnCount(); ++c)
            shown = shown || table->model()->index(0, c).data().toString() == QLatin1String("Front Desk");
        QVERIFY2(shown, qPrintable(first.data().toString()));
        screenshots([&] { return m_app->window(); }, QStringLiteral("counter-list-%1.png"));

        // Back to the choice: the new counter is there, and Enter confirms it.
        // The list says the counter was saved; Enter closes the message.
        QTRY_VERIFY(focus() && focus()->objectName() == QLatin1String("alertButton_ok"));
        // The saved message is captured in its own window, which is where focus now sits.
        screenshots([] { return focus()->window(); }, QStringLiteral("counter-saved-%1.png"));
        press(Qt::Key_Return);
        // What a window manager does when a message closes: its window is active again.
        m_app->window()->activateWindow();
        // Focus must be back inside the main window before the F9 shortcut can reach the list.
        QTRY_VERIFY(focus() && m_app->window()->isAncestorOf(focus()));
        // F9 to the list's filters, then back (Shift+Tab) to the banner above them.
        press(Qt::Key_F9);
        // tabTo's second argument walks backward, from the filters up to the banner's button.
        QVERIFY2(tabTo(QStringLiteral("chooseCounter"), true), qPrintable(QDebug::toString(focus())));
        press(Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(m_app->contextDialog() && m_app->contextDialog()->isVisible(), 10000);
        // The reopened dialog may be a new object, so both the guarded copies are refreshed.
        dialog = m_dialog = m_app->contextDialog();
        chooseCompanyAndBranch();
        // This time the branch must list counters, since the one just created now exists.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->selector()->counters().isEmpty(), 10000);
        // With no counter preselected, one Down picks it, because the branch has only that
        // counter.
        if (dialog->selector()->counter().isEmpty()) {
            QVERIFY(tabTo(QStringLiteral("counterBox")));
            press(Qt::Key_Down);
        }
        // The selection must be exactly the stored counter's id.
        QTRY_COMPARE(dialog->selector()->counter().value(QStringLiteral("id")).toInteger(),
                     counter.value(QStringLiteral("id")).toInteger());
        // Return confirms the choice only while the dialog is still open.
        if (m_app->contextDialog() && m_app->contextDialog()->isVisible())
            press(Qt::Key_Return);
        // The session must now carry the new counter, and the context counts as complete.
        QTRY_COMPARE(m_app->auth()->getCounterId(), counter.value(QStringLiteral("id")).toInteger());
        QVERIFY(m_app->context()->isContextComplete());
    }
};

// Runs the tests under a full widget application, which the window and dialogs need.
QTEST_MAIN(TestCounterSettings)
#include "tst_countersettings.moc"
