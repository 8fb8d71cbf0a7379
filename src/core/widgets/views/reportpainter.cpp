/*
 * Draws a list report as a grid table onto any paged paint device, and wraps that in a PDF writer.
 * paint opens a QPainter, turns the header's millimetre positions into device pixels, and draws
 * the title and the generated line. It then measures column widths once from the headers and up to
 * 500 rows, and sizes each row from its wrapped text. Rows flow down the page until the next one
 * would pass the bottom limit; then a new page starts and the heading row is drawn again. writePdf
 * sets up an A4 landscape writer at 300 dpi with zero margins and treats a painted page count
 * above zero as success.
 */
#include "core/widgets/views/reportpainter.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

namespace velmo::widgets::report {

namespace {

const QColor HeadFill(26, 115, 232);
const QColor AltFill(248, 249, 250);
const QColor GridLine(200, 200, 200);
const QColor BodyText(33, 37, 41);

struct Metrics {
    double dotsPerMm;
    double mm(double value) const { return value * dotsPerMm; }
};

// Sizes fonts in points, so text keeps its physical size at any device resolution; the sans-serif
// style hint guides Qt's fallback when the family is missing.
QFont pointFont(double points, bool bold = false) {
    QFont font(QStringLiteral("Helvetica"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Column widths shared out by content, each at least a readable minimum, filling the line.
QVector<double> columnWidths(QPainter &painter, const ReportContent &content, double available,
                             double padding) {
    const int count = int(content.headers.size());
    QVector<double> natural(count, 0.0);
    const QFontMetricsF head(pointFont(TablePt, true), painter.device());
    const QFontMetricsF body(pointFont(TablePt), painter.device());
    for (int c = 0; c < count; ++c)
        natural[c] = head.horizontalAdvance(content.headers.at(c));
    // Only the first 500 rows are measured, which keeps long lists cheap; later rows still wrap
    // inside the widths found here.
    const int sample = int(qMin<qsizetype>(content.rows.size(), 500));
    for (int r = 0; r < sample; ++r) {
        const QStringList &row = content.rows.at(r);
        for (int c = 0; c < count && c < row.size(); ++c)
            natural[c] = qMax(natural[c], body.horizontalAdvance(row.at(c)));
    }
    // Each natural width gets padding on both sides, so total is the width the table would need
    // with no wrapping.
    double total = 0;
    for (double &w : natural) {
        w += 2 * padding;
        total += w;
    }
    // Equal shares are the fallback when no text has width; with no headers the vector is empty.
    QVector<double> widths(count, available / qMax(1, count));
    if (total <= 0)
        return widths;
    // Natural widths are scaled to fill the line: naturals 20, 60, 120 with 400 available give a
    // total of 200 and widths 40, 120, 240.
    for (int c = 0; c < count; ++c)
        widths[c] = natural[c] * available / total;
    // Narrow columns get a minimum share, paid by the wide ones.
    const double minimum = qMin(available / count, 18.0 * padding);
    // Narrow columns are raised to the minimum, and each wide column gives up part of its excess
    // over the minimum in proportion to that excess. Widths 10, 90, 300 with a minimum of 40 give
    // a deficit of 30 and a spare of 310, so the result is 40, about 85.2 and about 274.8, still
    // 400 in sum. The minimum is at most available/count, so the spare always covers the deficit.
    double deficit = 0, spare = 0;
    for (double w : widths) {
        if (w < minimum)
            deficit += minimum - w;
        else
            spare += w - minimum;
    }
    if (deficit > 0 && spare > 0) {
        for (double &w : widths)
            w = w < minimum ? minimum : w - (w - minimum) * deficit / spare;
    }
    return widths;
}

// The tallest wrapped cell sets the height, never less than one line, plus padding above and
// below. The 1e9 box height leaves only the width to limit wrapping; missing cells count as empty.
double rowHeight(QPainter &painter, const QStringList &cells, const QVector<double> &widths, double padding,
                 bool bold) {
    const QFontMetricsF metrics(pointFont(TablePt, bold), painter.device());
    double height = metrics.height();
    for (int c = 0; c < widths.size(); ++c) {
        const QString text = c < cells.size() ? cells.at(c) : QString();
        const QRectF bounds = metrics.boundingRect(QRectF(0, 0, widths.at(c) - 2 * padding, 1e9),
                                                   Qt::TextWordWrap | Qt::AlignLeft, text);
        height = qMax(height, bounds.height());
    }
    return height + 2 * padding;
}

void drawRow(QPainter &painter, const QStringList &cells, const QVector<double> &widths, double left,
             double top, double height, double padding, bool head, bool alternate) {
    double x = left;
    for (int c = 0; c < widths.size(); ++c) {
        const QRectF cell(x, top, widths.at(c), height);
        if (head)
            painter.fillRect(cell, HeadFill);
        else if (alternate)
            painter.fillRect(cell, AltFill);
        // A pen width of 0 draws a cosmetic one-pixel grid line at any resolution.
        painter.setPen(QPen(GridLine, 0));
        painter.drawRect(cell);
        painter.setPen(head ? Qt::white : BodyText);
        painter.setFont(pointFont(TablePt, head));
        painter.drawText(cell.adjusted(padding, padding, -padding, -padding),
                         Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter,
                         c < cells.size() ? cells.at(c) : QString());
        x += widths.at(c);
    }
}

} // namespace

// Returns 0 when the painter cannot start on the device, which writePdf reports as failure.
int paint(QPagedPaintDevice *device, const ReportContent &content) {
    QPainter painter(device);
    if (!painter.isActive())
        return 0;
    const int dpi = device->logicalDpiX();
    const QRectF page = device->pageLayout().paintRectPixels(dpi);
    const Metrics m{dpi / 25.4};
    // The page's own margins are already outside the paint rect.
    const QMarginsF margins = device->pageLayout().marginsPoints();
    // Margins come in points: points / 72 gives inches, times dpi gives pixels. A 10 pt margin at
    // 300 dpi moves positions by about 41.7 px.
    const double offsetX = margins.left() / 72.0 * dpi;
    const double offsetY = margins.top() / 72.0 * dpi;
    auto atX = [&](double mmX) { return m.mm(mmX) - offsetX; };
    auto atY = [&](double mmY) { return m.mm(mmY) - offsetY; };

    painter.setPen(BodyText);
    painter.setFont(pointFont(TitlePt, true));
    painter.drawText(QPointF(atX(MarginMm), atY(TitleBaselineMm)), content.title);
    painter.setFont(pointFont(GeneratedPt));
    painter.setPen(QColor(100, 116, 139));
    painter.drawText(QPointF(atX(MarginMm), atY(GeneratedBaselineMm)), content.generatedOn);

    const double padding = m.mm(1.5);
    const double left = atX(MarginMm);
    const QRectF full = device->pageLayout().fullRectPixels(dpi);
    // The table width comes from the full page, not the paint rect, so it matches the page-edge
    // layout: on A4 landscape it is 297 − 28 = 269 mm.
    const double available = full.width() - 2 * m.mm(MarginMm);
    const QVector<double> widths = columnWidths(painter, content, available, padding);
    // Rows end 10 mm above the full page's bottom in paint coordinates, and never below the paint
    // rect.
    const double bottom = qMin(page.height(), full.height() - m.mm(10) - offsetY);

    double y = atY(TableTopMm);
    int pages = 1;
    const double headHeight = rowHeight(painter, content.headers, widths, padding, true);
    drawRow(painter, content.headers, widths, left, y, headHeight, padding, true, false);
    y += headHeight;
    for (int r = 0; r < content.rows.size(); ++r) {
        const double height = rowHeight(painter, content.rows.at(r), widths, padding, false);
        // The check runs once per row, so each row is placed whole on one page, and a continued
        // page begins again with the heading.
        if (y + height > bottom) {
            device->newPage();
            ++pages;
            y = atY(ContinuedTopMm);
            drawRow(painter, content.headers, widths, left, y, headHeight, padding, true, false);
            y += headHeight;
        }
        // Shading alternates over the whole report, not per page, so a page may begin on a shaded
        // row.
        drawRow(painter, content.rows.at(r), widths, left, y, height, padding, false, r % 2 == 1);
        y += height;
    }
    return pages;
}

bool writePdf(const QString &filePath, const ReportContent &content) {
    QPdfWriter writer(filePath);
    // With zero margins the paint rect and the full rect coincide, so paint's offsets are zero.
    writer.setResolution(300);
    writer.setTitle(content.title);
    writer.setCreator(QStringLiteral("Velmo Billing"));
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
    return paint(&writer, content) > 0;
}

} // namespace velmo::widgets::report
