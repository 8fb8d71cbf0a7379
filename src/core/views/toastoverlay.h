#pragma once

#include "core/notificationcenter.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace velmo::core {

// Draws the NotificationCenter's notices at the top right of its parent window, each for three
// seconds with a shrinking bar and a close button.
class ToastOverlay : public QWidget {
    Q_OBJECT
public:
    ToastOverlay(NotificationCenter *center, QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void add(const NotificationCenter::Notice &notice);
    void remove(int id);
    void place();

    NotificationCenter *m_center;
    QVBoxLayout *m_layout;
    QHash<int, QPointer<QWidget>> m_toasts;
};

} // namespace velmo::core
