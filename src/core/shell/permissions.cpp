/*
 * Turns the VELMO_PERMISSIONS list into a runtime table and a name-to-key lookup, and applies the
 * two visibility rules through AuthService. permissionKeysFor yields the distinct keys that
 * elementAllowed and canViewAllowed test.
 */
#include "core/shell/permissions.h"

#include "core/session/authservice.h"

#include <QHash>

namespace velmo::core {

const QVector<PermissionConstant> &permissionTable() {
    static const QVector<PermissionConstant> table{
#define VELMO_PERMISSION_ROW(name, key) {QStringLiteral(#name), QStringLiteral(key)},
        VELMO_PERMISSIONS(VELMO_PERMISSION_ROW)
#undef VELMO_PERMISSION_ROW
    };
    return table;
}

std::optional<QString> permissionKeyFor(const QString &constantName) {
    // Built once from permissionTable on first call; C++ runs a function-local static initialiser
    // exactly once, even with concurrent callers.
    static const QHash<QString, QString> byName = [] {
        QHash<QString, QString> map;
        for (const PermissionConstant &row : permissionTable())
            map.insert(row.name, row.key);
        return map;
    }();
    const auto it = byName.constFind(constantName);
    if (it == byName.cend())
        return std::nullopt;
    return it.value();
}

QStringList permissionKeysFor(const QStringList &constantNames) {
    QStringList keys;
    for (const QString &name : constantNames) {
        // Duplicate keys are skipped and first-seen order kept: VIEW_POS, VIEW_OVERVIEW,
        // VIEW_STOCK_LIST gives use_pos, view_inventory.
        if (const auto key = permissionKeyFor(name); key && !keys.contains(*key))
            keys << *key;
    }
    return keys;
}

bool elementAllowed(const AuthService &auth, const QStringList &keys) {
    QStringList known;
    for (const QString &key : keys) {
        if (!key.isEmpty())
            known << key;
    }
    if (known.isEmpty())
        return auth.isPrivileged();
    return auth.hasAnyPermission(known);
}

bool canViewAllowed(const AuthService &auth, const QStringList &canView) {
    // Unlike elementAllowed, an empty list here shows the item to everyone.
    return canView.isEmpty() || auth.hasAnyPermission(canView);
}

} // namespace velmo::core
