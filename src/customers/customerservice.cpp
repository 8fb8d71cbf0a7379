/*
 * Adds a customer's invoice and aging requests to the shared ResourceService, sending both through
 * the inherited client under the "customers" path.
 */
#include "customers/customerservice.h"

#include <QUrl>

namespace velmo::customers {

namespace {
// Percent-encodes the id, so slashes or spaces in it cannot split the path.
QString segment(const QVariant &id) {
    return QString::fromLatin1(QUrl::toPercentEncoding(id.toString()));
}
} // namespace

CustomerService::CustomerService(core::ApiClient *client, core::AuthService *auth, QObject *parent)
    : ResourceService(client, auth, QStringLiteral("customers"), parent) {}

core::ApiRequest *CustomerService::getCustomerInvoices(const QVariant &id, QObject *owner) {
    return m_client->get(path(segment(id) + QStringLiteral("/invoices")), QUrlQuery(), owner);
}

core::ApiRequest *CustomerService::getAging(const QVariant &id, QObject *owner) {
    return m_client->get(path(segment(id) + QStringLiteral("/aging")), QUrlQuery(), owner);
}

} // namespace velmo::customers
