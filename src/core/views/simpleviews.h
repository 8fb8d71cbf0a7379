#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace velmo::core {

// A full-page message with one button (placeholders).
class MessagePage : public QWidget {
    Q_OBJECT
public:
    // Texts are translation keys; they are looked up again when the language changes.
    MessagePage(const QString &code, const QString &titleKey, const QString &messageKey,
                const QString &buttonKey, const QString &target, QWidget *parent = nullptr);

Q_SIGNALS:
    void navigateRequested(const QString &path);

private:
    void retranslate();
    QString m_titleKey, m_messageKey, m_buttonKey, m_target;
    QLabel *m_code, *m_title, *m_message;
    QPushButton *m_button;
};

// "Page Not Found" and "Unauthorized": a mark, a heading, explaining lines, buttons and links.
// A target of "back" returns to the previous view.
class StatusPage : public QWidget {
    Q_OBJECT
public:
    struct Action {
        QString key;    // translation key of the caption
        QString target; // a path, or "back"
        bool primary = false;
        QString objectName;
    };

    StatusPage(const QString &mark, bool markIsIcon, const QString &titleKey, const QStringList &lineKeys,
               const QVector<Action> &buttons, const QString &linksHeadingKey, const QVector<Action> &links,
               QWidget *parent = nullptr);

Q_SIGNALS:
    void navigateRequested(const QString &path);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void run(const QString &target);

    QString m_titleKey;
    QStringList m_lineKeys;
    QString m_linksHeadingKey;
    QWidget *m_card = nullptr;
    QLabel *m_title;
    QVector<QLabel *> m_lines;
    QLabel *m_linksHeading = nullptr;
    QVector<QPair<QPushButton *, QString>> m_buttons;
};

StatusPage *makePageNotFound(QWidget *parent = nullptr);
StatusPage *makeUnauthorized(QWidget *parent = nullptr);
// "/auth/setup" until sign-up is built: says so and leads back to the login view.
StatusPage *makeSignUpNotAvailable(QWidget *parent = nullptr);

} // namespace velmo::core
