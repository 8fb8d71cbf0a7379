#pragma once

#include "core/widgets/resourcedefinition.h"

namespace velmo::customers {

// The doctors' register as one definition: its list, form, profile and picker.
const widgets::ResourceDefinition &doctorDefinition();

// The display fields the list adds: `status_label` ("Active" when empty) and `commission_label`
// (the commission, 0 when empty, followed by "%").
void decorateDoctor(QJsonObject &row);

// The profile's figures: the number of bills and the sum of their net amounts (a value that is not
// a number counts 0).
int doctorBillCount(const QJsonObject &doctor);
double doctorSalesTotal(const QJsonObject &doctor);

} // namespace velmo::customers
