#include "sales/views/scannerkeyfilter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <memory>

namespace velmo::sales {

ScannerKeyFilter::ScannerKeyFilter(QObject *parent)
    : QObject(parent) {
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    m_clock = [elapsed] { return elapsed->elapsed(); };
    m_holdTimer.setSingleShot(true);
    m_holdTimer.setInterval(HoldMs);
    // A quiet spell on the handling clock may only mean the interface thread was busy: keys already
    // waiting in the queue are handled first, and the held digits go out only if none came.
    connect(&m_holdTimer, &QTimer::timeout, this, [this] {
        const quint64 seen = m_keysSeen;
        QMetaObject::invokeMethod(
            this,
            [this, seen] {
                if (m_keysSeen == seen)
                    flushHeld();
                else if (!m_held.isEmpty())
                    m_holdTimer.start(); // keys came meanwhile: wait for the next quiet spell
            },
            Qt::QueuedConnection);
    });
}

QString ScannerKeyFilter::heldText() const {
    QString text;
    for (const Held &h : m_held)
        text += h.text;
    return text;
}

bool ScannerKeyFilter::handleKeyPress(QWidget *target, QKeyEvent *event) {
    if (m_replaying || !target)
        return false;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    const QString text = event->text();
    // The key's own time where the window system stamps it: on a busy machine keys a scanner sent
    // 20 ms apart can be handled 100 ms apart, and the gap that matters is the one at the keyboard.
    const qint64 now = event->timestamp() != 0 && m_useEventTime ? qint64(event->timestamp()) : m_clock();
    ++m_keysSeen;

    const bool letterOrDigit = mods == Qt::NoModifier && text.size() == 1 && text.at(0).isLetterOrNumber();
    if (letterOrDigit) {
        if (!m_buffer.continues(now))
            flushHeld(); // the keys before were typed by hand: they go where they were typed
        m_buffer.feed(text.at(0), now);
        if (!text.at(0).isDigit()) {
            // A scan is digits only; a letter is typing, delivered as it comes.
            flushHeld();
            return false;
        }
        m_held.append({target, event->key(), event->modifiers(), text});
        m_holdTimer.start();
        return true;
    }

    const bool enter =
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && mods == Qt::NoModifier;
    if (enter) {
        const bool continuing = m_buffer.continues(now) || !m_held.isEmpty();
        const auto code = m_buffer.enter();
        if (code && continuing && heldText() == *code) {
            m_held.clear();
            m_holdTimer.stop();
            event->accept();
            Q_EMIT scanned(*code);
            return true;
        }
        flushHeld();
        return false;
    }

    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
        return false; // a scanner presses Shift for capitals; it does not end anything
    default:
        break;
    }
    flushHeld();
    m_buffer.clear();
    return false;
}

void ScannerKeyFilter::flushHeld() {
    m_holdTimer.stop();
    if (m_held.isEmpty())
        return;
    const QList<Held> held = std::exchange(m_held, {});
    m_replaying = true;
    for (const Held &h : held) {
        if (!h.target)
            continue; // the field closed meanwhile
        QKeyEvent press(QEvent::KeyPress, h.key, h.modifiers, h.text);
        QCoreApplication::sendEvent(h.target, &press);
        QKeyEvent release(QEvent::KeyRelease, h.key, h.modifiers, h.text);
        QCoreApplication::sendEvent(h.target, &release);
    }
    m_replaying = false;
}

} // namespace velmo::sales
