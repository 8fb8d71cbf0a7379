// Velmo Billing: the desktop host. Builds the application, loads the configuration, opens the one
// window, and starts the update check without waiting for it.

#include "core/environment.h"
#include "core/views/clientapp.h"
#include "core/views/mainwindow.h"
#include "core/views/router.h"
#include "core/views/theme.h"
#include "demoserver.h"
#include "host/modules.h"
#include "host/screenshot.h"
#include "host/updatehook.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>

Q_LOGGING_CATEGORY(lcHost, "velmo.host")

namespace {

constexpr const char *kProductName = "Velmo Billing";

// The full version comes from the build-time VELMO_VERSION macro and is applied only once the
// event loop is running.
QString windowTitle() {
    return QString::fromLatin1(kProductName) + QStringLiteral(" v") + QStringLiteral(VELMO_VERSION);
}

// A font missing from the resources is skipped, so start-up does not depend on any of the three
// files.
void loadFonts() {
    const QStringList fonts{QStringLiteral(":/assets/fonts/NotoSansTamil-Regular.ttf"),
                            QStringLiteral(":/assets/fonts/NotoSansTamil-Bold.ttf"),
                            QStringLiteral(":/assets/fonts/MaterialIcons-Regular.ttf")};
    for (const QString &font : fonts) {
        if (QFile::exists(font))
            QFontDatabase::addApplicationFont(font);
    }
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmo-billing"));
    QApplication::setApplicationDisplayName(QString::fromLatin1(kProductName));
    QApplication::setOrganizationName(QStringLiteral("Velmo"));
    QApplication::setOrganizationDomain(QStringLiteral("velmo.com"));
    QApplication::setApplicationVersion(QStringLiteral(VELMO_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("com.velmo.billing"));

    velmo::core::Environment env = velmo::core::Environment::load(QApplication::arguments());
    // --version prints and returns before any fonts, modules or windows are set up.
    if (QApplication::arguments().contains(QStringLiteral("--version"))) {
        std::printf("%s %s\n", kProductName, VELMO_VERSION);
        return 0;
    }

    loadFonts();
    // Registrars are only collected here; the ClientApp that runs them is created later, in
    // startClient.
    velmo::host::registerModules();
    velmo::core::theme::apply(app);

    // The demo server runs in this process on its own thread; the client waits for its address.
    std::unique_ptr<velmo::demo::DemoServerThread> demo;
    // Destroyed before the application object, with the windows it owns.
    std::unique_ptr<velmo::core::ClientApp> clientApp;
    // Called directly, or in demo mode once the demo server reports its address; a non-empty
    // address replaces the configured API URL. An invalid URL is printed, shown in a dialog only
    // when there is a real display, and ends the run with status 2.
    auto startClient = [&env, &clientApp](const QString &apiUrl) -> velmo::core::ClientApp * {
        if (!apiUrl.isEmpty())
            env.apiUrl = apiUrl;
        if (const auto problem = velmo::core::Environment::validateApiUrl(env.apiUrl)) {
            std::fprintf(stderr, "velmo-billing: %s\n", qPrintable(*problem));
            if (QGuiApplication::platformName() != QLatin1String("offscreen"))
                QMessageBox::critical(nullptr, QString::fromLatin1(kProductName), *problem);
            // exit only ends a running loop. On the direct call the loop has not started yet, so
            // main also returns 2 when it gets the null result; in demo mode the loop is already
            // running and exit ends it.
            QCoreApplication::exit(2);
            return nullptr;
        }
        velmo::core::ClientApp::Options options;
        options.environment = env;
        clientApp = std::make_unique<velmo::core::ClientApp>(options);
        auto *client = clientApp.get();
        auto *window = client->window();
        window->setWindowTitle(QStringLiteral("Velmo Billing v2.5"));
        window->resize(800, 600);
        window->show();
        window->activateWindow();
        // Once the event loop runs: the title with the full version, then the update check.
        QTimer::singleShot(0, window, [window, env] {
            window->setWindowTitle(windowTitle());
            velmo::host::startBackgroundUpdateCheck(env, window);
        });
        // The 500 ms pause after started lets the first route settle before the title and current
        // path are printed and the process exits with 0.
        if (QApplication::arguments().contains(QStringLiteral("--exit-after-start"))) {
            // Start-up smoke check (packaging and tests): report the window and leave.
            QObject::connect(client, &velmo::core::ClientApp::started, window, [window] {
                QTimer::singleShot(500, window, [window] {
                    std::printf("title: %s\nroute: %s\n", qPrintable(window->windowTitle()),
                                qPrintable(velmo::core::Router::instance()->currentPath()));
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                });
            });
        }
        // A screenshot run chooses its own routes instead of starting at env.startRoute.
        if (!env.screenshotRoute.isEmpty())
            velmo::host::takeScreenshot(client, env);
        else
            client->start(env.startRoute);
        return client;
    };

    if (env.demo) {
        demo = std::make_unique<velmo::demo::DemoServerThread>();
        QObject::connect(demo.get(), &velmo::demo::DemoServerThread::started, &app,
                         [&startClient](const QUrl &apiUrl) { startClient(apiUrl.toString()); });
        // A demo server that cannot start ends the run with status 3, and no client is ever
        // created.
        QObject::connect(demo.get(), &velmo::demo::DemoServerThread::failed, &app, [](const QString &error) {
            std::fprintf(stderr, "velmo-billing: the demo server could not start: %s\n", qPrintable(error));
            QCoreApplication::exit(3);
        });
        velmo::demo::DemoServerOptions options;
        // The demo pharmacy is kept between runs, so bills made in one session are there in the next.
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir().mkpath(folder);
        options.dataFile = folder + QStringLiteral("/demo-server.sqlite");
        demo->start(options);
    } else if (!startClient(QString())) {
        return 2;
    }

    const int status = app.exec();
    // The client, and the windows it owns, are destroyed before the demo server it talks to, and
    // both before the application object.
    clientApp.reset();
    demo.reset();
    return status;
}
