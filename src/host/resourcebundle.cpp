/*
 * Maps request paths onto the resources compiled into the executable and answers them with bytes
 * and a content type. resourcePath strips any query, roots the path and refuses any path
 * containing "..". Both contains and lookup go through it, and lookup answers with the index
 * document when no file matches.
 */
#include "host/resourcebundle.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace velmo::host {

// Example: "app/main.js?v=3" becomes ":/app/main.js". An empty result means the path was refused.
static QString resourcePath(const QString &path) {
    QString clean = path.section(QLatin1Char('?'), 0, 0);
    if (!clean.startsWith(QLatin1Char('/')))
        clean.prepend(QLatin1Char('/'));
    // Resource paths are fixed names; ".." never leads anywhere inside the bundle.
    if (clean.contains(QLatin1String("..")))
        return {};
    return QLatin1Char(':') + clean;
}

bool ResourceBundle::contains(const QString &path) {
    const QString file = resourcePath(path);
    return !file.isEmpty() && QFileInfo(file).isFile();
}

QString ResourceBundle::contentTypeFor(const QString &path) {
    static const QHash<QString, QString> types{
        {QStringLiteral("html"), QStringLiteral("text/html")},
        {QStringLiteral("json"), QStringLiteral("application/json")},
        {QStringLiteral("js"), QStringLiteral("text/javascript")},
        {QStringLiteral("css"), QStringLiteral("text/css")},
        {QStringLiteral("svg"), QStringLiteral("image/svg+xml")},
        {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("ico"), QStringLiteral("image/x-icon")},
        {QStringLiteral("ttf"), QStringLiteral("font/ttf")},
        {QStringLiteral("otf"), QStringLiteral("font/otf")},
        {QStringLiteral("woff"), QStringLiteral("font/woff")},
        {QStringLiteral("woff2"), QStringLiteral("font/woff2")},
        {QStringLiteral("txt"), QStringLiteral("text/plain")},
        {QStringLiteral("webmanifest"), QStringLiteral("application/manifest+json")},
    };
    // The suffix is matched case-insensitively, so "LOGO.PNG" is image/png; an unknown or missing
    // suffix gets application/octet-stream.
    return types.value(QFileInfo(path).suffix().toLower(), QStringLiteral("application/octet-stream"));
}

Resource ResourceBundle::lookup(const QString &path) {
    QString file = resourcePath(path);
    QString answered = path;
    // The type follows the path that answered, so a fallback is served as text/html. A file that
    // fails to open gives empty bytes, with the path and type still set.
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        file = QStringLiteral(":/index.html");
        answered = QStringLiteral("/index.html");
    }
    QFile f(file);
    Resource resource;
    if (f.open(QIODevice::ReadOnly))
        resource.bytes = f.readAll();
    resource.path = answered;
    resource.contentType = contentTypeFor(answered);
    return resource;
}

} // namespace velmo::host
