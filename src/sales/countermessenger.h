#pragma once

#include "sales/posmessage.h"

#include <QHash>
#include <QObject>

#include <functional>

namespace velmo::sales {

// The counter's one voice: timed notices, and boxes that wait for the cashier's answer. Each part of
// the counter (its opening, the bill, the saving, the payment) speaks through it, so the screen has
// one place to listen to and one place to answer.
class CounterMessenger : public QObject {
    Q_OBJECT
public:
    using Answer = std::function<void(const QString &action)>;

    explicit CounterMessenger(QObject *parent = nullptr);

    void notice(PosMessage::Level level, const QString &title, const QString &text, int seconds = 3);
    void ask(const QString &id, PosMessage::Level level, const QString &title, const QString &text,
             const QList<PosMessage::Button> &buttons, Answer answer);
    // The cashier's answer to a box; "close" when it was dismissed.
    void answer(const QString &id, const QString &action);
    bool isAwaitingAnswer(const QString &id) const { return m_answers.contains(id); }
    // A box whose question no longer stands: its answer is never run.
    void forget(const QString &id) { m_answers.remove(id); }

Q_SIGNALS:
    void message(const velmo::sales::PosMessage &message);

private:
    QHash<QString, Answer> m_answers;
};

} // namespace velmo::sales
