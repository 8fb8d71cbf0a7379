/*
 * Declares the application's navigation paths as string constants grouped by area, together with
 * the helpers that turn them into concrete paths, router patterns and a route tree. Views build
 * links by passing a constant to routePath(). routeTree() walks the dashboardRoutes() table and
 * registers each constant's routePattern() form in a RouteSpec with guards and optional data.
 * Apart from the area roots that routeTree() builds itself, a constant reaches the router only
 * once it is also listed in dashboardRoutes().
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

namespace velmo::core {

// The named paths through which views navigate. A path written with "{id}" is built from a record
// id with routePath(); the router matches it as ":id".
namespace DASHBOARD_ROUTES {
// Inline variables give one shared QString per constant across all translation units. routeTree()
// registers "/dashboard" only as a redirect to OVERVIEW::ROOT, never as a view.
inline const QString DASHBOARD = QStringLiteral("/dashboard");
// POS, WHOLESALE_POS and PRINT_SCHEDULE_REGISTER lie outside /dashboard/, so routeTree() registers
// them by hand as full-window views.
inline const QString POS = QStringLiteral("/pos");
inline const QString WHOLESALE_POS = QStringLiteral("/wholesale-pos");
inline const QString PRINT_SCHEDULE_REGISTER = QStringLiteral("/print/schedule-register");
namespace PHARMACY_INTELLIGENCE {
// Area roots like this one are also added by routeTree()'s own area list, so the table's ROOT
// entry for them is skipped as already seen.
inline const QString ROOT = QStringLiteral("/dashboard/pharmacy-intelligence");
inline const QString PREDICTIONS = QStringLiteral("/dashboard/pharmacy-intelligence/predictions");
inline const QString COST_SAVING = QStringLiteral("/dashboard/pharmacy-intelligence/cost-saving");
inline const QString HEALTH_TRENDS = QStringLiteral("/dashboard/pharmacy-intelligence/health-trends");
inline const QString DISEASE_IN_AREA = QStringLiteral("/dashboard/pharmacy-intelligence/disease-in-area");
inline const QString MEDICINE_CHAT = QStringLiteral("/dashboard/pharmacy-intelligence/medicine-chat");
} // namespace PHARMACY_INTELLIGENCE
namespace OVERVIEW {
// The overview root is the "dashboard-hub" area. routeTree() redirects both "/dashboard" and
// "/dashboard/overview" here.
inline const QString ROOT = QStringLiteral("/dashboard/dashboard-hub");
// Same path as PHARMACY_INTELLIGENCE::PREDICTIONS, so both names open one view and routeTree()
// registers it once.
inline const QString AI_PREDICTION = QStringLiteral("/dashboard/pharmacy-intelligence/predictions");
inline const QString SALES_DASHBOARD = QStringLiteral("/dashboard/dashboard-hub/sales-dashboard");
inline const QString STOCK_DASHBOARD = QStringLiteral("/dashboard/dashboard-hub/stock-dashboard");
inline const QString PURCHASE_DASHBOARD = QStringLiteral("/dashboard/dashboard-hub/purchase-dashboard");
inline const QString EXPENSE_DASHBOARD = QStringLiteral("/dashboard/dashboard-hub/expense-dashboard");
inline const QString EXPIRY_MANAGEMENT = QStringLiteral("/dashboard/dashboard-hub/expiry-management");
inline const QString LOSS_CONTROL = QStringLiteral("/dashboard/dashboard-hub/loss-control");
} // namespace OVERVIEW
namespace SALES {
inline const QString ROOT = QStringLiteral("/dashboard/sales");
inline const QString ALL = QStringLiteral("/dashboard/sales/all");
inline const QString ALL_RETURNS = QStringLiteral("/dashboard/sales/all-returns");
inline const QString ITEMS = QStringLiteral("/dashboard/sales/items");
inline const QString DISCOUNT_SETTINGS = QStringLiteral("/dashboard/sales/discount-settings");
// Needs an id. routePath(VIEW_HISTORY) without one gives "/dashboard/sales/view-sales-history",
// which routeTree() never registers.
inline const QString VIEW_HISTORY = QStringLiteral("/dashboard/sales/view-sales-history/{id}");
inline const QString VIEW_RETURN = QStringLiteral("/dashboard/sales/view-sales-return/{id}");
inline const QString CREATE_RETURN = QStringLiteral("/dashboard/sales/create-sales-return");
// EDIT_RETURN is CREATE_RETURN plus "/{id}", so routePath(EDIT_RETURN) without an id yields
// exactly CREATE_RETURN. The router holds both as separate patterns.
inline const QString EDIT_RETURN = QStringLiteral("/dashboard/sales/create-sales-return/{id}");
} // namespace SALES
namespace PURCHASE {
inline const QString ROOT = QStringLiteral("/dashboard/purchase");
// The purchase list lives under the supplier area and equals SUPPLIER::INVOICES. The later
// SUPPLIER.INVOICES table entry is then skipped as already seen.
inline const QString ALL = QStringLiteral("/dashboard/supplier/supplier-inv");
inline const QString ALL_ORDERS = QStringLiteral("/dashboard/purchase/all-purchase-orders");
inline const QString ALL_RETURNS = QStringLiteral("/dashboard/purchase/all-purchase-returns");
inline const QString PURCHASE_ORDER = QStringLiteral("/dashboard/purchase/purchase-order");
// EDIT_ORDER, EDIT_WANTED_BOOK and EDIT_RETURN below each extend an add or create path by "/{id}".
// Without an id, routePath() on them yields that add or create path.
inline const QString EDIT_ORDER = QStringLiteral("/dashboard/purchase/purchase-order/{id}");
inline const QString CREATE_INVOICE = QStringLiteral("/dashboard/purchase/create-purchase-invoice");
inline const QString BULK_UPLOAD = QStringLiteral("/dashboard/purchase/bulk-upload");
inline const QString WANTED_BOOK = QStringLiteral("/dashboard/purchase/all-wanted-books");
inline const QString ADD_WANTED_BOOK = QStringLiteral("/dashboard/purchase/add-wanted-book");
inline const QString EDIT_WANTED_BOOK = QStringLiteral("/dashboard/purchase/add-wanted-book/{id}");
inline const QString CREATE_RETURN = QStringLiteral("/dashboard/purchase/create-purchase-invoice-return");
inline const QString EDIT_RETURN = QStringLiteral("/dashboard/purchase/create-purchase-invoice-return/{id}");
// The view path sits on its own "view-" segment, so it has no id-free counterpart and needs an id
// to reach a registered route.
inline const QString VIEW_RETURN = QStringLiteral("/dashboard/purchase/view-purchase-invoice-return/{id}");
inline const QString EXPIRY_RETURN = QStringLiteral("/dashboard/purchase/expiry-return");
inline const QString EDIT_INVOICE = QStringLiteral("/dashboard/purchase/purchase-invoice/{id}");
} // namespace PURCHASE
namespace STOCK_ENTRY_HUB {
inline const QString ROOT = QStringLiteral("/dashboard/stock-entry-hub");
inline const QString STOCK_ENTRY = QStringLiteral("/dashboard/stock-entry-hub/stock-entry");
} // namespace STOCK_ENTRY_HUB
namespace INVENTORY {
inline const QString ROOT = QStringLiteral("/dashboard/inventory");
inline const QString ALL = QStringLiteral("/dashboard/inventory/all");
inline const QString FAST_INVENTORY = QStringLiteral("/dashboard/inventory/fast-inventory");
inline const QString LOW_STOCK = QStringLiteral("/dashboard/inventory/low-stock");
inline const QString REORDER = QStringLiteral("/dashboard/inventory/re-order");
inline const QString NON_MOVING = QStringLiteral("/dashboard/inventory/non-moving");
inline const QString STOCK_ADJUSTMENT = QStringLiteral("/dashboard/inventory/stock-adjustment");
inline const QString EXPIRED_STOCKS = QStringLiteral("/dashboard/inventory/expired-stocks");
inline const QString STOCK_AUDIT = QStringLiteral("/dashboard/inventory/stock-audit");
// Unlike the other add forms, this one carries "{id}". routeTree() registers both
// ".../stock-adjustment/add/:id" and ".../stock-adjustment/add", the latter built by routePath()
// without an id. Views can therefore open it as routePath(ADD_ADJUSTMENT) or with a record id.
inline const QString ADD_ADJUSTMENT = QStringLiteral("/dashboard/inventory/stock-adjustment/add/{id}");
inline const QString VIEW_ADJUSTMENT = QStringLiteral("/dashboard/inventory/stock-adjustment/view/{id}");
inline const QString EDIT_ADJUSTMENT = QStringLiteral("/dashboard/inventory/stock-adjustment/edit/{id}");
inline const QString STOCK_TRANSFER = QStringLiteral("/dashboard/inventory/stock-transfer");
inline const QString CREATE_TRANSFER = QStringLiteral("/dashboard/inventory/stock-transfer/create");
inline const QString VIEW_TRANSFER = QStringLiteral("/dashboard/inventory/stock-transfer/view/{id}");
inline const QString RECEIVE_TRANSFER = QStringLiteral("/dashboard/inventory/stock-transfer/receive/{id}");
} // namespace INVENTORY
namespace WHOLESALE {
inline const QString ROOT = QStringLiteral("/dashboard/wholesale");
inline const QString CUSTOMERS = QStringLiteral("/dashboard/wholesale/b2b-customers");
// VIEW_CUSTOMER extends CUSTOMERS by "/{id}", so without an id it yields the customer list path.
inline const QString VIEW_CUSTOMER = QStringLiteral("/dashboard/wholesale/b2b-customers/{id}");
inline const QString INVOICES = QStringLiteral("/dashboard/wholesale/invoices");
inline const QString RETURNS = QStringLiteral("/dashboard/wholesale/returns");
inline const QString PDC_REGISTER = QStringLiteral("/dashboard/wholesale/credit-management/pdc");
inline const QString AGING_REPORT = QStringLiteral("/dashboard/wholesale/credit-management/aging");
inline const QString FORM_6A = QStringLiteral("/dashboard/wholesale/compliance/form-6a");
inline const QString FORM_26A = QStringLiteral("/dashboard/wholesale/compliance/form-26a");
namespace LOGISTICS {
inline const QString SALESMEN = QStringLiteral("/dashboard/wholesale/logistics/salesmen");
inline const QString ROUTES = QStringLiteral("/dashboard/wholesale/logistics/routes");
inline const QString TRANSPORTS = QStringLiteral("/dashboard/wholesale/logistics/transports");
} // namespace LOGISTICS
} // namespace WHOLESALE
namespace PRODUCTS {
inline const QString ROOT = QStringLiteral("/dashboard/products");
inline const QString ALL = QStringLiteral("/dashboard/products/all");
inline const QString ADD = QStringLiteral("/dashboard/products/add-new-product");
inline const QString IMPORT_EXPORT = QStringLiteral("/dashboard/products/import-export");
// The add, edit and correction views of this group are the ones routeTree() restricts to
// productEditorRoles(), while VIEW is not restricted.
inline const QString VIEW = QStringLiteral("/dashboard/products/view/{id}");
inline const QString EDIT = QStringLiteral("/dashboard/products/edit/{id}");
inline const QString CORRECTION = QStringLiteral("/dashboard/products/correction/{id}");
} // namespace PRODUCTS
namespace CATEGORIES {
inline const QString ROOT = QStringLiteral("/dashboard/categories");
inline const QString ALL = QStringLiteral("/dashboard/categories/all");
inline const QString ADD = QStringLiteral("/dashboard/categories/add-new-category");
inline const QString VIEW = QStringLiteral("/dashboard/categories/view/{id}");
inline const QString EDIT = QStringLiteral("/dashboard/categories/edit/{id}");
} // namespace CATEGORIES
namespace DOCTOR {
inline const QString ROOT = QStringLiteral("/dashboard/doctor");
inline const QString ALL = QStringLiteral("/dashboard/doctor/all");
inline const QString ADD = QStringLiteral("/dashboard/doctor/add-new-doctor");
inline const QString VIEW = QStringLiteral("/dashboard/doctor/view/{id}");
inline const QString EDIT = QStringLiteral("/dashboard/doctor/edit/{id}");
} // namespace DOCTOR
namespace SUPPLIER {
inline const QString ROOT = QStringLiteral("/dashboard/supplier");
inline const QString ALL = QStringLiteral("/dashboard/supplier/all");
inline const QString ADD = QStringLiteral("/dashboard/supplier/add");
inline const QString PAYMENTS = QStringLiteral("/dashboard/supplier/payments");
inline const QString INVOICES = QStringLiteral("/dashboard/supplier/supplier-inv");
inline const QString DETAIL = QStringLiteral("/dashboard/supplier/detail/{id}");
inline const QString EDIT = QStringLiteral("/dashboard/supplier/edit/{id}");
} // namespace SUPPLIER
namespace CUSTOMER {
inline const QString ROOT = QStringLiteral("/dashboard/customer");
inline const QString ALL = QStringLiteral("/dashboard/customer/all");
inline const QString ADD = QStringLiteral("/dashboard/customer/add");
inline const QString LOYALTY = QStringLiteral("/dashboard/customer/loyalty-points");
inline const QString FEEDBACK = QStringLiteral("/dashboard/customer/feedback");
inline const QString VIEW = QStringLiteral("/dashboard/customer/view/{id}");
inline const QString EDIT = QStringLiteral("/dashboard/customer/edit/{id}");
inline const QString WHATSAPP_PROMOTION = QStringLiteral("/dashboard/customer/whatsapp-promotion");
} // namespace CUSTOMER
namespace CUSTOMER_CARE {
inline const QString ROOT = QStringLiteral("/dashboard/customer-care");
inline const QString OVERVIEW = QStringLiteral("/dashboard/customer-care/overview");
inline const QString REMINDERS = QStringLiteral("/dashboard/customer-care/reminders");
inline const QString SPECIAL_ORDERS = QStringLiteral("/dashboard/customer-care/special-orders");
inline const QString INTERACTIONS = QStringLiteral("/dashboard/customer-care/interactions");
} // namespace CUSTOMER_CARE
namespace HR {
inline const QString ROOT = QStringLiteral("/dashboard/hr-management");
inline const QString ALL = QStringLiteral("/dashboard/hr-management/all");
inline const QString ADD_EMPLOYEE = QStringLiteral("/dashboard/hr-management/add-employee");
inline const QString EDIT_EMPLOYEE = QStringLiteral("/dashboard/hr-management/edit-employee/{id}");
inline const QString ATTENDANCE = QStringLiteral("/dashboard/hr-management/all-attendance");
inline const QString ADD_ATTENDANCE = QStringLiteral("/dashboard/hr-management/add-attendance");
inline const QString EDIT_ATTENDANCE = QStringLiteral("/dashboard/hr-management/edit-attendance/{id}");
inline const QString LEAVE = QStringLiteral("/dashboard/hr-management/employee-leave");
inline const QString ADD_LEAVE = QStringLiteral("/dashboard/hr-management/add-employee-leave");
inline const QString EDIT_LEAVE = QStringLiteral("/dashboard/hr-management/edit-employee-leave/{id}");
inline const QString PAYROLL = QStringLiteral("/dashboard/hr-management/employee-payroll");
inline const QString ADD_PAYROLL = QStringLiteral("/dashboard/hr-management/add-employee-payroll");
inline const QString EDIT_PAYROLL = QStringLiteral("/dashboard/hr-management/edit-payroll/{id}");
inline const QString SHIFTS = QStringLiteral("/dashboard/hr-management/shift-sessions");
inline const QString ADD_SHIFT = QStringLiteral("/dashboard/hr-management/add-shift-sessions");
inline const QString EDIT_SHIFT = QStringLiteral("/dashboard/hr-management/edit-shift-sessions/{id}");
inline const QString VIEW_EMPLOYEE = QStringLiteral("/dashboard/hr-management/view-employee/{id}");
} // namespace HR
namespace MEDICINE_GROUP {
inline const QString ROOT = QStringLiteral("/dashboard/medicine-group");
inline const QString ALL = QStringLiteral("/dashboard/medicine-group/all");
inline const QString ADD = QStringLiteral("/dashboard/medicine-group/add-group");
inline const QString VIEW = QStringLiteral("/dashboard/medicine-group/view-medicine-group/{id}");
inline const QString EDIT = QStringLiteral("/dashboard/medicine-group/edit-medicine-group/{id}");
} // namespace MEDICINE_GROUP
namespace IAM {
inline const QString ROOT = QStringLiteral("/dashboard/user-role-management");
inline const QString ALL = QStringLiteral("/dashboard/user-role-management/all");
inline const QString ADD_USER = QStringLiteral("/dashboard/user-role-management/add-user");
inline const QString ROLES = QStringLiteral("/dashboard/user-role-management/roles");
inline const QString PERMISSIONS = QStringLiteral("/dashboard/user-role-management/permissions");
inline const QString ASSIGNMENT = QStringLiteral("/dashboard/user-role-management/role-permission");
inline const QString EDIT_USER = QStringLiteral("/dashboard/user-role-management/edit-user/{id}");
} // namespace IAM
namespace FINANCE {
inline const QString ROOT = QStringLiteral("/dashboard/finance");
inline const QString EXPENSES = QStringLiteral("/dashboard/finance/expenses");
inline const QString CASH_TRANSACTIONS = QStringLiteral("/dashboard/finance/cash-transactions");
inline const QString ACCOUNTS = QStringLiteral("/dashboard/finance/accounts");
inline const QString TRIAL_BALANCE = QStringLiteral("/dashboard/finance/trial-balance");
inline const QString PROFIT_LOSS = QStringLiteral("/dashboard/finance/profit-loss");
inline const QString BALANCE_SHEET = QStringLiteral("/dashboard/finance/balance-sheet");
inline const QString RECONCILIATION = QStringLiteral("/dashboard/finance/reconciliation");
// The only finance path with a placeholder. The ledger needs a record id; without one the result
// is "/dashboard/finance/customer-ledger", which has no route.
inline const QString CUSTOMER_LEDGER = QStringLiteral("/dashboard/finance/customer-ledger/{id}");
} // namespace FINANCE
namespace GST {
inline const QString ROOT = QStringLiteral("/dashboard/gst-info");
inline const QString REPORTS = QStringLiteral("/dashboard/gst-info/gst-reports");
inline const QString VIEW = QStringLiteral("/dashboard/gst-info/view");
} // namespace GST
namespace SETTINGS {
inline const QString ROOT = QStringLiteral("/dashboard/settings");
inline const QString SHOPS = QStringLiteral("/dashboard/settings/branches");
inline const QString ADD_COMPANY = QStringLiteral("/dashboard/settings/branches/add-company");
inline const QString EDIT_COMPANY = QStringLiteral("/dashboard/settings/branches/edit-company/{id}");
inline const QString VIEW_COMPANY = QStringLiteral("/dashboard/settings/branches/view-company/{id}");
inline const QString ADD_BRANCH = QStringLiteral("/dashboard/settings/branches/add-branch");
// Has two differently named placeholders, so fill it through the QVariantMap overload with
// "companyId" and "branchId". The single-id overloads fill neither and give
// ".../view-company/branch". routePattern() makes it
// ".../view-company/:companyId/branch/:branchId".
inline const QString VIEW_BRANCH =
    QStringLiteral("/dashboard/settings/branches/view-company/{companyId}/branch/{branchId}");
inline const QString TERMINALS = QStringLiteral("/dashboard/settings/counters");
inline const QString PRINT_TEMPLATES = QStringLiteral("/dashboard/settings/print-templates");
inline const QString BACKUP = QStringLiteral("/dashboard/settings/backup-restore");
inline const QString AUDIT_LOGS = QStringLiteral("/dashboard/settings/audit-logs");
} // namespace SETTINGS
namespace PROFILE {
inline const QString ROOT = QStringLiteral("/dashboard/profile");
inline const QString MY_PROFILE = QStringLiteral("/dashboard/profile/my-profile");
} // namespace PROFILE
namespace REPORTS {
// The reports root uses the "report" segment. The separate "reports-hub" area root that
// routeTree() adds has no constant here.
inline const QString ROOT = QStringLiteral("/dashboard/report");
inline const QString SALES = QStringLiteral("/dashboard/report/sales");
inline const QString STOCK = QStringLiteral("/dashboard/report/stock");
inline const QString PURCHASE = QStringLiteral("/dashboard/report/purchase");
inline const QString EXPENSE = QStringLiteral("/dashboard/report/expense");
} // namespace REPORTS
namespace SUPPORT {
// Registered only as a redirect to HELP_CENTER, never as a view.
inline const QString ROOT = QStringLiteral("/dashboard/support-help");
inline const QString HELP_CENTER = QStringLiteral("/dashboard/support-help/help-center");
inline const QString CONTACT = QStringLiteral("/dashboard/support-help/contact-support");
} // namespace SUPPORT
namespace COMPLIANCE {
inline const QString ROOT = QStringLiteral("/dashboard/compliance");
inline const QString SCHEDULE_H = QStringLiteral("/dashboard/compliance/schedule-h-register");
// Its segment is "schedule-register" under compliance, distinct both from SCHEDULE_H's
// "schedule-h-register" and from the top-level PRINT_SCHEDULE_REGISTER page.
inline const QString H1_REGISTER = QStringLiteral("/dashboard/compliance/schedule-register");
inline const QString NDPS_REGISTER = QStringLiteral("/dashboard/compliance/ndps-register");
inline const QString PHARMACIST_ROSTER = QStringLiteral("/dashboard/compliance/pharmacist-roster");
} // namespace COMPLIANCE
namespace SALESMAN {
inline const QString ROOT = QStringLiteral("/dashboard/salesman");
inline const QString ALL = QStringLiteral("/dashboard/salesman/all");
} // namespace SALESMAN
namespace TNMSC {
inline const QString ROOT = QStringLiteral("/dashboard/tnmsc");
inline const QString ALL = QStringLiteral("/dashboard/tnmsc/all");
} // namespace TNMSC
namespace CREDIT_NOTES {
// Credit notes sit inside the finance area. Their ROOT is not in routeTree()'s area list, so it
// gets its route from the table entry.
inline const QString ROOT = QStringLiteral("/dashboard/finance/credit-notes");
inline const QString ALL = QStringLiteral("/dashboard/finance/credit-notes/all");
} // namespace CREDIT_NOTES
namespace GST_FILING {
// This group has no ROOT; its paths live under GST::ROOT's "gst-info" segment.
inline const QString GSTR1 = QStringLiteral("/dashboard/gst-info/gstr1");
inline const QString GSTR3B = QStringLiteral("/dashboard/gst-info/gstr3b");
inline const QString FORM20 = QStringLiteral("/dashboard/gst-info/form20");
inline const QString FORM21 = QStringLiteral("/dashboard/gst-info/form21");
} // namespace GST_FILING
namespace CLINIC {
inline const QString ROOT = QStringLiteral("/dashboard/clinic");
inline const QString DASHBOARD = QStringLiteral("/dashboard/clinic/dashboard");
inline const QString PATIENTS = QStringLiteral("/dashboard/clinic/patients");
inline const QString PRESCRIPTIONS = QStringLiteral("/dashboard/clinic/prescriptions");
inline const QString CREATE_PRESCRIPTION = QStringLiteral("/dashboard/clinic/prescriptions/create");
inline const QString QUEUE = QStringLiteral("/dashboard/clinic/queue");
inline const QString PATIENT_GENERATOR = QStringLiteral("/dashboard/clinic/patient-generator");
inline const QString DOCTOR_DASHBOARD = QStringLiteral("/dashboard/clinic/doctor-dashboard");
inline const QString DIAGNOSES = QStringLiteral("/dashboard/clinic/diagnoses");
inline const QString CREATE_DIAGNOSIS = QStringLiteral("/dashboard/clinic/diagnoses/create");
inline const QString EDIT_DIAGNOSIS = QStringLiteral("/dashboard/clinic/diagnoses/edit/{id}");
} // namespace CLINIC
} // namespace DASHBOARD_ROUTES

// One row of dashboardRoutes(): a dotted name and the constant's path. routeTree() also uses the
// name to pick the product views that get roles, so it is more than a label.
struct NamedRoute {
    QString name; // "INVENTORY.STOCK_TRANSFER"
    QString path; // "/dashboard/inventory/stock-transfer"
};

// Every DASHBOARD_ROUTES constant, in table order.
const QVector<NamedRoute> &dashboardRoutes();

// Fills the placeholders of a named path: routePath(SALES::VIEW_HISTORY, 12) is
// "/dashboard/sales/view-sales-history/12". Without an id a trailing "/{id}" is dropped, so
// routePath(INVENTORY::ADD_ADJUSTMENT) is "/dashboard/inventory/stock-adjustment/add".
QString routePath(const QString &path, const QString &id = {});
// Formats id in decimal and goes through the string overload, so 0 and negative ids are kept in
// the path.
QString routePath(const QString &path, qint64 id);
// Fills placeholders by name. Use it for paths with more than one placeholder or with names other
// than "id"; missing or empty values drop their segment together with its slash.
QString routePath(const QString &path, const QVariantMap &params);

// The router's pattern for a named path: "{id}" becomes ":id".
QString routePattern(const QString &path);

// One route of the client's route tree: which guards run and whether the shell frames the view.
struct RouteSpec {
    // A router pattern with ":name" parameters, or a literal path for redirects. routeTree() never
    // holds two specs with the same pattern.
    QString pattern;
    // Set on every shell route and on the three full-window views; redirects leave it false.
    bool authGuard = false;  // signed in with a complete working context
    // Set only by routeTree()'s dashboard helper, so full-window views and redirects leave it
    // false.
    bool loginGuard = false; // signed in (the dashboard shell)
    // Set only for POS, WHOLESALE_POS and PRINT_SCHEDULE_REGISTER.
    bool fullWindow = false; // outside the shell: the counter, the print page
    // Empty for most routes. POS holds "permission" set to PERMISSIONS::VIEW_POS, and the product
    // add, edit and correction views hold "roles" set to productEditorRoles().
    QVariantMap data;        // "permission", "roles"
    // Non-empty only on redirect specs, which leave both guards false and data empty.
    QString redirectTo;
};

// The whole route tree below the sign-in views: /dashboard and every working view under it,
// /pos, /wholesale-pos, /print/schedule-register, the sign-up redirects. Views a later module
// builds are registered over these patterns.
QVector<RouteSpec> routeTree();

// Roles allowed on the product add, edit and correction views.
QStringList productEditorRoles();

} // namespace velmo::core
