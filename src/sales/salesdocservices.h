#pragma once

#include "core/api/basecrudservice.h"

#include <QJsonObject>
#include <QVariantMap>

namespace velmo::sales {

// Saved bills as the sales area reads them (/sales): the same records the counter writes through
// /pos/sales, listed with tabs and statistics. Views never build these paths.
class SalesService : public core::BaseCrudService {
    Q_OBJECT
public:
    explicit SalesService(core::ApiClient *client, QObject *parent = nullptr);

    // GET /sales?page=&per_page=&tab=[&search=][&filters[key]=value...]; empty filters are left out.
    core::ApiRequest *paginateSales(int page, int perPage, const QString &search, const QVariantMap &filters,
                                    const QString &tab, QObject *owner);
    // The same list for a list query; its `tab` parameter defaults to "sales".
    core::ApiRequest *list(const core::ListQuery &query, QObject *owner);
    core::ApiRequest *searchSales(const QString &name, QObject *owner);
    // GET /sales/pending-old?hours=[&company_id=][&terminal_id=]; ids of 0 are left out.
    core::ApiRequest *getOldPendingSales(double hours, qint64 companyId, qint64 terminalId, QObject *owner);
    core::ApiRequest *getSalesStats(const QVariantMap &filters, QObject *owner);
    // The bill's document as bytes (ApiResult::raw).
    core::ApiRequest *downloadInvoice(qint64 id, QObject *owner);
    core::ApiRequest *previewInvoice(qint64 id, QObject *owner);
    // DELETE /sales/{id} {pin_token}: the bill is deactivated under the proof of a PIN just verified.
    core::ApiRequest *deactivateSale(qint64 id, const QString &pinToken, QObject *owner);
};

// Returns against saved bills (/sales-returns). An edited return is sent with PUT.
class SalesReturnService : public core::BaseCrudService {
    Q_OBJECT
public:
    explicit SalesReturnService(core::ApiClient *client, QObject *parent = nullptr);

    core::ApiRequest *paginateSalesReturns(int page, int perPage, const QString &search,
                                           const QVariantMap &filters, QObject *owner);
    core::ApiRequest *list(const core::ListQuery &query, QObject *owner);
    core::ApiRequest *searchSalesReturns(const QString &name, QObject *owner);
    core::ApiRequest *updateReturn(qint64 id, const QJsonObject &body, QObject *owner);
    core::ApiRequest *downloadInvoice(qint64 id, QObject *owner);
    core::ApiRequest *previewInvoice(qint64 id, QObject *owner);
    core::ApiRequest *emailSalesReturn(qint64 id, const QJsonObject &message, QObject *owner);
};

// Every sold line (/sales-items).
class SalesItemService : public core::BaseCrudService {
    Q_OBJECT
public:
    explicit SalesItemService(core::ApiClient *client, QObject *parent = nullptr);

    core::ApiRequest *list(const core::ListQuery &query, QObject *owner);
    core::ApiRequest *paginate(int page, int perPage, const QString &search, QObject *owner);
    core::ApiRequest *searchByName(const QString &name, QObject *owner);
};

// The administrator PIN check. The PIN travels to the server once and is never kept, logged or
// compared here: the server's answer is the only judge.
class AdminPinService : public core::BaseCrudService {
    Q_OBJECT
public:
    explicit AdminPinService(core::ApiClient *client, QObject *parent = nullptr);

    // POST /pos/settings/verify-pos-pin {pin}.
    core::ApiRequest *verifyPosPin(const QString &pin, QObject *owner);
};

} // namespace velmo::sales
