#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace velmo::printing {

// The waits of the print flow (the automatic print after 500 ms, the 150 ms for the printable
// layout to be drawn) go through here, so tests move time by hand instead of sleeping.
class Delays {
public:
    virtual ~Delays() = default;
    // Runs `fn` after `ms` milliseconds unless `context` is destroyed first.
    virtual void after(int ms, QObject *context, std::function<void()> fn) = 0;

    // The real clock: a single-shot timer bound to the context.
    static Delays *timers();
};

class TimerDelays final : public Delays {
public:
    void after(int ms, QObject *context, std::function<void()> fn) override {
        QTimer::singleShot(ms, context, std::move(fn));
    }
};

inline Delays *Delays::timers() {
    static TimerDelays delays;
    return &delays;
}

} // namespace velmo::printing
