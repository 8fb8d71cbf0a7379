#pragma once

#include "core/api/apiclient.h"

#include <QJsonObject>
#include <QObject>

namespace velmo::core {

// Base of every resource service: owns the resource's paths; views never build addresses.
// Every operation returns the request, owned by `owner`, whose `finished` carries the result.
class BaseCrudService : public QObject {
    Q_OBJECT
public:
    // `resourcePath` is relative to the API base ("categories", "pos/sales").
    BaseCrudService(ApiClient *client, const QString &resourcePath, QObject *parent = nullptr);

    QString baseUrl() const { return m_baseUrl; }
    ApiClient *client() const { return m_client; }

    ApiRequest *getAll(const ListQuery &query, QObject *owner);
    ApiRequest *getAll(const QUrlQuery &query, QObject *owner);
    ApiRequest *getById(const QVariant &id, QObject *owner);
    ApiRequest *create(const QJsonObject &body, QObject *owner);
    // Updates are POST to /{id}: the server's contract, not PUT or PATCH.
    ApiRequest *update(const QVariant &id, const QJsonObject &body, QObject *owner);
    ApiRequest *remove(const QVariant &id, QObject *owner);

protected:
    // baseUrl + "/" + sub-path.
    QString path(const QString &subPath = {}) const;

    ApiClient *m_client;
    QString m_resourcePath;
    QString m_baseUrl;
};

} // namespace velmo::core
