/*
 * Turns the update endpoint's JSON answer into a ReleaseDescription and picks the download entry
 * for the running system. parseReleaseDescription checks `version`, the optional `notes` and
 * `pub_date`, then either every entry of `platforms` or, without it, the top-level `url` and
 * `signature`; the first bad field ends parsing with a message. currentOperatingSystem,
 * platformArchitecture and platformKeys build the ordered candidate keys that selectPlatform looks
 * up in the parsed release.
 */
#include "host/update/releasedescription.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>

namespace velmo::host {

namespace {

QString invalidValue(const QString &field, const QString &why) {
    return QStringLiteral("invalid value for `%1`: %2").arg(field, why);
}

// Only absolute http(s) addresses are fetched: a `file:` or `qrc:` address in a release
// description must never make the updater read local files.
bool isDownloadableUrl(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.isRelative() && !url.host().isEmpty() &&
           (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

std::optional<PlatformEntry> readEntry(const QJsonObject &object, QString *error, const QString &where) {
    const QJsonValue url = object.value(QLatin1String("url"));
    const QJsonValue signature = object.value(QLatin1String("signature"));
    // Both must be JSON strings; a number or null for either fails the entry.
    if (!url.isString() || !signature.isString()) {
        *error = where + QStringLiteral(" needs the strings `url` and `signature`");
        return std::nullopt;
    }
    PlatformEntry entry{QUrl(url.toString(), QUrl::StrictMode), signature.toString()};
    if (!isDownloadableUrl(entry.url)) {
        *error = invalidValue(QStringLiteral("url"), url.toString());
        return std::nullopt;
    }
    return entry;
}

} // namespace

std::optional<QDateTime> parseRfc3339(const QString &text) {
    static const QRegularExpression re(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})[Tt](\d{2}):(\d{2}):(\d{2})(\.\d+)?(?:([Zz])|([+-])(\d{2}):(\d{2}))$)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    int msec = 0;
    if (m.hasCaptured(7) && !m.captured(7).isEmpty())
        msec = m.captured(7).mid(1).left(3).leftJustified(3, QLatin1Char('0')).toInt();
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), msec);
    // The pattern fixes only digit counts; QDate and QTime reject values such as month 13, 31
    // April or second 60.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    int offsetSeconds = 0;
    // An empty group 8 means a numeric offset was given; with "Z" the offset stays 0.
    if (m.captured(8).isEmpty()) {
        const int hours = m.captured(10).toInt();
        const int minutes = m.captured(11).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        // Example: "-05:30" gives (5*60+30)*60 = 19800 seconds, negated to -19800.
        offsetSeconds = (hours * 60 + minutes) * 60 * (m.captured(9) == QLatin1String("-") ? -1 : 1);
    }
    return QDateTime(date, time, Qt::OffsetFromUTC, offsetSeconds);
}

ReleaseParseResult parseReleaseDescription(const QByteArray &json) {
    ReleaseParseResult result;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    // A JSON array or scalar at the root parses without error but is refused as "not an object".
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        result.error =
            QStringLiteral("the response is not a valid release description: %1")
                .arg(parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                  : QStringLiteral("not an object"));
        return result;
    }
    const QJsonObject root = doc.object();
    ReleaseDescription release;

    const QJsonValue version = root.value(QLatin1String("version"));
    if (!version.isString()) {
        result.error = QStringLiteral("the release description has no `version`");
        return result;
    }
    // The version must follow the full semantic-version grammar, so "1.2" or "v1.2.0" fail here.
    const std::optional<SemVer> semver = SemVer::parse(version.toString());
    if (!semver) {
        result.error = invalidValue(QStringLiteral("version"), version.toString());
        return result;
    }
    release.version = *semver;

    const QJsonValue notes = root.value(QLatin1String("notes"));
    // Absent or null notes leave notes empty; any other non-string type is an error.
    if (notes.isString())
        release.notes = notes.toString();
    else if (!notes.isUndefined() && !notes.isNull()) {
        result.error = invalidValue(QStringLiteral("notes"), QStringLiteral("not a string"));
        return result;
    }

    const QJsonValue pubDate = root.value(QLatin1String("pub_date"));
    if (pubDate.isString()) {
        // A present pub_date must be strict RFC 3339; a malformed one fails the whole description
        // instead of being ignored.
        release.pubDate = parseRfc3339(pubDate.toString());
        if (!release.pubDate) {
            result.error =
                invalidValue(QStringLiteral("pub_date"),
                             QStringLiteral("\"%1\" is not an RFC 3339 date-time").arg(pubDate.toString()));
            return result;
        }
    } else if (!pubDate.isUndefined() && !pubDate.isNull()) {
        result.error = invalidValue(QStringLiteral("pub_date"), QStringLiteral("not a string"));
        return result;
    }

    const QJsonValue platforms = root.value(QLatin1String("platforms"));
    // A null `platforms` is treated like a missing one and falls back to the top-level fields.
    if (!platforms.isUndefined() && !platforms.isNull()) {
        if (!platforms.isObject()) {
            result.error = invalidValue(QStringLiteral("platforms"), QStringLiteral("not an object"));
            return result;
        }
        QMap<QString, PlatformEntry> entries;
        const QJsonObject object = platforms.toObject();
        // One bad entry fails the whole description, even when a usable entry for this system
        // exists.
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!it.value().isObject()) {
                result.error = invalidValue(QStringLiteral("platforms"),
                                            QStringLiteral("the entry `%1` is not an object").arg(it.key()));
                return result;
            }
            // readEntry writes its message straight into result.error, which is returned unchanged
            // when it fails.
            std::optional<PlatformEntry> entry =
                readEntry(it.value().toObject(), &result.error,
                          QStringLiteral("the platform entry `%1`").arg(it.key()));
            if (!entry)
                return result;
            entries.insert(it.key(), *entry);
        }
        // With `platforms` present, topLevel stays empty even if the root also has `url` and
        // `signature`.
        release.platforms = entries;
    } else {
        release.topLevel =
            readEntry(root, &result.error, QStringLiteral("a release description without `platforms`"));
        if (!release.topLevel)
            return result;
    }
    result.release = release;
    return result;
}

OperatingSystem currentOperatingSystem() {
#if defined(Q_OS_WIN)
    return OperatingSystem::Windows;
#elif defined(Q_OS_LINUX)
    return OperatingSystem::Linux;
#elif defined(Q_OS_MACOS)
    return OperatingSystem::MacOs;
#else
    return OperatingSystem::Other;
#endif
}

QString platformArchitecture(const QString &qtCpuArchitecture) {
    // Example: "arm64" becomes "aarch64"; names not listed, such as "riscv64", pass through
    // unchanged.
    if (qtCpuArchitecture == QLatin1String("x86_64"))
        return QStringLiteral("x86_64");
    if (qtCpuArchitecture == QLatin1String("i386"))
        return QStringLiteral("i686");
    if (qtCpuArchitecture == QLatin1String("arm64"))
        return QStringLiteral("aarch64");
    if (qtCpuArchitecture == QLatin1String("arm"))
        return QStringLiteral("armv7");
    return qtCpuArchitecture;
}

QStringList platformKeys(OperatingSystem os, const QString &architecture) {
    switch (os) {
    case OperatingSystem::Windows: {
        const QString base = QStringLiteral("windows-") + architecture;
        // Example for "x86_64": "windows-x86_64", then "windows-x86_64-nsis", then
        // "windows-x86_64-msi".
        return {base, base + QStringLiteral("-nsis"), base + QStringLiteral("-msi")};
    }
    case OperatingSystem::Linux: {
        const QString base = QStringLiteral("linux-") + architecture;
        return {base, base + QStringLiteral("-deb"), base + QStringLiteral("-appimage")};
    }
    case OperatingSystem::MacOs:
        return {QStringLiteral("darwin-") + architecture};
    // Other systems get no keys, which selectPlatform reports as unsupported.
    case OperatingSystem::Other:
        break;
    }
    return {};
}

PlatformSelection selectPlatform(const ReleaseDescription &release, const QStringList &keys) {
    PlatformSelection selection;
    if (keys.isEmpty()) {
        selection.error = QStringLiteral("updates are not supported on this system");
        return selection;
    }
    if (!release.platforms) {
        // The top-level entry is taken for any supported system without matching a key; the key
        // reported is just the first candidate.
        selection.entry = release.topLevel;
        selection.key = keys.first();
        return selection;
    }
    // Keys are tried in order and the first one present wins, so a plain "linux-x86_64" entry
    // beats a "-deb" one.
    for (const QString &key : keys) {
        const auto it = release.platforms->constFind(key);
        if (it != release.platforms->cend()) {
            selection.entry = it.value();
            selection.key = key;
            return selection;
        }
    }
    // Only the first candidate is named in the message, though every key was tried.
    selection.error = QStringLiteral("the platform `%1` was not found in the response `platforms` object")
                          .arg(keys.first());
    return selection;
}

} // namespace velmo::host
