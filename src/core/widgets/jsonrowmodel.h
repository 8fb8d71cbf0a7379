#pragma once

#include "core/widgets/definitions.h"
#include "core/widgets/rowfilter.h"

#include <QAbstractProxyModel>
#include <QAbstractTableModel>
#include <QSet>
#include <QSortFilterProxyModel>

namespace velmo::widgets {

// The generic list model: JSON rows shown through column definitions. This is the product's
// deliberate exception to typed rows, because list columns are configured by key path.
class JsonRowModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        RawValueRole = Qt::UserRole + 1, // the JSON value of the cell (QJsonValue)
        RowRole,                         // the whole record (QJsonObject)
        ColumnTypeRole,                  // the column's type
        ColourRole,                      // badge / status-chip / alert colour name
        SecondaryTextRole,               // stacked-text: the second line
        SortRole,                        // number or lower-case text
    };

    explicit JsonRowModel(QObject *parent = nullptr);

    void setColumns(const QVector<ColumnDef> &columns);
    // The headers and the shown texts are looked up again (after a language switch).
    void retranslate();
    const QVector<ColumnDef> &columns() const { return m_columns; }
    void setRows(const QVector<QJsonObject> &rows);
    void setRows(const QJsonArray &rows);
    const QVector<QJsonObject> &rows() const { return m_rows; }
    QJsonObject row(int index) const { return m_rows.value(index); }

    // A check box in the first column for bulk actions.
    void setCheckable(bool checkable);
    bool isCheckable() const { return m_checkable; }
    QVector<QJsonObject> checkedRows() const;
    void setAllChecked(bool checked);
    // A trailing "Actions" column drawn by the view.
    void setActionsColumn(bool on);
    int actionsColumn() const { return m_actions ? int(m_columns.size()) : -1; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The text a cell shows (also used by export and print).
    static QString cellText(const ColumnDef &column, const QJsonObject &row);

Q_SIGNALS:
    // An editable-number cell was changed by the user.
    void cellEdited(int row, const QString &key, const QJsonValue &value);

private:
    QVector<ColumnDef> m_columns;
    QVector<QJsonObject> m_rows;
    QSet<int> m_checked;
    bool m_checkable = false;
    bool m_actions = false;
};

// Local filtering and sorting of a JsonRowModel.
class RowFilterProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit RowFilterProxy(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *model) override;
    void setFilters(const QVector<FilterDef> &filters);
    void setFilterState(const FilterState &state);
    const FilterState &filterState() const { return m_state; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    void reloadRows();

    RowFilter m_filter;
    FilterState m_state;
};

// One page of a source model. Page changes reset this small model; the source is never reset.
class PageProxyModel : public QAbstractProxyModel {
    Q_OBJECT
public:
    explicit PageProxyModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *model) override;
    // pageSize 0 shows every row.
    void setPage(int pageIndex, int pageSize);
    int pageIndex() const { return m_pageIndex; }
    int pageSize() const { return m_pageSize; }

    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;

private:
    int offset() const { return m_pageSize > 0 ? m_pageIndex * m_pageSize : 0; }

    int m_pageIndex = 0;
    int m_pageSize = 0;
    QVector<QMetaObject::Connection> m_connections;
};

} // namespace velmo::widgets
