#pragma once

#include "core/api/apiresult.h"
#include "core/widgets/listquerycontroller.h"

#include <QJsonObject>
#include <QSet>

namespace velmo::sales {

// How the sales area reads a saved bill and its items: the server has sent these fields under
// several names over time, so each reader tries them in order.
QString saleCustomerName(const QJsonObject &sale); // empty: the screen shows "Walk-in Customer"
QString saleStaffName(const QJsonObject &sale);
QString saleDate(const QJsonObject &sale);
QString saleItemName(const QJsonObject &item); // empty: "Unknown Item"
double saleItemUnitPrice(const QJsonObject &item);
double saleItemAmount(const QJsonObject &item);
double salePaidAmount(const QJsonObject &sale); // the net amount when nothing says otherwise
double saleRemainingDue(const QJsonObject &sale);
// A bill that is neither returned nor cancelled can still take a return.
bool canReturnSale(const QJsonObject &row);

// The bytes of a downloaded document: the body of a 2xx answer that is not a JSON envelope.
// Empty when the download failed (the result then carries the failure).
QByteArray downloadedDocument(const core::ApiResult &result);

// The text of the WhatsApp share of a bill.
QString whatsappInvoiceText(const QString &customerName, const QString &invoiceNo, double netAmount);
// The share address: `serviceUrl` (for example "https://wa.me/") with the phone's digits and the text.
QString whatsappShareUrl(const QString &serviceUrl, const QString &phone, const QString &text);

// The server-side query of a sales list (bills, returns, sold items): 10 rows a page; text
// searches wait until typing pauses for a second and are sent only when they have at least 4
// characters and differ from the last one sent; clearing one reloads without search. Other filters
// apply at once.
widgets::ListQueryOptions salesListQueryOptions(const QSet<QString> &searchKeys);

} // namespace velmo::sales
