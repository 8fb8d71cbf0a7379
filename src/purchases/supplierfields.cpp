/*
 * Describes the supplier screens to the shared resource widgets: the list with its columns,
 * filters and stats, the add and edit form, the detail page with cards, contact fields and four
 * tables, and the supplier picker. build assembles that description once, and supplierDefinition
 * keeps it for the rest of the run. Several list and ledger columns name display fields that
 * stored records do not carry; decorateSupplier and decorateLedgerEntry derive them from each row,
 * so a column key renamed here must also be renamed where those functions insert it. licenceTone
 * grades a licence expiry date for display.
 */
#include "purchases/supplierfields.h"

#include "core/i18n/languageservice.h"
#include "core/moneytext.h"
#include "core/shell/routes.h"
#include "core/widgets/jsonvalues.h"
#include "core/wirejson.h"

namespace velmo::purchases {

using core::t;
using widgets::ColumnDef;
using widgets::FieldDef;
namespace ROUTES = core::DASHBOARD_ROUTES::SUPPLIER;

namespace {

// Any JSON value is turned into text by plainText and trimmed, so a value of spaces alone counts
// as empty in every check below.
QString textOf(const QJsonObject &record, const char *key) {
    return widgets::plainText(record.value(QLatin1String(key))).trimmed();
}

// Detail fields show a translated placeholder where the stored value is empty.
QString orNotProvided(const QJsonObject &record, const char *key) {
    const QString text = textOf(record, key);
    return text.isEmpty() ? t("Not provided") : text;
}

QString rupees(const QJsonObject &record, const char *key) {
    return core::rupees(core::wire::number(record, QLatin1String(key)));
}

QVector<FieldDef> formFields(const QJsonObject &record, bool) {
    // Each field takes its value from the record being edited and starts at column size 6; only
    // the address is widened to 12, with four rows.
    auto field = [&record](const char *name, const char *label, const char *type = "text") {
        FieldDef f;
        f.name = QString::fromLatin1(name);
        f.label = QString::fromLatin1(label);
        f.type = QString::fromLatin1(type);
        // An empty stored value is shown as empty text, never as "null".
        const QJsonValue stored = record.value(f.name);
        f.value = stored.isNull() || stored.isUndefined() ? QJsonValue(QString()) : stored;
        f.colSize = 6;
        return f;
    };
    FieldDef name = field("name", "Supplier Name");
    name.required = true;
    name.maxlength = 150;
    FieldDef email = field("email", "Email", "email");
    FieldDef phone = field("phone", "Phone");
    phone.maxlength = 15;
    FieldDef whatsapp = field("whatsapp_number", "WhatsApp Number");
    whatsapp.maxlength = 15;
    FieldDef gst = field("gst", "GST Number");
    gst.maxlength = 15;
    FieldDef address = field("address", "Address", "textarea");
    address.colSize = 12;
    address.rows = 4;
    FieldDef status = field("status", "Status", "radio");
    status.required = true;
    status.options = {{QStringLiteral("Active"), QStringLiteral("Active")},
                      {QStringLiteral("Inactive"), QStringLiteral("Inactive")}};
    // A new record, or one saved without a status, starts as Active; a stored status keeps the
    // value the field helper gave it.
    if (textOf(record, "status").isEmpty())
        status.value = QStringLiteral("Active");
    FieldDef terms = field("payment_terms", "Payment Terms");
    terms.placeholder = QStringLiteral("30 days");
    FieldDef licence = field("license_number", "License Number");
    FieldDef expiry = field("license_expiry", "License Expiry Date", "date");
    // The fields go to the form in the order of this list.
    return {name, email, phone, whatsapp, gst, address, status, terms, licence, expiry};
}

widgets::ResourceDefinition build() {
    widgets::ResourceDefinition d;
    d.name = QStringLiteral("supplier");
    d.eyebrow = QStringLiteral("Procurement");
    d.title = QStringLiteral("Suppliers");
    d.subtitle = QStringLiteral("Manage your supplier network, track dues, and monitor performance");
    d.resourceName = QStringLiteral("Supplier");
    d.resourcePlural = QStringLiteral("Suppliers");
    d.addLabel = QStringLiteral("Add Supplier");
    // The stacked columns show a main key over a secondary key, and location_info, contact_info
    // and invoice_counts_info exist only after decorateSupplier has run on the row. The Dues badge
    // compares its text with the exact string ₹0.00, so the zero-due tone depends on rupees()
    // writing zero in that form.
    d.columns = {
        ColumnDef{.key = QStringLiteral("name"),
                  .header = QStringLiteral("Supplier & Location"),
                  .type = QStringLiteral("stacked-text"),
                  .secondaryKey = QStringLiteral("location_info")},
        ColumnDef{.key = QStringLiteral("phone"),
                  .header = QStringLiteral("Contact & Status"),
                  .type = QStringLiteral("stacked-text"),
                  .secondaryKey = QStringLiteral("contact_info")},
        ColumnDef{.key = QStringLiteral("dues_label"),
                  .header = QStringLiteral("Dues"),
                  .type = QStringLiteral("badge"),
                  .colours = {{QStringLiteral("₹0.00"), QStringLiteral("success")},
                              {QStringLiteral("_default"), QStringLiteral("danger")}}},
        ColumnDef{.key = QStringLiteral("total_invoices"),
                  .header = QStringLiteral("Invoices"),
                  .type = QStringLiteral("stacked-text"),
                  .secondaryKey = QStringLiteral("invoice_counts_info")},
        ColumnDef{.key = QStringLiteral("pending_orders_info"), .header = QStringLiteral("Orders")},
    };
    // Status is a dropdown of the same two texts the form offers, so the filter and the form must
    // keep the same option values.
    d.filters = {{QStringLiteral("name"), QStringLiteral("Supplier Name")},
                 {QStringLiteral("phone"), QStringLiteral("Phone")},
                 widgets::FilterDef{QStringLiteral("status"),
                                    QStringLiteral("Status"),
                                    QStringLiteral("dropdown"),
                                    {{QStringLiteral("Active"), QStringLiteral("Active")},
                                     {QStringLiteral("Inactive"), QStringLiteral("Inactive")}}}};
    // Only name and phone are listed as typed filter keys; status is chosen from its dropdown.
    d.queryOptions.typedFilterKeys = {QStringLiteral("name"), QStringLiteral("phone")};
    // Every list row passes through decorateSupplier, which fills the derived columns above.
    d.decorateRow = &decorateSupplier;
    // Each stat is a key with a title and a caption; total_pending_due is also the field that
    // decorateSupplier formats into each row's Dues badge.
    d.stats = {{QStringLiteral("total_suppliers"), QStringLiteral("Total Suppliers"),
                QStringLiteral("registered vendors")},
               {QStringLiteral("active_suppliers"), QStringLiteral("Active Suppliers"),
                QStringLiteral("engaged catalog")},
               {QStringLiteral("pending_invoice_count"), QStringLiteral("Pending Bills"),
                QStringLiteral("awaiting clearance")},
               {QStringLiteral("total_pending_due"), QStringLiteral("Total Dues"),
                QStringLiteral("outstanding balance")}};
    d.statsFailure = QStringLiteral("Failed to load supplier stats");
    d.reportModule = QStringLiteral("suppliers");

    // All four routes come from the shared supplier route table.
    d.listRoute = ROUTES::ALL;
    d.addRoute = ROUTES::ADD;
    d.editRoute = ROUTES::EDIT;
    d.viewRoute = ROUTES::DETAIL;
    d.viewPermissions = {QStringLiteral("view_suppliers")};
    d.createPermission = QStringLiteral("manage_suppliers");
    d.editPermission = QStringLiteral("manage_partners");
    d.deletePermission = QStringLiteral("manage_partners");

    // The form is built per record by formFields, so an edit opens with the stored values and a
    // new record opens with empty text and Active.
    d.formFields = &formFields;
    d.createTitle = QStringLiteral("New Supplier");
    d.editTitle = QStringLiteral("Edit Supplier");
    d.formSubtitle = QStringLiteral("Fill in the details below to register a new supplier");
    d.draftTitleKeys = {QStringLiteral("name"), QStringLiteral("phone"), QStringLiteral("email")};
    d.untitledDraft = QStringLiteral("Untitled Supplier");

    d.backLabel = QStringLiteral("Back to Suppliers");
    // The detail page is titled with the supplier's trimmed name.
    d.detailTitle = [](const QJsonObject &supplier) { return textOf(supplier, "name"); };
    // The subtitle joins the non-empty email and phone, the translated status and the ID with " ·
    // ". The ID part is always added, even when the id is empty.
    d.detailSubtitle = [](const QJsonObject &supplier) {
        QStringList parts;
        for (const char *key : {"email", "phone"}) {
            const QString text = textOf(supplier, key);
            if (!text.isEmpty())
                parts.append(text);
        }
        const QString status = textOf(supplier, "status");
        if (!status.isEmpty())
            parts.append(t(status));
        parts.append(t("Supplier ID") + QStringLiteral(" ") + textOf(supplier, "id"));
        return parts.join(QStringLiteral(" · "));
    };
    d.detailCards = {
        {QStringLiteral("Total Purchases"),
         [](const QJsonObject &s) {
             // Shows the purchase total in rupees followed by the invoice count in parentheses, so
             // 12 invoices end in " (12)".
             return QString(rupees(s, "total_purchases") + QStringLiteral(" (") +
                            QString::number(core::wire::integer(s, QLatin1String("total_invoices"))) +
                            QStringLiteral(")"));
         }},
        {QStringLiteral("Total Return"), [](const QJsonObject &s) { return rupees(s, "total_returns"); }},
        {QStringLiteral("Total Amount Paid"), [](const QJsonObject &s) { return rupees(s, "total_paid"); }},
        {QStringLiteral("Total Due Amount"), [](const QJsonObject &s) { return rupees(s, "total_due"); }}};
    d.detailFieldsTitle = QStringLiteral("Contact Details");
    // Every contact field except the ID shows Not provided when empty, so the list has no blank
    // values; the ID is shown as stored.
    d.detailFields = {
        {QStringLiteral("Email"), [](const QJsonObject &s) { return orNotProvided(s, "email"); }},
        {QStringLiteral("Phone"), [](const QJsonObject &s) { return orNotProvided(s, "phone"); }},
        {QStringLiteral("WhatsApp"),
         [](const QJsonObject &s) { return orNotProvided(s, "whatsapp_number"); }},
        {QStringLiteral("Address"), [](const QJsonObject &s) { return orNotProvided(s, "address"); }},
        {QStringLiteral("GST Number"), [](const QJsonObject &s) { return orNotProvided(s, "gst"); }},
        {QStringLiteral("License Number"),
         [](const QJsonObject &s) { return orNotProvided(s, "license_number"); }},
        {QStringLiteral("License Expiry"),
         [](const QJsonObject &s) { return orNotProvided(s, "license_expiry"); }},
        {QStringLiteral("Payment Terms"),
         [](const QJsonObject &s) { return orNotProvided(s, "payment_terms"); }},
        {QStringLiteral("Current Status"), [](const QJsonObject &s) { return orNotProvided(s, "status"); }},
        {QStringLiteral("Supplier ID"), [](const QJsonObject &s) { return textOf(s, "id"); }}};
    // Badge tones for the invoices table's payment_status column, keyed by the exact lower-case
    // status text.
    const QMap<QString, QString> paymentTones{{QStringLiteral("paid"), QStringLiteral("success")},
                                              {QStringLiteral("partial"), QStringLiteral("warning")},
                                              {QStringLiteral("unpaid"), QStringLiteral("danger")},
                                              {QStringLiteral("_default"), QStringLiteral("warning")}};
    // The ledger is the only detail table with a decorator: its label columns and action badge
    // read fields added by decorateLedgerEntry. The pending, invoice and payment tables show their
    // rows' stored fields, typed as dates, numbers or currency.
    d.detailTables = {
        widgets::ResourceDetailTable{
            QStringLiteral("Financial Ledger"),
            QStringLiteral("ledger"),
            {{QStringLiteral("date"), QStringLiteral("Date"), QStringLiteral("date")},
             {QStringLiteral("type_label"), QStringLiteral("Type")},
             {QStringLiteral("reference_label"), QStringLiteral("Reference")},
             {QStringLiteral("description"), QStringLiteral("Description")},
             {QStringLiteral("debit_label"), QStringLiteral("Debit (Inv)")},
             {QStringLiteral("credit_label"), QStringLiteral("Credit (Pay)")},
             {QStringLiteral("balance_label"), QStringLiteral("Balance")},
             ColumnDef{.key = QStringLiteral("action_label"),
                       .header = QStringLiteral("Action"),
                       .type = QStringLiteral("badge"),
                       .colours = {{QStringLiteral("Paid"), QStringLiteral("success")},
                                   {QStringLiteral("Pay Now"), QStringLiteral("danger")},
                                   {QStringLiteral("_default"), QStringLiteral("muted")}},
                       .labels = {{QStringLiteral("Paid"), QStringLiteral("Paid")},
                                  {QStringLiteral("Pay Now"), QStringLiteral("Pay Now")}}}},
            &decorateLedgerEntry},
        widgets::ResourceDetailTable{
            QStringLiteral("Pending Settlements"),
            QStringLiteral("pending_invoices"),
            {{QStringLiteral("invoice_number"), QStringLiteral("Invoice Number")},
             {QStringLiteral("invoice_date"), QStringLiteral("Invoice Date"), QStringLiteral("date")},
             {QStringLiteral("supplier_invoice_number"), QStringLiteral("Supplier Invoice No.")},
             {QStringLiteral("amount_due"), QStringLiteral("DUE AMOUNT"), QStringLiteral("currency")}},
            {}},
        widgets::ResourceDetailTable{
            QStringLiteral("Purchase Invoices"),
            QStringLiteral("purchaseinvoices"),
            {{QStringLiteral("id"), QStringLiteral("ID"), QStringLiteral("number")},
             {QStringLiteral("invoice_number"), QStringLiteral("Invoice Number")},
             {QStringLiteral("invoice_date"), QStringLiteral("Invoice Date"), QStringLiteral("date")},
             {QStringLiteral("total_items"), QStringLiteral("Total Items"), QStringLiteral("number")},
             {QStringLiteral("net_amount"), QStringLiteral("Net Amount"), QStringLiteral("currency")},
             {QStringLiteral("amount_paid"), QStringLiteral("Amount Paid"), QStringLiteral("currency")},
             {QStringLiteral("amount_due"), QStringLiteral("Amount Due"), QStringLiteral("currency")},
             ColumnDef{.key = QStringLiteral("payment_status"),
                       .header = QStringLiteral("Payment Status"),
                       .type = QStringLiteral("badge"),
                       .colours = paymentTones},
             {QStringLiteral("due_date"), QStringLiteral("Due Date"), QStringLiteral("date")}},
            {}},
        widgets::ResourceDetailTable{
            QStringLiteral("Supplier Payments"),
            QStringLiteral("payments"),
            {{QStringLiteral("id"), QStringLiteral("ID"), QStringLiteral("number")},
             {QStringLiteral("purchase_invoice_id"), QStringLiteral("Invoice ID"), QStringLiteral("number")},
             {QStringLiteral("amount"), QStringLiteral("Amount"), QStringLiteral("currency")},
             {QStringLiteral("payment_method"), QStringLiteral("Method")},
             {QStringLiteral("payment_date"), QStringLiteral("Date"), QStringLiteral("date")},
             {QStringLiteral("reference_no"), QStringLiteral("Reference")}},
            {}}};

    // The picker lists id, name, phone, address and status with a header for each, and filters on
    // every one of them except id.
    d.pickerTitle = QStringLiteral("Select Supplier");
    d.pickerColumns = {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("phone"),
                       QStringLiteral("address"), QStringLiteral("status")};
    d.pickerHeaders = {{QStringLiteral("id"), QStringLiteral("ID")},
                       {QStringLiteral("name"), QStringLiteral("Name")},
                       {QStringLiteral("phone"), QStringLiteral("Phone")},
                       {QStringLiteral("address"), QStringLiteral("Address")},
                       {QStringLiteral("status"), QStringLiteral("Status")}};
    d.pickerFilters = {{QStringLiteral("name"), QStringLiteral("Name")},
                       {QStringLiteral("phone"), QStringLiteral("Phone")},
                       {QStringLiteral("address"), QStringLiteral("Address")},
                       {QStringLiteral("status"), QStringLiteral("Status")}};
    return d;
}

} // namespace

// The definition is a function-local static, so build runs only on the first call and every later
// call returns the same object for the rest of the run.
const widgets::ResourceDefinition &supplierDefinition() {
    static const widgets::ResourceDefinition definition = build();
    return definition;
}

// Adds display text to a supplier row for the list columns. For example, total_invoices 10 and
// pending_invoice_count 3 give invoice_counts_info "3 Pending | 7 Paid", and an empty address
// leaves location_info as the GST text alone.
void decorateSupplier(QJsonObject &row) {
    const QString gst = textOf(row, "gst");
    const QString whatsapp = textOf(row, "whatsapp_number");
    // An empty status shows as Active, the same default the form uses.
    const QString status = textOf(row, "status").isEmpty() ? QStringLiteral("Active") : textOf(row, "status");
    const bool master = core::wire::boolean(row, QLatin1String("is_master"));
    const qint64 total = core::wire::integer(row, QLatin1String("total_invoices"));
    const qint64 pending = core::wire::integer(row, QLatin1String("pending_invoice_count"));
    const QString gstInfo =
        gst.isEmpty() ? t("No GST Info") : t("GST: {{gst}}", {{QStringLiteral("gst"), gst}});
    const QString whatsappInfo =
        whatsapp.isEmpty() ? t("No WhatsApp") : t("WA: {{number}}", {{QStringLiteral("number"), whatsapp}});
    // An active master supplier reads "Active | Global" before translation; is_master false gives
    // Local.
    const QString statusInfo = t(status) + QStringLiteral(" | ") + (master ? t("Global") : t("Local"));
    row.insert(QStringLiteral("gst_info"), gstInfo);
    row.insert(QStringLiteral("whatsapp_info"), whatsappInfo);
    row.insert(QStringLiteral("status_info"), statusInfo);
    const QString pendingInfo = t("{{count}} Pending", {{QStringLiteral("count"), pending}});
    // The paid count is total_invoices minus pending_invoice_count; no paid figure is read from
    // the row.
    const QString paidInfo = t("{{count}} Paid", {{QStringLiteral("count"), total - pending}});
    row.insert(QStringLiteral("pending_invoice_info"), pendingInfo);
    row.insert(QStringLiteral("paid_invoice_info"), paidInfo);
    row.insert(QStringLiteral("invoice_counts_info"),
               QString(pendingInfo + QStringLiteral(" | ") + paidInfo));
    row.insert(QStringLiteral("pending_orders_info"),
               t("{{count}} Orders Pending",
                 {{QStringLiteral("count"), core::wire::integer(row, QLatin1String("pending_orders"))}}));
    // The Dues badge tone is chosen by comparing this text with ₹0.00.
    row.insert(QStringLiteral("dues_label"), rupees(row, "total_pending_due"));
    const QString address = textOf(row, "address");
    row.insert(QStringLiteral("location_info"),
               address.isEmpty() ? gstInfo : QString(address + QStringLiteral(" | ") + gstInfo));
    row.insert(QStringLiteral("contact_info"), QString(whatsappInfo + QStringLiteral(" | ") + statusInfo));
}

// Fills the ledger table's label columns. Only a type exactly equal to Invoice (case-sensitive) is
// a debit; any other type shows its amount as a credit and a dash under debit.
void decorateLedgerEntry(QJsonObject &entry) {
    const QString type = textOf(entry, "type");
    const QString amount = rupees(entry, "amount");
    const bool bill = type == QLatin1String("Invoice");
    // An empty type stays empty instead of being passed to translation.
    entry.insert(QStringLiteral("type_label"), type.isEmpty() ? QString() : t(type));
    entry.insert(QStringLiteral("debit_label"), bill ? amount : QStringLiteral("-"));
    entry.insert(QStringLiteral("credit_label"), bill ? QStringLiteral("-") : amount);
    entry.insert(QStringLiteral("balance_label"), rupees(entry, "running_balance"));
    const QString reference = textOf(entry, "reference");
    entry.insert(QStringLiteral("reference_label"), reference.isEmpty() ? t("N/A") : reference);
    QString action;
    // Only invoices get an action: amount_due above 0 gives Pay Now, and 0 or missing gives Paid;
    // every other entry gets an empty action text.
    if (bill)
        action = core::wire::number(entry, QLatin1String("amount_due")) > 0 ? QStringLiteral("Pay Now")
                                                                            : QStringLiteral("Paid");
    entry.insert(QStringLiteral("action_label"), action);
}

// Grades a licence expiry for display: unreadable text gives muted, a date before today gives
// danger, today up to 30 days ahead gives warning, and anything later gives success.
QString licenceTone(const QString &expiry, const QDate &today) {
    // Spaces are trimmed, then only the first ten characters are parsed as an ISO date, so a
    // timestamp with a time part after the date still reads.
    const QDate date = QDate::fromString(expiry.trimmed().left(10), Qt::ISODate);
    if (!date.isValid())
        return QStringLiteral("muted");
    // daysTo is positive when the expiry lies ahead and 0 on the day itself, which counts as
    // warning, not expired.
    const qint64 days = today.daysTo(date);
    if (days < 0)
        return QStringLiteral("danger");
    return days <= 30 ? QStringLiteral("warning") : QStringLiteral("success");
}

} // namespace velmo::purchases
