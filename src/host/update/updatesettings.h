#pragma once

#include <QString>
#include <QUrl>

namespace velmo::host {

// Deployment settings of the updater; the host fills them from its Environment (settings
// file, environment variables, command line) and falls back to the defaults below.
struct UpdaterSettings {
    bool active = true;
    QUrl endpoint;        // the release description, an https address
    QString pubkeyBase64; // Base64 of the two-line minisign public-key file
};

// The release-signing public key this build trusts by default (key id 2EFEDCB0D6A3B4E8).
// Only the public half lives here; whoever publishes releases signs them with their own
// secret key and configures its public key, so a build never trusts a key nobody holds.
inline constexpr char kDefaultUpdatePublicKey[] =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgMkVGRURDQjBENkEzQjRFOApSV1RvdEtQV3NOeitMcUxNWVNLczdl"
    "clRrZldieEhrR0tLN0V0aDlFbFVvM1hRdUNJcE1UVTVOWAo=";

// The reserved .example domain never resolves, so an unconfigured build checks nowhere
// instead of asking a host that someone else could own.
inline constexpr char kDefaultUpdateEndpoint[] = "https://updates.velmo-billing.example/desktop/latest.json";

inline UpdaterSettings defaultUpdaterSettings() {
    return {true, QUrl(QString::fromLatin1(kDefaultUpdateEndpoint)),
            QString::fromLatin1(kDefaultUpdatePublicKey)};
}

// The host's configured values; an empty endpoint or key means the default above.
inline UpdaterSettings updaterSettingsFrom(bool active, const QString &endpoint,
                                           const QString &pubkeyBase64) {
    UpdaterSettings settings = defaultUpdaterSettings();
    settings.active = active;
    if (!endpoint.trimmed().isEmpty())
        settings.endpoint = QUrl(endpoint.trimmed());
    if (!pubkeyBase64.trimmed().isEmpty())
        settings.pubkeyBase64 = pubkeyBase64.trimmed();
    return settings;
}

} // namespace velmo::host
