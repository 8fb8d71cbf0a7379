#pragma once

#include "printing/printformat.h"

#include <QString>

namespace velmo::printing {

// How the current counter prints, read from the counter and its branch at each print.
struct PrintConfig {
    PrintFormat format = PrintFormat::Thermal;
    QString variant = QStringLiteral("template_1");
    QString primaryColor = QStringLiteral("#000000");
    QString footerNote;
    bool gstEnabled = false;
    bool showHeader = true;
    QString logo; // resolved address, or empty
};

} // namespace velmo::printing
