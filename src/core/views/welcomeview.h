#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace velmo::core {

class AuthService;

// The first page after sign-in until the dashboards are in: who is signed in, where, and one
// keyboard-reachable tile for each thing a pharmacy does first.
class WelcomeView : public QWidget {
    Q_OBJECT
public:
    explicit WelcomeView(AuthService *auth, QWidget *parent = nullptr);

Q_SIGNALS:
    void navigateRequested(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void retranslate();

    struct Tile {
        QPushButton *button;
        QString titleKey, textKey, path;
    };

    AuthService *m_auth;
    QLabel *m_greeting, *m_context;
    QList<Tile> m_tiles;
};

} // namespace velmo::core
