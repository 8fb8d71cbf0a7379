#pragma once

#include <QString>
#include <QVector>

#include <optional>

namespace velmo::reporting {

// A column a report can carry: the server's key and the caption shown on its chip.
struct ReportField {
    QString key;
    QString label;
    bool selected = true;

    bool operator==(const ReportField &other) const = default;
};

// A date column the report can be dated on (informative: the dialog offers no choice of it).
struct ReportDateType {
    QString key;
    QString label;
};

// What a list hands to the report dialog. Texts are the English keys of the translation tables;
// the dialog translates them when it shows them.
struct ReportDefinition {
    QString title = QStringLiteral("Generate Report");
    QString iconClass;
    QVector<ReportDateType> dateTypes;
    QVector<ReportField> availableFields;
};

// One list's report: the lookup key the list uses, the module sent to the server, and the definition.
struct ReportEntry {
    QString key;
    QString module;
    ReportDefinition definition;
};

// The definitions of the lists, by lookup key. The key is the module the server gets, except for
// the sales items view, which is looked up as "sales_items" and sends "products".
std::optional<ReportEntry> definitionFor(const QString &key);
QStringList definitionKeys();

} // namespace velmo::reporting
