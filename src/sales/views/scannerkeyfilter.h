#pragma once

#include "sales/scanbuffer.h"

#include <QKeyEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QWidget;

namespace velmo::sales {

// Catches a barcode scanner anywhere on the counter, also while a dialog or the search drop-down is
// open. Digits are held back for a moment instead of being typed: when the next one follows within
// 50 ms they may be a scan, and a scan ends with Enter as 8 to 15 digits — then nothing was typed
// anywhere and `scanned` carries the code once. Otherwise (a person typing, a short code) the held
// keys are delivered to the field they were meant for, in order, before the key that showed it.
class ScannerKeyFilter : public QObject {
    Q_OBJECT
public:
    using KeystrokeClock = std::function<qint64()>;
    static constexpr int HoldMs = int(ScanBuffer::MaxGapMs);

    explicit ScannerKeyFilter(QObject *parent = nullptr);

    // Milliseconds on a monotonic clock; tests give their own so they never wait.
    // Used instead of the window system's key times, which tests cannot set.
    void setKeystrokeClock(KeystrokeClock clock) {
        m_clock = std::move(clock);
        m_useEventTime = false;
    }

    // A key press for `target` (the focus widget of a counter window). True when the filter took
    // it: a held digit, or the Enter that ended a scan.
    bool handleKeyPress(QWidget *target, QKeyEvent *event);
    // Delivers the held keys now (the hold timer does this after 50 ms of quiet).
    void flushHeld();
    bool isReplaying() const { return m_replaying; }
    QString heldText() const;

Q_SIGNALS:
    void scanned(const QString &code);

private:
    struct Held {
        QPointer<QWidget> target;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };

    KeystrokeClock m_clock;
    bool m_useEventTime = true;
    quint64 m_keysSeen = 0;
    ScanBuffer m_buffer;
    QList<Held> m_held;
    QTimer m_holdTimer;
    bool m_replaying = false;
};

} // namespace velmo::sales
