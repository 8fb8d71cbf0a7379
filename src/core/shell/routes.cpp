/*
 * Keeps the table of named dashboard paths and builds the router's route tree from it.
 * dashboardRoutes() pairs each DASHBOARD_ROUTES constant with a dotted name. routePath() fills
 * "{name}" placeholders to make a concrete path, and routePattern() turns them into ":name" router
 * patterns. routeTree() first adds redirects and the full-window views, then one guarded root per
 * dashboard area, then a guarded route for each table path under /dashboard/. A shared set of seen
 * patterns means the first registration of a pattern wins. The product add, edit and correction
 * views also carry the role list from productEditorRoles().
 */
#include "core/shell/routes.h"

#include "core/shell/permissions.h"

#include <QRegularExpression>
#include <QSet>

namespace velmo::core {

// Returns a reference to one function-local table that is built on the first call and kept for the
// life of the program. Callers may hold the reference and iterate it repeatedly without rebuilding
// it, and C++ initialises the static exactly once even if first calls race.
const QVector<NamedRoute> &dashboardRoutes() {
    // Each name is the constant's namespace path joined with dots, with ROOT for area roots. Some
    // paths appear under two names, such as OVERVIEW.AI_PREDICTION and
    // PHARMACY_INTELLIGENCE.PREDICTIONS, or PURCHASE.ALL and SUPPLIER.INVOICES. Four entries lie
    // outside /dashboard/. routeTree() copes with both through its seen set and its prefix check,
    // and for a shared path the earlier entry is the one it registers.
    static const QVector<NamedRoute> table{
        {QStringLiteral("DASHBOARD"), DASHBOARD_ROUTES::DASHBOARD},
        {QStringLiteral("POS"), DASHBOARD_ROUTES::POS},
        {QStringLiteral("WHOLESALE_POS"), DASHBOARD_ROUTES::WHOLESALE_POS},
        {QStringLiteral("PRINT_SCHEDULE_REGISTER"), DASHBOARD_ROUTES::PRINT_SCHEDULE_REGISTER},
        {QStringLiteral("PHARMACY_INTELLIGENCE.ROOT"), DASHBOARD_ROUTES::PHARMACY_INTELLIGENCE::ROOT},
        {QStringLiteral("PHARMACY_INTELLIGENCE.PREDICTIONS"),
         DASHBOARD_ROUTES::PHARMACY_INTELLIGENCE::PREDICTIONS},
        {QStringLiteral("PHARMACY_INTELLIGENCE.COST_SAVING"),
         DASHBOARD_ROUTES::PHARMACY_INTELLIGENCE::COST_SAVING},
        {QStringLiteral("PHARMACY_INTELLIGENCE.HEALTH_TRENDS"),
         DASHBOARD_ROUTES::PHARMACY_INTELLIGENCE::HEALTH_TRENDS},
        {QStringLiteral("PHARMACY_INTELLIGENCE.DISEASE_IN_AREA"),
         DASHBOARD_ROUTES::PHARMACY_INTELLIGENCE::DISEASE_IN_AREA},
        {QStringLiteral("PHARMACY_INTELLIGENCE.MEDICINE_CHAT"),
         DASHBOARD_ROUTES::PHARMACY_INTELLIGENCE::MEDICINE_CHAT},
        {QStringLiteral("OVERVIEW.ROOT"), DASHBOARD_ROUTES::OVERVIEW::ROOT},
        {QStringLiteral("OVERVIEW.AI_PREDICTION"), DASHBOARD_ROUTES::OVERVIEW::AI_PREDICTION},
        {QStringLiteral("OVERVIEW.SALES_DASHBOARD"), DASHBOARD_ROUTES::OVERVIEW::SALES_DASHBOARD},
        {QStringLiteral("OVERVIEW.STOCK_DASHBOARD"), DASHBOARD_ROUTES::OVERVIEW::STOCK_DASHBOARD},
        {QStringLiteral("OVERVIEW.PURCHASE_DASHBOARD"), DASHBOARD_ROUTES::OVERVIEW::PURCHASE_DASHBOARD},
        {QStringLiteral("OVERVIEW.EXPENSE_DASHBOARD"), DASHBOARD_ROUTES::OVERVIEW::EXPENSE_DASHBOARD},
        {QStringLiteral("OVERVIEW.EXPIRY_MANAGEMENT"), DASHBOARD_ROUTES::OVERVIEW::EXPIRY_MANAGEMENT},
        {QStringLiteral("OVERVIEW.LOSS_CONTROL"), DASHBOARD_ROUTES::OVERVIEW::LOSS_CONTROL},
        {QStringLiteral("SALES.ROOT"), DASHBOARD_ROUTES::SALES::ROOT},
        {QStringLiteral("SALES.ALL"), DASHBOARD_ROUTES::SALES::ALL},
        {QStringLiteral("SALES.ALL_RETURNS"), DASHBOARD_ROUTES::SALES::ALL_RETURNS},
        {QStringLiteral("SALES.ITEMS"), DASHBOARD_ROUTES::SALES::ITEMS},
        {QStringLiteral("SALES.DISCOUNT_SETTINGS"), DASHBOARD_ROUTES::SALES::DISCOUNT_SETTINGS},
        {QStringLiteral("SALES.VIEW_HISTORY"), DASHBOARD_ROUTES::SALES::VIEW_HISTORY},
        {QStringLiteral("SALES.VIEW_RETURN"), DASHBOARD_ROUTES::SALES::VIEW_RETURN},
        {QStringLiteral("SALES.CREATE_RETURN"), DASHBOARD_ROUTES::SALES::CREATE_RETURN},
        {QStringLiteral("SALES.EDIT_RETURN"), DASHBOARD_ROUTES::SALES::EDIT_RETURN},
        {QStringLiteral("PURCHASE.ROOT"), DASHBOARD_ROUTES::PURCHASE::ROOT},
        {QStringLiteral("PURCHASE.ALL"), DASHBOARD_ROUTES::PURCHASE::ALL},
        {QStringLiteral("PURCHASE.ALL_ORDERS"), DASHBOARD_ROUTES::PURCHASE::ALL_ORDERS},
        {QStringLiteral("PURCHASE.ALL_RETURNS"), DASHBOARD_ROUTES::PURCHASE::ALL_RETURNS},
        {QStringLiteral("PURCHASE.PURCHASE_ORDER"), DASHBOARD_ROUTES::PURCHASE::PURCHASE_ORDER},
        {QStringLiteral("PURCHASE.EDIT_ORDER"), DASHBOARD_ROUTES::PURCHASE::EDIT_ORDER},
        {QStringLiteral("PURCHASE.CREATE_INVOICE"), DASHBOARD_ROUTES::PURCHASE::CREATE_INVOICE},
        {QStringLiteral("PURCHASE.BULK_UPLOAD"), DASHBOARD_ROUTES::PURCHASE::BULK_UPLOAD},
        {QStringLiteral("PURCHASE.WANTED_BOOK"), DASHBOARD_ROUTES::PURCHASE::WANTED_BOOK},
        {QStringLiteral("PURCHASE.ADD_WANTED_BOOK"), DASHBOARD_ROUTES::PURCHASE::ADD_WANTED_BOOK},
        {QStringLiteral("PURCHASE.EDIT_WANTED_BOOK"), DASHBOARD_ROUTES::PURCHASE::EDIT_WANTED_BOOK},
        {QStringLiteral("PURCHASE.CREATE_RETURN"), DASHBOARD_ROUTES::PURCHASE::CREATE_RETURN},
        {QStringLiteral("PURCHASE.EDIT_RETURN"), DASHBOARD_ROUTES::PURCHASE::EDIT_RETURN},
        {QStringLiteral("PURCHASE.VIEW_RETURN"), DASHBOARD_ROUTES::PURCHASE::VIEW_RETURN},
        {QStringLiteral("PURCHASE.EXPIRY_RETURN"), DASHBOARD_ROUTES::PURCHASE::EXPIRY_RETURN},
        {QStringLiteral("PURCHASE.EDIT_INVOICE"), DASHBOARD_ROUTES::PURCHASE::EDIT_INVOICE},
        {QStringLiteral("STOCK_ENTRY_HUB.ROOT"), DASHBOARD_ROUTES::STOCK_ENTRY_HUB::ROOT},
        {QStringLiteral("STOCK_ENTRY_HUB.STOCK_ENTRY"), DASHBOARD_ROUTES::STOCK_ENTRY_HUB::STOCK_ENTRY},
        {QStringLiteral("INVENTORY.ROOT"), DASHBOARD_ROUTES::INVENTORY::ROOT},
        {QStringLiteral("INVENTORY.ALL"), DASHBOARD_ROUTES::INVENTORY::ALL},
        {QStringLiteral("INVENTORY.FAST_INVENTORY"), DASHBOARD_ROUTES::INVENTORY::FAST_INVENTORY},
        {QStringLiteral("INVENTORY.LOW_STOCK"), DASHBOARD_ROUTES::INVENTORY::LOW_STOCK},
        {QStringLiteral("INVENTORY.REORDER"), DASHBOARD_ROUTES::INVENTORY::REORDER},
        {QStringLiteral("INVENTORY.NON_MOVING"), DASHBOARD_ROUTES::INVENTORY::NON_MOVING},
        {QStringLiteral("INVENTORY.STOCK_ADJUSTMENT"), DASHBOARD_ROUTES::INVENTORY::STOCK_ADJUSTMENT},
        {QStringLiteral("INVENTORY.EXPIRED_STOCKS"), DASHBOARD_ROUTES::INVENTORY::EXPIRED_STOCKS},
        {QStringLiteral("INVENTORY.STOCK_AUDIT"), DASHBOARD_ROUTES::INVENTORY::STOCK_AUDIT},
        {QStringLiteral("INVENTORY.ADD_ADJUSTMENT"), DASHBOARD_ROUTES::INVENTORY::ADD_ADJUSTMENT},
        {QStringLiteral("INVENTORY.VIEW_ADJUSTMENT"), DASHBOARD_ROUTES::INVENTORY::VIEW_ADJUSTMENT},
        {QStringLiteral("INVENTORY.EDIT_ADJUSTMENT"), DASHBOARD_ROUTES::INVENTORY::EDIT_ADJUSTMENT},
        {QStringLiteral("INVENTORY.STOCK_TRANSFER"), DASHBOARD_ROUTES::INVENTORY::STOCK_TRANSFER},
        {QStringLiteral("INVENTORY.CREATE_TRANSFER"), DASHBOARD_ROUTES::INVENTORY::CREATE_TRANSFER},
        {QStringLiteral("INVENTORY.VIEW_TRANSFER"), DASHBOARD_ROUTES::INVENTORY::VIEW_TRANSFER},
        {QStringLiteral("INVENTORY.RECEIVE_TRANSFER"), DASHBOARD_ROUTES::INVENTORY::RECEIVE_TRANSFER},
        {QStringLiteral("WHOLESALE.ROOT"), DASHBOARD_ROUTES::WHOLESALE::ROOT},
        {QStringLiteral("WHOLESALE.CUSTOMERS"), DASHBOARD_ROUTES::WHOLESALE::CUSTOMERS},
        {QStringLiteral("WHOLESALE.VIEW_CUSTOMER"), DASHBOARD_ROUTES::WHOLESALE::VIEW_CUSTOMER},
        {QStringLiteral("WHOLESALE.INVOICES"), DASHBOARD_ROUTES::WHOLESALE::INVOICES},
        {QStringLiteral("WHOLESALE.RETURNS"), DASHBOARD_ROUTES::WHOLESALE::RETURNS},
        {QStringLiteral("WHOLESALE.PDC_REGISTER"), DASHBOARD_ROUTES::WHOLESALE::PDC_REGISTER},
        {QStringLiteral("WHOLESALE.AGING_REPORT"), DASHBOARD_ROUTES::WHOLESALE::AGING_REPORT},
        {QStringLiteral("WHOLESALE.FORM_6A"), DASHBOARD_ROUTES::WHOLESALE::FORM_6A},
        {QStringLiteral("WHOLESALE.FORM_26A"), DASHBOARD_ROUTES::WHOLESALE::FORM_26A},
        {QStringLiteral("WHOLESALE.LOGISTICS.SALESMEN"), DASHBOARD_ROUTES::WHOLESALE::LOGISTICS::SALESMEN},
        {QStringLiteral("WHOLESALE.LOGISTICS.ROUTES"), DASHBOARD_ROUTES::WHOLESALE::LOGISTICS::ROUTES},
        {QStringLiteral("WHOLESALE.LOGISTICS.TRANSPORTS"),
         DASHBOARD_ROUTES::WHOLESALE::LOGISTICS::TRANSPORTS},
        {QStringLiteral("PRODUCTS.ROOT"), DASHBOARD_ROUTES::PRODUCTS::ROOT},
        {QStringLiteral("PRODUCTS.ALL"), DASHBOARD_ROUTES::PRODUCTS::ALL},
        {QStringLiteral("PRODUCTS.ADD"), DASHBOARD_ROUTES::PRODUCTS::ADD},
        {QStringLiteral("PRODUCTS.IMPORT_EXPORT"), DASHBOARD_ROUTES::PRODUCTS::IMPORT_EXPORT},
        {QStringLiteral("PRODUCTS.VIEW"), DASHBOARD_ROUTES::PRODUCTS::VIEW},
        {QStringLiteral("PRODUCTS.EDIT"), DASHBOARD_ROUTES::PRODUCTS::EDIT},
        {QStringLiteral("PRODUCTS.CORRECTION"), DASHBOARD_ROUTES::PRODUCTS::CORRECTION},
        {QStringLiteral("CATEGORIES.ROOT"), DASHBOARD_ROUTES::CATEGORIES::ROOT},
        {QStringLiteral("CATEGORIES.ALL"), DASHBOARD_ROUTES::CATEGORIES::ALL},
        {QStringLiteral("CATEGORIES.ADD"), DASHBOARD_ROUTES::CATEGORIES::ADD},
        {QStringLiteral("CATEGORIES.VIEW"), DASHBOARD_ROUTES::CATEGORIES::VIEW},
        {QStringLiteral("CATEGORIES.EDIT"), DASHBOARD_ROUTES::CATEGORIES::EDIT},
        {QStringLiteral("DOCTOR.ROOT"), DASHBOARD_ROUTES::DOCTOR::ROOT},
        {QStringLiteral("DOCTOR.ALL"), DASHBOARD_ROUTES::DOCTOR::ALL},
        {QStringLiteral("DOCTOR.ADD"), DASHBOARD_ROUTES::DOCTOR::ADD},
        {QStringLiteral("DOCTOR.VIEW"), DASHBOARD_ROUTES::DOCTOR::VIEW},
        {QStringLiteral("DOCTOR.EDIT"), DASHBOARD_ROUTES::DOCTOR::EDIT},
        {QStringLiteral("SUPPLIER.ROOT"), DASHBOARD_ROUTES::SUPPLIER::ROOT},
        {QStringLiteral("SUPPLIER.ALL"), DASHBOARD_ROUTES::SUPPLIER::ALL},
        {QStringLiteral("SUPPLIER.ADD"), DASHBOARD_ROUTES::SUPPLIER::ADD},
        {QStringLiteral("SUPPLIER.PAYMENTS"), DASHBOARD_ROUTES::SUPPLIER::PAYMENTS},
        {QStringLiteral("SUPPLIER.INVOICES"), DASHBOARD_ROUTES::SUPPLIER::INVOICES},
        {QStringLiteral("SUPPLIER.DETAIL"), DASHBOARD_ROUTES::SUPPLIER::DETAIL},
        {QStringLiteral("SUPPLIER.EDIT"), DASHBOARD_ROUTES::SUPPLIER::EDIT},
        {QStringLiteral("CUSTOMER.ROOT"), DASHBOARD_ROUTES::CUSTOMER::ROOT},
        {QStringLiteral("CUSTOMER.ALL"), DASHBOARD_ROUTES::CUSTOMER::ALL},
        {QStringLiteral("CUSTOMER.ADD"), DASHBOARD_ROUTES::CUSTOMER::ADD},
        {QStringLiteral("CUSTOMER.LOYALTY"), DASHBOARD_ROUTES::CUSTOMER::LOYALTY},
        {QStringLiteral("CUSTOMER.FEEDBACK"), DASHBOARD_ROUTES::CUSTOMER::FEEDBACK},
        {QStringLiteral("CUSTOMER.VIEW"), DASHBOARD_ROUTES::CUSTOMER::VIEW},
        {QStringLiteral("CUSTOMER.EDIT"), DASHBOARD_ROUTES::CUSTOMER::EDIT},
        {QStringLiteral("CUSTOMER.WHATSAPP_PROMOTION"), DASHBOARD_ROUTES::CUSTOMER::WHATSAPP_PROMOTION},
        {QStringLiteral("CUSTOMER_CARE.ROOT"), DASHBOARD_ROUTES::CUSTOMER_CARE::ROOT},
        {QStringLiteral("CUSTOMER_CARE.OVERVIEW"), DASHBOARD_ROUTES::CUSTOMER_CARE::OVERVIEW},
        {QStringLiteral("CUSTOMER_CARE.REMINDERS"), DASHBOARD_ROUTES::CUSTOMER_CARE::REMINDERS},
        {QStringLiteral("CUSTOMER_CARE.SPECIAL_ORDERS"), DASHBOARD_ROUTES::CUSTOMER_CARE::SPECIAL_ORDERS},
        {QStringLiteral("CUSTOMER_CARE.INTERACTIONS"), DASHBOARD_ROUTES::CUSTOMER_CARE::INTERACTIONS},
        {QStringLiteral("HR.ROOT"), DASHBOARD_ROUTES::HR::ROOT},
        {QStringLiteral("HR.ALL"), DASHBOARD_ROUTES::HR::ALL},
        {QStringLiteral("HR.ADD_EMPLOYEE"), DASHBOARD_ROUTES::HR::ADD_EMPLOYEE},
        {QStringLiteral("HR.EDIT_EMPLOYEE"), DASHBOARD_ROUTES::HR::EDIT_EMPLOYEE},
        {QStringLiteral("HR.ATTENDANCE"), DASHBOARD_ROUTES::HR::ATTENDANCE},
        {QStringLiteral("HR.ADD_ATTENDANCE"), DASHBOARD_ROUTES::HR::ADD_ATTENDANCE},
        {QStringLiteral("HR.EDIT_ATTENDANCE"), DASHBOARD_ROUTES::HR::EDIT_ATTENDANCE},
        {QStringLiteral("HR.LEAVE"), DASHBOARD_ROUTES::HR::LEAVE},
        {QStringLiteral("HR.ADD_LEAVE"), DASHBOARD_ROUTES::HR::ADD_LEAVE},
        {QStringLiteral("HR.EDIT_LEAVE"), DASHBOARD_ROUTES::HR::EDIT_LEAVE},
        {QStringLiteral("HR.PAYROLL"), DASHBOARD_ROUTES::HR::PAYROLL},
        {QStringLiteral("HR.ADD_PAYROLL"), DASHBOARD_ROUTES::HR::ADD_PAYROLL},
        {QStringLiteral("HR.EDIT_PAYROLL"), DASHBOARD_ROUTES::HR::EDIT_PAYROLL},
        {QStringLiteral("HR.SHIFTS"), DASHBOARD_ROUTES::HR::SHIFTS},
        {QStringLiteral("HR.ADD_SHIFT"), DASHBOARD_ROUTES::HR::ADD_SHIFT},
        {QStringLiteral("HR.EDIT_SHIFT"), DASHBOARD_ROUTES::HR::EDIT_SHIFT},
        {QStringLiteral("HR.VIEW_EMPLOYEE"), DASHBOARD_ROUTES::HR::VIEW_EMPLOYEE},
        {QStringLiteral("MEDICINE_GROUP.ROOT"), DASHBOARD_ROUTES::MEDICINE_GROUP::ROOT},
        {QStringLiteral("MEDICINE_GROUP.ALL"), DASHBOARD_ROUTES::MEDICINE_GROUP::ALL},
        {QStringLiteral("MEDICINE_GROUP.ADD"), DASHBOARD_ROUTES::MEDICINE_GROUP::ADD},
        {QStringLiteral("MEDICINE_GROUP.VIEW"), DASHBOARD_ROUTES::MEDICINE_GROUP::VIEW},
        {QStringLiteral("MEDICINE_GROUP.EDIT"), DASHBOARD_ROUTES::MEDICINE_GROUP::EDIT},
        {QStringLiteral("IAM.ROOT"), DASHBOARD_ROUTES::IAM::ROOT},
        {QStringLiteral("IAM.ALL"), DASHBOARD_ROUTES::IAM::ALL},
        {QStringLiteral("IAM.ADD_USER"), DASHBOARD_ROUTES::IAM::ADD_USER},
        {QStringLiteral("IAM.ROLES"), DASHBOARD_ROUTES::IAM::ROLES},
        {QStringLiteral("IAM.PERMISSIONS"), DASHBOARD_ROUTES::IAM::PERMISSIONS},
        {QStringLiteral("IAM.ASSIGNMENT"), DASHBOARD_ROUTES::IAM::ASSIGNMENT},
        {QStringLiteral("IAM.EDIT_USER"), DASHBOARD_ROUTES::IAM::EDIT_USER},
        {QStringLiteral("FINANCE.ROOT"), DASHBOARD_ROUTES::FINANCE::ROOT},
        {QStringLiteral("FINANCE.EXPENSES"), DASHBOARD_ROUTES::FINANCE::EXPENSES},
        {QStringLiteral("FINANCE.CASH_TRANSACTIONS"), DASHBOARD_ROUTES::FINANCE::CASH_TRANSACTIONS},
        {QStringLiteral("FINANCE.ACCOUNTS"), DASHBOARD_ROUTES::FINANCE::ACCOUNTS},
        {QStringLiteral("FINANCE.TRIAL_BALANCE"), DASHBOARD_ROUTES::FINANCE::TRIAL_BALANCE},
        {QStringLiteral("FINANCE.PROFIT_LOSS"), DASHBOARD_ROUTES::FINANCE::PROFIT_LOSS},
        {QStringLiteral("FINANCE.BALANCE_SHEET"), DASHBOARD_ROUTES::FINANCE::BALANCE_SHEET},
        {QStringLiteral("FINANCE.RECONCILIATION"), DASHBOARD_ROUTES::FINANCE::RECONCILIATION},
        {QStringLiteral("FINANCE.CUSTOMER_LEDGER"), DASHBOARD_ROUTES::FINANCE::CUSTOMER_LEDGER},
        {QStringLiteral("GST.ROOT"), DASHBOARD_ROUTES::GST::ROOT},
        {QStringLiteral("GST.REPORTS"), DASHBOARD_ROUTES::GST::REPORTS},
        {QStringLiteral("GST.VIEW"), DASHBOARD_ROUTES::GST::VIEW},
        {QStringLiteral("SETTINGS.ROOT"), DASHBOARD_ROUTES::SETTINGS::ROOT},
        {QStringLiteral("SETTINGS.SHOPS"), DASHBOARD_ROUTES::SETTINGS::SHOPS},
        {QStringLiteral("SETTINGS.ADD_COMPANY"), DASHBOARD_ROUTES::SETTINGS::ADD_COMPANY},
        {QStringLiteral("SETTINGS.EDIT_COMPANY"), DASHBOARD_ROUTES::SETTINGS::EDIT_COMPANY},
        {QStringLiteral("SETTINGS.VIEW_COMPANY"), DASHBOARD_ROUTES::SETTINGS::VIEW_COMPANY},
        {QStringLiteral("SETTINGS.ADD_BRANCH"), DASHBOARD_ROUTES::SETTINGS::ADD_BRANCH},
        {QStringLiteral("SETTINGS.VIEW_BRANCH"), DASHBOARD_ROUTES::SETTINGS::VIEW_BRANCH},
        {QStringLiteral("SETTINGS.TERMINALS"), DASHBOARD_ROUTES::SETTINGS::TERMINALS},
        {QStringLiteral("SETTINGS.PRINT_TEMPLATES"), DASHBOARD_ROUTES::SETTINGS::PRINT_TEMPLATES},
        {QStringLiteral("SETTINGS.BACKUP"), DASHBOARD_ROUTES::SETTINGS::BACKUP},
        {QStringLiteral("SETTINGS.AUDIT_LOGS"), DASHBOARD_ROUTES::SETTINGS::AUDIT_LOGS},
        {QStringLiteral("PROFILE.ROOT"), DASHBOARD_ROUTES::PROFILE::ROOT},
        {QStringLiteral("PROFILE.MY_PROFILE"), DASHBOARD_ROUTES::PROFILE::MY_PROFILE},
        {QStringLiteral("REPORTS.ROOT"), DASHBOARD_ROUTES::REPORTS::ROOT},
        {QStringLiteral("REPORTS.SALES"), DASHBOARD_ROUTES::REPORTS::SALES},
        {QStringLiteral("REPORTS.STOCK"), DASHBOARD_ROUTES::REPORTS::STOCK},
        {QStringLiteral("REPORTS.PURCHASE"), DASHBOARD_ROUTES::REPORTS::PURCHASE},
        {QStringLiteral("REPORTS.EXPENSE"), DASHBOARD_ROUTES::REPORTS::EXPENSE},
        {QStringLiteral("SUPPORT.ROOT"), DASHBOARD_ROUTES::SUPPORT::ROOT},
        {QStringLiteral("SUPPORT.HELP_CENTER"), DASHBOARD_ROUTES::SUPPORT::HELP_CENTER},
        {QStringLiteral("SUPPORT.CONTACT"), DASHBOARD_ROUTES::SUPPORT::CONTACT},
        {QStringLiteral("COMPLIANCE.ROOT"), DASHBOARD_ROUTES::COMPLIANCE::ROOT},
        {QStringLiteral("COMPLIANCE.SCHEDULE_H"), DASHBOARD_ROUTES::COMPLIANCE::SCHEDULE_H},
        {QStringLiteral("COMPLIANCE.H1_REGISTER"), DASHBOARD_ROUTES::COMPLIANCE::H1_REGISTER},
        {QStringLiteral("COMPLIANCE.NDPS_REGISTER"), DASHBOARD_ROUTES::COMPLIANCE::NDPS_REGISTER},
        {QStringLiteral("COMPLIANCE.PHARMACIST_ROSTER"), DASHBOARD_ROUTES::COMPLIANCE::PHARMACIST_ROSTER},
        {QStringLiteral("SALESMAN.ROOT"), DASHBOARD_ROUTES::SALESMAN::ROOT},
        {QStringLiteral("SALESMAN.ALL"), DASHBOARD_ROUTES::SALESMAN::ALL},
        {QStringLiteral("TNMSC.ROOT"), DASHBOARD_ROUTES::TNMSC::ROOT},
        {QStringLiteral("TNMSC.ALL"), DASHBOARD_ROUTES::TNMSC::ALL},
        {QStringLiteral("CREDIT_NOTES.ROOT"), DASHBOARD_ROUTES::CREDIT_NOTES::ROOT},
        {QStringLiteral("CREDIT_NOTES.ALL"), DASHBOARD_ROUTES::CREDIT_NOTES::ALL},
        {QStringLiteral("GST_FILING.GSTR1"), DASHBOARD_ROUTES::GST_FILING::GSTR1},
        {QStringLiteral("GST_FILING.GSTR3B"), DASHBOARD_ROUTES::GST_FILING::GSTR3B},
        {QStringLiteral("GST_FILING.FORM20"), DASHBOARD_ROUTES::GST_FILING::FORM20},
        {QStringLiteral("GST_FILING.FORM21"), DASHBOARD_ROUTES::GST_FILING::FORM21},
        {QStringLiteral("CLINIC.ROOT"), DASHBOARD_ROUTES::CLINIC::ROOT},
        {QStringLiteral("CLINIC.DASHBOARD"), DASHBOARD_ROUTES::CLINIC::DASHBOARD},
        {QStringLiteral("CLINIC.PATIENTS"), DASHBOARD_ROUTES::CLINIC::PATIENTS},
        {QStringLiteral("CLINIC.PRESCRIPTIONS"), DASHBOARD_ROUTES::CLINIC::PRESCRIPTIONS},
        {QStringLiteral("CLINIC.CREATE_PRESCRIPTION"), DASHBOARD_ROUTES::CLINIC::CREATE_PRESCRIPTION},
        {QStringLiteral("CLINIC.QUEUE"), DASHBOARD_ROUTES::CLINIC::QUEUE},
        {QStringLiteral("CLINIC.PATIENT_GENERATOR"), DASHBOARD_ROUTES::CLINIC::PATIENT_GENERATOR},
        {QStringLiteral("CLINIC.DOCTOR_DASHBOARD"), DASHBOARD_ROUTES::CLINIC::DOCTOR_DASHBOARD},
        {QStringLiteral("CLINIC.DIAGNOSES"), DASHBOARD_ROUTES::CLINIC::DIAGNOSES},
        {QStringLiteral("CLINIC.CREATE_DIAGNOSIS"), DASHBOARD_ROUTES::CLINIC::CREATE_DIAGNOSIS},
        {QStringLiteral("CLINIC.EDIT_DIAGNOSIS"), DASHBOARD_ROUTES::CLINIC::EDIT_DIAGNOSIS},
    };
    return table;
}

// Builds a concrete path by replacing every "/{name}" segment with "/" plus params[name] as a
// string. A name missing from params, or whose value converts to an empty string, removes its
// whole segment including the slash. For example, SETTINGS::VIEW_BRANCH with companyId 3 and
// branchId 7 gives "/dashboard/settings/branches/view-company/3/branch/7", while the same call
// with an empty map gives "/dashboard/settings/branches/view-company/branch". Keys in params that
// match no placeholder are ignored.
QString routePath(const QString &path, const QVariantMap &params) {
    // Edits go into a copy, so path keeps the original text that the match offsets refer to.
    QString result = path;
    // The leading slash is part of the match so that an empty value can drop the separator too.
    // Names are letters only, so a brace group holding digits or underscores is left in the result
    // untouched. The expression is static so it is compiled once across calls.
    static const QRegularExpression placeholder(QStringLiteral("/\\{([A-Za-z]+)\\}"));
    // Matches are found on the unedited path. Their offsets remain valid in result only while the
    // text before each match has not yet been changed.
    QRegularExpressionMatchIterator it = placeholder.globalMatch(path);
    // Replace from the end so earlier offsets stay valid.
    QList<QRegularExpressionMatch> matches;
    // Prepending reverses the match order, so the loop below edits the rightmost placeholder
    // first. For VIEW_BRANCH, "/{branchId}" is replaced before "/{companyId}", so the companyId
    // offset still points at unchanged text when its turn comes.
    while (it.hasNext())
        matches.prepend(it.next());
    for (const QRegularExpressionMatch &m : matches) {
        // captured(1) is the bare name, e.g. "id" for "/{id}". A missing key yields an invalid
        // QVariant whose string is empty, while a numeric 0 becomes "0", which is not empty and so
        // is kept.
        const QString value = params.value(m.captured(1)).toString();
        // Replaces the whole matched span, slash included. "/{id}" with "12" becomes "/12", and
        // with "" it disappears.
        result.replace(m.capturedStart(), m.capturedLength(),
                       value.isEmpty() ? QString() : QLatin1Char('/') + value);
    }
    return result;
}

// Shortcut that fills only a placeholder named "id". The default empty id drops "/{id}", which is
// how routePath(INVENTORY::ADD_ADJUSTMENT) yields the ".../add" form that routeTree() registers.
// Placeholders with other names, such as those in SETTINGS::VIEW_BRANCH, are dropped as well,
// because the map has no key for them.
QString routePath(const QString &path, const QString &id) {
    return routePath(path, QVariantMap{{QStringLiteral("id"), id}});
}

// Formats the number in decimal, so 12 becomes "12", and a zero id still produces "/0" instead of
// dropping the segment.
QString routePath(const QString &path, qint64 id) {
    return routePath(path, QString::number(id));
}

// Turns each "{name}" into ":name" and leaves everything else, slashes included, unchanged.
// "/dashboard/products/edit/{id}" becomes "/dashboard/products/edit/:id", and a path without
// placeholders is returned as is.
QString routePattern(const QString &path) {
    // Unlike in routePath(), no slash is matched, because the segment stays and only its braces
    // change.
    static const QRegularExpression placeholder(QStringLiteral("\\{([A-Za-z]+)\\}"));
    QString pattern = path;
    // ":\\1" inserts a colon followed by the first capture, the name without its braces.
    pattern.replace(placeholder, QStringLiteral(":\\1"));
    return pattern;
}

// Built fresh on each call. routeTree() stores this list under the "roles" key of the product add,
// edit and correction routes.
QStringList productEditorRoles() {
    return {QStringLiteral("owner"), QStringLiteral("admin"), QStringLiteral("super_admin")};
}

// Rebuilds the whole list on each call. The order of the steps below decides which spec a pattern
// gets, because each step records its pattern in seen and later steps skip patterns already there.
// A redirect or full-window view registered first therefore keeps its pattern even if an area root
// or table entry names the same path. The result holds redirects first, then POS, wholesale POS
// and the print page, then area roots, then table entries in table order.
QVector<RouteSpec> routeTree() {
    QVector<RouteSpec> tree;
    // Patterns already placed in tree. This set is the only guard against duplicates; tree itself
    // is never searched.
    QSet<QString> seen;
    // Adds a dashboard-shell route with both guards set and returns a reference to the stored copy
    // so the caller can add data. The reference points into tree and is invalidated by the next
    // append, so it must be used before another route is added. The helper records the pattern but
    // does not check seen; callers do that first.
    auto dashboard = [&](const QString &pattern) -> RouteSpec & {
        seen.insert(pattern);
        RouteSpec spec;
        spec.pattern = pattern;
        spec.authGuard = true;
        spec.loginGuard = true;
        tree.append(spec);
        return tree.last();
    };
    // Redirect routes set neither guard and carry only the target. Like dashboard(), this helper
    // records the pattern without checking seen.
    auto redirect = [&](const QString &pattern, const QString &target) {
        seen.insert(pattern);
        RouteSpec spec;
        spec.pattern = pattern;
        spec.redirectTo = target;
        tree.append(spec);
    };

    // The empty child of /dashboard and "overview" lead to the dashboard hub; the help area opens
    // on the help center.
    redirect(QStringLiteral("/dashboard"), DASHBOARD_ROUTES::OVERVIEW::ROOT);
    // "/dashboard/overview" is not among the area roots below, so this redirect is its only route.
    redirect(QStringLiteral("/dashboard/overview"), DASHBOARD_ROUTES::OVERVIEW::ROOT);
    // SUPPORT::ROOT is claimed here, so the later SUPPORT.ROOT table entry is skipped and the
    // support root never gets a view of its own.
    redirect(DASHBOARD_ROUTES::SUPPORT::ROOT, DASHBOARD_ROUTES::SUPPORT::HELP_CENTER);
    // These two sign-up paths lie outside /dashboard/ and are reachable only through these
    // redirects. Their target is not registered in this tree.
    redirect(QStringLiteral("/auth/register"), QStringLiteral("/auth/setup"));
    redirect(QStringLiteral("/auth/verify"), QStringLiteral("/auth/setup"));

    // POS sets authGuard but not loginGuard, plus fullWindow, so it opens outside the shell. It is
    // the only route here with a "permission" entry. It is added by hand because its path lies
    // outside /dashboard/, and the table loop would skip it.
    RouteSpec pos;
    pos.pattern = DASHBOARD_ROUTES::POS;
    pos.authGuard = true;
    pos.fullWindow = true;
    pos.data.insert(QStringLiteral("permission"), PERMISSIONS::VIEW_POS);
    tree.append(pos);
    seen.insert(pos.pattern);

    // These two get the same guards and window mode as POS but no permission entry. Both paths are
    // outside /dashboard/, so the table loop below would skip them.
    for (const QString &path : {DASHBOARD_ROUTES::WHOLESALE_POS, DASHBOARD_ROUTES::PRINT_SCHEDULE_REGISTER}) {
        RouteSpec spec;
        spec.pattern = path;
        spec.authGuard = true;
        spec.fullWindow = true;
        tree.append(spec);
        seen.insert(path);
    }

    // Area roots of /dashboard (each opens the area of its module).
    for (const char *area : {"dashboard-hub",   "pharmacy-intelligence",
                             "report",          "supplier",
                             "sales",           "products",
                             "categories",      "hr-management",
                             "finance",         "customer",
                             "doctor",          "inventory",
                             "medicine-group",  "user-role-management",
                             "gst-info",        "purchase",
                             "stock-entry-hub", "settings",
                             "compliance",      "profile",
                             "salesman",        "reports-hub",
                             "tnmsc",           "wholesale",
                             "customer-care",   "clinic"}) {
        // Builds "/dashboard/<area>" for each listed area. Most of these equal a table ROOT
        // constant, so registering them here makes the table's ROOT entries skip. Others, such as
        // "reports-hub", exist only here.
        const QString pattern = QStringLiteral("/dashboard/") + QLatin1String(area);
        // Keeps an earlier redirect or root from being registered twice, and would also drop a
        // repeated area name in the list.
        if (!seen.contains(pattern))
            dashboard(pattern);
    }

    // Copied once for the comparison inside the loop.
    const QString addAdjustment = DASHBOARD_ROUTES::INVENTORY::ADD_ADJUSTMENT;
    for (const NamedRoute &named : dashboardRoutes()) {
        // Each table path becomes its router pattern, so a path with "{id}" gives one ":id" route.
        QStringList patterns{routePattern(named.path)};
        // The adjustment form opens both empty and for an existing adjustment.
        if (named.path == addAdjustment)
            patterns << routePattern(routePath(addAdjustment));
        for (const QString &pattern : patterns) {
            // Skips a pattern already claimed by a redirect, full-window view, area root or
            // earlier table entry, and any pattern outside "/dashboard/". The prefix test drops
            // DASHBOARD, POS, WHOLESALE_POS and PRINT_SCHEDULE_REGISTER, which were handled above;
            // "/dashboard" itself fails it for lacking the trailing slash.
            if (seen.contains(pattern) || !pattern.startsWith(QLatin1String("/dashboard/")))
                continue;
            // Used at once, before the next dashboard() call can invalidate it.
            RouteSpec &spec = dashboard(pattern);
            // Roles are attached by table name, not by path, so renaming these three entries in
            // dashboardRoutes() would stop the roles being attached. For ADD the pattern is the
            // plain path; for EDIT and CORRECTION it is the ":id" form.
            if (named.name == QLatin1String("PRODUCTS.ADD") || named.name == QLatin1String("PRODUCTS.EDIT") ||
                named.name == QLatin1String("PRODUCTS.CORRECTION"))
                spec.data.insert(QStringLiteral("roles"), productEditorRoles());
        }
    }
    // Returned by value; callers get their own list.
    return tree;
}

} // namespace velmo::core
