#pragma once

#include "printing/views/pageddrawing.h"

#include <QImage>
#include <QString>

class QPagedPaintDevice;

namespace velmo::printing {

// Draws every page on a printer or PDF writer already set to the drawing's pageLayout(). False
// when the device cannot be painted on (a printer that went away, a file that cannot be written).
bool renderPages(const PagedDrawing &drawing, QPagedPaintDevice *device);

// Writes the drawing as a PDF file; on failure returns false and says why in `error`.
bool writePdf(const PagedDrawing &drawing, const QString &filePath, QString *error = nullptr);

// One page as an image at `dpi` (white paper), for previews and for looking at a layout.
QImage renderPageImage(const PagedDrawing &drawing, int page, double dpi);

} // namespace velmo::printing
