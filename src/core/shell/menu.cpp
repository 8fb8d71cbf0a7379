/*
 * Holds the dashboard sidebar as one fixed table of sections and entries, each carrying its own
 * visibility rules: an operation mode, a list of company types and a list of view permissions.
 * makeMenu fills the table, menuTable hands out that single copy, and buildMenu filters it against
 * a MenuContext to give the menu a user actually sees. Sections and entries pass the same two
 * gates, modeFits and companyTypeFits, and entries add the permission check in entryFits. Table
 * order matters: it is the sidebar order and, where shortcut texts repeat, decides which entry a
 * key opens.
 */
#include "core/shell/menu.h"

#include "core/shell/permissions.h"
#include "core/shell/routes.h"

namespace velmo::core {

namespace {

// Builds one entry from positional values in the order label, tooltip, icon, image, path, view
// permissions, company types, mode and shortcut text. Children start empty and are appended by the
// caller, as the logistics group below does. An empty type list or mode means no restriction, and
// an empty permission list means no permission check in entryFits.
MenuEntry entry(const QString &label, const QString &tooltip, const QString &icon, const QString &image,
                const QString &path, const QStringList &canView, const QStringList &companyTypes,
                const QString &mode, const QString &shortcut) {
    MenuEntry e;
    e.label = label;
    e.tooltip = tooltip;
    e.icon = icon;
    e.image = image;
    e.path = path;
    e.canView = canView;
    e.companyTypes = companyTypes;
    e.mode = mode;
    e.shortcut = shortcut;
    return e;
}

// Each braced block builds one section, appends its entries and pushes it onto the table, so the
// section and entry order here is exactly the order buildMenu preserves. The section's own company
// types and mode are tested by buildMenu before any of its entries, so a section that fails them
// hides every entry inside, whatever the entries' own rules say.
QVector<MenuSection> makeMenu() {
    QVector<MenuSection> menu;
    {
        // Limited to branch and wholesale company types with no mode: a clinic company never sees
        // it, while shop_and_clinic still does, because companyTypeFits lets that type through any
        // list containing branch.
        MenuSection s{QStringLiteral("Dashboard & AI"),
                      QStringLiteral("speed"),
                      QStringLiteral("speedometer.png"),
                      {QStringLiteral("branch"), QStringLiteral("wholesale")},
                      QString(),
                      {}};
        // With empty company types and mode, this entry is gated only by its section and by the
        // single permission in its list.
        s.entries << entry(QStringLiteral("Dashboard Hub"), QStringLiteral("General & Analytical Dashboards"),
                           QStringLiteral("dashboard"), QStringLiteral("sidebar/sales.png"),
                           DASHBOARD_ROUTES::OVERVIEW::ROOT, {PERMISSIONS::VIEW_DASHBOARD_HUB}, {}, QString(),
                           QStringLiteral("Alt+D"));
        s.entries << entry(QStringLiteral("AI Hub"), QStringLiteral("AI Predictions & Intelligence"),
                           QStringLiteral("psychology"), QStringLiteral("sidebar/report.png"),
                           DASHBOARD_ROUTES::PHARMACY_INTELLIGENCE::PREDICTIONS, {PERMISSIONS::VIEW_AI_HUB},
                           {}, QString(), QStringLiteral("Alt+A"));
        menu << s;
    }
    {
        // Retail mode on the section: for a branch company in operation mode "wholesale",
        // modeFits("retail", "wholesale") is false and the whole section, POS Billing included, is
        // dropped. With mode "retail" or an empty mode the section stays.
        MenuSection s{QStringLiteral("Retail Sales"),
                      QStringLiteral("point_of_sale"),
                      QStringLiteral("sidebar/sales.png"),
                      {QStringLiteral("branch")},
                      QStringLiteral("retail"),
                      {}};
        // Repeats branch and retail at entry level. entryFits checks them again after the section
        // has passed, so loosening only the section's gates would still leave this entry bound by
        // its own.
        s.entries << entry(QStringLiteral("POS Billing"), QStringLiteral("Retail Patient Billing"),
                           QStringLiteral("point_of_sale"), QStringLiteral("sidebar/Billing.png"),
                           DASHBOARD_ROUTES::POS, {PERMISSIONS::VIEW_POS}, {QStringLiteral("branch")},
                           QStringLiteral("retail"), QStringLiteral("Alt+P"));
        s.entries << entry(QStringLiteral("Bill History"), QStringLiteral("View Sales Invoices"),
                           QStringLiteral("receipt_long"), QStringLiteral("sidebar/sales-inv.png"),
                           DASHBOARD_ROUTES::SALES::ALL, {PERMISSIONS::VIEW_SALES_INVOICES}, {}, QString(),
                           QStringLiteral("Alt+S"));
        s.entries << entry(QStringLiteral("Sales Returns"), QStringLiteral("Manage Customer Returns"),
                           QStringLiteral("assignment_return"), QStringLiteral("sidebar/return.png"),
                           DASHBOARD_ROUTES::SALES::ALL_RETURNS, {PERMISSIONS::VIEW_SALES_RETURNS}, {},
                           QString(), QStringLiteral("Alt+R"));
        s.entries << entry(QStringLiteral("Customer Wanted"), QStringLiteral("Track requested items"),
                           QStringLiteral("playlist_add"), QStringLiteral("sidebar/pur-order.png"),
                           DASHBOARD_ROUTES::PURCHASE::WANTED_BOOK, {PERMISSIONS::VIEW_WANTED_BOOK}, {},
                           QString(), QStringLiteral("Alt+W"));
        menu << s;
    }
    {
        // A section with a single entry: when that entry's purchase-invoice permission is missing,
        // buildMenu finds the section empty and leaves the whole section out.
        MenuSection s{QStringLiteral("Stock Entry"),
                      QStringLiteral("add_box"),
                      QStringLiteral("sidebar/purchase.png"),
                      {QStringLiteral("branch"), QStringLiteral("wholesale")},
                      QString(),
                      {}};
        s.entries << entry(QStringLiteral("Stock Entry"),
                           QStringLiteral("Add stock manually, via CSV, image, or quick entry"),
                           QStringLiteral("post_add"), QStringLiteral("sidebar/create-new.png"),
                           DASHBOARD_ROUTES::STOCK_ENTRY_HUB::STOCK_ENTRY,
                           {PERMISSIONS::CREATE_PURCHASE_INVOICE}, {}, QString(), QStringLiteral("Alt+E"));
        menu << s;
    }
    {
        MenuSection s{QStringLiteral("Inventory"),
                      QStringLiteral("inventory_2"),
                      QStringLiteral("sidebar/inventory.png"),
                      {QStringLiteral("branch"), QStringLiteral("wholesale")},
                      QString(),
                      {}};
        s.entries << entry(QStringLiteral("Stock Hub"), QStringLiteral("Manage Stock, Products & Categories"),
                           QStringLiteral("inventory_2"), QStringLiteral("sidebar/stock-list.png"),
                           DASHBOARD_ROUTES::INVENTORY::ALL, {PERMISSIONS::VIEW_STOCK_LIST}, {}, QString(),
                           QStringLiteral("Alt+I"));
        s.entries << entry(QStringLiteral("Non-Moving Stocks"), QStringLiteral("Slow moving inventory"),
                           QStringLiteral("hourglass_bottom"), QStringLiteral("sidebar/inventory.png"),
                           DASHBOARD_ROUTES::INVENTORY::NON_MOVING, {PERMISSIONS::VIEW_NON_MOVING_STOCKS}, {},
                           QString(), QStringLiteral("Alt+Shift+N"));
        s.entries << entry(QStringLiteral("Stock Adjustments"), QStringLiteral("Manual adjustments"),
                           QStringLiteral("tune"), QStringLiteral("sidebar/inventory.png"),
                           DASHBOARD_ROUTES::INVENTORY::STOCK_ADJUSTMENT,
                           {PERMISSIONS::VIEW_STOCK_ADJUSTMENT}, {}, QString(), QStringLiteral("Alt+J"));
        // Alt+Shift+T is also the text of the Transporters child further down. Children of a group
        // never answer a shortcut in the shell's key rules, so this entry alone reacts to that
        // key.
        s.entries << entry(QStringLiteral("Stock Transfers"),
                           QStringLiteral("Transfer stock between branches"), QStringLiteral("swap_horiz"),
                           QStringLiteral("sidebar/inventory.png"),
                           DASHBOARD_ROUTES::INVENTORY::STOCK_TRANSFER, {PERMISSIONS::VIEW_STOCK_LIST}, {},
                           QString(), QStringLiteral("Alt+Shift+T"));
        s.entries << entry(QStringLiteral("Low Stock Alerts"), QStringLiteral("Items below reorder level"),
                           QStringLiteral("warning_amber"), QStringLiteral("sidebar/stock-list.png"),
                           DASHBOARD_ROUTES::INVENTORY::LOW_STOCK, {PERMISSIONS::VIEW_LOW_STOCK}, {},
                           QString(), QStringLiteral("Alt+Shift+L"));
        s.entries << entry(QStringLiteral("Smart Reorder"), QStringLiteral("AI-driven procurement"),
                           QStringLiteral("autorenew"), QStringLiteral("sidebar/pur-order.png"),
                           DASHBOARD_ROUTES::INVENTORY::REORDER, {PERMISSIONS::VIEW_REORDER}, {}, QString(),
                           QStringLiteral("Alt+Shift+O"));
        // Shares the stock-adjustment permission with Stock Adjustments, so for a given user the
        // two appear and disappear together.
        s.entries << entry(QStringLiteral("Physical Audit"), QStringLiteral("Audit stock counts"),
                           QStringLiteral("fact_check"), QStringLiteral("sidebar/stock-list.png"),
                           DASHBOARD_ROUTES::INVENTORY::STOCK_AUDIT, {PERMISSIONS::VIEW_STOCK_ADJUSTMENT}, {},
                           QString(), QStringLiteral("Alt+Shift+A"));
        menu << s;
    }
    {
        MenuSection s{QStringLiteral("Suppliers & Orders"),
                      QStringLiteral("local_shipping"),
                      QStringLiteral("sidebar/sup-new.png"),
                      {QStringLiteral("branch"), QStringLiteral("wholesale")},
                      QString(),
                      {}};
        s.entries << entry(QStringLiteral("Supplier List"), QStringLiteral("All Suppliers / Agencies"),
                           QStringLiteral("store"), QStringLiteral("sidebar/sup-new.png"),
                           DASHBOARD_ROUTES::SUPPLIER::ALL, {PERMISSIONS::VIEW_SUPPLIERS}, {}, QString(),
                           QStringLiteral("Alt+V"));
        s.entries << entry(QStringLiteral("Supplier Invoices"), QStringLiteral("Supplier Invoices History"),
                           QStringLiteral("description"), QStringLiteral("sidebar/invoice.png"),
                           DASHBOARD_ROUTES::SUPPLIER::INVOICES, {PERMISSIONS::VIEW_SUPPLIER_INVOICES}, {},
                           QString(), QStringLiteral("Alt+F"));
        s.entries << entry(QStringLiteral("Purchase Orders"), QStringLiteral("Manage POs"),
                           QStringLiteral("shopping_cart"), QStringLiteral("sidebar/pur-order.png"),
                           DASHBOARD_ROUTES::PURCHASE::ALL_ORDERS, {PERMISSIONS::VIEW_PURCHASE_ORDERS}, {},
                           QString(), QStringLiteral("Alt+O"));
        s.entries << entry(QStringLiteral("Supplier Payments"), QStringLiteral("Pending Payments"),
                           QStringLiteral("payments"), QStringLiteral("icons/payment.png"),
                           DASHBOARD_ROUTES::SUPPLIER::PAYMENTS, {PERMISSIONS::VIEW_SUPPLIER_PAYMENTS}, {},
                           QString(), QStringLiteral("Alt+Y"));
        // Alt+Shift+R is repeated on All Reports Hub. Because the first match in built-menu order
        // wins, this entry takes the key whenever it survives filtering. For a clinic company this
        // section fails companyTypeFits, so the key falls through to the reports entry.
        s.entries << entry(QStringLiteral("Supplier Returns"), QStringLiteral("Debit Notes / Returns"),
                           QStringLiteral("keyboard_return"), QStringLiteral("sidebar/return.png"),
                           DASHBOARD_ROUTES::PURCHASE::ALL_RETURNS, {PERMISSIONS::VIEW_PURCHASE_RETURNS}, {},
                           QString(), QStringLiteral("Alt+Shift+R"));
        menu << s;
    }
    {
        MenuSection s{QStringLiteral("Customers & CRM"),
                      QStringLiteral("groups"),
                      QStringLiteral("sidebar/customer.png"),
                      {QStringLiteral("branch")},
                      QStringLiteral("retail"),
                      {}};
        s.entries << entry(QStringLiteral("Patients / Walk-ins"),
                           QStringLiteral("Individual patient profiles"), QStringLiteral("people"),
                           QStringLiteral("sidebar/customer-new.png"), DASHBOARD_ROUTES::CUSTOMER::ALL,
                           {PERMISSIONS::VIEW_CUSTOMER_PROFILES}, {}, QStringLiteral("retail"),
                           QStringLiteral("Alt+K"));
        s.entries << entry(QStringLiteral("Loyalty Points"), QStringLiteral("Manage Loyalty Points"),
                           QStringLiteral("loyalty"), QStringLiteral("sidebar/loyel.png"),
                           DASHBOARD_ROUTES::CUSTOMER::LOYALTY, {PERMISSIONS::VIEW_LOYALTY_POINTS}, {},
                           QStringLiteral("retail"), QStringLiteral("Alt+L"));
        s.entries << entry(QStringLiteral("Prescribing Doctors"), QStringLiteral("Manage Doctor Profiles"),
                           QStringLiteral("medical_services"), QStringLiteral("sidebar/doctor-new.png"),
                           DASHBOARD_ROUTES::DOCTOR::ALL, {PERMISSIONS::VIEW_DOCTOR_PROFILES}, {},
                           QStringLiteral("retail"), QStringLiteral("Alt+Shift+D"));
        // Parsed as Key_7 with Alt and Shift set: the digit is kept as the key, not as the
        // character Shift produces.
        s.entries << entry(QStringLiteral("WhatsApp Promotion"),
                           QStringLiteral("Promotional WhatsApp messages"), QStringLiteral("campaign"),
                           QStringLiteral("sidebar/customer-new.png"),
                           DASHBOARD_ROUTES::CUSTOMER::WHATSAPP_PROMOTION, {PERMISSIONS::MANAGE_PROMOTIONS},
                           {}, QStringLiteral("retail"), QStringLiteral("Alt+Shift+7"));
        s.entries << entry(QStringLiteral("Customer Care"), QStringLiteral("Refill reminders & Orders"),
                           QStringLiteral("support_agent"), QStringLiteral("sidebar/customer.png"),
                           DASHBOARD_ROUTES::CUSTOMER_CARE::ROOT, {PERMISSIONS::MANAGE_CUSTOMER_CARE}, {},
                           QStringLiteral("retail"), QStringLiteral("Alt+Shift+C"));
        menu << s;
    }
    {
        // Branch and wholesale types with no mode, so a wholesale company keeps these registers in
        // any operation mode, while a clinic company loses the whole section.
        MenuSection s{QStringLiteral("Compliance & Taxation"),
                      QStringLiteral("gavel"),
                      QStringLiteral("sidebar/tax.png"),
                      {QStringLiteral("branch"), QStringLiteral("wholesale")},
                      QString(),
                      {}};
        s.entries << entry(QStringLiteral("Tax Summary"), QStringLiteral("GST Summary"),
                           QStringLiteral("summarize"), QStringLiteral("sidebar/tax-report.png"),
                           DASHBOARD_ROUTES::GST::REPORTS, {PERMISSIONS::VIEW_GST_REPORTS}, {}, QString(),
                           QStringLiteral("Alt+T"));
        s.entries << entry(QStringLiteral("GST Invoices"), QStringLiteral("Detailed GST Invoices"),
                           QStringLiteral("request_quote"), QStringLiteral("sidebar/tax-report.png"),
                           DASHBOARD_ROUTES::GST::VIEW, {PERMISSIONS::VIEW_GST_REPORTS}, {}, QString(),
                           QStringLiteral("Alt+G"));
        // The text parses to Key_1 with both Alt and Shift set, since a shifted digit stays a
        // digit. shortcutMatches requires Shift to agree as well, so a plain Alt+1 does not match
        // this entry.
        s.entries << entry(QStringLiteral("GSTR-1 Export"), QStringLiteral("GSTR-1 Filing Export"),
                           QStringLiteral("file_download"), QStringLiteral("sidebar/tax-report.png"),
                           DASHBOARD_ROUTES::GST_FILING::GSTR1, {PERMISSIONS::VIEW_GSTR_EXPORT}, {},
                           QString(), QStringLiteral("Alt+Shift+1"));
        s.entries << entry(QStringLiteral("GSTR-3B Export"), QStringLiteral("GSTR-3B Filing Export"),
                           QStringLiteral("file_download"), QStringLiteral("sidebar/tax-report.png"),
                           DASHBOARD_ROUTES::GST_FILING::GSTR3B, {PERMISSIONS::VIEW_GSTR_EXPORT}, {},
                           QString(), QStringLiteral("Alt+Shift+3"));
        s.entries << entry(QStringLiteral("Schedule Register"), QStringLiteral("Schedule H1 Register"),
                           QStringLiteral("menu_book"), QStringLiteral("sidebar/sales-inv.png"),
                           DASHBOARD_ROUTES::COMPLIANCE::H1_REGISTER, {PERMISSIONS::VIEW_SALES_INVOICES}, {},
                           QString(), QStringLiteral("Alt+Shift+X"));
        s.entries << entry(QStringLiteral("Schedule H Register"), QStringLiteral("Schedule H Drug Register"),
                           QStringLiteral("book"), QStringLiteral("sidebar/sales-inv.png"),
                           DASHBOARD_ROUTES::COMPLIANCE::SCHEDULE_H, {PERMISSIONS::VIEW_SCHEDULE_H_REGISTER},
                           {}, QString(), QStringLiteral("Alt+Shift+H"));
        s.entries << entry(QStringLiteral("NDPS Register"), QStringLiteral("Narcotic Drug Register"),
                           QStringLiteral("local_pharmacy"), QStringLiteral("sidebar/sales-inv.png"),
                           DASHBOARD_ROUTES::COMPLIANCE::NDPS_REGISTER, {PERMISSIONS::VIEW_NDPS_REGISTER}, {},
                           QString(), QStringLiteral("Alt+Shift+8"));
        s.entries << entry(QStringLiteral("Pharmacist Roster"), QStringLiteral("Pharmacist Duty Register"),
                           QStringLiteral("assignment_ind"), QStringLiteral("sidebar/staff.png"),
                           DASHBOARD_ROUTES::COMPLIANCE::PHARMACIST_ROSTER,
                           {PERMISSIONS::VIEW_PHARMACIST_ROSTER}, {}, QString(),
                           QStringLiteral("Alt+Shift+9"));
        // Form 20 and Form 21 share the drug-registers permission with the wholesale Form 6A and
        // Form 26A entries.
        s.entries << entry(QStringLiteral("Form 20 (Purchase)"),
                           QStringLiteral("Retail Purchase Register Export"), QStringLiteral("article"),
                           QStringLiteral("sidebar/tax-report.png"), DASHBOARD_ROUTES::GST_FILING::FORM20,
                           {PERMISSIONS::VIEW_DRUG_REGISTERS}, {}, QString(), QStringLiteral("Alt+Shift+0"));
        s.entries << entry(QStringLiteral("Form 21 (Sales)"), QStringLiteral("Retail Sale Register Export"),
                           QStringLiteral("article"), QStringLiteral("sidebar/tax-report.png"),
                           DASHBOARD_ROUTES::GST_FILING::FORM21, {PERMISSIONS::VIEW_DRUG_REGISTERS}, {},
                           QString(), QStringLiteral("Alt+Shift+Q"));
        menu << s;
    }
    {
        // Both the section's types and its mode name wholesale. A branch or shop_and_clinic
        // company never sees it, and a wholesale company loses it in operation mode "retail".
        MenuSection s{QStringLiteral("Wholesale Ecosystem"),
                      QStringLiteral("warehouse"),
                      QStringLiteral("sidebar/purchase.png"),
                      {QStringLiteral("wholesale")},
                      QStringLiteral("wholesale"),
                      {}};
        // Uses the same POS permission as POS Billing. The two are kept apart by company type: a
        // wholesale company sees only this one, and a branch or shop_and_clinic company sees only
        // the retail one.
        s.entries << entry(QStringLiteral("Wholesale POS"), QStringLiteral("B2B Wholesale Billing"),
                           QStringLiteral("storefront"), QStringLiteral("sidebar/Billing.png"),
                           DASHBOARD_ROUTES::WHOLESALE_POS, {PERMISSIONS::VIEW_POS},
                           {QStringLiteral("wholesale")}, QStringLiteral("wholesale"),
                           QStringLiteral("Alt+Shift+W"));
        s.entries << entry(QStringLiteral("B2B Customers (Retailers)"),
                           QStringLiteral("Manage B2B Party Profiles"), QStringLiteral("business"),
                           QStringLiteral("sidebar/customer-new.png"), DASHBOARD_ROUTES::WHOLESALE::CUSTOMERS,
                           {PERMISSIONS::VIEW_CUSTOMER_PROFILES}, {}, QStringLiteral("wholesale"),
                           QStringLiteral("Alt+B"));
        s.entries << entry(QStringLiteral("Wholesale Invoices"), QStringLiteral("Wholesale Sale History"),
                           QStringLiteral("receipt"), QStringLiteral("sidebar/sales-inv.png"),
                           DASHBOARD_ROUTES::WHOLESALE::INVOICES, {PERMISSIONS::VIEW_SALES_INVOICES}, {},
                           QStringLiteral("wholesale"), QStringLiteral("Alt+Shift+I"));
        s.entries << entry(QStringLiteral("Wholesale Returns"), QStringLiteral("B2B Sales Returns"),
                           QStringLiteral("undo"), QStringLiteral("sidebar/return.png"),
                           DASHBOARD_ROUTES::WHOLESALE::RETURNS, {PERMISSIONS::VIEW_SALES_RETURNS}, {},
                           QStringLiteral("wholesale"), QStringLiteral("Alt+Shift+Y"));
        s.entries << entry(QStringLiteral("PDC Register"), QStringLiteral("Manage Post-Dated Cheques"),
                           QStringLiteral("event_note"), QStringLiteral("icons/payment.png"),
                           DASHBOARD_ROUTES::WHOLESALE::PDC_REGISTER, {PERMISSIONS::VIEW_CASH_TRANSACTIONS},
                           {}, QStringLiteral("wholesale"), QStringLiteral("Alt+Shift+U"));
        s.entries << entry(QStringLiteral("Aging Report"), QStringLiteral("Customer Aging Buckets"),
                           QStringLiteral("timeline"), QStringLiteral("sidebar/tax-report.png"),
                           DASHBOARD_ROUTES::WHOLESALE::AGING_REPORT, {PERMISSIONS::VIEW_SALES_REPORTS}, {},
                           QStringLiteral("wholesale"), QStringLiteral("Alt+Shift+F"));
        // Alt+Shift+6 is repeated on Double-Entry Auditing in Finance. For a wholesale company
        // outside retail mode, this entry comes first in built order and takes the key. Elsewhere
        // this section is dropped and the finance entry answers, given its permission.
        s.entries << entry(QStringLiteral("Form 6A (Purchase)"),
                           QStringLiteral("Drug Purchase Register (B2B)"), QStringLiteral("inventory"),
                           QStringLiteral("sidebar/report.png"), DASHBOARD_ROUTES::WHOLESALE::FORM_6A,
                           {PERMISSIONS::VIEW_DRUG_REGISTERS}, {}, QStringLiteral("wholesale"),
                           QStringLiteral("Alt+Shift+6"));
        s.entries << entry(QStringLiteral("Form 26A (Disposal)"),
                           QStringLiteral("Drug Disposal Register (B2B)"), QStringLiteral("delete_sweep"),
                           QStringLiteral("sidebar/report.png"), DASHBOARD_ROUTES::WHOLESALE::FORM_26A,
                           {PERMISSIONS::VIEW_DRUG_REGISTERS}, {}, QStringLiteral("wholesale"),
                           QStringLiteral("Alt+Shift+2"));
        // A group entry with an empty path and an empty shortcut, so it opens nothing itself and
        // is reached only through its children. Its own permission is checked before the children
        // are looked at; if that check fails, the children are dropped with it even when the user
        // holds their permissions.
        MenuEntry logistics =
            entry(QStringLiteral("Logistics Management"), QStringLiteral("Field Ops & Distribution"),
                  QStringLiteral("local_shipping"), QStringLiteral("sidebar/staff.png"), QString(),
                  {PERMISSIONS::VIEW_SALES_REPORTS}, {}, QStringLiteral("wholesale"), QString());
        // Children have no image, mode or company types. They pass only through the section's and
        // group's gates plus their own permission.
        logistics.children << entry(
            QStringLiteral("Salesmen"), QStringLiteral("Manage Field Salesmen"),
            QStringLiteral("directions_walk"), QString(), DASHBOARD_ROUTES::WHOLESALE::LOGISTICS::SALESMEN,
            {PERMISSIONS::MANAGE_SALESMEN}, {}, QString(), QStringLiteral("Alt+Shift+S"));
        logistics.children << entry(
            QStringLiteral("Delivery Routes"), QStringLiteral("Distribution Routes"),
            QStringLiteral("alt_route"), QString(), DASHBOARD_ROUTES::WHOLESALE::LOGISTICS::ROUTES,
            {PERMISSIONS::VIEW_SALES_REPORTS}, {}, QString(), QStringLiteral("Alt+Shift+E"));
        logistics.children << entry(
            QStringLiteral("Transporters"), QStringLiteral("Transport Agencies"),
            QStringLiteral("local_shipping"), QString(), DASHBOARD_ROUTES::WHOLESALE::LOGISTICS::TRANSPORTS,
            {PERMISSIONS::VIEW_SUPPLIERS}, {}, QString(), QStringLiteral("Alt+Shift+T"));
        // Appended after its children are added: QVector stores a copy, so children appended to
        // logistics afterwards would not reach the table.
        s.entries << logistics;
        menu << s;
    }
    {
        // Clinic type only: a clinic or shop_and_clinic company sees it, and branch and wholesale
        // companies do not. Each entry repeats the clinic type, which entryFits checks again.
        MenuSection s{QStringLiteral("Clinic Management"),
                      QStringLiteral("local_hospital"),
                      QStringLiteral("sidebar/doctor-new.png"),
                      {QStringLiteral("clinic")},
                      QString(),
                      {}};
        s.entries << entry(QStringLiteral("Clinic Dashboard"), QStringLiteral("Clinic Overview"),
                           QStringLiteral("monitor_heart"), QStringLiteral("sidebar/doctor-new.png"),
                           DASHBOARD_ROUTES::CLINIC::DASHBOARD, {PERMISSIONS::VIEW_CLINIC_DASHBOARD},
                           {QStringLiteral("clinic")}, QString(), QStringLiteral("Alt+Shift+K"));
        s.entries << entry(QStringLiteral("Queue Management"), QStringLiteral("Manage Patient Tokens"),
                           QStringLiteral("format_list_numbered"), QStringLiteral("sidebar/pur-order.png"),
                           DASHBOARD_ROUTES::CLINIC::QUEUE, {PERMISSIONS::MANAGE_CLINIC_QUEUE},
                           {QStringLiteral("clinic")}, QString(), QStringLiteral("Alt+Q"));
        s.entries << entry(QStringLiteral("Patient Generator"), QStringLiteral("Generate Patient Tokens"),
                           QStringLiteral("confirmation_number"), QStringLiteral("sidebar/create-new.png"),
                           DASHBOARD_ROUTES::CLINIC::PATIENT_GENERATOR, {PERMISSIONS::GENERATE_PATIENTS},
                           {QStringLiteral("clinic")}, QString(), QStringLiteral("Alt+Shift+G"));
        menu << s;
    }
    {
        MenuSection s{QStringLiteral("Patient Management"),
                      QStringLiteral("people"),
                      QStringLiteral("sidebar/customer-new.png"),
                      {QStringLiteral("clinic")},
                      QString(),
                      {}};
        s.entries << entry(QStringLiteral("Patient List"), QStringLiteral("Manage Clinical Patients"),
                           QStringLiteral("people_alt"), QStringLiteral("sidebar/customer-new.png"),
                           DASHBOARD_ROUTES::CLINIC::PATIENTS, {PERMISSIONS::MANAGE_CLINIC_PATIENTS},
                           {QStringLiteral("clinic")}, QString(), QStringLiteral("Alt+Shift+P"));
        s.entries << entry(QStringLiteral("New Prescription"), QStringLiteral("Issue New Prescription"),
                           QStringLiteral("edit_note"), QStringLiteral("sidebar/Billing.png"),
                           DASHBOARD_ROUTES::CLINIC::CREATE_PRESCRIPTION, {PERMISSIONS::CREATE_PRESCRIPTION},
                           {QStringLiteral("clinic")}, QString(), QStringLiteral("Alt+Shift+V"));
        s.entries << entry(QStringLiteral("Doctor Dashboard"), QStringLiteral("Doctor Patient Queue"),
                           QStringLiteral("medical_information"), QStringLiteral("sidebar/pur-order.png"),
                           DASHBOARD_ROUTES::CLINIC::DOCTOR_DASHBOARD, {PERMISSIONS::VIEW_DOCTOR_DASHBOARD},
                           {QStringLiteral("clinic")}, QString(), QStringLiteral("Alt+Shift+B"));
        menu << s;
    }
    {
        MenuSection s{QStringLiteral("Medical Configuration"),
                      QStringLiteral("medical_services"),
                      QStringLiteral("sidebar/report.png"),
                      {QStringLiteral("clinic")},
                      QString(),
                      {}};
        // A single-entry section; it vanishes from the built menu without the diagnoses
        // permission.
        s.entries << entry(QStringLiteral("Diagnosis Master"), QStringLiteral("Manage ICD-10 Diagnoses"),
                           QStringLiteral("healing"), QStringLiteral("sidebar/report.png"),
                           DASHBOARD_ROUTES::CLINIC::DIAGNOSES, {PERMISSIONS::MANAGE_DIAGNOSES},
                           {QStringLiteral("clinic")}, QString(), QStringLiteral("Alt+Shift+M"));
        menu << s;
    }
    {
        // No section-level types or mode, so every company passes the section gate. The entry's
        // own list of clinic, branch and wholesale then decides, and shop_and_clinic passes it
        // through the branch and clinic members.
        MenuSection s{QStringLiteral("Reports Hub"),
                      QStringLiteral("assessment"),
                      QStringLiteral("sidebar/tax-report.png"),
                      {},
                      QString(),
                      {}};
        // Shares Alt+Shift+R with Supplier Returns, which comes earlier in the table and so takes
        // the key whenever both are in the built menu.
        s.entries << entry(QStringLiteral("All Reports Hub"), QStringLiteral("Main Reports Hub Overview"),
                           QStringLiteral("assessment"), QStringLiteral("sidebar/tax-report.png"),
                           DASHBOARD_ROUTES::REPORTS::ROOT, {PERMISSIONS::VIEW_SALES_REPORTS},
                           {QStringLiteral("clinic"), QStringLiteral("branch"), QStringLiteral("wholesale")},
                           QString(), QStringLiteral("Alt+Shift+R"));
        menu << s;
    }
    {
        // Like the sections after it, open to every company type and mode; only permissions trim
        // its entries.
        MenuSection s{QStringLiteral("Finance & Accounts"),
                      QStringLiteral("account_balance"),
                      QStringLiteral("sidebar/finance.png"),
                      {},
                      QString(),
                      {}};
        s.entries << entry(QStringLiteral("Expenses"), QStringLiteral("Company expenses"),
                           QStringLiteral("account_balance_wallet"), QStringLiteral("sidebar/expense.png"),
                           DASHBOARD_ROUTES::FINANCE::EXPENSES, {PERMISSIONS::VIEW_EXPENSES}, {}, QString(),
                           QStringLiteral("Alt+X"));
        s.entries << entry(QStringLiteral("Cash Transactions"), QStringLiteral("Manage cash transactions"),
                           QStringLiteral("currency_rupee"), QStringLiteral("sidebar/cash.png"),
                           DASHBOARD_ROUTES::FINANCE::CASH_TRANSACTIONS,
                           {PERMISSIONS::VIEW_CASH_TRANSACTIONS}, {}, QString(),
                           QStringLiteral("Alt+Shift+4"));
        s.entries << entry(QStringLiteral("Credit Notes"), QStringLiteral("Manage credit notes"),
                           QStringLiteral("note_alt"), QStringLiteral("sidebar/finance.png"),
                           DASHBOARD_ROUTES::CREDIT_NOTES::ALL, {PERMISSIONS::VIEW_CREDIT_NOTES}, {},
                           QString(), QStringLiteral("Alt+Shift+5"));
        // Gated by the credit-notes permission, like Credit Notes above. It shares Alt+Shift+6
        // with Form 6A, which wins wherever that entry survives filtering.
        s.entries << entry(QStringLiteral("Double-Entry Auditing"),
                           QStringLiteral("Double-entry accounting & auditing"), QStringLiteral("balance"),
                           QStringLiteral("sidebar/finance.png"), DASHBOARD_ROUTES::FINANCE::ACCOUNTS,
                           {PERMISSIONS::VIEW_CREDIT_NOTES}, {}, QString(), QStringLiteral("Alt+Shift+6"));
        menu << s;
    }
    {
        MenuSection s{QStringLiteral("Human Resources"),
                      QStringLiteral("badge"),
                      QStringLiteral("sidebar/hr.png"),
                      {},
                      QString(),
                      {}};
        s.entries << entry(
            QStringLiteral("HR Management"), QStringLiteral("Employees, attendance, leaves, and payroll"),
            QStringLiteral("badge"), QStringLiteral("sidebar/hr.png"), DASHBOARD_ROUTES::HR::ALL,
            {PERMISSIONS::VIEW_EMPLOYEES}, {}, QString(), QStringLiteral("Alt+Shift+J"));
        menu << s;
    }
    {
        MenuSection s{QStringLiteral("System Administration"),
                      QStringLiteral("settings"),
                      QStringLiteral("sidebar/settings.png"),
                      {},
                      QString(),
                      {}};
        // Company Settings and Printer Configuration share the shops permission; IAM and Printer
        // Configuration carry no shortcut text.
        s.entries << entry(QStringLiteral("Company Settings"),
                           QStringLiteral("Companies, branches, counters, and print configurations"),
                           QStringLiteral("domain"), QStringLiteral("sidebar/settings.png"),
                           DASHBOARD_ROUTES::SETTINGS::SHOPS, {PERMISSIONS::VIEW_SHOPS}, {}, QString(),
                           QStringLiteral("Alt+Z"));
        s.entries << entry(QStringLiteral("IAM"), QStringLiteral("System users, roles, and permissions"),
                           QStringLiteral("admin_panel_settings"), QStringLiteral("sidebar/roles.png"),
                           DASHBOARD_ROUTES::IAM::ALL, {PERMISSIONS::VIEW_USERS}, {}, QString(), QString());
        s.entries << entry(QStringLiteral("Printer Configuration"),
                           QStringLiteral("Configure bill formats and print settings"),
                           QStringLiteral("print"), QStringLiteral("sidebar/settings.png"),
                           DASHBOARD_ROUTES::SETTINGS::PRINT_TEMPLATES, {PERMISSIONS::VIEW_SHOPS}, {},
                           QString(), QString());
        menu << s;
    }
    return menu;
}

// Gates one entry or child on its own rules only; section and group gates are applied by buildMenu
// before it gets here. Mode and company type are checked first. An entry with an empty permission
// list is then visible to every user; otherwise the context's hasAnyPermission callable decides on
// the whole list. A context without that callable hides every entry that names a permission.
bool entryFits(const MenuEntry &entry, const MenuContext &context) {
    if (!modeFits(entry.mode, context.operationMode) ||
        !companyTypeFits(entry.companyTypes, context.companyType))
        return false;
    if (entry.canView.isEmpty())
        return true;
    return context.hasAnyPermission && context.hasAnyPermission(entry.canView);
}

} // namespace

// Builds the table on the first call only. The function-local static is initialised once,
// thread-safely under C++11 rules, and the returned reference stays valid for the rest of the
// program. The table is unfiltered; pass it to buildMenu for a user's view.
const QVector<MenuSection> &menuTable() {
    static const QVector<MenuSection> menu = makeMenu();
    return menu;
}

// Normalises the company's "type" field by trimming and lowercasing it, then treats an empty value
// or "shop" as "branch". A missing key reads as an empty string and so also becomes "branch". For
// example, " Shop " becomes "branch" and "WHOLESALE" becomes "wholesale". Other values, such as
// "shop_and_clinic", pass through unchanged.
QString companyTypeOf(const QJsonObject &company) {
    QString type = company.value(QLatin1String("type")).toString().trimmed().toLower();
    if (type.isEmpty() || type == QLatin1String("shop"))
        type = QStringLiteral("branch");
    return type;
}

// An item mode of "retail" is hidden only when the operation mode is exactly "wholesale", and
// "wholesale" only when it is exactly "retail". Any other item mode, including empty, always fits,
// so an empty or unknown operation mode shows both retail and wholesale items. Comparisons are
// case-sensitive.
bool modeFits(const QString &itemMode, const QString &operationMode) {
    if (itemMode == QLatin1String("retail"))
        return operationMode != QLatin1String("wholesale");
    if (itemMode == QLatin1String("wholesale"))
        return operationMode != QLatin1String("retail");
    return true;
}

// An empty type list fits every company; otherwise the company type must be listed.
// shop_and_clinic also fits any list naming branch or clinic: {"clinic"} fits it, {"wholesale"}
// does not.
bool companyTypeFits(const QStringList &itemTypes, const QString &companyType) {
    if (itemTypes.isEmpty() || itemTypes.contains(companyType))
        return true;
    return companyType == QLatin1String("shop_and_clinic") &&
           (itemTypes.contains(QLatin1String("branch")) || itemTypes.contains(QLatin1String("clinic")));
}

// Copies the table while filtering it for one context, keeping table order. A section that fails
// its own mode or type gate is skipped whole. The rest are copied with their entries cleared, then
// refilled with the entries that pass entryFits. A group keeps only its passing children and is
// dropped when none pass; a section left with no entries is dropped too. Section positions
// therefore shift between table and result, and the shell's section index refers to the result.
QVector<MenuSection> buildMenu(const QVector<MenuSection> &table, const MenuContext &context) {
    QVector<MenuSection> built;
    for (const MenuSection &section : table) {
        // The section gate reuses the same two checks that entryFits applies to entries, but no
        // permission is checked at section level.
        if (!modeFits(section.mode, context.operationMode) ||
            !companyTypeFits(section.companyTypes, context.companyType))
            continue;
        // Copying the section keeps every field other than the entry list, which is rebuilt below.
        MenuSection kept = section;
        kept.entries.clear();
        for (const MenuEntry &entry : section.entries) {
            if (!entryFits(entry, context))
                continue;
            MenuEntry keptEntry = entry;
            // Only entries that had children go through this step; a plain entry is kept as
            // copied.
            if (!entry.children.isEmpty()) {
                keptEntry.children.clear();
                for (const MenuEntry &child : entry.children) {
                    if (entryFits(child, context))
                        keptEntry.children << child;
                }
                // A group whose children are all hidden would open nothing.
                if (keptEntry.children.isEmpty())
                    continue;
            }
            kept.entries << keptEntry;
        }
        // An emptied section is left out, so it takes no position in the built menu.
        if (!kept.entries.isEmpty())
            built << kept;
    }
    return built;
}

// Counts every top-level entry plus its direct children, so a group counts itself too: a logistics
// group left with two children adds 3. Children of children are not looked at. An empty menu gives
// 0.
int menuEntryCount(const QVector<MenuSection> &menu) {
    int count = 0;
    for (const MenuSection &section : menu) {
        for (const MenuEntry &entry : section.entries)
            count += 1 + int(entry.children.size());
    }
    return count;
}

} // namespace velmo::core
