#pragma once

namespace velmo::core {
class AuthService;
}

namespace velmo::catalogue {

class ProductSyncService;

// Binds a sync to the session: it reads the session's tenant, and the session's end stops it.
void followSession(ProductSyncService *sync, core::AuthService *auth);

// The client's one product cache and sync service, made on first use from the application
// services (API client, storage, clock, the session's tenant) and kept until the application ends,
// so a sync survives the screens that show it. Null before the application services exist.
ProductSyncService *sharedProductSync();

} // namespace velmo::catalogue
