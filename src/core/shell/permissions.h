/*
 * Declares the permission vocabulary and the checks that decide whether a menu item, tab or
 * element is shown to the signed-in user. One X-macro list of name/key pairs is expanded twice:
 * here, in namespace PERMISSIONS, into named QString constants that code refers to directly, and
 * in permissions.cpp into the PermissionConstant table used to resolve names given as text.
 * Because many names share one key, the checks work on keys, and lists of names are reduced to
 * distinct keys before being tested. Whether a key is actually held is decided by AuthService, not
 * here.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace velmo::core {

// Only references to AuthService appear in this header, so a forward declaration is enough and the
// session header is not pulled into every file that includes this one.
class AuthService;

// The permission vocabulary: each constant a view uses names the permission key the server grants
// ("use_pos"). Several constants share one key. The list is the single source for both the named
// constants below and the lookup table, so the two cannot drift apart.
#define VELMO_PERMISSIONS(X)                                                                                 \
    X(VIEW_OVERVIEW, "view_inventory")                                                                       \
    X(VIEW_AI_PREDICTION, "view_inventory")                                                                  \
    X(VIEW_LOSS_CONTROL, "view_inventory")                                                                   \
    X(VIEW_STOCK_LIST, "view_inventory")                                                                     \
    X(VIEW_FAST_INVENTORY, "view_inventory")                                                                 \
    X(VIEW_LOW_STOCK, "view_inventory")                                                                      \
    X(VIEW_REORDER, "view_inventory")                                                                        \
    X(VIEW_NON_MOVING_STOCKS, "view_inventory")                                                              \
    X(VIEW_EXPIRED_STOCKS, "view_inventory")                                                                 \
    X(VIEW_STOCK_REPORTS, "view_inventory")                                                                  \
    X(CREATE_STOCK_LIST, "view_inventory")                                                                   \
    X(UPDATE_STOCK_LIST, "view_inventory")                                                                   \
    X(DELETE_STOCK_LIST, "view_inventory")                                                                   \
    X(CREATE_LOW_STOCK, "view_inventory")                                                                    \
    X(UPDATE_LOW_STOCK, "view_inventory")                                                                    \
    X(DELETE_LOW_STOCK, "view_inventory")                                                                    \
    X(CREATE_REORDER, "view_inventory")                                                                      \
    X(UPDATE_REORDER, "view_inventory")                                                                      \
    X(DELETE_REORDER, "view_inventory")                                                                      \
    X(CREATE_EXPIRED_STOCKS, "view_inventory")                                                               \
    X(UPDATE_EXPIRED_STOCKS, "view_inventory")                                                               \
    X(DELETE_EXPIRED_STOCKS, "view_inventory")                                                               \
    X(CREATE_STOCK_REPORTS, "view_inventory")                                                                \
    X(UPDATE_STOCK_REPORTS, "view_inventory")                                                                \
    X(DELETE_STOCK_REPORTS, "view_inventory")                                                                \
    X(VIEW_POS, "use_pos")                                                                                   \
    X(VIEW_SALES_INVOICES, "view_sales_invoices")                                                            \
    X(VIEW_SALES_RETURNS, "view_sales_returns")                                                              \
    X(VIEW_DISCOUNT_SETTINGS, "manage_sales")                                                                \
    X(VIEW_SALES_REPORTS, "manage_sales")                                                                    \
    X(CREATE_DISCOUNT_SETTINGS, "manage_sales")                                                              \
    X(UPDATE_DISCOUNT_SETTINGS, "manage_sales")                                                              \
    X(DELETE_DISCOUNT_SETTINGS, "manage_sales")                                                              \
    X(VIEW_SALESMEN, "manage_sales")                                                                         \
    X(CREATE_SALESMAN, "manage_sales")                                                                       \
    X(UPDATE_SALESMAN, "manage_sales")                                                                       \
    X(VIEW_PURCHASE_INVOICES, "view_procurement")                                                            \
    X(VIEW_PURCHASE_RETURNS, "view_procurement")                                                             \
    X(VIEW_PURCHASE_ORDERS, "view_procurement")                                                              \
    X(VIEW_PURCHASE_REPORTS, "view_procurement")                                                             \
    X(CREATE_PURCHASE_REPORTS, "view_procurement")                                                           \
    X(UPDATE_PURCHASE_REPORTS, "view_procurement")                                                           \
    X(DELETE_PURCHASE_REPORTS, "view_procurement")                                                           \
    X(VIEW_TNMSC, "view_procurement")                                                                        \
    X(CREATE_PURCHASE_INVOICE, "create_procurement")                                                         \
    X(CREATE_PURCHASE_ORDER, "create_procurement")                                                           \
    X(CREATE_PURCHASE_RETURNS, "create_procurement")                                                         \
    X(CREATE_TNMSC, "create_procurement")                                                                    \
    X(VIEW_WANTED_BOOK, "view_wanted_book")                                                                  \
    X(VIEW_STOCK_ADJUSTMENT, "adjust_stock")                                                                 \
    X(CREATE_STOCK_ADJUSTMENT, "adjust_stock")                                                               \
    X(UPDATE_STOCK_ADJUSTMENT, "adjust_stock")                                                               \
    X(DELETE_STOCK_ADJUSTMENT, "adjust_stock")                                                               \
    X(VIEW_PRODUCTS, "view_products")                                                                        \
    X(VIEW_MEDICINE_GROUPS, "view_products")                                                                 \
    X(CREATE_PRODUCT, "manage_products")                                                                     \
    X(UPDATE_PRODUCTS, "manage_products")                                                                    \
    X(DELETE_PRODUCTS, "manage_products")                                                                    \
    X(CREATE_PRODUCTS, "manage_products")                                                                    \
    X(VIEW_CATEGORIES, "view_categories")                                                                    \
    X(VIEW_EXPENSES, "manage_expenses")                                                                      \
    X(VIEW_EXPENSE_REPORTS, "manage_expenses")                                                               \
    X(CREATE_EXPENSES, "manage_expenses")                                                                    \
    X(UPDATE_EXPENSES, "manage_expenses")                                                                    \
    X(DELETE_EXPENSES, "manage_expenses")                                                                    \
    X(CREATE_EXPENSE_REPORTS, "manage_expenses")                                                             \
    X(UPDATE_EXPENSE_REPORTS, "manage_expenses")                                                             \
    X(DELETE_EXPENSE_REPORTS, "manage_expenses")                                                             \
    X(VIEW_CASH_TRANSACTIONS, "manage_cash")                                                                 \
    X(CREATE_CASH_TRANSACTIONS, "manage_cash")                                                               \
    X(UPDATE_CASH_TRANSACTIONS, "manage_cash")                                                               \
    X(DELETE_CASH_TRANSACTIONS, "manage_cash")                                                               \
    X(CREATE_CASH_SESSIONS, "manage_cash")                                                                   \
    X(UPDATE_CASH_SESSIONS, "manage_cash")                                                                   \
    X(DELETE_CASH_SESSIONS, "manage_cash")                                                                   \
    X(VIEW_GST_REPORTS, "generate_registers")                                                                \
    X(CREATE_GST_REPORTS, "generate_registers")                                                              \
    X(UPDATE_GST_REPORTS, "generate_registers")                                                              \
    X(DELETE_GST_REPORTS, "generate_registers")                                                              \
    X(VIEW_SCHEDULE_H_REGISTER, "generate_registers")                                                        \
    X(CREATE_SCHEDULE_H_REGISTER, "generate_registers")                                                      \
    X(VIEW_NDPS_REGISTER, "generate_registers")                                                              \
    X(CREATE_NDPS_REGISTER, "generate_registers")                                                            \
    X(VIEW_PHARMACIST_ROSTER, "generate_registers")                                                          \
    X(CREATE_PHARMACIST_ROSTER, "generate_registers")                                                        \
    X(VIEW_GSTR_EXPORT, "generate_registers")                                                                \
    X(VIEW_SUPPLIERS, "view_suppliers")                                                                      \
    X(VIEW_SUPPLIER_INVOICES, "view_suppliers")                                                              \
    X(CREATE_SUPPLIER, "manage_suppliers")                                                                   \
    X(VIEW_SUPPLIER_PAYMENTS, "manage_suppliers")                                                            \
    X(VIEW_CUSTOMER_PROFILES, "manage_customers")                                                            \
    X(CREATE_CUSTOMER_PROFILES, "manage_customers")                                                          \
    X(UPDATE_CUSTOMER_PROFILES, "manage_customers")                                                          \
    X(DELETE_CUSTOMER_PROFILES, "manage_customers")                                                          \
    X(UPDATE_DOCTOR_PROFILES, "manage_customers")                                                            \
    X(DELETE_DOCTOR_PROFILES, "manage_customers")                                                            \
    X(VIEW_LOYALTY_POINTS, "view_loyalty_points")                                                            \
    X(VIEW_DOCTOR_PROFILES, "view_clinic")                                                                   \
    X(VIEW_CLINIC_DASHBOARD, "view_clinic")                                                                  \
    X(VIEW_DOCTOR_DASHBOARD, "view_clinic")                                                                  \
    X(MANAGE_DIAGNOSES, "view_clinic")                                                                       \
    X(CREATE_DOCTOR, "manage_doctors")                                                                       \
    X(CREATE_PRESCRIPTION, "manage_doctors")                                                                 \
    X(VIEW_EMPLOYEES, "view_hr")                                                                             \
    X(VIEW_SHIFT_MANAGEMENT, "view_hr")                                                                      \
    X(VIEW_ATTENDANCE, "view_hr")                                                                            \
    X(VIEW_LEAVES, "view_hr")                                                                                \
    X(VIEW_PAYROLL, "process_payroll")                                                                       \
    X(CREATE_PAYROLL, "process_payroll")                                                                     \
    X(UPDATE_PAYROLL, "process_payroll")                                                                     \
    X(DELETE_PAYROLL, "process_payroll")                                                                     \
    X(VIEW_ROLES, "view_roles")                                                                              \
    X(VIEW_PERMISSIONS, "view_roles")                                                                        \
    X(VIEW_ROLE_PERMISSION, "view_roles")                                                                    \
    X(VIEW_USERS, "manage_users")                                                                            \
    X(CREATE_USERS, "manage_users")                                                                          \
    X(UPDATE_USERS, "manage_users")                                                                          \
    X(DELETE_USERS, "manage_users")                                                                          \
    X(VIEW_SHOPS, "view_system_settings")                                                                    \
    X(VIEW_TERMINALS, "view_system_settings")                                                                \
    X(VIEW_PROFILE, "view_system_settings")                                                                  \
    X(VIEW_BACKUP_RESTORE, "view_system_settings")                                                           \
    X(VIEW_AUDIT_LOGS, "view_system_settings")                                                               \
    X(VIEW_IMPORT_EXPORT, "view_system_settings")                                                            \
    X(VIEW_HELP_CENTER, "view_system_settings")                                                              \
    X(VIEW_CONTACT_SUPPORT, "view_system_settings")                                                          \
    X(CREATE_ROLES, "create_roles")                                                                          \
    X(CREATE_PERMISSIONS, "create_roles")                                                                    \
    X(UPDATE_ROLES, "update_roles")                                                                          \
    X(UPDATE_PERMISSIONS, "update_roles")                                                                    \
    X(DELETE_ROLES, "delete_roles")                                                                          \
    X(DELETE_PERMISSIONS, "delete_roles")                                                                    \
    X(CREATE_SHOPS, "manage_system_settings")                                                                \
    X(UPDATE_SHOPS, "manage_system_settings")                                                                \
    X(DELETE_SHOPS, "manage_system_settings")                                                                \
    X(CREATE_TERMINALS, "manage_system_settings")                                                            \
    X(UPDATE_TERMINALS, "manage_system_settings")                                                            \
    X(DELETE_TERMINALS, "manage_system_settings")                                                            \
    X(CREATE_CATEGORIES, "manage_categories")                                                                \
    X(UPDATE_CATEGORIES, "manage_categories")                                                                \
    X(DELETE_CATEGORIES, "manage_categories")                                                                \
    X(CREATE_MEDICINE_GROUPS, "manage_medicine_groups")                                                      \
    X(UPDATE_MEDICINE_GROUPS, "manage_medicine_groups")                                                      \
    X(DELETE_MEDICINE_GROUPS, "manage_medicine_groups")                                                      \
    X(CREATE_SUPPLIER_INVOICES, "manage_partners")                                                           \
    X(UPDATE_SUPPLIERS, "manage_partners")                                                                   \
    X(DELETE_SUPPLIERS, "manage_partners")                                                                   \
    X(UPDATE_SUPPLIER_INVOICES, "manage_partners")                                                           \
    X(DELETE_SUPPLIER_INVOICES, "manage_partners")                                                           \
    X(CREATE_EMPLOYEES, "manage_staff")                                                                      \
    X(UPDATE_EMPLOYEES, "manage_staff")                                                                      \
    X(DELETE_EMPLOYEES, "manage_staff")                                                                      \
    X(CREATE_SHIFT_MANAGEMENT, "manage_staff")                                                               \
    X(UPDATE_SHIFT_MANAGEMENT, "manage_staff")                                                               \
    X(DELETE_SHIFT_MANAGEMENT, "manage_staff")                                                               \
    X(CREATE_ATTENDANCE, "manage_staff")                                                                     \
    X(UPDATE_ATTENDANCE, "manage_staff")                                                                     \
    X(DELETE_ATTENDANCE, "manage_staff")                                                                     \
    X(CREATE_LEAVES, "manage_staff")                                                                         \
    X(UPDATE_LEAVES, "manage_staff")                                                                         \
    X(DELETE_LEAVES, "manage_staff")                                                                         \
    X(UPDATE_PURCHASE_INVOICES, "update_procurement")                                                        \
    X(UPDATE_PURCHASE_ORDERS, "update_procurement")                                                          \
    X(UPDATE_PURCHASE_RETURNS, "update_procurement")                                                         \
    X(DELETE_PURCHASE_INVOICES, "delete_procurement")                                                        \
    X(DELETE_PURCHASE_ORDERS, "delete_procurement")                                                          \
    X(DELETE_PURCHASE_RETURNS, "delete_procurement")                                                         \
    X(CREATE_WANTED_BOOK, "manage_wanted_book")                                                              \
    X(UPDATE_WANTED_BOOK, "manage_wanted_book")                                                              \
    X(DELETE_WANTED_BOOK, "manage_wanted_book")                                                              \
    X(CREATE_SALES_INVOICES, "manage_sales_invoices")                                                        \
    X(UPDATE_SALES_INVOICES, "manage_sales_invoices")                                                        \
    X(DELETE_SALES_INVOICES, "manage_sales_invoices")                                                        \
    X(CREATE_SALES_RETURNS, "manage_sales_returns")                                                          \
    X(UPDATE_SALES_RETURNS, "manage_sales_returns")                                                          \
    X(DELETE_SALES_RETURNS, "manage_sales_returns")                                                          \
    X(CREATE_SALES_REPORTS, "view_reports")                                                                  \
    X(UPDATE_SALES_REPORTS, "generate_reports")                                                              \
    X(DELETE_SALES_REPORTS, "generate_reports")                                                              \
    X(VIEW_CREDIT_NOTES, "view_finance")                                                                     \
    X(CREATE_CREDIT_NOTE, "view_finance")                                                                    \
    X(VIEW_DRUG_REGISTERS, "view_compliance")                                                                \
    X(MANAGE_CLINIC_QUEUE, "manage_patients")                                                                \
    X(GENERATE_PATIENTS, "manage_patients")                                                                  \
    X(MANAGE_CLINIC_PATIENTS, "manage_patients")                                                             \
    X(VIEW_DASHBOARD_HUB, "view_dashboard")                                                                  \
    X(VIEW_AI_HUB, "view_pharmacy_intelligence")                                                             \
    X(MANAGE_SALESMEN, "manage_salesmen")                                                                    \
    X(VIEW_TNMSC_LIST, "manage_tnmsc")                                                                       \
    X(MANAGE_PROMOTIONS, "manage_promotions")                                                                \
    X(MANAGE_CUSTOMER_CARE, "manage_customer_care")

// PERMISSIONS::VIEW_POS is the key "use_pos"; views pass these to the checks below.
namespace PERMISSIONS {
// Each row becomes an inline const QString named after the row and holding its key; inline (C++17)
// keeps a single definition across all translation units that include the header. A name listed
// twice would fail to compile here as a redefinition, so names are unique and the name lookup in
// permissionKeyFor never sees a clash. The helper macro is undefined right after use so its name
// stays free.
#define VELMO_PERMISSION_CONSTANT(name, key) inline const QString name = QStringLiteral(key);
// Because the constants are only keys, PERMISSIONS::CREATE_STOCK_LIST and
// PERMISSIONS::VIEW_STOCK_LIST compare equal (both view_inventory) and a check on either passes
// for exactly the same users; giving an action its own gate means giving its row a different key.
// The reverse also holds: related rows can need different keys, such as VIEW_DOCTOR_PROFILES
// (view_clinic) and UPDATE_DOCTOR_PROFILES (manage_customers), or CREATE_SALES_REPORTS
// (view_reports) and UPDATE_SALES_REPORTS (generate_reports).
VELMO_PERMISSIONS(VELMO_PERMISSION_CONSTANT)
#undef VELMO_PERMISSION_CONSTANT
} // namespace PERMISSIONS

// One row of permissionTable, produced by stringifying the macro's first argument and pairing it
// with the second; rows appear in the same order as the list.
struct PermissionConstant {
    // Matches the identifier exactly; lookup is case-sensitive, so "view_pos" or
    // "Permissions::VIEW_POS" resolves to nothing.
    QString name; // "VIEW_POS"
    // Not unique across rows: view_inventory alone is carried by 25 of them.
    QString key;  // "use_pos"
};

// Every constant in table order.
const QVector<PermissionConstant> &permissionTable();
// The key a constant name maps to; none for a name the table does not hold.
std::optional<QString> permissionKeyFor(const QString &constantName);
// The keys of several constant names; unknown names contribute nothing.
QStringList permissionKeysFor(const QStringList &constantNames);

// Element rule: given keys, the element exists when the user is privileged or holds any of them;
// given none (or only unknown constants), it exists only for owner, admin, super admin and root admin.
bool elementAllowed(const AuthService &auth, const QStringList &keys);

// Menu and tab rule: an item without `canView` is always shown; with it, only when the user holds
// any of its keys (privileged roles hold every key).
bool canViewAllowed(const AuthService &auth, const QStringList &canView);

} // namespace velmo::core
