#pragma once

#include <QWidget>

class QVBoxLayout;

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace velmo::core {

// /dashboard/support-help/help-center: questions with answers, and a small knowledge base.
// Static; no server calls.
class HelpCenterView : public QWidget {
    Q_OBJECT
public:
    explicit HelpCenterView(QWidget *parent = nullptr);

Q_SIGNALS:
    void navigateRequested(const QString &path);

private:
    void build();
    void addUpdateCheck(QVBoxLayout *layout);

    QTabWidget *m_tabs = nullptr;
    int m_chosenCard = -1;
};

// /dashboard/support-help/contact-support: a message to the support team. Nothing goes to the
// server; "Send Message" hands the message to the user's e-mail program.
class ContactSupportView : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *SupportAddress = "support@velmo.com";

    explicit ContactSupportView(QWidget *parent = nullptr);

    // The mailto: address the message goes to (tests read it instead of opening a mail program).
    QUrl mailUrl() const;

Q_SIGNALS:
    void navigateRequested(const QString &path);
    void mailRequested(const QUrl &url);

private:
    void retranslate();
    void send();

    QLabel *m_title, *m_intro, *m_error;
    QLabel *m_nameLabel, *m_emailLabel, *m_subjectLabel, *m_messageLabel;
    QLineEdit *m_name, *m_email, *m_subject;
    QPlainTextEdit *m_message;
    QPushButton *m_send;
};

} // namespace velmo::core
