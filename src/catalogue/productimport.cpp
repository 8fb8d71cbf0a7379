/*
 * Turns a parsed CSV file into a plan of product rows ready to send, builds the import template,
 * and maps the server's bulk-store answer back onto the plan. planProductImport() matches each
 * header to a form field through the column table, checks and normalises every record, and builds
 * each row's payload with buildProductPayload(). productBulkStoreBody() then sends only the ready
 * rows, and applyBulkStoreAnswer() relies on that same order to attach server failures and mark
 * the other rows stored. The column table also supplies the template's headers, in its own order.
 */
#include "catalogue/productimport.h"

#include "catalogue/productform.h"
#include "core/api/apiresult.h"
#include "core/i18n/languageservice.h"

#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

namespace velmo::catalogue {

using core::t;

namespace {

// One importable field: its payload key, the caption used in the template and messages, whether
// its column must be present, and other header spellings accepted for it.
struct ImportColumn {
    const char *field;
    const char *caption;
    bool required;
    QList<const char *> aliases; // normalised: lower case, words joined by "_"
};

// Built once, on first use. Its order is both the template's column order and the order in which
// header matching tries the fields.
const QVector<ImportColumn> &columns() {
    static const QVector<ImportColumn> list = {
        {"product_name", "Product Name", true, {"product", "name", "item", "item_name", "product_name_item"}},
        {"generic_name", "Generic Name", false, {"generic", "salt", "salt_name", "generic_name_salt_name"}},
        {"manufacturer", "Manufacturer", true, {"brand", "mfr", "brand_manufacturer_name", "company"}},
        {"product_type", "Product Type", false, {"type"}},
        {"drug_schedule", "Drug Schedule", false, {"schedule"}},
        {"pack_type", "Pack Type", true, {"pack"}},
        {"pack_size", "Pack Size", true, {"units_per_pack", "pack_qty"}},
        {"base_unit", "Base Unit", true, {"unit"}},
        {"allow_base_unit_sale", "Allow Base Unit Sale", false, {"loose_sale"}},
        {"pack_size_label", "Pack Size Label", false, {}},
        {"hsn_code", "HSN Code", false, {"hsn"}},
        {"gst_percent",
         "GST %",
         true,
         {"gst", "gst_rate", "gst_percentage", "gst_igst_cgst_sgst_percentage"}},
        {"description", "Description", false, {}},
        {"is_discontinued", "Discontinued", false, {"discontinued"}},
    };
    return list;
}

// Lower-cases the header, spells out "%" as "percent", turns each run of other characters into a
// single "_" and strips any leading or trailing ones. For example, "GST %" becomes "gst_percent"
// and " Pack Size (Units) " becomes "pack_size_units".
QString normalised(const QString &header) {
    QString text = header.trimmed().toLower();
    text.replace(QLatin1Char('%'), QStringLiteral(" percent "));
    static const QRegularExpression separators(QStringLiteral("[^a-z0-9]+"));
    text.replace(separators, QStringLiteral("_"));
    while (text.startsWith(QLatin1Char('_')))
        text.remove(0, 1);
    while (text.endsWith(QLatin1Char('_')))
        text.chop(1);
    return text;
}

// A blank cell counts as No, so an empty flag is valid. Any text other than the listed spellings
// gives nullopt, which the caller reports as a row problem.
std::optional<bool> yesNo(const QString &text) {
    const QString value = text.trimmed().toLower();
    if (value.isEmpty() || value == QLatin1String("no") || value == QLatin1String("false") ||
        value == QLatin1String("0") || value == QLatin1String("n"))
        return false;
    if (value == QLatin1String("yes") || value == QLatin1String("true") || value == QLatin1String("1") ||
        value == QLatin1String("y"))
        return true;
    return std::nullopt;
}

} // namespace

int ProductImportPlan::readyCount() const {
    int count = 0;
    for (const ProductImportRow &row : rows)
        count += row.ready() ? 1 : 0;
    return count;
}

// Tries each column in table order, matching the normalised header against the field name, the
// normalised caption and the aliases; the first column that matches wins. A header that normalises
// to nothing maps to no field.
QString productImportField(const QString &header) {
    const QString key = normalised(header);
    if (key.isEmpty())
        return {};
    for (const ImportColumn &column : columns()) {
        const QString field = QString::fromLatin1(column.field);
        if (key == field || key == normalised(QString::fromLatin1(column.caption)))
            return field;
        for (const char *alias : column.aliases) {
            if (key == QLatin1String(alias))
                return field;
        }
    }
    // "gst_percent" from "GST %" is covered above; "gst_percent_percent" never appears.
    return {};
}

QStringList productImportTemplateHeaders() {
    QStringList headers;
    for (const ImportColumn &column : columns())
        headers << QString::fromLatin1(column.caption);
    return headers;
}

// One example row, whose values follow the column order of productImportTemplateHeaders().
QByteArray productImportTemplate() {
    const QVector<QJsonValue> example = {QStringLiteral("Paracetamol 650mg"),
                                         QStringLiteral("Acetaminophen"),
                                         QStringLiteral("Velmo Remedies"),
                                         QStringLiteral("branded"),
                                         QStringLiteral("NONE"),
                                         QStringLiteral("STRIP"),
                                         10,
                                         QStringLiteral("TABLET"),
                                         QStringLiteral("Yes"),
                                         QStringLiteral("10 tablets per strip"),
                                         QStringLiteral("30049099"),
                                         12,
                                         QStringLiteral("Used for fever and pain relief"),
                                         QStringLiteral("No")};
    return widgets::csv::write(productImportTemplateHeaders(), {example});
}

// A parse failure, an empty file or a file with more than MaxImportRows records each sets
// fileProblem and returns with no rows. missingColumns is filled before the record checks, so an
// empty or oversized file reports it too.
ProductImportPlan planProductImport(const widgets::CsvParseResult &csv, qint64 companyId, qint64 tenantId) {
    ProductImportPlan plan;
    if (!csv.ok) {
        plan.fileProblem = t("Failed to parse CSV file. Please check the format.");
        return plan;
    }
    // Header -> field; the first header naming a field wins.
    QHash<QString, QString> fieldOf;
    QSet<QString> seen;
    for (const QString &header : csv.headers) {
        const QString field = productImportField(header);
        // A header that maps to no field, or to a field an earlier header has taken, is listed as
        // ignored unless it is blank.
        if (field.isEmpty() || seen.contains(field)) {
            if (!header.trimmed().isEmpty())
                plan.ignoredHeaders << header;
            continue;
        }
        fieldOf.insert(header, field);
        seen.insert(field);
    }
    for (const ImportColumn &column : columns()) {
        if (column.required && !seen.contains(QString::fromLatin1(column.field)))
            plan.missingColumns << t(column.caption);
    }
    if (csv.records.isEmpty()) {
        plan.fileProblem = t("The file has no products in it.");
        return plan;
    }
    if (csv.records.size() > MaxImportRows) {
        plan.fileProblem = t("The file has more than {{count}} products. Please split it into smaller files.",
                             {{QStringLiteral("count"), MaxImportRows}});
        return plan;
    }

    int line = 1;
    for (const QJsonObject &record : csv.records) {
        ++line;
        ProductImportRow row;
        row.line = line;
        QJsonObject values;
        // Only mapped fields are copied, as trimmed text; a field with no column is absent and
        // reads as empty through text().
        for (auto it = fieldOf.begin(); it != fieldOf.end(); ++it)
            values.insert(it.value(), record.value(it.key()).toString().trimmed());
        auto text = [&values](const char *field) { return values.value(QLatin1String(field)).toString(); };

        if (text("product_name").isEmpty())
            row.problems << t("Product name is missing.");
        if (text("manufacturer").isEmpty())
            row.problems << t("Manufacturer is missing.");
        if (text("pack_type").isEmpty())
            row.problems << t("Pack type is missing.");
        if (text("base_unit").isEmpty())
            row.problems << t("Base unit is missing.");
        // Any number of at least 1 passes and replaces the text with a double, so "10" becomes 10.
        // A non-number or a value below 1 adds a problem and leaves the text in place.
        bool numberOk = false;
        const double packSize = text("pack_size").toDouble(&numberOk);
        if (!numberOk || packSize < 1)
            row.problems << t("Pack size must be a number of at least 1.");
        else
            values.insert(QStringLiteral("pack_size"), packSize);
        // Percent signs are removed first, so "12%" becomes 12; anything outside 0 to 100 is a
        // problem.
        const QString gstText = text("gst_percent").remove(QLatin1Char('%')).trimmed();
        const double gst = gstText.toDouble(&numberOk);
        if (!numberOk || gst < 0 || gst > 100)
            row.problems << t("GST % must be a number from 0 to 100.");
        else
            values.insert(QStringLiteral("gst_percent"), gst);

        // A blank type defaults to branded, and an accepted type is stored lower-cased, so
        // "Generic" becomes generic.
        const QString type = text("product_type").toLower();
        if (type.isEmpty())
            values.insert(QStringLiteral("product_type"), QStringLiteral("branded"));
        else if (type != QLatin1String("branded") && type != QLatin1String("generic"))
            row.problems << t("Product type must be branded or generic.");
        else
            values.insert(QStringLiteral("product_type"), type);

        static const QStringList schedules = {QStringLiteral("NONE"), QStringLiteral("OTC"),
                                              QStringLiteral("H"),    QStringLiteral("H1"),
                                              QStringLiteral("X"),    QStringLiteral("G")};
        // Upper-cased before the check, so "h1" is accepted as H1; a blank schedule defaults to
        // NONE.
        const QString schedule = text("drug_schedule").toUpper();
        if (schedule.isEmpty())
            values.insert(QStringLiteral("drug_schedule"), QStringLiteral("NONE"));
        else if (!schedules.contains(schedule))
            row.problems << t("Drug schedule must be one of NONE, OTC, H, H1, X, G.");
        else
            values.insert(QStringLiteral("drug_schedule"), schedule);

        // Each flag that parses is stored as a real boolean, and the message names the column by
        // its caption.
        for (const char *flag : {"allow_base_unit_sale", "is_discontinued"}) {
            const std::optional<bool> value = yesNo(text(flag));
            if (!value)
                row.problems << t(
                    "{{column}} must be Yes or No.",
                    {{QStringLiteral("column"),
                      t(qstrcmp(flag, "is_discontinued") == 0 ? "Discontinued" : "Allow Base Unit Sale")}});
            else
                values.insert(QLatin1String(flag), *value);
        }
        // Empty optional texts are left out rather than sent as blanks.
        for (const char *optional : {"generic_name", "pack_size_label", "hsn_code", "description"}) {
            if (text(optional).isEmpty())
                values.remove(QLatin1String(optional));
        }
        // Every record gets a row and a payload, whatever its problems.
        row.payload = buildProductPayload(values, companyId, tenantId);
        plan.rows.append(row);
    }
    return plan;
}

// The products keep the order of the plan's rows, which applyBulkStoreAnswer() needs in order to
// map the server's indexes back.
QJsonObject productBulkStoreBody(const ProductImportPlan &plan) {
    QJsonArray products;
    for (const ProductImportRow &row : plan.rows) {
        if (row.ready())
            products.append(row.payload);
    }
    return {{QStringLiteral("products"), products}};
}

// Marks every sent row that has no failure entry as stored, so it must be given the answer to the
// body that productBulkStoreBody() built from this same plan.
int applyBulkStoreAnswer(ProductImportPlan &plan, const core::ApiResult &result) {
    const QJsonObject data = result.data.toObject();
    // The server numbers the products it was sent; map them back to the ready lines.
    QVector<int> sent;
    // Collects the plan indexes of the ready rows: with rows 0 and 2 ready, sent is [0, 2], and
    // the server's index 1 refers to plan row 2.
    for (int i = 0; i < plan.rows.size(); ++i) {
        if (plan.rows.at(i).ready())
            sent << i;
    }
    for (const QJsonValue &value : data.value(QStringLiteral("failed")).toArray()) {
        const QJsonObject failure = value.toObject();
        const qint64 index = failure.value(QStringLiteral("index")).toInteger(-1);
        // An index outside the sent list is skipped instead of being attached to the wrong row.
        if (index < 0 || index >= sent.size())
            continue;
        QString message;
        const QJsonObject errors = failure.value(QStringLiteral("errors")).toObject();
        // The message is the first non-empty text among the error fields, taking the first entry
        // when a field holds an array. Failing that, it is the failure's own message, and then
        // "Not saved.".
        for (auto it = errors.begin(); it != errors.end() && message.isEmpty(); ++it)
            message = it.value().isArray() ? it.value().toArray().first().toString() : it.value().toString();
        if (message.isEmpty())
            message = failure.value(QStringLiteral("message")).toString();
        plan.rows[sent.at(index)].serverProblem = message.isEmpty() ? t("Not saved.") : message;
    }
    for (const int index : std::as_const(sent)) {
        if (plan.rows.at(index).serverProblem.isEmpty())
            plan.rows[index].stored = true;
    }
    // Prefers the server's created_count. Without it, the length of the created array is used,
    // which is 0 when neither key is present.
    if (data.contains(QStringLiteral("created_count")))
        return int(data.value(QStringLiteral("created_count")).toInteger());
    return int(data.value(QStringLiteral("created")).toArray().size());
}

} // namespace velmo::catalogue
