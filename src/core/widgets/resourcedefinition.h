#pragma once

#include "core/widgets/definitions.h"
#include "core/widgets/listquerycontroller.h"

#include <QJsonObject>
#include <QStringList>
#include <QVector>

#include <functional>

// What a plain resource area is, as one value: its list, its form, its detail page and its picker.
// An area fills one of these in its fields file; the shared screens and the route registration do
// the rest (core/widgets/views/resourcescreens.h). Every text is a translation key.
namespace velmo::widgets {

// A figure of the list's statistics answer, shown as a card above the list.
struct ResourceStat {
    QString key;     // field of GET /resource/stats
    QString caption; // "Total Doctors"
    QString note;    // small text under the figure
};

// A label and the text a record gives it on the detail page.
struct ResourceDetailField {
    QString label;
    std::function<QString(const QJsonObject &record)> text;
};

// A figure of the detail page's cards, computed from the record.
struct ResourceDetailCard {
    QString caption;
    std::function<QString(const QJsonObject &record)> value;
};

// A table of the detail page over a list inside the record (a doctor's bills).
struct ResourceDetailTable {
    QString title;   // the tab's caption
    QString rowsKey; // the record's list
    QVector<ColumnDef> columns;
    std::function<void(QJsonObject &row)> decorate; // display fields of a row
};

struct ResourceDefinition {
    QString name; // "doctor": the draft kind and the screens' object names

    // The list page.
    QString eyebrow;
    QString title;
    QString subtitle;
    QString resourceName;   // "Doctor"
    QString resourcePlural; // "Doctors"
    QString addLabel;       // "Add Doctor"
    QVector<ColumnDef> columns;
    QVector<FilterDef> filters;
    ListQueryOptions queryOptions;
    int pageSize = 20;
    // Display fields the list adds to each row before it is shown.
    std::function<void(QJsonObject &row)> decorateRow;
    QString linkKey = QStringLiteral("name"); // the column whose link opens the detail page
    QVector<ResourceStat> stats;
    QString statsFailure; // the title of a failed statistics load
    QString reportModule; // the report of the list's Report action; empty: the export dialog

    // Routes, from the route table; "{id}" is the record's id.
    QString listRoute;
    QString addRoute;
    QString editRoute;
    QString viewRoute;

    // Permissions: any of `viewPermissions` opens the screens.
    QStringList viewPermissions;
    QString createPermission;
    QString editPermission;
    QString deletePermission;

    // The form: its fields for a record (empty for a new one).
    std::function<QVector<FieldDef>(const QJsonObject &record, bool creating)> formFields;
    QString createTitle;
    QString editTitle;
    QString formSubtitle;
    // A draft's title: the first of these fields with a value, else `untitledDraft`.
    QStringList draftTitleKeys;
    QString untitledDraft;

    // The detail page.
    QString backLabel; // "Back to Doctors"
    std::function<QString(const QJsonObject &record)> detailTitle;
    std::function<QString(const QJsonObject &record)> detailSubtitle;
    QVector<ResourceDetailCard> detailCards;
    QString detailFieldsTitle; // the tab of `detailFields`
    QVector<ResourceDetailField> detailFields;
    QVector<ResourceDetailTable> detailTables;

    // The picker.
    QString pickerTitle;
    QStringList pickerColumns;
    QMap<QString, QString> pickerHeaders;
    QVector<FilterDef> pickerFilters;

    // The draft title of form values.
    QString draftTitle(const QJsonObject &values) const;
};

} // namespace velmo::widgets
