#pragma once

#include "catalogue/category.h"
#include "core/api/basecrudservice.h"

#include <QMap>

namespace velmo::core {
class AuthService;
}

namespace velmo::widgets {
class MultipartBody;
}

namespace velmo::catalogue {

// The /categories resource. What it saves carries the session's company and tenant: the service
// stamps them, views never do.
class CategoryService : public core::BaseCrudService {
    Q_OBJECT
public:
    explicit CategoryService(core::ApiClient *client, core::AuthService *auth = nullptr,
                             QObject *parent = nullptr);

    using BaseCrudService::create;
    using BaseCrudService::getAll;
    using BaseCrudService::update;

    // GET /categories.
    core::ApiRequest *getAll(QObject *owner);
    // The rows of a category list answer: `data` as a list, else `data.data`, else `data.items`.
    static QJsonArray rowsOf(const core::ApiResult &result);

    // A multipart body is POSTed unchanged to /categories.
    core::ApiRequest *create(const widgets::MultipartBody &body, QObject *owner);
    // A multipart body gets the extra part _method = PUT and is POSTed to /categories/{id}.
    core::ApiRequest *update(const QVariant &id, widgets::MultipartBody body, QObject *owner);

    // The form's values and images as the multipart body of a create or update; false (and the
    // file in `problem`) when an image cannot be read.
    bool formBody(widgets::MultipartBody &body, const QJsonObject &values,
                  const QList<category::ImageItem> &images, QString *problem = nullptr) const;
    // A list row's edited values, sent as JSON.
    core::ApiRequest *updateRow(const QVariant &id, const QJsonObject &values, QObject *owner);

    // GET /categories?page=&per_page= with search and filters[...] when set.
    core::ApiRequest *list(const core::ListQuery &query, QObject *owner);
    core::ApiRequest *paginateCategory(int page, int perPage, const QString &search,
                                       const QMap<QString, QVariant> &filters, QObject *owner);
    core::ApiRequest *getCategoryStats(QObject *owner);
    // GET /categories?name=<name>
    core::ApiRequest *searchCategory(const QString &name, QObject *owner);

private:
    core::AuthService *m_auth;
};

} // namespace velmo::catalogue
