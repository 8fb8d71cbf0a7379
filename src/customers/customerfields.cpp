/*
 * Builds the customer register's ResourceDefinition and the helpers it relies on. build fills in
 * the list columns, filters, stats, routes, permissions, form factory, profile cards and fields,
 * and picker. customerDefinition runs it once and then keeps returning that object.
 * decorateCustomer adds derived display fields to a row: the definition uses it as the row
 * decorator, and the profile subtitle reuses it to get the type badge. formFields builds a fresh
 * field list for each record, wiring phoneProblem and range checks in as validators and wireBool
 * in as the value transform of the yes/no dropdowns.
 */
#include "customers/customerfields.h"

#include "core/i18n/languageservice.h"
#include "core/moneytext.h"
#include "core/shell/routes.h"
#include "core/widgets/jsonvalues.h"
#include "core/wirejson.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace velmo::customers {

using core::t;
using widgets::ColumnDef;
using widgets::FieldDef;
namespace ROUTES = core::DASHBOARD_ROUTES::CUSTOMER;

namespace {

// Gives the field's trimmed plain text, or the translation of `empty` when that text is blank; for
// example, a name of "   " with empty "N/A" gives t("N/A").
QString orText(const QJsonObject &record, const char *key, const char *empty) {
    const QString text = widgets::plainText(record.value(QLatin1String(key))).trimmed();
    return text.isEmpty() ? t(empty) : text;
}

// Reads the field through optInteger, which rounds to the nearest whole number, so "12.6" gives
// 13; a missing or unreadable value gives 0.
qint64 wholeNumber(const QJsonObject &record, const char *key) {
    return core::wire::optInteger(record, QLatin1String(key)).value_or(0);
}

// Rounds to whole rupees before formatting with no decimals, grouped by the English (India)
// locale; for example, 1249.6 becomes "₹1,250".
QString wholeRupees(double amount) {
    return QStringLiteral("₹") +
           QLocale(QLocale::English, QLocale::India).toString(std::round(amount), 'f', 0);
}

// `record` supplies the starting values, and `creating` decides whether the loyalty points field
// is offered. The order of the returned list is the order of the form.
QVector<FieldDef> formFields(const QJsonObject &record, bool creating) {
    auto field = [&record](const char *name, const char *label, const char *type = "text") {
        FieldDef f;
        f.name = QString::fromLatin1(name);
        f.label = QString::fromLatin1(label);
        f.type = QString::fromLatin1(type);
        // An empty stored value is shown as empty text, never as "null".
        const QJsonValue stored = record.value(f.name);
        // A null or absent stored value becomes an empty string, so the editors start blank.
        f.value = stored.isNull() || stored.isUndefined() ? QJsonValue(QString()) : stored;
        // Each field starts at colSize 6; address overrides this to 12.
        f.colSize = 6;
        return f;
    };
    // Makes a field a two-way choice whose option values are real booleans. A blank value takes
    // `fallback`; anything else is normalised with wireBool, so a stored "1" shows as Yes. The
    // transform turns whatever is picked back into a bool through the same rule.
    auto yesNo = [](FieldDef &f, const char *yes, const char *no, bool fallback) {
        f.options = {{QString::fromLatin1(yes), true}, {QString::fromLatin1(no), false}};
        f.value = widgets::isBlankValue(f.value) ? QJsonValue(fallback) : QJsonValue(wireBool(f.value));
        f.transform = [](const QJsonValue &value) { return QJsonValue(wireBool(value)); };
    };
    // Builds a validator. Blank input passes, because required-ness is checked elsewhere.
    // Otherwise the text must read as a number between `lowest` and `highest` inclusive, so with
    // 0..3650 the inputs "3650" and " 12 " pass, while "-1", "3651" and "abc" return `message`.
    auto bounded = [](double lowest, double highest, const char *message) {
        return [lowest, highest, message](const QJsonValue &value) -> QString {
            if (widgets::plainText(value).trimmed().isEmpty())
                return {};
            const std::optional<double> number = core::wire::optNumber(value);
            return number && *number >= lowest && *number <= highest ? QString()
                                                                     : QString::fromLatin1(message);
        };
    };

    FieldDef name = field("name", "Customer Name");
    name.maxlength = 120;
    FieldDef phone = field("phone", "Contact Number");
    phone.required = true;
    phone.maxlength = 16;
    // A non-empty number must pass phoneProblem; a blank one is left to `required`.
    phone.check = [](const QJsonValue &value) { return phoneProblem(widgets::plainText(value)); };
    FieldDef points = field("loyalty_points", "Loyalty Points", "number");
    points.check = bounded(0, 1e9, "Enter a number of points of 0 or more");
    FieldDef address = field("address", "Address", "textarea");
    address.colSize = 12;
    FieldDef email = field("email", "Email", "email");
    FieldDef gst = field("tax_id", "GST Number");
    gst.maxlength = 15;
    FieldDef type = field("customer_type", "Customer Type", "dropdown");
    type.required = true;
    type.options = {{QStringLiteral("Retail"), QStringLiteral("retail")},
                    {QStringLiteral("Wholesale / B2B"), QStringLiteral("wholesale")}};
    // A record with no customer type starts as retail, which matches the RETAIL default of the
    // type badge.
    if (widgets::isBlankValue(type.value))
        type.value = QStringLiteral("retail");
    FieldDef licence = field("drug_license_number", "Drug License Number");
    FieldDef fssai = field("fssai_number", "FSSAI Number");
    FieldDef pan = field("pan_number", "PAN Number");
    pan.maxlength = 10;
    FieldDef credit = field("allow_credit", "Allow Credit?", "dropdown");
    // Credit defaults to No when nothing is stored.
    yesNo(credit, "Yes", "No", false);
    FieldDef limit = field("credit_limit", "Credit Limit (Rs)", "number");
    limit.check = bounded(0, 1e9, "Enter an amount of 0 or more");
    FieldDef days = field("credit_days", "Credit Days", "number");
    days.check = bounded(0, 3650, "Enter a number of days from 0 to 3650");
    FieldDef status = field("status", "Status", "dropdown");
    // Status is kept as a boolean, and a blank status defaults to Active (true).
    yesNo(status, "Active", "Inactive", true);

    QVector<FieldDef> fields{name, phone};
    // Loyalty points are shown only when editing, right after phone, so a new customer cannot be
    // given points at creation.
    if (!creating)
        fields << points;
    fields << address << email << gst << type << licence << fssai << pan << credit << limit << days << status;
    return fields;
}

// Runs only from customerDefinition's static initialiser.
widgets::ResourceDefinition build() {
    widgets::ResourceDefinition d;
    d.name = QStringLiteral("customer");
    d.eyebrow = QStringLiteral("Customers & CRM");
    d.title = QStringLiteral("Customer List");
    d.subtitle = QStringLiteral("Retail customers and trade parties, their credit and loyalty");
    d.resourceName = QStringLiteral("Customer");
    d.resourcePlural = QStringLiteral("Customers");
    d.addLabel = QStringLiteral("Add Customer");
    d.columns = {
        ColumnDef{.key = QStringLiteral("name"),
                  .header = QStringLiteral("Customer Details"),
                  .type = QStringLiteral("stacked-text"),
                  .secondaryKey = QStringLiteral("email")},
        ColumnDef{.key = QStringLiteral("type_badge"),
                  .header = QStringLiteral("Customer Type"),
                  .type = QStringLiteral("badge"),
                  .colours = {{QStringLiteral("WHOLESALE"), QStringLiteral("info")},
                              {QStringLiteral("_default"), QStringLiteral("success")}}},
        ColumnDef{.key = QStringLiteral("phone"),
                  .header = QStringLiteral("Contact & ID"),
                  .type = QStringLiteral("stacked-text"),
                  .secondaryKey = QStringLiteral("tax_id")},
        ColumnDef{.key = QStringLiteral("address"), .header = QStringLiteral("Location")},
        ColumnDef{.key = QStringLiteral("loyalty_info"),
                  .header = QStringLiteral("Loyalty & Membership"),
                  .type = QStringLiteral("stacked-text"),
                  .secondaryKey = QStringLiteral("member_info")},
        ColumnDef{.key = QStringLiteral("order_info"),
                  .header = QStringLiteral("Billing Summary"),
                  .type = QStringLiteral("stacked-text"),
                  .secondaryKey = QStringLiteral("balance_info")},
    };
    d.filters = {{QStringLiteral("name"), QStringLiteral("Customer Name")},
                 {QStringLiteral("phone"), QStringLiteral("Contact Number")},
                 {QStringLiteral("address"), QStringLiteral("Address")},
                 {QStringLiteral("email"), QStringLiteral("Email")}};
    d.queryOptions.typedFilterKeys = {QStringLiteral("name"), QStringLiteral("phone"),
                                      QStringLiteral("address"), QStringLiteral("email")};
    // List rows get loyalty_info, member_info, order_info, balance_info and type_badge from here,
    // and the columns above display those keys.
    d.decorateRow = &decorateCustomer;
    d.stats = {{QStringLiteral("total_customers"), QStringLiteral("Total Customers"),
                QStringLiteral("active catalog size")},
               {QStringLiteral("active_customers"), QStringLiteral("Active Members"),
                QStringLiteral("verified accounts")},
               {QStringLiteral("new_customers"), QStringLiteral("New Joins"), QStringLiteral("last 30 days")},
               {QStringLiteral("total_loyalty_points"), QStringLiteral("Loyalty Points"),
                QStringLiteral("total rewards issued")}};
    d.statsFailure = QStringLiteral("Failed to load customer stats");
    d.reportModule = QStringLiteral("customers");

    d.listRoute = ROUTES::ALL;
    d.addRoute = ROUTES::ADD;
    d.editRoute = ROUTES::EDIT;
    d.viewRoute = ROUTES::VIEW;
    d.viewPermissions = {QStringLiteral("manage_customers")};
    d.createPermission = QStringLiteral("manage_customers");
    d.editPermission = QStringLiteral("manage_customers");
    d.deletePermission = QStringLiteral("manage_customers");

    d.formFields = &formFields;
    d.createTitle = QStringLiteral("Add Customer");
    d.editTitle = QStringLiteral("Edit Customer");
    d.formSubtitle = QStringLiteral("Fill out the details below");
    d.draftTitleKeys = {QStringLiteral("name"), QStringLiteral("phone"), QStringLiteral("email")};
    d.untitledDraft = QStringLiteral("Untitled Customer");

    d.backLabel = QStringLiteral("Back");
    // Falls back to the translated "Customer" when the record has no name.
    d.detailTitle = [](const QJsonObject &customer) { return orText(customer, "name", "Customer"); };
    // Decorates a copy so the shown record is left unchanged. The type badge always comes first,
    // followed by whichever of phone, email and "#"+membership_id are non-empty, all joined by " ·
    // ". For example: "RETAIL · 9876543210 · #M12".
    d.detailSubtitle = [](const QJsonObject &customer) {
        QStringList parts;
        QJsonObject shown = customer;
        decorateCustomer(shown);
        parts << shown.value(QStringLiteral("type_badge")).toString();
        for (const char *key : {"phone", "email"}) {
            const QString text = widgets::plainText(customer.value(QLatin1String(key))).trimmed();
            if (!text.isEmpty())
                parts << text;
        }
        const QString membership =
            widgets::plainText(customer.value(QStringLiteral("membership_id"))).trimmed();
        if (!membership.isEmpty())
            parts << QStringLiteral("#") + membership;
        return parts.join(QStringLiteral(" · "));
    };
    // Each card reads its number leniently, so a missing or unreadable value shows as 0 or ₹0.
    d.detailCards = {
        {QStringLiteral("Loyalty Points"),
         [](const QJsonObject &c) { return QString::number(wholeNumber(c, "loyalty_points")); }},
        {QStringLiteral("Total Spend"),
         [](const QJsonObject &c) {
             return wholeRupees(core::wire::optNumber(c, QLatin1String("total_lifetime_spend")).value_or(0));
         }},
        {QStringLiteral("Total Visits"),
         [](const QJsonObject &c) { return QString::number(wholeNumber(c, "number_of_visits")); }},
        {QStringLiteral("Outstanding Invoices"),
         [](const QJsonObject &c) { return QString::number(wholeNumber(c, "number_of_unpaid_invoices")); }}};
    d.detailFieldsTitle = QStringLiteral("Overview");
    d.detailFields = {
        {QStringLiteral("Full Name"), [](const QJsonObject &c) { return orText(c, "name", "N/A"); }},
        {QStringLiteral("Contact Number"), [](const QJsonObject &c) { return orText(c, "phone", "N/A"); }},
        {QStringLiteral("Email Address"), [](const QJsonObject &c) { return orText(c, "email", "N/A"); }},
        {QStringLiteral("Age"),
         [](const QJsonObject &c) {
             // Age is rounded to a whole number; a missing or unreadable age shows N/A.
             const std::optional<qint64> age = core::wire::optInteger(c, QLatin1String("age"));
             return age ? t("{{age}} years").replace(QStringLiteral("{{age}}"), QString::number(*age))
                        : t("N/A");
         }},
        {QStringLiteral("Member Since"),
         [](const QJsonObject &c) {
             // A missing or unparseable date shows "New Customer" instead of a date; valid dates
             // read like "Dec 3, 2026".
             const QDate since = widgets::wireDate(c.value(QStringLiteral("member_since")));
             return since.isValid() ? QLocale(QLocale::English).toString(since, QStringLiteral("MMM d, yyyy"))
                                    : t("New Customer");
         }},
        {QStringLiteral("Address"),
         [](const QJsonObject &c) { return orText(c, "address", "Not provided"); }},
        {QStringLiteral("Membership Tier"),
         [](const QJsonObject &c) { return t(membershipTier(wholeNumber(c, "loyalty_points"))); }},
        {QStringLiteral("Account Status"), [](const QJsonObject &c) {
             // Shows Inactive only when a status key is present and wireBool finds it false; a
             // record without a status key counts as Active.
             return t(c.contains(QStringLiteral("status")) && !wireBool(c.value(QStringLiteral("status")))
                          ? "Inactive"
                          : "Active");
         }}};

    d.pickerTitle = QStringLiteral("Select Customer");
    // type_badge and balance_info are among the fields decorateCustomer adds.
    d.pickerColumns = {QStringLiteral("name"), QStringLiteral("phone"), QStringLiteral("type_badge"),
                       QStringLiteral("balance_info")};
    d.pickerHeaders = {{QStringLiteral("name"), QStringLiteral("Customer Name")},
                       {QStringLiteral("phone"), QStringLiteral("Contact Number")},
                       {QStringLiteral("type_badge"), QStringLiteral("Customer Type")},
                       {QStringLiteral("balance_info"), QStringLiteral("Outstanding")}};
    d.pickerFilters = {{QStringLiteral("name"), QStringLiteral("Customer Name")},
                       {QStringLiteral("phone"), QStringLiteral("Contact Number")}};
    return d;
}

} // namespace

// The function-local static is built on the first call; C++ makes that initialisation happen once
// even across threads. The returned reference stays valid for the life of the program.
const widgets::ResourceDefinition &customerDefinition() {
    static const widgets::ResourceDefinition definition = build();
    return definition;
}

// Overwrites the five display keys from their source fields on each call, so decorating the same
// row twice gives the same result. Missing numbers show as 0 and a missing outstanding balance
// shows as ₹0.
void decorateCustomer(QJsonObject &row) {
    row.insert(
        QStringLiteral("loyalty_info"),
        t("{{points}} Points")
            .replace(QStringLiteral("{{points}}"), QString::number(wholeNumber(row, "loyalty_points"))));
    // An invalid or absent member_since date makes member_info read "New Customer".
    const QDate since = widgets::wireDate(row.value(QStringLiteral("member_since")));
    row.insert(QStringLiteral("member_info"),
               since.isValid()
                   ? t("Member Since: {{date}}")
                         .replace(QStringLiteral("{{date}}"),
                                  QLocale(QLocale::English).toString(since, QStringLiteral("MMM d, yyyy")))
                   : t("New Customer"));
    row.insert(
        QStringLiteral("order_info"),
        t("{{count}} Total Bills")
            .replace(QStringLiteral("{{count}}"), QString::number(wholeNumber(row, "number_of_orders"))));
    row.insert(
        QStringLiteral("balance_info"),
        t("Outstanding: {{amount}}")
            .replace(
                QStringLiteral("{{amount}}"),
                wholeRupees(core::wire::optNumber(row, QLatin1String("outstanding_balance")).value_or(0))));
    // The badge is WHOLESALE only when the trimmed, lower-cased type is exactly "wholesale"; blank
    // or any other type gives RETAIL.
    const QString type = widgets::plainText(row.value(QStringLiteral("customer_type"))).trimmed().toLower();
    row.insert(QStringLiteral("type_badge"),
               type == u"wholesale" ? QStringLiteral("WHOLESALE") : QStringLiteral("RETAIL"));
}

// Returns a message key, or an empty string when the number is acceptable. For example, "+91
// 98765-43210" becomes "+919876543210" once spaces and dashes are removed, then "9876543210" after
// the +91 prefix is dropped, and it passes. "09876543210" loses its leading 0 because it has 11
// characters.
QString phoneProblem(const QString &phone) {
    QString digits = phone.trimmed();
    if (digits.isEmpty())
        return {};
    // Spaces and dashes are removed anywhere in the number, not only between groups of digits.
    digits.remove(QRegularExpression(QStringLiteral("[\\s-]")));
    // After +91 is stripped, exactly ten digits must remain; any other character, such as a second
    // +, fails the check.
    if (digits.startsWith(QLatin1String("+91")))
        digits = digits.mid(3);
    else if (digits.size() == 11 && digits.startsWith(u'0'))
        digits = digits.mid(1);
    // The static regex is compiled once and shared by every call.
    static const QRegularExpression tenDigits(QStringLiteral("^[0-9]{10}$"));
    return tenDigits.match(digits).hasMatch() ? QString() : QStringLiteral("Enter a 10-digit contact number");
}

// For example, "abcd" gives an empty string and " abcde " gives "abcde"; the length is measured
// after trimming.
QString duplicateSearchText(const QString &value) {
    const QString trimmed = value.trimmed();
    return trimmed.size() < 5 ? QString() : trimmed;
}

// The thresholds are inclusive: 500 is Silver and 499 is Bronze. Negative balances fall to Bronze.
QString membershipTier(qint64 points) {
    if (points >= 5000)
        return QStringLiteral("Platinum Member");
    if (points >= 2000)
        return QStringLiteral("Gold Member");
    if (points >= 500)
        return QStringLiteral("Silver Member");
    return QStringLiteral("Bronze Member");
}

// A number counts as true only when it equals exactly 1, so 2 is false. Strings are trimmed and
// compared case-insensitively, so "TRUE" is true and "yes" is false. Null, arrays and objects
// convert to empty text and are false.
bool wireBool(const QJsonValue &value) {
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() == 1;
    const QString text = value.toString().trimmed().toLower();
    return text == u"true" || text == u"1";
}

} // namespace velmo::customers
