/*
 * Builds the doctor register's ResourceDefinition and its helpers, in the same shape as the
 * customer register. build sets the list, filters, stats, routes, permissions, form factory,
 * profile and picker, and doctorDefinition builds that once and then reuses it. decorateDoctor
 * adds status_label and commission_label to a row; the commission profile field reuses it on a
 * copy of the record. The profile cards and the Recent Bills table read the record's `invoices`
 * array, and doctorBillCount and doctorSalesTotal total that array.
 */
#include "customers/doctorfields.h"

#include "core/i18n/languageservice.h"
#include "core/money.h"
#include "core/moneytext.h"
#include "core/shell/routes.h"
#include "core/widgets/jsonvalues.h"
#include "core/wirejson.h"

#include <QJsonArray>

namespace velmo::customers {

using core::t;
using widgets::ColumnDef;
using widgets::FieldDef;
namespace ROUTES = core::DASHBOARD_ROUTES::DOCTOR;

namespace {

// Prefixes the rupee sign to formatMoney's text.
QString rupees(double amount) {
    return QStringLiteral("₹") + core::formatMoney(amount);
}

// Gives the field's trimmed plain text, or the translated `empty` text when blank.
QString orText(const QJsonObject &record, const char *key, const char *empty) {
    const QString text = widgets::plainText(record.value(QLatin1String(key))).trimmed();
    return text.isEmpty() ? t(empty) : text;
}

// `creating` adds a Status dropdown at the end of the list; editing leaves status off the form.
QVector<FieldDef> formFields(const QJsonObject &record, bool creating) {
    auto field = [&record](const char *name, const char *label, const char *type = "text") {
        FieldDef f;
        f.name = QString::fromLatin1(name);
        f.label = QString::fromLatin1(label);
        f.type = QString::fromLatin1(type);
        // An empty stored value is shown as empty text, never as "null".
        const QJsonValue stored = record.value(f.name);
        // A null or absent stored value starts as empty text instead of null.
        f.value = stored.isNull() || stored.isUndefined() ? QJsonValue(QString()) : stored;
        f.colSize = 6;
        return f;
    };
    FieldDef name = field("name", "Name");
    name.required = true;
    name.maxlength = 120;
    FieldDef registration = field("registration_no", "Registration No.");
    FieldDef speciality = field("specialization", "Specialization");
    FieldDef phone = field("phone", "Phone");
    phone.maxlength = 15;
    FieldDef commission = field("commission_percentage", "Commission %", "number");
    // Blank passes, because commission is optional. Otherwise the value must read as a number from
    // 0 to 100 inclusive, so "12.5" passes, while "101" and "ten" return the message.
    commission.check = [](const QJsonValue &value) -> QString {
        const std::optional<double> percent = core::wire::optNumber(value);
        if (widgets::plainText(value).trimmed().isEmpty())
            return {};
        return percent && *percent >= 0 && *percent <= 100
                   ? QString()
                   : QStringLiteral("Enter a percentage from 0 to 100");
    };
    FieldDef address = field("address", "Address", "textarea");
    address.colSize = 12;
    QVector<FieldDef> fields{name, registration, speciality, phone, commission, address};
    // Unlike the customer form, status here is text ("Active" or "Inactive") and not a boolean,
    // and a new doctor always starts as Active.
    if (creating) {
        FieldDef status = field("status", "Status", "dropdown");
        status.required = true;
        status.options = {{QStringLiteral("Active"), QStringLiteral("Active")},
                          {QStringLiteral("Inactive"), QStringLiteral("Inactive")}};
        status.value = QStringLiteral("Active");
        fields.append(status);
    }
    return fields;
}

widgets::ResourceDefinition build() {
    widgets::ResourceDefinition d;
    d.name = QStringLiteral("doctor");
    d.eyebrow = QStringLiteral("Clinic");
    d.title = QStringLiteral("Doctor Management");
    d.subtitle =
        QStringLiteral("View and manage all your doctors, their specializations, and commission info");
    d.resourceName = QStringLiteral("Doctor");
    d.resourcePlural = QStringLiteral("Doctors");
    d.addLabel = QStringLiteral("Add Doctor");
    d.columns = {
        ColumnDef{.key = QStringLiteral("name"),
                  .header = QStringLiteral("Doctor Info"),
                  .type = QStringLiteral("stacked-text"),
                  .secondaryKey = QStringLiteral("registration_no")},
        ColumnDef{.key = QStringLiteral("specialization"),
                  .header = QStringLiteral("Specialization & Status"),
                  .type = QStringLiteral("stacked-text"),
                  .secondaryKey = QStringLiteral("status_label")},
        ColumnDef{.key = QStringLiteral("phone"),
                  .header = QStringLiteral("Contact"),
                  .type = QStringLiteral("stacked-text"),
                  .secondaryKey = QStringLiteral("address")},
        ColumnDef{.key = QStringLiteral("commission_label"),
                  .header = QStringLiteral("Commission"),
                  .type = QStringLiteral("badge"),
                  .colours = {{QStringLiteral("_default"), QStringLiteral("info")}}},
    };
    d.filters = {{QStringLiteral("name"), QStringLiteral("Doctor Name")},
                 {QStringLiteral("specialization"), QStringLiteral("Specialization")},
                 {QStringLiteral("registration_no"), QStringLiteral("Registration Number")}};
    d.queryOptions.typedFilterKeys = {QStringLiteral("name"), QStringLiteral("specialization"),
                                      QStringLiteral("registration_no")};
    // List rows get status_label and commission_label, which the Specialization & Status and
    // Commission columns display.
    d.decorateRow = &decorateDoctor;
    d.stats = {{QStringLiteral("total_doctors"), QStringLiteral("Total Doctors"),
                QStringLiteral("registered medical practitioners")},
               {QStringLiteral("active_doctors"), QStringLiteral("Active Doctors"),
                QStringLiteral("consulting catalog")},
               {QStringLiteral("new_joining"), QStringLiteral("New Joins"), QStringLiteral("last 30 days")},
               {QStringLiteral("available_doctors"), QStringLiteral("Specialists"),
                QStringLiteral("on-call specialists")}};
    d.statsFailure = QStringLiteral("Failed to load doctor stats");
    d.reportModule = QStringLiteral("doctors");

    d.listRoute = ROUTES::ALL;
    d.addRoute = ROUTES::ADD;
    d.editRoute = ROUTES::EDIT;
    d.viewRoute = ROUTES::VIEW;
    d.viewPermissions = {QStringLiteral("view_clinic")};
    d.createPermission = QStringLiteral("manage_doctors");
    d.editPermission = QStringLiteral("manage_customers");
    d.deletePermission = QStringLiteral("manage_customers");

    d.formFields = &formFields;
    d.createTitle = QStringLiteral("Add Doctor");
    d.editTitle = QStringLiteral("Edit Doctor");
    d.formSubtitle = QStringLiteral("Fill out the details below");
    d.draftTitleKeys = {QStringLiteral("name"), QStringLiteral("phone")};
    d.untitledDraft = QStringLiteral("Untitled Doctor");

    d.backLabel = QStringLiteral("Back to Doctors");
    // There is no fallback here, so a doctor without a name gets an empty title.
    d.detailTitle = [](const QJsonObject &doctor) {
        return widgets::plainText(doctor.value(QStringLiteral("name")));
    };
    d.detailSubtitle = [](const QJsonObject &doctor) {
        return widgets::plainText(doctor.value(QStringLiteral("specialization")));
    };
    // Both cards are derived from the record's `invoices` array, not from stored totals.
    d.detailCards = {{QStringLiteral("Total Bills"),
                      [](const QJsonObject &doctor) { return QString::number(doctorBillCount(doctor)); }},
                     {QStringLiteral("Total Sales"),
                      [](const QJsonObject &doctor) { return rupees(doctorSalesTotal(doctor)); }}};
    d.detailFieldsTitle = QStringLiteral("Profile Details");
    d.detailFields = {
        {QStringLiteral("Registration No."),
         [](const QJsonObject &doctor) { return orText(doctor, "registration_no", "N/A"); }},
        {QStringLiteral("Phone"), [](const QJsonObject &doctor) { return orText(doctor, "phone", "N/A"); }},
        {QStringLiteral("Commission %"),
         [](const QJsonObject &doctor) {
             // Decorates a copy so the profile shows the same percentage text as the list's
             // commission badge without changing the record.
             QJsonObject shown = doctor;
             decorateDoctor(shown);
             return shown.value(QStringLiteral("commission_label")).toString();
         }},
        {QStringLiteral("Address"),
         [](const QJsonObject &doctor) { return orText(doctor, "address", "Not Provided"); }}};
    // The table takes its rows from the record's "invoices" key. Its row hook fills
    // customer_label, showing the translated "Walking Customer" when a bill has no customer name.
    d.detailTables = {widgets::ResourceDetailTable{
        QStringLiteral("Recent Bills"),
        QStringLiteral("invoices"),
        {{QStringLiteral("invoice_no"), QStringLiteral("Invoice No")},
         {QStringLiteral("invoice_date"), QStringLiteral("Date"), QStringLiteral("date")},
         {QStringLiteral("customer_label"), QStringLiteral("Customer")},
         {QStringLiteral("total_items"), QStringLiteral("Items"), QStringLiteral("number")},
         {QStringLiteral("net_amount"), QStringLiteral("Total Amount"), QStringLiteral("currency")},
         ColumnDef{.key = QStringLiteral("payment_status"),
                   .header = QStringLiteral("Status"),
                   .type = QStringLiteral("badge"),
                   .colours = {{QStringLiteral("Paid"), QStringLiteral("success")},
                               {QStringLiteral("_default"), QStringLiteral("warning")}}}},
        [](QJsonObject &bill) {
            const QString customer =
                widgets::plainText(bill.value(QStringLiteral("customer_name"))).trimmed();
            bill.insert(QStringLiteral("customer_label"),
                        customer.isEmpty() ? t("Walking Customer") : customer);
        }}};

    d.pickerTitle = QStringLiteral("Select Doctor");
    d.pickerColumns = {QStringLiteral("name"), QStringLiteral("specialization"),
                       QStringLiteral("registration_no"), QStringLiteral("phone")};
    d.pickerHeaders = {{QStringLiteral("name"), QStringLiteral("Doctor Name")},
                       {QStringLiteral("specialization"), QStringLiteral("Specialization")},
                       {QStringLiteral("registration_no"), QStringLiteral("Registration No.")},
                       {QStringLiteral("phone"), QStringLiteral("Phone")}};
    return d;
}

} // namespace

// The function-local static is built on the first call and the same reference is returned after
// that; C++ makes the initialisation happen once.
const widgets::ResourceDefinition &doctorDefinition() {
    static const widgets::ResourceDefinition definition = build();
    return definition;
}

// A blank status shows as "Active", and a missing or unreadable commission is formatted as 0
// followed by "%".
void decorateDoctor(QJsonObject &row) {
    const QString status = widgets::plainText(row.value(QStringLiteral("status"))).trimmed();
    row.insert(QStringLiteral("status_label"), status.isEmpty() ? QStringLiteral("Active") : status);
    const std::optional<double> commission =
        core::wire::optNumber(row.value(QStringLiteral("commission_percentage")));
    row.insert(QStringLiteral("commission_label"),
               QString(core::plainNumber(commission.value_or(0.0)) + QStringLiteral("%")));
}

int doctorBillCount(const QJsonObject &doctor) {
    // A missing or non-array `invoices` value converts to an empty array, so the count is 0.
    return int(doctor.value(QStringLiteral("invoices")).toArray().size());
}

// Sums the net_amount of each bill, reading strings such as "50.00" as numbers and skipping bills
// whose amount is missing or unreadable. The sum goes through core::r2 before it is returned, and
// an empty or missing `invoices` array gives 0 as input.
double doctorSalesTotal(const QJsonObject &doctor) {
    double total = 0;
    for (const QJsonValue &bill : doctor.value(QStringLiteral("invoices")).toArray()) {
        const std::optional<double> amount =
            core::wire::optNumber(bill.toObject().value(QStringLiteral("net_amount")));
        if (amount)
            total += *amount;
    }
    return core::r2(total);
}

} // namespace velmo::customers
