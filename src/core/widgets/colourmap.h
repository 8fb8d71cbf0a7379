#pragma once

#include <QJsonValue>
#include <QMap>
#include <QString>

namespace velmo::widgets {

// Resolves a cell value through a column's value map (badge, status-chip, alert colours; badge
// icons and labels). Keys compare case-insensitively; "_default" or "default" answers unknown
// values; for badges, "<N" and ">N" match numbers below or above N.
QString resolveMapped(const QMap<QString, QString> &map, const QJsonValue &value, bool numericKeys);

// The caption of a badge: its label when mapped, "Yes"/"No" for booleans, else the value.
QString badgeCaption(const QMap<QString, QString> &labels, const QJsonValue &value);

} // namespace velmo::widgets
