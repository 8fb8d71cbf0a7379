#pragma once

#include "sales/posmessage.h"

#include <QDialog>

class QPushButton;

namespace velmo::sales {

// A counter message with buttons. Escape presses "close" or "cancel" (or just closes), Enter the
// primary button (else the first), "1" and "2" the first and second; every other key is ignored.
// The chosen action is reported once, also when the window is closed another way ("close").
class PosMessageBox : public QDialog {
    Q_OBJECT
public:
    explicit PosMessageBox(const PosMessage &message, QWidget *parent = nullptr);

    const PosMessage &message() const { return m_message; }
    QList<QPushButton *> buttons() const { return m_buttons; }
    // Presses the button of `action` as a click would.
    void choose(const QString &action);

Q_SIGNALS:
    void chosen(const QString &id, const QString &action);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    PosMessage m_message;
    QList<QPushButton *> m_buttons;
    bool m_answered = false;
};

} // namespace velmo::sales
