#pragma once

#include "core/widgets/resourcedefinition.h"

#include <QJsonObject>
#include <QString>

namespace velmo::customers {

// The customer register as one definition: its list, form, profile and picker.
const widgets::ResourceDefinition &customerDefinition();

// The display fields the list adds: `loyalty_info` ("120 Points"), `member_info` ("Member Since:
// Dec 3, 2026" or "New Customer"), `order_info` ("4 Total Bills"), `balance_info` ("Outstanding:
// ₹1,250") and `type_badge` (RETAIL or WHOLESALE).
void decorateCustomer(QJsonObject &row);

// Why a contact number cannot be kept, as a message key; empty when it is a mobile number of ten
// digits (spaces and dashes between them, a leading +91 or 0, are allowed). A blank number is the
// required rule's business and passes here.
QString phoneProblem(const QString &phone);

// The text a duplicate search asks the server for: the trimmed value, or empty when it is too short
// (under five characters) to name one customer, in which case any earlier warning clears.
QString duplicateSearchText(const QString &value);

// The membership tier of a point balance: "Platinum Member" from 5000, "Gold Member" from 2000,
// "Silver Member" from 500, else "Bronze Member" (translation keys).
QString membershipTier(qint64 points);

// A yes/no choice of the form as the server keeps it: true, "true" and 1 are true, anything else false.
bool wireBool(const QJsonValue &value);

} // namespace velmo::customers
