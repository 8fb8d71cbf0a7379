/*
 * A modal dialog asks for the admin PIN and sends it through the service's verifyPosPin. It
 * reports the outcome by emitting verified(bool) and then closing as accepted or rejected. verify
 * refuses a new submission while a request is held or once the dialog has finished. On success it
 * keeps the returned pin_token in m_proof. reject aborts a request in flight, and m_done lets
 * finishWith act only once, so verified is emitted a single time.
 */
#include "sales/views/adminpindialog.h"

#include "core/api/apiclient.h"
#include "core/i18n/languageservice.h"
#include "core/views/theme.h"
#include "sales/salesdocservices.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo::sales {

using core::t;

namespace {
// A PIN shorter than this is refused locally, with no request sent. The field holds at most
// kMaxPinLength characters.
constexpr int kMinPinLength = 4;
constexpr int kMaxPinLength = 10;
} // namespace

AdminPinDialog::AdminPinDialog(AdminPinService *service, QWidget *parent)
    : QDialog(parent)
    , m_service(service) {
    setObjectName(QStringLiteral("app-sales-admin-pin-dialog"));
    setWindowTitle(t("Admin Verification"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(core::theme::SpaceXl, core::theme::SpaceLg, core::theme::SpaceXl,
                               core::theme::SpaceLg);
    auto *title = new QLabel(t("Admin Verification"), this);
    title->setProperty("role", QStringLiteral("subheading"));
    auto *hint = new QLabel(t("Please enter your 4-digit POS Admin PIN to authorize this action."), this);
    hint->setWordWrap(true);
    hint->setProperty("role", QStringLiteral("muted"));
    m_pin = new QLineEdit(this);
    m_pin->setObjectName(QStringLiteral("adminPin"));
    m_pin->setEchoMode(QLineEdit::Password);
    m_pin->setMaxLength(kMaxPinLength);
    m_pin->setAlignment(Qt::AlignCenter);
    m_pin->setPlaceholderText(QStringLiteral("••••"));
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("adminPinError"));
    m_error->setProperty("role", QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_error->hide();
    auto *buttons = new QHBoxLayout;
    m_cancel = new QPushButton(t("Cancel"), this);
    m_verify = new QPushButton(t("Verify"), this);
    m_verify->setObjectName(QStringLiteral("adminPinVerify"));
    m_verify->setProperty("role", QStringLiteral("primary"));
    m_verify->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_verify);
    layout->addWidget(title);
    layout->addWidget(hint);
    layout->addWidget(m_pin);
    layout->addWidget(m_error);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    // Enter in the field and the Verify button both run the same verify.
    connect(m_pin, &QLineEdit::returnPressed, this, &AdminPinDialog::verify);
    connect(m_verify, &QPushButton::clicked, this, &AdminPinDialog::verify);
    // Cancel goes to the overridden reject, so a request in flight is aborted and the PIN is
    // cleared.
    connect(m_cancel, &QPushButton::clicked, this, &AdminPinDialog::reject);
    // A stale error is hidden once the user edits the PIN. textEdited is not emitted for clear(),
    // so clearing the field keeps an error visible.
    connect(m_pin, &QLineEdit::textEdited, m_error, &QWidget::hide);
}

void AdminPinDialog::showError(const QString &text) {
    m_error->setText(text);
    m_error->show();
}

void AdminPinDialog::verify() {
    if (isVerifying() || m_done)
        return;
    const QString pin = m_pin->text();
    if (pin.size() < kMinPinLength) {
        showError(t("Please enter a valid PIN"));
        return;
    }
    m_error->hide();
    // Verify stays disabled while the request runs; the callback enables it again.
    m_verify->setEnabled(false);
    core::ApiRequest *request = m_service->verifyPosPin(pin, this);
    m_request = request;
    // The typed PIN leaves the screen as soon as it is on its way.
    m_pin->clear();
    core::onFinished(request, this, [this, request](const core::ApiResult &result) {
        // m_request is reset so that a later reject does not abort a request that has already
        // finished.
        request->deleteLater();
        m_request = nullptr;
        m_verify->setEnabled(true);
        // If the dialog was cancelled while waiting, the late answer is ignored.
        if (m_done)
            return;
        const bool reached = result.ok;
        if (reached && result.success()) {
            // A missing pin_token leaves m_proof empty, but the dialog still accepts.
            m_proof = result.data.toObject().value(QStringLiteral("pin_token")).toString();
            finishWith(true);
            return;
        }
        // The message falls back from the server's message to an error string, then to a generic
        // text that depends on whether a response arrived.
        QString message = result.message.trimmed();
        if (message.isEmpty() && result.error.isString())
            message = result.error.toString().trimmed();
        if (message.isEmpty())
            message = reached ? t("Invalid PIN") : t("Invalid PIN or Verification Failed");
        showError(message);
        m_pin->setFocus();
    });
}

void AdminPinDialog::reject() {
    if (m_request)
        m_request->abort();
    m_pin->clear();
    finishWith(false);
}

void AdminPinDialog::finishWith(bool ok) {
    // m_done makes repeated finishes do nothing. verified is emitted before the dialog closes.
    if (m_done)
        return;
    m_done = true;
    m_pin->clear();
    Q_EMIT verified(ok);
    if (ok)
        QDialog::accept();
    else
        QDialog::reject();
}

} // namespace velmo::sales
