#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

namespace velmo::sales {

// Something the counter tells the cashier, as data: the screen decides how it looks. A notice
// closes itself after `seconds`; a box waits for one of its buttons and reports the chosen action
// back to the controller under `id` (Escape answers "close").
struct PosMessage {
    enum class Kind { Notice, Box };
    enum class Level { Success, Info, Warning, Error };

    struct Button {
        QString label;  // shown text, already translated
        QString action; // what the answer carries
        bool primary = false;
        QString hint; // the key that presses it, e.g. "Esc", "Del", "Enter"
    };

    Kind kind = Kind::Notice;
    Level level = Level::Info;
    QString id; // the question's purpose ("sale-completed", "unsaved-bill", ...); empty for notices
    QString title;
    QString text;
    int seconds = 3;
    QList<Button> buttons;
};

} // namespace velmo::sales

Q_DECLARE_METATYPE(velmo::sales::PosMessage)
