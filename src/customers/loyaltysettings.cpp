/*
 * Prepares the loyalty settings for saving and checks them before the save. The wire form adds the
 * company id and sends each optional limit as null when it is not a positive number. The check
 * returns the message of the first rule that fails, or an empty string when every rule passes.
 */
#include "customers/loyaltysettings.h"

#include "core/wirejson.h"

namespace velmo::customers {

QJsonObject loyaltySettingsForWire(QJsonObject settings, qint64 companyId) {
    settings.insert(QStringLiteral("company_id"), companyId);
    for (const QString &key :
         {QStringLiteral("max_redemption_per_bill"), QStringLiteral("max_discount_percent_from_loyalty")}) {
        const std::optional<double> limit = core::wire::optNumber(settings.value(key));
        // A limit of 0, a negative limit or one that is not a number becomes null; 25 stays 25.
        settings.insert(key, limit && *limit > 0 ? QJsonValue(*limit) : QJsonValue(QJsonValue::Null));
    }
    return settings;
}

QString loyaltySettingsProblem(const QJsonObject &settings) {
    const auto number = [&settings](const char *key) {
        return core::wire::optNumber(settings.value(QLatin1String(key)));
    };
    const std::optional<double> minimum = number("min_purchase_amount");
    if (!minimum || *minimum < 0)
        return QStringLiteral("The minimum purchase must be 0 or more");
    // The minimum purchase is checked before these. These three are checked in order, and any one
    // that is missing or below 1 returns the shared message.
    for (const char *key : {"amount_per_point", "points_value", "min_redemption_points"}) {
        const std::optional<double> value = number(key);
        if (!value || *value < 1)
            return QStringLiteral("The earning and redemption values must be at least 1");
    }
    return {};
}

} // namespace velmo::customers
