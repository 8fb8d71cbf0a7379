/*
 * Builds the supplier requests on top of the shared resource service. Each method composes a path
 * under the suppliers resource with path(), adds any query, and hands the call to the API client
 * with the caller's owner. Ids are percent-encoded into a single path segment first. The two
 * payment posts pass their body through stamped() before sending.
 */
#include "purchases/supplierservice.h"

#include "core/api/apiclient.h"
#include "core/api/listquery.h"

#include <QUrl>
#include <QUrlQuery>

namespace velmo::purchases {

namespace {

// Percent-encodes the id's text so a '/' or '?' inside it stays within one path segment; an id
// "a/b" becomes "a%2Fb", while 42 stays "42".
QString segment(const QVariant &id) {
    return QString::fromLatin1(QUrl::toPercentEncoding(id.toString()));
}

} // namespace

SupplierService::SupplierService(core::ApiClient *client, core::AuthService *auth, QObject *parent)
    : ResourceService(client, auth, QStringLiteral("suppliers"), parent) {}

core::ApiRequest *SupplierService::getSummary(QObject *owner) {
    return m_client->get(path(QStringLiteral("summary")), QUrlQuery(), owner);
}

core::ApiRequest *SupplierService::getPendingPayments(QObject *owner) {
    return m_client->get(path(QStringLiteral("pending-payments")), QUrlQuery(), owner);
}

core::ApiRequest *SupplierService::searchSuppliers(const QString &text, QObject *owner) {
    QUrlQuery query;
    core::addQueryValue(query, QStringLiteral("search"), text);
    return m_client->get(path(), query, owner);
}

core::ApiRequest *SupplierService::findByContact(const QString &field, const QString &value, QObject *owner) {
    QUrlQuery query;
    // The field name goes inside the brackets unencoded, so findByContact("gst", x, owner) sends
    // the key filters[gst] with the value x.
    core::addQueryValue(query, QStringLiteral("filters[%1]").arg(field), value);
    return m_client->get(path(), query, owner);
}

core::ApiRequest *SupplierService::getSupplierLedger(const QVariant &id, QObject *owner) {
    // The encoded id comes first and "/ledger" after it, all under the suppliers resource.
    return m_client->get(path(segment(id) + QStringLiteral("/ledger")), QUrlQuery(), owner);
}

core::ApiRequest *SupplierService::recordPayment(const QVariant &invoiceId, const QJsonObject &payment,
                                                 QObject *owner) {
    // The invoice id is encoded as one segment after "pay-invoice/", so the route is fixed
    // whatever the id holds.
    return m_client->post(path(QStringLiteral("pay-invoice/") + segment(invoiceId)), stamped(payment), owner);
}

core::ApiRequest *SupplierService::payBulkInvoices(const QVariant &supplierId, const QJsonObject &payment,
                                                   QObject *owner) {
    return m_client->post(path(segment(supplierId) + QStringLiteral("/pay-bulk-invoices")), stamped(payment),
                          owner);
}

} // namespace velmo::purchases
