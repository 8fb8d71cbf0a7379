#pragma once

#include "core/environment.h"

class QWidget;

namespace velmo::host {

class Updater;

// Creates the updater from the configuration and starts the background check on its worker thread;
// returns at once. Failures of the background check are only logged. Null when updates are off.
Updater *startBackgroundUpdateCheck(const core::Environment &env, QWidget *window);

// The updater of this process, for the interface's "Check for updates" command.
Updater *applicationUpdater();

} // namespace velmo::host
