#pragma once

#include "core/widgets/listquerycontroller.h"
#include "inventory/stockbatch.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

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

// The stock list's server query. The text filters (product name, generic name, category,
// subcategory, manufacturer) need three letters (two match half the catalogue; a shorter text
// leaves the list as it is) and, like the schedule and the expiry date, wait a second after the
// last change; a query equal to the one shown is not asked again; every change starts at page 1.
// The schedule goes to the server in capitals (the service sees to that).
inline constexpr int PageSize = 100;
inline constexpr int FilterPauseMs = 1000;
inline constexpr int MinimumTextLength = 3;
widgets::ListQueryOptions listQueryOptions();

// "stock_report_all_2026-12-15.csv".
QString exportFileName(const QString &type, const QDate &today);

} // namespace velmo::inventory::stocklist
