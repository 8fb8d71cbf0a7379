#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace velmo::core {

// A full-page message with one button: "Page Not Found", "Unauthorized", placeholders.
class MessagePage : public QWidget
{
    Q_OBJECT
public:
    // Texts are translation keys; they are looked up again when the language changes.
    MessagePage(const QString &code, const QString &titleKey, const QString &messageKey, const QString &buttonKey,
                const QString &target, QWidget *parent = nullptr);

Q_SIGNALS:
    void navigateRequested(const QString &path);

private:
    void retranslate();
    QString m_titleKey, m_messageKey, m_buttonKey, m_target;
    QLabel *m_code, *m_title, *m_message;
    QPushButton *m_button;
};

MessagePage *makePageNotFound(QWidget *parent = nullptr);
MessagePage *makeUnauthorized(QWidget *parent = nullptr);

} // namespace velmo::core
