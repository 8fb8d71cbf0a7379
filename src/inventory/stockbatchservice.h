#pragma once

#include "core/api/basecrudservice.h"

#include <QJsonObject>
#include <QVariantMap>

namespace velmo::inventory {

// The stock batches of the company in use (/stock-batches). Read-only for the client: batches are
// created and moved by the server as documents are saved; fastInventory is such a document.
// Every operation returns the request, owned by `owner`.
class StockBatchService : public core::BaseCrudService {
    Q_OBJECT
public:
    explicit StockBatchService(core::ApiClient *client, QObject *parent = nullptr);

    // GET /stock-batches?page=&per_page=[&valid_for_sale=][&search=][&filters[key]=...]
    core::ApiRequest *paginateStockBatches(int page, int perPage, const QString &search,
                                           const QVariantMap &filters, QObject *owner);
    // GET /stock-batches/expired-stocks?page=&per_page=[&search=][&filters[key]=...]
    core::ApiRequest *paginateExpiredStocks(int page, int perPage, const QString &search,
                                            const QVariantMap &filters, QObject *owner);
    // GET /stock-batches/expired-stocks?search=[&filters[key]=...]
    core::ApiRequest *searchExpiredStocks(const QString &search, const QVariantMap &filters, QObject *owner);
    // GET /stock-batches?name=
    core::ApiRequest *searchStockBatches(const QString &name, QObject *owner);
    // GET /stock-batches/suggestions?generic_name=
    core::ApiRequest *getSuggestions(const QString &genericName, QObject *owner);
    // GET /stock-batches/generic-substitutes?generic_name=
    core::ApiRequest *getGenericSubstitutes(const QString &genericName, QObject *owner);
    // GET /stock-batches
    core::ApiRequest *getAllStockBatches(QObject *owner);
    // POST /stock-batches/fast-inventory
    core::ApiRequest *fastInventory(const QJsonObject &body, QObject *owner);
};

} // namespace velmo::inventory
