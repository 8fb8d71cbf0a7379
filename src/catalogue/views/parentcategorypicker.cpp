#include "catalogue/views/parentcategorypicker.h"

#include "catalogue/category.h"
#include "catalogue/categoryservice.h"
#include "catalogue/views/categoryselectordialog.h"

#include <QLoggingCategory>
#include <QWidget>

Q_LOGGING_CATEGORY(lcCatalogue, "velmo.catalogue")

namespace velmo::catalogue {

ParentCategoryPicker::ParentCategoryPicker(CategoryService *service, QWidget *parent)
    : QObject(parent)
    , m_service(service)
    , m_parentWidget(parent) {}

void ParentCategoryPicker::open(std::function<void(const QJsonObject &)> chosen) {
    if (m_loaded) {
        show(std::move(chosen));
        return;
    }
    if (m_loading)
        return;
    m_loading = true;
    core::ApiRequest *request = m_service->getAll(this);
    connect(request, &core::ApiRequest::finished, this,
            [this, chosen = std::move(chosen)](const core::ApiResult &result) {
                m_loading = false;
                m_rows.clear();
                const QJsonArray rows = CategoryService::rowsOf(result);
                if (result.success() && !rows.isEmpty()) {
                    for (const QJsonValue &row : rows) {
                        if (category::isMain(row.toObject()))
                            m_rows.append(row.toObject());
                    }
                    m_loaded = true;
                } else {
                    qCWarning(lcCatalogue) << "main categories could not be loaded; status" << result.status;
                }
                show(chosen);
            });
}

void ParentCategoryPicker::show(std::function<void(const QJsonObject &)> chosen) {
    CategorySelectorDialog::open(m_parentWidget, m_rows, std::move(chosen));
}

} // namespace velmo::catalogue
