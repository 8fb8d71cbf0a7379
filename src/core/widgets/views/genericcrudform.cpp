/*
 * Builds a create or edit page: a scrolling page with a title, a subtitle and a card holding a
 * DynamicForm, plus a modal alert for results. Submitted values either leave through the submitted
 * signal when no submit function is set, or go into the request that function returns, which
 * withLoadingAndAlert runs while showing progress and outcome. Its finish callback clears the
 * loading state, then either shows server errors or resets the form and follows successRedirect.
 * Leave protection and drafts both read the form's model: work counts as unsaved only with
 * protection on and the page editable, and keepForLater stores the current values under the draft
 * kind.
 */
#include "core/widgets/views/genericcrudform.h"

#include "core/api/apiclient.h"
#include "core/i18n/languageservice.h"
#include "core/views/theme.h"
#include "core/widgets/draftrecoveryservice.h"
#include "core/widgets/views/draftspanel.h"
#include "core/widgets/views/dynamicform.h"
#include "core/widgets/views/loadingspinner.h"
#include "core/widgets/views/modalalert.h"
#include "core/widgets/withloadingandalert.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace velmo::widgets {

GenericCrudForm::GenericCrudForm(const Config &config, QWidget *parent)
    : QWidget(parent)
    , m_config(config) {
    setObjectName(QStringLiteral("genericCrudForm"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *page = new QWidget(scroll);
    scroll->setWidget(page);
    auto *layout = new QVBoxLayout(page);
    // Kept so setDraftKind can later insert a drafts panel at index 2, after the title and
    // subtitle and above the card.
    m_pageLayout = layout;
    layout->setContentsMargins(core::theme::SpaceXl, core::theme::SpaceXl, core::theme::SpaceXl,
                               core::theme::SpaceXl);
    layout->setSpacing(core::theme::SpaceLg);

    m_title = new QLabel(page);
    m_title->setObjectName(QStringLiteral("formTitle"));
    m_title->setProperty("role", QStringLiteral("heading"));
    m_subtitle = new QLabel(page);
    m_subtitle->setProperty("role", QStringLiteral("muted"));
    layout->addWidget(m_title);
    layout->addWidget(m_subtitle);

    auto *card = new QFrame(page);
    card->setProperty("role", QStringLiteral("card"));
    m_body = new QHBoxLayout(card);
    m_body->setContentsMargins(core::theme::SpaceXl, core::theme::SpaceXl, core::theme::SpaceXl,
                               core::theme::SpaceXl);
    m_body->setSpacing(core::theme::SpaceXl);
    m_form = new DynamicForm(card);
    m_form->setShowCancel(true);
    m_form->setButtonLabel(config.buttonLabel.isEmpty() ? core::t("Save") : config.buttonLabel);
    // Stretch 2 here against the stretch 1 a side widget gets in setSideWidget, so the form takes
    // two thirds of the card's width.
    m_body->addWidget(m_form, 2);
    layout->addWidget(card);
    // The trailing stretch keeps content at the top; the view-mode Back row is inserted before it
    // at count() - 1.
    layout->addStretch();

    m_alert = new ModalAlert(this);
    // Called only after the labels and the form exist because both write into them; setFormFields
    // reads m_config.readOnly, already copied in the initializer list.
    setTitle(config.title, config.subtitle);
    setFormFields(config.formFields);
    m_form->setHideButtons(config.readOnly);
    // In view mode the form's own buttons are hidden, and a separate Back button below the card
    // emits the form's cancelled signal, so it reaches the same handler as Cancel.
    if (config.readOnly) {
        // View mode keeps a way back.
        m_form->setShowCancel(true);
        auto *back = new QHBoxLayout;
        back->addStretch();
        auto *button = new QPushButton(core::t("Back"), page);
        button->setObjectName(QStringLiteral("formBack"));
        connect(button, &QPushButton::clicked, m_form, &DynamicForm::cancelled);
        back->addWidget(button);
        layout->insertLayout(layout->count() - 1, back);
    }

    connect(m_form, &DynamicForm::submitted, this, &GenericCrudForm::onSubmit);
    // Cancel, and Back in view mode, go to successRedirect when one is set, so leaving without
    // saving lands where a save would; otherwise the page asks to go back.
    connect(m_form, &DynamicForm::cancelled, this, [this] {
        if (!m_config.successRedirect.isEmpty())
            Q_EMIT navigateRequested(m_config.successRedirect);
        else
            Q_EMIT backRequested();
    });
    auto *resetKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_C), this);
    // Alt+C fires only while focus is inside this page or one of its children.
    resetKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(resetKey, &QShortcut::activated, m_form, &DynamicForm::reset);
    // Queued with zero delay so it runs once control is back in the event loop, after the caller
    // has placed and shown the page.
    QTimer::singleShot(0, m_form, &DynamicForm::focusFirst);
}

void GenericCrudForm::setTitle(const QString &title, const QString &subtitle) {
    m_config.title = title;
    // An empty title shows the translated "Form", but m_config.title stays empty, so the save
    // messages in onSubmit then carry an empty title.
    m_title->setText(title.isEmpty() ? core::t("Form") : title);
    m_subtitle->setText(subtitle);
    // A blank subtitle is hidden so it takes no space in the layout.
    m_subtitle->setVisible(!subtitle.isEmpty());
}

void GenericCrudForm::setFormFields(const QVector<FieldDef> &fields) {
    // Works on a copy so disabling fields for view mode leaves the caller's vector untouched.
    QVector<FieldDef> shown = fields;
    if (m_config.readOnly) {
        for (FieldDef &field : shown)
            field.disabled = true;
    }
    m_form->setFields(shown);
}

void GenericCrudForm::setSideWidget(QWidget *widget) {
    // Reparented to the card, the form's parent, so the side widget sits inside the card next to
    // the form, aligned to the top.
    widget->setParent(m_form->parentWidget());
    m_body->addWidget(widget, 1, Qt::AlignTop);
}

void GenericCrudForm::onSubmit(const QJsonObject &values) {
    // Without a submit function no loading state is set; whoever listens to submitted does the
    // saving.
    if (!m_config.submitFn) {
        Q_EMIT submitted(values);
        return;
    }
    core::ApiRequest *request = m_config.submitFn(values, this);
    // A null request means the submit function declined; nothing is shown and the form stays
    // editable.
    if (!request)
        return;
    LoadingAlertOptions options;
    options.loadingMessage = core::t("Saving...");
    options.successMessage = core::t("{{title}} saved!", {{QStringLiteral("title"), m_config.title}});
    // The error message uses the lowercased title, so a title "Invoice" yields "Failed to save
    // invoice.".
    options.errorMessage =
        core::t("Failed to save {{title}}.", {{QStringLiteral("title"), m_config.title.toLower()}});
    options.color = QStringLiteral("green");
    options.useModal = m_config.useModalAlert;
    // Loading is switched on before the request runs and switched off in the callback on both the
    // success and the failure path.
    m_form->setLoading(true);
    LoadingSpinner::ensureFor(this);
    withLoadingAndAlert(
        request, this, BusyState::instance(), [this](const AlertRecord &alert) { m_alert->showAlert(alert); },
        options,
        [this](const core::ApiResult &result) {
            m_form->setLoading(false);
            // On failure the server's errors are shown on the fields and saved still fires with
            // the failed result; the values stay so the user can correct them.
            if (!result.success()) {
                m_form->setServerErrors(result.errors);
                Q_EMIT saved(result);
                return;
            }
            // On success the form is reset first, then saved fires, and only then does the page
            // navigate to successRedirect if one is set.
            m_form->reset();
            Q_EMIT saved(result);
            if (!m_config.successRedirect.isEmpty())
                Q_EMIT navigateRequested(m_config.successRedirect);
        });
}

void GenericCrudForm::setLeaveProtection(bool on, UnsavedChangesGuard::SaveDraftAction saveDraft) {
    m_protect = on;
    m_saveDraft = std::move(saveDraft);
}

bool GenericCrudForm::hasUnsavedChanges() const {
    // All three must hold: protection on, the page editable, and the form's model modified.
    return m_protect && !m_config.readOnly && m_form->model()->isModified();
}

void GenericCrudForm::confirmLeave(std::function<void(bool)> decided) {
    // m_saveDraft may be an empty action when protection was turned on without one.
    UnsavedChangesGuard::ask(this, m_saveDraft, std::move(decided));
}

void GenericCrudForm::confirmClose(std::function<void(bool)> decided) {
    UnsavedChangesGuard::askOnClose(this, std::move(decided));
}

void GenericCrudForm::setDraftKind(const QString &kind) {
    m_draftKind = kind;
    const DraftRecoveryService drafts = DraftRecoveryService::fromServices();
    // With an empty kind or no stored drafts no panel is added, but m_draftKind is still set so
    // keepForLater can save under it.
    if (kind.isEmpty() || drafts.getAllDrafts(kind).isEmpty())
        return;
    auto *panel = new DraftsPanel(kind, drafts, this);
    panel->setObjectName(QStringLiteral("formDrafts"));
    // Index 2 puts the panel after the title (0) and subtitle (1), above the form card.
    m_pageLayout->insertWidget(2, panel);
    // Restoring fills the form from the draft, deletes that draft from storage, reloads the list
    // and hides the panel once no drafts remain.
    connect(panel, &DraftsPanel::restoreRequested, this, [this, panel, kind](const Draft &draft) {
        m_form->setValues(draft.state.toObject(), true);
        DraftRecoveryService::fromServices().deleteDraft(kind, draft.id);
        panel->reload();
        panel->setVisible(panel->count() > 0);
    });
}

void GenericCrudForm::keepForLater() {
    // Nothing is saved without a draft kind or without unsaved changes, which in turn needs
    // protection on and an editable page.
    if (m_draftKind.isEmpty() || !hasUnsavedChanges())
        return;
    // The draft is labelled with the title label's text, which is "Form" when the configured title
    // is empty.
    DraftRecoveryService::fromServices().saveDraft(m_draftKind, m_form->model()->values(), m_title->text());
}

} // namespace velmo::widgets
