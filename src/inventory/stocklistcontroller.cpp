/*
 * Drives the stock list screen. A ListQueryController holds the filters and paging, and whenever
 * it asks for a reload the controller gets a request from the injected source. It parses the
 * answer into a stocklist::Page and tells the query which page and size were served. Only one
 * request is kept, since starting another deletes the one in flight. The view toggle and wholesale
 * mode only change how the loaded page becomes rows, so they emit rowsChanged without any request.
 */
#include "inventory/stocklistcontroller.h"

#include "core/api/apiclient.h"
#include "inventory/stockdisplayservice.h"

#include <QSignalBlocker>

#include <cmath>

namespace velmo::inventory {

namespace {

// Gives the style names that widgets::statusColour reads in the cell delegate. Neutral becomes
// "secondary", and Hidden gives an empty string.
QString styleName(stocklist::BadgeStyle style) {
    switch (style) {
    case stocklist::BadgeStyle::Danger:
        return QStringLiteral("danger");
    case stocklist::BadgeStyle::Warning:
        return QStringLiteral("warning");
    case stocklist::BadgeStyle::Neutral:
        return QStringLiteral("secondary");
    case stocklist::BadgeStyle::Hidden:
        break;
    }
    return {};
}

} // namespace

StockListController::StockListController(widgets::ListSource source, QObject *parent)
    : QObject(parent)
    , m_source(std::move(source))
    , m_query(new widgets::ListQueryController(stocklist::listQueryOptions(), this)) {
    // A page change reloads as a plain load; any other change counts as a filter search, so a
    // failure is reported with that kind.
    connect(m_query, &widgets::ListQueryController::reloadRequested, this, [this] {
        request(m_query->lastChange() == widgets::ListQueryController::Change::Page ? LoadKind::Load
                                                                                    : LoadKind::Filter);
    });
}

void StockListController::setWholesaleMode(bool wholesale) {
    if (m_wholesale == wholesale)
        return;
    m_wholesale = wholesale;
    Q_EMIT rowsChanged();
}

void StockListController::setViewMode(ViewMode mode) {
    if (m_mode == mode)
        return;
    m_mode = mode;
    Q_EMIT rowsChanged();
}

QVector<QJsonObject> StockListController::tableRows() const {
    // The products view is rebuilt from m_current on each call rather than stored, so toggling the
    // view needs no request.
    const QList<StockBatch> rows =
        m_mode == ViewMode::Products ? stocklist::groupByProduct(m_current.rows) : m_current.rows;
    QVector<QJsonObject> table;
    table.reserve(rows.size());
    for (const StockBatch &row : rows)
        table.append(tableRow(row, m_wholesale));
    return table;
}

// The wire fields stay in the object, so columns can read raw values as well as texts.
// schedule_label is empty for Hidden badges, which the delegate reads as no pill.
QJsonObject StockListController::tableRow(const StockBatch &batch, bool wholesaleMode) {
    const stocklist::RowDisplay display = stocklist::displayRow(batch, wholesaleMode);
    QJsonObject row = batch.toJson();
    row.insert(QStringLiteral("quantity_text"), display.quantityText);
    row.insert(QStringLiteral("opening_text"), display.openingText);
    row.insert(QStringLiteral("price_text"), display.priceText);
    row.insert(QStringLiteral("pack_info"), display.pack_info);
    row.insert(QStringLiteral("purchase_price_info"), display.purchase_price_info);
    row.insert(QStringLiteral("gst_info"), display.gst_info);
    row.insert(QStringLiteral("rack_info"), display.rack_info);
    row.insert(QStringLiteral("pack_size_text"), StockDisplayService::quantityText(batch.pack_size));
    row.insert(QStringLiteral("schedule_label"),
               display.schedule.style == stocklist::BadgeStyle::Hidden ? QString() : display.schedule.label);
    row.insert(QStringLiteral("schedule_style"), styleName(display.schedule.style));
    return row;
}

QString StockListController::rupeeText(double amount) {
    if (!std::isfinite(amount))
        amount = 0;
    const bool negative = amount < 0;
    const QString fixed = QString::number(std::fabs(amount), 'f', 2);
    const QString whole = fixed.section(u'.', 0, 0);
    const QString paise = fixed.section(u'.', 1, 1);
    // Thousands, then lakhs and crores: the last three digits, then pairs.
    QString grouped = whole.right(3);
    for (qsizetype end = whole.size() - 3; end > 0; end -= 2)
        grouped.prepend(whole.mid(qMax<qsizetype>(0, end - 2), qMin<qsizetype>(2, end)) + u',');
    return (negative ? QStringLiteral("-₹") : QStringLiteral("₹")) + grouped + u'.' + paise;
}

void StockListController::takePendingTyping() {
    // Any reloadRequested that the flush emits is swallowed, so the caller's own load or page
    // change is the only request.
    const QSignalBlocker quiet(m_query);
    m_query->flush();
}

void StockListController::load() {
    takePendingTyping();
    request(LoadKind::Load);
}

void StockListController::setPage(int pageIndex, int pageSize) {
    takePendingTyping();
    // Negative indexes clamp to 0 and sizes below 1 clamp to 1. No request is made here; any
    // reload comes through the query's reloadRequested connection.
    m_query->setPage(qMax(0, pageIndex), qMax(1, pageSize));
}

void StockListController::request(LoadKind kind) {
    // A newer load replaces one still on its way; the older answer is never shown.
    delete m_request;
    // m_request is a QPointer, so it is null once a finished request has been deleted, and
    // deleting it is then a no-op. A missing source or a null request leaves nothing in flight and
    // emits no signal.
    core::ApiRequest *call = m_source ? m_source(m_query->query(), this) : nullptr;
    if (!call)
        return;
    m_request = call;
    connect(call, &core::ApiRequest::finished, this, [this, call, kind](const core::ApiResult &result) {
        // deleteLater is used because the request is still emitting. Its deletion nulls m_request,
        // which ends isLoading.
        call->deleteLater();
        if (!result.success() || !result.data.isObject()) {
            Q_EMIT loadFailed(kind, result.failureText());
            return;
        }
        m_current = stocklist::Page::fromJson(result.data.toObject());
        // A server may serve smaller pages than asked for, never larger ones.
        const int asked = m_query->query().perPage;
        // Example: asked 100 and served per_page 50 gives 50; per_page 0 or 200 gives 100.
        const int served = m_current.per_page > 0 && m_current.per_page < asked ? m_current.per_page : asked;
        m_query->setShownPage(m_current.current_page, served);
        Q_EMIT pageLoaded();
    });
    // loadStarted comes after the connection is made, so the view sees a request whose end it can
    // follow.
    Q_EMIT loadStarted(call);
}

} // namespace velmo::inventory
