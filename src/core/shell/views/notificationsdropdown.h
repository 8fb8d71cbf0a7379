#pragma once

#include <QFrame>
#include <QPointer>
#include <QToolButton>

class QLabel;
class QVBoxLayout;

namespace velmo::core {

class SystemNotificationService;

// The bell in the header: its badge (pending items, no sales today, inactivity; "99+" above 99,
// hidden at 0) and the drop-down list that leads to the work waiting.
class NotificationsButton : public QToolButton {
    Q_OBJECT
public:
    NotificationsButton(SystemNotificationService *service, QWidget *parent = nullptr);

    QString badgeText() const;
    QWidget *dropdown() const { return m_dropdown; }
    void openDropdown();

Q_SIGNALS:
    void navigateRequested(const QString &path);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateBadge();
    void placeBadge();
    void fillDropdown();

    QPointer<SystemNotificationService> m_service;
    QLabel *m_badge;
    QPointer<QFrame> m_dropdown;
};

} // namespace velmo::core
