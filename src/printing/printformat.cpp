/*
 * Maps print formats to the names counters store and back, builds the print-section id for each
 * format, and resolves template variant ids to numbers and display names. Each lookup falls back
 * to a default instead of failing: Thermal for a format, variant 1 for a variant id.
 */
#include "printing/printformat.h"

namespace velmo::printing {

QString formatName(PrintFormat format) {
    switch (format) {
    case PrintFormat::Thermal:
        return QStringLiteral("Thermal");
    case PrintFormat::A4:
        return QStringLiteral("A4");
    case PrintFormat::A5:
        return QStringLiteral("A5");
    case PrintFormat::Dot:
        return QStringLiteral("Dot");
    }
    // Reached only for a value outside the four enumerators, such as an integer cast to
    // PrintFormat.
    return QStringLiteral("Thermal");
}

PrintFormat normalizePrintFormat(const QString &text) {
    const QString f = text.trimmed().toLower();
    if (f.isEmpty())
        return PrintFormat::Thermal;
    // The checks run in a fixed order, so text holding two keywords takes the earlier one: "dot
    // a4" gives A4.
    if (f.contains(QLatin1String("thermal")))
        return PrintFormat::Thermal;
    if (f.contains(QLatin1String("a4")))
        return PrintFormat::A4;
    if (f.contains(QLatin1String("a5")))
        return PrintFormat::A5;
    if (f.contains(QLatin1String("dot")))
        return PrintFormat::Dot;
    return PrintFormat::Thermal;
}

QString printSectionId(PrintFormat format) {
    // For example, A5 gives "pos-a5-print-section".
    return QStringLiteral("pos-") + formatName(format).toLower() + QStringLiteral("-print-section");
}

QStringList variantIds() {
    return {QStringLiteral("template_1"), QStringLiteral("template_2"), QStringLiteral("template_3"),
            QStringLiteral("template_4"), QStringLiteral("template_5")};
}

int variantNumber(const QString &variantId) {
    const int index = variantIds().indexOf(variantId);
    // indexOf returns -1 for an unknown id, which maps to 1; "template_3" sits at index 2 and
    // gives 3.
    return index < 0 ? 1 : index + 1;
}

QString variantName(const QString &variantId) {
    // Switching on the number rather than the id gives an unknown id the first variant's name.
    switch (variantNumber(variantId)) {
    case 2:
        return QStringLiteral("Modern (Left)");
    case 3:
        return QStringLiteral("Classic (Left-Clean)");
    case 4:
        return QStringLiteral("Compact (Center)");
    case 5:
        return QStringLiteral("Elegant (Right)");
    default:
        return QStringLiteral("Standard (Center)");
    }
}

} // namespace velmo::printing
