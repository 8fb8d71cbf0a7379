/*
 * Picks invoice fonts and supplies the drawing primitives layouts paint with. Canvas measures with
 * QFontMetricsF and draws through an optional QPainter. Without a painter every drawing call does
 * nothing, but text, fittedText and paragraph still return their heights, so the same calls can
 * measure a layout without drawing it. Line heights come from the font's pixel size times a
 * factor, not from font metrics.
 */
#include "printing/views/invoicecanvas.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace velmo::printing {

namespace {
// Listed last in every fallback chain, so Latin text takes an earlier face and Tamil text falls
// through to this one.
const QString kTamilFamily = QStringLiteral("Noto Sans Tamil");
} // namespace

// Runs its body once per process; the flag is set before anything else, so a failed load is not
// retried. The bundled Tamil faces are loaded from resources only when the system does not already
// have the family.
void ensureInvoiceFonts() {
    static bool done = false;
    if (done)
        return;
    done = true;
    if (QFontDatabase::families().contains(kTamilFamily))
        return;
    for (const char *file :
         {":/assets/fonts/NotoSansTamil-Regular.ttf", ":/assets/fonts/NotoSansTamil-Bold.ttf"})
        QFontDatabase::addApplicationFont(QString::fromLatin1(file));
}

// Builds a font from a fallback chain for the kind, monospace or sans. Bold and italic apply to
// whichever family ends up used.
QFont invoiceFont(FaceKind kind, double sizeUnits, bool bold, bool italic) {
    ensureInvoiceFonts();
    QFont font;
    if (kind == FaceKind::Mono) {
        font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono"),
                          QStringLiteral("Liberation Mono"), QStringLiteral("Consolas"),
                          QStringLiteral("Courier New"), QStringLiteral("monospace"), kTamilFamily});
        font.setStyleHint(QFont::Monospace);
        font.setFixedPitch(true);
    } else {
        font.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans"),
                          QStringLiteral("Segoe UI"), QStringLiteral("Arial"), QStringLiteral("sans-serif"),
                          kTamilFamily});
        font.setStyleHint(QFont::SansSerif);
    }
    // The layout is measured once and drawn on devices of any resolution: hinting would make the
    // widths depend on the device.
    font.setHintingPreference(QFont::PreferNoHinting);
    // Rounded to whole pixels and never below 1: 13.6 gives 14, and 0.4 gives 1.
    font.setPixelSize(std::max(1, int(std::lround(sizeUnits))));
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// Exact and device-independent because it uses the pixel size: 14 px at factor 1.25 gives 17.5.
double Canvas::lineHeight(const QFont &font, double factor) {
    return font.pixelSize() * factor;
}

double Canvas::textWidth(const QString &text, const QFont &font) {
    return QFontMetricsF(font).horizontalAdvance(text);
}

// Splits on newlines into paragraphs and on spaces into words, so runs of spaces collapse. Each
// line is filled greedily. An empty paragraph still yields an empty line, so "a\n\nb" gives three
// lines.
QStringList Canvas::wrapLines(const QString &text, const QFont &font, double width) {
    const QFontMetricsF fm(font);
    QStringList lines;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        const QStringList words = paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QString line;
        for (QString word : words) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (fm.horizontalAdvance(candidate) <= width) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty())
                lines.append(line);
            // A word longer than the whole width is cut where it must be.
            while (fm.horizontalAdvance(word) > width && word.size() > 1) {
                int cut = int(word.size()) - 1;
                while (cut > 1 && fm.horizontalAdvance(word.left(cut)) > width)
                    --cut;
                lines.append(word.left(cut));
                word = word.mid(cut);
            }
            line = word;
        }
        // Flushes the last line of the paragraph; the words check keeps blank paragraphs as empty
        // lines.
        if (!line.isEmpty() || words.isEmpty())
            lines.append(line);
    }
    return lines;
}

// Line count times line height. Whitespace-only text still wraps to one empty line, so it counts
// one line, not zero.
double Canvas::wrappedHeight(const QString &text, const QFont &font, double width, double factor) {
    if (text.isEmpty())
        return 0;
    return double(wrapLines(text, font, width).size()) * lineHeight(font, factor);
}

// Draws a single line vertically centred in a box one line high, cutting text wider than w with an
// ellipsis at the right. The height is returned even when nothing is drawn.
double Canvas::text(double x, double y, double w, const QString &text, const QFont &font, Qt::Alignment align,
                    const QColor &color, double factor) const {
    const double h = lineHeight(font, factor);
    if (m_painter && !text.isEmpty()) {
        const QFontMetricsF fm(font);
        const QString shown = fm.horizontalAdvance(text) > w ? fm.elidedText(text, Qt::ElideRight, w) : text;
        m_painter->setFont(font);
        m_painter->setPen(color);
        m_painter->drawText(QRectF(x, y, w, h), int(align | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
    }
    return h;
}

double Canvas::fittedText(double x, double y, double w, const QString &text, const QFont &font,
                          Qt::Alignment align, const QColor &color, double factor, double minScale) const {
    const double h = lineHeight(font, factor);
    const double natural = textWidth(text, font);
    // The natural <= 0 check sends empty text straight through without dividing by zero.
    if (natural <= w || natural <= 0)
        return this->text(x, y, w, text, font, align, color, factor);
    QFont smaller = font;
    // Scales just under the fitting ratio, floored at minScale: natural 120 in width 100 gives
    // 0.8167, turning 14 px into int(11.43) = 11. Text still too wide at the floor is then elided
    // by text().
    const double scale = std::max(minScale, w / natural * 0.98);
    smaller.setPixelSize(std::max(1, int(font.pixelSize() * scale)));
    // The factor h / new size keeps the drawn box at the original line height, so a shrunk row
    // does not sit higher than its neighbours.
    this->text(x, y, w, text, smaller, align, color, h / smaller.pixelSize());
    return h;
}

// Wraps, then draws each line below the last, returning the total height; empty text takes no
// space.
double Canvas::paragraph(double x, double y, double w, const QString &text, const QFont &font,
                         Qt::Alignment align, const QColor &color, double factor) const {
    if (text.isEmpty())
        return 0;
    const QStringList lines = wrapLines(text, font, w);
    double top = y;
    for (const QString &line : lines)
        top += this->text(x, top, w, line, font, align, color, factor);
    return top - y;
}

void Canvas::verticalText(const QRectF &rect, const QString &text, const QFont &font,
                          const QColor &color) const {
    if (!m_painter)
        return;
    m_painter->save();
    m_painter->translate(rect.center());
    // Turning -90° about the rectangle's centre makes the text read bottom to top. The box is laid
    // out with width and height swapped. save and restore keep the rotation from leaking into
    // later drawing.
    m_painter->rotate(-90);
    m_painter->setFont(font);
    m_painter->setPen(color);
    const QRectF turned(-rect.height() / 2, -rect.width() / 2, rect.height(), rect.width());
    m_painter->drawText(turned, Qt::AlignCenter | Qt::TextSingleLine, text);
    m_painter->restore();
}

void Canvas::hline(double x1, double x2, double y, const QPen &pen) const {
    if (!m_painter)
        return;
    m_painter->setPen(pen);
    m_painter->drawLine(QPointF(x1, y), QPointF(x2, y));
}

void Canvas::vline(double x, double y1, double y2, const QPen &pen) const {
    if (!m_painter)
        return;
    m_painter->setPen(pen);
    m_painter->drawLine(QPointF(x, y1), QPointF(x, y2));
}

void Canvas::fill(const QRectF &rect, const QColor &color) const {
    if (m_painter)
        m_painter->fillRect(rect, color);
}

void Canvas::frame(const QRectF &rect, const QPen &pen, double radius) const {
    if (!m_painter)
        return;
    m_painter->setPen(pen);
    // NoBrush keeps a frame from filling over what lies inside it.
    m_painter->setBrush(Qt::NoBrush);
    if (radius > 0)
        m_painter->drawRoundedRect(rect, radius, radius);
    else
        m_painter->drawRect(rect);
}

void Canvas::image(const QRectF &rect, const QImage &image) const {
    if (m_painter && !image.isNull())
        m_painter->drawImage(rect, image);
}

QPen rulePen(const QColor &color, double widthPx, Qt::PenStyle style) {
    // FlatCap ends a rule exactly at its endpoints. Qt reads dash patterns in pen widths, so a
    // dash is three widths on and two off, and a dot one on and two off.
    QPen pen(color, units::px(widthPx), style, Qt::FlatCap);
    if (style == Qt::DashLine)
        pen.setDashPattern({3.0, 2.0});
    else if (style == Qt::DotLine)
        pen.setDashPattern({1.0, 2.0});
    return pen;
}

} // namespace velmo::printing
