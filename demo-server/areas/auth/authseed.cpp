// The sign-ins of the demo pharmacy: an employee for each person at the counter and the demo
// accounts, each with the permissions of its role.
#include "areas.h"
#include "crypto.h"
#include "seeder.h"

#include <QJsonArray>

namespace velmo::demo {

// Five fixed demo sign-ins, built once on first use. The root_admin entry has an empty employee
// designation, so people() creates no employee row for it.
const QList<DemoAccount> &demoAccounts() {
    static const QList<DemoAccount> accounts{
        {QStringLiteral("owner"), QStringLiteral("Owner@123"), QStringLiteral("Ramesh Kumar"),
         QStringLiteral("owner"), QStringLiteral("+919840000001"), QStringLiteral("Proprietor")},
        {QStringLiteral("admin"), QStringLiteral("Admin@123"), QStringLiteral("Lakshmi Narayanan"),
         QStringLiteral("admin"), QStringLiteral("+919840000002"), QStringLiteral("Store Manager")},
        {QStringLiteral("pharmacist"), QStringLiteral("Pharma@123"), QStringLiteral("Priya Sundaram"),
         QStringLiteral("staff"), QStringLiteral("+919840000003"), QStringLiteral("Pharmacist")},
        {QStringLiteral("cashier"), QStringLiteral("Cashier@123"), QStringLiteral("Karthik Raja"),
         QStringLiteral("staff"), QStringLiteral("+919840000004"), QStringLiteral("Cashier")},
        {QStringLiteral("rootadmin"), QStringLiteral("Root@123"), QStringLiteral("Platform Operator"),
         QStringLiteral("root_admin"), QStringLiteral("+919840000005"), QString()},
    };
    return accounts;
}

namespace {

// Every permission key a user can hold. Accounts other than cashier and pharmacist receive the
// whole list, in this order.
const QStringList kPermissionKeys{
    QStringLiteral("view_inventory"),       QStringLiteral("use_pos"),
    QStringLiteral("view_sales_invoices"),  QStringLiteral("view_sales_returns"),
    QStringLiteral("manage_sales"),         QStringLiteral("view_procurement"),
    QStringLiteral("create_procurement"),   QStringLiteral("view_wanted_book"),
    QStringLiteral("adjust_stock"),         QStringLiteral("view_products"),
    QStringLiteral("manage_products"),      QStringLiteral("view_categories"),
    QStringLiteral("manage_expenses"),      QStringLiteral("manage_cash"),
    QStringLiteral("generate_registers"),   QStringLiteral("view_suppliers"),
    QStringLiteral("manage_suppliers"),     QStringLiteral("manage_customers"),
    QStringLiteral("view_loyalty_points"),  QStringLiteral("view_clinic"),
    QStringLiteral("manage_doctors"),       QStringLiteral("view_hr"),
    QStringLiteral("process_payroll"),      QStringLiteral("view_roles"),
    QStringLiteral("manage_users"),         QStringLiteral("view_system_settings"),
    QStringLiteral("create_roles"),         QStringLiteral("update_roles"),
    QStringLiteral("delete_roles"),         QStringLiteral("manage_system_settings"),
    QStringLiteral("manage_categories"),    QStringLiteral("manage_medicine_groups"),
    QStringLiteral("manage_partners"),      QStringLiteral("manage_staff"),
    QStringLiteral("update_procurement"),   QStringLiteral("delete_procurement"),
    QStringLiteral("manage_wanted_book"),   QStringLiteral("manage_sales_invoices"),
    QStringLiteral("manage_sales_returns"), QStringLiteral("view_reports"),
    QStringLiteral("generate_reports"),     QStringLiteral("view_finance"),
    QStringLiteral("view_compliance"),      QStringLiteral("manage_patients"),
    QStringLiteral("view_dashboard"),       QStringLiteral("view_pharmacy_intelligence"),
    QStringLiteral("manage_salesmen"),      QStringLiteral("manage_tnmsc"),
    QStringLiteral("manage_promotions"),    QStringLiteral("manage_customer_care"),
    QStringLiteral("view_counters"),        QStringLiteral("create_counters"),
    QStringLiteral("update_counters"),      QStringLiteral("delete_counters")};

// Access is granted by username, not by role. Cashier gets only use_pos, pharmacist gets use_pos
// plus every key starting with view_, and any other name gets every key.
QStringList permissionsFor(const QString &username) {
    if (username == u"cashier")
        return {QStringLiteral("use_pos")};
    if (username == u"pharmacist") {
        QStringList keys{QStringLiteral("use_pos")};
        for (const QString &key : kPermissionKeys) {
            if (key.startsWith(u"view_"))
                keys << key;
        }
        return keys;
    }
    return kPermissionKeys;
}

// One seeding step built on SeedStep. people() writes an employee row and a user row for each demo
// account that has an employee designation, and a user row alone otherwise.
class SignInSeed : public SeedStep {
public:
    explicit SignInSeed(Seeder &seeder)
        : SeedStep(seeder) {}

    bool people() {
        // Each insert on these inserters must pass its values in exactly the column order listed
        // here.
        Inserter employees(
            m_db, QStringLiteral("employees"),
            {QStringLiteral("tenant_id"), QStringLiteral("company_id"), QStringLiteral("branch_id"),
             QStringLiteral("name"), QStringLiteral("employee_code"), QStringLiteral("designation"),
             QStringLiteral("phone"), QStringLiteral("email"), QStringLiteral("status"),
             QStringLiteral("joining_date"), QStringLiteral("created_at"), QStringLiteral("updated_at")});
        Inserter users(
            m_db, QStringLiteral("users"),
            {QStringLiteral("tenant_id"), QStringLiteral("company_id"), QStringLiteral("employee_id"),
             QStringLiteral("name"), QStringLiteral("username"), QStringLiteral("email"),
             QStringLiteral("phone"), QStringLiteral("password_hash"), QStringLiteral("role_slug"),
             QStringLiteral("access_level"), QStringLiteral("is_root_admin"), QStringLiteral("permissions"),
             QStringLiteral("status"), QStringLiteral("created_at"), QStringLiteral("updated_at")});
        // number advances for every account, with or without an employee row, so codes and joining
        // dates follow the account's position in the list.
        int number = 1;
        for (const DemoAccount &account : demoAccounts()) {
            const QString email = account.username + QStringLiteral("@kaveri.example");
            QVariant employeeId;
            if (!account.employee.isEmpty()) {
                // The code is EMP plus the number padded to three digits. The joining date is
                // three years before m_now plus 40 days per position, so the second account is
                // EMP002, joined three years ago plus 80 days.
                const qint64 id = employees.insert(
                    {m_tenant, m_retail, m_retailBranch1, account.name,
                     QStringLiteral("EMP%1").arg(number, 3, 10, QLatin1Char('0')), account.employee,
                     account.phone, email, QStringLiteral("active"),
                     m_now.date().addYears(-3).addDays(number * 40).toString(Qt::ISODate), m_stamp, m_stamp});
                // A zero id means the insert failed. fail(employees) reports it and stops the
                // whole step.
                if (!id)
                    return fail(employees);
                // This is set only when an employee row was made. Otherwise employeeId stays a
                // null QVariant and the user has no employee link.
                employeeId = id;
            }
            // Demo passwords are hashed like any other, so seeded users sign in through the normal
            // login path.
            const QString hash = crypto::hashPassword(account.password);
            if (hash.isEmpty()) {
                m_error = QStringLiteral("password hashing failed");
                return false;
            }
            QJsonArray permissions;
            for (const QString &key : permissionsFor(account.username))
                permissions.append(key);
            // The role text fills both role_slug and access_level. Only root_admin sets
            // is_root_admin to 1.
            const bool root = account.role == u"root_admin";
            if (!users.insert({m_tenant, m_retail, employeeId, account.name, account.username, email,
                               account.phone, hash, account.role, account.role, root ? 1 : 0,
                               jsonText(permissions), QStringLiteral("active"), m_stamp, m_stamp}))
                return fail(users);
            ++number;
        }
        return true;
    }
};

} // namespace

// Runs people() inside the seeder's transaction and returns its result.
bool seedSignIns(Seeder &seeder) {
    SignInSeed step(seeder);
    return seeder.inTransaction([&step] { return step.people(); });
}

} // namespace velmo::demo
