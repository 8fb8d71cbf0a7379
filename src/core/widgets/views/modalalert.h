#pragma once

#include "core/widgets/definitions.h"

#include <QDialog>
#include <QTimer>

class QLabel;
class QHBoxLayout;

namespace velmo::widgets {

// Shows an AlertRecord: an icon by status, the title, the description and its buttons. It closes
// itself after `autoDismissSeconds` (when set) and on any button, telling which action was chosen.
class ModalAlert : public QDialog {
    Q_OBJECT
public:
    explicit ModalAlert(QWidget *parent = nullptr);

    void showAlert(const AlertRecord &alert);
    const AlertRecord &alert() const { return m_alert; }
    QTimer *autoDismissTimer() { return &m_autoDismiss; }

Q_SIGNALS:
    void actionChosen(const QString &action);

private:
    AlertRecord m_alert;
    QLabel *m_icon;
    QLabel *m_title;
    QLabel *m_description;
    QHBoxLayout *m_buttons;
    QTimer m_autoDismiss;
};

// The colour of a status or colour name ("success", "danger", "warning", "info", "primary",
// "secondary", "error").
QColor statusColour(const QString &name);

} // namespace velmo::widgets
