// Customers' accounts: the receipts they pay in and how each is shared over their open bills. What a
// customer owes is never kept apart from these: it is worked out from the bills and the receipts.
#include "areas.h"
#include "backend.h"
#include "schema.h"
#include "seeder.h"

namespace velmo::demo {

Area customersArea() {
    using namespace columns;
    QList<TableSpec> tables;
    tables << TableSpec{
        QStringLiteral("customer_receipts"),
        {integer("customer_id"), text("receipt_number"), text("receipt_date"), real("amount", 0),
         integer("amount_paise", 0), text("transaction_type", QStringLiteral("payment")),
         text("receipt_type", QStringLiteral("cash")), json("payment_metadata"), text("notes"),
         text("status", QStringLiteral("cleared")), text("allocation_mode", QStringLiteral("fifo")),
         text("idempotency_key"), integer("created_by"), text("created_by_name")},
        {QStringLiteral("CREATE INDEX IF NOT EXISTS customer_receipts_customer ON "
                        "customer_receipts(tenant_id, company_id, customer_id)"),
         // A receipt sent again after a lost answer carries the same key and finds the first one.
         QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS customer_receipts_key ON "
                        "customer_receipts(company_id, idempotency_key) WHERE idempotency_key IS NOT NULL")}};
    tables << TableSpec{QStringLiteral("receipt_allocations"),
                        {integer("receipt_id"), integer("sale_id"), real("amount", 0)},
                        {QStringLiteral("CREATE INDEX IF NOT EXISTS receipt_allocations_receipt ON "
                                        "receipt_allocations(receipt_id)"),
                         QStringLiteral("CREATE INDEX IF NOT EXISTS receipt_allocations_sale ON "
                                        "receipt_allocations(sale_id)")}};
    return Area{QStringLiteral("customers"), tables, registerCustomerAccountRoutes, seedCustomerReceipts};
}

} // namespace velmo::demo
