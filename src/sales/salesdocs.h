#pragma once

#include "core/api/apiresult.h"
#include "core/api/listquery.h"

#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QTimer>

namespace velmo::sales {

// How the sales area reads a saved bill and its items: the server has sent these fields under
// several names over time, so each reader tries them in order.
QString saleCustomerName(const QJsonObject &sale); // empty: the screen shows "Walk-in Customer"
QString saleStaffName(const QJsonObject &sale);
QString saleDate(const QJsonObject &sale);
QString saleItemName(const QJsonObject &item); // empty: "Unknown Item"
double saleItemUnitPrice(const QJsonObject &item);
double saleItemAmount(const QJsonObject &item);
double salePaidAmount(const QJsonObject &sale); // the net amount when nothing says otherwise
double saleRemainingDue(const QJsonObject &sale);
// A bill that is neither returned nor cancelled can still take a return.
bool canReturnSale(const QJsonObject &row);

// The bytes of a downloaded document: the body of a 2xx answer that is not a JSON envelope.
// Empty when the download failed (the result then carries the failure).
QByteArray downloadedDocument(const core::ApiResult &result);

// The text of the WhatsApp share of a bill.
QString whatsappInvoiceText(const QString &customerName, const QString &invoiceNo, double netAmount);
// The share address: `serviceUrl` (for example "https://wa.me/") with the phone's digits and the text.
QString whatsappShareUrl(const QString &serviceUrl, const QString &phone, const QString &text);

// The server-side query of a sales list: page, tab, filters and the search text. Text searches wait
// until typing pauses and are sent only when they have at least MinSearchLength characters and
// differ from the last one sent; clearing one reloads without search. Other filters apply at once.
class SalesListQuery : public QObject {
    Q_OBJECT
public:
    static constexpr int SearchDelayMs = 1000;
    static constexpr int MinSearchLength = 4;

    explicit SalesListQuery(QObject *parent = nullptr);

    void setSearchKeys(const QSet<QString> &keys) { m_searchKeys = keys; }
    QTimer *searchTimer() { return &m_timer; }

    const core::ListQuery &query() const { return m_query; }
    QString tab() const { return m_tab; }
    QVariantMap filters() const;

    // A new tab clears filters and search and starts at page 1.
    void setTab(const QString &tab);
    void setPage(int pageIndex, int pageSize);
    // A filter event of the list: (value, column key); key "all" clears everything.
    void applyFilter(const QString &value, const QString &key);
    // Ends the wait at once, as if typing had paused (what the timer does when it fires).
    void flushSearch();

Q_SIGNALS:
    // Reload the page; `withStats` when the statistics depend on what changed.
    void reloadRequested(bool withStats);

private:
    void applySearch();

    core::ListQuery m_query;
    QString m_tab = QStringLiteral("sales");
    QSet<QString> m_searchKeys;
    QString m_pendingSearch;
    QTimer m_timer;
};

} // namespace velmo::sales
