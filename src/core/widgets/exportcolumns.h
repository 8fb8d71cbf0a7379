#pragma once

#include "core/widgets/definitions.h"

#include <QStringList>
#include <QVector>

namespace velmo::widgets {

// The column choice of the export dialog: every column with a key and a header, all checked at
// first, with a master switch.
class ExportSelection {
public:
    explicit ExportSelection(const QVector<ColumnDef> &columns = {});

    const QVector<ColumnDef> &columns() const { return m_columns; }
    bool isChecked(int index) const { return m_checked.value(index); }
    void setChecked(int index, bool checked);
    void setAllChecked(bool checked);
    Qt::CheckState masterState() const;

    QVector<ColumnDef> chosen() const;
    bool hasChoice() const { return !chosen().isEmpty(); }

    // "Category List" -> "category_list_report"
    static QString baseFileName(const QString &title);
    // The chosen columns' header captions and cell texts, for the PDF and the printed page.
    static QStringList headerTexts(const QVector<ColumnDef> &columns);
    static QVector<QStringList> cellTexts(const QVector<ColumnDef> &columns,
                                          const QVector<QJsonObject> &rows);

    static QString noColumnText();

private:
    QVector<ColumnDef> m_columns;
    QVector<bool> m_checked;
};

} // namespace velmo::widgets
