#pragma once

#include <QJsonValue>

namespace velmo::demo {

class Database;
struct RequestContext;

// Writes the drug register's entries a completed bill carried, one per bill and batch (a repeated
// entry replaces the earlier one). An entry names a sold batch of Schedule H, H1 or X with its patient,
// prescriber and pharmacist; the drug's columns and the quantity come from the stored bill. Entries
// that name no such line, or miss a person, are left out. False only when the database failed.
bool writeScheduleEntries(Database &db, const RequestContext &ctx, qint64 saleId, const QJsonValue &entries);

} // namespace velmo::demo
