#pragma once

#include "core/clock.h"

#include <QAbstractListModel>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>

#include <optional>

namespace velmo::core {
class ApiRequest;
}

namespace velmo::sales {

class CounterSearchSource;
class PosService;

// The product search box's results (`app-pos-search-zone`): the counter's own stock copy is asked
// at once on every change of the text, the server 300 ms after the last change; answers to an
// older text are dropped. Rows are a "Product Matches" section and a "Smart Generic Substitutions"
// section, each batch in first-expiry-first-out order.
class SearchZoneModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int ServerDelayMs = 300;
    static constexpr int MinTextForMessage = 3;

    enum class RowKind { ProductHeader, Product, SubstituteHeader, Substitute };
    enum Role {
        KindRole = Qt::UserRole + 1,
        BatchRole,        // QJsonObject
        DaysToExpireRole, // qint64, or invalid without an expiry
        FifoRole,
        CountRole, // headers: how many rows follow
        HighlightRole,
        ExpiredRole, // bool: past its expiry, listed last and refused when picked
    };

    // What Enter does.
    struct EnterAction {
        enum Kind { Nothing, Pick, SubmitEntry } kind = Nothing;
        QJsonObject batch;
    };

    SearchZoneModel(PosService *pos, const core::Clock *clock, QObject *parent = nullptr);

    void setLocalSource(CounterSearchSource *source) { m_local = source; }
    void setServerDelay(int ms) { m_serverTimer.setInterval(ms); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void setText(const QString &text);
    QString text() const { return m_text; }
    void clear();

    bool isOpen() const { return m_open; }
    void close();
    // Opens again when there is something to show (ArrowDown, a click into the box).
    bool reopen();

    int highlighted() const { return m_highlight; }
    void moveHighlight(int step);
    EnterAction enter();
    std::optional<QJsonObject> batchAt(int row) const;

    int productCount() const { return int(m_products.size()); }
    int substituteCount() const { return int(m_substitutes.size()); }
    bool isSearching() const;
    // "No products or substitutes found for "<text>"" when 3 or more characters found nothing and
    // nothing is still being asked; empty otherwise.
    QString emptyMessage() const;

    // Runs the server search now instead of after the delay (tests, Enter on a fresh text).
    void flushServerSearch();

Q_SIGNALS:
    void openChanged(bool open);
    void highlightChanged(int row);
    void resultsChanged();
    // Enter came while the rows shown were still an older text's: the first match of the text
    // typed, once its answer is in.
    void pickReady(const QJsonObject &batch);

private:
    struct Entry {
        QJsonObject batch;
        std::optional<qint64> days;
        bool fifo = false;
        bool expired = false;
    };

    struct Located {
        bool valid = false;
        RowKind kind = RowKind::Product;
        const Entry *entry = nullptr;
        int count = 0;
    };
    Located locate(int row) const;

    void runLocal(quint64 generation, const QString &text);
    void runServer();
    void setProducts(const QList<QJsonObject> &batches, quint64 generation);
    void setSubstitutes(const QList<QJsonObject> &batches);
    QList<Entry> ordered(const QList<QJsonObject> &batches) const;
    void rebuild();
    void setOpen(bool open);
    int firstSelectableRow() const;
    bool isSelectable(int row) const;

    PosService *m_pos;
    const core::Clock *m_clock;
    CounterSearchSource *m_local = nullptr;
    QString m_text;
    QString m_lastServerText;
    quint64 m_generation = 0;
    QList<Entry> m_products;
    QList<Entry> m_substitutes;
    QList<QJsonObject> m_rawProducts;
    quint64 m_rawGeneration = 0; // the text m_rawProducts were found for
    bool m_open = false;
    int m_highlight = -1;
    bool m_localRunning = false;
    bool m_pickWhenReady = false;
    QPointer<core::ApiRequest> m_request;
    QTimer m_serverTimer;
};

// A batch from any source with the fields the counter reads flattened from its product:
// product_name (else display_name), generic_name, drug_schedule ("NONE" when missing), barcode.
QJsonObject flattenBatch(const QJsonObject &batch);

} // namespace velmo::sales
