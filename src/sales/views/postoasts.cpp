#include "sales/views/postoasts.h"

#include "core/views/theme.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace velmo::sales {

namespace {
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
} // namespace

PosToasts::PosToasts(QWidget *host)
    : QWidget(host)
    , m_host(host) {
    setObjectName(QStringLiteral("posToasts"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    m_layout->addStretch();
    m_host->installEventFilter(this);
    place();
}

void PosToasts::place() {
    const int width = 380;
    int height = 0;
    for (int i = 0; i < m_layout->count(); ++i) {
        if (QWidget *w = m_layout->itemAt(i)->widget())
            height += w->sizeHint().height() + m_layout->spacing();
    }
    setGeometry(m_host->width() - width - 16, 16, width, qMax(1, height));
    raise();
}

QStringList PosToasts::visibleTitles() const {
    QStringList titles;
    for (QLabel *label : findChildren<QLabel *>())
        titles << label->property("toastTitle").toString();
    return titles;
}

void PosToasts::show(const PosMessage &message) {
    const QString key = message.title + u'\n' + message.text;
    for (QLabel *label : findChildren<QLabel *>()) {
        if (label->property("toastKey").toString() == key)
            return;
    }
    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("posToast"));
    label->setProperty("toastKey", key);
    label->setProperty("toastTitle", message.title);
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    const QColor colour = colourOf(message.level);
    label->setText(QStringLiteral("<b>%1</b><br>%2")
                       .arg(message.title.toHtmlEscaped(),
                            message.text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"))));
    label->setStyleSheet(
        QStringLiteral("QLabel { background: white; border: 1px solid %1; border-left: 5px solid %1;"
                       " border-radius: 8px; padding: 10px 12px; color: %2; }")
            .arg(colour.name(), core::theme::Text.name()));
    m_layout->addWidget(label);
    QTimer::singleShot(qMax(1, message.seconds) * 1000, label, [this, label] {
        label->deleteLater();
        QTimer::singleShot(0, this, &PosToasts::place);
    });
    QWidget::show();
    place();
}

bool PosToasts::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_host && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

} // namespace velmo::sales
