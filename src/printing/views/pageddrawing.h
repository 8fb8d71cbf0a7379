#pragma once

#include <QPageLayout>
#include <QSizeF>
#include <QString>

class QPainter;

namespace velmo::printing {

// A document drawn page by page with QPainter in layout units (hundredths of a millimetre, see
// units::), origin at the top left corner of the paper. The same drawing goes to the screen, the
// printer and PDF files.
class PagedDrawing {
public:
    virtual ~PagedDrawing() = default;

    virtual int pageCount() const = 0;
    // The paper of every page, in layout units.
    virtual QSizeF pageSize() const = 0;
    // The paper as a printer or PDF writer takes it, with no margins (the drawing has its own).
    virtual QPageLayout pageLayout() const;
    // Draws page `index` (0-based); the painter's transform maps layout units to the device.
    virtual void drawPage(QPainter *painter, int index) const = 0;
    // The name of the document in print queues and PDF files.
    virtual QString documentTitle() const = 0;
};

} // namespace velmo::printing
