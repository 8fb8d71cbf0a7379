#include "schema.h"

#include <QSet>
#include <QtGlobal>

namespace velmo::demo {

namespace {

using T = ColumnType;

Column text(const char *name, QJsonValue def = QJsonValue::Undefined) {
    return Column{QString::fromLatin1(name), T::Text, std::move(def)};
}
Column integer(const char *name, QJsonValue def = QJsonValue::Undefined) {
    return Column{QString::fromLatin1(name), T::Int, std::move(def)};
}
Column real(const char *name, QJsonValue def = QJsonValue::Undefined) {
    return Column{QString::fromLatin1(name), T::Real, std::move(def)};
}
Column boolean(const char *name, QJsonValue def = QJsonValue::Undefined) {
    return Column{QString::fromLatin1(name), T::Bool, std::move(def)};
}
Column json(const char *name) {
    return Column{QString::fromLatin1(name), T::Json, QJsonValue::Undefined};
}

QList<TableSpec> buildTables() {
    QList<TableSpec> tables;

    tables << TableSpec{
        QStringLiteral("tenants"), {text("name"), text("status", QStringLiteral("active"))}, {}};

    // Companies and branches share one table: a branch is a company record whose parent_id is its
    // company. A top-level company carries its own id in company_id, a branch its parent's.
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

    tables << TableSpec{
        QStringLiteral("counters"),
        {integer("branch_id"), integer("warehouse_id"), integer("stock_from_id"), text("counter_code"),
         text("name"), text("device_uid"), text("device_name"), text("ip_address"), text("location_note"),
         boolean("is_active", true), boolean("is_locked", false), text("default_print_format")},
        {QStringLiteral("CREATE INDEX IF NOT EXISTS counters_company ON counters(tenant_id, company_id)")}};

    tables << TableSpec{QStringLiteral("employees"),
                        {integer("branch_id"), text("name"), text("employee_code"), text("designation"),
                         text("phone"), text("email"), text("status", QStringLiteral("active")),
                         text("joining_date")},
                        {}};

    tables << TableSpec{
        QStringLiteral("users"),
        {integer("employee_id"), text("name"), text("username"), text("email"), text("phone"),
         text("password_hash"), text("role_slug"), text("access_level"), boolean("is_root_admin", false),
         json("permissions"), text("status", QStringLiteral("active"))},
        {QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS users_username ON users(username)"),
         QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS users_email ON users(email)"),
         QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS users_phone ON users(phone)")}};

    // Only a hash of each bearer token is kept: a copy of the file does not let anyone sign in.
    tables << TableSpec{
        QStringLiteral("auth_tokens"),
        {integer("user_id"), text("token_hash"), text("expires_at"), text("revoked_at"),
         text("last_used_at")},
        {QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS auth_tokens_hash ON auth_tokens(token_hash)")}};

    tables << TableSpec{
        QStringLiteral("password_resets"),
        {integer("user_id"), text("phone"), text("otp_hash"), text("otp_expires_at"), integer("attempts", 0),
         text("verified_at"), text("reset_token_hash"), text("reset_expires_at"), text("used_at")},
        {QStringLiteral("CREATE INDEX IF NOT EXISTS password_resets_user ON password_resets(user_id)")}};

    tables << TableSpec{
        QStringLiteral("categories"),
        {text("name"), text("slug"), real("gst_percent"), text("hsn_code"),
         text("category_type", QStringLiteral("maincategory")), integer("parent_id"),
         boolean("is_master", false), json("image"), text("description"),
         text("status", QStringLiteral("active"))},
        {QStringLiteral("CREATE INDEX IF NOT EXISTS categories_tenant ON categories(tenant_id)")}};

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
         QStringLiteral("CREATE INDEX IF NOT EXISTS products_name ON products(product_name COLLATE NOCASE)"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS products_barcode ON products(barcode)")}};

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

    tables << TableSpec{
        QStringLiteral("doctors"),
        {text("name"), text("registration_no"), text("specialization"), text("qualification"), text("phone"),
         text("email"), real("commission_percentage", 0), text("address"),
         text("status", QStringLiteral("Active"))},
        {QStringLiteral("CREATE INDEX IF NOT EXISTS doctors_company ON doctors(tenant_id, company_id)")}};

    tables << TableSpec{QStringLiteral("discount_policies"),
                        {text("scope_type"), text("product_type"), integer("category_id"),
                         integer("product_id"), text("discount_type", QStringLiteral("percentage")),
                         real("discount_value", 0), real("min_discount_percent", 0),
                         real("max_discount_percent", 0), boolean("is_active", true),
                         integer("priority", 100)},
                        {}};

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

    tables << TableSpec{QStringLiteral("pos_sessions"),
                        {integer("counter_id"), integer("terminal_id"), integer("branch_id"),
                         integer("user_id"), integer("employee_id"), text("status", QStringLiteral("open")),
                         text("opened_at"), text("closed_at"), json("items")},
                        {}};

    tables << TableSpec{QStringLiteral("pos_shifts"),
                        {integer("counter_id"), integer("employee_id"), integer("user_id"),
                         text("shift_code"), text("session_date"), text("start_time"), text("end_time"),
                         real("opening_cash", 0), real("closing_cash"), integer("approved_by"),
                         real("system_balance"), real("difference"), text("status", QStringLiteral("active")),
                         text("cash_status", QStringLiteral("open")), text("remarks")},
                        {}};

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
        // The index of older data files, unique across the tenant, goes first.
        {QStringLiteral("DROP INDEX IF EXISTS pos_sales_temp"),
         QStringLiteral(
             "CREATE UNIQUE INDEX IF NOT EXISTS pos_sales_temp_counter ON pos_sales(tenant_id, "
             "company_id, COALESCE(counter_id, 0), temp_invoice_no) WHERE temp_invoice_no IS NOT NULL"),
         QStringLiteral(
             "CREATE UNIQUE INDEX IF NOT EXISTS pos_sales_invoice ON pos_sales(company_id, invoice_no)"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS pos_sales_company ON pos_sales(tenant_id, company_id, "
                        "invoice_status)")}};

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

    tables << TableSpec{QStringLiteral("invoice_sequences"),
                        {text("prefix"), integer("next_number", 1)},
                        {QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS invoice_sequences_company ON "
                                        "invoice_sequences(company_id)")}};

    return tables;
}

QString sqlType(ColumnType type) {
    switch (type) {
    case ColumnType::Int:
    case ColumnType::Bool:
        return QStringLiteral("INTEGER");
    case ColumnType::Real:
        return QStringLiteral("REAL");
    case ColumnType::Text:
    case ColumnType::Json:
        return QStringLiteral("TEXT");
    }
    return QStringLiteral("TEXT");
}

} // namespace

const QList<TableSpec> &allTables() {
    static const QList<TableSpec> tables = buildTables();
    return tables;
}

const TableSpec &table(QStringView name) {
    for (const TableSpec &spec : allTables()) {
        if (spec.name == name)
            return spec;
    }
    qFatal("demo server: unknown table %s", qPrintable(name.toString()));
}

bool createSchema(Database &db, QString *error) {
    for (const TableSpec &spec : allTables()) {
        QStringList columns{QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT"),
                            QStringLiteral("tenant_id INTEGER NOT NULL"),
                            QStringLiteral("company_id INTEGER")};
        for (const Column &c : spec.columns)
            columns << c.name + u' ' + sqlType(c.type);
        columns << QStringLiteral("created_at TEXT") << QStringLiteral("updated_at TEXT");
        const QString ddl =
            QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(spec.name, columns.join(u", "));
        if (!db.exec(ddl)) {
            if (error)
                *error = db.lastError();
            return false;
        }
        // A data file written before a column was added gets the column (empty on old rows).
        auto existing = db.exec(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(spec.name));
        if (!existing) {
            if (error)
                *error = db.lastError();
            return false;
        }
        QSet<QString> present;
        while (existing->next())
            present.insert(existing->value(0).toString());
        existing.reset();
        for (const Column &c : spec.columns) {
            if (present.contains(c.name))
                continue;
            if (!db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                             .arg(spec.name, c.name, sqlType(c.type)))) {
                if (error)
                    *error = db.lastError();
                return false;
            }
        }
        for (const QString &index : spec.indexes) {
            if (!db.exec(index)) {
                if (error)
                    *error = db.lastError();
                return false;
            }
        }
    }
    if (!db.exec(QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion))) {
        if (error)
            *error = db.lastError();
        return false;
    }
    return true;
}

} // namespace velmo::demo
