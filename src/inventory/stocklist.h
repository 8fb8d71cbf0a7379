#pragma once

#include "inventory/stockbatch.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <functional>

// What the stock list shows, worked out without a window: the text of each row, the product
// summary, the figures above the list and the filter rules. The view only lays these out.
namespace velmo::inventory::stocklist {

using Translate = std::function<QString(const QString &)>;

// The summary figures of /inventory/list (computed by the server).
struct Kpis {
    double total_stock_worth = 0;       // stock at purchase cost
    double potential_profit_margin = 0; // profit in current stock
    double near_expiry_worth = 0;       // expiring within 90 days
    double low_stock_count = 0;         // rows with 10 units or less
    bool present = false;               // the answer carried the figures (absent is not zero)

    static Kpis fromJson(const QJsonObject &json);
};

// One page of the stock list answer (`data` of the envelope).
struct Page {
    QList<StockBatch> rows;
    int total = 0;
    int per_page = 0;
    int current_page = 1;
    Kpis kpis;

    static Page fromJson(const QJsonObject &data);
};

enum class BadgeStyle { Hidden, Danger, Warning, Neutral };

struct ScheduleBadge {
    QString label; // "H1", "H", "X", "NRX", "OTC", ...
    BadgeStyle style = BadgeStyle::Hidden;
};

// H1, X, NRX (and "SCHEDULE H1") are dangerous to sell without a register; H (and "SCHEDULE H") and
// OTC are flagged; NONE shows nothing.
ScheduleBadge scheduleBadge(const QString &drugSchedule);

// The texts of one row.
struct RowDisplay {
    QString quantityText;        // "Qty"
    QString openingText;         // "Opening"
    QString priceText;           // "₹50.00 / STR": PTR in wholesale mode, else MRP
    QString pack_info;           // "Tablet | Type: Strip"
    QString purchase_price_info; // "₹32.00"
    QString gst_info;            // "12%"
    QString rack_info;           // "A-3 | Sup: Medline"
    ScheduleBadge schedule;
};

// A quantity in base units as the list shows it. In wholesale mode a multi-unit pack shown in base
// units becomes whole packs and loose units ("2 STR + 5 TAB").
QString quantityText(double quantity, const StockBatch &batch, bool wholesaleMode);

// The row's own words ("N/A", "Type", "Sup") go through the product's translation lookup, or through
// `translate` when given.
RowDisplay displayRow(const StockBatch &batch, bool wholesaleMode, const Translate &translate = {});

// The products view: rows of one page grouped by product, the first row of a product standing for
// the group with the current and opening quantities summed over it. Rows without a product stay
// rows of their own.
QList<StockBatch> groupByProduct(const QList<StockBatch> &rows);

// The product page a row opens, or empty when the row has no product to open.
QString productRoute(const StockBatch &row);

// The filter bar's rules. A change that is accepted reloads page 1 (after the screen's pause);
// one that is ignored leaves the list as it is.
class Filters {
public:
    enum class Change { Ignored, Applied };

    static constexpr int MinimumTextLength = 3;

    // `key` is a filter key ("product_name", "generic_name", "manufacturer", "drug_schedule",
    // "expiry_date", ...), or "all" to clear every filter.
    Change set(const QString &key, const QString &value);
    Change clearAll();

    QVariantMap values() const { return m_values; }
    bool isEmpty() const { return m_values.isEmpty(); }

private:
    QVariantMap m_values;
};

// "stock_report_all_2026-12-15.csv".
QString exportFileName(const QString &type, const QDate &today);

} // namespace velmo::inventory::stocklist
