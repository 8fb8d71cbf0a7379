// The sales area: returns against saved bills, the administrator PIN of each company and the record of
// deactivated bills. The bills themselves are the counter's (areas/pos).
#include "areas.h"
#include "backend.h"
#include "schema.h"
#include "seeder.h"

namespace velmo::demo {

// Builds the sales area from four table specs, each a name, its columns and its index statements,
// then hands them over together with the route registrar and the seeding function.
Area salesDocsArea() {
    using namespace columns;
    QList<TableSpec> tables;
    // Return headers: one row per return against a bill, with its status, its refund split into
    // taxable, IGST, CGST and SGST parts, and who created it. The index on sales_invoice_id serves
    // the joins and lookups that go from a bill to its returns.
    tables << TableSpec{
        QStringLiteral("sales_returns"),
        {text("return_number"), integer("sales_invoice_id"), integer("customer_id"), text("customer_name"),
         text("phone"), text("address"), text("return_date"), text("reason"), text("status"), real("total"),
         real("taxable_amount"), real("igst_amount"), real("cgst_amount"), real("sgst_amount"),
         real("net_amount"), integer("created_by"), text("created_by_name")},
        {QStringLiteral("CREATE INDEX IF NOT EXISTS sales_returns_sale ON sales_returns(sales_invoice_id)")}};

    // Return lines: each points at its return and at the bill line it takes back. It copies that
    // line's product, batch, pack and cost fields so the return reads on its own. The two indexes
    // match the lookups by return_id and by sales_invoice_item_id.
    tables << TableSpec{
        QStringLiteral("sales_return_items"),
        {integer("return_id"),
         integer("sales_invoice_item_id"),
         integer("stock_batch_id"),
         integer("product_id"),
         text("product_name"),
         text("brand_name"),
         text("manufacturer"),
         text("hsn_code"),
         text("batch_no"),
         text("expiry_date"),
         real("gst_percent"),
         real("pack_size"),
         text("pack_type"),
         text("base_unit"),
         text("sold_unit"),
         real("quantity"),
         real("total_base_units"),
         real("mrp_per_unit"),
         real("purchase_price_per_unit"),
         real("landed_cost"),
         real("taxable_amount"),
         real("igst_amount"),
         real("cgst_amount"),
         real("sgst_amount"),
         real("total")},
        {QStringLiteral(
             "CREATE INDEX IF NOT EXISTS sales_return_items_return ON sales_return_items(return_id)"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS sales_return_items_item ON "
                        "sales_return_items(sales_invoice_item_id)")}};

    // One PIN hash per company (Argon2id, like the passwords).
    tables << TableSpec{QStringLiteral("pos_admin_pins"),
                        {text("pin_hash")},
                        {QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS pos_admin_pins_company ON "
                                        "pos_admin_pins(tenant_id, company_id)")}};

    // Deactivations; creations and updates are read from the bills themselves.
    tables << TableSpec{QStringLiteral("sales_audit"),
                        {integer("sale_id"), text("invoice_no"), text("user_name"), text("action"),
                         text("invoice_status"), text("old_values"), text("new_values")},
                        {}};

    // The area name, its tables, the function that adds its routes and seedSalesReturns as the
    // seeder; reportsArea, by contrast, passes no tables and nullptr in the last place.
    return Area{QStringLiteral("salesdocs"), tables, registerSalesDocsRoutes, seedSalesReturns};
}

} // namespace velmo::demo
