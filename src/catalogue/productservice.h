#pragma once

#include "catalogue/productimport.h"
#include "core/api/basecrudservice.h"

#include <QJsonObject>
#include <QVariantMap>

namespace velmo::core {
class AuthService;
}

namespace velmo::catalogue {

// The product master on the server (/products). Besides the base verbs (getAll, getById, create,
// update as POST to /{id}, remove) it owns every product path; views never build one. Every
// operation returns the request, owned by `owner`, whose `finished` carries the envelope. What it
// saves carries the session's company and tenant: the service stamps them, views never do.
class ProductService : public core::BaseCrudService {
    Q_OBJECT
public:
    static constexpr int DefaultPerPage = 200;
    static constexpr int DefaultHistoryPerPage = 10;

    explicit ProductService(core::ApiClient *client, QObject *parent = nullptr);
    ProductService(core::ApiClient *client, core::AuthService *auth, QObject *parent = nullptr);

    // The product sent for a form's values (buildProductPayload with the session's company and tenant).
    QJsonObject payload(const QJsonObject &formValues) const;
    // The import plan of a parsed CSV file, for the session's company and tenant.
    ProductImportPlan planImport(const widgets::CsvParseResult &csv) const;

    // GET /products?page=&per_page=[&search=][&filters[key]=...]; empty and null filters are not sent.
    core::ApiRequest *paginateProducts(int page, int perPage, const QString &search,
                                       const QVariantMap &filters, QObject *owner);
    core::ApiRequest *list(const core::ListQuery &query, QObject *owner);
    // GET /products/summary: my_products, total_stock_batches, total_products.
    core::ApiRequest *getSummary(QObject *owner);
    // GET /products?name=
    core::ApiRequest *searchProducts(const QString &name, QObject *owner);
    // GET /products/search/name?term=; `data` is a list.
    core::ApiRequest *searchByName(const QString &term, QObject *owner);
    // GET /products/{id}/history?page=&per_page=
    core::ApiRequest *getHistory(const QVariant &id, int page, int perPage, QObject *owner);
    // GET /products/{id}/trend; `data` is a list of {month, total_qty}.
    core::ApiRequest *getTrend(const QVariant &id, QObject *owner);
    // POST /products/with-category
    core::ApiRequest *createProductWithCategory(const QJsonObject &body, QObject *owner);
    // POST /products/correct
    core::ApiRequest *correctProduct(const QJsonObject &body, QObject *owner);
    // POST /products/{id}/correction
    core::ApiRequest *submitCorrection(const QVariant &id, const QJsonObject &body, QObject *owner);
    // POST /products/bulk-store with {"products": [...]}; the answer lists what was created and
    // what was refused.
    core::ApiRequest *bulkStore(const QJsonValue &body, QObject *owner);

private:
    core::AuthService *m_auth = nullptr;
};

} // namespace velmo::catalogue
