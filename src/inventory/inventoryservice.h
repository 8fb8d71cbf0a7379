#pragma once

#include "core/api/basecrudservice.h"
#include "core/api/listquery.h"

#include <QJsonObject>
#include <QVariantMap>

#include <optional>

namespace velmo::inventory {

// The stock list operations of /inventory. Every operation returns the request, owned by `owner`.
class InventoryService : public core::BaseCrudService {
    Q_OBJECT
public:
    explicit InventoryService(core::ApiClient *client, QObject *parent = nullptr);

    // GET /inventory/list?page=&per_page=[&search=][&filters[key]=...], empty values left out; the
    // drug schedule is sent in capitals, as the server keeps the codes. The company is the session's,
    // carried by every call's headers.
    core::ApiRequest *list(const core::ListQuery &query, QObject *owner);
    // POST /inventory/list/{id}
    core::ApiRequest *updateStockList(const QVariant &id, const QJsonObject &body, QObject *owner);
    // GET /inventory/export-report?type=<type> ("all" when empty); the answer is a CSV file, not an
    // envelope: read it with exportedFile.
    core::ApiRequest *exportStockReport(const QString &type, QObject *owner);
    // The file of an export answer, or nothing when the export failed.
    static std::optional<QByteArray> exportedFile(const core::ApiResult &result);
    // GET /inventory/list
    core::ApiRequest *getStockList(QObject *owner);
    // GET /inventory/list?name=
    core::ApiRequest *searchStockList(const QString &name, QObject *owner);
    // DELETE /inventory/list/{id}
    core::ApiRequest *deleteStockList(const QVariant &id, QObject *owner);
    // GET /inventory/stock-count
    core::ApiRequest *getStockCount(QObject *owner);
    // GET /inventory/stock-batches
    core::ApiRequest *getAllStockBatch(QObject *owner);
    // GET /inventory/stock-adjust
    core::ApiRequest *getStockAdjustments(QObject *owner);
};

} // namespace velmo::inventory
