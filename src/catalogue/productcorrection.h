#pragma once

#include "core/api/apiresult.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The rules of the two product dialogs other screens embed: the correction of a picked product's
// pack and category data, and the inline "Add Product" dialog's outcome texts.
namespace velmo::catalogue {

// A product that has an id but lacks its category or subcategory (the id or the embedded record
// the pickers show) is fetched in full first.
bool correctionNeedsFullProduct(const QJsonObject &product);
// The category and subcategory ids to send: the picked ones, else the product's own. A key the
// product has no value for is left out, never sent as null (which would wipe it on the server).
void putCategoryIds(QJsonObject &values, const QJsonObject &product, const QJsonObject &mainCategory,
                    const QJsonObject &subcategory);
// The fetched product over the given one; the HSN code and GST rate come from the embedded
// subcategory, else the embedded category, else the product's own values.
QJsonObject mergeFetchedProduct(const QJsonObject &given, const QJsonObject &fetched);

// Main categories ("maincategory"/"main_category") and subcategories ("subcategory"/"sub_category").
void splitCategories(const QJsonArray &all, QJsonArray *mains, QJsonArray *subs);
// Records whose name contains the text, ignoring case; all of them for an empty text.
QJsonArray filterByName(const QJsonArray &records, const QString &text);

// Picking a main category sets its rate on the product; picking a subcategory sets its HSN code,
// and its rate when it has one.
void applyMainCategory(QJsonObject &product, const QJsonObject &mainCategory);
void applySubcategory(QJsonObject &product, const QJsonObject &subcategory);

// What the dialog hands back after a successful save: the product with the saved values, the HSN
// code of the chosen subcategory and the rate of the chosen subcategory, else of the main category.
QJsonObject correctedProduct(const QJsonObject &product, const QJsonObject &savedValues,
                             const QJsonObject &mainCategory, const QJsonObject &subcategory);

// The message of a failed save: an answered but unsuccessful save shows its message (or
// `refusedText`); a call that failed shows the server's message (or `failedText`).
QString dialogFailureText(const core::ApiResult &result, const QString &refusedText,
                          const QString &failedText);

} // namespace velmo::catalogue
