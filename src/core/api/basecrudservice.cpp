/*
 * Maps one REST resource onto the API client: each operation builds a relative path from the
 * resource name, plus a percent-encoded id segment where one is needed, and hands it to the
 * client's get, post or del. The request the client returns goes straight back to the caller. The
 * single-record read and the plain-query list also tag their request with the answer shape they
 * expect, so whatever reads the answer can check it.
 */
#include "core/api/basecrudservice.h"

#include "core/api/answershape.h"

#include <QUrl>

namespace velmo::core {

BaseCrudService::BaseCrudService(ApiClient *client, const QString &resourcePath, QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_resourcePath(resourcePath)
    , m_baseUrl(client->urlFor(QLatin1Char('/') + resourcePath)) {}

QString BaseCrudService::path(const QString &subPath) const {
    // With resourcePath "categories", an empty sub-path gives "/categories" and "5" gives
    // "/categories/5".
    if (subPath.isEmpty())
        return QLatin1Char('/') + m_resourcePath;
    return QLatin1Char('/') + m_resourcePath + QLatin1Char('/') + subPath;
}

static QString idSegment(const QVariant &id) {
    // An id is data, never a path: encode it so "../x" cannot reach another resource.
    return QString::fromLatin1(QUrl::toPercentEncoding(id.toString()));
}

ApiRequest *BaseCrudService::getAll(const ListQuery &query, QObject *owner) {
    return m_client->get(path(), query.toUrlQuery(), owner);
}

ApiRequest *BaseCrudService::getAll(const QUrlQuery &query, QObject *owner) {
    ApiRequest *request = m_client->get(path(), query, owner);
    // Paged or not, the answer is a list.
    if (expectedAnswer(request) != AnswerShape::List)
        expectAnswer(request, AnswerShape::List);
    return request;
}

ApiRequest *BaseCrudService::getById(const QVariant &id, QObject *owner) {
    ApiRequest *request = m_client->get(path(idSegment(id)), QUrlQuery(), owner);
    expectAnswer(request, AnswerShape::Object);
    return request;
}

ApiRequest *BaseCrudService::create(const QJsonObject &body, QObject *owner) {
    return m_client->post(path(), body, owner);
}

ApiRequest *BaseCrudService::update(const QVariant &id, const QJsonObject &body, QObject *owner) {
    return m_client->post(path(idSegment(id)), body, owner);
}

ApiRequest *BaseCrudService::remove(const QVariant &id, QObject *owner) {
    return m_client->del(path(idSegment(id)), owner);
}

} // namespace velmo::core
