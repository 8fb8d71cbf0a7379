#include "schema.h"

#include "areas.h"

#include <QtGlobal>

namespace velmo::demo {

const QList<TableSpec> &allTables() {
    static const QList<TableSpec> tables = [] {
        QList<TableSpec> all;
        for (const Area &area : areas())
            all << area.tables;
        return all;
    }();
    return tables;
}

const TableSpec &table(QStringView name) {
    for (const TableSpec &spec : allTables()) {
        if (spec.name == name)
            return spec;
    }
    qFatal("demo server: unknown table %s", qPrintable(name.toString()));
}

QString sqlType(ColumnType type) {
    switch (type) {
    case ColumnType::Int:
    case ColumnType::Bool:
        return QStringLiteral("INTEGER");
    case ColumnType::Real:
        return QStringLiteral("REAL");
    case ColumnType::Text:
    case ColumnType::Json:
        return QStringLiteral("TEXT");
    }
    return QStringLiteral("TEXT");
}

QString createTableSql(const TableSpec &spec, int step) {
    // Ids are never handed out twice, even after the newest row is deleted: a counter may still hold
    // the id of a deleted bill. AUTOINCREMENT is how SQLite spells an identity column.
    QStringList columns{QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT"),
                        QStringLiteral("tenant_id INTEGER NOT NULL"), QStringLiteral("company_id INTEGER")};
    for (const Column &c : spec.columns) {
        if (c.since <= step)
            columns << c.name + u' ' + sqlType(c.type);
    }
    columns << QStringLiteral("created_at TEXT") << QStringLiteral("updated_at TEXT");
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(spec.name, columns.join(u", "));
}

} // namespace velmo::demo
