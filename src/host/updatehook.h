#pragma once

#include "core/environment.h"

class QWidget;

namespace velmo::host {

// Starts the update check on a worker thread; returns at once. Failures are only logged.
void startBackgroundUpdateCheck(const core::Environment &env, QWidget *window);

} // namespace velmo::host
