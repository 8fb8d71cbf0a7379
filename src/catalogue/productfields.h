#pragma once

#include "core/widgets/definitions.h"

#include <QJsonObject>
#include <QVector>

// The configuration of the product screens: the form's fields, the list's columns and filters,
// and the product picker's columns. Labels and placeholders are translation keys.
namespace velmo::catalogue {

// The product form, in order (the product page and the inline "Add Product" dialog share it).
// `values` fills the fields (productFormValues() of a stored product, or a typed name).
QVector<widgets::FieldDef> productFormFields(const QJsonObject &values = {});

// The bounds of the form's numbers, as message keys (empty when the value is fine): a pack
// holds a whole number of at least one base unit, and the GST rate is one of GST_RATES.
QString packSizeProblem(const QJsonValue &value);
QString gstRateProblem(const QJsonValue &value);

QVector<widgets::ColumnDef> productListColumns();
QVector<widgets::FilterDef> productListFilters();

// The product picker: the columns shown and their captions.
QStringList productSelectorColumns();
QMap<QString, QString> productSelectorHeaders();
QVector<widgets::FilterDef> productSelectorFilters(const QVector<widgets::OptionItem> &categories);

} // namespace velmo::catalogue
