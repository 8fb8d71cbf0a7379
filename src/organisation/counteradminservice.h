#pragma once

#include "core/api/basecrudservice.h"
#include "core/api/listquery.h"

namespace velmo::core {
class AuthService;
}

namespace velmo::organisation {

// The counters of the working company (/zunt/counters). A new counter belongs to the company chosen
// and, when a branch is chosen, to that branch: the service stamps both, views never do.
class CounterAdminService : public core::BaseCrudService {
    Q_OBJECT
public:
    CounterAdminService(core::ApiClient *client, core::AuthService *auth, QObject *parent = nullptr);

    core::ApiRequest *list(const core::ListQuery &query, QObject *owner);
    core::ApiRequest *createCounter(const QJsonObject &values, QObject *owner);
    core::ApiRequest *updateCounter(const QVariant &id, const QJsonObject &values, QObject *owner);

    // The body sent for a form's values: only the counter's own editable fields, the yes/no fields
    // as booleans, and the company (and branch, for a new counter) of the session.
    QJsonObject body(const QJsonObject &values, bool creating) const;

private:
    core::AuthService *m_auth;
};

} // namespace velmo::organisation
