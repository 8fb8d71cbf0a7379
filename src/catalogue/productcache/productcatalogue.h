#pragma once

namespace velmo::catalogue {

class ProductSyncService;

// The client's one product cache and sync service, made on first use from the application
// services (API client, storage, clock, the session's tenant) and kept until the application ends,
// so a sync survives the screens that show it. Null before the application services exist.
ProductSyncService *sharedProductSync();

} // namespace velmo::catalogue
