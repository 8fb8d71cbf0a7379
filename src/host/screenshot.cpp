/*
 * Drives a screenshot run. It sizes the main window, waits for the client's started signal, signs
 * in and picks the first company context when credentials are given, then opens the requested
 * route. After a fixed delay it renders the window and any visible dialogs to a file and ends the
 * process. Exit status 0 means the file was written, 4 that saving failed and 5 that sign-in
 * failed.
 */
#include "host/screenshot.h"

#include "core/api/apiclient.h"
#include "core/session/authservice.h"
#include "core/session/companycounterselector.h"
#include "core/views/clientapp.h"
#include "core/views/companycounterdialog.h"
#include "core/views/mainwindow.h"
#include "core/views/router.h"

#include <QApplication>
#include <QDialog>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <cstdio>

namespace velmo::host {

namespace {

// Each visible dialog is drawn centred over a dimmed copy of the main window and held at the top
// edge when it is taller. The image format follows the file name's suffix.
void render(core::ClientApp *client, const QString &file) {
    QWidget *window = client->window();
    QPixmap pixmap = window->grab();
    // Dialogs are separate windows; paint the top one over the main window where it would be.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(widget);
        if (dialog && dialog->isVisible()) {
            QPainter painter(&pixmap);
            painter.fillRect(pixmap.rect(), QColor(15, 23, 42, 90));
            const QPixmap top = dialog->grab();
            painter.drawPixmap((pixmap.width() - top.width()) / 2,
                               qMax(0, (pixmap.height() - top.height()) / 2), top);
        }
    }
    const bool ok = pixmap.save(file);
    std::fprintf(ok ? stdout : stderr, "%s %s\n", ok ? "screenshot written to" : "could not write",
                 qPrintable(file));
    QCoreApplication::exit(ok ? 0 : 4);
}

// Waits for the views to settle: a fixed pause long enough for the demo server's answers.
void renderSoon(core::ClientApp *client, const QString &file, int ms = 2500) {
    QTimer::singleShot(ms, client, [client, file] { render(client, file); });
}

// Picks the first company, branch and counter, as a person would on a fresh till.
void chooseFirstContext(core::ClientApp *client, std::function<void()> done) {
    // The selector is a child of the client and is deleted once a choice is confirmed, just before
    // done navigates.
    auto *selector = new core::CompanyCounterSelector(client->auth(), client);
    selector->chooseFirstWhenLoaded();
    QObject::connect(selector, &core::CompanyCounterSelector::confirmed, selector, [selector, done] {
        selector->deleteLater();
        done();
    });
    selector->start();
}

} // namespace

void takeScreenshot(core::ClientApp *client, const core::Environment &env) {
    const QString route = env.screenshotRoute;
    const QString file = env.screenshotFile;
    // The variables override the 1366×768 default; unset, zero or negative values keep the
    // default.
    client->window()->resize(qEnvironmentVariableIntValue("VELMO_SCREENSHOT_WIDTH") > 0
                                 ? qEnvironmentVariableIntValue("VELMO_SCREENSHOT_WIDTH")
                                 : 1366,
                             qEnvironmentVariableIntValue("VELMO_SCREENSHOT_HEIGHT") > 0
                                 ? qEnvironmentVariableIntValue("VELMO_SCREENSHOT_HEIGHT")
                                 : 768);
    const QString login = qEnvironmentVariable("VELMO_SCREENSHOT_LOGIN");
    const QString password = qEnvironmentVariable("VELMO_SCREENSHOT_PASSWORD");
    // A session is made only when a login is given and the route is not under /auth/; otherwise
    // the route is opened as it is.
    const bool needsSession = !route.startsWith(QLatin1String("/auth/")) && !login.isEmpty();
    QObject::connect(client, &core::ClientApp::started, client,
                     [client, route, file, login, password, needsSession] {
                         if (!needsSession) {
                             client->router()->navigate(route);
                             renderSoon(client, file);
                             return;
                         }
                         // Stored credentials are cleared first, so the sign-in uses the given
                         // login.
                         client->auth()->clearAuthData();
                         QJsonObject credentials{{QStringLiteral("login_value"), login},
                                                 {QStringLiteral("password"), password}};
                         core::ApiRequest *request = client->auth()->login(credentials, client);
                         QObject::connect(request, &core::ApiRequest::finished, client,
                                          [client, route, file](const core::ApiResult &result) {
                                              if (!result.success()) {
                                                  std::fprintf(stderr, "screenshot sign-in failed: %s\n",
                                                               qPrintable(result.failureText()));
                                                  QCoreApplication::exit(5);
                                                  return;
                                              }
                                              chooseFirstContext(client, [client, route, file] {
                                                  client->router()->navigate(route);
                                                  // Waits 4000 ms here, instead of the default 2500,
                                                  // after the sign-in and context steps.
                                                  renderSoon(client, file, 4000);
                                              });
                                          });
                     });
    // The client starts at the login route; the started handler above moves on from there.
    client->start(QStringLiteral("/auth/login"));
}

} // namespace velmo::host
