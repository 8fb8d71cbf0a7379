#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace velmo::demo {

// The server's one PDF writer: plain PDF 1.4 pages of text in the standard Helvetica fonts, so no
// font file is needed. Letters outside Latin-1 print as '?', control characters as spaces.
class PdfWriter {
public:
    // Page size in points (A4 portrait is 595 x 842).
    PdfWriter(double width, double height);

    // Starts a page; text goes onto the newest one.
    void newPage();
    // One line of text with its baseline starting at (x, y), measured from the bottom left.
    void text(double x, double y, const QString &line, int size, bool bold = false);

    // A straight rule from (x1, y1) to (x2, y2).
    void rule(double x1, double y1, double x2, double y2);

    int pageCount() const { return int(m_pages.size()); }
    QByteArray finish() const;

private:
    double m_width;
    double m_height;
    QList<QByteArray> m_pages; // content streams
};

} // namespace velmo::demo
