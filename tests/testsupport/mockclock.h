#pragma once

#include "core/clock.h"

namespace velmo::test {

// A clock that only moves when the test says so.
class MockClock : public core::Clock {
public:
    explicit MockClock(QDateTime start = QDateTime(QDate(2026, 12, 15), QTime(10, 0), Qt::UTC))
        : m_now(start) {}
    QDateTime now() const override { return m_now; }
    void set(const QDateTime &now) { m_now = now; }
    void advanceMs(qint64 ms) { m_now = m_now.addMSecs(ms); }
    void advanceSecs(qint64 s) { m_now = m_now.addSecs(s); }

private:
    QDateTime m_now;
};

} // namespace velmo::test
