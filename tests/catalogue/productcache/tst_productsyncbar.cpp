// The header's "Syncing Catalog..." bar on a first sign-in against the demo server: with a
// catalogue large enough that the first sync takes a while, the bar shows with its percentage
// while the pages arrive and goes away when the sync is done. Set VELMO_SHOTS to a folder to keep
// a picture of the window during the sync.
#include "catalogue/productcache/productcachedb.h"
#include "catalogue/productcache/productcatalogue.h"
#include "catalogue/productcache/productsyncservice.h"
#include "catalogue/views/cataloguemodule.h"
#include "contextchoice.h"
#include "core/api/apiclient.h"
#include "core/session/authservice.h"
#include "core/session/companycounterselector.h"
#include "core/session/secretstore.h"
#include "core/shell/views/shellmodule.h"
#include "core/views/clientapp.h"
#include "core/views/mainwindow.h"
#include "core/views/router.h"
#include "core/views/theme.h"
#include "demoserver.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo;

class TestProductSyncBar : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void barShowsDuringTheFirstSync() {
        core::theme::apply(*qApp);
        QTemporaryDir dir;
        demo::DemoServer server;
        demo::DemoServerOptions options;
        options.products = 15000;
        QString error;
        QVERIFY2(server.start(options, &error), qPrintable(error));

        core::ClientApp::addRegistrar(&core::registerShell);
        core::ClientApp::addRegistrar(&catalogue::registerCatalogueModule);
        core::MemorySecretStore secrets;
        core::ClientApp::Options app;
        app.environment.apiUrl = server.apiUrl().toString();
        app.secrets = &secrets;
        app.storageFile = dir.filePath(QStringLiteral("state.ini"));
        app.cacheDirectory = dir.path();
        core::ClientApp client(app);
        client.window()->resize(1366, 768);
        client.window()->show();
        QSignalSpy started(&client, &core::ClientApp::started);
        client.start(QStringLiteral("/auth/login"));
        QTRY_VERIFY_WITH_TIMEOUT(started.size() == 1, 10000);

        bool signedIn = false;
        auto *login = client.auth()->login({{QStringLiteral("login_value"), QStringLiteral("owner")},
                                            {QStringLiteral("password"), QStringLiteral("Owner@123")}},
                                           &client);
        connect(login, &core::ApiRequest::finished, this,
                [&](const core::ApiResult &r) { signedIn = r.success(); });
        QTRY_VERIFY_WITH_TIMEOUT(signedIn, 10000);

        // The first company, branch and counter, as on a fresh till.
        bool chosen = false;
        auto *selector = new core::CompanyCounterSelector(client.auth(), &client);
        test::chooseFirstContext(selector);
        connect(selector, &core::CompanyCounterSelector::confirmed, this, [&chosen] { chosen = true; });
        selector->start();
        QTRY_VERIFY_WITH_TIMEOUT(chosen, 10000);

        client.router()->navigate(QStringLiteral("/dashboard/products/all"));
        QFrame *bar = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((bar = client.window()->findChild<QFrame *>(QStringLiteral("syncBar"))),
                                 10000);
        QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), 10000);
        auto *progress = bar->findChild<QProgressBar *>();
        auto *label = bar->findChild<QLabel *>();
        // Seen as each page lands (a loaded machine may poll too late to catch the bar between pages).
        bool shownMidway = false;
        QString midwayText;
        connect(progress, &QProgressBar::valueChanged, this, [&](int value) {
            if (value > 0 && value < 100 && bar->isVisible() && !shownMidway) {
                shownMidway = true;
                midwayText = label->text();
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(shownMidway || (progress->value() > 0 && bar->isVisible()), 30000);
        if (!shownMidway)
            midwayText = label->text();
        QVERIFY2(midwayText.startsWith(QStringLiteral("Syncing Catalog... ")) &&
                     midwayText.endsWith(QLatin1Char('%')),
                 qPrintable(midwayText));
        const QString shots = qEnvironmentVariable("VELMO_SHOTS");
        if (!shots.isEmpty())
            QVERIFY(client.window()->grab().save(shots + QStringLiteral("/header-sync-bar.png")));
        // The window answers while the pages arrive: the sync ends and the bar goes away.
        QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisible(), 240000);

        // The shared cache is closed while the application still runs: a cache left to the
        // application's own teardown waits for ever for its writer thread.
        delete catalogue::sharedProductSync();
        delete qApp->findChild<catalogue::ProductCacheDb *>();
    }
};

QTEST_MAIN(TestProductSyncBar)
#include "tst_productsyncbar.moc"
