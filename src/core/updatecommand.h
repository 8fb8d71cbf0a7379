#pragma once

#include <QObject>
#include <QString>

namespace velmo::core {

// The host's `manual_update_check` command as the interface sees it: run it, then hear the answer
// ("You are on the latest version.", ...) and the download progress. The host installs the one
// instance; without it the interface offers no update check.
class UpdateCommand : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void run() = 0;

    static UpdateCommand *instance();
    static void setInstance(UpdateCommand *command);

Q_SIGNALS:
    void answered(const QString &text, bool isError);
    void progress(qint64 received, qint64 total);
};

} // namespace velmo::core
