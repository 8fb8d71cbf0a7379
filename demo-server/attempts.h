#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

namespace velmo::demo {

// Counts failed guesses (passwords, the administrator PIN, reset passcodes) per key: an account, a
// phone or an address. After `freeFailures` failures the key is locked, first for `firstLockSecs`,
// and each further failure doubles the lock up to `maxLockSecs`. Failures older than `windowSecs`
// are forgotten. The clock is the caller's, so tests move it instead of waiting.
class AttemptLimiter {
public:
    struct Rules {
        int freeFailures = 5;
        qint64 firstLockSecs = 30;
        qint64 maxLockSecs = 60 * 60;
        qint64 windowSecs = 60 * 60;
    };

    explicit AttemptLimiter(Rules rules)
        : m_rules(rules) {}

    // Seconds the key must still wait; 0 when it may try now.
    qint64 waitSecs(const QString &key, const QDateTime &now) const;
    void fail(const QString &key, const QDateTime &now);
    void succeed(const QString &key) { m_entries.remove(key); }

private:
    struct Entry {
        int failures = 0;
        QDateTime lastFailure;
        QDateTime lockedUntil;
    };
    Rules m_rules;
    QHash<QString, Entry> m_entries;
};

} // namespace velmo::demo
