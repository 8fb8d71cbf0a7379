#pragma once

#include "printing/views/invoicelayout.h"

#include <QImage>
#include <QPageLayout>
#include <QString>

class QPagedPaintDevice;

namespace velmo::printing {

// The paper of a layout as a printer or PDF writer takes it: A4 portrait, A5 landscape, the 8 × 12
// inch dot-matrix form, or the 80 mm roll as long as the bill; no margins (the layout has its own).
QPageLayout invoicePageLayout(const InvoiceLayout &layout);

// Draws every page on a printer or PDF writer already set to invoicePageLayout(). False when the
// device cannot be painted on (a printer that went away, a file that cannot be written).
bool renderInvoice(const InvoiceLayout &layout, QPagedPaintDevice *device);

// Writes the invoice as a PDF file; on failure returns false and says why in `error`.
bool writeInvoicePdf(const InvoiceLayout &layout, const QString &filePath, QString *error = nullptr);

// One page as an image at `dpi` (white paper), for previews and for looking at a layout.
QImage renderInvoicePage(const InvoiceLayout &layout, int page, double dpi);

} // namespace velmo::printing
