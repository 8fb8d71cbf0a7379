/*
 * A list model for the counter's product search. It shows a header row and the product matches,
 * then a header row and the generic substitutes, each group ordered by the batch-picking rules.
 * Each text change bumps a generation counter, and any answer carrying an older generation is
 * dropped. Local results come from the counter search source, and a server search runs after a
 * single-shot delay, with its batches merged into the current text's by batch id. The highlight
 * moves only over batch rows. Enter picks a batch, submits the typed entry, or waits for the
 * current text's first match.
 */
#include "sales/searchzonemodel.h"

#include "core/i18n/languageservice.h"
#include "inventory/batchpicking.h"
#include "sales/countersearchsource.h"
#include "sales/posservice.h"
#include "sales/wirejson.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>

#include <algorithm>

namespace velmo::sales {

namespace {
QLatin1String k(const char *key) {
    return QLatin1String(key);
}
} // namespace

// The first non-empty of barcode, batch barcode and batch number, trimmed; empty when none is set.
QString scanCodeOf(const QJsonObject &batch) {
    for (const char *key : {"barcode", "batch_barcode", "batch_no"}) {
        const QString code = wire::text(batch, k(key)).trimmed();
        if (!code.isEmpty())
            return code;
    }
    return {};
}

// Copies product fields up to the batch where the batch lacks them. For each source key, the
// batch's own value is tried, then the nested product's, and the first non-empty one is kept. A
// field already set is left alone, and a batch with no schedule gets "NONE".
QJsonObject flattenBatch(const QJsonObject &batch) {
    QJsonObject out = batch;
    const QJsonObject product = batch.value(k("product")).toObject();
    const auto fill = [&](const char *key, std::initializer_list<const char *> sources) {
        if (!wire::text(out, k(key)).isEmpty())
            return;
        for (const char *source : sources) {
            const QString value = wire::text(batch, k(source));
            if (!value.isEmpty()) {
                out.insert(k(key), value);
                return;
            }
            const QString fromProduct = wire::text(product, k(source));
            if (!fromProduct.isEmpty()) {
                out.insert(k(key), fromProduct);
                return;
            }
        }
    };
    fill("product_name", {"product_name", "display_name"});
    fill("generic_name", {"generic_name"});
    fill("barcode", {"barcode"});
    fill("drug_schedule", {"drug_schedule"});
    if (wire::text(out, k("drug_schedule")).isEmpty())
        out.insert(k("drug_schedule"), QStringLiteral("NONE"));
    return out;
}

SearchZoneModel::SearchZoneModel(PosService *pos, const core::Clock *clock, QObject *parent)
    : QAbstractListModel(parent)
    , m_pos(pos)
    , m_clock(clock) {
    // Single-shot, so each text change restarts one countdown and one server search follows a
    // pause in typing.
    m_serverTimer.setSingleShot(true);
    m_serverTimer.setInterval(ServerDelayMs);
    connect(&m_serverTimer, &QTimer::timeout, this, &SearchZoneModel::runServer);
}

int SearchZoneModel::rowCount(const QModelIndex &parent) const {
    // A flat list: rows have no children.
    if (parent.isValid())
        return 0;
    // Each non-empty group adds its header plus its rows. For example, 3 products and 2
    // substitutes give 1+3+1+2 = 7 rows.
    int rows = 0;
    if (!m_products.isEmpty())
        rows += 1 + int(m_products.size());
    if (!m_substitutes.isEmpty())
        rows += 1 + int(m_substitutes.size());
    return rows;
}

// Maps a row to its group. With 3 products, row 0 is the product header, rows 1 to 3 are products,
// row 4 is the substitute header and row 5 the first substitute. Negative rows and rows past the
// end come back invalid.
SearchZoneModel::Located SearchZoneModel::locate(int row) const {
    Located at;
    if (row < 0)
        return at;
    if (!m_products.isEmpty()) {
        if (row == 0) {
            at.kind = RowKind::ProductHeader;
            at.count = int(m_products.size());
            at.valid = true;
            return at;
        }
        if (row <= m_products.size()) {
            at.kind = RowKind::Product;
            at.entry = &m_products.at(row - 1);
            at.valid = true;
            return at;
        }
        // Shifts the row so that 0 is the substitute header.
        row -= int(m_products.size()) + 1;
    }
    // Entries start at 1 after the header, so row equal to the size is the last substitute, and
    // anything larger is past the end.
    if (m_substitutes.isEmpty() || row > m_substitutes.size())
        return at;
    at.valid = true;
    if (row == 0) {
        at.kind = RowKind::SubstituteHeader;
        at.count = int(m_substitutes.size());
    } else {
        at.kind = RowKind::Substitute;
        at.entry = &m_substitutes.at(row - 1);
    }
    return at;
}

QVariant SearchZoneModel::data(const QModelIndex &index, int role) const {
    // An invalid index maps to row -1, which locate reports invalid, so every role gives an empty
    // value.
    const Located at = locate(index.isValid() ? index.row() : -1);
    if (!at.valid)
        return {};
    switch (role) {
    case KindRole:
        return int(at.kind);
    case CountRole:
        return at.count;
    case HighlightRole:
        return index.row() == m_highlight;
    case Qt::DisplayRole:
        if (at.kind == RowKind::ProductHeader)
            return core::t("Product Matches");
        if (at.kind == RowKind::SubstituteHeader)
            return core::t("Smart Generic Substitutions");
        // Batch rows show the product name upper-cased.
        return wire::text(at.entry->batch, k("product_name")).toUpper();
    case BatchRole:
        // Header rows have no entry, so the batch roles give an empty value or false there.
        return at.entry ? QVariant(at.entry->batch) : QVariant();
    case DaysToExpireRole:
        return at.entry && at.entry->days ? QVariant(*at.entry->days) : QVariant();
    case FifoRole:
        return at.entry ? at.entry->fifo : false;
    case ExpiredRole:
        return at.entry ? at.entry->expired : false;
    default:
        return {};
    }
}

bool SearchZoneModel::isSelectable(int row) const {
    const Located at = locate(row);
    return at.valid && at.entry;
}

int SearchZoneModel::firstSelectableRow() const {
    for (int r = 0; r < rowCount(); ++r) {
        if (isSelectable(r))
            return r;
    }
    return -1;
}

std::optional<QJsonObject> SearchZoneModel::batchAt(int row) const {
    const Located at = locate(row);
    if (!at.valid || !at.entry)
        return std::nullopt;
    return at.entry->batch;
}

// Turns each batch into a stock record and lets offerForSale order them at the clock's time. Each
// offer is mapped back to its own JSON by id so no field is lost. An offer with id 0 is rebuilt
// from the record, and for duplicate ids the last JSON is kept.
QList<SearchZoneModel::Entry> SearchZoneModel::ordered(const QList<QJsonObject> &batches) const {
    QList<inventory::StockBatch> records;
    QHash<qint64, QJsonObject> byId;
    records.reserve(batches.size());
    for (const QJsonObject &b : batches) {
        const inventory::StockBatch record = inventory::StockBatch::fromJson(b);
        records.append(record);
        byId.insert(record.id, b);
    }
    QList<Entry> out;
    for (const inventory::OfferedBatch &o :
         inventory::batchpicking::offerForSale(records, m_clock->nowMs())) {
        Entry e;
        e.batch = o.batch.id != 0 ? byId.value(o.batch.id) : o.batch.toJson();
        e.days = o.days_to_expire;
        e.fifo = o.is_fifo_priority;
        e.expired = o.expired;
        out.append(e);
    }
    return out;
}

void SearchZoneModel::setText(const QString &text) {
    m_text = text;
    // Bumping the generation makes every callback still pending for the old text return without
    // effect; a pending pick is cancelled with it.
    ++m_generation;
    m_pickWhenReady = false;
    m_serverTimer.stop();
    // A request still running is aborted and freed later.
    if (m_request) {
        m_request->abort();
        m_request->deleteLater();
    }
    // Blank text empties both groups and closes the zone. It also forgets the last server text, so
    // typing the same text again searches the server again.
    if (text.trimmed().isEmpty()) {
        m_lastServerText.clear();
        m_rawProducts.clear();
        beginResetModel();
        m_products.clear();
        m_substitutes.clear();
        m_highlight = -1;
        endResetModel();
        setOpen(false);
        Q_EMIT resultsChanged();
        return;
    }
    m_highlight = -1;
    setOpen(true);
    Q_EMIT highlightChanged(m_highlight);
    runLocal(m_generation, text);
    // The server is not asked again for the text it last searched.
    if (text != m_lastServerText)
        m_serverTimer.start();
    Q_EMIT resultsChanged();
}

void SearchZoneModel::clear() {
    setText(QString());
}

// Does nothing without a local source. The local answer fills the products first, then a second
// local search by generic name fills the substitutes.
void SearchZoneModel::runLocal(quint64 generation, const QString &text) {
    if (!m_local)
        return;
    m_localRunning = true;
    m_local->searchBatches(text, this, [this, generation, text](const CounterSearchSource::Batches &found) {
        if (generation != m_generation)
            return; // the text changed again meanwhile
        m_localRunning = false;
        QList<QJsonObject> flat;
        for (const QJsonObject &b : found)
            flat.append(flattenBatch(b));
        setProducts(flat, generation);

        // Other products of the same generic, from the counter's own copy.
        QString generic = flat.isEmpty() ? QString() : wire::text(flat.first(), k("generic_name")).trimmed();
        // A generic of three characters or fewer is replaced by the typed text. When that is still
        // under three characters, no substitutes are sought; for example "pa" gives none, "par"
        // searches "par".
        if (generic.size() <= 3)
            generic = text.trimmed();
        if (generic.size() < 3) {
            setSubstitutes({});
            return;
        }
        // Substitutes exclude every product already shown, by product id, and must contain the
        // generic in their generic name, in any letter case.
        QSet<qint64> shown;
        for (const QJsonObject &b : std::as_const(flat))
            shown.insert(wire::integer(b, k("product_id")));
        m_local->searchBatches(
            generic, this, [this, generation, generic, shown](const CounterSearchSource::Batches &others) {
                if (generation != m_generation)
                    return;
                QList<QJsonObject> subs;
                for (const QJsonObject &raw : others) {
                    const QJsonObject b = flattenBatch(raw);
                    if (shown.contains(wire::integer(b, k("product_id"))))
                        continue;
                    if (!wire::text(b, k("generic_name")).contains(generic, Qt::CaseInsensitive))
                        continue;
                    subs.append(b);
                }
                setSubstitutes(subs);
            });
    });
}

// Runs the pending server search at once instead of waiting; does nothing when none is pending.
void SearchZoneModel::flushServerSearch() {
    if (m_serverTimer.isActive()) {
        m_serverTimer.stop();
        runServer();
    }
}

void SearchZoneModel::runServer() {
    const QString text = m_text;
    if (text.trimmed().isEmpty() || !m_pos)
        return;
    m_lastServerText = text;
    const quint64 generation = m_generation;
    core::ApiRequest *request = m_pos->searchStockBatches(text, 0, 0, {}, this);
    m_request = request;
    connect(request, &core::ApiRequest::finished, this, [this, generation](const core::ApiResult &result) {
        if (generation != m_generation)
            return;
        // Reached only for the current generation, since an answer for an older text returns
        // above.
        m_request = nullptr;
        if (!result.success()) {
            Q_EMIT resultsChanged(); // a failed request is ignored; only "searching" ends
            return;
        }
        // Merge into this text's own results only; rows still shown for an older text are replaced.
        QList<QJsonObject> merged = m_rawGeneration == generation ? m_rawProducts : QList<QJsonObject>();
        QHash<qint64, int> known;
        for (int i = 0; i < merged.size(); ++i)
            known.insert(wire::integer(merged.at(i), k("id")), i);
        for (const QJsonValue &v : result.list()) {
            const QJsonObject b = flattenBatch(v.toObject());
            const qint64 id = wire::integer(b, k("id"));
            // A known batch keeps its local fields and takes only the server's current quantity.
            // Unknown batches are appended in the server's order.
            if (const auto it = known.constFind(id); it != known.cend()) {
                merged[*it].insert(k("current_quantity"), b.value(k("current_quantity")));
            } else {
                known.insert(id, int(merged.size()));
                merged.append(b);
            }
        }
        setProducts(merged, generation);
    });
}

// The raw batches are kept with their generation so that enter() can tell whether the rows shown
// belong to the text typed.
void SearchZoneModel::setProducts(const QList<QJsonObject> &batches, quint64 generation) {
    m_rawProducts = batches;
    m_rawGeneration = generation;
    beginResetModel();
    m_products = ordered(batches);
    endResetModel();
    // A highlight that no longer lands on a batch row is dropped.
    if (!isSelectable(m_highlight))
        m_highlight = -1;
    Q_EMIT highlightChanged(m_highlight);
    Q_EMIT resultsChanged();
    // A pending Enter picks the first product once nothing is searching for the current text. With
    // no products, the wait ends without a pick.
    if (m_pickWhenReady && generation == m_generation && !isSearching()) {
        m_pickWhenReady = false;
        if (!m_products.isEmpty())
            Q_EMIT pickReady(m_products.first().batch);
    }
}

void SearchZoneModel::setSubstitutes(const QList<QJsonObject> &batches) {
    beginResetModel();
    m_substitutes = ordered(batches);
    endResetModel();
    if (!isSelectable(m_highlight))
        m_highlight = -1;
    Q_EMIT highlightChanged(m_highlight);
    Q_EMIT resultsChanged();
}

bool SearchZoneModel::isSearching() const {
    // Searching while a local search runs, the server delay is counting, or a request is out.
    return m_localRunning || m_serverTimer.isActive() || m_request;
}

QString SearchZoneModel::emptyMessage() const {
    // No message for text shorter than the minimum, when any row is shown, or while a search may
    // still bring results.
    if (m_text.trimmed().size() < MinTextForMessage || rowCount() > 0 || isSearching())
        return {};
    return core::t("No products or substitutes found for") + QStringLiteral(" \"") + m_text.trimmed() +
           QLatin1Char('"');
}

void SearchZoneModel::setOpen(bool open) {
    if (open == m_open)
        return;
    m_open = open;
    Q_EMIT openChanged(m_open);
}

void SearchZoneModel::close() {
    setOpen(false);
}

bool SearchZoneModel::reopen() {
    // An empty list is never reopened, and the caller is told by false.
    if (rowCount() == 0)
        return false;
    setOpen(true);
    return true;
}

void SearchZoneModel::moveHighlight(int step) {
    if (rowCount() == 0)
        return;
    int row = m_highlight;
    // Down skips header rows and stays put past the last batch row. Up skips headers and falls to
    // -1 above the first.
    if (step > 0) {
        int next = row + 1;
        while (next < rowCount() && !isSelectable(next))
            ++next;
        if (next < rowCount())
            row = next;
    } else {
        int prev = row - 1;
        while (prev >= 0 && !isSelectable(prev))
            --prev;
        row = prev >= 0 ? prev : -1; // up from the first row removes the highlight
    }
    if (row == m_highlight)
        return;
    const int old = m_highlight;
    m_highlight = row;
    // Only the old and new rows are refreshed, for the highlight role alone.
    if (old >= 0)
        Q_EMIT dataChanged(index(old), index(old), {HighlightRole});
    if (row >= 0)
        Q_EMIT dataChanged(index(row), index(row), {HighlightRole});
    Q_EMIT highlightChanged(m_highlight);
}

SearchZoneModel::EnterAction SearchZoneModel::enter() {
    EnterAction action;
    // A closed zone lets Enter submit the typed entry.
    if (!m_open) {
        action.kind = EnterAction::SubmitEntry;
        return action;
    }
    if (m_rawGeneration != m_generation) {
        // The rows on show were found for an older text: never pick from them. The first match of
        // the text typed is picked once its answer is in.
        if (isSearching()) {
            // Only while a search is still running does Enter wait for a pick and hurry the
            // server. Either way, nothing is picked now.
            m_pickWhenReady = true;
            flushServerSearch();
        }
        return action;
    }
    int row = m_highlight;
    // With no batch row highlighted, Enter takes row 1, the first product. With no products
    // either, the typed entry is submitted.
    if (!isSelectable(row) && !m_products.isEmpty())
        row = 1; // the first product match
    if (const auto batch = batchAt(row)) {
        action.kind = EnterAction::Pick;
        action.batch = *batch;
        return action;
    }
    action.kind = EnterAction::SubmitEntry;
    return action;
}

} // namespace velmo::sales
