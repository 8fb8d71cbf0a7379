#pragma once

#include "core/widgets/resourcedefinition.h"

#include <QDate>

namespace velmo::purchases {

// The suppliers' register as one definition: its list, form, profile and picker.
const widgets::ResourceDefinition &supplierDefinition();

// The display fields the list adds: `gst_info` ("GST: <gst>" or "No GST Info"), `whatsapp_info`,
// `status_info` ("<status> | Global" or "| Local"), `pending_invoice_info` ("<n> Pending"),
// `paid_invoice_info` ("<total − pending> Paid"), `pending_orders_info`, `dues_label` (₹ and two
// decimals) and the stacked second lines `location_info` and `contact_info`.
void decorateSupplier(QJsonObject &row);

// A ledger entry's columns: `debit_label` (the amount of a bill, "-" otherwise), `credit_label` (the
// amount of a payment or return), `balance_label`, `reference_label` ("N/A" when none) and
// `action_label` ("Pay Now" for a bill still owed, "Paid" for a settled one).
void decorateLedgerEntry(QJsonObject &entry);

// The colour of a drug licence's expiry on the profile: "danger" once past, "warning" within 30
// days, "success" later, "muted" without a date.
QString licenceTone(const QString &expiry, const QDate &today);

} // namespace velmo::purchases
