/*
 * Shows one PosMessage as a modal dialog: a coloured level glyph, title, plain text and a row of
 * buttons built from the message's button list. Every way out (a button, the shortcut keys,
 * reject, the window's close) ends in choose or closeEvent. m_answered makes sure chosen(id,
 * action) is emitted at most once per box. Keys are mapped to buttons by their hint and their
 * place in the list, and keys without a mapping never leave the box.
 */
#include "sales/views/posmessagebox.h"

#include "core/views/theme.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo::sales {

namespace {

QColor levelColour(PosMessage::Level level) {
    switch (level) {
    case PosMessage::Level::Success:
        return core::theme::Success;
    case PosMessage::Level::Warning:
        return core::theme::Warning;
    case PosMessage::Level::Error:
        return core::theme::Danger;
    case PosMessage::Level::Info:
        return core::theme::Info;
    }
    // Reached only by a value outside the four listed levels; it then falls back to the Info
    // colour.
    return core::theme::Info;
}

QString levelGlyph(PosMessage::Level level) {
    switch (level) {
    case PosMessage::Level::Success:
        return QStringLiteral("✓");
    case PosMessage::Level::Warning:
        return QStringLiteral("!");
    case PosMessage::Level::Error:
        return QStringLiteral("✕");
    case PosMessage::Level::Info:
        return QStringLiteral("i");
    }
    // Like levelColour, an unlisted level falls back to the Info glyph.
    return QStringLiteral("i");
}

} // namespace

PosMessageBox::PosMessageBox(const PosMessage &message, QWidget *parent)
    : QDialog(parent)
    , m_message(message) {
    setObjectName(QStringLiteral("posMessageBox"));
    setModal(true);
    setWindowTitle(message.title);
    setMinimumWidth(440);
    setMaximumWidth(560);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(core::theme::SpaceMd);

    auto *top = new QHBoxLayout;
    auto *icon = new QLabel(levelGlyph(message.level), this);
    icon->setAlignment(Qt::AlignCenter);
    icon->setFixedSize(40, 40);
    const QColor colour = levelColour(message.level);
    // The icon's circle is the level colour at alpha 40 out of 255, behind the glyph drawn in the
    // full colour.
    icon->setStyleSheet(QStringLiteral("border-radius: 20px; font-size: 20px; font-weight: 700; color: %1;"
                                       "background: rgba(%2, %3, %4, 40);")
                            .arg(colour.name())
                            .arg(colour.red())
                            .arg(colour.green())
                            .arg(colour.blue()));
    top->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    auto *title = new QLabel(message.title, this);
    title->setObjectName(QStringLiteral("posMessageTitle"));
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600;"));
    texts->addWidget(title);
    auto *text = new QLabel(message.text, this);
    text->setObjectName(QStringLiteral("posMessageText"));
    text->setWordWrap(true);
    // Plain text format keeps a message's text from ever being read as rich text.
    text->setTextFormat(Qt::PlainText);
    texts->addWidget(text);
    top->addLayout(texts, 1);
    layout->addLayout(top);

    auto *row = new QHBoxLayout;
    row->addStretch();
    for (const PosMessage::Button &b : message.buttons) {
        // A button with a hint shows it in brackets after its label, for example "Cancel Bill
        // [Del]".
        const QString label = b.hint.isEmpty() ? b.label : b.label + QStringLiteral("  [") + b.hint + u']';
        auto *button = new QPushButton(label, this);
        button->setObjectName(QStringLiteral("posMessageButton_") + b.action);
        button->setAutoDefault(false);
        // Both flags are off so that QDialog never presses a button on Return itself;
        // keyPressEvent decides what Return means.
        button->setDefault(false);
        if (b.primary) {
            core::theme::setRole(button, "primary");
            // Focus goes to the primary button. With several primary buttons the last one becomes
            // the focus proxy, while Return picks the first.
            setFocusProxy(button);
        }
        // The action is copied out before capture, so the lambda does not keep a reference into
        // the loop variable.
        const QString action = b.action;
        connect(button, &QPushButton::clicked, this, [this, action] { choose(action); });
        row->addWidget(button);
        m_buttons.append(button);
    }
    layout->addLayout(row);
    // Wrapped texts (a long Tamil sentence) get the height they need at the width the box takes;
    // sized from the plain size hint they were cut off at the top and bottom.
    const int width = qBound(minimumWidth(), sizeHint().width(), maximumWidth());
    resize(width, qMax(sizeHint().height(), layout->totalHeightForWidth(width)));
}

// The first answer wins; any later click, key or close does nothing. accept() then closes the
// dialog.
void PosMessageBox::choose(const QString &action) {
    if (m_answered)
        return;
    m_answered = true;
    Q_EMIT chosen(m_message.id, action);
    accept();
}

void PosMessageBox::keyPressEvent(QKeyEvent *event) {
    const auto &buttons = m_message.buttons;
    switch (event->key()) {
    case Qt::Key_Escape: {
        // Escape takes the button marked for it, else a harmless close or stay; never a button
        // that cancels or restocks a bill, whatever its place.
        QString action = QStringLiteral("close");
        bool marked = false;
        for (const PosMessage::Button &b : buttons) {
            if (b.hint == QLatin1String("Esc")) {
                action = b.action;
                marked = true;
                break;
            }
        }
        // Used only when no button is marked Esc: the first "close" or "stay" button is taken. If
        // neither exists, "close" is reported even though no button carries it.
        for (const PosMessage::Button &b : buttons) {
            if (marked)
                break;
            if (b.action == QLatin1String("close") || b.action == QLatin1String("stay")) {
                action = b.action;
                break;
            }
        }
        choose(action);
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Auto-repeat is ignored, so a held Return answers nothing. With no buttons at all, Return
        // does nothing.
        if (event->isAutoRepeat() || buttons.isEmpty())
            return;
        // Without a primary button, Return takes the first button.
        QString action = buttons.first().action;
        for (const PosMessage::Button &b : buttons) {
            if (b.primary) {
                action = b.action;
                break;
            }
        }
        choose(action);
        return;
    }
    // 1 and 2 pick buttons by position; a missing button makes the key do nothing.
    case Qt::Key_1:
        if (!buttons.isEmpty())
            choose(buttons.at(0).action);
        return;
    case Qt::Key_2:
        if (buttons.size() > 1)
            choose(buttons.at(1).action);
        return;
    case Qt::Key_Delete:
        // The unsaved-bill question names Del for "Cancel Bill".
        for (const PosMessage::Button &b : buttons) {
            // Only a button marked with the hint "Del" reacts to Delete; the first such button is
            // taken.
            if (b.hint == QLatin1String("Del")) {
                choose(b.action);
                return;
            }
        }
        return;
    default:
        event->accept(); // every other key is ignored while the question is open
        return;
    }
}

// Any reject, for example one that QDialog raises itself, is reported as "close" through choose,
// so it counts as an answer.
void PosMessageBox::reject() {
    choose(QStringLiteral("close"));
}

// Closing the window without an answer still reports "close" once; after an answer it only closes.
void PosMessageBox::closeEvent(QCloseEvent *event) {
    if (!m_answered) {
        m_answered = true;
        Q_EMIT chosen(m_message.id, QStringLiteral("close"));
    }
    QDialog::closeEvent(event);
}

} // namespace velmo::sales
