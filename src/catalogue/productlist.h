#pragma once

#include "core/api/listquery.h"

#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QTimer>

// The product list's rules without a window: which query its filters make, which actions a row
// offers, and the styles of its badges.
namespace velmo::catalogue {

// The server query of the product list. Text filters (name, generic name, manufacturer) apply
// only from three characters on, after a second without typing, and a query equal to the one
// already shown is not sent again; clearing one reloads at once. Drop-downs apply at once; "All"
// or an empty value removes the filter.
class ProductListQuery : public QObject {
    Q_OBJECT
public:
    static constexpr int TextDebounceMs = 1000;
    static constexpr int PageSize = 10;
    static constexpr int MinTextLength = 3;
    static inline const QStringList TextKeys = {
        QStringLiteral("product_name"), QStringLiteral("generic_name"), QStringLiteral("manufacturer")};
    static inline const QStringList BooleanKeys = {QStringLiteral("prescription_required"),
                                                   QStringLiteral("is_discontinued")};

    explicit ProductListQuery(QObject *parent = nullptr);

    const core::ListQuery &query() const { return m_query; }
    bool onlyMine() const { return m_onlyMine; }
    QTimer *debounceTimer() { return &m_debounce; }

    // The "All Products" / "Only Mine" toggle.
    void setOnlyMine(bool onlyMine);
    // A filter control changed.
    void setFilter(const QString &key, const QString &value);
    // Every filter cleared; "Only Mine" stays in force.
    void clearFilters();
    // The table's pager (0-based page index); a new page size starts again at page 1.
    void setPage(int pageIndex, int pageSize);
    // Applies pending text filters now instead of waiting (tests).
    void flush();

Q_SIGNALS:
    void reloadRequested();

private:
    void applyPending();
    void reloadFirstPage();

    core::ListQuery m_query;
    QMap<QString, QVariant> m_pendingText; // text filters as typed, waiting for the pause
    bool m_onlyMine = false;
    QTimer m_debounce;
};

// A list row with the display fields the product table shows beside the server's: `tax_info`,
// `pack_info`, the details line, the schedule badge (none for NONE), pack, HSN and GST lines and
// the origin caption.
QJsonObject productTableRow(const QJsonObject &row);

// Only the owning tenant edits a product.
bool canEditProductRow(const QJsonObject &row, qint64 sessionTenantId);
// A shared (global) product is corrected instead of edited.
bool canCorrectProductRow(const QJsonObject &row);

// Badge styles: "danger", "warning", "success", "info", "primary"; empty hides the badge.
QString scheduleBadgeStyle(const QString &drugSchedule);
QString stockBadgeStyle(double totalStock);
QString productTypeBadgeStyle(const QString &productType);
QString productTypeBadgeText(const QString &productType); // "GENERIC" / "BRANDED"
QString originBadgeText(bool isGlobal);                   // "GLOBAL" / "MINE"
QString originBadgeStyle(bool isGlobal);

} // namespace velmo::catalogue
