#pragma once

#include "core/api/resourceservice.h"

namespace velmo::customers {

// The /doctors resource: the shared list, record, save and statistics, and the doctor's own answers.
class DoctorService : public core::ResourceService {
    Q_OBJECT
public:
    explicit DoctorService(core::ApiClient *client, core::AuthService *auth, QObject *parent = nullptr);

    // GET /doctors/summary
    core::ApiRequest *getSummary(QObject *owner);
    // GET /doctors/{id}/invoices
    core::ApiRequest *getDoctorInvoices(const QVariant &id, QObject *owner);
};

} // namespace velmo::customers
