#pragma once

#include <memory>

namespace velmo::demo {

class Backend;
class ResourceStore;

// The product endpoints beyond the plain resource: a product's purchase history and monthly sales,
// creation with its category, the two correction routes and the bulk store.
void registerProductRoutes(Backend &backend, const std::shared_ptr<ResourceStore> &products);

} // namespace velmo::demo
