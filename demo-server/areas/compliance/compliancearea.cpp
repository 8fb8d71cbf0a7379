// The drug registers the law asks a pharmacy to keep: each sale of a Schedule H, H1 or X drug with
// its patient, prescriber and pharmacist.
#include "areas.h"
#include "backend.h"
#include "schema.h"

namespace velmo::demo {

Area complianceArea() {
    using namespace columns;
    QList<TableSpec> tables;
    tables << TableSpec{
        QStringLiteral("schedule_registers"),
        {integer("sale_id"), text("bill_no"), text("entry_date"), integer("stock_batch_id"),
         integer("product_id"), text("drug_name"), text("batch_no"), text("drug_schedule"), text("exp_date"),
         text("manufacturer"), real("qty_sold", 0), text("patient_name"), text("patient_address"),
         text("doctor_name"), text("doctor_reg_no"), text("pharmacist")},
        {QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS schedule_registers_bill_batch ON "
                        "schedule_registers(company_id, bill_no, stock_batch_id)"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS schedule_registers_date ON schedule_registers(tenant_id, "
                        "company_id, entry_date)")}};
    return Area{QStringLiteral("compliance"), tables, registerComplianceRoutes, nullptr};
}

} // namespace velmo::demo
