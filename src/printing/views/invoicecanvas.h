#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace velmo::printing {

// Invoice geometry is worked out in hundredths of a millimetre, one unit for every paper, so a
// layout is the same drawing on a 96 dpi preview, a 600 dpi printer and a PDF. Sizes written in
// the other units of print work convert here.
namespace units {
constexpr double PerMm = 100.0;
constexpr double mm(double v) {
    return v * PerMm;
}
constexpr double px(double v) {
    return v * 25.4 / 96.0 * PerMm;
} // CSS pixel, 1/96 inch
constexpr double pt(double v) {
    return v * 25.4 / 72.0 * PerMm;
}
constexpr double inch(double v) {
    return v * 25.4 * PerMm;
}
} // namespace units

// The type faces of the invoices. Each list ends with the embedded Tamil face, which also carries
// the rupee sign, so Tamil names and ₹ print whatever the machine has installed.
enum class FaceKind { Mono, Sans };
QFont invoiceFont(FaceKind kind, double sizeUnits, bool bold = false, bool italic = false);
// Registers the embedded Tamil face from the resources when the program has not done so yet.
void ensureInvoiceFonts();

// Drawing helpers over an optional painter: without one, every call only measures, so a layout
// can run once to find its height (the thermal roll) and once to draw.
class Canvas {
public:
    explicit Canvas(QPainter *painter)
        : m_painter(painter) {}

    QPainter *painter() const { return m_painter; }

    static double lineHeight(const QFont &font, double factor = 1.2);
    static double textWidth(const QString &text, const QFont &font);
    // Height of `text` wrapped at `width`, `factor` × the font size per line.
    static double wrappedHeight(const QString &text, const QFont &font, double width, double factor = 1.2);
    static QStringList wrapLines(const QString &text, const QFont &font, double width);

    // One line in [x, x + w] from top y, vertically centred in a line box of lineHeight(font,
    // factor); text wider than w is elided, never clipped. Returns the line height.
    double text(double x, double y, double w, const QString &text, const QFont &font, Qt::Alignment align,
                const QColor &color = Qt::black, double factor = 1.2) const;
    // Like text(), but text too wide for w is first set smaller, down to `minScale` of its size,
    // before it is elided: for column heads and labels whose translation runs long.
    double fittedText(double x, double y, double w, const QString &text, const QFont &font,
                      Qt::Alignment align, const QColor &color = Qt::black, double factor = 1.2,
                      double minScale = 0.7) const;
    // Wrapped text; returns the height used.
    double paragraph(double x, double y, double w, const QString &text, const QFont &font,
                     Qt::Alignment align, const QColor &color = Qt::black, double factor = 1.2) const;
    // Text turned 90° anticlockwise, centred in the rectangle (reads bottom to top).
    void verticalText(const QRectF &rect, const QString &text, const QFont &font, const QColor &color) const;

    void hline(double x1, double x2, double y, const QPen &pen) const;
    void vline(double x, double y1, double y2, const QPen &pen) const;
    void fill(const QRectF &rect, const QColor &color) const;
    void frame(const QRectF &rect, const QPen &pen, double radius = 0) const;
    void image(const QRectF &rect, const QImage &image) const;

private:
    QPainter *m_painter;
};

// Pens in layout units: width in CSS pixels.
QPen rulePen(const QColor &color, double widthPx, Qt::PenStyle style = Qt::SolidLine);

} // namespace velmo::printing
