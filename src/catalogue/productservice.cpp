/*
 * Builds the requests for the server's products resource. Each method puts together a path under
 * the base service's path() and a query or body, hands them to the API client, and returns the
 * request owned by `owner`. The payload and import-plan helpers stamp the session's company and
 * tenant taken from the auth service, or 0 for both when there is none. Every id placed in a path
 * goes through idSegment first.
 */
#include "catalogue/productservice.h"

#include "catalogue/productform.h"
#include "core/session/authservice.h"

#include "core/api/listquery.h"

#include <QUrl>

namespace velmo::catalogue {

namespace {

// An id is data, never a path: "../x" must not reach another resource.
QString idSegment(const QVariant &id) {
    // Percent-encoding turns the slash into %2F, so "../x" becomes the single segment "..%2Fx".
    return QString::fromLatin1(QUrl::toPercentEncoding(id.toString()));
}

} // namespace

// With this constructor m_auth stays null, so payload and planImport stamp company 0 and tenant 0.
ProductService::ProductService(core::ApiClient *client, QObject *parent)
    : BaseCrudService(client, QStringLiteral("products"), parent) {}

ProductService::ProductService(core::ApiClient *client, core::AuthService *auth, QObject *parent)
    : BaseCrudService(client, QStringLiteral("products"), parent)
    , m_auth(auth) {}

QJsonObject ProductService::payload(const QJsonObject &formValues) const {
    // Each id is looked up separately on the auth service at call time, so a change of session is
    // picked up by the next save.
    return buildProductPayload(formValues, m_auth ? m_auth->getCompanyId() : 0,
                               m_auth ? m_auth->getTenantId() : 0);
}

ProductImportPlan ProductService::planImport(const widgets::CsvParseResult &csv) const {
    return planProductImport(csv, m_auth ? m_auth->getCompanyId() : 0, m_auth ? m_auth->getTenantId() : 0);
}

core::ApiRequest *ProductService::paginateProducts(int page, int perPage, const QString &search,
                                                   const QVariantMap &filters, QObject *owner) {
    core::ListQuery query;
    query.page = page;
    query.perPage = perPage;
    query.search = search;
    // Filters are copied key by key into the ListQuery. The request then goes through list and the
    // base class's getAll, so this method and list send the same shape.
    for (auto it = filters.begin(); it != filters.end(); ++it)
        query.filters.insert(it.key(), it.value());
    return list(query, owner);
}

core::ApiRequest *ProductService::list(const core::ListQuery &query, QObject *owner) {
    return getAll(query, owner);
}

core::ApiRequest *ProductService::getSummary(QObject *owner) {
    // No query parameters are sent; the summary is the only fixed sub-path fetched with GET.
    return m_client->get(path(QStringLiteral("summary")), QUrlQuery(), owner);
}

core::ApiRequest *ProductService::searchProducts(const QString &name, QObject *owner) {
    QUrlQuery query;
    // searchProducts sends a `name` parameter on the plain collection path, while searchByName
    // sends `term` to the search/name sub-path.
    core::addQueryValue(query, QStringLiteral("name"), name);
    return m_client->get(path(), query, owner);
}

core::ApiRequest *ProductService::searchByName(const QString &term, QObject *owner) {
    QUrlQuery query;
    core::addQueryValue(query, QStringLiteral("term"), term);
    return m_client->get(path(QStringLiteral("search/name")), query, owner);
}

core::ApiRequest *ProductService::getHistory(const QVariant &id, int page, int perPage, QObject *owner) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("page"), QString::number(page));
    query.addQueryItem(QStringLiteral("per_page"), QString::number(perPage));
    // For example, id 42 with page 2 and perPage 10 gives the sub-path 42/history with page=2 and
    // per_page=10.
    return m_client->get(path(idSegment(id) + QStringLiteral("/history")), query, owner);
}

core::ApiRequest *ProductService::getTrend(const QVariant &id, QObject *owner) {
    return m_client->get(path(idSegment(id) + QStringLiteral("/trend")), QUrlQuery(), owner);
}

core::ApiRequest *ProductService::createProductWithCategory(const QJsonObject &body, QObject *owner) {
    return m_client->post(path(QStringLiteral("with-category")), body, owner);
}

core::ApiRequest *ProductService::correctProduct(const QJsonObject &body, QObject *owner) {
    return m_client->post(path(QStringLiteral("correct")), body, owner);
}

core::ApiRequest *ProductService::submitCorrection(const QVariant &id, const QJsonObject &body,
                                                   QObject *owner) {
    // Unlike createProductWithCategory and correctProduct, this posts to a path under one product
    // id.
    return m_client->post(path(idSegment(id) + QStringLiteral("/correction")), body, owner);
}

core::ApiRequest *ProductService::bulkStore(const QJsonValue &body, QObject *owner) {
    // The body is taken as a QJsonValue, so the object built by productBulkStoreBody can be passed
    // as it is.
    return m_client->post(path(QStringLiteral("bulk-store")), body, owner);
}

} // namespace velmo::catalogue
