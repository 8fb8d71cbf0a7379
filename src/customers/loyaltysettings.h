#pragma once

#include <QJsonObject>
#include <QString>

// The company's loyalty scheme as its settings form edits it.
namespace velmo::customers {

// The settings as they are saved: the company's id added, and the two limits that may be left open
// (`max_redemption_per_bill`, `max_discount_percent_from_loyalty`) sent as null, which means no
// limit, when they are empty, 0 or not a number.
QJsonObject loyaltySettingsForWire(QJsonObject settings, qint64 companyId);

// Why the settings cannot be saved (a message key), or empty: the minimum purchase must be 0 or more,
// the rupees per point, the value of a point and the points needed to redeem at least 1.
QString loyaltySettingsProblem(const QJsonObject &settings);

} // namespace velmo::customers
