/*
 * Stacks three models under a table: JsonRowModel shows JSON row objects under column definitions,
 * RowFilterProxy filters and sorts them, and PageProxyModel cuts one page out of the result.
 * JsonRowModel formats each cell by column type, keeps ticked rows as a set of row numbers and
 * lets "editable-number" cells be edited. RowFilterProxy keeps m_filter fed with the source rows,
 * reloading on a reset and on any data change other than a tick. PageProxyModel maps its rows to
 * the source through an offset and resets on every structural change of the source.
 */
#include "core/widgets/jsonrowmodel.h"

#include "core/i18n/languageservice.h"
#include "core/textfit.h"
#include "core/widgets/colourmap.h"
#include "core/widgets/jsonvalues.h"

#include <QDateTime>
#include <QJsonArray>
#include <QLocale>

namespace velmo::widgets {

namespace {

// Numbers and numeric strings get a rupee sign and two decimals in the English (India) locale;
// example: the string "250" gives "₹250.00". A non-numeric string, a boolean or null fails the
// parse and falls back to plainText.
QString currencyText(const QJsonValue &value) {
    bool ok = value.isDouble();
    const double amount = value.isDouble() ? value.toDouble() : value.toString().toDouble(&ok);
    if (!ok)
        return plainText(value);
    static const QLocale indian(QLocale::English, QLocale::India);
    return QStringLiteral("₹") + indian.toString(amount, 'f', 2);
}

// When wireDate yields no valid date the raw value is shown as plain text.
QString dateText(const QJsonValue &value) {
    const QDate date = wireDate(value);
    return date.isValid() ? date.toString(QStringLiteral("dd MMM yyyy")) : plainText(value);
}

// Tries ISO with milliseconds, then "yyyy-MM-dd HH:mm:ss"; when neither parses, dateText handles
// it, so a date-only string still shows. UTC or offset times are shown in local time.
QString dateTimeText(const QJsonValue &value) {
    const QString text = value.toString();
    QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!when.isValid())
        when = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!when.isValid())
        return dateText(value);
    if (when.timeSpec() != Qt::LocalTime)
        when = when.toLocalTime();
    return when.toString(QStringLiteral("dd MMM yyyy, hh:mm AP"));
}

// Strings compare case-insensitively, so "Yes" and "TRUE" count; anything else, including null and
// "on", is false.
bool isTruthy(const QJsonValue &value) {
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    const QString text = value.toString().toLower();
    return text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("yes");
}

} // namespace

JsonRowModel::JsonRowModel(QObject *parent)
    : QAbstractTableModel(parent) {}

// Resets views but keeps the ticked rows.
void JsonRowModel::setColumns(const QVector<ColumnDef> &columns) {
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

// Ticks are stored by row number, so new rows drop them rather than tick unrelated rows.
void JsonRowModel::setRows(const QVector<QJsonObject> &rows) {
    beginResetModel();
    m_rows = rows;
    m_checked.clear();
    endResetModel();
}

// A non-object entry becomes an empty object, keeping the row count equal to the array size.
void JsonRowModel::setRows(const QJsonArray &rows) {
    QVector<QJsonObject> objects;
    objects.reserve(rows.size());
    for (const QJsonValue &row : rows)
        objects.append(row.toObject());
    setRows(objects);
}

void JsonRowModel::setCheckable(bool checkable) {
    beginResetModel();
    m_checkable = checkable;
    m_checked.clear();
    endResetModel();
}

// Rows come out in row order, not in the order they were ticked.
QVector<QJsonObject> JsonRowModel::checkedRows() const {
    QVector<QJsonObject> out;
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_checked.contains(row))
            out.append(m_rows.at(row));
    }
    return out;
}

// The empty guard keeps the range from ending at row -1. Only column 0 is announced, being the
// only one with a check box.
void JsonRowModel::setAllChecked(bool checked) {
    if (!m_checkable || m_rows.isEmpty())
        return;
    m_checked.clear();
    if (checked) {
        for (int row = 0; row < m_rows.size(); ++row)
            m_checked.insert(row);
    }
    Q_EMIT dataChanged(index(0, 0), index(int(m_rows.size()) - 1, 0), {Qt::CheckStateRole});
}

void JsonRowModel::setActionsColumn(bool on) {
    if (on == m_actions)
        return;
    beginResetModel();
    m_actions = on;
    endResetModel();
}

int JsonRowModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

// The actions column, when on, is one extra column after the defined ones.
int JsonRowModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_columns.size()) + (m_actions ? 1 : 0);
}

// For currency, boolean and badge columns a null or missing value shows as empty, not "No" or a
// zero. A button column shows its label whatever the value.
QString JsonRowModel::cellText(const ColumnDef &column, const QJsonObject &row) {
    const QJsonValue value = valueAt(row, column.key);
    const QString &type = column.type;
    if (type == QLatin1String("currency"))
        return value.isNull() || value.isUndefined() ? QString() : currencyText(value);
    if (type == QLatin1String("date"))
        return dateText(value);
    if (type == QLatin1String("datetime"))
        return dateTimeText(value);
    if (type == QLatin1String("boolean") || type == QLatin1String("checkbox") ||
        type == QLatin1String("toggle")) {
        if (value.isNull() || value.isUndefined())
            return {};
        return isTruthy(value) ? core::t("Yes") : core::t("No");
    }
    if (type == QLatin1String("badge"))
        return value.isNull() || value.isUndefined() ? QString() : badgeCaption(column.labels, value);
    if (type == QLatin1String("button"))
        return core::t(column.buttonLabel.isEmpty() ? column.header : column.buttonLabel);
    return plainText(value);
}

// RowRole answers the whole row object in any column. A column past the definitions is the actions
// column and answers only ColumnTypeRole.
QVariant JsonRowModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const QJsonObject &row = m_rows.at(index.row());
    if (role == RowRole)
        return row;
    if (index.column() >= m_columns.size()) {
        if (role == ColumnTypeRole)
            return QStringLiteral("actions");
        return {};
    }
    const ColumnDef &column = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        // Display and tooltip share one text, cut to different limits.
        return core::cutText(cellText(column, row), core::CellTextLimit);
    case Qt::ToolTipRole:
        return core::cutText(cellText(column, row), core::TipTextLimit);
    case Qt::EditRole:
        return valueAt(row, column.key).toVariant();
    case RawValueRole:
        return QVariant::fromValue(valueAt(row, column.key));
    case ColumnTypeRole:
        return column.type;
    case ColourRole:
        // Only badge, status-chip and alert columns carry a colour.
        if (column.type == QLatin1String("badge") || column.type == QLatin1String("status-chip") ||
            column.type == QLatin1String("alert"))
            return resolveMapped(column.colours, valueAt(row, column.key),
                                 column.type == QLatin1String("badge"));
        return {};
    case SecondaryTextRole:
        return column.secondaryKey.isEmpty()
                   ? QVariant()
                   : QVariant(
                         core::cutText(plainText(valueAt(row, column.secondaryKey)), core::CellTextLimit));
    // JSON numbers sort as numbers in any column; numeric strings only in number or currency
    // columns. Example: "10" in a text column sorts as "10" and lands before "9", but in a number
    // column sorts as 10 after 9.
    case SortRole: {
        const QJsonValue value = valueAt(row, column.key);
        if (value.isDouble())
            return value.toDouble();
        bool ok = false;
        const double number = value.toString().toDouble(&ok);
        if (ok && (column.type == QLatin1String("number") || column.type == QLatin1String("currency")))
            return number;
        return plainText(value).toLower();
    }
    case Qt::CheckStateRole:
        if (m_checkable && index.column() == 0)
            return m_checked.contains(index.row()) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        // Amounts line up on the right; other numbers (rates, codes, counts) read like text.
        if (column.type == QLatin1String("currency"))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

// On a tick, any value other than Qt::Checked unticks the row.
bool JsonRowModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (!index.isValid() || index.row() >= m_rows.size())
        return false;
    if (role == Qt::CheckStateRole && m_checkable && index.column() == 0) {
        if (value.toInt() == Qt::Checked)
            m_checked.insert(index.row());
        else
            m_checked.remove(index.row());
        Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }
    if (role == Qt::EditRole && index.column() < m_columns.size() &&
        m_columns.at(index.column()).type == QLatin1String("editable-number")) {
        // The value is parsed as text; a non-number is refused and the row left unchanged. A
        // number is stored in the row object and cellEdited lets the owner act on it.
        bool ok = false;
        const double number = value.toString().toDouble(&ok);
        if (!ok)
            return false;
        const QString key = m_columns.at(index.column()).key;
        m_rows[index.row()].insert(key, number);
        Q_EMIT dataChanged(index, index);
        Q_EMIT cellEdited(index.row(), key, number);
        return true;
    }
    return false;
}

// Announces every header and every cell changed so views re-read translated text; the guards avoid
// an invalid range on an empty model. This dataChanged carries no roles, so RowFilterProxy reloads
// its text too.
void JsonRowModel::retranslate() {
    if (columnCount() > 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QVariant JsonRowModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Checked before the range test, since the actions section lies past the defined columns.
    if (section == actionsColumn())
        return core::t("Actions");
    if (section < 0 || section >= m_columns.size())
        return {};
    return core::t(m_columns.at(section).header);
}

// The actions column gets only the enabled and selectable flags.
Qt::ItemFlags JsonRowModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_checkable && index.column() == 0)
        flags |= Qt::ItemIsUserCheckable;
    if (index.column() < m_columns.size() &&
        m_columns.at(index.column()).type == QLatin1String("editable-number"))
        flags |= Qt::ItemIsEditable;
    return flags;
}

// ---------------------------------------------------------------------------------------------

RowFilterProxy::RowFilterProxy(QObject *parent)
    : QSortFilterProxyModel(parent) {
    // lessThan reads SortRole directly, and this role also applies wherever the base class reads
    // data by its sort role.
    setSortRole(JsonRowModel::SortRole);
}

void RowFilterProxy::setSourceModel(QAbstractItemModel *model) {
    if (sourceModel())
        disconnect(sourceModel(), nullptr, this, nullptr);
    // Refresh the text cache before the proxy re-filters on the reset.
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this, &RowFilterProxy::reloadRows);
        // A change naming no roles, or the check role together with others, still reloads.
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                    // Ticking a row's check box changes no filtered text.
                    if (roles != QList<int>{Qt::CheckStateRole})
                        reloadRows();
                });
    }
    QSortFilterProxyModel::setSourceModel(model);
    reloadRows();
}

// A source that is not a JsonRowModel leaves the filter with no rows. prepare runs after setRows
// so the state is applied to the current rows.
void RowFilterProxy::reloadRows() {
    auto *rows = qobject_cast<JsonRowModel *>(sourceModel());
    m_filter.setRows(rows ? rows->rows() : QVector<QJsonObject>());
    m_filter.prepare(m_state);
}

// The filter is prepared before invalidateFilter so filterAcceptsRow sees the new definitions.
void RowFilterProxy::setFilters(const QVector<FilterDef> &filters) {
    m_filter.setFilters(filters);
    m_filter.prepare(m_state);
    invalidateFilter();
}

// An equal state returns early and spares a full re-filter.
void RowFilterProxy::setFilterState(const FilterState &state) {
    if (state == m_state)
        return;
    m_state = state;
    m_filter.prepare(m_state);
    invalidateFilter();
}

// An inactive filter accepts every row. accepts() takes the source row number, which matches the
// cached rows because the cache reloads on each reset.
bool RowFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex &) const {
    return !m_filter.isActive() || m_filter.accepts(sourceRow);
}

// Only two numbers compare numerically; a number against text, or two texts, compare as
// locale-aware strings.
bool RowFilterProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const {
    const QVariant a = left.data(JsonRowModel::SortRole);
    const QVariant b = right.data(JsonRowModel::SortRole);
    if (a.typeId() == QMetaType::Double && b.typeId() == QMetaType::Double)
        return a.toDouble() < b.toDouble();
    return QString::localeAwareCompare(a.toString(), b.toString()) < 0;
}

// ---------------------------------------------------------------------------------------------

PageProxyModel::PageProxyModel(QObject *parent)
    : QAbstractProxyModel(parent) {}

// Only the connections recorded in m_connections are removed, and the whole swap happens inside
// one reset.
void PageProxyModel::setSourceModel(QAbstractItemModel *model) {
    beginResetModel();
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    QAbstractProxyModel::setSourceModel(model);
    if (model) {
        auto reset = [this] {
            beginResetModel();
            endResetModel();
        };
        // Any change of row set or order re-slices the page; a page is small, so this is cheap.
        m_connections << connect(model, &QAbstractItemModel::modelReset, this, reset);
        m_connections << connect(model, &QAbstractItemModel::layoutChanged, this, reset);
        m_connections << connect(model, &QAbstractItemModel::rowsInserted, this, reset);
        m_connections << connect(model, &QAbstractItemModel::rowsRemoved, this, reset);
        m_connections << connect(model, &QAbstractItemModel::rowsMoved, this, reset);
        m_connections << connect(model, &QAbstractItemModel::columnsInserted, this, reset);
        m_connections << connect(model, &QAbstractItemModel::columnsRemoved, this, reset);
        m_connections << connect(
            model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                // Clips the changed range to the page. Example: offset 20, 10 rows on the page,
                // source rows 15..25 changed: first 20, last 25, proxy rows 0..5. Rows 0..19 give
                // first 20 above last 19 and are dropped.
                const int first = qMax(from.row(), offset());
                const int last = qMin(to.row(), offset() + rowCount() - 1);
                if (first > last)
                    return;
                Q_EMIT dataChanged(index(first - offset(), from.column()),
                                   index(last - offset(), to.column()), roles);
            });
        // Columns are not remapped, so header changes pass through unchanged.
        m_connections << connect(model, &QAbstractItemModel::headerDataChanged, this,
                                 &QAbstractItemModel::headerDataChanged);
    }
    endResetModel();
}

// Negative values are clamped to 0; unchanged values cause no reset.
void PageProxyModel::setPage(int pageIndex, int pageSize) {
    if (pageIndex == m_pageIndex && pageSize == m_pageSize)
        return;
    beginResetModel();
    m_pageIndex = qMax(0, pageIndex);
    m_pageSize = qMax(0, pageSize);
    endResetModel();
}

// The row is shifted by the offset; the column is unchanged.
QModelIndex PageProxyModel::mapToSource(const QModelIndex &proxyIndex) const {
    if (!proxyIndex.isValid() || !sourceModel())
        return {};
    return sourceModel()->index(proxyIndex.row() + offset(), proxyIndex.column());
}

// A source row outside the current page maps to an invalid index.
QModelIndex PageProxyModel::mapFromSource(const QModelIndex &sourceIndex) const {
    if (!sourceIndex.isValid())
        return {};
    const int row = sourceIndex.row() - offset();
    if (row < 0 || row >= rowCount())
        return {};
    return index(row, sourceIndex.column());
}

QModelIndex PageProxyModel::index(int row, int column, const QModelIndex &parent) const {
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex PageProxyModel::parent(const QModelIndex &) const {
    return {};
}

// A page size of 0 means no limit: every row from the offset on. Example: 45 source rows, offset
// 40, size 10: 5 remain, so 5 rows.
int PageProxyModel::rowCount(const QModelIndex &parent) const {
    if (parent.isValid() || !sourceModel())
        return 0;
    const int remaining = sourceModel()->rowCount() - offset();
    if (remaining <= 0)
        return 0;
    return m_pageSize > 0 ? qMin(remaining, m_pageSize) : remaining;
}

int PageProxyModel::columnCount(const QModelIndex &parent) const {
    if (parent.isValid() || !sourceModel())
        return 0;
    return sourceModel()->columnCount();
}

} // namespace velmo::widgets
