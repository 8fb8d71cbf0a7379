/*
 * Talks to the categories resource through the shared ApiClient and adds the signed-in company and
 * tenant to what it saves. Form saves build a multipart body with formBody and then go through
 * create or update. Edits from the list go through updateRow as JSON. rowsOf pulls the rows out of
 * a list answer, whatever wrapper it arrives in.
 */
#include "catalogue/categoryservice.h"

#include "core/api/answershape.h"
#include "core/session/authservice.h"
#include "core/widgets/multipartbody.h"

namespace velmo::catalogue {

CategoryService::CategoryService(core::ApiClient *client, core::AuthService *auth, QObject *parent)
    : BaseCrudService(client, QStringLiteral("categories"), parent)
    , m_auth(auth) {}

bool CategoryService::formBody(widgets::MultipartBody &body, const QJsonObject &values,
                               const QList<category::ImageItem> &images, QString *problem) const {
    // Without an auth service both ids are 0, which buildMultipart treats as unknown and leaves
    // out.
    return category::buildMultipart(body, values, m_auth ? m_auth->getCompanyId() : 0,
                                    m_auth ? m_auth->getTenantId() : 0, images, problem);
}

core::ApiRequest *CategoryService::updateRow(const QVariant &id, const QJsonObject &values, QObject *owner) {
    QJsonObject body = values;
    body.remove(QStringLiteral("parent_name")); // shown beside the parent's id, not stored
    // A known session id replaces any company_id or tenant_id in the edited values; when the id is
    // 0, whatever the values carry is sent as is.
    if (m_auth && m_auth->getCompanyId() != 0)
        body.insert(QStringLiteral("company_id"), double(m_auth->getCompanyId()));
    if (m_auth && m_auth->getTenantId() != 0)
        body.insert(QStringLiteral("tenant_id"), double(m_auth->getTenantId()));
    return update(id, body, owner);
}

core::ApiRequest *CategoryService::getAll(QObject *owner) {
    core::ApiRequest *request = m_client->get(path(), QUrlQuery(), owner);
    core::expectAnswer(request, core::AnswerShape::List);
    return request;
}

QJsonArray CategoryService::rowsOf(const core::ApiResult &result) {
    // A bare list is the rows; otherwise the first of data or items that holds a list wins, and
    // any other shape gives no rows.
    if (result.data.isArray())
        return result.data.toArray();
    const QJsonObject page = result.data.toObject();
    for (const char *key : {"data", "items"}) {
        const QJsonValue value = page.value(QLatin1String(key));
        if (value.isArray())
            return value.toArray();
    }
    return {};
}

core::ApiRequest *CategoryService::create(const widgets::MultipartBody &body, QObject *owner) {
    return m_client->send("POST", path(), {}, body.body(), body.contentType(), owner);
}

core::ApiRequest *CategoryService::update(const QVariant &id, widgets::MultipartBody body, QObject *owner) {
    // The body is taken by value, so adding the _method part does not change the caller's copy;
    // the request itself still goes out as POST.
    body.addField(QStringLiteral("_method"), QStringLiteral("PUT"));
    // Percent-encoded so an id with "/" or spaces stays a single path segment.
    const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(id.toString()));
    return m_client->send("POST", path(segment), {}, body.body(), body.contentType(), owner);
}

core::ApiRequest *CategoryService::paginateCategory(int page, int perPage, const QString &search,
                                                    const QMap<QString, QVariant> &filters, QObject *owner) {
    core::ListQuery query;
    query.page = page;
    query.perPage = perPage;
    query.search = search;
    query.filters = filters;
    // Only fills a ListQuery, so its encoding matches list exactly.
    return list(query, owner);
}

core::ApiRequest *CategoryService::list(const core::ListQuery &query, QObject *owner) {
    return m_client->get(path(), query, owner);
}

core::ApiRequest *CategoryService::getCategoryStats(QObject *owner) {
    return m_client->get(path(QStringLiteral("stats")), QUrlQuery(), owner);
}

core::ApiRequest *CategoryService::searchCategory(const QString &name, QObject *owner) {
    // Through the shared list query, so the name is encoded like every other query value.
    core::ListQuery query;
    query.extra.insert(QStringLiteral("name"), name);
    QUrlQuery url = query.toUrlQuery();
    // page and per_page are removed in case the shared query adds them, so only the name filter is
    // sent.
    url.removeAllQueryItems(QStringLiteral("page"));
    url.removeAllQueryItems(QStringLiteral("per_page"));
    return m_client->get(path(), url, owner);
}

} // namespace velmo::catalogue
