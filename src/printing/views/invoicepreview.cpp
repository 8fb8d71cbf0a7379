/*
 * Shows the pages of a paged drawing stacked vertically, separated and surrounded by Gap pixels.
 * Layout units are scaled to screen pixels by m_scale, in pixels per millimetre. setDrawing and
 * setScale recompute the size hint and resize the widget, so an enclosing scroll area follows.
 * paintEvent draws only the pages that meet the exposed rectangle.
 */
#include "printing/views/invoicepreview.h"

#include "printing/views/invoicecanvas.h"

#include <QPaintEvent>
#include <QPainter>

namespace velmo::printing {

namespace {
constexpr int Gap = 16; // pixels around and between pages
}

InvoicePreview::InvoicePreview(QWidget *parent)
    : QWidget(parent) {
    // The widget paints its whole exposed area itself, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void InvoicePreview::setDrawing(std::shared_ptr<const PagedDrawing> drawing) {
    m_layout = std::move(drawing);
    updateGeometry();
    resize(sizeHint());
    update();
}

void InvoicePreview::setScale(double pixelsPerMm) {
    // A zero or negative scale falls back to 96 / 25.4 ≈ 3.78 px/mm, true size on a 96 dpi screen.
    m_scale = pixelsPerMm > 0 ? pixelsPerMm : 96.0 / 25.4;
    updateGeometry();
    resize(sizeHint());
    update();
}

double InvoicePreview::fitScale(int width) const {
    if (!m_layout)
        return m_scale;
    const double paperMm = m_layout->pageSize().width() / units::PerMm;
    // For example, 800 px across and A4's 210 mm give (800 − 32) / 210 ≈ 3.66 px/mm. This is then
    // clamped between 1 and about 5.29 (true size × 1.4).
    const double fit = (width - 2 * Gap) / paperMm;
    return std::clamp(fit, 1.0, 96.0 / 25.4 * 1.4);
}

QSize InvoicePreview::sizeHint() const {
    if (!m_layout)
        return {400, 300};
    const QSizeF page = m_layout->pageSize() / units::PerMm * m_scale;
    const int pages = m_layout->pageCount();
    // Each page adds its truncated height plus one gap, and one more gap pads the bottom.
    return {int(page.width()) + 2 * Gap, pages * (int(page.height()) + Gap) + Gap};
}

void InvoicePreview::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(0xe2, 0xe8, 0xf0));
    if (!m_layout)
        return;
    const QSizeF page = m_layout->pageSize() / units::PerMm * m_scale;
    // Pages are centred horizontally, but never closer than Gap to the left edge when the widget
    // is narrower than the page.
    const double x = std::max<double>(Gap, (width() - page.width()) / 2);
    double y = Gap;
    for (int i = 0; i < m_layout->pageCount(); ++i) {
        const QRectF paper(x, y, page.width(), page.height());
        if (paper.intersects(event->rect())) {
            painter.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 40));
            painter.save();
            painter.translate(paper.topLeft());
            // Layout units are hundredths of a millimetre, so m_scale / 100 pixels per unit maps
            // the drawing onto the screen page.
            painter.scale(m_scale / units::PerMm, m_scale / units::PerMm);
            m_layout->drawPage(&painter, i);
            painter.restore();
        }
        y += page.height() + Gap;
    }
}

} // namespace velmo::printing
