#pragma once

#include <QDateTime>

namespace velmo::core {

// Every rule that depends on "now" (caches, staleness, reminders, countdowns) asks a Clock, so that
// tests move time instead of sleeping.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    qint64 nowMs() const { return now().toMSecsSinceEpoch(); }
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    static SystemClock *instance() {
        static SystemClock clock;
        return &clock;
    }
};

} // namespace velmo::core
