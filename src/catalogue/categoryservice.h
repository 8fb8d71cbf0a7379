#pragma once

#include "core/api/basecrudservice.h"

#include <QMap>

namespace velmo::widgets {
class MultipartBody;
}

namespace velmo::catalogue {

// The /categories resource.
class CategoryService : public core::BaseCrudService {
    Q_OBJECT
public:
    explicit CategoryService(core::ApiClient *client, QObject *parent = nullptr);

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

    // GET /categories?page=&per_page= with search and filters[...] when set.
    core::ApiRequest *paginateCategory(int page, int perPage, const QString &search,
                                       const QMap<QString, QVariant> &filters, QObject *owner);
    core::ApiRequest *getCategoryStats(QObject *owner);
    // GET /categories?name=<name>
    core::ApiRequest *searchCategory(const QString &name, QObject *owner);
};

} // namespace velmo::catalogue
