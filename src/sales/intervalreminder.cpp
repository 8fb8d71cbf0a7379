/*
 * Measures elapsed time on the injected clock from a point that start, reset or the last firing
 * sets; the QTimer only drives check(), so `due` can come up to one check interval after the
 * period ends.
 */
#include "sales/intervalreminder.h"

namespace velmo::sales {

IntervalReminder::IntervalReminder(const core::Clock *clock, qint64 periodMs, int checkMs, bool strictlyMore,
                                   QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_periodMs(periodMs)
    , m_strictlyMore(strictlyMore) {
    m_timer.setInterval(checkMs);
    connect(&m_timer, &QTimer::timeout, this, &IntervalReminder::check);
}

void IntervalReminder::start() {
    m_running = true;
    m_sinceMs = m_clock->nowMs();
    m_timer.start();
}

void IntervalReminder::stop() {
    m_running = false;
    m_timer.stop();
}

void IntervalReminder::reset() {
    m_sinceMs = m_clock->nowMs();
}

void IntervalReminder::check() {
    // After stop(), a direct call to check() does nothing either.
    if (!m_running)
        return;
    const qint64 now = m_clock->nowMs();
    const qint64 elapsed = now - m_sinceMs;
    // With a 1000 ms period, exactly 1000 ms elapsed fires unless strictlyMore, which waits until
    // at least 1001 ms have passed.
    if (elapsed < m_periodMs || (m_strictlyMore && elapsed == m_periodMs))
        return;
    m_sinceMs = now;
    Q_EMIT due();
}

} // namespace velmo::sales
