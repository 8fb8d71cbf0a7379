/*
 * Provides the header bell button with a count badge and a popup list of notifications. The
 * service's summary and inactivity signals and language changes all call updateBadge. That method
 * rebuilds the badge text, tooltip and accessible name, repositions the badge, and refills the
 * popup when it is open. openDropdown creates the popup once, asks the service for a fresh
 * summary, fills and places it, and focuses the first clickable row. fillDropdown rebuilds every
 * row from the service's current state. A clickable row hides the popup and emits
 * navigateRequested with its group's route.
 */
#include "core/shell/views/notificationsdropdown.h"

#include "core/i18n/languageservice.h"
#include "core/shell/systemnotificationservice.h"
#include "core/shell/views/icons.h"
#include "core/views/theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmo::core {

namespace {

struct Look {
    QString icon;
    QColor color;
};

// Any other urgency, including an empty one, gets the plain bell in the muted colour.
Look lookFor(const QString &urgency) {
    if (urgency == QLatin1String("danger"))
        return {QStringLiteral("error"), theme::Danger};
    if (urgency == QLatin1String("warning"))
        return {QStringLiteral("warning"), theme::Warning};
    if (urgency == QLatin1String("info"))
        return {QStringLiteral("info"), theme::Info};
    return {QStringLiteral("notifications"), theme::TextMuted};
}

// Theme scale applied to a pixel size: at scale 1.5, 8 becomes 12 and 22 becomes 33.
int scaled(int value) {
    return qRound(value * theme::currentScale());
}

// A row of the list that leads somewhere: clicked, or Enter/Space while it has the focus.
class NoticeItem : public QFrame {
public:
    using QFrame::QFrame;
    // Only group rows set this. When it is unset, clicks do nothing and keys go to QFrame.
    std::function<void()> activated;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        // The release must land inside the row, so pressing and then dragging off cancels the
        // click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && activated)
            activated();
    }
    void keyPressEvent(QKeyEvent *event) override {
        const int key = event->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && activated) {
            activated();
            return;
        }
        // Keys other than the activating ones go to QFrame, so focus keys keep working.
        QFrame::keyPressEvent(event);
    }
};

// One row: an icon, a bold title and a muted line.
NoticeItem *makeItem(const Look &look, const QString &title, const QString &line, bool clickable,
                     QWidget *parent) {
    auto *item = new NoticeItem(parent);
    item->setProperty("role", QStringLiteral("noticeItem"));
    // Lets style-sheet rules keyed on the role and clickable properties paint the frame
    // background.
    item->setAttribute(Qt::WA_StyledBackground);
    if (clickable) {
        item->setProperty("clickable", true);
        // Only clickable rows take focus, and openDropdown finds them through the clickable
        // property.
        item->setFocusPolicy(Qt::StrongFocus);
        item->setCursor(Qt::PointingHandCursor);
    }
    auto *row = new QHBoxLayout(item);
    row->setContentsMargins(scaled(8), scaled(8), scaled(8), scaled(8));
    row->setSpacing(scaled(10));
    auto *iconLabel = new QLabel(item);
    const int side = scaled(22);
    iconLabel->setPixmap(velmo::core::icon(look.icon, look.color).pixmap(side, side));
    iconLabel->setFixedSize(side, side);
    // The child labels ignore the mouse, so clicks land on the NoticeItem and reach its
    // mouseReleaseEvent.
    iconLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(iconLabel, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(scaled(2));
    auto *titleLabel = new QLabel(title, item);
    titleLabel->setWordWrap(true);
    titleLabel->setStyleSheet(QStringLiteral("font-weight: 600;"));
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *lineLabel = new QLabel(line, item);
    lineLabel->setWordWrap(true);
    lineLabel->setProperty("role", QStringLiteral("muted"));
    lineLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(titleLabel);
    texts->addWidget(lineLabel);
    row->addLayout(texts, 1);
    // Screen readers get the title and the line as one sentence.
    item->setAccessibleName(title + QStringLiteral(". ") + line);
    return item;
}

} // namespace

NotificationsButton::NotificationsButton(SystemNotificationService *service, QWidget *parent)
    : QToolButton(parent)
    , m_service(service) {
    setObjectName(QStringLiteral("headerNotifications"));
    setProperty("role", QStringLiteral("headerButton"));
    setIcon(velmo::core::icon(QStringLiteral("notifications")));
    setCursor(Qt::PointingHandCursor);
    setAutoRaise(true);
    const int side = qRound(18 * theme::currentScale());
    setIconSize(QSize(side, side));

    m_badge = new QLabel(this);
    m_badge->setObjectName(QStringLiteral("notificationBadge"));
    m_badge->setProperty("role", QStringLiteral("badge"));
    m_badge->setAlignment(Qt::AlignCenter);
    // Clicks on the badge pass through to the button, so the badge never blocks opening the popup.
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(this, &QToolButton::clicked, this, &NotificationsButton::openDropdown);
    if (m_service) {
        connect(m_service, &SystemNotificationService::summaryChanged, this, [this] { updateBadge(); });
        connect(m_service, &SystemNotificationService::inactivityAlertChanged, this,
                [this] { updateBadge(); });
        // Appearing: take the current state, then ask the server.
        m_service->fetchSummary();
    }
    // Language changes re-run updateBadge, which re-translates the tooltip and accessible name.
    if (LanguageService *language = LanguageService::instance())
        connect(language, &LanguageService::languageChanged, this, [this] { updateBadge(); });
    // Shows whatever state exists now. Without a service the count is 0.
    updateBadge();
}

QString NotificationsButton::badgeText() const {
    // Reports an empty string while the badge is hidden.
    return m_badge->isHidden() ? QString() : m_badge->text();
}

void NotificationsButton::updateBadge() {
    const qint64 count =
        m_service ? notificationBadgeCount(m_service->summary(), m_service->inactivityAlert()) : 0;
    const QString text = notificationBadgeText(count);
    m_badge->setText(text);
    // The badge is hidden exactly when notificationBadgeText returns an empty string.
    m_badge->setVisible(!text.isEmpty());
    setToolTip(t("HEADER.NOTIFICATIONS"));
    setAccessibleName(t("HEADER.NOTIFICATIONS") +
                      (text.isEmpty() ? QString() : QStringLiteral(" (") + text + QLatin1Char(')')));
    placeBadge();
    // A closed popup is not refilled here. The next openDropdown fills it.
    if (m_dropdown && m_dropdown->isVisible())
        fillDropdown();
}

void NotificationsButton::placeBadge() {
    m_badge->adjustSize();
    // The height is the font line height plus 2. The width is at least that height, so a one-digit
    // count gives a square badge.
    const int height = m_badge->fontMetrics().height() + 2;
    const int width = qMax(height, m_badge->sizeHint().width());
    m_badge->resize(width, height);
    // The badge starts over the bell's right third and runs on to the right, so the bell stays
    // visible whatever the count; the button widens to hold it.
    const int side = iconSize().width();
    // With an 18 px icon at scale 1 and a 20 px badge: max(18+16, 6+40+6) = 52 px minimum width.
    setMinimumWidth(qMax(side + scaled(16), side / 3 + 2 * width + scaled(6)));
    // With a 52 px button and an 18 px icon, the badge's left edge is at 26 + 3 = 29.
    m_badge->move(this->width() / 2 + side / 6, scaled(2));
    m_badge->raise();
}

// The badge position depends on the button width, so it is recomputed on every resize.
void NotificationsButton::resizeEvent(QResizeEvent *event) {
    QToolButton::resizeEvent(event);
    placeBadge();
}

void NotificationsButton::openDropdown() {
    if (!m_dropdown) {
        // Created once and reused. Qt::Popup closes it on an outside click. The layout made here
        // is the QVBoxLayout that fillDropdown casts to.
        m_dropdown = new QFrame(this, Qt::Popup);
        m_dropdown->setObjectName(QStringLiteral("notificationsDropdown"));
        m_dropdown->setProperty("role", QStringLiteral("popup"));
        m_dropdown->setAttribute(Qt::WA_StyledBackground);
        new QVBoxLayout(m_dropdown);
    }
    // Each opening asks for fresh data. When the answer triggers summaryChanged, updateBadge
    // refills the popup while it is visible.
    if (m_service)
        m_service->fetchSummary();
    fillDropdown();
    const int width = scaled(360);
    m_dropdown->setFixedWidth(width);
    m_dropdown->adjustSize();
    // The popup's right edge lines up with the button's right edge, 4 px below it.
    QPoint at = mapToGlobal(QPoint(this->width() - width, height() + 4));
    if (const QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // Clamps horizontally into the available area. With an area from 0 to 1919 and a width of
        // 360, x is kept at or below 1559.
        at.setX(qBound(area.left(), at.x(), area.right() - width));
    }
    m_dropdown->move(at);
    m_dropdown->show();
    // Focus goes to the first clickable row found, so Enter or Space can follow it at once.
    for (QFrame *item : m_dropdown->findChildren<QFrame *>()) {
        if (item->property("clickable").toBool()) {
            item->setFocus(Qt::PopupFocusReason);
            break;
        }
    }
}

void NotificationsButton::fillDropdown() {
    auto *layout = static_cast<QVBoxLayout *>(m_dropdown->layout());
    // Old rows are taken out of the layout and deleted later rather than at once, so a row whose
    // own event handler is running is not destroyed under it.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    layout->setContentsMargins(scaled(10), scaled(10), scaled(10), scaled(10));
    layout->setSpacing(scaled(4));
    auto *title = new QLabel(t("HEADER.NOTIFICATIONS"), m_dropdown);
    title->setProperty("role", QStringLiteral("popupTitle"));
    layout->addWidget(title);

    const NotificationSummary summary = m_service ? m_service->summary() : NotificationSummary();
    const bool inactive = m_service && m_service->inactivityAlert();
    // Every row added below increments this count. A count of zero shows the all-caught-up
    // placeholder instead.
    int rows = 0;
    if (inactive) {
        layout->addWidget(makeItem({QStringLiteral("schedule"), theme::Warning}, t("Inactivity Detected"),
                                   t("You have been inactive for 1 hour."), false, m_dropdown));
        ++rows;
    }
    if (!summary.hasSalesToday) {
        layout->addWidget(makeItem({QStringLiteral("trending_down"), theme::Danger}, t("No Sales Today"),
                                   t("Action required. Review sales strategy."), false, m_dropdown));
        ++rows;
    }
    for (const NotificationGroup &group : summary.groups) {
        NoticeItem *item = makeItem(lookFor(group.urgency), group.label,
                                    t("Pending: ") + QString::number(group.count), true, m_dropdown);
        // The object name carries the group's route, so each row can be found by route.
        item->setObjectName(QStringLiteral("notice:") + group.route);
        const QString path = notificationRoute(group.route);
        // The stored lambda checks this pointer and does nothing once the button is gone.
        QPointer<NotificationsButton> self(this);
        item->activated = [self, path] {
            if (!self)
                return;
            // The popup is hidden before the signal, so navigation happens with the list already
            // closed.
            if (self->m_dropdown)
                self->m_dropdown->hide();
            Q_EMIT self->navigateRequested(path);
        };
        layout->addWidget(item);
        ++rows;
    }
    if (rows == 0) {
        auto *empty = new QWidget(m_dropdown);
        auto *column = new QVBoxLayout(empty);
        column->setContentsMargins(0, scaled(16), 0, scaled(16));
        auto *check = new QLabel(empty);
        const int side = scaled(36);
        check->setPixmap(
            velmo::core::icon(QStringLiteral("check_circle"), theme::Success).pixmap(side, side));
        check->setAlignment(Qt::AlignCenter);
        auto *caption = new QLabel(t("HEADER.ALL_CAUGHT_UP"), empty);
        caption->setObjectName(QStringLiteral("allCaughtUp"));
        caption->setAlignment(Qt::AlignCenter);
        caption->setWordWrap(true);
        caption->setProperty("role", QStringLiteral("muted"));
        column->addWidget(check);
        column->addWidget(caption);
        layout->addWidget(empty);
    }
    // Resizes the popup so its height follows the new number of rows.
    m_dropdown->adjustSize();
}

} // namespace velmo::core
