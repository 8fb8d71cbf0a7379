/*
 * Keeps the export dialog's column choice as two parallel lists, the accepted columns and one
 * checked flag per column, and turns chosen columns into a file name, translated header captions
 * and plain cell texts. Indexes given to setChecked and isChecked refer to the filtered list the
 * constructor builds, not to the caller's list. chosen() is what feeds the static headerTexts and
 * cellTexts.
 */
#include "core/widgets/exportcolumns.h"

#include "core/i18n/languageservice.h"
#include "core/widgets/jsonvalues.h"

#include <QRegularExpression>

namespace velmo::widgets {

// A column with an empty key or header is skipped in both lists, so m_columns and m_checked always
// keep the same length.
ExportSelection::ExportSelection(const QVector<ColumnDef> &columns) {
    for (const ColumnDef &column : columns) {
        if (column.key.isEmpty() || column.header.isEmpty())
            continue;
        m_columns.append(column);
        m_checked.append(true);
    }
}

// An index outside the list is ignored, leaving every flag as it was.
void ExportSelection::setChecked(int index, bool checked) {
    if (index >= 0 && index < m_checked.size())
        m_checked[index] = checked;
}

void ExportSelection::setAllChecked(bool checked) {
    m_checked.fill(checked);
}

// An empty selection has zero checked and reports Unchecked. Example: 2 of 5 checked gives
// PartiallyChecked, 5 of 5 gives Checked.
Qt::CheckState ExportSelection::masterState() const {
    const auto on = std::count(m_checked.begin(), m_checked.end(), true);
    if (on == 0)
        return Qt::Unchecked;
    return on == m_checked.size() ? Qt::Checked : Qt::PartiallyChecked;
}

QVector<ColumnDef> ExportSelection::chosen() const {
    QVector<ColumnDef> out;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_checked.at(i))
            out.append(m_columns.at(i));
    }
    return out;
}

// Example: "Sales  Q1/Q2" lowers to "sales  q1/q2", the blank run becomes one underscore, the
// slash another, giving "sales_q1_q2_report". Only blanks and the two slash characters are
// replaced.
QString ExportSelection::baseFileName(const QString &title) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString name = title.toLower();
    name.replace(blanks, QStringLiteral("_"));
    // The title becomes a file name: no folder separators, whatever a caller passes.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return name + QStringLiteral("_report");
}

QStringList ExportSelection::headerTexts(const QVector<ColumnDef> &columns) {
    QStringList out;
    for (const ColumnDef &column : columns)
        out << core::t(column.header);
    return out;
}

// Each row yields one string per column, in column order, read by key through valueAt and
// flattened by plainText.
QVector<QStringList> ExportSelection::cellTexts(const QVector<ColumnDef> &columns,
                                                const QVector<QJsonObject> &rows) {
    QVector<QStringList> out;
    out.reserve(rows.size());
    for (const QJsonObject &row : rows) {
        QStringList cells;
        for (const ColumnDef &column : columns)
            cells << plainText(valueAt(row, column.key));
        out.append(cells);
    }
    return out;
}

QString ExportSelection::noColumnText() {
    return core::t("Please select at least one column to include in the report.");
}

} // namespace velmo::widgets
