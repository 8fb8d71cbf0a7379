/*
 * Keeps one process-wide product-sync factory in a function-local static, which
 * setProductSyncFactory replaces and productSyncFactory returns by reference.
 */
#include "core/shell/shellhooks.h"

namespace velmo::core {

namespace {
ProductSyncFactory &factoryStorage() {
    static ProductSyncFactory factory;
    return factory;
}
} // namespace

void setProductSyncFactory(ProductSyncFactory factory) {
    factoryStorage() = std::move(factory);
}

const ProductSyncFactory &productSyncFactory() {
    return factoryStorage();
}

} // namespace velmo::core
