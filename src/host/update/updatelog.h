/*
 * Declares lcUpdate so each updater source can log under "velmo.update".
 */
#pragma once

#include <QLoggingCategory>

namespace velmo::host {
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)
} // namespace velmo::host
