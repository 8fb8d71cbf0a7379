#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmo::core {
class ApiRequest;
}

namespace velmo::sales {

class AdminPinService;

// "Admin Verification": asks for the POS administrator PIN and lets the server judge it. The PIN
// is sent once and cleared from the box; it is never kept, logged or compared here.
// Opened with open(); `verified` tells the outcome once (true only on the server's success).
class AdminPinDialog : public QDialog {
    Q_OBJECT
public:
    explicit AdminPinDialog(AdminPinService *service, QWidget *parent = nullptr);

    QLineEdit *pinBox() const { return m_pin; }
    QLabel *errorLabel() const { return m_error; }
    bool isVerifying() const { return !m_request.isNull(); }
    // The server's short-lived proof of the verified PIN, for the one action it authorises; empty
    // until verified.
    QString proofToken() const { return m_proof; }

public Q_SLOTS:
    void verify();
    void reject() override;

Q_SIGNALS:
    void verified(bool ok);

private:
    void finishWith(bool ok);
    void showError(const QString &text);

    AdminPinService *m_service;
    QLineEdit *m_pin;
    QLabel *m_error;
    QPushButton *m_verify;
    QPushButton *m_cancel;
    QPointer<core::ApiRequest> m_request;
    QString m_proof;
    bool m_done = false;
};

} // namespace velmo::sales
