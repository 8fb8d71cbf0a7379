#pragma once

#include "core/widgets/listquerycontroller.h"

#include <QJsonObject>
#include <QObject>

#include <functional>

class QWidget;

namespace velmo::catalogue {

class CategoryService;

// Opens the category picker over the main categories, asked of the server a page at a time with
// the picker's own filters: the category list's source with the main type as a fixed filter.
class ParentCategoryPicker : public QObject {
    Q_OBJECT
public:
    static constexpr int PageSize = 8;

    ParentCategoryPicker(CategoryService *service, QWidget *parent);

    void open(std::function<void(const QJsonObject &record)> chosen);

    // Where the picker's rows come from, and how its filter boxes become the query.
    widgets::ListSource source() const;
    static widgets::ListQueryOptions queryOptions();

private:
    CategoryService *m_service;
    QWidget *m_parentWidget;
};

} // namespace velmo::catalogue
