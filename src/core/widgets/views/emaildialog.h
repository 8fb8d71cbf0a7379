#pragma once

#include <QDialog>
#include <QJsonObject>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace velmo::widgets {

// "Compose Email": To (required, a valid address), Cc and Bcc (shown by their links or when given),
// Subject and the message (required), and an "Attached" line when the caller names a file.
// " Send Email " closes with {to, cc, bcc, subject, body} when valid; Cancel returns nothing. The
// caller sends the mail.
class EmailDialog : public QDialog {
    Q_OBJECT
public:
    struct Prefill {
        QString to, cc, bcc, subject, body, attachmentName;
    };

    explicit EmailDialog(const Prefill &prefill = {}, QWidget *parent = nullptr);

    static bool isValidAddress(const QString &address);

public Q_SLOTS:
    void send();

Q_SIGNALS:
    void composed(const QJsonObject &mail);

private:
    bool check();

    QLineEdit *m_to;
    QLineEdit *m_cc;
    QLineEdit *m_bcc;
    QLineEdit *m_subject;
    QPlainTextEdit *m_body;
    QLabel *m_toError;
    QLabel *m_subjectError;
    QLabel *m_bodyError;
    QPushButton *m_showCc;
    QPushButton *m_showBcc;
};

} // namespace velmo::widgets
