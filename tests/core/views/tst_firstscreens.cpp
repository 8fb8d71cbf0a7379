// The first screens take the keyboard as they open: on a fresh start with `--route /pos`, keys
// typed into the sign-in view before any Tab land in its first field; the working-context dialog
// does not open with the focus on Cancel or Logout and an early Enter does not send it away; after
// the choice the counter asked for on the command line opens. Key events go to whatever widget has
// the focus in the shown window, against the demo server.
#include "core/i18n/languageservice.h"
#include "core/session/authservice.h"
#include "core/session/companycounterselector.h"
#include "core/session/secretstore.h"
#include "core/shell/views/shellmodule.h"
#include "core/views/clientapp.h"
#include "core/views/companycounterdialog.h"
#include "core/views/mainwindow.h"
#include "core/views/router.h"
#include "core/views/theme.h"
#include "demoserver.h"
#include "sales/views/posview.h"
#include "sales/views/salesmodule.h"
#include "seed.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo;

class TestFirstScreens : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    demo::DemoServer m_server;
    core::MemorySecretStore m_secrets;
    std::unique_ptr<core::ClientApp> m_app;

    static QWidget *focus() { return QApplication::focusWidget(); }
    static QString focusName() { return focus() ? focus()->objectName() : QStringLiteral("(none)"); }

    void typeIntoFocus(const QString &text) {
        for (const QChar ch : text)
            QTest::keyClick(focus(), ch.toLatin1());
    }

private Q_SLOTS:
    void initTestCase() {
        qRegisterMetaType<core::ApiResult>();
        core::theme::apply(*qApp);
        demo::DemoServerOptions options;
        options.dataFile = m_dir.filePath(QStringLiteral("demo.sqlite"));
        options.products = 40;
        QString error;
        QVERIFY2(m_server.start(options, &error), qPrintable(error));
        core::ClientApp::addRegistrar(&core::registerShell);
        core::ClientApp::addRegistrar(&sales::registerSalesModule);
    }

    void cleanupTestCase() { m_app.reset(); }

    void routeFromTheCommandLineAfterSignInAndContext() {
        core::ClientApp::Options app;
        app.environment.apiUrl = m_server.apiUrl().toString();
        app.secrets = &m_secrets;
        app.storageFile = m_dir.filePath(QStringLiteral("state.ini"));
        app.cacheDirectory = m_dir.path();
        m_app = std::make_unique<core::ClientApp>(app);
        m_app->window()->resize(1366, 768);
        m_app->window()->show();
        QVERIFY(QTest::qWaitForWindowActive(m_app->window()));
        m_app->start(QStringLiteral("/pos")); // what `--route /pos` asks for

        // Signed out: the sign-in view, its first field already taking the keys.
        QTRY_COMPARE(m_app->router()->currentPath(), QStringLiteral("/auth/login"));
        QTRY_COMPARE(focusName(), QStringLiteral("login_value"));
        QString password;
        for (const auto &account : demo::demoAccounts()) {
            if (account.username == QLatin1String("cashier"))
                password = account.password;
        }
        typeIntoFocus(QStringLiteral("cashier"));
        QTest::keyClick(focus(), Qt::Key_Tab);
        QCOMPARE(focusName(), QStringLiteral("password"));
        typeIntoFocus(password);
        QTest::keyClick(focus(), Qt::Key_Return);

        // The working context is asked for; the focus is not on a way out, and an Enter pressed
        // at once (choices still loading) sends nothing away.
        QTRY_VERIFY_WITH_TIMEOUT(m_app->contextDialog() && m_app->contextDialog()->isVisible(), 15000);
        QPointer<core::CompanyCounterDialog> dialog = m_app->contextDialog();
        QTRY_VERIFY(dialog->isAncestorOf(focus()));
        for (const char *away : {"contextLogout"})
            QVERIFY2(focusName() != QLatin1String(away), qPrintable(focusName()));
        QVERIFY(qobject_cast<QPushButton *>(focus()) == nullptr ||
                qobject_cast<QPushButton *>(focus())->text() != core::t("Cancel"));
        QTest::keyClick(focus(), Qt::Key_Return);
        QTest::qWait(50);
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(m_app->auth()->isAuthenticated());

        // Company, branch and counter are chosen with the arrow keys, then Enter confirms.
        for (const char *box : {"companyBox", "branchBox", "counterBox"}) {
            auto *combo = dialog->findChild<QComboBox *>(QLatin1String(box));
            QVERIFY(combo);
            QTRY_VERIFY_WITH_TIMEOUT(combo->isEnabled() && combo->count() > 1, 15000);
            if (combo->currentIndex() > 0)
                continue; // chosen for the user when there is one choice
            while (focus() != combo) {
                QTest::keyClick(focus(), Qt::Key_Tab);
                QVERIFY(dialog->isAncestorOf(focus()));
            }
            QTest::keyClick(combo, Qt::Key_Down);
            QTRY_VERIFY(combo->currentIndex() > 0);
        }
        QTRY_VERIFY(dialog->selector()->canConfirm());
        QTest::keyClick(focus(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog || !dialog->isVisible(), 15000);

        // The route asked for on the command line, not the dashboard.
        QTRY_COMPARE_WITH_TIMEOUT(m_app->router()->currentPath(), QStringLiteral("/pos"), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(m_app->window()->findChild<sales::PosView *>(), 15000);
    }
};

QTEST_MAIN(TestFirstScreens)
#include "tst_firstscreens.moc"
