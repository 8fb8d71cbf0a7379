/*
 * Builds a minimal PDF 1.4 document in memory. Each page is a content stream of text and line
 * operators. text and rule append to the newest page and open one first if none exists. finish
 * copies the streams into numbered objects after the catalogue, page tree and two Helvetica fonts,
 * then writes a cross-reference table of byte offsets and a trailer. finish is const and works on
 * a copy, so it can be called again after more drawing.
 */
#include "pdf.h"

namespace velmo::demo {

namespace {

// Maps each UTF-16 unit to one byte: control characters become spaces, Latin-1 is kept, and
// anything higher becomes '?', so a surrogate pair gives two. Parentheses and backslashes delimit
// PDF literal strings and are escaped: "a(b)" becomes a\(b\).
QByteArray pdfString(const QString &text) {
    QByteArray out;
    // This is only a starting size, since each escape adds a byte.
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t code = ch.unicode();
        const char c = code < 32 ? ' ' : code < 256 ? char(code) : '?';
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace

PdfWriter::PdfWriter(double width, double height)
    : m_width(width)
    , m_height(height) {}

void PdfWriter::newPage() {
    m_pages.append(QByteArray());
}

void PdfWriter::text(double x, double y, const QString &line, int size, bool bold) {
    if (m_pages.isEmpty())
        newPage();
    // F1 is regular and F2 bold; finish binds both names in every page's resources. Td moves the
    // text origin to (x, y) in points from the bottom left, with y written to one decimal.
    m_pages.last() += "BT /" + QByteArray(bold ? "F2" : "F1") + ' ' + QByteArray::number(size) + " Tf " +
                      QByteArray::number(x) + ' ' + QByteArray::number(y, 'f', 1) + " Td (" +
                      pdfString(line) + ") Tj ET\n";
}

void PdfWriter::rule(double x1, double y1, double x2, double y2) {
    if (m_pages.isEmpty())
        newPage();
    // m moves to the first point, l adds a line to the second, and S strokes it with the default
    // line width and colour.
    m_pages.last() += QByteArray::number(x1) + ' ' + QByteArray::number(y1, 'f', 1) + " m " +
                      QByteArray::number(x2) + ' ' + QByteArray::number(y2, 'f', 1) + " l S\n";
}

QByteArray PdfWriter::finish() const {
    QList<QByteArray> pages = m_pages;
    // A document with no pages still gets one blank page, so the page tree is never empty.
    if (pages.isEmpty())
        pages.append(QByteArray());
    // Objects 1 to 4: catalogue, page tree, the two fonts; then a content stream and a page each.
    QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>", QByteArray(),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>"};
    const QByteArray mediaBox =
        "[0 0 " + QByteArray::number(m_width) + ' ' + QByteArray::number(m_height) + ']';
    QByteArray kids;
    for (const QByteArray &content : std::as_const(pages)) {
        objects.append("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
                       "endstream");
        // Object numbers are list positions plus one. The first page's stream is therefore object
        // 5 and its page object 6; a second page gets 7 and 8.
        const qsizetype contentId = objects.size();
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox " + mediaBox +
                       " /Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> /Contents " +
                       QByteArray::number(contentId) + " 0 R >>");
        kids += QByteArray::number(objects.size()) + " 0 R ";
    }
    // The page tree fills the placeholder in slot 1 only now, once the page objects' numbers are
    // known, giving for example Kids [6 0 R 8 0 R] /Count 2.
    objects[1] =
        "<< /Type /Pages /Kids [" + kids.trimmed() + "] /Count " + QByteArray::number(pages.size()) + " >>";

    // The comment of high bytes after the header marks the file as binary for programs that look
    // at its first lines.
    QByteArray pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Each object's byte offset is taken before its header is written, because the
        // cross-reference table must point at the header.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // Entry 0 is the head of the free list, followed by one entry per object, so both the count
    // here and /Size are the object count plus one.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : std::as_const(offsets))
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace velmo::demo
