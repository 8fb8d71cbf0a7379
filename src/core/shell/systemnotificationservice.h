#pragma once

#include "core/clock.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVector>

namespace velmo::core {

class ApiClient;
class ApiRequest;
class NotificationCenter;

struct NotificationGroup {
    QString label;
    qint64 count = 0;
    QString urgency; // "danger", "warning", "info" or anything else
    QString route;   // routing key: "stock_expiries", "pos", ...
};

// GET /system-notifications/summary. Before the first answer: sales today, nothing pending.
struct NotificationSummary {
    bool hasSalesToday = true;
    qint64 totalCount = 0;
    QVector<NotificationGroup> groups;

    static NotificationSummary fromJson(const QJsonObject &data);
};

// Badge count: pending items, plus one for "no sales today", plus one for the inactivity alert.
qint64 notificationBadgeCount(const NotificationSummary &summary, bool inactivityAlert);
// Empty at 0 (the badge is hidden), "99+" above 99.
QString notificationBadgeText(qint64 count);
// Where a group's routing key leads.
QString notificationRoute(const QString &routingKey);

// The notification summary and the inactivity alert. One instance per signed-in interface, created
// with the first notifications drop-down; its inactivity tracking runs from then on.
class SystemNotificationService : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 InactivityMs = 60 * 60 * 1000;
    static constexpr qint64 ActivityThrottleMs = 500;

    SystemNotificationService(ApiClient *api, NotificationCenter *notifications, const Clock *clock,
                              QObject *parent = nullptr);

    void fetchSummary();
    NotificationSummary summary() const { return m_summary; }
    bool inactivityAlert() const { return m_inactive; }

    // Any mouse movement, key press, click or scroll; taken at most once per 500 ms.
    void recordActivity();
    // Raises the alert once an hour has passed since the last activity. Runs from a timer; tests
    // call it after moving their clock.
    void checkInactivity();

Q_SIGNALS:
    void summaryChanged(const velmo::core::NotificationSummary &summary);
    void inactivityAlertChanged(bool inactive);

private:
    void arm();

    ApiClient *m_api;
    QPointer<NotificationCenter> m_notifications;
    const Clock *m_clock;
    NotificationSummary m_summary;
    QPointer<ApiRequest> m_request;
    QTimer m_timer;
    QDateTime m_lastActivity;
    QDateTime m_lastAccepted;
    bool m_inactive = false;
};

} // namespace velmo::core
