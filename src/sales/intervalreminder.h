#pragma once

#include "core/clock.h"

#include <QObject>
#include <QTimer>

namespace velmo::sales {

// Fires `due` once `periodMs` have passed on the clock (or, when `strictlyMore`, once more than
// `periodMs` have) since the start, the last reset or the last firing. A timer looks at the clock every
// `checkMs`; tests move a mock clock and call check() instead of waiting.
class IntervalReminder : public QObject {
    Q_OBJECT
public:
    IntervalReminder(const core::Clock *clock, qint64 periodMs, int checkMs, bool strictlyMore = false,
                     QObject *parent = nullptr);

    void start();
    void stop();
    // Counts the period again from now (a bill was saved).
    void reset();
    // Looks at the clock now; fires and restarts when the period is over.
    void check();

    bool isRunning() const { return m_running; }
    qint64 periodMs() const { return m_periodMs; }

Q_SIGNALS:
    void due();

private:
    const core::Clock *m_clock;
    qint64 m_periodMs;
    qint64 m_sinceMs = 0;
    bool m_running = false;
    bool m_strictlyMore = false;
    QTimer m_timer;
};

} // namespace velmo::sales
