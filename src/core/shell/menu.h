#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace velmo::core {

// One sidebar entry. `canView` holds permission keys (PERMISSIONS constants); empty means always
// shown. `companyTypes` empty and `mode` empty mean no limit.
struct MenuEntry {
    QString label;
    QString tooltip;
    QString icon;  // Material icon name
    QString image; // under /assets/images/
    QString path;  // empty for an entry that only holds children
    QStringList canView;
    QStringList companyTypes;
    QString mode;     // "retail", "wholesale" or empty
    QString shortcut; // "Alt+Shift+T"
    QVector<MenuEntry> children;
};

struct MenuSection {
    QString label;
    QString icon;
    QString image;
    QStringList companyTypes;
    QString mode;
    QVector<MenuEntry> entries;
};

// The fixed sidebar menu in menu order: 15 sections, 62 entries (three of them children of
// "Logistics Management").
const QVector<MenuSection> &menuTable();

// What the filters need to know about the user and the company.
struct MenuContext {
    QString companyType = QStringLiteral("branch");
    QString operationMode = QStringLiteral("hybrid");
    // hasAnyPermission of the given keys (privileged roles pass).
    std::function<bool(const QStringList &keys)> hasAnyPermission;
};

// The company's type from its record: `type`, "branch" when absent; "shop" counts as "branch".
QString companyTypeOf(const QJsonObject &company);

bool modeFits(const QString &itemMode, const QString &operationMode);
bool companyTypeFits(const QStringList &itemTypes, const QString &companyType);

// Applies the mode, company-type and permission filters; drops sections left empty (and groups
// left without children). Entries keep the table order.
QVector<MenuSection> buildMenu(const QVector<MenuSection> &table, const MenuContext &context);

// Counts entries including children.
int menuEntryCount(const QVector<MenuSection> &menu);

} // namespace velmo::core
