#include "printing/views/invoicerender.h"

#include "core/i18n/languageservice.h"
#include "printing/printlog.h"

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

QPageLayout invoicePageLayout(const InvoiceLayout &layout) {
    const QMarginsF none(0, 0, 0, 0);
    switch (layout.format()) {
    case PrintFormat::A4:
        return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, none);
    case PrintFormat::A5:
        return QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, none);
    case PrintFormat::Dot:
    case PrintFormat::Thermal:
        break;
    }
    const QSizeF size = layout.pageSize() / units::PerMm;
    return QPageLayout(QPageSize(size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       QPageLayout::Portrait, none);
}

bool renderInvoice(const InvoiceLayout &layout, QPagedPaintDevice *device) {
    QPainter painter;
    if (!painter.begin(device)) {
        qCWarning(lcPrint) << "The print device could not be opened";
        return false;
    }
    for (int page = 0; page < layout.pageCount(); ++page) {
        if (page > 0 && !device->newPage()) {
            qCWarning(lcPrint) << "The print device refused a new page";
            return false;
        }
        painter.save();
        scaleToDevice(painter, *device);
        layout.drawPage(&painter, page);
        painter.restore();
    }
    return painter.end();
}

bool writeInvoicePdf(const InvoiceLayout &layout, const QString &filePath, QString *error) {
    QPdfWriter writer(filePath);
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("Velmo Billing"));
    writer.setTitle(core::t("Invoice") + QLatin1Char(' ') + layout.data().billInfo.billNo);
    writer.setPageLayout(invoicePageLayout(layout));
    if (renderInvoice(layout, &writer))
        return true;
    if (error)
        *error = core::t("The PDF could not be written to {{file}}.",
                         {{QStringLiteral("file"), QFileInfo(filePath).fileName()}});
    return false;
}

QImage renderInvoicePage(const InvoiceLayout &layout, int page, double dpi) {
    const QSizeF size = layout.pageSize() / units::inch(1) * dpi;
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    const int dpm = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter painter(&image);
    scaleToDevice(painter, image);
    layout.drawPage(&painter, page);
    painter.end();
    return image;
}

} // namespace velmo::printing
