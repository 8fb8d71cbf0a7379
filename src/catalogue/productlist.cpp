#include "catalogue/productlist.h"

#include "catalogue/product.h"
#include "core/i18n/languageservice.h"

namespace velmo::catalogue {

ProductListQuery::ProductListQuery(QObject *parent)
    : QObject(parent) {
    m_query.page = 1;
    m_query.perPage = PageSize;
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(TextDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, &ProductListQuery::applyPending);
}

void ProductListQuery::setOnlyMine(bool onlyMine) {
    m_onlyMine = onlyMine;
    if (onlyMine)
        m_query.filters.insert(QStringLiteral("origin"), QStringLiteral("mine"));
    else
        m_query.filters.remove(QStringLiteral("origin"));
    reloadFirstPage();
}

void ProductListQuery::setFilter(const QString &key, const QString &value) {
    const QString trimmed = value.trimmed();
    if (TextKeys.contains(key)) {
        if (trimmed.isEmpty()) {
            m_pendingText.remove(key);
            m_debounce.stop();
            applyPending();
            return;
        }
        // Too short to narrow anything: it counts as no filter, after the same pause.
        if (trimmed.size() < MinTextLength)
            m_pendingText.remove(key);
        else
            m_pendingText.insert(key, trimmed);
        m_debounce.start();
        return;
    }
    if (trimmed.isEmpty() || trimmed.compare(QLatin1String("All"), Qt::CaseInsensitive) == 0)
        m_query.filters.remove(key);
    else if (BooleanKeys.contains(key))
        m_query.filters.insert(key, trimmed == QLatin1String("Yes"));
    else
        m_query.filters.insert(key, trimmed);
    reloadFirstPage();
}

void ProductListQuery::clearFilters() {
    m_debounce.stop();
    m_pendingText.clear();
    m_query.filters.clear();
    m_query.search.clear();
    if (m_onlyMine)
        m_query.filters.insert(QStringLiteral("origin"), QStringLiteral("mine"));
    reloadFirstPage();
}

void ProductListQuery::setPage(int pageIndex, int pageSize) {
    m_query.page = pageSize != m_query.perPage ? 1 : pageIndex + 1;
    m_query.perPage = pageSize;
    Q_EMIT reloadRequested();
}

void ProductListQuery::flush() {
    if (!m_debounce.isActive())
        return;
    m_debounce.stop();
    applyPending();
}

void ProductListQuery::applyPending() {
    QMap<QString, QVariant> filters = m_query.filters;
    for (const QString &key : TextKeys)
        filters.remove(key);
    for (auto it = m_pendingText.begin(); it != m_pendingText.end(); ++it)
        filters.insert(it.key(), it.value());
    // The same query as the one on screen is not asked again.
    if (filters == m_query.filters)
        return;
    m_query.filters = filters;
    reloadFirstPage();
}

void ProductListQuery::reloadFirstPage() {
    m_query.page = 1;
    Q_EMIT reloadRequested();
}

QJsonObject productTableRow(const QJsonObject &row) {
    QJsonObject out = productListRow(row);
    const QString type = wire::text(row.value(QStringLiteral("product_type")));
    QStringList details{productTypeBadgeText(type)};
    const QString generic = wire::text(row.value(QStringLiteral("generic_name")));
    if (!generic.isEmpty())
        details << generic;
    const QString manufacturer = wire::text(row.value(QStringLiteral("manufacturer")));
    if (!manufacturer.isEmpty())
        details << QString(core::t("MFR") + QStringLiteral(": ") + manufacturer);
    out.insert(QStringLiteral("details_line"), details.join(QStringLiteral(" · ")));
    const QString schedule = wire::text(row.value(QStringLiteral("drug_schedule"))).trimmed().toUpper();
    out.insert(QStringLiteral("schedule_badge"),
               schedule.isEmpty() || schedule == QLatin1String("NONE") ? QJsonValue() : QJsonValue(schedule));
    out.insert(QStringLiteral("pack_line"),
               QString(core::t("Pack") + QStringLiteral(": ") +
                       wire::text(row.value(QStringLiteral("pack_size_label")))));
    const QString hsn = wire::text(row.value(QStringLiteral("hsn_code")));
    out.insert(QStringLiteral("hsn_line"),
               QString(core::t("HSN") + QStringLiteral(": ") + (hsn.isEmpty() ? core::t("N/A") : hsn)));
    const QString gst = wire::text(row.value(QStringLiteral("gst_percent")));
    out.insert(QStringLiteral("gst_line"),
               QString(core::t("GST") + QStringLiteral(": ") + (gst.isEmpty() ? QStringLiteral("0") : gst) +
                       QLatin1Char('%')));
    out.insert(QStringLiteral("total_stock"),
               wire::number(row.value(QStringLiteral("total_stock"))).value_or(0));
    out.insert(QStringLiteral("origin"), originBadgeText(wire::flag(row.value(QStringLiteral("is_global")))));
    return out;
}

bool canEditProductRow(const QJsonObject &row, qint64 sessionTenantId) {
    return sessionTenantId != 0 && wire::id(row.value(QStringLiteral("tenant_id"))) == sessionTenantId;
}

bool canCorrectProductRow(const QJsonObject &row) {
    return wire::flag(row.value(QStringLiteral("is_global")));
}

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

QString stockBadgeStyle(double totalStock) {
    if (totalStock < 100)
        return QStringLiteral("danger");
    if (totalStock < 500)
        return QStringLiteral("warning");
    return QStringLiteral("success");
}

QString productTypeBadgeStyle(const QString &productType) {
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
