// Stock: batches with their prices, pack and expiry.
#include "areas.h"
#include "backend.h"
#include "schema.h"
#include "seed.h"

namespace velmo::demo {

// Builds the stock area from a single batches table, its indexes and the route registrar that
// serves it.
Area stockArea() {
    using namespace columns;
    QList<TableSpec> tables;
    // Column defaults apply to rows inserted without those values: quantities and prices start at
    // 0, pack_size at 1, reorder_level at 10 and status at active.
    tables << TableSpec{
        QStringLiteral("stock_batches"),
        {integer("product_id"),
         integer("branch_id"),
         text("batch_no"),
         text("expiry_date"),
         text("manufacture_date"),
         real("received_quantity", 0),
         real("free_quantity", 0),
         real("opening_quantity", 0),
         real("current_quantity", 0),
         text("pack_type"),
         real("pack_size", 1),
         text("base_unit"),
         text("purchased_unit"),
         text("stock_unit"),
         real("purchase_price_per_unit", 0),
         real("landed_cost", 0),
         real("ptr_per_unit", 0),
         real("mrp_per_unit", 0),
         real("selling_price_per_unit", 0),
         real("max_discount_percent", 0),
         real("gst_percent", 0),
         text("hsn_code"),
         text("rack_number"),
         text("barcode"),
         text("supplier_name"),
         text("supplier_invoice_number"),
         text("invoice_number"),
         text("invoice_date"),
         real("reorder_level", 10),
         text("status", QStringLiteral("active"))},
        {QStringLiteral(
             "CREATE INDEX IF NOT EXISTS stock_batches_expiry ON stock_batches(tenant_id, company_id, "
             "expiry_date)"),
         // The counter only ever looks at batches with stock, earliest expiry first.
         QStringLiteral(
             "CREATE INDEX IF NOT EXISTS stock_batches_sellable ON stock_batches(tenant_id, company_id, "
             "expiry_date) WHERE current_quantity > 0"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS stock_batches_product ON stock_batches(product_id)"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS stock_batches_barcode ON stock_batches(barcode)")}};

    // Routes come from registerStockRoutes, which exposes the batches read-only plus the inventory
    // and counter endpoints; the last member is left null.
    return Area{QStringLiteral("stock"), tables, registerStockRoutes, nullptr};
}

} // namespace velmo::demo
