/*
 * Sends every counter message out through one signal and keeps, for each box id, the callback for
 * the cashier's answer. ask stores the callback before emitting, and answer removes it before
 * running it, so each stored answer runs at most once.
 */
#include "sales/countermessenger.h"

namespace velmo::sales {

CounterMessenger::CounterMessenger(QObject *parent)
    : QObject(parent) {}

void CounterMessenger::notice(PosMessage::Level level, const QString &title, const QString &text,
                              int seconds) {
    PosMessage m;
    m.kind = PosMessage::Kind::Notice;
    m.level = level;
    m.title = title;
    m.text = text;
    m.seconds = seconds;
    Q_EMIT message(m);
}

void CounterMessenger::ask(const QString &id, PosMessage::Level level, const QString &title,
                           const QString &text, const QList<PosMessage::Button> &buttons, Answer answer) {
    PosMessage m;
    m.kind = PosMessage::Kind::Box;
    m.level = level;
    m.id = id;
    m.title = title;
    m.text = text;
    m.buttons = buttons;
    // A second ask with an id still waiting replaces the earlier callback, which then never runs.
    m_answers.insert(id, std::move(answer));
    Q_EMIT message(m);
}

void CounterMessenger::answer(const QString &id, const QString &action) {
    const auto it = m_answers.find(id);
    if (it == m_answers.end())
        return;
    // Moved out and erased before the call, so a handler that opens a new box under the same id
    // keeps that new answer.
    Answer handler = std::move(it.value());
    m_answers.erase(it);
    if (handler)
        handler(action);
}

} // namespace velmo::sales
