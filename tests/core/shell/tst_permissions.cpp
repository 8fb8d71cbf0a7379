// Proves the permission vocabulary and the checks built on it: the complete constant table, the
// privileged roles, the element rule and the menu/tab rule, with an unknown constant admitting only
// the privileged roles.

#include "authfixture.h"
#include "core/shell/permissions.h"

#include <QSet>
#include <QtTest>

using namespace velmo::core;
using velmo::test::AuthFixture;

// Each test signs an AuthFixture in with a role, held keys and access level, then checks the
// permission helpers against it.
class TestPermissions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tableIsComplete() {
        const auto &table = permissionTable();
        // 191 rows with 191 distinct names but only 50 distinct keys, so many constants share one
        // key.
        QCOMPARE(table.size(), 191);
        QSet<QString> names, keys;
        for (const PermissionConstant &row : table) {
            names.insert(row.name);
            keys.insert(row.key);
        }
        QCOMPARE(names.size(), 191);
        QCOMPARE(keys.size(), 50);
    }

    void constantsMapToKeys_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("pos") << "VIEW_POS"
                             << "use_pos";
        // The first and last rows of the inventory block both map to view_inventory, which pins
        // the block's edges.
        QTest::newRow("first inventory") << "VIEW_OVERVIEW"
                                         << "view_inventory";
        QTest::newRow("last inventory") << "DELETE_STOCK_REPORTS"
                                        << "view_inventory";
        // Update and view of doctor profiles map to different keys, so the mapping cannot be
        // inferred from the constant's subject.
        QTest::newRow("doctor profiles are customers") << "UPDATE_DOCTOR_PROFILES"
                                                       << "manage_customers";
        QTest::newRow("doctor view is clinic") << "VIEW_DOCTOR_PROFILES"
                                               << "view_clinic";
        // Create and update of sales reports also map to different keys.
        QTest::newRow("sales report create") << "CREATE_SALES_REPORTS"
                                             << "view_reports";
        QTest::newRow("sales report update") << "UPDATE_SALES_REPORTS"
                                             << "generate_reports";
        QTest::newRow("tnmsc list") << "VIEW_TNMSC_LIST"
                                    << "manage_tnmsc";
        QTest::newRow("tnmsc view") << "VIEW_TNMSC"
                                    << "view_procurement";
        QTest::newRow("supplier payments") << "VIEW_SUPPLIER_PAYMENTS"
                                           << "manage_suppliers";
        QTest::newRow("gstr export") << "VIEW_GSTR_EXPORT"
                                     << "generate_registers";
        QTest::newRow("customer care") << "MANAGE_CUSTOMER_CARE"
                                       << "manage_customer_care";
    }

    void constantsMapToKeys() {
        QFETCH(QString, name);
        QFETCH(QString, key);
        // A known name yields an engaged optional holding its key.
        QCOMPARE(permissionKeyFor(name), std::optional<QString>(key));
    }

    void namedConstantsAreTheKeys() {
        // The PERMISSIONS members hold key strings, not constant names. VIEW_EXPENSES, for
        // example, is manage_expenses.
        QCOMPARE(PERMISSIONS::VIEW_POS, QStringLiteral("use_pos"));
        QCOMPARE(PERMISSIONS::MANAGE_SALESMEN, QStringLiteral("manage_salesmen"));
        QCOMPARE(PERMISSIONS::VIEW_EXPENSES, QStringLiteral("manage_expenses"));
    }

    void unknownConstantYieldsNoKey() {
        // An unknown name yields nullopt. permissionKeysFor drops it and keeps the known one, so
        // two names give one key.
        QCOMPARE(permissionKeyFor(QStringLiteral("VIEW_EVERYTHING")), std::nullopt);
        QCOMPARE(permissionKeysFor({QStringLiteral("VIEW_EVERYTHING"), QStringLiteral("VIEW_POS")}),
                 QStringList{QStringLiteral("use_pos")});
    }

    // Columns: role, access level (empty for none), held keys, asked keys, the expected
    // hasAnyPermission result and the expected elementAllowed result.
    void checksPerRole_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("accessLevel");
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<bool>("hasAny");
        QTest::addColumn<bool>("element");

        const QStringList none;
        const QStringList pos{QStringLiteral("use_pos")};
        const QStringList expenses{QStringLiteral("manage_expenses")};
        QTest::newRow("staff with use_pos") << "staff"
                                            << "" << pos << pos << true << true;
        QTest::newRow("staff without use_pos") << "staff"
                                               << "" << expenses << pos << false << false;
        QTest::newRow("staff, any of two") << "staff"
                                           << "" << pos << (expenses + pos) << true << true;
        // A staff member asked for an empty list is refused, while admin with the same empty list
        // passes.
        QTest::newRow("staff, empty list") << "staff"
                                           << "" << pos << none << false << false;
        QTest::newRow("admin, empty list") << "admin"
                                           << "" << none << none << true << true;
        QTest::newRow("owner without keys") << "owner"
                                            << "" << none << pos << true << true;
        QTest::newRow("admin without keys") << "admin"
                                            << "" << none << expenses << true << true;
        QTest::newRow("super admin") << "super_admin"
                                     << "" << none << pos << true << true;
        // Both "root" and "root_admin" pass with no keys held.
        QTest::newRow("root admin flag") << "root"
                                         << "" << none << pos << true << true;
        QTest::newRow("root admin role") << "root_admin"
                                         << "" << none << none << true << true;
        // A non-empty access level overrides the role both ways: owner with staff access is
        // refused, and staff with admin access passes.
        QTest::newRow("access level wins over role") << "owner"
                                                     << "staff" << none << pos << false << false;
        QTest::newRow("access level grants") << "staff"
                                             << "admin" << none << pos << true << true;
        // cashier is an ordinary role: with no keys and an empty request, both checks refuse.
        QTest::newRow("cashier role is not privileged") << "cashier"
                                                        << "" << none << none << false << false;
    }

    void checksPerRole() {
        QFETCH(QString, role);
        QFETCH(QString, accessLevel);
        QFETCH(QStringList, held);
        QFETCH(QStringList, asked);
        QFETCH(bool, hasAny);
        QFETCH(bool, element);
        AuthFixture f;
        f.signInAs(role, held, accessLevel);
        QCOMPARE(f.auth->hasAnyPermission(asked), hasAny);
        QCOMPARE(elementAllowed(*f.auth, asked), element);
        // With a single asked key, hasPermission must agree with hasAnyPermission.
        if (asked.size() == 1)
            QCOMPARE(f.auth->hasPermission(asked.first()), hasAny);
    }

    void unknownConstantAdmitsOnlyPrivilegedRoles_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("shown");
        QTest::newRow("staff holding every key") << "staff" << false;
        QTest::newRow("owner") << "owner" << true;
        QTest::newRow("admin") << "admin" << true;
        QTest::newRow("super admin") << "super_admin" << true;
        QTest::newRow("root admin") << "root" << true;
    }

    void unknownConstantAdmitsOnlyPrivilegedRoles() {
        QFETCH(QString, role);
        QFETCH(bool, shown);
        AuthFixture f;
        QStringList everyKey;
        // Gathers every key in the table, duplicates included, so the staff row holds all 50 keys.
        for (const PermissionConstant &row : permissionTable())
            everyKey << row.key;
        f.signInAs(role, everyKey);
        // The unknown constant maps to an empty key list. Only privileged roles pass
        // elementAllowed on it, whatever keys staff holds.
        QCOMPARE(elementAllowed(*f.auth, permissionKeysFor({QStringLiteral("NOT_A_CONSTANT")})), shown);
    }

    void menuRuleShowsItemsWithoutCanView() {
        AuthFixture f;
        f.signInAs(QStringLiteral("staff"), {});
        // Unlike elementAllowed, the menu/tab rule admits an empty requirement even for staff with
        // no keys.
        QVERIFY(canViewAllowed(*f.auth, {}));
        // With a requirement, a staff member who lacks the key is refused.
        QVERIFY(!canViewAllowed(*f.auth, {PERMISSIONS::VIEW_POS}));
    }

    void permissionsAreReadAtEachCheck() {
        AuthFixture f;
        f.signInAs(QStringLiteral("staff"), {});
        QVERIFY(!f.auth->hasPermission(PERMISSIONS::VIEW_POS));
        f.signInAs(QStringLiteral("staff"), {PERMISSIONS::VIEW_POS});
        // Signing in again with the key changes the answer at once, so held keys are read at each
        // check rather than cached.
        QVERIFY(f.auth->hasPermission(PERMISSIONS::VIEW_POS));
    }
};

QTEST_GUILESS_MAIN(TestPermissions)
#include "tst_permissions.moc"
