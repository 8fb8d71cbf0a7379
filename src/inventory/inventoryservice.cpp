/*
 * Builds the requests of the /inventory endpoints on top of BaseCrudService, with "inventory" as
 * the base that path() extends. Each method puts together a path and a query or body, hands it to
 * m_client and returns the request it gives back. Only exportedFile works on the answer: it tells
 * an export file apart from a refusal after the request has finished.
 */
#include "inventory/inventoryservice.h"

#include "inventory/queryparams.h"

#include <QUrl>

namespace velmo::inventory {

namespace {
// Percent-encoding turns a '/' into "%2F", so an id such as "12/3" stays one path segment.
QString idSegment(const QVariant &id) {
    // An id is data, never a path.
    return QString::fromLatin1(QUrl::toPercentEncoding(id.toString()));
}
} // namespace

InventoryService::InventoryService(core::ApiClient *client, QObject *parent)
    : BaseCrudService(client, QStringLiteral("inventory"), parent) {}

core::ApiRequest *InventoryService::list(const core::ListQuery &query, QObject *owner) {
    // The caller's query is copied, so their filters are left as they were. Only drug_schedule is
    // changed: " schedule h " is sent as "SCHEDULE H".
    core::ListQuery sent = query;
    const QString schedule = QStringLiteral("drug_schedule");
    if (sent.filters.contains(schedule))
        sent.filters.insert(schedule, sent.filters.value(schedule).toString().trimmed().toUpper());
    return m_client->get(path(QStringLiteral("list")), sent, owner);
}

core::ApiRequest *InventoryService::updateStockList(const QVariant &id, const QJsonObject &body,
                                                    QObject *owner) {
    return m_client->post(path(QStringLiteral("list/") + idSegment(id)), body, owner);
}

core::ApiRequest *InventoryService::exportStockReport(const QString &type, QObject *owner) {
    QUrlQuery q;
    query::add(q, QStringLiteral("type"), type.isEmpty() ? QStringLiteral("all") : type);
    // The type goes through query::add, so it is percent-encoded like every other parameter.
    return m_client->send("GET", path(QStringLiteral("export-report")), q, {}, {}, owner);
}

std::optional<QByteArray> InventoryService::exportedFile(const core::ApiResult &result) {
    if (result.status < 200 || result.status >= 300) // includes a transport failure (status 0)
        return std::nullopt;
    // A server that refuses sends its envelope instead of the file.
    const QJsonObject envelope = result.body.toObject();
    // A body that is not a JSON object, such as the CSV text of a file, has no "success" key and
    // gets through this check.
    if (envelope.contains(QLatin1String("success")) && !envelope.value(QLatin1String("success")).toBool())
        return std::nullopt;
    return result.raw;
}

core::ApiRequest *InventoryService::getStockList(QObject *owner) {
    // Unlike list, this sends no page or filter parameters.
    return m_client->get(path(QStringLiteral("list")), QUrlQuery(), owner);
}

core::ApiRequest *InventoryService::searchStockList(const QString &name, QObject *owner) {
    QUrlQuery q;
    query::add(q, QStringLiteral("name"), name);
    return m_client->get(path(QStringLiteral("list")), q, owner);
}

core::ApiRequest *InventoryService::deleteStockList(const QVariant &id, QObject *owner) {
    return m_client->del(path(QStringLiteral("list/") + idSegment(id)), owner);
}

core::ApiRequest *InventoryService::getStockCount(QObject *owner) {
    return m_client->get(path(QStringLiteral("stock-count")), QUrlQuery(), owner);
}

core::ApiRequest *InventoryService::getAllStockBatch(QObject *owner) {
    return m_client->get(path(QStringLiteral("stock-batches")), QUrlQuery(), owner);
}

core::ApiRequest *InventoryService::getStockAdjustments(QObject *owner) {
    return m_client->get(path(QStringLiteral("stock-adjust")), QUrlQuery(), owner);
}

} // namespace velmo::inventory
