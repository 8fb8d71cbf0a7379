// Customers, doctors and discount policies, with the counter's own entry points to them.
#include "backend.h"
#include "core/money.h"
#include "resource.h"
#include "schema.h"

#include <QRegularExpression>

#include <cmath>

namespace velmo::demo {

namespace {

Filter like(const char *expr) {
    return Filter{QString::fromLatin1(expr), FilterKind::Like};
}
Filter exact(const char *expr) {
    return Filter{QString::fromLatin1(expr), FilterKind::Exact};
}

// Customers are required to have only a phone on this route; the counter's own create route also
// demands a name.
Resource customerResource() {
    Resource r;
    r.path = QStringLiteral("/customers");
    r.table = QStringLiteral("customers");
    r.label = QStringLiteral("Customer");
    r.required = {QStringLiteral("phone")};
    // These counters and balances are rejected from client bodies; they are only read here.
    r.readOnly = {QStringLiteral("number_of_visits"),
                  QStringLiteral("number_of_orders"),
                  QStringLiteral("number_of_prescriptions"),
                  QStringLiteral("number_of_unpaid_invoices"),
                  QStringLiteral("due_amount"),
                  QStringLiteral("outstanding_balance"),
                  QStringLiteral("total_lifetime_spend")};
    r.searchColumns = {QStringLiteral("t.name"),   QStringLiteral("t.phone"),
                       QStringLiteral("t.email"),  QStringLiteral("t.address"),
                       QStringLiteral("t.tax_id"), QStringLiteral("t.membership_id")};
    // Phone and GST number match exactly: the form's duplicate check asks for an equal value, and a
    // partial match would block a new customer whose number merely contains another's.
    r.filters = {{QStringLiteral("name"), like("t.name")},
                 {QStringLiteral("phone"), exact("t.phone")},
                 {QStringLiteral("email"), like("t.email")},
                 {QStringLiteral("address"), like("t.address")},
                 {QStringLiteral("tax_id"), exact("t.tax_id")},
                 {QStringLiteral("customer_type"), exact("t.customer_type")},
                 {QStringLiteral("status"), {QStringLiteral("t.status"), FilterKind::Bool}}};
    // One customer per phone value, matching the exact phone filter below.
    r.uniqueKeys = {{QStringLiteral("phone")}};
    r.orderBy = QStringLiteral("t.id DESC");
    // Credit and loyalty columns need the same permission as create, update and delete, but that
    // check is separate, so a caller with other create rights still cannot grant them.
    r.createPermission = r.updatePermission = r.deletePermission = QStringLiteral("manage_customers");
    // The counter may add a customer, but credit and loyalty are granted by whoever manages customers.
    r.privilegedColumns = {QStringLiteral("loyalty_points"), QStringLiteral("allow_credit"),
                           QStringLiteral("credit_limit"), QStringLiteral("credit_days")};
    r.privilegedPermission = QStringLiteral("manage_customers");
    // Inclusive ranges; for example a credit_days of 4000 is refused because it exceeds 3650.
    r.bounds = {{QStringLiteral("credit_limit"), {0, 1e9}},
                {QStringLiteral("credit_days"), {0, 3650}},
                {QStringLiteral("age"), {0, 150}},
                {QStringLiteral("loyalty_points"), {0, 1e9}}};
    // Runs on create (existing is null) and on update (existing is the stored row), normalising
    // the body in place and returning a reply only to refuse it.
    r.prepare = [](const RequestContext &ctx, QJsonObject &body,
                   const QJsonObject *existing) -> std::optional<Reply> {
        // A phone sent as anything other than a string skips the whole check; a string is stored
        // trimmed but otherwise as typed.
        if (body.value(QStringLiteral("phone")).isString()) {
            const QString phone = body.value(QStringLiteral("phone")).toString().trimmed();
            body.insert(QStringLiteral("phone"), phone);
            // A number that cannot reach the customer is no use for reminders or duplicate checks.
            QString digits = phone;
            // Digits are checked without spaces and dashes and without the country prefix: "+91
            // 98765-43210" becomes "9876543210" and "09876543210" loses its leading 0, both
            // passing; the stored value keeps its original spacing.
            digits.remove(QRegularExpression(QStringLiteral("[\\s-]")));
            if (digits.startsWith(QLatin1String("+91")))
                digits = digits.mid(3);
            else if (digits.size() == 11 && digits.startsWith(u'0'))
                digits = digits.mid(1);
            static const QRegularExpression tenDigits(QStringLiteral("^[0-9]{10}$"));
            // An empty phone passes this check.
            if (!phone.isEmpty() && !tenDigits.match(digits).hasMatch())
                return Reply::invalidField(QStringLiteral("phone"),
                                           QStringLiteral("The contact number must have 10 digits."));
        }
        // The type is lowercased and an empty one becomes "retail" before the check, so
        // "Wholesale" is stored as "wholesale" and "" is accepted.
        if (body.contains(QStringLiteral("customer_type"))) {
            const QString type = body.value(QStringLiteral("customer_type")).toString().trimmed().toLower();
            body.insert(QStringLiteral("customer_type"), type.isEmpty() ? QStringLiteral("retail") : type);
            if (!type.isEmpty() && type != u"retail" && type != u"wholesale")
                return Reply::invalidField(QStringLiteral("customer_type"),
                                           QStringLiteral("The customer type must be retail or wholesale."));
        }
        // Only a new customer with no member_since gets today's date; updates leave it alone.
        if (!existing && isBlank(body.value(QStringLiteral("member_since"))))
            body.insert(QStringLiteral("member_since"), ctx.today());
        return std::nullopt;
    };
    return r;
}

// Doctors need only a name; registration numbers must be unique.
Resource doctorResource() {
    Resource r;
    r.path = QStringLiteral("/doctors");
    r.table = QStringLiteral("doctors");
    r.label = QStringLiteral("Doctor");
    r.required = {QStringLiteral("name")};
    r.searchColumns = {QStringLiteral("t.name"), QStringLiteral("t.specialization"),
                       QStringLiteral("t.registration_no"), QStringLiteral("t.phone")};
    r.filters = {{QStringLiteral("name"), like("t.name")},
                 {QStringLiteral("specialization"), like("t.specialization")},
                 {QStringLiteral("registration_no"), like("t.registration_no")},
                 {QStringLiteral("phone"), exact("t.phone")},
                 {QStringLiteral("status"), exact("t.status")}};
    r.uniqueKeys = {{QStringLiteral("registration_no")}};
    r.orderBy = QStringLiteral("t.name, t.id");
    // The /doctors/{id} route registered in registerPeopleRoutes takes the place of the
    // single-record read.
    r.canGet = false; // the single record carries the doctor's bills, see below
    r.createPermission = QStringLiteral("manage_doctors");
    // Creating a doctor needs manage_doctors, while changing or deleting one needs
    // manage_customers.
    r.updatePermission = r.deletePermission = QStringLiteral("manage_customers");
    r.prepare = [](const RequestContext &, QJsonObject &body,
                   const QJsonObject *existing) -> std::optional<Reply> {
        // On create the status is always written, so a body without one stores "Active"; on update
        // it is touched only when sent.
        if (body.contains(QStringLiteral("status")) || !existing) {
            const QString status = body.value(QStringLiteral("status")).toString().trimmed().toLower();
            if (!status.isEmpty() && status != u"active" && status != u"inactive")
                return Reply::invalidField(QStringLiteral("status"),
                                           QStringLiteral("The status must be Active or Inactive."));
            // Matching is case-insensitive: "ACTIVE" and "active" both store "Active".
            body.insert(QStringLiteral("status"),
                        status == u"inactive" ? QStringLiteral("Inactive") : QStringLiteral("Active"));
        }
        return std::nullopt;
    };
    return r;
}

// Counts rows with this id owned by the caller's tenant or, when a flag column is named, owned by
// the shared tenant with that flag set to 1. The table and flag names are placed straight into the
// SQL, and the callers here pass literal names.
bool visibleRow(Database &db, const QString &tableName, const RequestContext &ctx, qint64 id,
                const QString &sharedFlag) {
    QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id = ? AND (tenant_id = ?").arg(tableName);
    if (!sharedFlag.isEmpty())
        sql += QStringLiteral(" OR (tenant_id = %1 AND %2 = 1)").arg(kSharedTenant).arg(sharedFlag);
    sql += u')';
    return db.scalar(sql, {id, ctx.tenantId}).toLongLong() > 0;
}

// The database pointer is captured by prepare so the chosen category or product can be looked up.
Resource discountPolicyResource(Database *db) {
    Resource r;
    r.path = QStringLiteral("/discount-policies");
    r.table = QStringLiteral("discount_policies");
    r.label = QStringLiteral("Discount policy");
    r.required = {QStringLiteral("scope_type"), QStringLiteral("discount_type")};
    r.filters = {{QStringLiteral("scope_type"), exact("t.scope_type")},
                 {QStringLiteral("product_type"), exact("t.product_type")},
                 {QStringLiteral("discount_type"), exact("t.discount_type")},
                 {QStringLiteral("category_id"), exact("t.category_id")},
                 {QStringLiteral("product_id"), exact("t.product_id")},
                 {QStringLiteral("is_active"), {QStringLiteral("t.is_active"), FilterKind::Bool}}};
    r.searchColumns = {QStringLiteral("c.name"), QStringLiteral("p.product_name"),
                       QStringLiteral("t.product_type")};
    r.orderBy = QStringLiteral("t.priority, t.id");
    // Left joins keep policies whose category or product is missing or not set; their names then
    // come back null.
    r.joins = QStringLiteral(
        "LEFT JOIN categories c ON c.id = t.category_id LEFT JOIN products p ON p.id = t.product_id");
    r.selectExtra = QStringLiteral("c.name AS category_name, p.product_name AS product_name");
    r.createPermission = r.updatePermission = r.deletePermission = QStringLiteral("manage_sales");
    r.bounds = {{QStringLiteral("discount_value"), {0, 1e9}},
                {QStringLiteral("min_discount_percent"), {0, 100}},
                {QStringLiteral("max_discount_percent"), {0, 100}}};
    // Replaces the flat joined names with nested objects: a row with category_id 7 gets category
    // {id: 7, name: ...}, and a row with no category_id gets a null category. The same holds for
    // product.
    r.decorate = [](const RequestContext &, QJsonObject &row) {
        const QJsonValue category = row.take(QStringLiteral("category_name"));
        const QJsonValue product = row.take(QStringLiteral("product_name"));
        row.insert(QStringLiteral("category"),
                   row.value(QStringLiteral("category_id")).isNull()
                       ? QJsonValue()
                       : QJsonObject{{QStringLiteral("id"), row.value(QStringLiteral("category_id"))},
                                     {QStringLiteral("name"), category}});
        row.insert(QStringLiteral("product"),
                   row.value(QStringLiteral("product_id")).isNull()
                       ? QJsonValue()
                       : QJsonObject{{QStringLiteral("id"), row.value(QStringLiteral("product_id"))},
                                     {QStringLiteral("product_name"), product}});
    };
    // Field errors are collected rather than returned at the first one, so a single reply lists
    // every problem.
    r.prepare = [db](const RequestContext &ctx, QJsonObject &body,
                     const QJsonObject *existing) -> std::optional<Reply> {
        // Reads the field from the body if sent, else from the stored row on update, so a partial
        // update is validated against the full record.
        auto current = [&](const QString &key) {
            return body.contains(key) ? body.value(key) : (existing ? existing->value(key) : QJsonValue());
        };
        FieldErrors errors;
        const QString scope = current(QStringLiteral("scope_type")).toString().trimmed().toLower();
        const QString type = current(QStringLiteral("discount_type")).toString().trimmed().toLower();
        if (!scope.isEmpty() && scope != u"product_type" && scope != u"category" && scope != u"product")
            errors.add(QStringLiteral("scope_type"),
                       QStringLiteral("The scope type must be product_type, category or product."));
        if (!type.isEmpty() && type != u"percentage" && type != u"flat")
            errors.add(QStringLiteral("discount_type"),
                       QStringLiteral("The discount type must be percentage or flat."));
        // Only non-empty values are written back, lowercased; an empty scope or type is left as
        // sent.
        if (!scope.isEmpty())
            body.insert(QStringLiteral("scope_type"), scope);
        if (!type.isEmpty())
            body.insert(QStringLiteral("discount_type"), type);
        // A blank number becomes 0 rather than being stored blank; a field not sent is left out.
        for (const QString &key : {QStringLiteral("discount_value"), QStringLiteral("min_discount_percent"),
                                   QStringLiteral("max_discount_percent")}) {
            if (body.contains(key) && isBlank(body.value(key)))
                body.insert(key, 0);
        }
        // A blank priority falls back to the column's default of 100.
        if (body.contains(QStringLiteral("priority")) && isBlank(body.value(QStringLiteral("priority"))))
            body.insert(QStringLiteral("priority"), 100);
        // Only boolean false or the string "false" turns a policy off; any other sent value stores
        // true.
        if (body.contains(QStringLiteral("is_active"))) {
            const QJsonValue active = body.value(QStringLiteral("is_active"));
            body.insert(QStringLiteral("is_active"),
                        !(active == QJsonValue(false) || active == QJsonValue(QStringLiteral("false"))));
        }
        // Only the id of the chosen scope is kept.
        const QJsonValue productType = current(QStringLiteral("product_type"));
        const QJsonValue categoryId = current(QStringLiteral("category_id"));
        const QJsonValue productId = current(QStringLiteral("product_id"));
        // All three scope fields are written on every save, so switching an existing policy from
        // category to product clears its category_id; an empty or unknown scope clears all three.
        body.insert(QStringLiteral("product_type"), scope == u"product_type" ? productType : QJsonValue());
        body.insert(QStringLiteral("category_id"), scope == u"category" ? categoryId : QJsonValue());
        body.insert(QStringLiteral("product_id"), scope == u"product" ? productId : QJsonValue());
        // The lowercased medicine type is stored even when refused, since the error reply stops
        // the save.
        if (scope == u"product_type") {
            const QString pt = productType.toString().trimmed().toLower();
            if (pt != u"generic" && pt != u"branded")
                errors.add(QStringLiteral("product_type"),
                           QStringLiteral("The medicine type must be generic or branded."));
            body.insert(QStringLiteral("product_type"), pt);
        } else if (scope == u"category") {
            // A missing, null or non-numeric id, or one that the caller's tenant cannot see and
            // that is not a shared master category, is refused.
            const auto id = fromJson(ColumnType::Int, categoryId);
            if (!id || id->isNull() ||
                !visibleRow(*db, QStringLiteral("categories"), ctx, id->toLongLong(),
                            QStringLiteral("is_master")))
                errors.add(QStringLiteral("category_id"),
                           QStringLiteral("The selected category does not exist."));
        } else if (scope == u"product") {
            // Products are visible to the caller when they belong to the caller's tenant or are
            // shared with is_global set.
            const auto id = fromJson(ColumnType::Int, productId);
            if (!id || id->isNull() ||
                !visibleRow(*db, QStringLiteral("products"), ctx, id->toLongLong(),
                            QStringLiteral("is_global")))
                errors.add(QStringLiteral("product_id"),
                           QStringLiteral("The selected product does not exist."));
        }
        // A percentage above 100 would make the item pay the customer; a floor above the ceiling
        // leaves no discount to give.
        const auto number = [&](const QString &key) {
            // A missing, null or non-numeric value counts as 0 in the checks below.
            const auto value = fromJson(ColumnType::Real, current(key));
            return value && !value->isNull() ? value->toDouble() : 0.0;
        };
        // A flat discount is limited only by the 0 to 1e9 bound.
        if (type == u"percentage" && number(QStringLiteral("discount_value")) > 100)
            errors.add(QStringLiteral("discount_value"),
                       QStringLiteral("A percentage discount may not be above 100."));
        // A maximum of 0 means no ceiling: min 10 with max 0 passes, while min 10 with max 5 is
        // refused.
        if (number(QStringLiteral("min_discount_percent")) > number(QStringLiteral("max_discount_percent")) &&
            number(QStringLiteral("max_discount_percent")) > 0)
            errors.add(QStringLiteral("min_discount_percent"),
                       QStringLiteral("The minimum discount may not be above the maximum."));
        if (!errors.isEmpty())
            return errors.reply();
        return std::nullopt;
    };
    return r;
}

// Returns every active policy the caller can see, unpaged, in priority order; both the /active
// route and the counter's policy route use it. A failed query gives a server error.
Reply activePolicies(const ResourceStore &store, RequestContext &ctx) {
    Where where = store.visibility(ctx);
    where.add(QStringLiteral("t.is_active = 1"));
    ListOptions all;
    all.paged = false;
    const auto rows = store.rows(ctx, where, all, QStringLiteral("t.priority, t.id"));
    return rows ? Reply::ok(*rows) : Reply::serverError();
}

// The counter's lists page with `limit` instead of `per_page`.
Reply counterList(const ResourceStore &store, RequestContext &ctx) {
    // Paging is read from the limit query key; search, filters and ordering come from the resource
    // as on its main list.
    const ListOptions options = listOptions(ctx, true, QStringLiteral("limit"));
    Where where = store.visibility(ctx);
    store.applyListOptions(ctx, options, where);
    const auto page = store.page(ctx, where, options);
    return page ? Reply::ok(*page) : Reply::serverError();
}

// Checks the counter's own required fields before the resource's create; for example a counter
// customer with a phone but no name is refused here, though the main route would accept it.
Reply counterCreate(const ResourceStore &store, RequestContext &ctx, const QStringList &required) {
    FieldErrors errors;
    for (const QString &field : required) {
        if (isBlank(ctx.body.value(field)))
            errors.add(field, QStringLiteral("The %1 field is required.").arg(fieldLabel(field)));
    }
    if (!errors.isEmpty())
        return errors.reply();
    return store.create(ctx);
}

// A failed lookup gives a server error and an empty record gives not found, so the two cases stay
// distinct.
Reply doctorWithBills(Backend &backend, const ResourceStore &store, RequestContext &ctx) {
    const auto doctor = store.find(ctx, ctx.idParam());
    if (!doctor)
        return Reply::serverError();
    if (doctor->isEmpty())
        return Reply::notFound(QStringLiteral("Doctor"));
    // The doctor's bills are scoped to the caller's tenant and company, newest first, and returned
    // in full without paging, each row shaped by the pos_sales specification.
    auto query = backend.db().exec(
        QStringLiteral("SELECT id, invoice_no, invoice_date, customer_name, total_items, "
                       "net_amount, payment_status, invoice_status FROM pos_sales WHERE "
                       "tenant_id = ? AND company_id = ? AND doctor_id = ? ORDER BY id DESC"),
        {ctx.tenantId, ctx.companyId, ctx.idParam()});
    if (!query)
        return Reply::serverError();
    QJsonArray invoices;
    while (query->next())
        invoices.append(backend.db().rowToJson(*query, &table(u"pos_sales")));
    QJsonObject record = *doctor;
    record.insert(QStringLiteral("invoices"), invoices);
    return Reply::ok(record);
}

// New customers are those whose member_since is on or after the date 30 days back, compared as ISO
// date text; COALESCE keeps every sum at 0 when the company has no customers.
Reply customerStats(Backend &backend, RequestContext &ctx) {
    auto query = backend.db().exec(
        QStringLiteral("SELECT COUNT(*), COALESCE(SUM(status = 1), 0), "
                       "COALESCE(SUM(member_since >= ?), 0), COALESCE(SUM(loyalty_points), 0) "
                       "FROM customers WHERE tenant_id = ? AND company_id = ?"),
        {ctx.now.date().addDays(-30).toString(Qt::ISODate), ctx.tenantId, ctx.companyId});
    if (!query || !query->next())
        return Reply::serverError();
    return Reply::ok(QJsonObject{{QStringLiteral("total_customers"), query->value(0).toLongLong()},
                                 {QStringLiteral("active_customers"), query->value(1).toLongLong()},
                                 {QStringLiteral("new_customers"), query->value(2).toLongLong()},
                                 {QStringLiteral("total_loyalty_points"), query->value(3).toLongLong()}});
}

// New joining compares created_at with a date 30 days back; available doctors are active ones
// whose specialization is not General Physician.
Reply doctorStats(Backend &backend, RequestContext &ctx) {
    auto query = backend.db().exec(
        QStringLiteral(
            "SELECT COUNT(*), COALESCE(SUM(status = 'Active'), 0), COALESCE(SUM(created_at >= ?), 0), "
            "COALESCE(SUM(status = 'Active' AND specialization <> 'General Physician'), 0) "
            "FROM doctors WHERE tenant_id = ? AND company_id = ?"),
        {ctx.now.date().addDays(-30).toString(Qt::ISODate), ctx.tenantId, ctx.companyId});
    if (!query || !query->next())
        return Reply::serverError();
    return Reply::ok(QJsonObject{{QStringLiteral("total_doctors"), query->value(0).toLongLong()},
                                 {QStringLiteral("active_doctors"), query->value(1).toLongLong()},
                                 {QStringLiteral("new_joining"), query->value(2).toLongLong()},
                                 {QStringLiteral("available_doctors"), query->value(3).toLongLong()}});
}

} // namespace

// What a customer may redeem on a bill, from the company's loyalty settings.
static Reply loyaltySummary(Backend &backend, RequestContext &ctx) {
    // The customer must belong to the caller's tenant and company, or the reply is not found.
    Database &db = backend.db();
    auto customer =
        db.exec(QStringLiteral("SELECT loyalty_points FROM customers WHERE id = ? AND tenant_id = ? AND "
                               "company_id = ?"),
                {ctx.idParam(), ctx.tenantId, ctx.companyId});
    if (!customer)
        return Reply::serverError();
    if (!customer->next())
        return Reply::notFound(QStringLiteral("Customer"));
    // A negative point balance is reported as 0.
    const qint64 balance = std::max<qint64>(0, customer->value(0).toLongLong());
    // Each query is released before the next one runs.
    customer.reset();

    auto settings =
        db.exec(QStringLiteral("SELECT * FROM loyalty_settings WHERE tenant_id = ? AND company_id = ?"),
                {ctx.tenantId, ctx.companyId});
    if (!settings)
        return Reply::serverError();
    QJsonObject s;
    if (settings->next())
        s = db.rowToJson(*settings, &table(u"loyalty_settings"));
    settings.reset();
    // With no settings row the programme is inactive, so nothing is redeemable.
    const bool active = s.isEmpty() ? false : s.value(QStringLiteral("is_active")).toBool();
    // A missing point value counts as 1, and any value is raised to at least 0.01 so the division
    // below never divides by zero.
    const double pointsValue = std::max(0.01, s.value(QStringLiteral("points_value")).toDouble(1));
    const qint64 minPoints = s.value(QStringLiteral("min_redemption_points")).toInteger(0);
    const bool asDiscount = s.value(QStringLiteral("allow_redemption_as_discount")).toBool(true);
    const double bill = ctx.queryValue(QStringLiteral("bill_amount")).toDouble();

    // Worked example: balance 500, minimum 100, per-bill limit 300 gives 300; a bill of 1000 with
    // a 10 percent loyalty share caps the discount at 100, which at 1 per point is 100 points, so
    // 100 points worth 100.00 are redeemable.
    qint64 redeemable = (active && asDiscount && balance >= minPoints) ? balance : 0;
    const QJsonValue perBill = s.value(QStringLiteral("max_redemption_per_bill"));
    // Only a numeric positive per-bill limit applies; null or 0 means no limit.
    if (perBill.isDouble() && perBill.toInteger() > 0)
        redeemable = std::min<qint64>(redeemable, perBill.toInteger());
    // Without a positive bill_amount no bill cap applies; without a positive loyalty share the cap
    // is the whole bill.
    if (bill > 0) {
        double cap = bill;
        const QJsonValue share = s.value(QStringLiteral("max_discount_percent_from_loyalty"));
        if (share.isDouble() && share.toDouble() > 0)
            cap = bill * share.toDouble() / 100.0;
        redeemable = std::min<qint64>(redeemable, static_cast<qint64>(std::floor(cap / pointsValue)));
    }
    // Keeps the result from going negative.
    redeemable = std::max<qint64>(0, redeemable);
    return Reply::ok(
        QJsonObject{{QStringLiteral("customer_id"), ctx.idParam()},
                    {QStringLiteral("is_active"), active},
                    {QStringLiteral("balance"), balance},
                    {QStringLiteral("points_value"), pointsValue},
                    {QStringLiteral("min_redemption_points"), minPoints},
                    {QStringLiteral("allow_redemption_as_discount"), asDiscount},
                    {QStringLiteral("max_redeemable_points"), redeemable},
                    {QStringLiteral("max_discount_amount"), core::r2(double(redeemable) * pointsValue)}});
}

// Registers the three resources with their extra routes; only the two counter create routes carry
// the use_pos permission, while the counter lists, stats, loyalty summary and policy lists add
// none of their own.
void registerPeopleRoutes(Backend &backend) {
    Backend *b = &backend;
    Router &r = backend.router();
    const QString usePos = QStringLiteral("use_pos");

    auto customers = registerResource(backend, customerResource());
    r.add(Method::Get, QStringLiteral("/customers/stats"),
          [b](RequestContext &ctx) { return customerStats(*b, ctx); });
    r.add(Method::Get, QStringLiteral("/pos/customers"),
          [customers](RequestContext &ctx) { return counterList(*customers, ctx); });
    // The counter adds customers with use_pos instead of manage_customers, but still needs both a
    // name and a phone.
    r.add(
        Method::Post, QStringLiteral("/pos/customers"),
        [customers](RequestContext &ctx) {
            return counterCreate(*customers, ctx, {QStringLiteral("name"), QStringLiteral("phone")});
        },
        usePos);
    r.add(Method::Get, QStringLiteral("/pos/customers/{id}/loyalty-summary"),
          [b](RequestContext &ctx) { return loyaltySummary(*b, ctx); });

    auto doctors = registerResource(backend, doctorResource());
    r.add(Method::Get, QStringLiteral("/doctors/stats"),
          [b](RequestContext &ctx) { return doctorStats(*b, ctx); });
    // Replaces the single-record read disabled in doctorResource with the doctor plus their bills.
    r.add(Method::Get, QStringLiteral("/doctors/{id}"),
          [b, doctors](RequestContext &ctx) { return doctorWithBills(*b, *doctors, ctx); });
    r.add(Method::Get, QStringLiteral("/pos/doctors"),
          [doctors](RequestContext &ctx) { return counterList(*doctors, ctx); });
    r.add(
        Method::Post, QStringLiteral("/pos/doctors"),
        [doctors](RequestContext &ctx) { return counterCreate(*doctors, ctx, {QStringLiteral("name")}); },
        usePos);

    // The policies resource gets the backend's database for the scope lookups in its prepare.
    auto policies = registerResource(backend, discountPolicyResource(&backend.db()));
    r.add(Method::Get, QStringLiteral("/discount-policies/active"),
          [policies](RequestContext &ctx) { return activePolicies(*policies, ctx); });
    r.add(Method::Get, QStringLiteral("/pos/discount-policies"),
          [policies](RequestContext &ctx) { return activePolicies(*policies, ctx); });
}

} // namespace velmo::demo
