#pragma once

#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace velmo::widgets {

// The value at a dotted path ("company.name"); undefined when any step is missing.
QJsonValue valueAt(const QJsonObject &row, const QString &path);

// Plain text of a value as a person reads it: numbers without a trailing ".0", true/false,
// objects and lists as compact JSON, null and absent as empty.
QString plainText(const QJsonValue &value);

// A wire date ("YYYY-MM-DD", an ISO date-time, or "YYYY-MM" for an expiry) as a date; invalid when
// the text is none of these.
QDate wireDate(const QJsonValue &value);

// Two JSON values compare as the same choice: equal, or equal as text ("1" and 1).
bool sameChoice(const QJsonValue &a, const QJsonValue &b);

// A value is "empty" for a required field: absent, null, blank text or an empty list.
bool isBlankValue(const QJsonValue &value);

} // namespace velmo::widgets
