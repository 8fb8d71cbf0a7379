/*
 * Adapts the server's product rows for the product list and maps product values to badge captions
 * and badge styles. Every function is a stateless conversion of a row or a single value.
 * productTableRow builds on productListRow, adds the display lines, and takes its captions from
 * productTypeBadgeText and originBadgeText. The style functions are kept separate from the
 * captions so the view can pair, for example, originBadgeText with originBadgeStyle for the same
 * flag.
 */
#include "catalogue/productlist.h"

#include "catalogue/product.h"
#include "core/i18n/languageservice.h"

namespace velmo::catalogue {

widgets::ListQueryOptions productListQueryOptions() {
    widgets::ListQueryOptions options;
    options.pageSize = ProductListPageSize;
    // Typing pauses shorter than a second do not send a query.
    options.searchPauseMs = 1000;
    options.minSearchLength = 3;
    options.shortTextClears = true; // too short to narrow anything counts as no filter
    options.clearAtOnce = true;
    // Each of these three text fields becomes its own filter key rather than one shared search
    // term.
    options.typedFilterKeys = {QStringLiteral("product_name"), QStringLiteral("generic_name"),
                               QStringLiteral("manufacturer")};
    // These drop-downs go to the server as booleans, not as their caption text.
    options.booleanKeys = {QStringLiteral("prescription_required"), QStringLiteral("is_discontinued")};
    // A drop-down set to this value is dropped from the query instead of being sent as a filter.
    options.anyValue = QStringLiteral("All");
    return options;
}

QJsonObject productTableRow(const QJsonObject &row) {
    QJsonObject out = productListRow(row);
    const QString type = wire::text(row.value(QStringLiteral("product_type")));
    // Any product_type other than exactly "generic", an empty one included, starts the line with
    // BRANDED. For example, a generic row with generic_name "paracetamol" and no manufacturer
    // gives "GENERIC · paracetamol".
    QStringList details{productTypeBadgeText(type)};
    const QString generic = wire::text(row.value(QStringLiteral("generic_name")));
    if (!generic.isEmpty())
        details << generic;
    const QString manufacturer = wire::text(row.value(QStringLiteral("manufacturer")));
    if (!manufacturer.isEmpty())
        details << QString(core::t("MFR") + QStringLiteral(": ") + manufacturer);
    out.insert(QStringLiteral("details_line"), details.join(QStringLiteral(" · ")));
    // Trimmed and upper-cased, so " h1 " shows as "H1", and " none " hides the badge the same way
    // an empty schedule does.
    const QString schedule = wire::text(row.value(QStringLiteral("drug_schedule"))).trimmed().toUpper();
    out.insert(QStringLiteral("schedule_badge"),
               schedule.isEmpty() || schedule == QLatin1String("NONE") ? QJsonValue() : QJsonValue(schedule));
    // The pack line is always added, even when the label is empty, and then reads just "Pack: ".
    out.insert(QStringLiteral("pack_line"),
               QString(core::t("Pack") + QStringLiteral(": ") +
                       wire::text(row.value(QStringLiteral("pack_size_label")))));
    const QString hsn = wire::text(row.value(QStringLiteral("hsn_code")));
    out.insert(QStringLiteral("hsn_line"),
               QString(core::t("HSN") + QStringLiteral(": ") + (hsn.isEmpty() ? core::t("N/A") : hsn)));
    // A missing GST shows as "GST: 0%"; a value of "12" gives "GST: 12%".
    const QString gst = wire::text(row.value(QStringLiteral("gst_percent")));
    out.insert(QStringLiteral("gst_line"),
               QString(core::t("GST") + QStringLiteral(": ") + (gst.isEmpty() ? QStringLiteral("0") : gst) +
                       QLatin1Char('%')));
    // When wire::number yields no value, the stock shows as 0.
    out.insert(QStringLiteral("total_stock"),
               wire::number(row.value(QStringLiteral("total_stock"))).value_or(0));
    out.insert(QStringLiteral("origin"), originBadgeText(wire::flag(row.value(QStringLiteral("is_global")))));
    return out;
}

bool canEditProductRow(const QJsonObject &row, qint64 sessionTenantId) {
    // A session tenant of 0 never matches, so a row whose tenant_id also reads as 0 is not
    // editable.
    return sessionTenantId != 0 && wire::id(row.value(QStringLiteral("tenant_id"))) == sessionTenantId;
}

bool canCorrectProductRow(const QJsonObject &row) {
    // This depends only on the global flag, not on the session tenant.
    return wire::flag(row.value(QStringLiteral("is_global")));
}

// The match is case-insensitive after trimming. Any other value, such as "NONE" or an empty one,
// returns empty and hides the badge.
QString scheduleBadgeStyle(const QString &drugSchedule) {
    const QString schedule = drugSchedule.trimmed().toUpper();
    if (schedule == QLatin1String("H1") || schedule == QLatin1String("X"))
        return QStringLiteral("danger");
    if (schedule == QLatin1String("H") || schedule == QLatin1String("OTC"))
        return QStringLiteral("warning");
    if (schedule == QLatin1String("G"))
        return QStringLiteral("info");
    return {};
}

// For example, 99.5 is "danger", 100 and 499 are "warning", and 500 is "success".
QString stockBadgeStyle(double totalStock) {
    if (totalStock < 100)
        return QStringLiteral("danger");
    if (totalStock < 500)
        return QStringLiteral("warning");
    return QStringLiteral("success");
}

QString productTypeBadgeStyle(const QString &productType) {
    // Only exact lower-case "generic" is styled as success, which matches productTypeBadgeText, so
    // "Generic" shows as a warning BRANDED badge.
    return productType == QLatin1String("generic") ? QStringLiteral("success") : QStringLiteral("warning");
}

QString productTypeBadgeText(const QString &productType) {
    return productType == QLatin1String("generic") ? QStringLiteral("GENERIC") : QStringLiteral("BRANDED");
}

QString originBadgeText(bool isGlobal) {
    return isGlobal ? QStringLiteral("GLOBAL") : QStringLiteral("MINE");
}

QString originBadgeStyle(bool isGlobal) {
    return isGlobal ? QStringLiteral("info") : QStringLiteral("primary");
}

} // namespace velmo::catalogue
