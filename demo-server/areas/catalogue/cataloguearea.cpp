// The catalogue: categories and products, the shared master rows among them.
#include "areas.h"
#include "backend.h"
#include "schema.h"
#include "seeder.h"

namespace velmo::demo {

// Declares the catalogue's two tables and bundles them with registerCatalogueRoutes and
// seedCatalogue under the name catalogue.
Area catalogueArea() {
    using namespace columns;
    QList<TableSpec> tables;
    // A category defaults to maincategory. parent_id links a subcategory to its main category, and
    // is_master marks rows shared from the shared tenant.
    tables << TableSpec{
        QStringLiteral("categories"),
        {text("name"), text("slug"), real("gst_percent"), text("hsn_code"),
         text("category_type", QStringLiteral("maincategory")), integer("parent_id"),
         boolean("is_master", false), json("image"), text("description"),
         text("status", QStringLiteral("active"))},
        {QStringLiteral("CREATE INDEX IF NOT EXISTS categories_tenant ON categories(tenant_id)")}};

    // A product defaults to branded, schedule NONE, pack size 1 and reorder level 10. is_global
    // marks shared master products. corrected_from and source_product_id record which master a
    // tenant's correction came from. The tenant and is_global indexes serve the visibility filter,
    // and the barcode index serves exact lookups.
    tables << TableSpec{
        QStringLiteral("products"),
        {text("product_name"),
         text("display_name"),
         text("generic_name"),
         text("manufacturer"),
         text("brand_name"),
         text("product_type", QStringLiteral("branded")),
         text("drug_schedule", QStringLiteral("NONE")),
         boolean("prescription_required", false),
         text("pack_type"),
         real("pack_size", 1),
         text("base_unit"),
         boolean("allow_base_unit_sale", false),
         text("pack_size_label"),
         json("allowed_units"),
         text("description"),
         boolean("is_discontinued", false),
         text("hsn_code"),
         real("gst_percent"),
         integer("category_id"),
         integer("subcategory_id"),
         boolean("is_global", false),
         text("corrected_from"),
         integer("source_product_id"),
         text("barcode"),
         text("rack_number"),
         real("reorder_level", 10)},
        {QStringLiteral("CREATE INDEX IF NOT EXISTS products_tenant ON products(tenant_id, is_global)"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS products_global ON products(is_global)"),
         // Names are searched without regard to case, the same way in SQLite and PostgreSQL.
         QStringLiteral("CREATE INDEX IF NOT EXISTS products_name_lower ON products(lower(product_name))"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS products_barcode ON products(barcode)")}};

    return Area{QStringLiteral("catalogue"), tables, registerCatalogueRoutes, seedCatalogue};
}

} // namespace velmo::demo
