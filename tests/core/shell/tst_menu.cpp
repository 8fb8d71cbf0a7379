// Proves the sidebar menu and the shell's keyboard map: the filters by company type, operation
// mode and permission, the first-visible-entry rule for shared shortcuts, the dialog rules, and
// the shared list and confirm-dialog keys.

#include "core/shell/keymap.h"
#include "core/shell/menu.h"
#include "core/shell/permissions.h"
#include "core/shell/routes.h"

#include <QSet>
#include <QtTest>

using namespace velmo::core;

namespace {

// "*" holds every key (a privileged role); otherwise the listed keys.
MenuContext context(const QString &type, const QString &mode, const QStringList &keys) {
    // Builds a MenuContext around a permission check. The lambda captures `keys` by value, so the
    // check stays valid after the caller's list goes out of scope.
    MenuContext c;
    c.companyType = type;
    c.operationMode = mode;
    // Answers true when any wanted key is held. With "*" every request passes, including an empty
    // one. Without "*", an empty wanted list and an empty held list both answer false.
    c.hasAnyPermission = [keys](const QStringList &wanted) {
        if (keys.contains(QStringLiteral("*")))
            return true;
        for (const QString &key : wanted) {
            if (keys.contains(key))
                return true;
        }
        return false;
    };
    return c;
}

// Flattens the built menu to its section labels in menu order, so a test compares the exact
// sequence, not just membership.
QStringList sectionLabels(const QVector<MenuSection> &menu) {
    QStringList labels;
    for (const MenuSection &section : menu)
        labels << section.label;
    return labels;
}

// Lists labels depth-first, one level deep: each entry is followed at once by its children, so
// expected lists in the tests read in sidebar order.
QStringList entryLabels(const QVector<MenuSection> &menu) {
    QStringList labels;
    for (const MenuSection &section : menu) {
        for (const MenuEntry &entry : section.entries) {
            labels << entry.label;
            for (const MenuEntry &child : entry.children)
                labels << child.label;
        }
    }
    return labels;
}

// The wildcard held-key list, used when only company type and operation mode should decide what
// shows.
const QStringList kAll{QStringLiteral("*")};

} // namespace

class TestMenu : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Pins the static table: 15 sections and a menuEntryCount of 62. Adding or removing an entry
    // means updating this test and the count in ownerWithoutKeysSeesEveryFittingEntry.
    void tableHoldsEveryEntry() {
        QCOMPARE(menuTable().size(), 15);
        QCOMPARE(menuEntryCount(menuTable()), 62);
        // Every entry opens a registered route (its own view, or "Page Not Found" until built).
        QSet<QString> patterns;
        // Collects the route patterns as plain strings. Menu paths are matched against them by
        // exact text, so a path must appear in routeTree verbatim.
        for (const RouteSpec &spec : routeTree())
            patterns.insert(spec.pattern);
        for (const MenuSection &section : menuTable()) {
            for (const MenuEntry &entry : section.entries) {
                if (!entry.path.isEmpty())
                    QVERIFY2(patterns.contains(entry.path), qPrintable(entry.path));
                // A top-level entry is either a leaf with a path and no children, or a group with
                // children and no path. The inequality fails both when both are empty and when
                // both are set.
                QVERIFY2(entry.path.isEmpty() != entry.children.isEmpty(), qPrintable(entry.label));
                for (const MenuEntry &child : entry.children)
                    QVERIFY2(patterns.contains(child.path), qPrintable(child.path));
            }
        }
    }

    // Each row gives the exact section sequence for a company type and mode. Every key is held, so
    // only the type and mode filters act.
    void sectionsByCompanyAndMode_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("sections");

        const QStringList pharmacy{
            "Dashboard & AI",     "Retail Sales",    "Stock Entry",          "Inventory",
            "Suppliers & Orders", "Customers & CRM", "Compliance & Taxation"};
        const QStringList clinic{"Clinic Management", "Patient Management", "Medical Configuration"};
        const QStringList common{"Reports Hub", "Finance & Accounts", "Human Resources",
                                 "System Administration"};
        // Seven pharmacy sections followed by the four common ones, eleven in all.
        QTest::newRow("branch, hybrid") << "branch"
                                        << "hybrid" << pharmacy + common;
        // "shop" is passed through companyTypeOf in the test body, so it must come out as branch
        // and yield the branch list even in retail mode.
        QTest::newRow("shop counts as branch") << "shop"
                                               << "retail" << pharmacy + common;
        // The combined type shows the pharmacy sections, then the clinic sections, then the common
        // ones: 7 + 3 + 4 = 14 sections.
        QTest::newRow("shop and clinic") << "shop_and_clinic"
                                         << "hybrid" << pharmacy + clinic + common;
        QTest::newRow("clinic") << "clinic"
                                << "hybrid" << clinic + common;
        // Drops Retail Sales and Customers & CRM from the pharmacy list, and adds Wholesale
        // Ecosystem after Compliance & Taxation, ahead of the common sections.
        QTest::newRow("wholesale company, wholesale mode")
            << "wholesale"
            << "wholesale"
            << QStringList{"Dashboard & AI",     "Stock Entry",           "Inventory",
                           "Suppliers & Orders", "Compliance & Taxation", "Wholesale Ecosystem"} +
                   common;
        // Wholesale mode alone removes the same two sections but does not add Wholesale Ecosystem.
        // Together with the next row, this shows the section needs both the wholesale company type
        // and wholesale mode.
        QTest::newRow("branch in wholesale mode")
            << "branch"
            << "wholesale"
            << QStringList{"Dashboard & AI", "Stock Entry", "Inventory", "Suppliers & Orders",
                           "Compliance & Taxation"} +
                   common;
        // A wholesale company in retail mode gets the same trimmed list as a branch in wholesale
        // mode, so either wholesale setting drops Retail Sales and Customers & CRM.
        QTest::newRow("wholesale company, retail mode")
            << "wholesale"
            << "retail"
            << QStringList{"Dashboard & AI", "Stock Entry", "Inventory", "Suppliers & Orders",
                           "Compliance & Taxation"} +
                   common;
    }

    void sectionsByCompanyAndMode() {
        QFETCH(QString, type);
        QFETCH(QString, mode);
        QFETCH(QStringList, sections);
        // The raw type goes through companyTypeOf, as a stored company record would, before it
        // reaches the menu filter.
        const auto menu =
            buildMenu(menuTable(), context(companyTypeOf({{QStringLiteral("type"), type}}), mode, kAll));
        QCOMPARE(sectionLabels(menu), sections);
    }

    // A record without "type" falls back to branch. "shop" folds into branch, and "clinic" passes
    // through unchanged.
    void companyTypeDefaultsToBranch() {
        QCOMPARE(companyTypeOf({}), QStringLiteral("branch"));
        QCOMPARE(companyTypeOf({{QStringLiteral("type"), QStringLiteral("shop")}}), QStringLiteral("branch"));
        QCOMPARE(companyTypeOf({{QStringLiteral("type"), QStringLiteral("clinic")}}),
                 QStringLiteral("clinic"));
    }

    void entryLimitsApply() {
        // The wholesale POS needs a wholesale company; POS billing a branch in retail or hybrid mode.
        const auto shopClinic = entryLabels(buildMenu(
            menuTable(), context(QStringLiteral("shop_and_clinic"), QStringLiteral("hybrid"), kAll)));
        // With every key held, shop_and_clinic in hybrid mode keeps the retail counter and the
        // clinic entries, but the entry limit still hides the wholesale POS.
        QVERIFY(shopClinic.contains(QStringLiteral("POS Billing")));
        QVERIFY(shopClinic.contains(QStringLiteral("Clinic Dashboard")));
        QVERIFY(!shopClinic.contains(QStringLiteral("Wholesale POS")));
        const auto wholesale = entryLabels(
            buildMenu(menuTable(), context(QStringLiteral("wholesale"), QStringLiteral("hybrid"), kAll)));
        // A wholesale company in hybrid mode swaps the counters: Wholesale POS shows, POS Billing
        // does not, and Transporters is visible.
        QVERIFY(wholesale.contains(QStringLiteral("Wholesale POS")));
        QVERIFY(!wholesale.contains(QStringLiteral("POS Billing")));
        QVERIFY(wholesale.contains(QStringLiteral("Transporters")));
    }

    // Branch in retail mode with only the listed keys held. Expected entries are in menu order,
    // and each row shows exactly which entries those keys unlock.
    void entriesByPermission_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("entries");
        // use_pos and view_sales_invoices together unlock exactly three entries across the whole
        // menu.
        QTest::newRow("cashier") << QStringList{"use_pos", "view_sales_invoices"}
                                 << QStringList{"POS Billing", "Bill History", "Schedule Register"};
        // manage_cash shows Cash Transactions but not Expenses. The next row shows that Expenses
        // needs manage_expenses.
        QTest::newRow("cash without expenses")
            << QStringList{"manage_cash"} << QStringList{"Cash Transactions"};
        QTest::newRow("expenses") << QStringList{"manage_expenses", "view_finance"}
                                  << QStringList{"Expenses", "Credit Notes", "Double-Entry Auditing"};
        // With no keys held, the branch retail menu lists no entry at all.
        QTest::newRow("nothing") << QStringList{} << QStringList{};
    }

    void entriesByPermission() {
        QFETCH(QStringList, keys);
        QFETCH(QStringList, entries);
        const auto menu =
            buildMenu(menuTable(), context(QStringLiteral("branch"), QStringLiteral("retail"), keys));
        QCOMPARE(entryLabels(menu), entries);
    }

    void ownerWithoutKeysSeesEveryFittingEntry() {
        const auto menu = buildMenu(
            menuTable(), context(QStringLiteral("shop_and_clinic"), QStringLiteral("hybrid"), kAll));
        // Everything but the wholesale section (nine entries and the three children of its group).
        QCOMPARE(menuEntryCount(menu), 62 - 12);
    }

    void logisticsGroupKeepsVisibleChildren() {
        // manage_sales shows the Logistics Management group and its Delivery Routes child, but not
        // the Salesmen child.
        auto menu = buildMenu(menuTable(), context(QStringLiteral("wholesale"), QStringLiteral("wholesale"),
                                                   {QStringLiteral("manage_sales")}));
        QStringList labels = entryLabels(menu);
        QVERIFY(labels.contains(QStringLiteral("Logistics Management")));
        QVERIFY(labels.contains(QStringLiteral("Delivery Routes")));
        QVERIFY(!labels.contains(QStringLiteral("Salesmen")));
        // Children alone never show without their group.
        menu = buildMenu(menuTable(), context(QStringLiteral("wholesale"), QStringLiteral("wholesale"),
                                              {QStringLiteral("manage_salesmen")}));
        // manage_salesmen alone leaves the menu empty. A child's own key cannot surface it when
        // its group is hidden.
        QCOMPARE(entryLabels(menu), QStringList());
    }

    // Columns: company type, mode, held keys, chord text, whether a dialog is open, the expected
    // action kind as an int, and the expected path. The path is empty unless the kind is Navigate.
    void shellKeys_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("chord");
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("path");

        const QString branch = QStringLiteral("branch");
        const QString wholesale = QStringLiteral("wholesale");
        const QString hybrid = QStringLiteral("hybrid");
        const int nav = ShellKeyAction::Navigate;
        const int none = ShellKeyAction::None;
        // With every key held, Alt+Shift+T resolves to the stock transfers entry.
        QTest::newRow("Alt+Shift+T opens stock transfers")
            << wholesale << wholesale << kAll << "Alt+Shift+T" << false << nav
            << "/dashboard/inventory/stock-transfer";
        // With these keys, stock transfers is hidden and the shortcut does nothing. Per the row
        // name, Transporters is a child entry, so it does not take over the shortcut.
        QTest::newRow("transporters are a child: no effect")
            << wholesale << wholesale << QStringList{"manage_sales", "view_suppliers"} << "Alt+Shift+T"
            << false << none << "";
        // Alt+Shift+R is shared. With every key held, supplier returns comes first in the built
        // menu and wins.
        QTest::newRow("Alt+Shift+R: supplier returns first")
            << branch << hybrid << kAll << "Alt+Shift+R" << false << nav
            << "/dashboard/purchase/all-purchase-returns";
        // With only manage_sales, supplier returns is hidden, so the first visible entry carrying
        // the chord, the Reports Hub, takes it.
        QTest::newRow("Alt+Shift+R: reports hub when returns are hidden")
            << branch << hybrid << QStringList{"manage_sales"} << "Alt+Shift+R" << false << nav
            << "/dashboard/report";
        // Alt+Shift+6 resolves to different entries depending on operation mode, because each mode
        // builds a different menu.
        QTest::newRow("Alt+Shift+6: form 6A in wholesale mode")
            << wholesale << wholesale << kAll << "Alt+Shift+6" << false << nav
            << "/dashboard/wholesale/compliance/form-6a";
        QTest::newRow("Alt+Shift+6: accounts in retail mode")
            << branch << QStringLiteral("retail") << kAll << "Alt+Shift+6" << false << nav
            << "/dashboard/finance/accounts";
        QTest::newRow("Alt+X opens expenses")
            << branch << hybrid << kAll << "Alt+X" << false << nav << "/dashboard/finance/expenses";
        // manage_cash and use_pos do not make Expenses visible, so Alt+X has no target and
        // resolves to None.
        QTest::newRow("Alt+X without manage_expenses does nothing")
            << branch << hybrid << QStringList{"manage_cash", "use_pos"} << "Alt+X" << false << none << "";
        // Whenever a dialog is open, every shell key resolves to None. This covers Alt letters,
        // Alt+Shift, Alt digits, F2, Alt+M and the arrows.
        QTest::newRow("Alt+letter does nothing with a dialog open")
            << branch << hybrid << kAll << "Alt+X" << true << none << "";
        QTest::newRow("Alt+P does nothing with a dialog open")
            << branch << hybrid << kAll << "Alt+P" << true << none << "";
        QTest::newRow("Alt+Shift ignored with a dialog open")
            << branch << hybrid << kAll << "Alt+Shift+N" << true << none << "";
        QTest::newRow("Alt+Shift+N") << branch << hybrid << kAll << "Alt+Shift+N" << false << nav
                                     << "/dashboard/inventory/non-moving";
        QTest::newRow("Alt+P opens the counter")
            << branch << hybrid << kAll << "Alt+P" << false << nav << "/pos";
        // Alt+N has no shell binding. listKeys_data maps it to a list's Add action instead.
        QTest::newRow("Alt+N is not a shell key")
            << branch << hybrid << kAll << "Alt+N" << false << none << "";
        // An extra Ctrl stops Alt+X from matching, even though Alt+X alone opens Expenses.
        QTest::newRow("Ctrl+Alt+X is not a shortcut")
            << branch << hybrid << kAll << "Ctrl+Alt+X" << false << none << "";
        // A digit chord yields OpenSection with an empty path, unlike Navigate.
        QTest::newRow("Alt+1 opens the first section")
            << branch << hybrid << kAll << "Alt+1" << false << int(ShellKeyAction::OpenSection) << "";
        QTest::newRow("Alt+1 does nothing with a dialog open")
            << branch << hybrid << kAll << "Alt+1" << true << none << "";
        // With only use_pos, fewer than nine sections are built, so Alt+9 has no section to open.
        QTest::newRow("Alt+9 beyond the built sections")
            << branch << hybrid << QStringList{"use_pos"} << "Alt+9" << false << none << "";
        // F2 and Alt+H both toggle the header. F2 is swallowed under a dialog like the rest.
        QTest::newRow("F2") << branch << hybrid << kAll << "F2" << false << int(ShellKeyAction::ToggleHeader)
                            << "";
        QTest::newRow("F2 with a dialog open") << branch << hybrid << kAll << "F2" << true << none << "";
        QTest::newRow("Alt+H") << branch << hybrid << kAll << "Alt+H" << false
                               << int(ShellKeyAction::ToggleHeader) << "";
        QTest::newRow("Alt+M") << branch << hybrid << kAll << "Alt+M" << false
                               << int(ShellKeyAction::ToggleSidebar) << "";
        QTest::newRow("Alt+M with a dialog open")
            << branch << hybrid << kAll << "Alt+M" << true << none << "";
        // The Alt arrows cycle tabs and scroll. Under a dialog, Alt+Up is swallowed the same way.
        QTest::newRow("Alt+Left") << branch << hybrid << kAll << "Alt+Left" << false
                                  << int(ShellKeyAction::PreviousTab) << "";
        QTest::newRow("Alt+Right") << branch << hybrid << kAll << "Alt+Right" << false
                                   << int(ShellKeyAction::NextTab) << "";
        QTest::newRow("Alt+Down") << branch << hybrid << kAll << "Alt+Down" << false
                                  << int(ShellKeyAction::ScrollDown) << "";
        QTest::newRow("Alt+Up with a dialog open")
            << branch << hybrid << kAll << "Alt+Up" << true << none << "";
    }

    void shellKeys() {
        QFETCH(QString, type);
        QFETCH(QString, mode);
        QFETCH(QStringList, keys);
        QFETCH(QString, chord);
        QFETCH(bool, dialog);
        QFETCH(int, kind);
        QFETCH(QString, path);
        // Each row builds its menu from its own context. The key map sees only what that sidebar
        // shows, which is what the first-visible rule relies on.
        const auto menu = buildMenu(menuTable(), context(type, mode, keys));
        const ShellKeyAction action = resolveShellKey(KeyChord::parse(chord), dialog, menu);
        QCOMPARE(int(action.kind), kind);
        QCOMPARE(action.path, path);
    }

    void shiftedDigitIsTheDigit() {
        // Shift+1 types "!" on the keyboard; the shortcut names the key.
        const KeyChord typed = KeyChord::from(Qt::Key_Exclam, Qt::AltModifier | Qt::ShiftModifier);
        // Qt reports Alt+Shift+1 as Key_Exclam. KeyChord::from must map it back to the digit so it
        // equals the parsed lower-case text.
        QCOMPARE(typed, KeyChord::parse(QStringLiteral("alt+shift+1")));
        const auto menu =
            buildMenu(menuTable(), context(QStringLiteral("branch"), QStringLiteral("hybrid"), kAll));
        // The normalized chord then resolves like any Alt+Shift shortcut, here to the GSTR-1
        // route.
        QCOMPARE(resolveShellKey(typed, false, menu).path, QStringLiteral("/dashboard/gst-info/gstr1"));
    }

    // Columns: chord, dialog open, focus inside the filter bar, and the expected ListKeyAction.
    void listKeys_data() {
        QTest::addColumn<QString>("chord");
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<bool>("inFilterBar");
        QTest::addColumn<int>("action");
        QTest::newRow("Alt+N adds") << "Alt+N" << false << false << int(ListKeyAction::Add);
        QTest::newRow("Alt+X exports") << "Alt+X" << false << false << int(ListKeyAction::Export);
        QTest::newRow("Alt+X with a dialog open") << "Alt+X" << true << false << int(ListKeyAction::None);
        // Alt+C still clears filters while a dialog is open, whereas Alt+X export is swallowed.
        QTest::newRow("Alt+C with a dialog open clears")
            << "Alt+C" << true << false << int(ListKeyAction::ClearFilters);
        QTest::newRow("Alt+Z reloads") << "Alt+Z" << false << false << int(ListKeyAction::Reload);
        QTest::newRow("F9 focuses the filters")
            << "F9" << false << false << int(ListKeyAction::FocusFirstFilter);
        // Right moves to the next filter only inside the filter bar. Left outside it resolves to
        // None.
        QTest::newRow("Right in the filter bar")
            << "Right" << false << true << int(ListKeyAction::NextFilter);
        QTest::newRow("Left outside the filter bar") << "Left" << false << false << int(ListKeyAction::None);
    }

    void listKeys() {
        QFETCH(QString, chord);
        QFETCH(bool, dialog);
        QFETCH(bool, inFilterBar);
        QFETCH(int, action);
        // Brace order: four leading flags set to true, then the dialog flag, then the filter-bar
        // flag. A field reorder in ListKeyContext would silently shift these.
        ListKeyContext c{true, true, true, true, dialog, inFilterBar};
        QCOMPARE(int(resolveListKey(KeyChord::parse(chord), c)), action);
    }

    void listKeysNeedWhatTheListOffers() {
        // A default-built context makes Alt+X and Alt+C resolve to None. Export and clear only act
        // when the context enables them.
        ListKeyContext c;
        QCOMPARE(resolveListKey(KeyChord::parse(QStringLiteral("Alt+X")), c), ListKeyAction::None);
        QCOMPARE(resolveListKey(KeyChord::parse(QStringLiteral("Alt+C")), c), ListKeyAction::None);
    }

    // For an action list, checks the button index Enter triggers and the action name Escape
    // returns.
    void confirmDialogKeys_data() {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<int>("enter");
        QTest::addColumn<QString>("escape");
        // Enter picks index 2, "yes", the last button. Escape picks "no".
        QTest::newRow("no maybe yes") << QStringList{"no", "maybe", "yes"} << 2 << "no";
        // Enter picks index 1 even though that button is Cancel. Escape returns "Cancel" with its
        // case kept.
        QTest::newRow("cancel after save") << QStringList{"save", "Cancel"} << 1 << "Cancel";
        // Without a cancel-like button, Enter still picks the last index, and Escape returns
        // "close", which is not one of the listed actions.
        QTest::newRow("no cancel-like button") << QStringList{"print", "email"} << 1 << "close";
    }

    void confirmDialogKeys() {
        QFETCH(QStringList, actions);
        QFETCH(int, enter);
        QFETCH(QString, escape);
        // confirmEnterButton returns an optional. Wrapping the expected value compares presence
        // and index in one check.
        QCOMPARE(confirmEnterButton(actions), std::optional<int>(enter));
        QCOMPARE(confirmEscapeAction(actions), escape);
    }

    // A chord counts as a shell letter key when the built menu gives it a shell action: a sidebar
    // shortcut, a section digit or the header toggle.
    void shellLetterKeys_data() {
        QTest::addColumn<QString>("chord");
        QTest::addColumn<bool>("letter");
        QTest::newRow("a sidebar shortcut") << "Alt+P" << true;
        QTest::newRow("an Alt+Shift shortcut") << "Alt+Shift+N" << true;
        QTest::newRow("a section") << "Alt+2" << true;
        QTest::newRow("the header") << "Alt+H" << true;
        // Alt+N, the arrows and F2 are not letter keys, even though the arrows and F2 act when no
        // dialog is open.
        QTest::newRow("not on the menu") << "Alt+N" << false;
        QTest::newRow("an arrow") << "Alt+Down" << false;
        QTest::newRow("F2") << "F2" << false;
    }

    // Under a dialog these are swallowed, so they neither act nor type their letter.
    void shellLetterKeys() {
        QFETCH(QString, chord);
        QFETCH(bool, letter);
        const auto menu =
            buildMenu(menuTable(), context(QStringLiteral("branch"), QStringLiteral("hybrid"), kAll));
        // The answer depends on the built menu, so the same chord could change result under
        // another company type or key set.
        QCOMPARE(isShellLetterKey(KeyChord::parse(chord), menu), letter);
    }

    void plainCharacterKeys() {
        // A bare F is a plain character. Adding Alt, or using a function key such as F9, makes it
        // not one.
        QVERIFY(isPlainCharacterKey(KeyChord::from(Qt::Key_F, {})));
        QVERIFY(!isPlainCharacterKey(KeyChord::from(Qt::Key_F, Qt::AltModifier)));
        QVERIFY(!isPlainCharacterKey(KeyChord::from(Qt::Key_F9, {})));
    }
};

// Runs the tests without a GUI application, since nothing here opens a window.
QTEST_GUILESS_MAIN(TestMenu)
#include "tst_menu.moc"
