#pragma once

#include "sales/saleline.h"

#include <QAbstractTableModel>
#include <QList>

#include <functional>

namespace velmo::sales {

// The lines of the bill on the counter, newest first, as the bill table shows them. The controller
// owns it: it inserts, removes and re-prices lines and answers every edit; the model only tells
// the table what changed, one row at a time, never by a reset while the cashier types.
class PosBillModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        ProductColumn,
        BatchColumn,
        ExpiryColumn,
        PackColumn,
        QuantityColumn,
        MrpColumn,
        RateColumn,
        GstColumn,
        DiscountColumn,
        DurationColumn,
        ProfitColumn,
        SubtotalColumn,
        ActionColumn,
        ColumnCount
    };
    Q_ENUM(Column)

    enum Role {
        SecondaryTextRole = Qt::UserRole + 1, // generic name and manufacturer under the product name
        AllowedUnitsRole,                     // QStringList: the Pack column's choices
        StockBatchIdRole,
        ScheduleRole,
        PendingDeleteRole, // true on the row waiting for Shift+Delete
    };

    // Answers an edit of an editable cell (Pack, Qty, Disc, Duration); true when it was taken.
    using EditHandler = std::function<bool(int row, Column column, const QVariant &value)>;

    explicit PosBillModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    void setEditHandler(EditHandler handler) { m_editHandler = std::move(handler); }

    const QList<SaleLine> &lines() const { return m_lines; }
    // For pricing in place; call linesRepriced() afterwards.
    QList<SaleLine> &mutableLines() { return m_lines; }
    const SaleLine &line(int row) const { return m_lines.at(row); }
    SaleLine &mutableLine(int row) { return m_lines[row]; }
    int rowOfBatch(qint64 stockBatchId) const;

    void insertLine(int row, const SaleLine &line);
    void removeLine(int row);
    // A whole new set of lines: a new bill, or a saved bill loaded from the list.
    void replaceLines(const QList<SaleLine> &lines);
    // Every line was priced again: one change notice over the whole table.
    void linesRepriced();
    void lineChanged(int row);

    void setPendingDeleteRow(int row);
    int pendingDeleteRow() const { return m_pendingDelete; }

    static bool isEditableColumn(int column);
    // The caption key of a column (translated by the view).
    static QString columnKey(int column);

private:
    QList<SaleLine> m_lines;
    EditHandler m_editHandler;
    int m_pendingDelete = -1;
};

// Money as the table shows it: two decimals.
QString moneyText(double value);

} // namespace velmo::sales
