#pragma once

#include <QString>

namespace velmo::sales {

// "intra": CGST and SGST, each half of the tax. "inter": IGST, the whole tax.
enum class TaxMode { Intra, Inter };

// "gst": tax is worked out of the price. "non_gst": a bill of supply, every line at 0 % GST.
enum class InvoiceType { Gst, NonGst };

// How the billing screen picks the tax mode: from the two GSTINs, or fixed by the cashier.
enum class TaxDetermination { Auto, Intra, Inter };

QString toWire(TaxMode mode);
QString toWire(InvoiceType type);
QString toWire(TaxDetermination mode);

// Unknown or empty texts give the defaults the counter starts with ("intra", "gst", "auto").
TaxMode taxModeFromWire(const QString &text);
InvoiceType invoiceTypeFromWire(const QString &text);
TaxDetermination taxDeterminationFromWire(const QString &text);

} // namespace velmo::sales
