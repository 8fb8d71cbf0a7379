/*
 * Builds the deployment configuration by layering three sources over the struct's defaults. The
 * INI settings file's environment group comes first, then non-empty environment variables, then
 * command-line options, each overriding the one before. It also checks that an API address is
 * https, or plain http to a loopback host. Stored file paths are turned into full addresses under
 * imageUrl.
 */
#include "core/environment.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QHostAddress>
#include <QSettings>
#include <QStandardPaths>

namespace velmo::core {

QString Environment::fileUrl(const QString &storedPath) const {
    if (storedPath.isEmpty())
        return {};
    if (storedPath.startsWith(QLatin1String("http")) || storedPath.startsWith(QLatin1String("data:image")))
        return storedPath;
    QString base = imageUrl;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + QStringLiteral("storage/") + storedPath;
}

std::optional<QString> Environment::validateApiUrl(const QString &apiUrl) {
    // StrictMode rejects malformed input instead of repairing it. An address with no host, such as
    // "api/x", is refused.
    const QUrl url(apiUrl, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("The API address \"%1\" is not a valid address.").arg(apiUrl);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return std::nullopt;
    if (scheme == QLatin1String("http")) {
        const QString host = url.host().toLower();
        const QHostAddress address(host);
        if (host == QLatin1String("localhost") || (!address.isNull() && address.isLoopback()))
            return std::nullopt;
        return QStringLiteral("The API address \"%1\" uses plain http. Only https is allowed, except for "
                              "a server on this computer (127.0.0.1 or localhost).")
            .arg(apiUrl);
    }
    // Any other scheme, such as ftp, is refused.
    return QStringLiteral("The API address \"%1\" must start with https://.").arg(apiUrl);
}

Environment Environment::load(const QStringList &arguments, QString *settingsFile) {
    Environment env;
    // buildTime is the UTC time of this call, in ISO format.
    env.buildTime = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);

    // VELMO_CONFIG, when set and non-empty, names the settings file in place of the default under
    // the generic config folder.
    QString file = qEnvironmentVariable("VELMO_CONFIG");
    if (file.isEmpty())
        file = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               QStringLiteral("/Velmo/velmo-billing.conf");
    if (settingsFile)
        *settingsFile = file;
    {
        // Each key falls back to the value already in env, so an absent key keeps the default. The
        // settings object is scoped to this block.
        QSettings settings(file, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("environment"));
        env.apiUrl = settings.value(QStringLiteral("apiUrl"), env.apiUrl).toString();
        env.imageUrl = settings.value(QStringLiteral("imageUrl"), env.imageUrl).toString();
        env.updateEndpoint = settings.value(QStringLiteral("updateEndpoint"), env.updateEndpoint).toString();
        env.updatePubkey = settings.value(QStringLiteral("updatePubkey"), env.updatePubkey).toString();
        env.updaterActive = settings.value(QStringLiteral("updaterActive"), env.updaterActive).toBool();
        env.enableCaptcha = settings.value(QStringLiteral("enableCaptcha"), env.enableCaptcha).toBool();
        settings.endGroup();
    }

    // An empty variable counts as unset and leaves the earlier value in place.
    auto fromEnv = [](const char *name, QString &target) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            target = value;
    };
    // Only these four fields can come from the environment; enableCaptcha comes from the settings
    // file alone.
    fromEnv("VELMO_API_URL", env.apiUrl);
    fromEnv("VELMO_IMAGE_URL", env.imageUrl);
    fromEnv("VELMO_UPDATE_ENDPOINT", env.updateEndpoint);
    fromEnv("VELMO_UPDATE_PUBKEY", env.updatePubkey);

    QCommandLineParser parser;
    const QCommandLineOption apiUrl(QStringLiteral("api-url"), QStringLiteral("REST API base"),
                                    QStringLiteral("url"));
    const QCommandLineOption imageUrl(QStringLiteral("image-url"), QStringLiteral("Stored files base"),
                                      QStringLiteral("url"));
    const QCommandLineOption updateEndpoint(QStringLiteral("update-endpoint"),
                                            QStringLiteral("Release description"), QStringLiteral("url"));
    const QCommandLineOption updatePubkey(QStringLiteral("update-pubkey"),
                                          QStringLiteral("Release signing key"), QStringLiteral("base64"));
    const QCommandLineOption noUpdate(QStringLiteral("no-update-check"),
                                      QStringLiteral("Skip the update check"));
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Run against the bundled demo server"));
    const QCommandLineOption route(QStringLiteral("route"), QStringLiteral("Open this route at start"),
                                   QStringLiteral("path"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Render ROUTE to FILE.png offscreen and exit"),
                                        QStringLiteral("route"));
    const QCommandLineOption exitAfterStart(QStringLiteral("exit-after-start"),
                                            QStringLiteral("Print the window title and exit once started"));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Print the version"));
    parser.addOptions({apiUrl, imageUrl, updateEndpoint, updatePubkey, noUpdate, demo, route, screenshot,
                       exitAfterStart, version});
    // parse does not exit on an unknown option. Its result is not used, and the options it did
    // read still apply.
    parser.parse(arguments);
    if (parser.isSet(apiUrl))
        env.apiUrl = parser.value(apiUrl);
    if (parser.isSet(imageUrl))
        env.imageUrl = parser.value(imageUrl);
    if (parser.isSet(updateEndpoint))
        env.updateEndpoint = parser.value(updateEndpoint);
    if (parser.isSet(updatePubkey))
        env.updatePubkey = parser.value(updatePubkey);
    // --no-update-check can only turn the updater off; it never turns it back on after the
    // settings file set it to false.
    if (parser.isSet(noUpdate))
        env.updaterActive = false;
    // demo and startRoute come from the command line alone, so without --route, startRoute is
    // empty.
    env.demo = parser.isSet(demo);
    env.startRoute = parser.value(route);
    if (parser.isSet(screenshot)) {
        env.screenshotRoute = parser.value(screenshot);
        const QStringList rest = parser.positionalArguments();
        // The first positional argument names the screenshot file; without one it is
        // "screenshot.png".
        env.screenshotFile = rest.isEmpty() ? QStringLiteral("screenshot.png") : rest.first();
    }
    while (env.apiUrl.endsWith(QLatin1Char('/')))
        env.apiUrl.chop(1);
    return env;
}

} // namespace velmo::core
