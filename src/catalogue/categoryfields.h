#pragma once

#include "core/widgets/definitions.h"

namespace velmo::catalogue {

// The category form's fields, filled from a record (empty for a new category). The page form
// and the list's edit dialog order them differently.
enum class CategoryFormLayout { Page, EditDialog };
QVector<widgets::FieldDef> categoryFormFields(const QJsonObject &record, CategoryFormLayout layout);

// ID, Name, Slug, GST Percent, HSN Code, Category Type and Data Source; "N/A" for missing values.
widgets::ViewFields categoryViewFields(const QJsonObject &record);

} // namespace velmo::catalogue
