// The counter: sessions, cash shifts, bills with their lines and invoice numbers.
#include "areas.h"
#include "backend.h"
#include "schema.h"
#include "seeder.h"

namespace velmo::demo {

namespace {
// The counter's own routes, then its bills.
void registerPosAndSalesRoutes(Backend &backend) {
    // Both registrars add routes to the same backend; posroutes registers sessions, shifts, bulk
    // sync and the pending prescription count.
    registerPosRoutes(backend);
    registerSalesRoutes(backend);
}
} // namespace

// Describes the POS area as five table specs, the route registrar and the seeding function. Each
// column helper takes a name and, where given, a default value.
Area posArea() {
    using namespace columns;
    QList<TableSpec> tables;
    // Counter sessions. startSession in posroutes writes the counter id into both counter_id and
    // terminal_id and starts items as an empty JSON array; sessionRecord replaces any non-array
    // items with [] when reading.
    tables << TableSpec{QStringLiteral("pos_sessions"),
                        {integer("counter_id"), integer("terminal_id"), integer("branch_id"),
                         integer("user_id"), integer("employee_id"), text("status", QStringLiteral("open")),
                         text("opened_at"), text("closed_at"), json("items")},
                        {}};

    // Cash shifts. opening_cash defaults to 0, while closing_cash, system_balance, difference and
    // approved_by start empty and are filled by the shift resource's prepare when the drawer is
    // counted or the cash approved. status takes active, closed or paused; cash_status takes open,
    // closed or approved.
    tables << TableSpec{QStringLiteral("pos_shifts"),
                        {integer("counter_id"), integer("employee_id"), integer("user_id"),
                         text("shift_code"), text("session_date"), text("start_time"), text("end_time"),
                         real("opening_cash", 0), real("closing_cash"), integer("approved_by"),
                         real("system_balance"), real("difference"), text("status", QStringLiteral("active")),
                         text("cash_status", QStringLiteral("open")), text("remarks")},
                        {}};

    // One row per bill. shift_session_id ties it to pos_shifts, and systemBalance sums net_amount
    // over the shift's bills that are completed and paid in cash. Bills default to a pending GST
    // invoice with inclusive tax, bought in the shop by a walk-in customer.
    tables << TableSpec{
        QStringLiteral("pos_sales"),
        {text("invoice_no"),
         text("temp_invoice_no"),
         text("token_number"),
         text("invoice_type", QStringLiteral("gst")),
         text("invoice_date"),
         integer("branch_id"),
         integer("terminal_id"),
         integer("counter_id"),
         integer("shift_session_id"),
         integer("employee_id"),
         integer("customer_id"),
         integer("doctor_id"),
         text("order_channel", QStringLiteral("in_shop")),
         text("delivery_type", QStringLiteral("instore_pickup")),
         text("invoice_status", QStringLiteral("pending")),
         text("order_status", QStringLiteral("pending")),
         text("customer_type", QStringLiteral("walk_in")),
         text("customer_name"),
         text("customer_email"),
         text("customer_phone"),
         text("customer_address"),
         text("customer_gst"),
         text("doctor_name"),
         text("doctor_specialization"),
         text("doctor_address"),
         integer("created_by"),
         integer("updated_by"),
         text("created_by_name"),
         text("updated_by_name"),
         text("cashier_name"),
         boolean("prescription_attached", false),
         text("prescription_file_path"),
         text("prescription_date"),
         text("prescription_number"),
         integer("total_items", 0),
         text("tax_type", QStringLiteral("inclusive")),
         real("subtotal", 0),
         real("discount", 0),
         text("discount_method"),
         real("round_off", 0),
         real("cgst_amount", 0),
         real("sgst_amount", 0),
         real("igst_amount", 0),
         real("taxable_amount", 0),
         integer("loyalty_points_redeemed", 0),
         real("loyalty_discount", 0),
         integer("loyalty_points_earned", 0),
         real("net_amount", 0),
         text("payment_mode"),
         text("payment_status", QStringLiteral("pending")),
         text("payment_reference"),
         real("amount_paid", 0),
         real("amount_due", 0),
         integer("clinic_prescription_id"),
         boolean("stock_applied", false)},
        // An offline bill's temporary number is the counter's own: unique per company and counter.
        {QStringLiteral(
             "CREATE UNIQUE INDEX IF NOT EXISTS pos_sales_temp_counter ON pos_sales(tenant_id, "
             "company_id, COALESCE(counter_id, 0), temp_invoice_no) WHERE temp_invoice_no IS NOT NULL"),
         QStringLiteral(
             "CREATE UNIQUE INDEX IF NOT EXISTS pos_sales_invoice ON pos_sales(company_id, invoice_no)"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS pos_sales_company ON pos_sales(tenant_id, company_id, "
                        "invoice_status)")}};

    // Bill lines, linked to pos_sales by sale_id and indexed on it so that one bill's lines can be
    // read together. Each line copies the product and batch details, prices, tax split and profit
    // at the moment of sale, and drug_schedule defaults to "NONE".
    tables << TableSpec{
        QStringLiteral("pos_sale_items"),
        {integer("sale_id"),
         integer("stock_batch_id"),
         integer("product_id"),
         text("product_type", QStringLiteral("medicine")),
         text("product_name"),
         text("generic_name"),
         text("brand_name"),
         text("manufacturer"),
         text("hsn_code"),
         real("gst_percent", 0),
         text("supplier_name"),
         real("pack_size", 0),
         text("purchased_unit"),
         text("pack_type"),
         text("base_unit"),
         text("expiry_date"),
         text("batch_no"),
         real("purchase_price_per_unit", 0),
         real("mrp_per_unit", 0),
         real("ptr_per_unit", 0),
         real("landed_cost", 0),
         real("sale_price", 0),
         real("unit_price", 0),     // the rate per sold unit before the line discount
         real("normalized_mrp", 0), // the MRP per sold unit
         text("sold_unit"),
         text("selected_unit"),
         real("quantity", 0),
         real("total_units", 0),
         real("total_base_units", 0),
         real("discount_percent", 0),
         real("discount_amount", 0),
         real("final_price", 0),
         real("profit_per_unit", 0),
         real("total_profit", 0),
         real("gst_rate", 0),
         real("gst_amount", 0),
         real("taxable_amount", 0),
         real("cgst_amount", 0),
         real("sgst_amount", 0),
         real("igst_amount", 0),
         real("subtotal", 0),
         real("total", 0),
         boolean("is_prescription_item", false),
         integer("clinic_prescription_item_id"),
         integer("duration_days"),
         text("drug_schedule", QStringLiteral("NONE"))},
        {QStringLiteral("CREATE INDEX IF NOT EXISTS pos_sale_items_sale ON pos_sale_items(sale_id)")}};

    // One row per company, enforced by the unique index, holding an invoice prefix and a
    // next_number that starts at 1.
    tables << TableSpec{QStringLiteral("invoice_sequences"),
                        {text("prefix"), integer("next_number", 1)},
                        {QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS invoice_sequences_company ON "
                                        "invoice_sequences(company_id)")}};

    // The area is named "pos", and seedCounterBills runs as its seeder.
    return Area{QStringLiteral("pos"), tables, registerPosAndSalesRoutes, seedCounterBills};
}

} // namespace velmo::demo
