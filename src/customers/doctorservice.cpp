/*
 * Adds the doctor-only requests to the shared resource service. Each one is a GET through the
 * client with an empty query, and the returned request is tied to the caller's owner.
 */
#include "customers/doctorservice.h"

#include <QUrl>

namespace velmo::customers {

DoctorService::DoctorService(core::ApiClient *client, core::AuthService *auth, QObject *parent)
    : ResourceService(client, auth, QStringLiteral("doctors"), parent) {}

core::ApiRequest *DoctorService::getSummary(QObject *owner) {
    return m_client->get(path(QStringLiteral("summary")), QUrlQuery(), owner);
}

core::ApiRequest *DoctorService::getDoctorInvoices(const QVariant &id, QObject *owner) {
    // The id is percent-encoded so it stays one path segment: an id of "a/b" becomes "a%2Fb" and
    // cannot change the route.
    const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(id.toString()));
    return m_client->get(path(segment + QStringLiteral("/invoices")), QUrlQuery(), owner);
}

} // namespace velmo::customers
