/*
 * Turns one counter record into its form fields and its read-only view. counterFormFields gives
 * six text fields, then Is Active and Is Locked as Yes/No dropdowns. counterViewFields gives
 * translated label and value pairs. Both read the two flags through isYes, so a flag stored as a
 * bool, a number or a string reads the same in both places. An empty record gives a new counter's
 * form, with Is Active set to Yes and Is Locked to No.
 */
#include "organisation/counterfields.h"

#include "core/i18n/languageservice.h"
#include "core/widgets/jsonvalues.h"

namespace velmo::organisation {

using core::t;

QStringList counterTextKeys() {
    return {QStringLiteral("counter_code"), QStringLiteral("name"),       QStringLiteral("device_uid"),
            QStringLiteral("device_name"),  QStringLiteral("ip_address"), QStringLiteral("location_note")};
}

// A bool counts as it is and any non-zero number counts as yes. Everything else is read as text,
// so " TRUE " counts as yes, while null, an object, "0" or "no" count as no.
bool isYes(const QJsonValue &value) {
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    const QString text = value.toString().trimmed().toLower();
    return text == u"true" || text == u"1" || text == u"yes";
}

QVector<widgets::FieldDef> counterFormFields(const QJsonObject &record) {
    using widgets::FieldDef;
    const bool editing = !record.isEmpty();
    auto text = [&record](const char *key, const char *label, bool required, int maxlength) {
        FieldDef field;
        field.name = QLatin1String(key);
        field.label = QLatin1String(label);
        field.required = required;
        field.maxlength = maxlength;
        field.colSize = 6;
        // For a new counter the empty record has no such key, so the field starts with an
        // undefined value.
        field.value = record.value(QLatin1String(key));
        return field;
    };
    QVector<FieldDef> fields{
        text("counter_code", "Counter Code", true, 50), text("name", "Counter Name", true, 100),
        text("device_uid", "Device UID", false, 100), text("device_name", "Device Name", false, 100),
        text("ip_address", "IP Address", false, 45)};
    FieldDef note = text("location_note", "Location Note", false, 255);
    // The note is the only full-width field: 12 columns against 6 for the others, with two rows of
    // text.
    note.type = QStringLiteral("textarea");
    note.colSize = 12;
    note.rows = 2;
    fields << note;
    auto yesNo = [&](const char *key, const char *label, bool fallback) {
        FieldDef field;
        field.name = QLatin1String(key);
        field.label = QLatin1String(label);
        field.type = QStringLiteral("dropdown");
        field.required = true;
        field.colSize = 6;
        field.options = {widgets::OptionItem(QStringLiteral("Yes"), QStringLiteral("1")),
                         widgets::OptionItem(QStringLiteral("No"), QStringLiteral("0"))};
        // An edit whose record lacks the key also falls back, so a record without is_locked shows
        // "0". The dropdown value is "1" or "0" to match the option values.
        const bool yes = editing && record.contains(QLatin1String(key))
                             ? isYes(record.value(QLatin1String(key)))
                             : fallback;
        field.value = yes ? QStringLiteral("1") : QStringLiteral("0");
        return field;
    };
    fields << yesNo("is_active", "Is Active", true) << yesNo("is_locked", "Is Locked", false);
    return fields;
}

widgets::ViewFields counterViewFields(const QJsonObject &record) {
    auto text = [&record](const char *key) {
        const QString value = widgets::plainText(record.value(QLatin1String(key)));
        // An empty or missing text shows as the translated "N/A" rather than a blank.
        return value.isEmpty() ? t("N/A") : value;
    };
    auto yesNo = [&record](const char *key) {
        // A missing flag reads as No here, even is_active, while the new-counter form defaults it
        // to Yes.
        return isYes(record.value(QLatin1String(key))) ? t("Yes") : t("No");
    };
    return {{t("Counter Code"), text("counter_code")}, {t("Counter Name"), text("name")},
            {t("Device UID"), text("device_uid")},     {t("Device Name"), text("device_name")},
            {t("IP Address"), text("ip_address")},     {t("Location Note"), text("location_note")},
            {t("Is Active"), yesNo("is_active")},      {t("Is Locked"), yesNo("is_locked")}};
}

} // namespace velmo::organisation
