/*
 * Gives a drawing its default paper: its own page size as an exact custom page in millimetres,
 * portrait, with zero margins.
 */
#include "printing/views/pageddrawing.h"

#include "printing/views/invoicecanvas.h"

namespace velmo::printing {

QPageLayout PagedDrawing::pageLayout() const {
    const QSizeF size = pageSize() / units::PerMm;
    return QPageLayout(QPageSize(size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

} // namespace velmo::printing
