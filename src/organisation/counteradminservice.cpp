/*
 * Wraps the generic CRUD calls on the counters endpoint. list adds the session's company to
 * queries, and create and update send bodies shaped by body(), which stamps the company and, on
 * create only, the branch.
 */
#include "organisation/counteradminservice.h"

#include "core/session/authservice.h"
#include "organisation/counterfields.h"

namespace velmo::organisation {

CounterAdminService::CounterAdminService(core::ApiClient *client, core::AuthService *auth, QObject *parent)
    : BaseCrudService(client, QStringLiteral("zunt/counters"), parent)
    , m_auth(auth) {}

// The caller's query is copied, so it is not changed. The company filter is added only when the
// session's company id is positive.
core::ApiRequest *CounterAdminService::list(const core::ListQuery &query, QObject *owner) {
    core::ListQuery q = query;
    if (m_auth && m_auth->getCompanyId() > 0)
        q.extra.insert(QStringLiteral("company_id"), m_auth->getCompanyId());
    return getAll(q, owner);
}

core::ApiRequest *CounterAdminService::createCounter(const QJsonObject &values, QObject *owner) {
    return create(body(values, true), owner);
}

core::ApiRequest *CounterAdminService::updateCounter(const QVariant &id, const QJsonObject &values,
                                                     QObject *owner) {
    return update(id, body(values, false), owner);
}

// Keys missing from values are left out, so an update body carries only the fields given. Text
// values are trimmed, and the two flags go through isYes.
QJsonObject CounterAdminService::body(const QJsonObject &values, bool creating) const {
    QJsonObject out;
    for (const QString &key : counterTextKeys()) {
        if (values.contains(key))
            out.insert(key, values.value(key).toString().trimmed());
    }
    for (const QString &key : {QStringLiteral("is_active"), QStringLiteral("is_locked")}) {
        if (values.contains(key))
            out.insert(key, isYes(values.value(key)));
    }
    if (m_auth && m_auth->getCompanyId() > 0)
        out.insert(QStringLiteral("company_id"), double(m_auth->getCompanyId()));
    // Only a create body gets branch_id, so an update never carries it.
    if (creating && m_auth && m_auth->getBranchId() > 0)
        out.insert(QStringLiteral("branch_id"), double(m_auth->getBranchId()));
    return out;
}

} // namespace velmo::organisation
