#pragma once

#include "core/api/basecrudservice.h"
#include "core/api/listquery.h"

namespace velmo::core {

class AuthService;

// A plain server resource as most areas have it: the list convention, the single record, one save
// for create and edit, and its statistics. What it saves carries the session's tenant and company;
// the service stamps them, views never do.
class ResourceService : public BaseCrudService {
    Q_OBJECT
public:
    ResourceService(ApiClient *client, AuthService *auth, const QString &resourcePath,
                    QObject *parent = nullptr);

    // GET /resource?page=&per_page=&search=&filters[...]
    ApiRequest *list(const ListQuery &query, QObject *owner);
    // POST /resource (an empty id) or POST /resource/{id}, with tenant_id and company_id.
    ApiRequest *save(const QVariant &id, const QJsonObject &values, QObject *owner);
    // GET /resource/stats
    ApiRequest *getStats(QObject *owner);

    // The session's owner ids added to a body that is about to be sent.
    QJsonObject stamped(QJsonObject body) const;

protected:
    AuthService *m_auth;
};

} // namespace velmo::core
