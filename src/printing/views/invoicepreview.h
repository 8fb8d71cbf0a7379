#pragma once

#include "printing/views/pageddrawing.h"

#include <QWidget>

#include <memory>

namespace velmo::printing {

// The pages of an invoice (or any paged drawing) on screen one under the other, the same drawing
// that goes to the printer. Sits inside a scroll area; `setScale` is screen pixels per millimetre of paper.
class InvoicePreview : public QWidget {
    Q_OBJECT
public:
    explicit InvoicePreview(QWidget *parent = nullptr);

    void setDrawing(std::shared_ptr<const PagedDrawing> drawing);
    const PagedDrawing *drawing() const { return m_layout.get(); }
    void setScale(double pixelsPerMm);
    double scale() const { return m_scale; }
    // The scale at which the widest page fills `width` pixels, never above true size × 1.4.
    double fitScale(int width) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::shared_ptr<const PagedDrawing> m_layout;
    double m_scale = 96.0 / 25.4;
};

} // namespace velmo::printing
