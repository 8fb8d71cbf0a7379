#pragma once

#include "core/widgets/views/dynamicformdialog.h"

namespace velmo::purchases {

class SupplierService;

// Adds a supplier from the purchase screens without leaving them: name (prefilled with what was
// typed), phone and GST number. "Save & Select" (or Ctrl+S) creates an active supplier and closes
// with it; a refused save keeps the dialog open with the server's messages and everything typed.
class QuickSupplierDialog : public widgets::DynamicFormDialog {
    Q_OBJECT
public:
    QuickSupplierDialog(const QString &supplierName, SupplierService *service, QWidget *parent = nullptr);

Q_SIGNALS:
    // The supplier as the server stored it.
    void supplierCreated(const QJsonObject &supplier);

private:
    void save(const QJsonObject &values);

    SupplierService *m_service;
};

} // namespace velmo::purchases
