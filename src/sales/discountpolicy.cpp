/*
 * Reads a discount policy from its JSON record and writes it back. fromJson normalises the scope
 * and discount-type texts (trimmed, without case), leaving an unrecognised scope as Unknown and
 * any type but "flat" as a percentage. listFromJson keeps the array's order, which decides which
 * policy applies, and drops entries that are not objects. toJson writes the scope and type back as
 * lowercase text, with null for an Unknown scope and for an empty product type.
 */
#include "sales/discountpolicy.h"

#include "sales/wirejson.h"

namespace velmo::sales {

namespace {
QLatin1String k(const char *key) {
    return QLatin1String(key);
}
} // namespace

DiscountPolicy DiscountPolicy::fromJson(const QJsonObject &json) {
    using namespace wire;
    DiscountPolicy p;
    p.id = integer(json, k("id"));
    // Only the three known texts set a scope: " Product " becomes Product, while "brand" or an
    // empty text leaves scope_type at its default, Unknown.
    const QString scope = text(json, k("scope_type")).trimmed().toLower();
    if (scope == QLatin1String("product"))
        p.scope_type = Scope::Product;
    else if (scope == QLatin1String("category"))
        p.scope_type = Scope::Category;
    else if (scope == QLatin1String("product_type"))
        p.scope_type = Scope::ProductType;
    p.product_id = optInteger(json, k("product_id"));
    p.category_id = optInteger(json, k("category_id"));
    p.product_type = text(json, k("product_type"));
    // Only "flat", in any case and with spaces around it ignored, gives Flat; an empty, missing or
    // other text gives Percentage.
    p.discount_type =
        text(json, k("discount_type")).trimmed().compare(QLatin1String("flat"), Qt::CaseInsensitive) == 0
            ? Type::Flat
            : Type::Percentage;
    p.discount_value = number(json, k("discount_value"));
    p.min_discount_percent = number(json, k("min_discount_percent"));
    p.max_discount_percent = number(json, k("max_discount_percent"));
    return p;
}

QList<DiscountPolicy> DiscountPolicy::listFromJson(const QJsonArray &json) {
    QList<DiscountPolicy> policies;
    policies.reserve(json.size());
    for (const QJsonValue &v : json) {
        // Entries that are not objects are skipped, so the list can be shorter than the array, but
        // the kept policies stay in the order received.
        if (v.isObject())
            policies.append(fromJson(v.toObject()));
    }
    return policies;
}

QJsonObject DiscountPolicy::toJson() const {
    QJsonObject o;
    o.insert(k("id"), id);
    switch (scope_type) {
    case Scope::Product:
        o.insert(k("scope_type"), QStringLiteral("product"));
        break;
    case Scope::Category:
        o.insert(k("scope_type"), QStringLiteral("category"));
        break;
    case Scope::ProductType:
        o.insert(k("scope_type"), QStringLiteral("product_type"));
        break;
    case Scope::Unknown:
        // An Unknown scope is written as JSON null rather than as any scope text.
        o.insert(k("scope_type"), QJsonValue(QJsonValue::Null));
        break;
    }
    o.insert(k("product_id"), wire::optionalValue(product_id));
    o.insert(k("category_id"), wire::optionalValue(category_id));
    o.insert(k("product_type"),
             product_type.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(product_type));
    o.insert(k("discount_type"),
             discount_type == Type::Flat ? QStringLiteral("flat") : QStringLiteral("percentage"));
    o.insert(k("discount_value"), discount_value);
    o.insert(k("min_discount_percent"), min_discount_percent);
    o.insert(k("max_discount_percent"), max_discount_percent);
    return o;
}

} // namespace velmo::sales
