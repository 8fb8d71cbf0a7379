/*
 * Keeps the notices currently on screen and hands out increasing ids starting at 1. It tells views
 * about changes through shown and dismissed, and setInstance and instance give one process-wide
 * center.
 */
#include "core/notificationcenter.h"

namespace velmo::core {

namespace {
NotificationCenter *g_center = nullptr;
}

NotificationCenter::NotificationCenter(QObject *parent)
    : QObject(parent) {}

NotificationCenter *NotificationCenter::instance() {
    return g_center;
}

void NotificationCenter::setInstance(NotificationCenter *center) {
    g_center = center;
}

int NotificationCenter::show(Kind kind, const QString &message, const QString &title) {
    // A duplicate must match kind, message and title together, and only notices not yet dismissed
    // count.
    for (const Notice &notice : std::as_const(m_visible)) {
        if (notice.kind == kind && notice.message == message && notice.title == title)
            return 0;
    }
    Notice notice{m_nextId++, kind, title, message};
    m_visible.append(notice);
    Q_EMIT shown(notice);
    return notice.id;
}

void NotificationCenter::dismiss(int id) {
    for (int i = 0; i < m_visible.size(); ++i) {
        if (m_visible.at(i).id == id) {
            m_visible.removeAt(i);
            // An unknown or already removed id changes nothing and emits no signal.
            Q_EMIT dismissed(id);
            return;
        }
    }
}

} // namespace velmo::core
