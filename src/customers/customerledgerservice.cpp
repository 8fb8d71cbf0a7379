/*
 * Sends a customer's ledger requests through the shared ApiClient, building each path under
 * /customer-ledgers/ and handing the resulting ApiRequest back to the caller. `owner` is passed
 * through unchanged to the client on every call.
 */
#include "customers/customerledgerservice.h"

#include "core/api/apiclient.h"

#include <QUrl>
#include <QUrlQuery>

namespace velmo::customers {

namespace {
// The id is converted with QVariant::toString and percent-encoded, so an id such as "A/1" becomes
// "A%2F1" and stays a single path segment.
QString ledgerPath(const QVariant &customerId, const char *tail) {
    return QStringLiteral("/customer-ledgers/") +
           QString::fromLatin1(QUrl::toPercentEncoding(customerId.toString())) + QLatin1String(tail);
}
} // namespace

CustomerLedgerService::CustomerLedgerService(core::ApiClient *client, QObject *parent)
    : QObject(parent)
    , m_client(client) {}

core::ApiRequest *CustomerLedgerService::postTransaction(const QVariant &customerId, const QJsonObject &body,
                                                         QObject *owner) {
    return m_client->post(ledgerPath(customerId, "/transactions"), body, owner);
}

core::ApiRequest *CustomerLedgerService::getStatement(const QVariant &customerId, QObject *owner) {
    return m_client->get(ledgerPath(customerId, "/statement"), QUrlQuery(), owner);
}

core::ApiRequest *CustomerLedgerService::getReminders(QObject *owner) {
    // Reminders are not tied to one customer, so this path has no id segment.
    return m_client->get(QStringLiteral("/customer-ledgers/reminders"), QUrlQuery(), owner);
}

} // namespace velmo::customers
