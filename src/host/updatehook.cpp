#include "host/updatehook.h"

#include <QLoggingCategory>

namespace velmo::host {

void startBackgroundUpdateCheck(const core::Environment &env, QWidget *window)
{
    Q_UNUSED(window)
    if (!env.updaterActive)
        return;
}

} // namespace velmo::host
