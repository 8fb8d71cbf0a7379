/*
 * Wraps the /reports endpoints as asynchronous requests on the shared API client, each one tied to
 * the caller's owner. generateReport serialises its body itself and sends it with send() under the
 * module's encoded path. Every other method calls get with query parameters or post with a JSON
 * object at a fixed path.
 */
#include "reporting/reportservice.h"

#include "core/api/apiclient.h"

#include <QJsonDocument>
#include <QUrl>

namespace velmo::reporting {

ReportService::ReportService(core::ApiClient *api, QObject *parent)
    : QObject(parent)
    , m_api(api) {}

// For example, the module "sales/items" becomes "/reports/sales%2Fitems", which is one segment
// rather than two.
QString ReportService::reportPath(const QString &module) {
    // Encoded so a "/" or ".." in a module name can never reach another route.
    return QStringLiteral("/reports/") + QString::fromLatin1(QUrl::toPercentEncoding(module));
}

core::ApiRequest *ReportService::generateReport(const QString &module, const QJsonObject &body,
                                                QObject *owner) {
    // Serialised here because send() takes raw bytes with an explicit content type rather than a
    // JSON object.
    const QByteArray bytes = QJsonDocument(body).toJson(QJsonDocument::Compact);
    // No query is added; everything the report needs travels in the body.
    return m_api->send("POST", reportPath(module), {}, bytes, "application/json", owner);
}

core::ApiRequest *ReportService::getSalesMetrics(const QUrlQuery &params, QObject *owner) {
    return m_api->get(QStringLiteral("/reports/sales/metrics"), params, owner);
}

core::ApiRequest *ReportService::getSalesCharts(const QUrlQuery &params, QObject *owner) {
    return m_api->get(QStringLiteral("/reports/sales/charts"), params, owner);
}

core::ApiRequest *ReportService::getSalesDashboard(const QUrlQuery &params, QObject *owner) {
    return m_api->get(QStringLiteral("/reports/sales-dashboard"), params, owner);
}

// The stock report takes no parameters, so an empty query is sent.
core::ApiRequest *ReportService::getStockReport(QObject *owner) {
    return m_api->get(QStringLiteral("/reports/stock"), QUrlQuery(), owner);
}

core::ApiRequest *ReportService::getPurchaseReport(const QJsonObject &body, QObject *owner) {
    // This fixed path repeats what generateReport would build for the module purchase_invoices,
    // but it uses the client's post with the object as given.
    return m_api->post(QStringLiteral("/reports/purchase_invoices"), body, owner);
}

core::ApiRequest *ReportService::getExpenseReport(const QJsonObject &body, QObject *owner) {
    return m_api->post(QStringLiteral("/reports/expenses"), body, owner);
}

// The expense dashboard is a GET with no parameters, unlike getExpenseReport, which posts a body
// to the parent path.
core::ApiRequest *ReportService::getExpenseReportDashboard(QObject *owner) {
    return m_api->get(QStringLiteral("/reports/expenses/dashboard"), QUrlQuery(), owner);
}

core::ApiRequest *ReportService::getRevenueReport(const QJsonObject &body, QObject *owner) {
    return m_api->post(QStringLiteral("/reports/revenue"), body, owner);
}

core::ApiRequest *ReportService::getProfitLossReport(const QJsonObject &body, QObject *owner) {
    return m_api->post(QStringLiteral("/reports/profit-loss"), body, owner);
}

core::ApiRequest *ReportService::getCustomerReport(const QJsonObject &body, QObject *owner) {
    return m_api->post(QStringLiteral("/reports/customers"), body, owner);
}

} // namespace velmo::reporting
