/*
 * Builds the static configuration of the product screens as plain definitions for the shared
 * widgets: the form's sixteen fields with their stored values, defaults and checks, the list's
 * columns and filters, and the product picker's columns, captions and filters. The private helpers
 * field(), unitOptions() and yesNo() make the pieces that productFormFields() puts together.
 * packSizeProblem() and gstRateProblem() are attached to the form's two number fields as their
 * checks. Nothing is kept between calls; each function returns a new value.
 */
#include "catalogue/productfields.h"

#include "catalogue/product.h"

#include <cmath>

namespace velmo::catalogue {

using widgets::ColumnDef;
using widgets::FieldDef;
using widgets::FilterDef;
using widgets::OptionItem;

namespace {

// Makes one field from its name, label and widget type. It takes the value stored under the same
// name in `values` only when that key is present. An absent key leaves the FieldDef's own default,
// which the callers below test with isUndefined() or isNull() before setting their defaults.
FieldDef field(const QJsonObject &values, const char *name, const char *label, const char *type = "text") {
    FieldDef f;
    f.name = QString::fromLatin1(name);
    f.label = QString::fromLatin1(label);
    f.type = QString::fromLatin1(type);
    const QJsonValue stored = values.value(f.name);
    if (!stored.isUndefined())
        f.value = stored;
    return f;
}

// Returns the offered units in their given order with CUSTOM_UNIT as the last option, so choosing
// it meets the showWhen condition of the custom field beside the drop-down.
QVector<OptionItem> unitOptions(const QStringList &units) {
    QVector<OptionItem> options;
    for (const QString &unit : units)
        options.append(OptionItem(unit));
    options.append(OptionItem(CUSTOM_UNIT));
    return options;
}

// Options for the two radio fields: the label is shown and the boolean is stored.
QVector<OptionItem> yesNo() {
    return {{QStringLiteral("Yes"), true}, {QStringLiteral("No"), false}};
}

} // namespace

// Rejects anything wire::number() does not turn into a number, any value below 1 and any value
// with a fractional part: 10 passes, while 0 and 2.5 each return the message. The empty QString
// means the value is accepted.
QString packSizeProblem(const QJsonValue &value) {
    const std::optional<double> size = wire::number(value);
    if (!size || *size < 1 || *size != std::floor(*size))
        return QStringLiteral("Pack size must be a whole number of at least 1.");
    return {};
}

// Compares with a tolerance of 1e-9 instead of ==, so a rate such as 0.25 parsed from text still
// matches its entry in GST_RATES. A value that is not a number skips the loop and gets the
// message.
QString gstRateProblem(const QJsonValue &value) {
    const std::optional<double> rate = wire::number(value);
    if (rate) {
        for (double allowed : GST_RATES) {
            if (std::abs(*rate - allowed) < 1e-9)
                return {};
        }
    }
    return QStringLiteral("GST must be one of the rates 0, 0.25, 3, 5, 12, 18, 28 percent.");
}

// The fields come back in the order of kFormFields in productform.cpp. The defaults set here only
// fill fields that `values` leaves absent or null, so an edited product keeps its stored choices.
QVector<FieldDef> productFormFields(const QJsonObject &values) {
    FieldDef hsn = field(values, "hsn_code", "HSN Code");
    hsn.placeholder = QStringLiteral("Ex. 30049099");
    hsn.colSize = 6;
    FieldDef gst = field(values, "gst_percent", "GST (IGST/CGST+SGST) % Percentage", "number");
    gst.placeholder = QStringLiteral("Enter GST percentage");
    gst.required = true;
    gst.check = gstRateProblem;
    gst.colSize = 6;
    FieldDef name = field(values, "product_name", "Product Name / Item");
    name.placeholder = QStringLiteral("e.g. Paracetamol 650mg");
    name.required = true;
    name.colSize = 6;
    FieldDef generic = field(values, "generic_name", "Generic Name / Salt Name");
    generic.placeholder = QStringLiteral("e.g. Acetaminophen");
    generic.colSize = 6;
    FieldDef manufacturer = field(values, "manufacturer", "Brand / Manufacturer Name");
    manufacturer.required = true;
    manufacturer.colSize = 6;
    // The options come from PRODUCT_TYPES, each showing its label and storing its value; "branded"
    // is preselected when no type is given.
    FieldDef type = field(values, "product_type", "Product Type", "radio");
    for (const ProductTypeOption &option : PRODUCT_TYPES)
        type.options.append(OptionItem(option.label, option.value));
    if (type.value.isUndefined() || type.value.isNull())
        type.value = QStringLiteral("branded");
    type.required = true;
    type.colSize = 6;
    FieldDef schedule = field(values, "drug_schedule", "Drug Schedule", "dropdown");
    for (const QString &s : DRUG_SCHEDULES)
        schedule.options.append(OptionItem(s));
    if (schedule.value.isUndefined() || schedule.value.isNull())
        schedule.value = QStringLiteral("NONE");
    schedule.colSize = 6;
    FieldDef packType = field(values, "pack_type", "Pack Type", "dropdown");
    packType.options = unitOptions(PACK_TYPES);
    packType.required = true;
    packType.colSize = 6;
    // Shown only while the pack type drop-down holds CUSTOM_UNIT, so its required flag matters
    // only then. buildProductPayload() later folds its text into pack_type.
    FieldDef customPack = field(values, "custom_pack_type", "Specify Custom Pack Type");
    customPack.placeholder = QStringLiteral("e.g. BUCKET");
    customPack.required = true; // only while shown
    customPack.showWhen = widgets::ShowWhen{QStringLiteral("pack_type"), CUSTOM_UNIT};
    customPack.colSize = 6;
    FieldDef packSize = field(values, "pack_size", "Pack Size", "number");
    packSize.placeholder = QStringLiteral("e.g. 10");
    packSize.required = true;
    packSize.check = packSizeProblem;
    packSize.colSize = 6;
    FieldDef baseUnit = field(values, "base_unit", "Base Unit", "dropdown");
    baseUnit.options = unitOptions(BASE_UNITS);
    baseUnit.required = true;
    baseUnit.colSize = 6;
    FieldDef customBase = field(values, "custom_base_unit", "Specify Custom Base Unit");
    customBase.placeholder = QStringLiteral("e.g. SACHET");
    customBase.required = true; // only while shown
    customBase.showWhen = widgets::ShowWhen{QStringLiteral("base_unit"), CUSTOM_UNIT};
    customBase.colSize = 6;
    // A missing or null value defaults to false before it passes through wire::flag().
    // is_discontinued below goes through wire::flag() without that default.
    FieldDef loose = field(values, "allow_base_unit_sale", "Allow Base Unit Sale", "radio");
    loose.options = yesNo();
    if (loose.value.isUndefined() || loose.value.isNull())
        loose.value = false;
    loose.value = wire::flag(loose.value);
    loose.colSize = 6;
    // Marked hidden but still built from `values`, so a stored label stays among the form's
    // fields.
    FieldDef label = field(values, "pack_size_label", "Pack Size Label");
    label.hidden = true;
    FieldDef description = field(values, "description", "Description", "textarea");
    description.placeholder = QStringLiteral("e.g. Used for fever and pain relief");
    description.rows = 3;
    FieldDef discontinued = field(values, "is_discontinued", "Discontinued", "radio");
    discontinued.options = yesNo();
    discontinued.value = wire::flag(discontinued.value);
    discontinued.colSize = 6;
    return {hsn,        gst,      name,     generic,    manufacturer, type,  schedule,    packType,
            customPack, packSize, baseUnit, customBase, loose,        label, description, discontinued};
}

// Six columns. Each stacked-text column reads two row keys, `key` and `secondaryKey`, and each
// badge column carries a map from values to colour names. Keys such as details_line, pack_info,
// hsn_line and gst_line have to be present in the rows given to the list.
QVector<ColumnDef> productListColumns() {
    ColumnDef details;
    details.key = QStringLiteral("product_name");
    details.header = QStringLiteral("Product Details");
    details.type = QStringLiteral("stacked-text");
    details.secondaryKey = QStringLiteral("details_line");
    // NONE shows no badge: the row mapper leaves `schedule_badge` empty for it.
    ColumnDef schedule;
    schedule.key = QStringLiteral("schedule_badge");
    schedule.header = QStringLiteral("Drug Schedule");
    schedule.type = QStringLiteral("badge");
    schedule.colours = {{QStringLiteral("H1"), QStringLiteral("danger")},
                        {QStringLiteral("X"), QStringLiteral("danger")},
                        {QStringLiteral("H"), QStringLiteral("warning")},
                        {QStringLiteral("OTC"), QStringLiteral("warning")},
                        {QStringLiteral("G"), QStringLiteral("info")}};
    ColumnDef pack;
    pack.key = QStringLiteral("pack_line");
    pack.header = QStringLiteral("Pack Info");
    pack.type = QStringLiteral("stacked-text");
    pack.secondaryKey = QStringLiteral("pack_info");
    // The stock colour keys are threshold strings plus a "_default" entry instead of exact values;
    // how they are matched is up to the badge widget.
    ColumnDef stock;
    stock.key = QStringLiteral("total_stock");
    stock.header = QStringLiteral("Total Stock");
    stock.type = QStringLiteral("badge");
    stock.colours = {{QStringLiteral("<100"), QStringLiteral("danger")},
                     {QStringLiteral("<500"), QStringLiteral("warning")},
                     {QStringLiteral("_default"), QStringLiteral("success")}};
    ColumnDef tax;
    tax.key = QStringLiteral("hsn_line");
    tax.header = QStringLiteral("Tax Details");
    tax.type = QStringLiteral("stacked-text");
    tax.secondaryKey = QStringLiteral("gst_line");
    ColumnDef origin;
    origin.key = QStringLiteral("origin");
    origin.header = QStringLiteral("Origin");
    origin.type = QStringLiteral("badge");
    origin.colours = {{QStringLiteral("GLOBAL"), QStringLiteral("info")},
                      {QStringLiteral("MINE"), QStringLiteral("primary")}};
    return {details, schedule, pack, stock, tax, origin};
}

// Origin offers All, Global and Mine. The three name filters use the two-argument form with no
// widget type or options, and the schedule drop-down lists DRUG_SCHEDULES in their order.
QVector<FilterDef> productListFilters() {
    FilterDef origin{QStringLiteral("origin"),
                     QStringLiteral("Origin"),
                     QStringLiteral("dropdown"),
                     {OptionItem(QStringLiteral("All")), OptionItem(QStringLiteral("Global")),
                      OptionItem(QStringLiteral("Mine"))}};
    FilterDef schedule{
        QStringLiteral("drug_schedule"), QStringLiteral("Drug Schedule"), QStringLiteral("dropdown"), {}};
    for (const QString &s : DRUG_SCHEDULES)
        schedule.options.append(OptionItem(s));
    return {origin,
            {QStringLiteral("product_name"), QStringLiteral("Product Name")},
            {QStringLiteral("generic_name"), QStringLiteral("Generic Name")},
            {QStringLiteral("manufacturer"), QStringLiteral("Manufacturer")},
            schedule};
}

// The picker's column keys; productSelectorHeaders() gives a caption for each of these same five
// keys.
QStringList productSelectorColumns() {
    return {QStringLiteral("product_name"), QStringLiteral("category_name"),
            QStringLiteral("pack_size_label"), QStringLiteral("total_stock"),
            QStringLiteral("drug_schedule")};
}

QMap<QString, QString> productSelectorHeaders() {
    return {{QStringLiteral("product_name"), QStringLiteral("Product Name")},
            {QStringLiteral("category_name"), QStringLiteral("Category")},
            {QStringLiteral("pack_size_label"), QStringLiteral("Pack")},
            {QStringLiteral("total_stock"), QStringLiteral("Stock")},
            {QStringLiteral("drug_schedule"), QStringLiteral("Schedule")}};
}

// The caller supplies the category options, so the category_id drop-down offers whatever list was
// loaded; an empty list gives a drop-down with no choices.
QVector<FilterDef> productSelectorFilters(const QVector<OptionItem> &categories) {
    return {
        {QStringLiteral("product_name"), QStringLiteral("Product Name")},
        {QStringLiteral("generic_name"), QStringLiteral("Generic Name")},
        {QStringLiteral("manufacturer"), QStringLiteral("Manufacturer")},
        {QStringLiteral("category_id"), QStringLiteral("Category"), QStringLiteral("dropdown"), categories}};
}

} // namespace velmo::catalogue
