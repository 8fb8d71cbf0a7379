/*
 * Builds the requests of the /stock-batches endpoints, each put together with the query helpers
 * and sent through m_client. Parameters are added in a fixed order: page and per_page, then
 * valid_for_sale, then search, then filters. The service keeps no state between calls.
 */
#include "inventory/stockbatchservice.h"

#include "inventory/queryparams.h"

namespace velmo::inventory {

StockBatchService::StockBatchService(core::ApiClient *client, QObject *parent)
    : BaseCrudService(client, QStringLiteral("stock-batches"), parent) {}

core::ApiRequest *StockBatchService::paginateStockBatches(int page, int perPage, const QString &search,
                                                          const QVariantMap &filters, QObject *owner) {
    QUrlQuery q;
    // A page below 1 is sent as 1, while per_page is sent unchanged.
    query::addPage(q, page, perPage);
    // Sellable batches are asked for both ways: as a plain parameter and as a filter.
    const QString validForSale = QStringLiteral("valid_for_sale");
    // When set, valid_for_sale goes out twice: as a plain parameter here and again as
    // filters[valid_for_sale] through addFilters. A true value is written "1".
    if (filters.contains(validForSale) && !core::isEmptyQueryValue(filters.value(validForSale)))
        query::add(q, validForSale, query::text(filters.value(validForSale)));
    query::addIfNotEmpty(q, QStringLiteral("search"), search);
    query::addFilters(q, filters);
    return m_client->get(path(), q, owner);
}

core::ApiRequest *StockBatchService::paginateExpiredStocks(int page, int perPage, const QString &search,
                                                           const QVariantMap &filters, QObject *owner) {
    QUrlQuery q;
    query::addPage(q, page, perPage);
    // An empty search is left out here, while searchExpiredStocks always sends "search", even when
    // it is empty.
    query::addIfNotEmpty(q, QStringLiteral("search"), search);
    query::addFilters(q, filters);
    return m_client->get(path(QStringLiteral("expired-stocks")), q, owner);
}

core::ApiRequest *StockBatchService::searchExpiredStocks(const QString &search, const QVariantMap &filters,
                                                         QObject *owner) {
    QUrlQuery q;
    query::add(q, QStringLiteral("search"), search);
    query::addFilters(q, filters);
    return m_client->get(path(QStringLiteral("expired-stocks")), q, owner);
}

core::ApiRequest *StockBatchService::searchStockBatches(const QString &name, QObject *owner) {
    QUrlQuery q;
    // The name is sent even when it is empty.
    query::add(q, QStringLiteral("name"), name);
    return m_client->get(path(), q, owner);
}

core::ApiRequest *StockBatchService::getSuggestions(const QString &genericName, QObject *owner) {
    QUrlQuery q;
    query::add(q, QStringLiteral("generic_name"), genericName);
    return m_client->get(path(QStringLiteral("suggestions")), q, owner);
}

core::ApiRequest *StockBatchService::getGenericSubstitutes(const QString &genericName, QObject *owner) {
    QUrlQuery q;
    query::add(q, QStringLiteral("generic_name"), genericName);
    return m_client->get(path(QStringLiteral("generic-substitutes")), q, owner);
}

core::ApiRequest *StockBatchService::getAllStockBatches(QObject *owner) {
    return m_client->get(path(), QUrlQuery(), owner);
}

core::ApiRequest *StockBatchService::fastInventory(const QJsonObject &body, QObject *owner) {
    // The body is posted as given, with no check on the client side.
    return m_client->post(path(QStringLiteral("fast-inventory")), body, owner);
}

} // namespace velmo::inventory
