// Continuous dot-matrix stationery, 8 × 12 inches: 80 columns of bold monospace, black only.

#include "core/i18n/languageservice.h"
#include "core/money.h"
#include "printing/printtext.h"
#include "printing/views/invoicelayout.h"

#include <algorithm>
#include <cmath>

namespace velmo::printing {

namespace {

using namespace units;
using core::t;

// The variant 1 look: centred header, thin dashed rules, 14-unit base font and a 1.25 line-height
// factor. The constructor changes only what variants 2 to 5 need.
struct DotStyle {
    Qt::Alignment header = Qt::AlignHCenter;
    double base = 14; // px
    double factor = 1.25;
    QPen rule = rulePen(Qt::black, 1, Qt::DashLine);
    bool doubleRule = false;
    bool logoRight = false;
    bool titleBoxed = false;
};

class DotLayout final : public InvoiceLayout {
public:
    DotLayout(const PrintData &data, const InvoiceOptions &options)
        : InvoiceLayout(PrintFormat::Dot, data, options) {
        // Variant 1 and any unknown number keep the defaults through the default case.
        switch (variant()) {
        case 2:
            m_style.header = Qt::AlignLeft;
            m_style.rule = rulePen(Qt::black, 2, Qt::DashLine);
            break;
        case 3:
            m_style.header = Qt::AlignRight;
            m_style.logoRight = true;
            m_style.rule = rulePen(Qt::black, 1);
            break;
        case 4:
            m_style.base = 12;
            m_style.factor = 1.15;
            m_style.rule = rulePen(Qt::black, 2.5);
            m_style.titleBoxed = true;
            break;
        case 5:
            m_style.header = Qt::AlignRight;
            m_style.rule = rulePen(Qt::black, 1);
            m_style.doubleRule = true;
            break;
        default:
            break;
        }
    }

    QSizeF pageSize() const override { return {inch(8), inch(12)}; }
    // Leaves the same PadY margin at the bottom as paint leaves at the top.
    double contentLimit() const override { return inch(12) - PadY; }

protected:
    double paint(const Canvas &c, int index) const override;

private:
    static constexpr double PadY = inch(0.2);
    static constexpr double X0 = inch(0.5); // 7 inches of print centred on the 8-inch form
    static constexpr double Width = inch(7);

    // Every dot-matrix font is bold monospace; only the size varies.
    QFont font(double sizePx) const { return invoiceFont(FaceKind::Mono, px(sizePx), true); }
    double lineH(const QFont &f) const { return Canvas::lineHeight(f, m_style.factor); }
    // Wraps over the full 7-inch line and returns the height used, which callers add to y. Empty
    // text returns 0, so a blank brand field leaves no gap.
    double line(const Canvas &c, double y, const QString &text, const QFont &f, Qt::Alignment a) const {
        return c.paragraph(X0, y, Width, text, f, a, Qt::black, m_style.factor);
    }
    // Draws the rule 0.8 mm below y, plus a second one at 1.4 mm in double-rule style, and returns
    // the space used: 1.6 mm, or 2.2 mm under doubleRule. A dashed rule is always single and thin,
    // but still advances 2.2 mm under doubleRule.
    double rule(const Canvas &c, double y, bool dashed = false) const {
        const QPen pen = dashed ? rulePen(Qt::black, 1, Qt::DashLine) : m_style.rule;
        c.hline(X0, X0 + Width, y + mm(0.8), pen);
        if (m_style.doubleRule && !dashed)
            c.hline(X0, X0 + Width, y + mm(1.4), pen);
        return mm(m_style.doubleRule ? 2.2 : 1.6);
    }

    DotStyle m_style;
};

// Draws one page top to bottom, threading y through each step, and returns the final y. Every page
// repeats the header, meta block and table head. Only the last page carries totals and footer.
double DotLayout::paint(const Canvas &c, int index) const {
    const PrintData &d = data();
    const BrandInfo &brand = d.brandInfo;
    const BillInfo &bill = d.billInfo;
    const PrintSummary &sum = d.summary;
    const QFont base = font(m_style.base);
    const Qt::Alignment align = m_style.header;
    double y = PadY;

    // Header.
    const QImage logo = monoLogo();
    if (d.settings.showLogo && !logo.isNull()) {
        // Fitted inside a square 45 units on a side with the aspect ratio kept: a logo twice as
        // wide as tall gets the full width and half the height.
        const QSizeF box = QSizeF(logo.size()).scaled(px(45), px(45), Qt::KeepAspectRatio);
        double x = X0 + (Width - box.width()) / 2;
        // The logo is centred by default, flush left for a left header, and flush right for a
        // right header or when logoRight is set.
        if (align == Qt::AlignLeft)
            x = X0;
        else if (align == Qt::AlignRight || m_style.logoRight)
            x = X0 + Width - box.width();
        c.image(QRectF(QPointF(x, y), box), logo);
        y += box.height() + mm(1);
    }
    y += line(c, y, brand.name.toUpper(), font(m_style.base + 4), align);
    y += line(c, y, brand.address.toUpper(), base, align);
    y += line(c, y, joinParts({labelled(t("Ph:"), brand.phone), labelled(t("GST:"), brand.gstin)}), base,
              align);
    y += line(c, y,
              joinParts({labelled(t("DL:"), brand.dlNo), labelled(t("FSSAI:"), brand.fssai),
                         labelled(t("REG:"), brand.regNo)}),
              base, align);
    y += rule(c, y);
    if (m_style.titleBoxed) {
        // The boxed title (variant 4) is framed 6 mm wider than the title text and 1 mm taller
        // than a line. It is centred on the form, with the text dropped 0.5 mm to sit in the
        // middle.
        const double w = Canvas::textWidth(title(), base) + mm(6);
        const double h = lineH(base) + mm(1);
        const QRectF box(X0 + (Width - w) / 2, y, w, h);
        c.frame(box, rulePen(Qt::black, 1.5));
        c.text(box.x(), box.y() + mm(0.5), box.width(), title(), base, Qt::AlignHCenter, Qt::black,
               m_style.factor);
        y += h;
    } else {
        y += line(c, y, title(), base, Qt::AlignHCenter);
    }
    y += rule(c, y);

    // Meta: two columns of "LABEL: value".
    const QString when = QStringList{bill.date, bill.time}.join(QLatin1Char(' ')).trimmed();
    const QString customer = bill.customerName.isEmpty() ? t("CASH CUSTOMER") : bill.customerName.toUpper();
    QStringList leftLines{t("INV NO:") + QLatin1Char(' ') + bill.billNo, t("DATE:") + QLatin1Char(' ') + when,
                          t("TO:") + QLatin1Char(' ') + customer};
    for (const QString &detail : buyerDetails())
        leftLines << detail.toUpper();
    if (!bill.customerPhone.isEmpty())
        leftLines << t("MOB:") + QLatin1Char(' ') + bill.customerPhone;
    QStringList rightLines;
    rightLines << t("DR:") + QLatin1Char(' ') +
                      (bill.doctorName.isEmpty() ? t("SELF") : bill.doctorName.toUpper());
    if (!bill.doctorRegNo.isEmpty())
        rightLines << t("DR REG:") + QLatin1Char(' ') + bill.doctorRegNo;
    rightLines << t("MODE:") + QLatin1Char(' ') +
                      (bill.paymentMode.isEmpty() ? QStringLiteral("CASH") : bill.paymentMode.toUpper());
    if (!bill.cashierName.isEmpty())
        rightLines << t("STAFF:") + QLatin1Char(' ') + bill.cashierName.toUpper();
    // The page line appears only on a bill spanning more than one page.
    if (pageCount() > 1)
        rightLines << t("PAGE:") + QLatin1Char(' ') + pageText(index);
    // The left column takes 55% of the width. Both columns advance by one line per row, so paired
    // lines stay level and the longer list sets the height. Left entries shrink to fit; right
    // entries are cut with an ellipsis.
    const double half = Width * 0.55;
    for (int i = 0; i < std::max(leftLines.size(), rightLines.size()); ++i) {
        if (i < leftLines.size())
            c.fittedText(X0, y, half - mm(2), leftLines.at(i), base, Qt::AlignLeft, Qt::black,
                         m_style.factor);
        if (i < rightLines.size())
            c.text(X0 + half, y, Width - half, rightLines.at(i), base, Qt::AlignLeft, Qt::black,
                   m_style.factor);
        y += lineH(base);
    }
    y += rule(c, y, true);

    // Items table.
    struct Col {
        const char *title;
        double width;
        Qt::Alignment align;
    };
    // The shares of the 7-inch line; a number column widens to its widest figure on the whole
    // bill (taken from the description), so an amount is never cut short.
    Col cols[] = {{"S#", 5, Qt::AlignLeft},     {"DESCRIPTION", 28, Qt::AlignLeft},
                  {"BATCH", 12, Qt::AlignLeft}, {"EXP", 12, Qt::AlignLeft},
                  {"QTY", 8, Qt::AlignRight},   {"RATE", 10, Qt::AlignRight},
                  {"DISC", 10, Qt::AlignRight}, {"AMOUNT", 15, Qt::AlignRight}};
    const double gutter = mm(1);
    // The shares add up to 100, so this turns each into its length on the 7-inch line.
    for (Col &col : cols)
        col.width = Width * col.width / 100.0;
    // A column's needed width is its text plus a gutter on each side. Any extra is taken from the
    // description column: if AMOUNT needs 0.1 inch more than its 15%, DESCRIPTION loses 0.1 inch.
    const auto widen = [&](int column, const QString &text) {
        const double needed = Canvas::textWidth(text, base) + 2 * gutter;
        if (needed > cols[column].width) {
            cols[1].width -= needed - cols[column].width;
            cols[column].width = needed;
        }
    };
    // Measured over every item, not just this page's, so all pages of a bill get identical
    // columns.
    for (int i = 0; i < d.items.size(); ++i) {
        const PrintItem &item = d.items.at(i);
        widen(0, QString::number(i + 1) + QLatin1Char(' '));
        widen(4, formatQuantity(item.qty));
        widen(5, formatMoney(item.rate));
        widen(6, formatMoney(item.discountAmount));
        widen(7, formatMoney(item.amount));
    }
    // The first cell starts at the column edge and the last stops at it, with a gutter only on
    // their inner side; middle cells have a gutter on both sides. fittedText shrinks an overlong
    // cell rather than dropping it, and a missing cell prints empty.
    const auto cellRow = [&](const QStringList &cells, double top) {
        double x = X0;
        for (int i = 0; i < int(std::size(cols)); ++i) {
            const double w = cols[i].width;
            const double left = i == 0 ? x : x + gutter;
            const double cw = (i == 0 || i == int(std::size(cols)) - 1) ? w - gutter : w - 2 * gutter;
            c.fittedText(left, top, cw, cells.value(i), base, cols[i].align, Qt::black, m_style.factor);
            x += w;
        }
    };
    QStringList head;
    for (const Col &col : cols)
        head << t(col.title);
    cellRow(head, y);
    y += lineH(base);
    y += rule(c, y, true);
    const PageSlice page = pages().at(index);
    // Places the second line of each item exactly under the description cell's text.
    const double descX = X0 + cols[0].width + gutter;
    const double descW = cols[1].width - 2 * gutter;
    for (int i = 0; i < page.count; ++i) {
        const PrintItem &item = d.items.at(page.first + i);
        cellRow({QString::number(page.serialNumber(i)), item.name.toUpper(), item.batchNo.toUpper(),
                 formatExpiry(item.expiryDate), formatQuantity(item.qty), formatMoney(item.rate),
                 formatMoney(item.discountAmount), formatMoney(item.amount)},
                y);
        y += lineH(base);
        const QString unit = inBrackets(item.unit);
        // The HSN first: a long manufacturer's name may be cut, the tax code never.
        const QString sub =
            joinParts({labelled(t("HSN:"), item.hsnCode),
                       QStringList{item.mfg, unit}.join(QLatin1Char(' ')).trimmed().toUpper()});
        // The smaller font's factor is scaled by base / (base - 2), so its line box is about as
        // tall as a base line. That matches the lineH(base) advance that follows.
        c.text(descX, y, descW, sub, font(m_style.base - 2), Qt::AlignLeft, Qt::black,
               m_style.factor * m_style.base / (m_style.base - 2));
        y += lineH(base);
    }
    y += rule(c, y, true);

    // Earlier pages end at the table with a pointer onward. index counts from 0, so page index 0
    // says "CONTINUED ON PAGE 2".
    if (!isLast(index)) {
        y += line(c, y,
                  t("CONTINUED ON PAGE") + QLatin1Char(' ') + QString::number(index + 2) +
                      QStringLiteral("..."),
                  base, Qt::AlignHCenter);
        return y;
    }

    // Last page: counts, summary and words on the left; the totals on the right.
    const double rightW = Width * 0.42;
    const double rx = X0 + Width - rightW;
    const double lw = Width - rightW - mm(6);
    double ly = y;
    ly += c.text(X0, ly, lw,
                 t("ITEMS:") + QLatin1Char(' ') + QString::number(sum.totalItems) + QStringLiteral(" | ") +
                     t("QTY:") + QLatin1Char(' ') + formatQuantity(sum.totalQty),
                 base, Qt::AlignLeft, Qt::black, m_style.factor);
    // The GST summary is printed only when tax applies and the bill has rate rows.
    if (gstOn() && !d.taxInfo.gstSummary.isEmpty()) {
        ly += mm(1);
        ly += c.text(X0, ly, lw, t("GST SUMMARY"), base, Qt::AlignLeft, Qt::black, m_style.factor);
        for (const GstSummaryRow &r : d.taxInfo.gstSummary)
            ly += c.paragraph(X0, ly, lw, gstRowText(r), font(m_style.base - 2), Qt::AlignLeft, Qt::black,
                              m_style.factor);
    }
    if (!sum.amountInWords.isEmpty()) {
        ly += mm(1);
        ly += c.paragraph(X0, ly, lw, t("RUPEES:") + QLatin1Char(' ') + sum.amountInWords.toUpper(), base,
                          Qt::AlignLeft, Qt::black, m_style.factor);
    }

    double ry = y;
    // The value gets its own width plus 1 mm, capped at three quarters of the column. The label
    // takes what remains less 1 mm and shrinks to fit, so a long figure squeezes the label, never
    // itself.
    const auto row = [&](const QString &label, const QString &value, const QFont &f) {
        const double valueW = std::min(Canvas::textWidth(value, f) + mm(1), rightW * 0.75);
        c.fittedText(rx, ry, rightW - valueW - mm(1), label, f, Qt::AlignLeft, Qt::black, m_style.factor);
        c.text(X0 + Width - valueW, ry, valueW, value, f, Qt::AlignRight, Qt::black, m_style.factor);
        ry += lineH(f);
    };
    // The lines come in print order, with the sign written before the amount, such as "-" for a
    // discount.
    for (const SummaryLine &total : d.summaryLines(gstOn())) {
        if (total.kind != SummaryKind::GrandTotal) {
            row(summaryLabel(total.kind), total.sign + formatMoney(total.amount), base);
            continue;
        }
        // The grand total alone is ruled above and below and set in the larger font(16). Each rule
        // takes 1.6 mm.
        c.hline(rx, X0 + Width, ry + mm(0.8), rulePen(Qt::black, 1, Qt::DashLine));
        ry += mm(1.6);
        row(summaryLabel(total.kind), rupees(total.amount, true), font(16));
        c.hline(rx, X0 + Width, ry + mm(0.8), rulePen(Qt::black, 1, Qt::DashLine));
        ry += mm(1.6);
    }

    // Footer.
    y = std::max(ly, ry) + mm(2);
    if (d.settings.showFooter && !d.settings.footerText.isEmpty())
        y += line(c, y, d.settings.footerText.toUpper(), base, Qt::AlignHCenter);
    if (!bill.pharmacistName.isEmpty())
        y += line(c, y, t("PHARMACIST:") + QLatin1Char(' ') + bill.pharmacistName.toUpper(), base,
                  Qt::AlignHCenter);
    y += line(c, y, QStringLiteral("*** ") + t("COMPUTER GENERATED INVOICE") + QStringLiteral(" ***"), base,
              Qt::AlignHCenter);
    return y;
}

} // namespace

// The only way to build a DotLayout, which is otherwise hidden in this file's anonymous namespace.
std::unique_ptr<InvoiceLayout> createDotLayout(const PrintData &data, const InvoiceOptions &options) {
    return std::make_unique<DotLayout>(data, options);
}

} // namespace velmo::printing
