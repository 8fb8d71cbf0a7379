#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace velmo::core {

// Deployment configuration, read once at start and never changed afterwards.
//
// Sources, later ones winning: the settings file ([environment] group of
// <config>/Velmo/velmo-billing.conf, or the file named by VELMO_CONFIG), then environment
// variables (VELMO_API_URL, VELMO_IMAGE_URL, VELMO_UPDATE_ENDPOINT, VELMO_UPDATE_PUBKEY), then
// the command line (--api-url, --image-url, --update-endpoint, --update-pubkey).
struct Environment {
    bool production = true;
    QString apiUrl = QStringLiteral("https://api.velmo-billing.example/api");
    QString imageUrl = QStringLiteral("https://files.velmo-billing.example/");
    QString buildTime;
    QString appPath;
    bool enableCaptcha = true;

    QString updateEndpoint; // empty: the updater's built-in default

    QString updatePubkey; // empty: the updater's built-in default key
    bool updaterActive = true;

    // Command-line only switches that the host needs.
    bool demo = false;
    QString startRoute;
    QString screenshotRoute;
    QString screenshotFile;

    QString iamApiUrl() const { return apiUrl + QStringLiteral("/zunt"); }
    QString invoiceApiUrl() const { return apiUrl; }

    // Address of a file the server stores (logos, photos).
    QString fileUrl(const QString &storedPath) const;

    // Loads from the three sources. `arguments` is the full argument list including argv[0].
    static Environment load(const QStringList &arguments, QString *settingsFile = nullptr);

    // A bearer token must never travel in clear text: apiUrl has to be https, or plain http to a
    // loopback address (the bundled demo server). Returns the reason when the address is refused.
    static std::optional<QString> validateApiUrl(const QString &apiUrl);
};

} // namespace velmo::core
