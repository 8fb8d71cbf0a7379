/*
 * Builds a three-field quick-add form and, on submit, posts a new supplier marked Active through
 * the service's save. The dialog is told to stay open on submit, so the server's answer, not the
 * form, decides what happens next. That answer goes to finishSaving, and supplierCreated carries
 * the server's copy only when finishSaving returns true.
 */
#include "purchases/views/quicksupplierdialog.h"

#include "core/api/apiclient.h"
#include "core/i18n/languageservice.h"
#include "core/widgets/views/dynamicform.h"
#include "purchases/supplierservice.h"

#include <QShortcut>

namespace velmo::purchases {

namespace {

// Only the name is required, and it is prefilled with the typed text trimmed. Phone and GST are
// optional, each capped at 15 characters.
QVector<widgets::FieldDef> quickFields(const QString &supplierName) {
    widgets::FieldDef name;
    name.name = QStringLiteral("name");
    name.label = QStringLiteral("Supplier Name");
    name.required = true;
    name.maxlength = 150;
    name.value = supplierName.trimmed();
    widgets::FieldDef phone;
    phone.name = QStringLiteral("phone");
    phone.label = QStringLiteral("Phone Number");
    phone.maxlength = 15;
    widgets::FieldDef gst;
    gst.name = QStringLiteral("gst");
    gst.label = QStringLiteral("GST Number");
    gst.placeholder = QStringLiteral("Enter GSTIN (optional)");
    gst.maxlength = 15;
    return {name, phone, gst};
}

} // namespace

QuickSupplierDialog::QuickSupplierDialog(const QString &supplierName, SupplierService *service,
                                         QWidget *parent)
    : DynamicFormDialog(core::t("Quick Add Supplier"), quickFields(supplierName), parent)
    , m_service(service) {
    setObjectName(QStringLiteral("quickSupplierDialog"));
    // Without this the dialog would close as soon as the form submits, before the save's answer
    // arrives.
    setKeepOpenOnSubmit(true);
    form()->setButtonLabel(QStringLiteral("Save & Select"));
    auto *saveKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    // Limits Ctrl+S to when focus is inside this dialog, so it does not fire while another window
    // is active.
    saveKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(saveKey, &QShortcut::activated, form(), &widgets::DynamicForm::submit);
    connect(this, &DynamicFormDialog::completed, this, &QuickSupplierDialog::save);
}

void QuickSupplierDialog::save(const QJsonObject &values) {
    QJsonObject body = values;
    body.insert(QStringLiteral("status"), QStringLiteral("Active"));
    // An invalid QVariant is passed as the record id, so save() gets no existing id for this new
    // supplier.
    core::ApiRequest *request = m_service->save(QVariant(), body, this);
    connect(request, &core::ApiRequest::finished, this, [this](const core::ApiResult &result) {
        // The supplier is read from the result before finishSaving runs, and it is emitted only
        // when finishSaving returns true.
        const QJsonObject supplier = result.data.toObject();
        if (finishSaving(result))
            Q_EMIT supplierCreated(supplier);
    });
}

} // namespace velmo::purchases
