#pragma once

#include "core/api/apiresult.h"
#include "core/views/router.h"
#include "core/views/workkeeper.h"
#include "core/widgets/definitions.h"
#include "core/widgets/views/confirmdialogs.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace velmo::widgets {

class DynamicForm;
class ModalAlert;

// A create/edit page around a DynamicForm: a title card, the form, Save and Cancel. With a submit
// function the values go to the server through withLoadingAndAlert; on success the form resets
// and the page goes to its redirect. Alt+C resets. A page may protect unsaved work.
class GenericCrudForm : public QWidget, public core::LeaveGuard, public core::WorkKeeper {
    Q_OBJECT
public:
    using SubmitFn = std::function<core::ApiRequest *(const QJsonObject &values, QObject *owner)>;

    struct Config {
        QString title; // empty: "Form"
        QString subtitle;
        QVector<FieldDef> formFields;
        QString buttonLabel; // empty: "Save"
        SubmitFn submitFn;
        QString successRedirect;
        bool useModalAlert = true;
        bool readOnly = false; // view mode: fields disabled, no Save
    };

    explicit GenericCrudForm(const Config &config, QWidget *parent = nullptr);

    DynamicForm *form() const { return m_form; }
    // For a page that can only say how it saves once it exists.
    void setSubmitFn(SubmitFn submit) { m_config.submitFn = std::move(submit); }
    void setFormFields(const QVector<FieldDef> &fields);
    void setTitle(const QString &title, const QString &subtitle = {});
    // A panel beside the form (an image picker, a summary).
    void setSideWidget(QWidget *widget);
    ModalAlert *alert() const { return m_alert; }

    // Leave protection: off unless turned on; `saveDraft` backs "Save as Draft".
    void setLeaveProtection(bool on, UnsavedChangesGuard::SaveDraftAction saveDraft = {});
    bool hasUnsavedChanges() const override;
    void confirmLeave(std::function<void(bool)> decided) override;
    void confirmClose(std::function<void(bool)> decided) override;
    // Drafts of `kind`: the form's work is kept as one when the session ends under it, and drafts
    // kept so are offered above the form when it opens again.
    void setDraftKind(const QString &kind);
    void keepForLater() override;

Q_SIGNALS:
    // No submit function: the caller saves.
    void submitted(const QJsonObject &values);
    void saved(const core::ApiResult &result);
    void navigateRequested(const QString &path);
    void backRequested();

private:
    void onSubmit(const QJsonObject &values);

    Config m_config;
    QLabel *m_title;
    QLabel *m_subtitle;
    QHBoxLayout *m_body;
    DynamicForm *m_form;
    ModalAlert *m_alert;
    bool m_protect = false;
    UnsavedChangesGuard::SaveDraftAction m_saveDraft;
    QVBoxLayout *m_pageLayout = nullptr;
    QString m_draftKind;
};

} // namespace velmo::widgets
