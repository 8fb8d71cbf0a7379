/*
 * Keeps one entry per key in a hash that fail grows, succeed removes and waitSecs only reads, with
 * every time taken from the caller. A key is refused while its lock deadline lies ahead, and its
 * count resets only once its last failure is older than the window and no lock is still running.
 */
#include "attempts.h"

#include <algorithm>

namespace velmo::demo {

qint64 AttemptLimiter::waitSecs(const QString &key, const QDateTime &now) const {
    const auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd() || !it->lockedUntil.isValid() || it->lockedUntil <= now)
        return 0;
    // secsTo drops fractions, so a lock ending 400 ms from now would read 0; the floor of 1 keeps
    // a live lock from reporting that the key may try.
    return std::max<qint64>(1, now.secsTo(it->lockedUntil));
}

void AttemptLimiter::fail(const QString &key, const QDateTime &now) {
    // A store of keys an attacker chooses must not grow without end: stale entries go first.
    if (m_entries.size() > 100000) {
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            // An entry is pruned only when it is both outside the window and unlocked, so pruning
            // never lifts a running lock.
            if (it->lastFailure.secsTo(now) > m_rules.windowSecs && it->lockedUntil <= now)
                it = m_entries.erase(it);
            else
                ++it;
        }
    }
    // operator[] creates a zeroed entry for a key seen for the first time.
    Entry &entry = m_entries[key];
    // A key that is still locked keeps counting even after the window has passed, so waiting out a
    // lock is what clears it.
    if (entry.lastFailure.isValid() && entry.lastFailure.secsTo(now) > m_rules.windowSecs &&
        (!entry.lockedUntil.isValid() || entry.lockedUntil <= now))
        entry = Entry();
    ++entry.failures;
    entry.lastFailure = now;
    const int over = entry.failures - m_rules.freeFailures;
    if (over >= 0) {
        qint64 lock = m_rules.firstLockSecs;
        // With the default rules, the 5th failure locks for 30 s, the 6th for 60 s and the 7th for
        // 120 s. Doubling stops once the lock reaches the maximum, and min caps it, so over = 7
        // gives 3840 before the cap brings it to 3600.
        for (int i = 0; i < over && lock < m_rules.maxLockSecs; ++i)
            lock *= 2;
        entry.lockedUntil = now.addSecs(std::min(lock, m_rules.maxLockSecs));
    }
}

} // namespace velmo::demo
