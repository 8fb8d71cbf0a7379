#pragma once

#include <QObject>

#include <functional>

namespace velmo::core {

// The catalogue synchronisation the header shows while it runs. The catalogue module provides
// one through setProductSyncFactory(); without it the header shows no bar.
class ProductSyncSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The header opened: synchronise when the local cache needs it.
    virtual void startAutoSync() = 0;
    virtual void cancel() = 0;

Q_SIGNALS:
    void syncingChanged(bool syncing);
    void progressChanged(int percent);
};

using ProductSyncFactory = std::function<ProductSyncSource *(QObject *parent)>;
void setProductSyncFactory(ProductSyncFactory factory);
const ProductSyncFactory &productSyncFactory();

} // namespace velmo::core
