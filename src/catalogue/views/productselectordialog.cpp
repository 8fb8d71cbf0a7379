/*
 * Opens the paged product picker by filling a SelectorConfig with the product columns, headers,
 * filters, query options and row mapper, then showing a GenericSelectorDialog. The dialog is
 * already open when it is returned, and it deletes itself on close.
 */
#include "catalogue/views/productselectordialog.h"

#include "catalogue/product.h"
#include "catalogue/productfields.h"
#include "catalogue/productlist.h"
#include "core/i18n/languageservice.h"
#include "core/widgets/views/genericselectordialog.h"

namespace velmo::catalogue {

widgets::GenericSelectorDialog *ProductSelectorDialog::open(QWidget *parent, widgets::ListSource source,
                                                            int pageSize,
                                                            const QVector<widgets::OptionItem> &categories) {
    widgets::SelectorConfig config;
    config.title = QStringLiteral("Select Product");
    config.displayedColumns = productSelectorColumns();
    config.columnHeaders = productSelectorHeaders();
    config.filterColumns = productSelectorFilters(categories);
    // A page size of zero or less falls back to 5.
    config.pageSize = pageSize > 0 ? pageSize : DefaultPageSize;
    config.source = std::move(source);
    config.queryOptions = productListQueryOptions();
    config.dataMapper = &productListRow;
    config.widthFraction = 0.85;
    auto *dialog = new widgets::GenericSelectorDialog(config, parent);
    dialog->setObjectName(QStringLiteral("productSelectorDialog"));
    // The returned pointer is dead once the dialog closes, so callers should connect to its
    // signals rather than keep the pointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

} // namespace velmo::catalogue
