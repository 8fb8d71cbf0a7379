/*
 * Defines lcUpdate, the "velmo.update" logging category used by updater code.
 */
#include "host/update/updatelog.h"

namespace velmo::host {
Q_LOGGING_CATEGORY(lcUpdate, "velmo.update")
} // namespace velmo::host
