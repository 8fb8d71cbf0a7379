#pragma once

#include "core/widgets/definitions.h"

#include <QJsonObject>
#include <QStringList>

namespace velmo::organisation {

// The counter's free-text fields, in form order.
QStringList counterTextKeys();
// Yes/no values as the server and older records send them: true, 1, "1", "true", "yes".
bool isYes(const QJsonValue &value);
// The counter form: empty for a new counter, filled from `record` for an edit.
QVector<widgets::FieldDef> counterFormFields(const QJsonObject &record);
widgets::ViewFields counterViewFields(const QJsonObject &record);

} // namespace velmo::organisation
