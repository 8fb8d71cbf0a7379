#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace velmo::core {

class AuthService;
class SessionContextService;

// The sign-in page (/auth/login).
class LoginView : public QWidget {
    Q_OBJECT
public:
    LoginView(AuthService *auth, SessionContextService *context, QWidget *parent = nullptr);

    // Where a successful sign-in leads (a root admin goes to the company settings).
    QString landingRoute() const;

Q_SIGNALS:
    void navigateRequested(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void retranslate();
    void submit();
    bool validate();
    void setBusy(bool busy);

    AuthService *m_auth;
    QLabel *m_heading, *m_subtitle, *m_loginLabel, *m_passwordLabel, *m_error;
    QLabel *m_loginError, *m_passwordError, *m_noAccount;
    QLineEdit *m_login, *m_password;
    QToolButton *m_reveal;
    QPushButton *m_submit, *m_forgot, *m_createAccount;
    bool m_busy = false;
};

} // namespace velmo::core
