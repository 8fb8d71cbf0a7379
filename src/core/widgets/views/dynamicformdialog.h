#pragma once

#include "core/api/apiresult.h"
#include "core/widgets/definitions.h"

#include <QDialog>

class QLabel;

namespace velmo::widgets {

class DynamicForm;

// A DynamicForm in a dialog titled by the caller. It closes with the values on submit, or without
// a result. With keepOpenOnSubmit the caller saves first and calls finishSaving(): the dialog
// closes on success and otherwise stays open with the server's messages under the fields, so
// nothing typed is lost to a failed save.
class DynamicFormDialog : public QDialog {
    Q_OBJECT
public:
    DynamicFormDialog(const QString &title, const QVector<FieldDef> &fields, QWidget *parent = nullptr);

    DynamicForm *form() const { return m_form; }
    void setKeepOpenOnSubmit(bool keep) { m_keepOpen = keep; }
    // Returns true when the save succeeded and the dialog closed.
    bool finishSaving(const core::ApiResult &result);
    QString bannerText() const;

Q_SIGNALS:
    // {success: true, data: values}
    void completed(const QJsonObject &values);

private:
    DynamicForm *m_form;
    QLabel *m_banner;
    bool m_keepOpen = false;
};

} // namespace velmo::widgets
