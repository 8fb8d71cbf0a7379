/*
 * A two-page password reset. Page 0 takes the phone number and page 1 takes the passcode and the
 * new password. sendOtp checks the number, sends it with the +91 prefix, and on success turns to
 * page 1 and starts a 30-second countdown before Resend is allowed. resetPassword checks the three
 * fields, then chains two requests: passcode verification, which yields a reset token, then the
 * reset itself. After a success it returns to sign-in two seconds later. m_busy blocks a second
 * send or reset while a request chain runs. retranslate also recomputes the Resend label and its
 * enabled state, so the countdown and busy changes go through it.
 */
#include "core/views/forgotpasswordview.h"

#include "core/i18n/languageservice.h"
#include "core/session/authservice.h"
#include "core/views/theme.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>

namespace velmo::core {

// Builds both steps into the stack, hooks Enter and the buttons to the two actions, and prepares
// the countdown timer. A user who is already signed in is sent on to "/".
ForgotPasswordView::ForgotPasswordView(AuthService *auth, QWidget *parent)
    : QWidget(parent)
    , m_auth(auth) {
    setObjectName(QStringLiteral("app-forgot-password"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *page = new AuthPage(this);
    outer->addWidget(page);
    QVBoxLayout *card = page->cardLayout();

    auto *brandRow = new QHBoxLayout;
    brandRow->addStretch();
    brandRow->addWidget(new BrandMark(48, this));
    brandRow->addStretch();
    card->addLayout(brandRow);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("forgotError"));
    m_error->setProperty("role", QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_error->hide();
    m_success = new QLabel(this);
    m_success->setProperty("role", QStringLiteral("success"));
    m_success->setWordWrap(true);
    m_success->hide();

    m_steps = new QStackedWidget(this);

    // Step 1: the phone number.
    auto *step1 = new QWidget(m_steps);
    auto *s1 = new QVBoxLayout(step1);
    s1->setContentsMargins(0, 0, 0, 0);
    m_title1 = new QLabel(step1);
    m_title1->setProperty("role", QStringLiteral("heading"));
    m_title1->setAlignment(Qt::AlignHCenter);
    m_intro1 = new QLabel(step1);
    m_intro1->setProperty("role", QStringLiteral("muted"));
    m_intro1->setWordWrap(true);
    m_intro1->setAlignment(Qt::AlignHCenter);
    s1->addWidget(m_title1);
    s1->addWidget(m_intro1);
    s1->addSpacing(theme::SpaceSm);
    m_phone = makeFieldRow(step1);
    m_phone.edit->setObjectName(QStringLiteral("phone"));
    // Ten characters matches validatePhone's ten digits. The digits-only hint only guides input
    // methods; the regular expression in validatePhone is what enforces digits.
    m_phone.edit->setMaxLength(10);
    m_phone.edit->setInputMethodHints(Qt::ImhDigitsOnly);
    s1->addWidget(m_phone.label);
    auto *phoneRow = new QHBoxLayout;
    // The prefix is only displayed here; phone() adds the same "+91" to what is sent.
    m_prefix = new QLabel(QStringLiteral("+91"), step1);
    m_prefix->setStyleSheet(QStringLiteral("font-weight:600; padding: 0 6px;"));
    phoneRow->addWidget(m_prefix);
    phoneRow->addWidget(m_phone.edit, 1);
    s1->addLayout(phoneRow);
    s1->addWidget(m_phone.error);
    m_send = new QPushButton(step1);
    m_send->setObjectName(QStringLiteral("sendOtp"));
    m_send->setProperty("role", QStringLiteral("primary"));
    m_send->setMinimumHeight(40);
    s1->addSpacing(theme::SpaceSm);
    s1->addWidget(m_send);
    s1->addStretch();
    // A click and Enter both run sendOtp. Its m_busy check stops a second request while one is
    // pending.
    connect(m_send, &QPushButton::clicked, this, &ForgotPasswordView::sendOtp);
    connect(m_phone.edit, &QLineEdit::returnPressed, this, &ForgotPasswordView::sendOtp);

    // Step 2: passcode and the new password.
    auto *step2 = new QWidget(m_steps);
    auto *s2 = new QVBoxLayout(step2);
    s2->setContentsMargins(0, 0, 0, 0);
    m_title2 = new QLabel(step2);
    m_title2->setProperty("role", QStringLiteral("heading"));
    m_title2->setAlignment(Qt::AlignHCenter);
    m_intro2 = new QLabel(step2);
    m_intro2->setProperty("role", QStringLiteral("muted"));
    m_intro2->setWordWrap(true);
    m_intro2->setAlignment(Qt::AlignHCenter);
    s2->addWidget(m_title2);
    s2->addWidget(m_intro2);
    m_otp = makeFieldRow(step2);
    m_otp.edit->setObjectName(QStringLiteral("otp"));
    // Six characters matches validateOtp's six digits.
    m_otp.edit->setMaxLength(6);
    m_newPassword = makeFieldRow(step2);
    m_newPassword.edit->setObjectName(QStringLiteral("newPassword"));
    m_newPassword.edit->setEchoMode(QLineEdit::Password);
    m_confirm = makeFieldRow(step2);
    m_confirm.edit->setObjectName(QStringLiteral("confirmPassword"));
    m_confirm.edit->setEchoMode(QLineEdit::Password);
    m_otp.addTo(s2);
    m_newPassword.addTo(s2);
    m_confirm.addTo(s2);
    m_reset = new QPushButton(step2);
    m_reset->setObjectName(QStringLiteral("resetPassword"));
    m_reset->setProperty("role", QStringLiteral("primary"));
    m_reset->setMinimumHeight(40);
    auto *resendRow = new QHBoxLayout;
    m_back = new QPushButton(step2);
    m_back->setProperty("role", QStringLiteral("link"));
    m_resend = new QPushButton(step2);
    m_resend->setObjectName(QStringLiteral("resendOtp"));
    m_resend->setProperty("role", QStringLiteral("link"));
    resendRow->addWidget(m_back);
    resendRow->addStretch();
    resendRow->addWidget(m_resend);
    s2->addSpacing(theme::SpaceSm);
    s2->addWidget(m_reset);
    s2->addLayout(resendRow);
    // Enter moves the focus down the fields, and only Enter in the confirm field submits.
    connect(m_otp.edit, &QLineEdit::returnPressed, m_newPassword.edit, qOverload<>(&QWidget::setFocus));
    connect(m_newPassword.edit, &QLineEdit::returnPressed, m_confirm.edit, qOverload<>(&QWidget::setFocus));
    connect(m_confirm.edit, &QLineEdit::returnPressed, this, &ForgotPasswordView::resetPassword);
    connect(m_reset, &QPushButton::clicked, this, &ForgotPasswordView::resetPassword);
    // Resend reuses sendOtp, which checks the phone text again. If that text is no longer valid,
    // the view turns back to page 0 to show the error.
    connect(m_resend, &QPushButton::clicked, this, &ForgotPasswordView::sendOtp);
    // Back clears only the top error. Field errors and a running countdown stay as they were.
    connect(m_back, &QPushButton::clicked, this, [this] {
        m_error->hide();
        m_steps->setCurrentIndex(0);
        m_phone.edit->setFocus();
    });

    // Adding the pages in this order gives the phone step index 0 and the passcode step index 1,
    // the indexes that the rest of the file switches to.
    m_steps->addWidget(step1);
    m_steps->addWidget(step2);
    card->addWidget(m_error);
    card->addWidget(m_success);
    card->addWidget(m_steps);

    m_backToSignIn = new QPushButton(this);
    m_backToSignIn->setProperty("role", QStringLiteral("link"));
    connect(m_backToSignIn, &QPushButton::clicked, this,
            [this] { Q_EMIT navigateRequested(QStringLiteral("/auth/login")); });
    auto *backRow = new QHBoxLayout;
    backRow->addStretch();
    backRow->addWidget(m_backToSignIn);
    backRow->addStretch();
    card->addLayout(backRow);

    // Each one-second tick lowers the count and refreshes the label. At zero the timer stops and
    // Resend is enabled again, unless a request is running. From 30, that takes 30 ticks.
    m_countdown.setInterval(1000);
    connect(&m_countdown, &QTimer::timeout, this, [this] {
        if (--m_secondsLeft <= 0) {
            m_secondsLeft = 0;
            m_countdown.stop();
        }
        retranslate();
    });

    if (LanguageService *language = LanguageService::instance())
        connect(language, &LanguageService::languageChanged, this, &ForgotPasswordView::retranslate);
    retranslate();

    // Queued so the signal fires after the constructor returns, once the caller has had the chance
    // to connect to navigateRequested.
    if (m_auth->isAuthenticated())
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT navigateRequested(QStringLiteral("/")); }, Qt::QueuedConnection);
}

// Returns untranslated English; callers pass it through t(). After trimming, the text must be
// exactly ten ASCII digits starting with 6 to 9. A number starting with 5, or one with nine
// digits, fails.
QString ForgotPasswordView::validatePhone(const QString &digits) {
    if (digits.trimmed().isEmpty())
        return QStringLiteral("Phone number is required.");
    static const QRegularExpression indian(QStringLiteral("^[6-9][0-9]{9}$"));
    if (!indian.match(digits.trimmed()).hasMatch())
        return QStringLiteral("Please enter a valid 10-digit Indian phone number.");
    return {};
}

// After trimming, the text must be exactly six ASCII digits. Five digits, or any letter, fails
// with the second message.
QString ForgotPasswordView::validateOtp(const QString &otp) {
    if (otp.trimmed().isEmpty())
        return QStringLiteral("Passcode is required.");
    static const QRegularExpression six(QStringLiteral("^[0-9]{6}$"));
    if (!six.match(otp.trimmed()).hasMatch())
        return QStringLiteral("Please enter a 6-digit numeric OTP.");
    return {};
}

// Only length is checked, counted in UTF-16 code units and without trimming, so six spaces pass.
QString ForgotPasswordView::validateNewPassword(const QString &password) {
    if (password.size() < 6)
        return QStringLiteral("Password must be at least 6 characters long.");
    return {};
}

void ForgotPasswordView::retranslate() {
    m_title1->setText(t("Forgot Password"));
    m_intro1->setText(t("Enter your registered mobile number to receive a verification passcode."));
    m_phone.label->setText(t("Mobile Phone Number"));
    m_phone.edit->setPlaceholderText(t("Enter 10-digit number"));
    m_send->setText(t("Send OTP Code"));
    m_title2->setText(t("Reset Password"));
    m_intro2->setText(
        t("Enter the 6-digit verification code sent to your mobile and choose a new password."));
    m_otp.label->setText(t("One-Time Passcode"));
    m_newPassword.label->setText(t("New Password"));
    m_newPassword.edit->setPlaceholderText(t("Min 6 characters"));
    m_confirm.label->setText(t("Confirm New Password"));
    m_confirm.edit->setPlaceholderText(t("Retype password"));
    m_reset->setText(t("Reset & Save Password"));
    m_back->setText(t("Back"));
    m_backToSignIn->setText(t("Back to Sign In"));
    // While the countdown runs, the label shows the seconds left, for example "Resend OTP (12s)".
    m_resend->setText(m_secondsLeft > 0 ? t("Resend OTP") + QStringLiteral(" (%1s)").arg(m_secondsLeft)
                                        : t("Resend OTP"));
    // Resend is clickable only once the countdown is over and no request is running.
    m_resend->setEnabled(m_secondsLeft == 0 && !m_busy);
}

// Trims what was typed and adds the country code, so ten typed digits become a thirteen-character
// string starting with "+91".
QString ForgotPasswordView::phone() const {
    return QStringLiteral("+91") + m_phone.edit->text().trimmed();
}

// Passing empty text hides the label.
void ForgotPasswordView::showError(const QString &text) {
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

// Send and Reset are switched directly. Resend is recomputed by retranslate from m_busy and the
// countdown.
void ForgotPasswordView::setBusy(bool busy) {
    m_busy = busy;
    m_send->setEnabled(!busy);
    m_reset->setEnabled(!busy);
    retranslate();
}

// Calling this again while the timer runs resets the count to 30 and restarts the timer.
void ForgotPasswordView::startCountdown() {
    m_secondsLeft = 30;
    m_countdown.start();
    retranslate();
}

void ForgotPasswordView::sendOtp() {
    if (m_busy)
        return;
    showError({});
    const QString problem = validatePhone(m_phone.edit->text());
    // The field error is set or cleared on every attempt, so an earlier error goes away once the
    // number is valid.
    m_phone.setError(problem.isEmpty() ? QString() : t(problem));
    if (!problem.isEmpty()) {
        // Forces page 0 so the error is visible even when the call came from Resend on page 1.
        m_steps->setCurrentIndex(0);
        m_phone.edit->setFocus();
        return;
    }
    setBusy(true);
    QJsonObject body{{QStringLiteral("phone"), phone()}};
    ApiRequest *request = m_auth->requestPasswordReset(body, this);
    connect(request, &ApiRequest::finished, this, [this](const ApiResult &result) {
        setBusy(false);
        // The server answers alike whether or not the number is registered; only a failure is shown.
        if (!result.ok || !result.success()) {
            // The server's own message is preferred; the fixed text appears only when it sent
            // none.
            showError(result.message.isEmpty() ? t("Failed to request OTP.") : result.message);
            return;
        }
        // Only a success turns to the passcode page and starts the countdown; a failure stays on
        // the phone page.
        m_steps->setCurrentIndex(1);
        m_otp.edit->setFocus();
        startCountdown();
    });
}

void ForgotPasswordView::resetPassword() {
    if (m_busy)
        return;
    showError({});
    const QString otpProblem = validateOtp(m_otp.edit->text());
    const QString passwordProblem = validateNewPassword(m_newPassword.edit->text());
    // Here the confirm field is only checked for being empty; whether it matches is checked after
    // the field errors pass.
    const QString confirmProblem =
        m_confirm.edit->text().isEmpty() ? QStringLiteral("Confirm password is required.") : QString();
    m_otp.setError(otpProblem.isEmpty() ? QString() : t(otpProblem));
    m_newPassword.setError(passwordProblem.isEmpty() ? QString() : t(passwordProblem));
    m_confirm.setError(confirmProblem.isEmpty() ? QString() : t(confirmProblem));
    // All three field errors are set before returning, so the user sees every problem at once.
    if (!otpProblem.isEmpty() || !passwordProblem.isEmpty() || !confirmProblem.isEmpty())
        return;
    if (m_newPassword.edit->text() != m_confirm.edit->text()) {
        showError(t("Passwords do not match."));
        return;
    }
    setBusy(true);
    // The number and password are copied now, so edits made while the requests run do not change
    // what the second request sends.
    const QString number = phone();
    const QString password = m_newPassword.edit->text();
    QJsonObject verify{{QStringLiteral("phone"), number},
                       {QStringLiteral("otp"), m_otp.edit->text().trimmed()}};
    ApiRequest *request = m_auth->verifyPasswordResetOtp(verify, this);
    connect(request, &ApiRequest::finished, this, [this, number, password](const ApiResult &result) {
        // !ok and a false success() are handled separately, each with its own fallback text.
        if (!result.ok) {
            setBusy(false);
            showError(result.message.isEmpty() ? t("Invalid or expired OTP.") : result.message);
            return;
        }
        // The token comes from the "reset_token" member of the data object. A missing or empty
        // token counts as failed verification even when success() holds.
        const QString resetToken = result.data.toObject().value(QLatin1String("reset_token")).toString();
        if (!result.success() || resetToken.isEmpty()) {
            setBusy(false);
            showError(result.message.isEmpty() ? t("OTP verification failed.") : result.message);
            return;
        }
        // The same password goes out as both "password" and "password_confirmation", since the
        // match was already checked here.
        QJsonObject body{{QStringLiteral("phone"), number},
                         {QStringLiteral("reset_token"), resetToken},
                         {QStringLiteral("password"), password},
                         {QStringLiteral("password_confirmation"), password}};
        // m_busy stays true across both requests. It is cleared only in the final callback or on
        // an earlier failure.
        ApiRequest *reset = m_auth->resetPassword(body, this);
        connect(reset, &ApiRequest::finished, this, [this](const ApiResult &answer) {
            setBusy(false);
            if (!answer.success()) {
                showError(answer.message.isEmpty() ? t("Failed to reset password.") : answer.message);
                return;
            }
            m_success->setText(t("Password has been reset successfully! Redirecting to login..."));
            m_success->show();
            // setBusy(false) has just re-enabled Reset, so it is disabled again to stop a second
            // submit during the two-second wait.
            m_reset->setEnabled(false);
            // The timer is tied to this view, so the navigation is dropped if the view is
            // destroyed before the two seconds pass.
            QTimer::singleShot(2000, this,
                               [this] { Q_EMIT navigateRequested(QStringLiteral("/auth/login")); });
        });
    });
}

} // namespace velmo::core
