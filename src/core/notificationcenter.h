#pragma once

#include "core/clock.h"

#include <QObject>
#include <QString>
#include <QVector>

namespace velmo::core {

// Short notices at the top right of the window: shown for 3 seconds; one identical to a notice
// still on screen is not shown again.
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    enum class Kind { Success, Error, Warning, Info };
    Q_ENUM(Kind)

    struct Notice {
        int id = 0;
        Kind kind = Kind::Info;
        QString title;
        QString message;
    };

    static constexpr int DurationMs = 3000;

    explicit NotificationCenter(QObject *parent = nullptr);

    static NotificationCenter *instance();
    static void setInstance(NotificationCenter *center);

    // Returns the id of the new notice, or 0 when an identical one is still showing.
    int show(Kind kind, const QString &message, const QString &title = {});
    int success(const QString &message, const QString &title = {}) {
        return show(Kind::Success, message, title);
    }
    int error(const QString &message, const QString &title = {}) { return show(Kind::Error, message, title); }
    int warning(const QString &message, const QString &title = {}) {
        return show(Kind::Warning, message, title);
    }
    int info(const QString &message, const QString &title = {}) { return show(Kind::Info, message, title); }

    void dismiss(int id);
    QVector<Notice> visible() const { return m_visible; }

Q_SIGNALS:
    void shown(const velmo::core::NotificationCenter::Notice &notice);
    void dismissed(int id);

private:
    QVector<Notice> m_visible;
    int m_nextId = 1;
};

} // namespace velmo::core
