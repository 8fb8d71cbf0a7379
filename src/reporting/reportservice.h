#pragma once

#include <QJsonObject>
#include <QObject>
#include <QUrlQuery>

namespace velmo::core {
class ApiClient;
class ApiRequest;
} // namespace velmo::core

namespace velmo::reporting {

// The server's reports (/reports). Every call is asynchronous and belongs to `owner`.
class ReportService : public QObject {
    Q_OBJECT
public:
    explicit ReportService(core::ApiClient *api, QObject *parent = nullptr);

    // POST /reports/{module} with the request as body. The answer is the finished file (its bytes
    // in ApiResult::raw) unless the body's format is json.
    core::ApiRequest *generateReport(const QString &module, const QJsonObject &body, QObject *owner);

    core::ApiRequest *getSalesMetrics(const QUrlQuery &params, QObject *owner);
    core::ApiRequest *getSalesCharts(const QUrlQuery &params, QObject *owner);
    core::ApiRequest *getSalesDashboard(const QUrlQuery &params, QObject *owner);
    core::ApiRequest *getStockReport(QObject *owner);
    core::ApiRequest *getPurchaseReport(const QJsonObject &body, QObject *owner);
    core::ApiRequest *getExpenseReport(const QJsonObject &body, QObject *owner);
    core::ApiRequest *getExpenseReportDashboard(QObject *owner);
    core::ApiRequest *getRevenueReport(const QJsonObject &body, QObject *owner);
    core::ApiRequest *getProfitLossReport(const QJsonObject &body, QObject *owner);
    core::ApiRequest *getCustomerReport(const QJsonObject &body, QObject *owner);

    // "/reports/<module>" with the module kept to one path segment, whatever it holds.
    static QString reportPath(const QString &module);

private:
    core::ApiClient *m_api;
};

} // namespace velmo::reporting
