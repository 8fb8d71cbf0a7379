/*
 * Applies the numbered schema steps to a demo data file. migrations() holds the ordered list.
 * migrate reads the version the file records, refuses one newer than the list, and passes each
 * later step to applyStep. Within one transaction, applyStep creates the step's tables with their
 * indexes, adds columns that older tables gained at this step, runs the step's extra statements
 * and records the new version. Tables and columns are linked to steps by number: createdAt finds
 * the step that creates a table, and a column's since field names the step that adds it.
 */
#include "migrations.h"

#include "schema.h"

namespace velmo::demo {

namespace {

// Turns a braced list of literal table names into the QStringList a Migration keeps in
// createTables.
QStringList tablesOf(std::initializer_list<const char *> names) {
    QStringList list;
    for (const char *name : names)
        list << QString::fromLatin1(name);
    return list;
}

// The step that creates a table; 0 for one no step creates.
int createdAt(const QString &name) {
    // Scans every step on each call, and applyStep calls it once per table, so the cost grows with
    // steps times tables.
    for (const Migration &step : migrations()) {
        if (step.createTables.contains(name))
            return step.number;
    }
    return 0;
}

// All statements run inside one Transaction. Any failure returns before setSchemaVersion and
// commit are reached, so the file never records this step as applied.
bool applyStep(Database &db, const Migration &step, QString *error) {
    Transaction tx(db);
    // Copies the database's last error into error, so every caller must pass a non-null error.
    const auto fail = [&db, error] {
        *error = QStringLiteral("schema step failed: ") + db.lastError();
        return false;
    };
    if (!tx.isActive())
        return fail();
    for (const QString &name : step.createTables) {
        const TableSpec &spec = table(name);
        // The step number is passed so the table is built with its columns as they stood at this
        // step. A column whose since is 5, on a table created at step 1, is left out here and
        // added by the ALTER loop when step 5 runs.
        if (!db.exec(createTableSql(spec, step.number)))
            return fail();
        for (const QString &index : spec.indexes) {
            if (!db.exec(index))
                return fail();
        }
    }
    // Columns this step adds to tables an earlier step created.
    for (const TableSpec &spec : allTables()) {
        const int created = createdAt(spec.name);
        // Skips tables that no step creates, and tables created at this step or later. Tables made
        // at this step already got their columns from CREATE, and later ones do not exist yet.
        if (created == 0 || created >= step.number)
            continue;
        for (const Column &c : spec.columns) {
            if (c.since == step.number && !db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                                       .arg(spec.name, c.name, sqlType(c.type))))
                return fail();
        }
    }
    for (const QString &statement : step.statements) {
        if (!db.exec(statement))
            return fail();
    }
    // The version is written inside the same transaction as the changes, so the two are committed
    // together.
    if (!db.setSchemaVersion(step.number) || !tx.commit())
        return fail();
    return true;
}

} // namespace

// The list is a function-local static, built on the first call and returned by reference
// afterwards.
const QList<Migration> &migrations() {
    // Append only: a step that has shipped never changes, because files out there already have it.
    static const QList<Migration> steps{
        {1,
         QStringLiteral("organisation, sign-in, catalogue, stock, customers and counter"),
         tablesOf({"tenants",
                   "companies",
                   "counters",
                   "employees",
                   "users",
                   "auth_tokens",
                   "password_resets",
                   "categories",
                   "products",
                   "stock_batches",
                   "customers",
                   "doctors",
                   "discount_policies",
                   "loyalty_settings",
                   "loyalty_transactions",
                   "pos_sessions",
                   "pos_shifts",
                   "pos_sales",
                   "pos_sale_items",
                   "invoice_sequences"}),
         {}},
        {2,
         QStringLiteral("sales returns, administrator PINs and the sales audit"),
         tablesOf({"sales_returns", "sales_return_items", "pos_admin_pins", "sales_audit"}),
         {}},
        // The day the seeded batches were last dated, so that their expiries move on with the calendar.
        {3,
         QStringLiteral("dates of the demo data"),
         {},
         {QStringLiteral("CREATE TABLE IF NOT EXISTS demo_data_dates (id INTEGER PRIMARY KEY, seeded_at TEXT "
                         "NOT NULL, dated_on TEXT NOT NULL)")}},
        // Product names are searched as lower(name) on both sides, which reads the same in PostgreSQL;
        // the index follows the searches.
        {4,
         QStringLiteral("product names indexed without regard to case"),
         {},
         {QStringLiteral("DROP INDEX IF EXISTS products_name"),
          QStringLiteral("CREATE INDEX IF NOT EXISTS products_name_lower ON products(lower(product_name))")}},
        {5,
         QStringLiteral("customers' receipts and their share over the bills"),
         tablesOf({"customer_receipts", "receipt_allocations"}),
         {}},
        {6,
         QStringLiteral("suppliers, their bills with the lines, and supplier payments"),
         tablesOf({"suppliers", "purchase_invoices", "purchase_invoice_items", "supplier_payments"}),
         {}},
        {7, QStringLiteral("the scheduled-drug register"), tablesOf({"schedule_registers"}), {}},
    };
    return steps;
}

int latestSchemaVersion() {
    // migrate checks that steps are numbered 1, 2, 3 and so on in list order, so the last step's
    // number is the newest version. An empty list gives 0.
    return migrations().isEmpty() ? 0 : migrations().constLast().number;
}

bool migrate(Database &db, QString *error) {
    const int version = db.schemaVersion();
    // The version is read first and the read is checked afterwards through db.ok(), because
    // schemaVersion reports failure only through the database state.
    if (!db.ok()) {
        *error = db.lastError();
        return false;
    }
    if (version > latestSchemaVersion()) {
        *error = QStringLiteral("the data file was written by a newer demo server; start it with --fresh");
        return false;
    }
    // A file at version 4 passes over steps 1 to 4 and gets 5, 6 and 7 in turn. A fresh file at
    // version 0 gets all seven.
    for (qsizetype i = 0; i < migrations().size(); ++i) {
        const Migration &step = migrations().at(i);
        // The numbering is checked on every pass, applied steps included. A gap or a duplicate
        // stops the process before any later step can run out of order.
        if (step.number != i + 1)
            qFatal("demo server: migration step %d is out of order", step.number);
        if (step.number > version && !applyStep(db, step, error))
            return false;
    }
    return true;
}

} // namespace velmo::demo
