/*
 * Looks a cell value up in a column's value map in three passes: exact key, then numeric bounds,
 * then a default. Badge captions are built on top of that lookup.
 */
#include "core/widgets/colourmap.h"

#include "core/i18n/languageservice.h"
#include "core/widgets/jsonvalues.h"

namespace velmo::widgets {

QString resolveMapped(const QMap<QString, QString> &map, const QJsonValue &value, bool numericKeys) {
    if (map.isEmpty())
        return {};
    // The value is trimmed, and both sides are lowercased, so the value " Active " matches the key
    // "ACTIVE".
    const QString text = plainText(value).trimmed().toLower();
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it.key().toLower() == text)
            return it.value();
    }
    // Bound keys: with {"<10": red, ">100": green}, the value 5 gives red, 150 gives green, and 50
    // falls through to the default pass. QMap iterates in key order, so "<" keys are tried before
    // ">" keys.
    if (numericKeys) {
        bool isNumber = value.isDouble();
        // A text value such as "12.5" also counts as a number.
        const double number = value.isDouble() ? value.toDouble() : text.toDouble(&isNumber);
        if (isNumber) {
            for (auto it = map.begin(); it != map.end(); ++it) {
                const QString key = it.key().trimmed();
                if (key.size() < 2 || (key.at(0) != QLatin1Char('<') && key.at(0) != QLatin1Char('>')))
                    continue;
                bool ok = false;
                const double bound = key.mid(1).trimmed().toDouble(&ok);
                if (!ok)
                    continue;
                if ((key.at(0) == QLatin1Char('<') && number < bound) ||
                    (key.at(0) == QLatin1Char('>') && number > bound))
                    return it.value();
            }
        }
    }
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QString key = it.key().toLower();
        if (key == QLatin1String("_default") || key == QLatin1String("default"))
            return it.value();
    }
    return {};
}

// A mapped label goes through translation. Unmapped booleans become a translated Yes or No.
QString badgeCaption(const QMap<QString, QString> &labels, const QJsonValue &value) {
    const QString mapped = resolveMapped(labels, value, true);
    if (!mapped.isEmpty())
        return core::t(mapped);
    if (value.isBool())
        return value.toBool() ? core::t("Yes") : core::t("No");
    return plainText(value);
}

} // namespace velmo::widgets
