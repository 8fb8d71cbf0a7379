#pragma once

#include "core/widgets/listquerycontroller.h"

#include <QJsonObject>
#include <QStringList>

// The product list's rules without a window: which query its filters make, which actions a row
// offers, and the styles of its badges.
namespace velmo::catalogue {

// The server query of the product list. Text filters (name, generic name, manufacturer) apply
// only from three characters on, after a second without typing, each as its own filter, and a
// query equal to the one already shown is not sent again; clearing one reloads at once. Drop-downs
// apply at once; "All" or an empty value removes the filter; the yes/no ones are sent as booleans.
// "Only Mine" is the fixed filter origin=mine, kept when the filters are cleared.
inline constexpr int ProductListPageSize = 10;
widgets::ListQueryOptions productListQueryOptions();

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
