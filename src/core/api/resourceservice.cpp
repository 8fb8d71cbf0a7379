/*
 * Extends the CRUD base with a tagged list call, a stats read and a single save that chooses
 * between create and update by the id. Every saved body first passes through stamped. That strips
 * any tenant_id and company_id the body carries and re-adds only those the AuthService session
 * holds.
 */
#include "core/api/resourceservice.h"

#include "core/api/answershape.h"
#include "core/session/authservice.h"

namespace velmo::core {

ResourceService::ResourceService(ApiClient *client, AuthService *auth, const QString &resourcePath,
                                 QObject *parent)
    : BaseCrudService(client, resourcePath, parent)
    , m_auth(auth) {}

ApiRequest *ResourceService::list(const ListQuery &query, QObject *owner) {
    ApiRequest *request = m_client->get(path(), query, owner);
    expectAnswer(request, AnswerShape::List);
    return request;
}

QJsonObject ResourceService::stamped(QJsonObject body) const {
    // A body never chooses its own owner: whatever a form or a draft carried is replaced.
    body.remove(QStringLiteral("tenant_id"));
    body.remove(QStringLiteral("company_id"));
    // A zero id, or no AuthService at all, leaves the key absent rather than sending 0. Ids are
    // inserted as JSON numbers through double.
    if (m_auth && m_auth->getTenantId() != 0)
        body.insert(QStringLiteral("tenant_id"), double(m_auth->getTenantId()));
    if (m_auth && m_auth->getCompanyId() != 0)
        body.insert(QStringLiteral("company_id"), double(m_auth->getCompanyId()));
    return body;
}

ApiRequest *ResourceService::save(const QVariant &id, const QJsonObject &values, QObject *owner) {
    const QJsonObject body = stamped(values);
    // An invalid id or one whose text is empty (QVariant() or "") creates; id 7 posts to
    // /resource/7.
    if (!id.isValid() || id.toString().isEmpty())
        return create(body, owner);
    return update(id, body, owner);
}

ApiRequest *ResourceService::getStats(QObject *owner) {
    ApiRequest *request = m_client->get(path(QStringLiteral("stats")), QUrlQuery(), owner);
    expectAnswer(request, AnswerShape::Object);
    return request;
}

} // namespace velmo::core
