#pragma once

#include <QString>
#include <QStringList>

#include <compare>
#include <optional>

namespace velmo::host {

// A semantic version (MAJOR.MINOR.PATCH with optional pre-release and build parts).
// Ordering follows semantic-version precedence: build metadata never takes part, and a
// pre-release sorts before the release it leads to (2.6.0-rc.1 < 2.6.0).
class SemVer {
public:
    static std::optional<SemVer> parse(const QString &text);

    quint64 major() const { return m_major; }
    quint64 minor() const { return m_minor; }
    quint64 patch() const { return m_patch; }
    const QStringList &preRelease() const { return m_preRelease; }
    QString toString() const;

    friend std::strong_ordering operator<=>(const SemVer &a, const SemVer &b);
    friend bool operator==(const SemVer &a, const SemVer &b) { return (a <=> b) == 0; }

private:
    quint64 m_major = 0;
    quint64 m_minor = 0;
    quint64 m_patch = 0;
    QStringList m_preRelease;
    QString m_build;
};

} // namespace velmo::host
