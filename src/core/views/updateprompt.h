#pragma once

#include <QString>

#include <functional>

namespace velmo::core {

class MainWindow;

// Asks whether a ready update is installed now or when the program closes ("Install Now" is the
// default button, Escape means "When Closing"). "Install Now" first asks the open view to let go
// of its work, with the same question as closing the window; a bill or form the user keeps turns
// the answer into "when closing", so the install never ends the program over open work.
// `decide(true)` means the program may end now. The question is a window-modal box opened
// without a nested event loop.
void askToInstallUpdate(MainWindow *window, const QString &version, std::function<void(bool now)> decide);

} // namespace velmo::core
