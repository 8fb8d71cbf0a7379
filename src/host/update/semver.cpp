/*
 * Parses semantic-version strings with one regular expression and orders them by semantic-version
 * precedence. parse fills the numeric parts, the dot-split pre-release identifiers and the raw
 * build text; operator<=> compares the numbers, then the pre-release lists identifier by
 * identifier through compareIdentifiers, never looking at the build.
 */
#include "host/update/semver.h"

#include <QRegularExpression>

namespace velmo::host {

namespace {

// The grammar of semver.org: numeric parts without leading zeros, dot-separated
// identifiers of [0-9A-Za-z-] for the pre-release and build parts.
const QRegularExpression &semverPattern() {
    static const QRegularExpression re(QStringLiteral(
        R"(^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*))"
        R"((?:-((?:0|[1-9]\d*|\d*[A-Za-z-][0-9A-Za-z-]*)(?:\.(?:0|[1-9]\d*|\d*[A-Za-z-][0-9A-Za-z-]*))*))?)"
        R"((?:\+([0-9A-Za-z-]+(?:\.[0-9A-Za-z-]+)*))?$)"));
    return re;
}

bool isNumeric(const QString &identifier) {
    for (QChar c : identifier) {
        if (!c.isDigit())
            return false;
    }
    // An empty identifier counts as non-numeric; the grammar never produces one.
    return !identifier.isEmpty();
}

std::strong_ordering compareIdentifiers(const QString &a, const QString &b) {
    const bool aNum = isNumeric(a);
    const bool bNum = isNumeric(b);
    if (aNum && bNum) {
        // Compare by length first so identifiers longer than 64 bits still order correctly
        // (leading zeros are excluded by the grammar).
        if (a.size() != b.size())
            return a.size() <=> b.size();
        return QString::compare(a, b) <=> 0;
    }
    if (aNum != bNum)
        return aNum ? std::strong_ordering::less : std::strong_ordering::greater;
    // Alphanumeric identifiers compare by character value, so "Beta" < "alpha".
    return QString::compare(a, b, Qt::CaseSensitive) <=> 0;
}

} // namespace

std::optional<SemVer> SemVer::parse(const QString &text) {
    const QRegularExpressionMatch m = semverPattern().match(text);
    if (!m.hasMatch())
        return std::nullopt;
    SemVer v;
    bool okMajor = false, okMinor = false, okPatch = false;
    v.m_major = m.captured(1).toULongLong(&okMajor);
    v.m_minor = m.captured(2).toULongLong(&okMinor);
    v.m_patch = m.captured(3).toULongLong(&okPatch);
    if (!okMajor || !okMinor || !okPatch)
        return std::nullopt; // a part beyond 64 bits
    if (m.hasCaptured(4) && !m.captured(4).isEmpty())
        v.m_preRelease = m.captured(4).split(QLatin1Char('.'));
    // An absent build part leaves m_build empty, and toString then omits the "+".
    v.m_build = m.captured(5);
    return v;
}

QString SemVer::toString() const {
    QString s = QString::number(m_major) + QLatin1Char('.') + QString::number(m_minor) + QLatin1Char('.') +
                QString::number(m_patch);
    if (!m_preRelease.isEmpty())
        s += QLatin1Char('-') + m_preRelease.join(QLatin1Char('.'));
    if (!m_build.isEmpty())
        s += QLatin1Char('+') + m_build;
    return s;
}

std::strong_ordering operator<=>(const SemVer &a, const SemVer &b) {
    if (auto c = a.m_major <=> b.m_major; c != 0)
        return c;
    if (auto c = a.m_minor <=> b.m_minor; c != 0)
        return c;
    if (auto c = a.m_patch <=> b.m_patch; c != 0)
        return c;
    // A version without a pre-release part ranks above any pre-release of it.
    if (a.m_preRelease.isEmpty() || b.m_preRelease.isEmpty())
        return a.m_preRelease.isEmpty() <=> b.m_preRelease.isEmpty();
    // Both lists are non-empty here; identifiers are compared pairwise up to the shorter length
    // and the first difference decides.
    const qsizetype n = std::min(a.m_preRelease.size(), b.m_preRelease.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (auto c = compareIdentifiers(a.m_preRelease.at(i), b.m_preRelease.at(i)); c != 0)
            return c;
    }
    // When one list is a prefix of the other, the longer ranks higher: rc.1 < rc.1.1.
    return a.m_preRelease.size() <=> b.m_preRelease.size();
}

} // namespace velmo::host
