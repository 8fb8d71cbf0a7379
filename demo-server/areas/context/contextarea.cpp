// The organisation: tenants, companies with their branches, and counters.
#include "areas.h"
#include "backend.h"
#include "schema.h"
#include "seeder.h"

namespace velmo::demo {

// Builds the context area from three table specs (tenants, companies, counters), the route
// registrar in contextroutes.cpp and the seed step in contextseed.cpp. None of the three column
// lists names tenant_id or company_id, yet the indexes below and the seed's inserts use them.
Area contextArea() {
    using namespace columns;
    QList<TableSpec> tables;
    tables << TableSpec{
        QStringLiteral("tenants"), {text("name"), text("status", QStringLiteral("active"))}, {}};

    // A row here is either a top-level company (parent_id NULL) or a branch whose parent_id is its
    // company's id. The /companies and /branches routes split the table on exactly that test.
    tables << TableSpec{
        QStringLiteral("companies"),
        {integer("parent_id"),
         text("name"),
         text("legal_name"),
         text("type", QStringLiteral("branch")),
         text("operation_mode", QStringLiteral("retail")),
         text("status", QStringLiteral("active")),
         text("location"),
         text("address"),
         text("city"),
         text("state"),
         text("state_code"),
         text("pincode"),
         text("tax_id"),
         boolean("tax_enabled", false),
         text("pan_number"),
         text("registration_number"),
         text("owner_name"),
         text("email"),
         text("phone"),
         text("contact_number"),
         text("landline_number"),
         text("whatsapp_number"),
         text("website"),
         text("country_code"),
         text("currency"),
         text("timezone"),
         text("preferred_language"),
         text("billing_prefix", QStringLiteral("INV")),
         integer("zone_id"),
         text("zone_name"),
         json("metadata"),
         text("default_print_format"),
         text("print_template_variant"),
         text("print_primary_color"),
         text("footer_note"),
         boolean("print_header", true),
         boolean("print_logo", false),
         text("logo_url")},
        {QStringLiteral("CREATE INDEX IF NOT EXISTS companies_tenant ON companies(tenant_id, parent_id)")}};

    // branch_id points at a companies row. When it is NULL, the counter belongs to the company as
    // a whole and appears under each of its branches.
    tables << TableSpec{
        QStringLiteral("counters"),
        {integer("branch_id"), integer("warehouse_id"), integer("stock_from_id"), text("counter_code"),
         text("name"), text("device_uid"), text("device_name"), text("ip_address"), text("location_note"),
         boolean("is_active", true), boolean("is_locked", false), text("default_print_format")},
        {QStringLiteral("CREATE INDEX IF NOT EXISTS counters_company ON counters(tenant_id, company_id)")}};

    // Bundles the area's name, tables, route registrar and seeder in that order.
    return Area{QStringLiteral("context"), tables, registerContextRoutes, seedOrganisation};
}

} // namespace velmo::demo
