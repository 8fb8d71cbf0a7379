/*
 * Turns the stock list's JSON answer into pages of batches, and each batch into the texts the list
 * shows: quantities in packs or base units, prices per pack, info lines and a schedule badge.
 * Page::fromJson reads the rows, the paging fields and the Kpis. displayRow then builds one
 * RowDisplay per batch through quantityText and scheduleBadge, which rely on StockDisplayService
 * for units and abbreviations. groupByProduct folds a page's batches by product for the products
 * view, and listQueryOptions and exportFileName fix the query rules and the export name. No state
 * is kept between calls.
 */
#include "inventory/stocklist.h"

#include "core/i18n/languageservice.h"
#include "core/money.h"
#include "core/shell/routes.h"

#include "inventory/stockdisplayservice.h"
#include "inventory/wirejson.h"

#include <QHash>
#include <QJsonArray>

namespace velmo::inventory::stocklist {

namespace {

QLatin1String k(const char *key) {
    return QLatin1String(key);
}

// The key is the English text itself; an empty Translate falls back to core::t, so callers that
// pass nothing get the application's own lookup.
QString tr(const Translate &translate, const char *text) {
    const QString key = QString::fromUtf8(text);
    return translate ? translate(key) : core::t(key);
}

// Whitespace-only values count as empty and become the translated "N/A"; other values are returned
// as given, untrimmed.
QString orNa(const QString &value, const Translate &translate) {
    return value.trimmed().isEmpty() ? tr(translate, "N/A") : value;
}

// NaN and infinite amounts print as ₹0.00. There is no digit grouping, unlike
// StockListController::rupeeText, so 1234.5 gives "₹1234.50".
QString rupees(double value) {
    return QStringLiteral("₹") + QString::number(std::isfinite(value) ? value : 0.0, 'f', 2);
}

} // namespace

Kpis Kpis::fromJson(const QJsonObject &json) {
    Kpis kpis;
    kpis.total_stock_worth = wire::number(json, k("total_stock_worth"));
    kpis.potential_profit_margin = wire::number(json, k("potential_profit_margin"));
    kpis.near_expiry_worth = wire::number(json, k("near_expiry_worth"));
    kpis.low_stock_count = wire::number(json, k("low_stock_count"));
    // Presence depends on total_stock_worth alone, so an answer that carries the other figures but
    // not that one still counts as absent.
    kpis.present = wire::optNumber(json, k("total_stock_worth")).has_value();
    return kpis;
}

Page Page::fromJson(const QJsonObject &data) {
    Page page;
    const QJsonArray rows = data.value(k("data")).toArray();
    page.rows.reserve(rows.size());
    for (const QJsonValue &row : rows)
        page.rows.append(StockBatch::fromJson(row.toObject()));
    // When total or per_page is missing, the number of rows received is the fallback; current_page
    // falls back to 1.
    page.total = static_cast<int>(wire::integer(data, k("total"), rows.size()));
    page.per_page = static_cast<int>(wire::integer(data, k("per_page"), rows.size()));
    page.current_page = static_cast<int>(wire::integer(data, k("current_page"), 1));
    page.kpis = Kpis::fromJson(data.value(k("kpis")).toObject());
    return page;
}

ScheduleBadge scheduleBadge(const QString &drugSchedule) {
    // Matching is on the trimmed, upper-cased text, so " schedule h1 " gives the H1 danger badge.
    // The long forms shorten to H1 or H, the short codes keep their text, and any other code shows
    // as itself in neutral style. Empty or NONE gives a default badge: no label, style Hidden.
    const QString s = drugSchedule.trimmed().toUpper();
    if (s.isEmpty() || s == QLatin1String("NONE"))
        return {};
    if (s == QLatin1String("SCHEDULE H1"))
        return {QStringLiteral("H1"), BadgeStyle::Danger};
    if (s == QLatin1String("SCHEDULE H"))
        return {QStringLiteral("H"), BadgeStyle::Warning};
    if (s == QLatin1String("H1") || s == QLatin1String("X") || s == QLatin1String("NRX"))
        return {s, BadgeStyle::Danger};
    if (s == QLatin1String("H") || s == QLatin1String("OTC"))
        return {s, BadgeStyle::Warning};
    return {s, BadgeStyle::Neutral};
}

QString quantityText(double quantity, const StockBatch &batch, bool wholesaleMode) {
    // The plain display comes first. Its unit tells whether StockDisplayService already chose
    // packs; in that case wholesale mode changes nothing.
    const DisplayQuantity d = StockDisplayService::getDisplayQuantity(
        quantity, batch.pack_size, batch.pack_type, batch.base_unit, batch.purchased_unit);
    const QString packAbbr = StockDisplayService::packAbbreviation(batch.purchased_unit, batch.pack_type);
    // Negative stock (oversold) is shown as it is counted; packs and loose units need stock on hand.
    if (wholesaleMode && batch.pack_size > 1 && d.unit != packAbbr && quantity >= 0) {
        // Loose units are named by the stock unit, else by the base unit. Example: 25 tablets in
        // strips of 10, shown in base units, give "2 STR + 5 TAB".
        const QString loose = StockDisplayService::abbreviation(
            batch.stock_unit.trimmed().isEmpty() ? batch.base_unit : batch.stock_unit);
        return StockDisplayService::packsAndLooseText(quantity, batch.pack_size, packAbbr, loose);
    }
    return d.displayString;
}

RowDisplay displayRow(const StockBatch &batch, bool wholesaleMode, const Translate &translate) {
    RowDisplay row;
    // Opening and current stock go through the same pack logic, so both read in the same units.
    row.quantityText = quantityText(batch.current_quantity, batch, wholesaleMode);
    row.openingText = quantityText(batch.opening_quantity, batch, wholesaleMode);
    const QString packAbbr = StockDisplayService::packAbbreviation(batch.purchased_unit, batch.pack_type);
    // The MRP is kept per pack, the price to retailer per base unit: the list prices whole packs,
    // as the wholesale bill does, so a strip never shows the price of one tablet.
    const double packSize = batch.pack_size > 0 ? batch.pack_size : 1;
    // Example: a PTR of 4.25 per tablet on a 10-tablet strip gives ₹42.50 / STR after core::r2.
    // Outside wholesale mode mrp_per_unit is shown unchanged, and a pack size of zero or less
    // counts as 1.
    const double price = wholesaleMode ? core::r2(batch.ptr_per_unit * packSize) : batch.mrp_per_unit;
    row.priceText = rupees(price) + QStringLiteral(" / ") + packAbbr;
    row.pack_info = orNa(batch.base_unit, translate) + QStringLiteral(" | ") + tr(translate, "Type") +
                    QStringLiteral(": ") + orNa(batch.pack_type, translate);
    row.purchase_price_info = rupees(batch.purchase_price_per_unit);
    // GST uses the quantity formatting, so 12 shows "12%" and 12.5 shows "12.5%".
    row.gst_info = StockDisplayService::quantityText(batch.gst_percent) + u'%';
    row.rack_info = orNa(batch.rack_number, translate) + QStringLiteral(" | ") + tr(translate, "Sup") +
                    QStringLiteral(": ") + orNa(batch.supplier_name, translate);
    row.schedule = scheduleBadge(batch.drug_schedule);
    return row;
}

// indexOf maps a product id to its group's position in groups, which keeps first-seen order. Each
// later batch of that product only adds its current and opening quantities, so every other field
// is taken from the first batch. Ids of zero or less are never merged.
QList<StockBatch> groupByProduct(const QList<StockBatch> &rows) {
    QList<StockBatch> groups;
    QHash<qint64, qsizetype> indexOf;
    for (const StockBatch &row : rows) {
        if (row.product_id <= 0) {
            groups.append(row);
            continue;
        }
        const auto it = indexOf.constFind(row.product_id);
        if (it == indexOf.constEnd()) {
            indexOf.insert(row.product_id, groups.size());
            groups.append(row);
            continue;
        }
        StockBatch &group = groups[*it];
        group.current_quantity += row.current_quantity;
        group.opening_quantity += row.opening_quantity;
    }
    return groups;
}

QString productRoute(const StockBatch &row) {
    // A product id of zero or less gives an empty route, which means nothing to open.
    if (row.product_id <= 0)
        return {};
    return core::routePath(core::DASHBOARD_ROUTES::PRODUCTS::VIEW, row.product_id);
}

widgets::ListQueryOptions listQueryOptions() {
    widgets::ListQueryOptions options;
    options.pageSize = PageSize;
    options.searchPauseMs = FilterPauseMs;
    options.minSearchLength = MinimumTextLength;
    options.typedFilterKeys = {QStringLiteral("product_name"), QStringLiteral("generic_name"),
                               QStringLiteral("category"), QStringLiteral("subcategory"),
                               QStringLiteral("manufacturer")};
    // A date is typed digit by digit and the schedule box steps through its codes with the arrow
    // keys: each waits for the last change too.
    options.pausedFilterKeys = {QStringLiteral("drug_schedule"), QStringLiteral("expiry_date")};
    return options;
}

// The date is ISO (yyyy-MM-dd) and type goes in unchanged. An invalid QDate gives an empty date
// part, as in "stock_report_all_.csv".
QString exportFileName(const QString &type, const QDate &today) {
    return QStringLiteral("stock_report_") + type + u'_' + today.toString(Qt::ISODate) +
           QStringLiteral(".csv");
}

} // namespace velmo::inventory::stocklist
