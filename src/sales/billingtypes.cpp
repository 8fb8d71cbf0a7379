/*
 * Converts the three billing enums to and from their lowercase wire texts. Reading trims the text
 * and ignores case, and any text it does not know gives the first enumerator, so the output of
 * toWire always reads back as the same value.
 */
#include "sales/billingtypes.h"

namespace velmo::sales {

QString toWire(TaxMode mode) {
    switch (mode) {
    case TaxMode::Intra:
        return QStringLiteral("intra");
    case TaxMode::Inter:
        return QStringLiteral("inter");
    }
    // Reached only for a value outside the named cases, such as one cast from an integer; it is
    // written as the default text.
    return QStringLiteral("intra");
}

QString toWire(InvoiceType type) {
    switch (type) {
    case InvoiceType::Gst:
        return QStringLiteral("gst");
    case InvoiceType::NonGst:
        return QStringLiteral("non_gst");
    }
    return QStringLiteral("gst");
}

QString toWire(TaxDetermination mode) {
    switch (mode) {
    case TaxDetermination::Auto:
        return QStringLiteral("auto");
    case TaxDetermination::Intra:
        return QStringLiteral("intra");
    case TaxDetermination::Inter:
        return QStringLiteral("inter");
    }
    return QStringLiteral("auto");
}

TaxMode taxModeFromWire(const QString &text) {
    // Only "inter" selects Inter, and " INTER " matches too after trimming; empty or any other
    // text gives Intra.
    return text.trimmed().compare(QLatin1String("inter"), Qt::CaseInsensitive) == 0 ? TaxMode::Inter
                                                                                    : TaxMode::Intra;
}

InvoiceType invoiceTypeFromWire(const QString &text) {
    return text.trimmed().compare(QLatin1String("non_gst"), Qt::CaseInsensitive) == 0 ? InvoiceType::NonGst
                                                                                      : InvoiceType::Gst;
}

TaxDetermination taxDeterminationFromWire(const QString &text) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("intra"), Qt::CaseInsensitive) == 0)
        return TaxDetermination::Intra;
    if (t.compare(QLatin1String("inter"), Qt::CaseInsensitive) == 0)
        return TaxDetermination::Inter;
    // Empty text, "auto" and any unknown text all come back as Auto.
    return TaxDetermination::Auto;
}

} // namespace velmo::sales
