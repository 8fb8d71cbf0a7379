/*
 * Builds a modal mail-composing dialog from a Prefill, checks it on Send and emits the trimmed
 * fields as one JSON object before closing. The Cc and Bcc rows start hidden unless prefilled, and
 * their link buttons reveal them. To, Subject and the message each have an error label below them,
 * which check sets through mark. send calls check first and only emits composed and accepts when
 * all three error labels are hidden; Cancel just rejects.
 */
#include "core/widgets/views/emaildialog.h"

#include "core/i18n/languageservice.h"
#include "core/views/theme.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QVBoxLayout>

namespace velmo::widgets {

namespace {
// The label starts hidden, is styled by its role property, and gets an object name so it can be
// found by name.
QLabel *errorLine(QWidget *parent, const char *name) {
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setProperty("role", QStringLiteral("fieldError"));
    label->hide();
    return label;
}

// Empty text clears the error. The unpolish and polish pair makes the style sheet re-evaluate
// selectors on the changed invalid property, which Qt does not do on its own.
void mark(QWidget *field, QLabel *error, const QString &text) {
    error->setText(text);
    error->setVisible(!text.isEmpty());
    field->setProperty("invalid", !text.isEmpty());
    field->style()->unpolish(field);
    field->style()->polish(field);
}
} // namespace

bool EmailDialog::isValidAddress(const QString &address) {
    static const QRegularExpression pattern(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
    return pattern.match(address.trimmed()).hasMatch();
}

EmailDialog::EmailDialog(const Prefill &prefill, QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("emailDialog"));
    setModal(true);
    setWindowTitle(core::t("Compose Email"));
    setMinimumWidth(620);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    auto *heading = new QLabel(core::t("Compose Email"), this);
    heading->setProperty("role", QStringLiteral("subheading"));
    layout->addWidget(heading);

    auto *form = new QFormLayout;
    m_to = new QLineEdit(prefill.to, this);
    m_to->setObjectName(QStringLiteral("emailTo"));
    m_toError = errorLine(this, "emailToError");
    auto *toBox = new QVBoxLayout;
    auto *toRow = new QHBoxLayout;
    toRow->addWidget(m_to, 1);
    m_showCc = new QPushButton(core::t("Cc"), this);
    m_showCc->setProperty("role", QStringLiteral("link"));
    m_showBcc = new QPushButton(core::t("Bcc"), this);
    m_showBcc->setProperty("role", QStringLiteral("link"));
    toRow->addWidget(m_showCc);
    toRow->addWidget(m_showBcc);
    toBox->addLayout(toRow);
    toBox->addWidget(m_toError);
    form->addRow(core::t("To"), toBox);
    m_cc = new QLineEdit(prefill.cc, this);
    m_cc->setObjectName(QStringLiteral("emailCc"));
    m_bcc = new QLineEdit(prefill.bcc, this);
    m_bcc->setObjectName(QStringLiteral("emailBcc"));
    form->addRow(core::t("Cc"), m_cc);
    form->addRow(core::t("Bcc"), m_bcc);
    // The links only ever show these rows; nothing hides them again.
    form->setRowVisible(m_cc, !prefill.cc.isEmpty());
    form->setRowVisible(m_bcc, !prefill.bcc.isEmpty());
    connect(m_showCc, &QPushButton::clicked, this, [form, this] {
        form->setRowVisible(m_cc, true);
        m_cc->setFocus();
    });
    connect(m_showBcc, &QPushButton::clicked, this, [form, this] {
        form->setRowVisible(m_bcc, true);
        m_bcc->setFocus();
    });
    m_subject = new QLineEdit(prefill.subject, this);
    m_subject->setObjectName(QStringLiteral("emailSubject"));
    m_subjectError = errorLine(this, "emailSubjectError");
    auto *subjectBox = new QVBoxLayout;
    subjectBox->addWidget(m_subject);
    subjectBox->addWidget(m_subjectError);
    form->addRow(core::t("Subject"), subjectBox);
    m_body = new QPlainTextEdit(prefill.body, this);
    m_body->setObjectName(QStringLiteral("emailBody"));
    m_body->setMinimumHeight(160);
    // Tab leaves the message box instead of typing a tab character.
    m_body->setTabChangesFocus(true);
    m_bodyError = errorLine(this, "emailBodyError");
    auto *bodyBox = new QVBoxLayout;
    bodyBox->addWidget(m_body);
    bodyBox->addWidget(m_bodyError);
    form->addRow(core::t("Message"), bodyBox);
    layout->addLayout(form);
    if (!prefill.attachmentName.isEmpty()) {
        auto *attached =
            new QLabel(core::t("Attached") + QStringLiteral(": 📎 ") + prefill.attachmentName, this);
        attached->setObjectName(QStringLiteral("emailAttached"));
        attached->setProperty("role", QStringLiteral("info"));
        layout->addWidget(attached);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(core::t("Cancel"), this);
    cancel->setObjectName(QStringLiteral("emailCancel"));
    // Neither button is auto-default, so Enter in a field neither sends nor cancels.
    cancel->setAutoDefault(false);
    auto *sendButton = new QPushButton(core::t(" Send Email "), this);
    sendButton->setObjectName(QStringLiteral("emailSend"));
    sendButton->setProperty("role", QStringLiteral("primary"));
    sendButton->setAutoDefault(false);
    buttons->addWidget(cancel);
    buttons->addWidget(sendButton);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(sendButton, &QPushButton::clicked, this, &EmailDialog::send);
}

bool EmailDialog::check() {
    const QString to = m_to->text().trimmed();
    // To gets the required message when empty, otherwise the address message when isValidAddress
    // fails, otherwise none. Example: "  bob@x " trims to "bob@x", which fails the pattern.
    mark(m_to, m_toError,
         to.isEmpty()          ? core::t("This field is required")
         : !isValidAddress(to) ? core::t("Please enter a valid email address")
                               : QString());
    mark(m_subject, m_subjectError,
         m_subject->text().trimmed().isEmpty() ? core::t("This field is required") : QString());
    mark(m_body, m_bodyError,
         m_body->toPlainText().trimmed().isEmpty() ? core::t("This field is required") : QString());
    // The result is read back from the labels mark just set. isVisibleTo ignores whether the
    // dialog itself is on screen.
    return !m_toError->isVisibleTo(this) && !m_subjectError->isVisibleTo(this) &&
           !m_bodyError->isVisibleTo(this);
}

void EmailDialog::send() {
    if (!check())
        return;
    // Address and subject fields are trimmed, but the body goes out as typed; an empty Cc or Bcc
    // is sent as an empty string.
    Q_EMIT composed(QJsonObject{{QStringLiteral("to"), m_to->text().trimmed()},
                                {QStringLiteral("cc"), m_cc->text().trimmed()},
                                {QStringLiteral("bcc"), m_bcc->text().trimmed()},
                                {QStringLiteral("subject"), m_subject->text().trimmed()},
                                {QStringLiteral("body"), m_body->toPlainText()}});
    accept();
}

} // namespace velmo::widgets
