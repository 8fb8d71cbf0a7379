/*
 * Builds the category list page: a BaseTable set up for server-paged category rows, with a strip
 * of stat cards above it, all fed by the CategoryService passed in. The constructor wires the
 * table's source, its row edit rule and its update call to the service, then starts the first
 * load. Each time the table reports loaded, loadStats asks the service for the counts and fills
 * the three cards. When the table opens an edit dialog, the form's lookup requests go to
 * ParentCategoryPicker, which answers through the form's callback.
 */
#include "catalogue/views/categorylistview.h"

#include "catalogue/category.h"
#include "catalogue/categoryfields.h"
#include "catalogue/categoryservice.h"
#include "catalogue/views/parentcategorypicker.h"
#include "core/api/apiclient.h"
#include "core/i18n/languageservice.h"
#include "core/session/authservice.h"
#include "core/shell/routes.h"
#include "core/views/theme.h"
#include "core/widgets/jsonvalues.h"
#include "core/widgets/views/basetable.h"
#include "core/widgets/views/dynamicform.h"
#include "core/widgets/views/dynamicformdialog.h"
#include "core/widgets/views/statcards.h"
#include "core/wirejson.h"

#include <QLoggingCategory>
#include <QVBoxLayout>

// Only declared here; parentcategorypicker.cpp defines it with Q_LOGGING_CATEGORY, so both files
// log under one category.
Q_DECLARE_LOGGING_CATEGORY(lcCatalogue)

namespace velmo::catalogue {

using core::t;
using namespace velmo::widgets;

namespace {
// The same strings guard the category routes. View needs kView, while edit and create need
// kManage.
const QString kManage = QStringLiteral("manage_categories");
const QString kView = QStringLiteral("view_categories");
} // namespace

CategoryListView::CategoryListView(CategoryService *service, core::AuthService *auth, QWidget *parent)
    : QWidget(parent)
    , m_service(service)
    , m_auth(auth)
    , m_parents(new ParentCategoryPicker(service, this)) {
    setObjectName(QStringLiteral("app-all-categories"));
    BaseTableConfig config;
    config.title = QStringLiteral("Categories");
    config.subtitle = QStringLiteral("Main categories and subcategories with their HSN codes and GST rates");
    config.eyebrow = QStringLiteral("Catalogue");
    config.resourceName = QStringLiteral("Category");
    config.resourcePlural = QStringLiteral("Categories");
    // Both spellings of each category type map to the same colour and label, so either form the
    // server sends gives the same badge.
    config.tableColumns = {
        {QStringLiteral("name"), QStringLiteral("Name"), QStringLiteral("link"), true},
        {QStringLiteral("gst_percent"), QStringLiteral("GST %"), QStringLiteral("number"), true},
        {QStringLiteral("hsn_code"), QStringLiteral("HSN Code"), QStringLiteral("text"), true},
        {QStringLiteral("slug"), QStringLiteral("Slug")},
        ColumnDef{.key = QStringLiteral("category_type"),
                  .header = QStringLiteral("Category Type"),
                  .type = QStringLiteral("badge"),
                  .colours = {{QStringLiteral("maincategory"), QStringLiteral("success")},
                              {QStringLiteral("main_category"), QStringLiteral("success")},
                              {QStringLiteral("subcategory"), QStringLiteral("warning")},
                              {QStringLiteral("sub_category"), QStringLiteral("warning")},
                              {QStringLiteral("_default"), QStringLiteral("info")}},
                  .labels = {{QStringLiteral("maincategory"), QStringLiteral("Main Category")},
                             {QStringLiteral("main_category"), QStringLiteral("Main Category")},
                             {QStringLiteral("subcategory"), QStringLiteral("Sub Category")},
                             {QStringLiteral("sub_category"), QStringLiteral("Sub Category")}}},
    };
    // The dropdown sends the category::MainType or SubType value for the chosen label, not the
    // label itself.
    config.filterColumns = {
        {QStringLiteral("name"), QStringLiteral("Category Name")},
        {QStringLiteral("hsn_code"), QStringLiteral("HSN Code")},
        {QStringLiteral("category_type"),
         QStringLiteral("Category Type"),
         QStringLiteral("dropdown"),
         {{QStringLiteral("Main Category"), category::MainType},
          {QStringLiteral("Sub Category"), category::SubType}}},
    };
    config.pageSize = 20;
    // The list has no delete button; rows can only be viewed or edited here.
    config.showDeleteAction = false;
    config.viewPermission = kView;
    config.editPermission = kManage;
    config.createPermission = kManage;
    config.addNavigateTo = core::DASHBOARD_ROUTES::CATEGORIES::ADD;
    // Every page, sort or filter change goes to the service's list call unchanged.
    config.source = [this](const core::ListQuery &query, QObject *owner) {
        return m_service->list(query, owner);
    };
    config.queryOptions.searchKeys = {QStringLiteral("name")};
    config.getViewFields = &categoryViewFields;
    // The edit dialog uses the EditDialog layout of the shared category fields, unlike the
    // full-page form.
    config.getEditFormFields = [](const QJsonObject &row) {
        return categoryFormFields(row, CategoryFormLayout::EditDialog);
    };
    // A tenant edits only its own categories; shared master records are read-only here.
    config.canEditRow = [this](const QJsonObject &row) {
        // With no auth service no row is editable. Both sides are compared as doubles, so a row
        // tenant_id of 7 matches getTenantId() returning 7.
        return m_auth &&
               valueAt(row, QStringLiteral("tenant_id")).toDouble() == double(m_auth->getTenantId());
    };
    // The row id is passed on as a QVariant, whatever JSON type the row holds it in.
    config.updateItem = [this](const QJsonValue &id, const QJsonObject &values, QObject *owner) {
        return m_service->updateRow(id.toVariant(), values, owner);
    };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_table = new BaseTable(config, this);
    layout->addWidget(m_table);

    // "-" until the server's figures are in: a card never shows 0 for a count it does not have.
    m_cards = new StatCards({{QStringLiteral("statTotal"), QStringLiteral("Total Categories")},
                             {QStringLiteral("statMain"), QStringLiteral("Main Categories")},
                             {QStringLiteral("statSub"), QStringLiteral("Sub Categories")}},
                            m_table);
    // The cards sit inside the table's top area, so they scroll and lay out with the table.
    m_table->addTopWidget(m_cards);

    connect(m_table, &BaseTable::navigateRequested, this, &CategoryListView::navigateRequested);
    // The cards are refreshed after every table load, not only the first, so counts follow edits
    // made through the dialog.
    connect(m_table, &BaseTable::loaded, this, &CategoryListView::loadStats);
    connect(m_table, &BaseTable::formDialogOpened, this,
            [this](DynamicFormDialog *dialog, const QJsonObject &) {
                // The connection's context is the dialog, so it goes away with the dialog. The
                // modal index and name are ignored, so any lookup this form asks for opens the
                // parent picker.
                connect(dialog->form(), &DynamicForm::openModal, dialog,
                        [this](int, const QString &, const DynamicForm::LookupCallback &callback) {
                            m_parents->open(callback);
                        });
            });
    // Stats are not asked for here; they follow from the loaded signal this reload leads to.
    m_table->reload();
}

ListQueryController *CategoryListView::query() const {
    return m_table->query();
}

void CategoryListView::loadStats() {
    core::ApiRequest *request = m_service->getCategoryStats(this);
    connect(request, &core::ApiRequest::finished, this, [this](const core::ApiResult &result) {
        if (!result.success()) {
            // No figures: the cards say so instead of showing 0 categories.
            qCWarning(lcCatalogue) << "category stats could not be loaded; status" << result.status;
            // A failed call resets all three cards instead of keeping figures from an earlier
            // load.
            m_cards->clear();
            return;
        }
        const QJsonObject stats = result.data.toObject();
        // Counts sent as text are read as numbers; a count that is missing stays "-".
        auto number = [&stats](const char *key) {
            const std::optional<double> value = core::wire::optNumber(stats, QLatin1String(key));
            // The cast to qint64 drops any fraction: 12 shows "12", and 12.7 would also show "12".
            return value ? QString::number(qint64(*value)) : QStringLiteral("-");
        };
        m_cards->setValue(QStringLiteral("statTotal"), number("total_categories"));
        m_cards->setValue(QStringLiteral("statMain"), number("main_categories"));
        m_cards->setValue(QStringLiteral("statSub"), number("sub_categories"));
    });
}

} // namespace velmo::catalogue
