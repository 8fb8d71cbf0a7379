/*
 * Parses the notification summary sent by the server, derives the badge count, badge text and
 * target route from it, and tracks inactivity. SystemNotificationService keeps the last good
 * summary. recordActivity and a single-shot timer share m_lastActivity. Once an hour passes
 * without accepted activity, checkInactivity raises the alert, and the timer stays idle until
 * recordActivity clears it.
 */
#include "core/shell/systemnotificationservice.h"

#include "core/api/apiclient.h"
#include "core/i18n/languageservice.h"
#include "core/notificationcenter.h"
#include "core/shell/routes.h"

#include <QJsonArray>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcShellNotices, "velmo.shell")

namespace velmo::core {

NotificationSummary NotificationSummary::fromJson(const QJsonObject &data) {
    NotificationSummary summary;
    // A missing has_sales_today counts as sales made, adding nothing to the badge; counts are read
    // as doubles and truncated, and group entries that are not non-empty objects are skipped.
    summary.hasSalesToday = data.value(QLatin1String("has_sales_today")).toBool(true);
    summary.totalCount = qint64(data.value(QLatin1String("total_count")).toDouble());
    for (const QJsonValue &value : data.value(QLatin1String("groups")).toArray()) {
        const QJsonObject group = value.toObject();
        if (group.isEmpty())
            continue;
        NotificationGroup g;
        g.label = group.value(QLatin1String("label")).toString();
        g.count = qint64(group.value(QLatin1String("count")).toDouble());
        g.urgency = group.value(QLatin1String("urgency")).toString();
        g.route = group.value(QLatin1String("route")).toString();
        summary.groups << g;
    }
    return summary;
}

qint64 notificationBadgeCount(const NotificationSummary &summary, bool inactivityAlert) {
    // Example: totalCount 3, no sales today and the alert raised gives 3 + 1 + 1 = 5.
    return summary.totalCount + (summary.hasSalesToday ? 0 : 1) + (inactivityAlert ? 1 : 0);
}

QString notificationBadgeText(qint64 count) {
    if (count <= 0)
        return {};
    return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

QString notificationRoute(const QString &routingKey) {
    if (routingKey == QLatin1String("stock_expiries"))
        return DASHBOARD_ROUTES::INVENTORY::EXPIRED_STOCKS;
    if (routingKey == QLatin1String("pos"))
        return DASHBOARD_ROUTES::POS;
    if (routingKey == QLatin1String("purchase_orders"))
        return DASHBOARD_ROUTES::PURCHASE::ALL_ORDERS;
    if (routingKey == QLatin1String("purchase_invoices"))
        return DASHBOARD_ROUTES::PURCHASE::ALL;
    if (routingKey == QLatin1String("expiry_returns"))
        return DASHBOARD_ROUTES::PURCHASE::EXPIRY_RETURN;
    // Unknown or empty keys lead to the dashboard.
    return DASHBOARD_ROUTES::DASHBOARD;
}

SystemNotificationService::SystemNotificationService(ApiClient *api, NotificationCenter *notifications,
                                                     const Clock *clock, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_notifications(notifications)
    , m_clock(clock ? clock : SystemClock::instance()) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SystemNotificationService::checkInactivity);
    // Idle time counts from construction until the first accepted activity.
    m_lastActivity = m_clock->now();
    arm();
}

void SystemNotificationService::fetchSummary() {
    if (!m_api)
        return;
    // A newer fetch replaces one still running; the older answer would only be stale.
    if (m_request)
        m_request->deleteLater();
    m_request = m_api->get(QStringLiteral("/system-notifications/summary"), QUrlQuery(), this);
    connect(m_request, &ApiRequest::finished, this, [this](const ApiResult &result) {
        const QJsonObject body = result.body.toObject();
        // Success needs an ok result, a true "success" flag in the body and an object in data;
        // otherwise the previous summary stays and nothing is emitted.
        const bool success =
            result.ok && body.value(QLatin1String("success")).toBool() && result.data.isObject();
        if (!success) {
            qCWarning(lcShellNotices) << "Failed to fetch system notifications" << result.status;
            return;
        }
        m_summary = NotificationSummary::fromJson(result.data.toObject());
        Q_EMIT summaryChanged(m_summary);
    });
}

void SystemNotificationService::recordActivity() {
    const QDateTime now = m_clock->now();
    // The first call always passes because m_lastAccepted starts invalid; after that, calls at 0,
    // 300 and 600 ms accept only 0 and 600, so idle time may be measured from up to 500 ms too
    // early.
    if (m_lastAccepted.isValid() && m_lastAccepted.msecsTo(now) < ActivityThrottleMs)
        return;
    m_lastAccepted = now;
    m_lastActivity = now;
    if (m_inactive) {
        m_inactive = false;
        Q_EMIT inactivityAlertChanged(false);
    }
    arm();
}

void SystemNotificationService::checkInactivity() {
    if (m_inactive)
        return;
    const qint64 idle = m_lastActivity.msecsTo(m_clock->now());
    // Called before the hour is up, as tests may do, it only re-arms the timer for the time that
    // is left.
    if (idle < InactivityMs) {
        arm();
        return;
    }
    m_inactive = true;
    Q_EMIT inactivityAlertChanged(true);
    if (m_notifications)
        m_notifications->warning(t("You have been inactive for 1 hour. Please check your pending tasks."),
                                 t("Inactivity Alert"));
}

void SystemNotificationService::arm() {
    // The wait is clamped to between one second and one hour: 500 ms left waits 1000 ms, and a
    // last activity that lies in the future waits the full hour.
    const qint64 remaining = InactivityMs - m_lastActivity.msecsTo(m_clock->now());
    m_timer.start(int(qBound<qint64>(1000, remaining, InactivityMs)));
}

} // namespace velmo::core
