#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace velmo::sales {

// The fields of a discount policy that the counter reads. The record and its maintenance belong
// to the discount settings; the counter applies the first policy that matches a line.
struct DiscountPolicy {
    enum class Scope { Product, Category, ProductType, Unknown };
    enum class Type { Percentage, Flat };

    qint64 id = 0;
    Scope scope_type = Scope::Unknown;
    std::optional<qint64> product_id;
    std::optional<qint64> category_id;
    QString product_type;
    Type discount_type = Type::Percentage;
    double discount_value = 0;
    double min_discount_percent = 0;
    double max_discount_percent = 0;

    static DiscountPolicy fromJson(const QJsonObject &json);
    // The policies in the order received: the order decides which one applies.
    static QList<DiscountPolicy> listFromJson(const QJsonArray &json);
    QJsonObject toJson() const;
};

} // namespace velmo::sales
