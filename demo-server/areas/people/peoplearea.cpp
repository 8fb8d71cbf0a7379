// Customers, doctors, discount policies and loyalty.
#include "areas.h"
#include "backend.h"
#include "schema.h"
#include "seeder.h"

namespace velmo::demo {

// Collects the five table specifications of this area and returns them with the route registration
// and customer seeding functions, so the schema, the routes and the demo data for customers,
// doctors, discount policies and loyalty travel as one Area.
Area peopleArea() {
    using namespace columns;
    QList<TableSpec> tables;
    // The visit, order, prescription and unpaid-invoice counters and the due, outstanding and
    // lifetime amounts all start at zero and are listed as read-only by the customers route, so
    // clients cannot write them. The second index matches the exact phone filter and the unique
    // phone key used by that route.
    tables << TableSpec{
        QStringLiteral("customers"),
        {text("name"),
         text("phone"),
         text("email"),
         text("address"),
         text("tax_id"),
         text("customer_type", QStringLiteral("retail")),
         text("drug_license_number"),
         text("fssai_number"),
         text("pan_number"),
         boolean("allow_credit", false),
         real("credit_limit", 0),
         integer("credit_days", 0),
         boolean("status", true),
         text("member_since"),
         integer("age"),
         integer("loyalty_points", 0),
         integer("number_of_visits", 0),
         integer("number_of_orders", 0),
         integer("number_of_prescriptions", 0),
         integer("number_of_unpaid_invoices", 0),
         real("due_amount", 0),
         real("outstanding_balance", 0),
         real("total_lifetime_spend", 0),
         text("membership_id")},
        {QStringLiteral("CREATE INDEX IF NOT EXISTS customers_company ON customers(tenant_id, company_id)"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS customers_phone ON customers(company_id, phone)")}};

    // Status is free text defaulting to "Active"; the doctors route rewrites any sent status to
    // exactly "Active" or "Inactive", and the doctor stats query counts the literal 'Active'.
    tables << TableSpec{
        QStringLiteral("doctors"),
        {text("name"), text("registration_no"), text("specialization"), text("qualification"), text("phone"),
         text("email"), real("commission_percentage", 0), text("address"),
         text("status", QStringLiteral("Active"))},
        {QStringLiteral("CREATE INDEX IF NOT EXISTS doctors_company ON doctors(tenant_id, company_id)")}};

    // Priority defaults to 100, the same value the route substitutes when priority is sent blank;
    // active policies are listed by priority, then id, so lower numbers come first.
    tables << TableSpec{QStringLiteral("discount_policies"),
                        {text("scope_type"), text("product_type"), integer("category_id"),
                         integer("product_id"), text("discount_type", QStringLiteral("percentage")),
                         real("discount_value", 0), real("min_discount_percent", 0),
                         real("max_discount_percent", 0), boolean("is_active", true),
                         integer("priority", 100)},
                        {}};

    // The per-bill point limit and the loyalty share of a bill have no default and stay null; the
    // loyalty summary treats null or non-positive values as no limit.
    tables << TableSpec{QStringLiteral("loyalty_settings"),
                        {boolean("is_active", true), real("min_purchase_amount", 100),
                         real("amount_per_point", 100), real("points_value", 1),
                         integer("min_redemption_points", 100), boolean("allow_redemption_as_discount", true),
                         boolean("allow_redemption_for_product", false), integer("max_redemption_per_bill"),
                         real("max_discount_percent_from_loyalty")},
                        {}};

    tables << TableSpec{
        QStringLiteral("loyalty_transactions"),
        {integer("customer_id"), integer("sale_id"), text("type"), integer("points"), text("description")},
        {QStringLiteral("CREATE INDEX IF NOT EXISTS loyalty_tx_customer ON "
                        "loyalty_transactions(customer_id)")}};

    return Area{QStringLiteral("people"), tables, registerPeopleRoutes, seedCustomers};
}

} // namespace velmo::demo
