/*
 * Builds the category form's fields and the detail view's lines from one record.
 * categoryFormFields fills each field from the record value of the same key. The type field is
 * normalized and defaults to a main category, and the parent lookup is shown only for
 * subcategories. categoryViewFields turns the record into label and text pairs, with translated
 * placeholders for missing values.
 */
#include "catalogue/categoryfields.h"

#include "catalogue/category.h"
#include "core/i18n/languageservice.h"
#include "core/widgets/jsonvalues.h"

namespace velmo::catalogue {

using core::t;
using widgets::FieldDef;

QVector<FieldDef> categoryFormFields(const QJsonObject &record, CategoryFormLayout layout) {
    // A missing key becomes a null value instead of undefined, so a new category starts with every
    // field empty.
    auto field = [&record](const char *name, const char *label, const char *type = "text") {
        FieldDef f;
        f.name = QString::fromLatin1(name);
        f.label = QString::fromLatin1(label);
        f.type = QString::fromLatin1(type);
        const QJsonValue stored = record.value(f.name);
        f.value = stored.isUndefined() ? QJsonValue() : stored;
        return f;
    };

    FieldDef name = field("name", "Name");
    name.required = true;
    name.placeholder = QStringLiteral("Enter category name");
    name.colSize = 6;
    FieldDef gst = field("gst_percent", "GST Percent", "number");
    gst.placeholder = QStringLiteral("e.g. 12");
    gst.colSize = 3;
    FieldDef hsn = field("hsn_code", "HSN Code");
    hsn.placeholder = QStringLiteral("e.g. 3004");
    hsn.colSize = 3;
    FieldDef slug = field("slug", "Slug");
    slug.placeholder = QStringLiteral("Generated from the name");
    slug.colSize = 6;
    FieldDef type = field("category_type", "Category Type", "dropdown");
    // Option values are the normalized types, so a stored "sub_category" still selects Sub
    // Category.
    type.options = {{QStringLiteral("Main Category"), category::MainType},
                    {QStringLiteral("Sub Category"), category::SubType}};
    const QString storedType =
        category::normalizedType(record.value(QLatin1String("category_type")).toString());
    // A missing or empty type defaults to Main Category; other unknown text is kept as the value.
    type.value = storedType.isEmpty() ? category::MainType : storedType;
    type.colSize = 6;
    FieldDef parent = field("parent_name", "Parent Category", "lookup");
    parent.placeholder = QStringLiteral("Choose the main category");
    parent.openModalOnClick = true;
    parent.modalMap = {{QStringLiteral("parent_id"), QStringLiteral("id")},
                       {QStringLiteral("parent_name"), QStringLiteral("name")}};
    // The parent lookup shows only while category_type holds SubType.
    parent.showWhen = widgets::ShowWhen{QStringLiteral("category_type"), category::SubType};
    parent.colSize = 6;
    // Holds the chosen parent's id; it has no label because it is hidden.
    FieldDef parentId = field("parent_id", "", "number");
    parentId.hidden = true;

    // The dialog puts slug beside name and widens GST and HSN to 6 each; the page puts the 3-wide
    // GST and HSN beside the 6-wide name and moves slug below.
    if (layout == CategoryFormLayout::EditDialog) {
        hsn.colSize = gst.colSize = 6;
        return {name, slug, gst, hsn, type, parent, parentId};
    }
    return {name, gst, hsn, slug, type, parent, parentId};
}

widgets::ViewFields categoryViewFields(const QJsonObject &record) {
    auto text = [&record](const char *key) {
        const QString value = widgets::plainText(record.value(QLatin1String(key)));
        // Empty text, which includes null and missing values, shows the translated "N/A".
        return value.isEmpty() ? t("N/A") : value;
    };
    // is_master counts as true as a JSON boolean or the number 1; toInt gives 0 for text, so a
    // text "1" reads as a local record.
    const bool master = record.value(QLatin1String("is_master")).toBool() ||
                        record.value(QLatin1String("is_master")).toInt() == 1;
    return {{t("ID"), text("id")},
            {t("Name"), text("name")},
            {t("Slug"), text("slug")},
            {t("GST Percent"), text("gst_percent")},
            {t("HSN Code"), text("hsn_code")},
            {t("Category Type"), text("category_type")},
            {t("Data Source"), master ? t("Global Master Record") : t("Local Tenant Record")}};
}

} // namespace velmo::catalogue
