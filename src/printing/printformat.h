#pragma once

#include <QString>
#include <QStringList>

namespace velmo::printing {

// The paper a counter prints on.
enum class PrintFormat { Thermal, A4, A5, Dot };

// "Thermal", "A4", "A5" or "Dot": the name stored on the counter and shown on the print host.
QString formatName(PrintFormat format);

// Reads what a counter or branch has stored ("thermal-80", "A5 Half", "dot matrix"): the first of
// thermal, a4, a5, dot found in the lower-cased text; empty or unrecognised text gives Thermal.
PrintFormat normalizePrintFormat(const QString &text);

// The print section the layout carries when it is drawn for printing: "pos-" + the lower-cased
// format name + "-print-section".
QString printSectionId(PrintFormat format);

// Template variants "template_1" … "template_5"; anything else is the first.
inline const QString DefaultVariant = QStringLiteral("template_1");
QStringList variantIds();
// 1 … 5 for a known id, 1 otherwise.
int variantNumber(const QString &variantId);
// The variant's name as the settings view lists it ("Standard (Center)").
QString variantName(const QString &variantId);

} // namespace velmo::printing
