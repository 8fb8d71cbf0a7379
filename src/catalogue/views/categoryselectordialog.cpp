/*
 * Opens the shared GenericSelectorDialog set up for categories. It has four columns and three
 * filter boxes, uses the caller's source and query options, and can show an add-new entry. The
 * dialog deletes itself when closed and passes the user's choice to the callback.
 */
#include "catalogue/views/categoryselectordialog.h"

#include "core/i18n/languageservice.h"
#include "core/widgets/views/genericselectordialog.h"

namespace velmo::catalogue {

using core::t;

widgets::GenericSelectorDialog *CategorySelectorDialog::open(QWidget *parent, widgets::ListSource source,
                                                             const widgets::ListQueryOptions &options,
                                                             std::function<void(const QJsonObject &)> chosen,
                                                             bool offerAddNew) {
    widgets::SelectorConfig config;
    config.title = QStringLiteral("Select Category");
    config.displayedColumns = {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("hsn_code"),
                               QStringLiteral("gst_percent")};
    config.columnHeaders = {{QStringLiteral("id"), QStringLiteral("ID")},
                            {QStringLiteral("name"), QStringLiteral("Name")},
                            {QStringLiteral("hsn_code"), QStringLiteral("HSN Code")},
                            {QStringLiteral("gst_percent"), QStringLiteral("GST %")}};
    config.filterColumns = {{QStringLiteral("name"), QStringLiteral("Name")},
                            {QStringLiteral("hsn_code"), QStringLiteral("HSN Code")},
                            {QStringLiteral("gst_percent"), QStringLiteral("GST %")}};
    config.source = std::move(source);
    config.queryOptions = options;
    // The page size comes from the options, so a caller such as ParentCategoryPicker sets it in
    // one place.
    config.pageSize = options.pageSize;
    config.widthFraction = 0.85;
    // Without offerAddNew no add-new label is set, leaving the selector's default.
    if (offerAddNew)
        config.addNewLabel = QStringLiteral("Add New Category");
    auto *dialog = new widgets::GenericSelectorDialog(config, parent);
    dialog->setObjectName(QStringLiteral("categorySelectorDialog"));
    // The returned pointer is no longer valid once the dialog closes; a caller that keeps it needs
    // a guard.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // An empty callback means no connection: the dialog still opens, but a choice goes nowhere.
    // The dialog is the connection's context, so the callback cannot run after the dialog is
    // deleted.
    if (chosen)
        QObject::connect(dialog, &widgets::GenericSelectorDialog::chosen, dialog, std::move(chosen));
    dialog->open();
    return dialog;
}

} // namespace velmo::catalogue
