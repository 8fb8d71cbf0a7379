/*
 * Wraps a DynamicForm in a modal dialog with a heading and a hidden error banner above the form.
 * Cancelling the form rejects the dialog, and submitting it emits completed with the values. The
 * dialog then either accepts at once or, when kept open, puts the form into its loading state. It
 * stays that way until the caller passes the save result to finishSaving, which accepts on success
 * or otherwise shares the errors between the fields and the banner.
 */
#include "core/widgets/views/dynamicformdialog.h"

#include "core/i18n/languageservice.h"
#include "core/views/theme.h"
#include "core/widgets/views/dynamicform.h"

#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace velmo::widgets {

DynamicFormDialog::DynamicFormDialog(const QString &title, const QVector<FieldDef> &fields, QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("dynamicFormDialog"));
    setModal(true);
    setWindowTitle(title);
    setMinimumWidth(560);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(core::theme::SpaceMd);
    auto *heading = new QLabel(title, this);
    heading->setProperty("role", QStringLiteral("subheading"));
    layout->addWidget(heading);
    m_banner = new QLabel(this);
    m_banner->setObjectName(QStringLiteral("formBanner"));
    m_banner->setProperty("role", QStringLiteral("error"));
    m_banner->setWordWrap(true);
    m_banner->hide();
    layout->addWidget(m_banner);
    m_form = new DynamicForm(this);
    m_form->setShowCancel(true);
    m_form->setButtonLabel(core::t("Save"));
    m_form->setFields(fields);
    layout->addWidget(m_form);
    connect(m_form, &DynamicForm::cancelled, this, &QDialog::reject);
    connect(m_form, &DynamicForm::submitted, this, [this](const QJsonObject &values) {
        m_banner->hide();
        Q_EMIT completed(values);
        if (m_keepOpen)
            m_form->setLoading(true);
        else
            accept();
    });
    // This runs once control is back in the event loop, after the constructor and the caller's own
    // setup, so focus lands on the first field of the finished form.
    QTimer::singleShot(0, m_form, &DynamicForm::focusFirst);
}

bool DynamicFormDialog::finishSaving(const core::ApiResult &result) {
    m_form->setLoading(false);
    if (result.success()) {
        accept();
        return true;
    }
    // Validation messages go under their fields; the rest in the banner.
    const QStringList unmatched = m_form->setServerErrors(result.errors);
    QString text = unmatched.join(QLatin1Char('\n'));
    // Errors that match no field fill the banner. With no errors at all, the result's failure text
    // is shown. When every error found its field, the general message is shown if there is one.
    // Example: errors {email: …} all matched and message "Invalid data" put "Invalid data" in the
    // banner.
    if (result.errors.isEmpty())
        text = result.failureText();
    else if (text.isEmpty() && !result.message.isEmpty())
        text = result.message;
    m_banner->setText(text);
    m_banner->setVisible(!text.isEmpty());
    return false;
}

QString DynamicFormDialog::bannerText() const {
    return m_banner->isVisibleTo(this) ? m_banner->text() : QString();
}

} // namespace velmo::widgets
