/*
 * Shows notices from a NotificationCenter as a column of cards in the top-right corner of a
 * window. The overlay is a child of the window, watches its resize and show events, and places
 * itself again after each one. add() runs on the center's shown signal and remove() on dismissed.
 * Each card is closed through the center, either by its close button or by a timer of DurationMs,
 * and the overlay hides whenever no card is left.
 */
#include "core/views/toastoverlay.h"

#include "core/views/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmo::core {

ToastOverlay::ToastOverlay(NotificationCenter *center, QWidget *window)
    : QWidget(window)
    , m_center(center) {
    setObjectName(QStringLiteral("toastOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    // SetFixedSize makes the overlay take exactly the size of its stacked cards, which place()
    // reads after adjustSize().
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
    window->installEventFilter(this);
    connect(center, &NotificationCenter::shown, this, &ToastOverlay::add);
    connect(center, &NotificationCenter::dismissed, this, &ToastOverlay::remove);
    hide();
}

bool ToastOverlay::eventFilter(QObject *watched, QEvent *event) {
    // Returning the base result lets the window still handle its own resize and show events.
    if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        place();
    return QWidget::eventFilter(watched, event);
}

void ToastOverlay::place() {
    auto *window = parentWidget();
    adjustSize();
    // Right edge with a 16px gap: a 1000px-wide window and a 320px-wide overlay give x = 1000 -
    // 320 - 16 = 664, y = 16.
    move(window->width() - width() - 16, 16);
    raise();
}

void ToastOverlay::add(const NotificationCenter::Notice &notice) {
    // Info is also the starting value, so the card keeps a colour even if kind matches none of the
    // cases.
    QColor accent = theme::Info;
    switch (notice.kind) {
    case NotificationCenter::Kind::Success:
        accent = theme::Success;
        break;
    case NotificationCenter::Kind::Error:
        accent = theme::Danger;
        break;
    case NotificationCenter::Kind::Warning:
        accent = theme::Warning;
        break;
    case NotificationCenter::Kind::Info:
        accent = theme::Info;
        break;
    }
    auto *toast = new QFrame(this);
    toast->setObjectName(QStringLiteral("toast"));
    toast->setFixedWidth(320);
    toast->setStyleSheet(
        QStringLiteral("QFrame#toast { background: white; border: 1px solid %1; border-left: 5px solid %2;"
                       " border-radius: 8px; }")
            .arg(theme::Border.name(), accent.name()));
    auto *layout = new QVBoxLayout(toast);
    layout->setContentsMargins(12, 8, 8, 6);
    auto *top = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    if (!notice.title.isEmpty()) {
        auto *title = new QLabel(notice.title, toast);
        title->setStyleSheet(QStringLiteral("font-weight: 600;"));
        texts->addWidget(title);
    }
    auto *message = new QLabel(notice.message, toast);
    message->setWordWrap(true);
    // Plain-text format keeps any markup in the message from being rendered.
    message->setTextFormat(Qt::PlainText);
    texts->addWidget(message);
    top->addLayout(texts, 1);
    auto *close = new QToolButton(toast);
    close->setText(QStringLiteral("×"));
    close->setAutoRaise(true);
    close->setFocusPolicy(Qt::NoFocus);
    const int id = notice.id;
    connect(close, &QToolButton::clicked, this, [this, id] { m_center->dismiss(id); });
    top->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(top);
    auto *bar = new QProgressBar(toast);
    bar->setTextVisible(false);
    bar->setFixedHeight(3);
    // The bar counts down from 1000 to 0 over DurationMs, the same time as the timer below, so an
    // empty bar marks the moment of dismissal.
    bar->setRange(0, 1000);
    bar->setValue(1000);
    bar->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: #eef2f6; } "
                                      "QProgressBar::chunk { background: %1; }")
                           .arg(accent.name()));
    layout->addWidget(bar);
    auto *animation = new QPropertyAnimation(bar, "value", toast);
    animation->setDuration(NotificationCenter::DurationMs);
    animation->setStartValue(1000);
    animation->setEndValue(0);
    animation->start();
    // The card is the timer's context, so once the card is deleted the callback is dropped and an
    // early-closed card does not call dismiss() again.
    QTimer::singleShot(NotificationCenter::DurationMs, toast, [this, id] { m_center->dismiss(id); });
    m_layout->addWidget(toast);
    m_toasts.insert(id, toast);
    show();
    place();
}

void ToastOverlay::remove(int id) {
    // take() returns null for an unknown id, so a repeated or unknown dismissal only checks
    // visibility again.
    if (QWidget *toast = m_toasts.take(id)) {
        m_layout->removeWidget(toast);
        // deleteLater() lets any event the card is still handling finish before it is freed.
        toast->deleteLater();
    }
    if (m_toasts.isEmpty())
        hide();
    else
        place();
}

} // namespace velmo::core
