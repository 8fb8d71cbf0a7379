#include "catalogue/views/productselectordialog.h"

#include "catalogue/product.h"
#include "catalogue/productfields.h"
#include "core/i18n/languageservice.h"
#include "core/widgets/views/genericselectordialog.h"

namespace velmo::catalogue {

widgets::GenericSelectorDialog *
ProductSelectorDialog::open(QWidget *parent, const QVector<QJsonObject> &rows,
                            std::function<void(int pageIndex, int pageSize)> onPageChange,
                            std::function<void(const QString &key, const QString &value)> onSearchChange,
                            int pageSize, int total, const QVector<widgets::OptionItem> &categories) {
    widgets::SelectorConfig config;
    config.title = core::t("Select Product");
    config.displayedColumns = productSelectorColumns();
    config.columnHeaders = productSelectorHeaders();
    config.data = rows;
    config.filterColumns = productSelectorFilters(categories);
    config.pageSize = pageSize > 0 ? pageSize : DefaultPageSize;
    config.pageLength = total;
    config.onPageChange = std::move(onPageChange);
    config.onSearchChange = std::move(onSearchChange);
    config.dataMapper = &productListRow;
    config.widthFraction = 0.85;
    auto *dialog = new widgets::GenericSelectorDialog(config, parent);
    dialog->setObjectName(QStringLiteral("productSelectorDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

} // namespace velmo::catalogue
