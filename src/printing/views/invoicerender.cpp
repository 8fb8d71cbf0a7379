/*
 * Turns a PagedDrawing into output: pages on a paged device such as a printer or PDF writer, a
 * whole PDF file, or one page as a raster image. Each path first scales the painter from layout
 * units to the device's dots per inch, so drawPage always works in layout units whatever the
 * target.
 */
#include "printing/views/invoicerender.h"

#include "core/i18n/languageservice.h"
#include "printing/printlog.h"
#include "printing/views/invoicecanvas.h"

#include <QFileInfo>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace velmo::printing {

namespace {

void scaleToDevice(QPainter &painter, const QPaintDevice &device) {
    painter.scale(device.logicalDpiX() / units::inch(1), device.logicalDpiY() / units::inch(1));
}

} // namespace

bool renderPages(const PagedDrawing &drawing, QPagedPaintDevice *device) {
    QPainter painter;
    if (!painter.begin(device)) {
        qCWarning(lcPrint) << "The print device could not be opened";
        return false;
    }
    for (int page = 0; page < drawing.pageCount(); ++page) {
        // After begin() succeeds the first page is already open, so only later pages ask for a new
        // one; a refusal returns false with the earlier pages already drawn.
        if (page > 0 && !device->newPage()) {
            qCWarning(lcPrint) << "The print device refused a new page";
            return false;
        }
        // save/restore stops each page's scale from stacking on top of the previous page's
        // transform.
        painter.save();
        scaleToDevice(painter, *device);
        drawing.drawPage(&painter, page);
        painter.restore();
    }
    return painter.end();
}

bool writePdf(const PagedDrawing &drawing, const QString &filePath, QString *error) {
    QPdfWriter writer(filePath);
    // This resolution is the logical dpi that scaleToDevice reads back, so it sets how finely the
    // PDF is drawn.
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("Velmo Billing"));
    writer.setTitle(drawing.documentTitle());
    writer.setPageLayout(drawing.pageLayout());
    if (renderPages(drawing, &writer))
        return true;
    // Only the file name, not the full path, goes into the translated message.
    if (error)
        *error = core::t("The PDF could not be written to {{file}}.",
                         {{QStringLiteral("file"), QFileInfo(filePath).fileName()}});
    return false;
}

QImage renderPageImage(const PagedDrawing &drawing, int page, double dpi) {
    // Page size in inches times dpi gives pixels: an 80 mm wide page (8000 units) at 203 dpi is
    // 8000/2540*203 ≈ 639 pixels.
    const QSizeF size = drawing.pageSize() / units::inch(1) * dpi;
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    // There are 0.0254 metres in an inch, so this turns dots per inch into dots per metre; the
    // image then reports the same dpi back through logicalDpiX/Y for scaleToDevice.
    const int dpm = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    // A new QImage is not cleared, so the white fill gives the drawing paper to sit on.
    image.fill(Qt::white);
    QPainter painter(&image);
    scaleToDevice(painter, image);
    drawing.drawPage(&painter, page);
    painter.end();
    return image;
}

} // namespace velmo::printing
