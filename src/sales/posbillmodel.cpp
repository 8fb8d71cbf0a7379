/*
 * Presents the bill's SaleLine list as a flat table and keeps one more piece of state: the row
 * marked for deletion. The owner changes lines in one of two ways. It edits them through
 * mutableLine or mutableLines and then calls lineChanged or linesRepriced, or it uses insertLine,
 * removeLine and replaceLines, which wrap the change in the matching row notices. setData never
 * writes a line itself; it passes the edit to the installed handler. Row inserts and removals
 * shift the marked row so it keeps pointing at the same line.
 */
#include "sales/posbillmodel.h"

#include "core/i18n/languageservice.h"
#include "sales/numbertext.h"
#include "sales/salepayload.h"

namespace velmo::sales {

// Formats through twoDecimals; the MRP, Rate, Profit and Subtotal cells all use it.
QString moneyText(double value) {
    return twoDecimals(value);
}

PosBillModel::PosBillModel(QObject *parent)
    : QAbstractTableModel(parent) {}

int PosBillModel::rowCount(const QModelIndex &parent) const {
    // Only the invisible root has rows; a line has no child rows.
    return parent.isValid() ? 0 : int(m_lines.size());
}

int PosBillModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

// The same test gates ItemIsEditable in flags and every setData call, so a column added here
// becomes editable in both places.
bool PosBillModel::isEditableColumn(int column) {
    return column == PackColumn || column == QuantityColumn || column == DiscountColumn ||
           column == DurationColumn;
}

// Returns untranslated English captions, which headerData passes through core::t; a column outside
// the enum gives an empty key.
QString PosBillModel::columnKey(int column) {
    switch (column) {
    case ProductColumn:
        return QStringLiteral("Product Details");
    case BatchColumn:
        return QStringLiteral("Batch");
    case ExpiryColumn:
        return QStringLiteral("Expiry");
    case PackColumn:
        return QStringLiteral("Pack");
    case QuantityColumn:
        return QStringLiteral("Qty");
    case MrpColumn:
        return QStringLiteral("MRP");
    case RateColumn:
        return QStringLiteral("Rate");
    case GstColumn:
        return QStringLiteral("GST (%)");
    case DiscountColumn:
        return QStringLiteral("Disc (%)");
    case DurationColumn:
        return QStringLiteral("Duration (Days)");
    case ProfitColumn:
        return QStringLiteral("Profit");
    case SubtotalColumn:
        return QStringLiteral("Subtotal");
    case ActionColumn:
        return QStringLiteral("Action");
    default:
        return {};
    }
}

QVariant PosBillModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The vertical header shows nothing.
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return core::t(columnKey(section));
    if (role == Qt::TextAlignmentRole) {
        // In the header, Quantity through Subtotal are right-aligned with Duration included; the
        // cells of that range leave Duration left-aligned.
        const bool number = section >= QuantityColumn && section <= SubtotalColumn;
        return QVariant::fromValue(
            Qt::Alignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    return {};
}

Qt::ItemFlags PosBillModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (isEditableColumn(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant PosBillModel::data(const QModelIndex &index, int role) const {
    // An index taken before a removal can point past the end, and it gets no data.
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const SaleLine &l = m_lines.at(index.row());
    const int column = index.column();

    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case ProductColumn:
            return l.product_name;
        case BatchColumn:
            return l.batch_no;
        case ExpiryColumn:
            return expiryShort(l.expiry_date);
        case PackColumn:
            return l.selected_unit;
        case QuantityColumn:
            return plainNumber(l.quantity);
        case MrpColumn:
            // The normalized MRP is shown when it is non-zero; otherwise the per-unit MRP is
            // shown.
            return moneyText(l.normalized_mrp != 0.0 ? l.normalized_mrp : l.mrp_per_unit);
        case RateColumn:
            return moneyText(l.unit_price);
        case GstColumn:
            return plainNumber(l.gst_percent);
        case DiscountColumn:
            return plainNumber(l.discount_percent);
        case DurationColumn:
            // Empty when the line has no refill duration.
            return l.duration_days ? QString::number(*l.duration_days) : QString();
        case ProfitColumn:
            return moneyText(l.total_profit);
        case SubtotalColumn:
            return moneyText(l.subtotal);
        default:
            return {};
        }
    // Editors of the four editable columns get the raw values; every other column falls back to
    // its display text.
    case Qt::EditRole:
        switch (column) {
        case PackColumn:
            return l.selected_unit;
        case QuantityColumn:
            return plainNumber(l.quantity);
        case DiscountColumn:
            return plainNumber(l.discount_percent);
        case DurationColumn:
            return l.duration_days ? QString::number(*l.duration_days) : QString();
        default:
            return data(index, Qt::DisplayRole);
        }
    case Qt::TextAlignmentRole:
        if (column >= QuantityColumn && column <= SubtotalColumn && column != DurationColumn)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    case Qt::ToolTipRole:
        if (column == ProductColumn)
            return l.product_name;
        return {};
    // The names are joined by a middle dot, and the result is empty when both are empty.
    case SecondaryTextRole: {
        QStringList parts;
        if (!l.generic_name.isEmpty())
            parts << l.generic_name;
        if (!l.manufacturer.isEmpty())
            parts << l.manufacturer;
        return parts.join(QStringLiteral(" · "));
    }
    case AllowedUnitsRole:
        return l.allowedUnitsOrDefault();
    case StockBatchIdRole:
        return l.stock_batch_id;
    case ScheduleRole:
        return l.drug_schedule;
    case PendingDeleteRole:
        // Only the marked row answers true; with no mark (-1) every row answers false.
        return index.row() == m_pendingDelete;
    default:
        return {};
    }
}

// The handler decides whether to take the edit and applies it; with no handler installed every
// edit is refused.
bool PosBillModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !isEditableColumn(index.column()) || !m_editHandler)
        return false;
    return m_editHandler(index.row(), Column(index.column()), value);
}

// A linear scan that returns the first row holding that batch, or -1.
int PosBillModel::rowOfBatch(qint64 stockBatchId) const {
    for (int i = 0; i < m_lines.size(); ++i) {
        if (m_lines.at(i).stock_batch_id == stockBatchId)
            return i;
    }
    return -1;
}

void PosBillModel::insertLine(int row, const SaleLine &line) {
    // An out-of-range row is clamped: inserting at row 10 on a three-line bill appends at row 3.
    row = qBound(0, row, int(m_lines.size()));
    beginInsertRows({}, row, row);
    m_lines.insert(row, line);
    // A mark at or below the insert point moves down with its line: if row 2 is marked and a line
    // is inserted at 0, the mark becomes 3.
    if (m_pendingDelete >= row)
        ++m_pendingDelete;
    endInsertRows();
}

void PosBillModel::removeLine(int row) {
    if (row < 0 || row >= m_lines.size())
        return;
    beginRemoveRows({}, row, row);
    m_lines.removeAt(row);
    // Removing the marked line clears the mark; a mark below the removed row moves up one.
    if (m_pendingDelete == row)
        m_pendingDelete = -1;
    else if (m_pendingDelete > row)
        --m_pendingDelete;
    endRemoveRows();
}

void PosBillModel::replaceLines(const QList<SaleLine> &lines) {
    beginResetModel();
    m_lines = lines;
    // Row numbers from the old set mean nothing in the new one, so the mark is dropped.
    m_pendingDelete = -1;
    endResetModel();
}

void PosBillModel::linesRepriced() {
    // An empty table has no valid index to report, so nothing is emitted.
    if (m_lines.isEmpty())
        return;
    Q_EMIT dataChanged(index(0, 0), index(int(m_lines.size()) - 1, ColumnCount - 1));
}

void PosBillModel::lineChanged(int row) {
    if (row < 0 || row >= m_lines.size())
        return;
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void PosBillModel::setPendingDeleteRow(int row) {
    // Both the old and the new row are refreshed, so the highlight leaves one and appears on the
    // other; passing -1 only clears it.
    const int old = m_pendingDelete;
    m_pendingDelete = row;
    if (old >= 0)
        lineChanged(old);
    if (row >= 0)
        lineChanged(row);
}

} // namespace velmo::sales
