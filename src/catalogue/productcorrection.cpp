/*
 * Builds and merges the JSON of a product being corrected. It decides whether the full record must
 * be fetched, sets category ids, copies HSN and GST values from the chosen categories, and filters
 * category lists. Every function works on copies or on the object passed in, and `present` decides
 * which values count as given.
 */
#include "catalogue/productcorrection.h"

#include "catalogue/category.h"
#include "catalogue/product.h"

namespace velmo::catalogue {

namespace {
const QString kHsn = QStringLiteral("hsn_code");
const QString kGst = QStringLiteral("gst_percent");

// Missing, null and whitespace-only strings count as absent; 0, false or an empty object count as
// present.
bool present(const QJsonObject &o, const QString &key) {
    const QJsonValue v = o.value(key);
    return !v.isUndefined() && !v.isNull() && !(v.isString() && v.toString().trimmed().isEmpty());
}
} // namespace

bool correctionNeedsFullProduct(const QJsonObject &product) {
    // Without a positive id there is nothing to fetch.
    if (wire::id(product.value(QStringLiteral("id"))) <= 0)
        return false;
    // The pickers show the embedded records; ids alone (a list row) leave them empty.
    for (const char *name : {"category", "subcategory"}) {
        const QString key = QString::fromLatin1(name);
        if (!present(product, key + QStringLiteral("_id")) || product.value(key).toObject().isEmpty())
            return true;
    }
    return false;
}

void putCategoryIds(QJsonObject &values, const QJsonObject &product, const QJsonObject &mainCategory,
                    const QJsonObject &subcategory) {
    const QList<QPair<QString, QJsonValue>> chosen = {
        {QStringLiteral("category_id"), mainCategory.value(QStringLiteral("id"))},
        {QStringLiteral("subcategory_id"), subcategory.value(QStringLiteral("id"))}};
    // The picked id wins, then the product's own id; otherwise the key is removed rather than left
    // stale.
    for (const auto &[key, picked] : chosen) {
        if (!picked.isUndefined() && !picked.isNull())
            values.insert(key, picked);
        else if (present(product, key))
            values.insert(key, product.value(key));
        else
            values.remove(key);
    }
}

QJsonObject mergeFetchedProduct(const QJsonObject &given, const QJsonObject &fetched) {
    QJsonObject merged = given;
    // Fetched keys overwrite given ones; the tax fields below then override again, the subcategory
    // first and then the category.
    for (auto it = fetched.begin(); it != fetched.end(); ++it)
        merged.insert(it.key(), it.value());
    for (const QString &key : {kHsn, kGst}) {
        const QJsonObject sub = fetched.value(QStringLiteral("subcategory")).toObject();
        const QJsonObject cat = fetched.value(QStringLiteral("category")).toObject();
        if (present(sub, key))
            merged.insert(key, sub.value(key));
        else if (present(cat, key))
            merged.insert(key, cat.value(key));
    }
    return merged;
}

void splitCategories(const QJsonArray &all, QJsonArray *mains, QJsonArray *subs) {
    for (const QJsonValue &value : all) {
        const QJsonObject record = value.toObject();
        // A record that is neither a main category nor a subcategory is dropped.
        if (category::isMain(record))
            mains->append(record);
        else if (category::isSub(record))
            subs->append(record);
    }
}

QJsonArray filterByName(const QJsonArray &records, const QString &text) {
    const QString needle = text.trimmed();
    if (needle.isEmpty())
        return records;
    QJsonArray out;
    for (const QJsonValue &value : records) {
        if (wire::text(value.toObject().value(QStringLiteral("name"))).contains(needle, Qt::CaseInsensitive))
            out.append(value);
    }
    return out;
}

void applyMainCategory(QJsonObject &product, const QJsonObject &mainCategory) {
    // QJsonObject removes a key inserted with an undefined value, so a category without an id
    // clears category_id.
    product.insert(QStringLiteral("category_id"), mainCategory.value(QStringLiteral("id")));
    if (present(mainCategory, kGst))
        product.insert(kGst, mainCategory.value(kGst));
}

void applySubcategory(QJsonObject &product, const QJsonObject &subcategory) {
    product.insert(QStringLiteral("subcategory_id"), subcategory.value(QStringLiteral("id")));
    if (present(subcategory, kHsn))
        product.insert(kHsn, subcategory.value(kHsn));
    if (present(subcategory, kGst))
        product.insert(kGst, subcategory.value(kGst));
}

QJsonObject correctedProduct(const QJsonObject &product, const QJsonObject &savedValues,
                             const QJsonObject &mainCategory, const QJsonObject &subcategory) {
    QJsonObject out = product;
    // Saved values overwrite the product's own. The tax class replaces HSN or GST only when it
    // supplies them; otherwise the saved values stay.
    for (auto it = savedValues.begin(); it != savedValues.end(); ++it)
        out.insert(it.key(), it.value());
    const category::TaxClass tax = category::taxClassFor(subcategory, mainCategory);
    if (!tax.hsnCode.isEmpty())
        out.insert(kHsn, tax.hsnCode);
    if (tax.gstPercent)
        out.insert(kGst, *tax.gstPercent);
    return out;
}

QString dialogFailureText(const core::ApiResult &result, const QString &refusedText,
                          const QString &failedText) {
    // `ok` here means the server answered; the message is preferred in both branches.
    if (result.ok) {
        // Answered, but not a success.
        return result.message.isEmpty() ? refusedText : result.message;
    }
    return result.message.isEmpty() ? failedText : result.message;
}

} // namespace velmo::catalogue
