/*
 * Shows an AlertRecord in a modal dialog. showAlert fills the icon, title and description and
 * rebuilds the button row on each call, so one dialog can show alert after alert. A button click
 * emits actionChosen with that button's action and accepts the dialog. The single-shot timer emits
 * "dismiss" and rejects it. statusColour turns a status name into a theme colour for the icon.
 */
#include "core/widgets/views/modalalert.h"
#include "core/widgets/views/retranslate.h"

#include "core/i18n/languageservice.h"
#include "core/views/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo::widgets {

// The name is lower-cased before matching. Any other name, including an empty one or "secondary",
// gets TextMuted.
QColor statusColour(const QString &name) {
    const QString n = name.toLower();
    if (n == QLatin1String("success"))
        return core::theme::Success;
    if (n == QLatin1String("danger") || n == QLatin1String("error"))
        return core::theme::Danger;
    if (n == QLatin1String("warning"))
        return core::theme::Warning;
    if (n == QLatin1String("info"))
        return core::theme::Info;
    if (n == QLatin1String("primary"))
        return core::theme::Primary;
    return core::theme::TextMuted;
}

ModalAlert::ModalAlert(QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("modalAlert"));
    setModal(true);
    setMinimumWidth(420);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 20);
    layout->setSpacing(10);
    m_icon = new QLabel(this);
    m_icon->setAlignment(Qt::AlignCenter);
    m_icon->setFixedSize(52, 52);
    auto *iconRow = new QHBoxLayout;
    iconRow->addStretch();
    iconRow->addWidget(m_icon);
    iconRow->addStretch();
    layout->addLayout(iconRow);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("alertTitle"));
    m_title->setProperty("role", QStringLiteral("subheading"));
    m_title->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_title);
    m_description = new QLabel(this);
    m_description->setObjectName(QStringLiteral("alertDescription"));
    m_description->setAlignment(Qt::AlignCenter);
    m_description->setWordWrap(true);
    m_description->setTextFormat(Qt::PlainText);
    layout->addWidget(m_description);
    m_buttons = new QHBoxLayout;
    m_buttons->addStretch();
    layout->addSpacing(6);
    layout->addLayout(m_buttons);
    tr::follow(this);

    m_autoDismiss.setSingleShot(true);
    connect(&m_autoDismiss, &QTimer::timeout, this, [this] {
        Q_EMIT actionChosen(QStringLiteral("dismiss"));
        reject();
    });
    // Any way of closing the dialog, whether a button, Escape or reject, stops a pending
    // countdown, so it cannot fire after the dialog has closed.
    connect(this, &QDialog::finished, &m_autoDismiss, &QTimer::stop);
}

void ModalAlert::showAlert(const AlertRecord &alert) {
    m_alert = alert;
    setWindowTitle(alert.title);
    const QColor colour = statusColour(alert.status);
    // Unlike statusColour, this compares the exact case. "danger", "info" and any status not
    // listed get the "i" glyph.
    const QString glyph = alert.status == QLatin1String("success")   ? QStringLiteral("✓")
                          : alert.status == QLatin1String("error")   ? QStringLiteral("!")
                          : alert.status == QLatin1String("warning") ? QStringLiteral("⚠")
                                                                     : QStringLiteral("i");
    m_icon->setText(glyph);
    // A circle with a radius of half the 52 px label. The background is the status colour at alpha
    // 36 out of 255, written as #AARRGGBB.
    m_icon->setStyleSheet(
        QStringLiteral("border-radius: 26px; font-size: 24px; font-weight: 700; color: %1; background: %2;")
            .arg(colour.name(),
                 QColor(colour.red(), colour.green(), colour.blue(), 36).name(QColor::HexArgb)));
    // Titles, descriptions and button labels are translation keys (a text already translated looks
    // itself up unchanged), so an open alert follows a language switch.
    tr::text(m_title, alert.title);
    tr::text(m_description, alert.description);
    // An empty description hides its label, so no blank line is left.
    m_description->setVisible(!alert.description.isEmpty());

    // Index 0 is the leading stretch from the constructor. Everything after it, meaning the
    // previous alert's buttons and the trailing stretch, is removed. For a stretch item, widget()
    // is null, and deleting null does nothing.
    while (m_buttons->count() > 1) {
        QLayoutItem *item = m_buttons->takeAt(1);
        delete item->widget();
        delete item;
    }
    QPushButton *first = nullptr;
    for (const AlertButton &button : alert.buttons) {
        auto *push = new QPushButton(this);
        tr::text(push, button.label);
        push->setObjectName(QStringLiteral("alertButton_") + button.action);
        // Only a cssClass containing "primary" gives the primary role; every other button gets an
        // empty role.
        push->setProperty("role", button.cssClass.contains(QLatin1String("primary"))
                                      ? QStringLiteral("primary")
                                      : QString());
        // The action is copied into the handler, because the loop's button reference does not
        // outlive this call.
        const QString action = button.action;
        connect(push, &QPushButton::clicked, this, [this, action] {
            Q_EMIT actionChosen(action);
            accept();
        });
        m_buttons->addWidget(push);
        // The first button becomes the default, so Enter presses it.
        if (!first) {
            first = push;
            push->setDefault(true);
        }
    }
    m_buttons->addStretch();
    // For example, 5 seconds starts a 5000 ms countdown. Zero or a negative value stops any
    // countdown left from a previous alert.
    if (alert.autoDismissSeconds > 0)
        m_autoDismiss.start(alert.autoDismissSeconds * 1000);
    else
        m_autoDismiss.stop();
    // open() shows the dialog without blocking. If it is already visible, its contents are just
    // replaced in place.
    if (!isVisible())
        open();
    // Focus is set after showing, so keyboard input goes to the first button. An alert with no
    // buttons leaves focus where it is.
    if (first)
        first->setFocus();
}

} // namespace velmo::widgets
