/*
 * Builds the requests for saved bills, sales returns, sold items and the admin PIN check, each on
 * a BaseCrudService whose root path is set in its constructor. Paged and filtered lists are built
 * by listQuery and go through each class's list() into getAll. Searches send only a name
 * parameter. Document, statistics, deactivation, email and PIN calls build their own path under
 * the root and use the shared m_client directly. Every method passes the caller's owner on to the
 * request it returns and does not wait for the answer.
 */
#include "sales/salesdocservices.h"
#include "core/api/answershape.h"

#include <QJsonDocument>
#include <QUrlQuery>

namespace velmo::sales {

namespace {

// Filters are copied entry by entry, keeping their keys and values as given. An empty map leaves
// query.filters untouched.
core::ListQuery listQuery(int page, int perPage, const QString &search, const QVariantMap &filters) {
    core::ListQuery query;
    query.page = page;
    query.perPage = perPage;
    query.search = search;
    for (auto it = filters.begin(); it != filters.end(); ++it)
        query.filters.insert(it.key(), it.value());
    return query;
}

// This is the single "name" parameter used by all three search methods.
QUrlQuery nameQuery(const QString &name) {
    QUrlQuery query;
    core::addQueryValue(query, QStringLiteral("name"), name);
    return query;
}

} // namespace

SalesService::SalesService(core::ApiClient *client, QObject *parent)
    : BaseCrudService(client, QStringLiteral("sales"), parent) {}

// The tab goes into the query's extra parameters. When it is empty, list() replaces it with
// "sales".
core::ApiRequest *SalesService::paginateSales(int page, int perPage, const QString &search,
                                              const QVariantMap &filters, const QString &tab,
                                              QObject *owner) {
    core::ListQuery query = listQuery(page, perPage, search, filters);
    query.extra.insert(QStringLiteral("tab"), tab);
    return list(query, owner);
}

// The method works on a copy, so the caller's query is unchanged. A tab that isEmptyQueryValue
// rejects, including a missing one, becomes "sales".
core::ApiRequest *SalesService::list(const core::ListQuery &query, QObject *owner) {
    core::ListQuery q = query;
    if (core::isEmptyQueryValue(q.extra.value(QStringLiteral("tab"))))
        q.extra.insert(QStringLiteral("tab"), QStringLiteral("sales"));
    return getAll(q, owner);
}

// This call goes straight to getAll, so no tab parameter is added, unlike list().
core::ApiRequest *SalesService::searchSales(const QString &name, QObject *owner) {
    return getAll(nameQuery(name), owner);
}

// hours is formatted by QString::number, so 24 is sent as "24" and 1.5 as "1.5". Because the test
// is > 0, negative ids are left out as well as 0.
core::ApiRequest *SalesService::getOldPendingSales(double hours, qint64 companyId, qint64 terminalId,
                                                   QObject *owner) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("hours"), QString::number(hours));
    if (companyId > 0)
        query.addQueryItem(QStringLiteral("company_id"), QString::number(companyId));
    if (terminalId > 0)
        query.addQueryItem(QStringLiteral("terminal_id"), QString::number(terminalId));
    return m_client->get(path(QStringLiteral("pending-old")), query, owner);
}

// Each filter is sent in brackets, so {"status": "paid"} becomes filters[status]=paid. Empty
// values are skipped. The request is marked as expecting an object answer.
core::ApiRequest *SalesService::getSalesStats(const QVariantMap &filters, QObject *owner) {
    QUrlQuery query;
    for (auto it = filters.begin(); it != filters.end(); ++it) {
        if (!core::isEmptyQueryValue(it.value()))
            core::addQueryValue(query, QStringLiteral("filters[") + it.key() + u']', it.value().toString());
    }
    core::ApiRequest *request = m_client->get(path(QStringLiteral("stats")), query, owner);
    core::expectAnswer(request, core::AnswerShape::Object);
    return request;
}

// A plain GET with no query, body or content type. The header says its bytes are read from
// ApiResult::raw.
core::ApiRequest *SalesService::downloadInvoice(qint64 id, QObject *owner) {
    return m_client->send("GET", path(QString::number(id) + QStringLiteral("/download-invoice")), {}, {}, {},
                          owner);
}

core::ApiRequest *SalesService::previewInvoice(qint64 id, QObject *owner) {
    return m_client->send("GET", path(QString::number(id) + QStringLiteral("/preview-invoice")), {}, {}, {},
                          owner);
}

// The body is compact JSON holding only pin_token. It is sent through send() because a DELETE here
// carries a body with a JSON content type.
core::ApiRequest *SalesService::deactivateSale(qint64 id, const QString &pinToken, QObject *owner) {
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("pin_token"), pinToken}}).toJson(QJsonDocument::Compact);
    return m_client->send("DELETE", path(QString::number(id)), {}, body, "application/json", owner);
}

SalesReturnService::SalesReturnService(core::ApiClient *client, QObject *parent)
    : BaseCrudService(client, QStringLiteral("sales-returns"), parent) {}

core::ApiRequest *SalesReturnService::paginateSalesReturns(int page, int perPage, const QString &search,
                                                           const QVariantMap &filters, QObject *owner) {
    // Unlike sales, returns get no tab parameter.
    return list(listQuery(page, perPage, search, filters), owner);
}

core::ApiRequest *SalesReturnService::list(const core::ListQuery &query, QObject *owner) {
    return getAll(query, owner);
}

core::ApiRequest *SalesReturnService::searchSalesReturns(const QString &name, QObject *owner) {
    return getAll(nameQuery(name), owner);
}

// The edited return goes as PUT to sales-returns/{id}, with the body sent unchanged.
core::ApiRequest *SalesReturnService::updateReturn(qint64 id, const QJsonObject &body, QObject *owner) {
    return m_client->put(path(QString::number(id)), body, owner);
}

core::ApiRequest *SalesReturnService::downloadInvoice(qint64 id, QObject *owner) {
    return m_client->send("GET", path(QString::number(id) + QStringLiteral("/download-invoice")), {}, {}, {},
                          owner);
}

core::ApiRequest *SalesReturnService::previewInvoice(qint64 id, QObject *owner) {
    return m_client->send("GET", path(QString::number(id) + QStringLiteral("/preview-invoice")), {}, {}, {},
                          owner);
}

// The message object is the POST body to sales-returns/{id}/email-invoice.
core::ApiRequest *SalesReturnService::emailSalesReturn(qint64 id, const QJsonObject &message,
                                                       QObject *owner) {
    return m_client->post(path(QString::number(id) + QStringLiteral("/email-invoice")), message, owner);
}

SalesItemService::SalesItemService(core::ApiClient *client, QObject *parent)
    : BaseCrudService(client, QStringLiteral("sales-items"), parent) {}

// Sold items are paged with a search only; no filters are passed.
core::ApiRequest *SalesItemService::paginate(int page, int perPage, const QString &search, QObject *owner) {
    return list(listQuery(page, perPage, search, {}), owner);
}

core::ApiRequest *SalesItemService::list(const core::ListQuery &query, QObject *owner) {
    return getAll(query, owner);
}

core::ApiRequest *SalesItemService::searchByName(const QString &name, QObject *owner) {
    return getAll(nameQuery(name), owner);
}

// With this root, path("verify-pos-pin") resolves to pos/settings/verify-pos-pin.
AdminPinService::AdminPinService(core::ApiClient *client, QObject *parent)
    : BaseCrudService(client, QStringLiteral("pos/settings"), parent) {}

core::ApiRequest *AdminPinService::verifyPosPin(const QString &pin, QObject *owner) {
    return m_client->post(path(QStringLiteral("verify-pos-pin")), QJsonObject{{QStringLiteral("pin"), pin}},
                          owner);
}

} // namespace velmo::sales
