#pragma once

#include "printing/delays.h"

#include <QString>

#include <functional>

class QWidget;

namespace velmo::printing {

enum class PrintOutcome;

// Prints one section of a screen (a register page, a sales view's printable part): the widget
// whose object name is the section id, drawn on A4 pages fitted to the page width. Used by the
// sales views, the clinic and the statutory registers.
class ViewPrinter {
public:
    // The section is looked up under `root` (or is `root`); a missing one is logged and nothing
    // prints. Otherwise the print dialog opens 500 ms later, for the page to settle. `done` runs
    // once with the outcome while `root` lives.
    static void printCurrentView(QWidget *root, const QString &sectionId, Delays *delays = Delays::timers(),
                                 std::function<void(PrintOutcome)> done = {});
};

} // namespace velmo::printing
