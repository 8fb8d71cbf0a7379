#include "sales/views/postoasts.h"

#include "core/views/theme.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace velmo::sales {

namespace {

constexpr int Width = 340;

QColor colourOf(PosMessage::Level level) {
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
    return core::theme::Info;
}

bool leaving(const QWidget *toast) {
    return toast->property("leaving").toBool();
}

} // namespace

PosToasts::PosToasts(QWidget *host)
    : QWidget(host)
    , m_host(host) {
    setObjectName(QStringLiteral("posToasts"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    m_host->installEventFilter(this);
    setFixedWidth(Width);
    place();
}

QList<QWidget *> PosToasts::toasts() const {
    QList<QWidget *> out;
    for (QWidget *w : findChildren<QWidget *>(QStringLiteral("posToast"), Qt::FindDirectChildrenOnly)) {
        if (!leaving(w))
            out.append(w);
    }
    return out;
}

void PosToasts::place() {
    // Each notice has the height of the lines it wraps to (see show()); the column holds them all.
    const QList<QWidget *> shown = toasts();
    int height = 0;
    for (QWidget *toast : shown)
        height += toast->height();
    if (!shown.isEmpty())
        height += m_layout->spacing() * int(shown.size() - 1);
    resize(Width, qMax(1, height));
    move(m_host->width() - Width - 16, 12);
    setVisible(!toasts().isEmpty());
    raise();
}

QStringList PosToasts::visibleTitles() const {
    QStringList titles;
    for (QWidget *toast : toasts())
        titles << toast->property("toastTitle").toString();
    return titles;
}

void PosToasts::remove(QWidget *toast) {
    toast->setProperty("leaving", true);
    toast->hide();
    m_layout->removeWidget(toast);
    toast->deleteLater();
}

void PosToasts::show(const PosMessage &message) {
    const QString key = message.title + u'\n' + message.text;
    QList<QWidget *> shown = toasts();
    for (QWidget *toast : shown) {
        if (toast->property("toastKey").toString() == key)
            return; // the same notice is still on screen
    }
    // At most three at a time: the oldest make room for the newest.
    while (shown.size() >= MaxVisible)
        remove(shown.takeFirst());

    auto *toast = new QFrame(this);
    toast->setObjectName(QStringLiteral("posToast"));
    toast->setProperty("toastKey", key);
    toast->setProperty("toastTitle", message.title);
    const QColor colour = colourOf(message.level);
    toast->setStyleSheet(
        QStringLiteral("#posToast { background: white; border: 1px solid %1; border-left: 5px solid "
                       "%1; border-radius: 8px; }")
            .arg(colour.name()));
    auto *layout = new QVBoxLayout(toast);
    layout->setContentsMargins(14, 8, 12, 10);
    layout->setSpacing(2);
    auto *title = new QLabel(message.title, toast);
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    title->setWordWrap(true);
    auto *text = new QLabel(message.text, toast);
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    text->setVisible(!message.text.isEmpty());
    // A word-wrapped label's size hint is one line; each asks for the lines it wraps to at the
    // toast's width, or a long notice (an expired batch's name and date) is cut off.
    const int textWidth = Width - 14 - 12 - 6; // the margins, the coloured edge and the border
    int height = 8 + 10 + 2;                   // the margins and the border
    for (QLabel *label : {title, text}) {
        label->setFixedWidth(textWidth);
        label->setFixedHeight(label->heightForWidth(textWidth));
        if (label == title || !message.text.isEmpty())
            height += label->height();
    }
    if (!message.text.isEmpty())
        height += layout->spacing();
    toast->setFixedSize(Width, height);
    layout->addWidget(title);
    layout->addWidget(text);
    m_layout->addWidget(toast);
    QTimer::singleShot(qMax(1, message.seconds) * 1000, toast, [this, toast] {
        remove(toast);
        place();
    });
    place();
}

bool PosToasts::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_host && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

} // namespace velmo::sales
