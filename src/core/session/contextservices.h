/*
 * Three thin services over the shared CRUD base, each bound to one resource name: companies,
 * branches and counters. Branches are filtered by company through a query parameter on the base
 * `getAll`, while counters of a company are fetched from a path segment under the resource with an
 * empty query.
 */
#pragma once

#include "core/api/basecrudservice.h"

namespace velmo::core {

class CompanyService : public BaseCrudService {
    Q_OBJECT
public:
    explicit CompanyService(ApiClient *client, QObject *parent = nullptr)
        : BaseCrudService(client, QStringLiteral("companies"), parent) {}
};

class BranchService : public BaseCrudService {
    Q_OBJECT
public:
    explicit BranchService(ApiClient *client, QObject *parent = nullptr)
        : BaseCrudService(client, QStringLiteral("branches"), parent) {}
    // The company is passed as a query item. For example, companyId 7 becomes `company_id=7` on
    // the branches listing.
    ApiRequest *getByCompany(qint64 companyId, QObject *owner) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("company_id"), QString::number(companyId));
        return getAll(query, owner);
    }
};

class CounterService : public BaseCrudService {
    Q_OBJECT
public:
    explicit CounterService(ApiClient *client, QObject *parent = nullptr)
        : BaseCrudService(client, QStringLiteral("counters"), parent) {}
    // Unlike branches, the company goes into the path: companyId 7 gives `path("company/7")`. The
    // request is made directly on `m_client` with no query items.
    ApiRequest *getByCompanyId(qint64 companyId, QObject *owner) {
        return m_client->get(path(QStringLiteral("company/") + QString::number(companyId)), QUrlQuery(),
                             owner);
    }
};

} // namespace velmo::core
