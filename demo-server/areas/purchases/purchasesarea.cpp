// Purchases: the shop's suppliers, the bills they send (each line brought into stock as a batch) and
// the payments made against those bills.
#include "areas.h"
#include "backend.h"
#include "schema.h"
#include "seeder.h"

namespace velmo::demo {

// Declares the purchase tables as column lists with defaults and the indexes to create, and
// returns them with the area's route and seed functions. The purchase_invoices index on tenant and
// request_key serves the idempotency lookup made before a bill is created.
Area purchasesArea() {
    using namespace columns;
    QList<TableSpec> tables;
    // Suppliers start with status Active and is_master false. One index serves listing by tenant
    // and company, the other finding a supplier by phone within a company.
    tables << TableSpec{
        QStringLiteral("suppliers"),
        {text("name"), text("email"), text("phone"), text("whatsapp_number"), text("gst"), text("address"),
         text("status", QStringLiteral("Active")), text("payment_terms"), text("license_number"),
         text("license_expiry"), boolean("is_master", false)},
        {QStringLiteral("CREATE INDEX IF NOT EXISTS suppliers_company ON suppliers(tenant_id, "
                        "company_id)"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS suppliers_phone ON suppliers(company_id, "
                        "phone)")}};

    // A supplier's bill. What was paid on it is not stored here: it is the sum of its payments.
    tables << TableSpec{
        QStringLiteral("purchase_invoices"),
        {integer("supplier_id"),
         text("invoice_number"),
         text("supplier_invoice_number"),
         text("invoice_date"),
         text("purchase_date"),
         text("due_date"),
         text("invoice_status", QStringLiteral("approved")),
         text("tax_type", QStringLiteral("inclusive")),
         text("supplier_name"),
         text("supplier_gst"),
         text("supplier_address"),
         text("supplier_contact"),
         text("delivered_by"),
         text("notes"),
         integer("created_by"),
         text("created_by_name"),
         integer("purchase_order_id"),
         real("total_amount", 0),
         real("discount", 0),
         real("taxable_amount", 0),
         real("cgst_amount", 0),
         real("sgst_amount", 0),
         real("igst_amount", 0),
         real("round_off", 0),
         real("net_amount", 0),
         integer("total_items", 0),
         real("total_quantity", 0),
         real("total_units", 0),
         text("payment_type", QStringLiteral("cash")),
         text("request_key"),
         boolean("is_active", true)},
        {QStringLiteral(
             "CREATE INDEX IF NOT EXISTS purchase_invoices_supplier ON purchase_invoices(tenant_id, "
             "company_id, supplier_id)"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS purchase_invoices_key ON purchase_invoices(tenant_id, "
                        "request_key)")}};

    // One row per bill line. stock_batch_id is filled only for approved bills, expiry_date holds a
    // yyyy-MM month, and the index on purchase_invoice_id serves reading a bill's lines.
    tables << TableSpec{QStringLiteral("purchase_invoice_items"),
                        {integer("purchase_invoice_id"),
                         integer("product_id"),
                         integer("stock_batch_id"),
                         text("product_name"),
                         text("generic_name"),
                         text("brand_name"),
                         text("manufacturer"),
                         text("hsn_code"),
                         real("gst_percent", 0),
                         real("pack_size", 1),
                         text("pack_type"),
                         text("base_unit"),
                         text("batch_no"),
                         text("expiry_date"),
                         text("selected_unit"),
                         text("purchased_unit"),
                         real("quantity", 0),
                         real("free_quantity", 0),
                         real("total_units", 0),
                         real("purchase_price_per_unit", 0),
                         real("mrp_per_unit", 0),
                         real("selling_price_per_unit", 0),
                         real("ptr_per_unit", 0),
                         real("landed_cost", 0),
                         real("purchase_discount_percent", 0),
                         real("discount_amount", 0),
                         real("taxable_amount", 0),
                         real("cgst_amount", 0),
                         real("sgst_amount", 0),
                         real("igst_amount", 0),
                         real("subtotal", 0),
                         real("net_amount", 0),
                         text("rack_number")},
                        {QStringLiteral("CREATE INDEX IF NOT EXISTS purchase_invoice_items_invoice ON "
                                        "purchase_invoice_items(purchase_invoice_id)")}};

    // One row per bill a payment settles; a payment over several bills shares its request key.
    tables << TableSpec{QStringLiteral("supplier_payments"),
                        {integer("supplier_id"), integer("purchase_invoice_id"), real("amount", 0),
                         text("payment_method", QStringLiteral("cash")), text("payment_date"),
                         text("reference_no"), text("notes"), text("request_key")},
                        {QStringLiteral("CREATE INDEX IF NOT EXISTS supplier_payments_supplier ON "
                                        "supplier_payments(tenant_id, company_id, supplier_id)"),
                         QStringLiteral("CREATE INDEX IF NOT EXISTS supplier_payments_invoice ON "
                                        "supplier_payments(purchase_invoice_id)"),
                         QStringLiteral("CREATE INDEX IF NOT EXISTS supplier_payments_key ON "
                                        "supplier_payments(tenant_id, request_key)")}};

    // The supplier_payments indexes cover finding payments by supplier, by bill and by request key
    // within a tenant. The last of these lets the rows of one payment over several bills be found
    // together.
    return Area{QStringLiteral("purchases"), tables, registerPurchasesRoutes, seedPurchases};
}

} // namespace velmo::demo
