#pragma once

#include "core/views/authwidgets.h"

#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace velmo::core {

class AuthService;

// Resetting a forgotten password through a passcode sent to the phone (/auth/forgot-password).
class ForgotPasswordView : public QWidget {
    Q_OBJECT
public:
    explicit ForgotPasswordView(AuthService *auth, QWidget *parent = nullptr);

    // Validation of the two steps, shared with the tests. Empty text: valid.
    static QString validatePhone(const QString &digits);
    static QString validateOtp(const QString &otp);
    static QString validateNewPassword(const QString &password);

    int secondsLeft() const { return m_secondsLeft; }

Q_SIGNALS:
    void navigateRequested(const QString &path);

private:
    void retranslate();
    void sendOtp();
    void resetPassword();
    void startCountdown();
    void showError(const QString &text);
    void setBusy(bool busy);
    QString phone() const;

    AuthService *m_auth;
    QStackedWidget *m_steps;
    QLabel *m_title1, *m_intro1, *m_title2, *m_intro2, *m_prefix, *m_error, *m_success;
    FieldRow m_phone, m_otp, m_newPassword, m_confirm;
    QPushButton *m_send, *m_reset, *m_resend, *m_back, *m_backToSignIn;
    QTimer m_countdown;
    int m_secondsLeft = 0;
    bool m_busy = false;
};

} // namespace velmo::core
