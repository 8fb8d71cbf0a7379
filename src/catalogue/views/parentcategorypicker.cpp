/*
 * Opens the category selector limited to main categories so a parent can be picked, reading pages
 * from the CategoryService it was given. It also defines the catalogue logging category that
 * categorylistview.cpp declares.
 */
#include "catalogue/views/parentcategorypicker.h"

#include "catalogue/category.h"
#include "catalogue/categoryservice.h"
#include "catalogue/views/categoryselectordialog.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QWidget>

Q_LOGGING_CATEGORY(lcCatalogue, "velmo.catalogue")

namespace velmo::catalogue {

ParentCategoryPicker::ParentCategoryPicker(CategoryService *service, QWidget *parent)
    : QObject(parent)
    , m_service(service)
    , m_parentWidget(parent) {}

widgets::ListSource ParentCategoryPicker::source() const {
    // The QPointer makes a query that arrives after the service is deleted return nullptr, instead
    // of calling through a dangling pointer.
    return [service = QPointer<CategoryService>(m_service)](const core::ListQuery &query,
                                                            QObject *owner) -> core::ApiRequest * {
        return service ? service->list(query, owner) : nullptr;
    };
}

widgets::ListQueryOptions ParentCategoryPicker::queryOptions() {
    widgets::ListQueryOptions options;
    options.pageSize = PageSize;
    options.typedFilterKeys = {QStringLiteral("name"), QStringLiteral("hsn_code"),
                               QStringLiteral("gst_percent")};
    // Only a main category can be a parent; the filter boxes never lift that.
    options.fixedFilters.insert(QStringLiteral("category_type"), category::MainType);
    return options;
}

void ParentCategoryPicker::open(std::function<void(const QJsonObject &)> chosen) {
    // The dialog opens over the widget given at construction, with the add-new entry left off.
    CategorySelectorDialog::open(m_parentWidget, source(), queryOptions(), std::move(chosen));
}

} // namespace velmo::catalogue
