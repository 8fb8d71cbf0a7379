#pragma once

#include "host/update/semver.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace velmo::host {

// Where one installer is downloaded from and the minisign signature of its bytes
// (Base64 of the signature file text).
struct PlatformEntry {
    QUrl url;
    QString signature;
};

// The JSON document the update endpoint answers with.
struct ReleaseDescription {
    SemVer version;
    QString notes;
    std::optional<QDateTime> pubDate;
    // Present when the document has `platforms`; the top-level `url`/`signature` are then ignored.
    std::optional<QMap<QString, PlatformEntry>> platforms;
    std::optional<PlatformEntry> topLevel;
};

struct ReleaseParseResult {
    std::optional<ReleaseDescription> release;
    QString error; // set when release is empty
};

ReleaseParseResult parseReleaseDescription(const QByteArray &json);

// Strict RFC 3339 date-time ("2024-05-01T10:00:00Z", "2024-05-01T10:00:00.5+05:30").
std::optional<QDateTime> parseRfc3339(const QString &text);

enum class OperatingSystem { Windows, Linux, MacOs, Other };

OperatingSystem currentOperatingSystem();
// Maps QSysInfo::currentCpuArchitecture() names to the names used in platform keys.
QString platformArchitecture(const QString &qtCpuArchitecture);
// The keys to look up in `platforms`, most specific system key first, then the installer forms.
QStringList platformKeys(OperatingSystem os, const QString &architecture);

struct PlatformSelection {
    std::optional<PlatformEntry> entry;
    QString key;   // the key that matched (the first candidate when the top-level fields were used)
    QString error; // set when entry is empty
};

PlatformSelection selectPlatform(const ReleaseDescription &release, const QStringList &keys);

} // namespace velmo::host
