// The cut-sheet formats: A4 portrait and A5 landscape. Both draw each page as a framed box with
// the header, the party boxes and the items table; the last page adds the totals and the footer.

#include "core/i18n/languageservice.h"
#include "core/money.h"
#include "printing/printtext.h"
#include "printing/views/invoicelayout.h"

#include <algorithm>

namespace velmo::printing {

namespace {

using namespace units;
using core::t;

// Fixed colours: kGrid draws most rules, kHeadFill and kShade fill the plain table head and the
// alternate rows, kDarkHead the dark head of variant 5.
const QColor kInk(0x11, 0x18, 0x27);
const QColor kMuted(0x4b, 0x55, 0x63);
const QColor kGrid(0x9c, 0xa3, 0xaf);
const QColor kHeadFill(0xe5, 0xe7, 0xeb);
const QColor kShade(0xf3, 0xf4, 0xf6);
const QColor kDarkHead(0x1f, 0x29, 0x37);

enum class HeaderAlign { Center, Left, Right };

// Style switches settled once in the constructor from the format and the variant; the painting
// methods only read them.
struct SheetStyle {
    HeaderAlign header = HeaderAlign::Center;
    double base = 8.5;     // pt
    double small = 7.5;    // pt
    double name = 16;      // pt
    double padding = 5;    // mm inside the page box
    double frameWidth = 1; // px
    bool boxes = true;     // meta boxes and ruled table cells
    bool badge = true;     // the title in a badge (else plain text)
    bool badgeFilled = false;
    bool badgeSquare = false;
    bool headFilledTheme = false;
    bool headDark = false;
    bool altRows = false;
    bool sideBar = false;    // a bar of the theme colour on the left edge, the title set in it
    bool heavyRules = false; // rules in the theme colour, 2 px
};

// A table column: width starts as a minimum and makeColumns widens it; the description's 0 is
// replaced by the leftover width.
struct Column {
    QString title;
    double width; // layout units
    Qt::Alignment align;
};

// One layout for both cut-sheet formats, m_a5 and m_style choosing every difference; paint is the
// override that draws one page.
class SheetLayout final : public InvoiceLayout {
public:
    // A5 first shrinks the sizes and padding, then the variant adjusts them; variant 4 subtracts
    // from what the format set, so its base is 8 pt on A4 and 7 pt on A5. m_columns is built last
    // because makeColumns needs the final fonts, padding and side bar.
    SheetLayout(PrintFormat format, const PrintData &data, const InvoiceOptions &options)
        : InvoiceLayout(format, data, options)
        , m_a5(format == PrintFormat::A5) {
        SheetStyle &s = m_style;
        if (m_a5) {
            s.base = 7.5;
            s.small = 6.5;
            s.name = 12;
            s.padding = 2;
        }
        // Variants other than 2 to 5 keep the defaults: a centred header, boxes and an outlined
        // rounded badge.
        switch (variant()) {
        case 2:
            s.header = HeaderAlign::Left;
            s.frameWidth = 2.5;
            s.badgeFilled = true;
            s.headFilledTheme = true;
            break;
        // Variant 3 drops the boxes and ruled cells; A4 sets the title as plain text, A5 keeps the
        // badge.
        case 3:
            s.header = HeaderAlign::Left;
            s.boxes = false;
            s.badge = m_a5;
            break;
        case 4:
            s.base -= 0.5;
            s.small -= 0.5;
            s.name -= 2;
            s.padding = m_a5 ? 1.5 : 3.5;
            s.heavyRules = true;
            s.badgeSquare = true;
            s.frameWidth = 2;
            break;
        // Variant 5 has the side bar on A4 only; a side bar hides the badge, so badge = m_a5
        // matters only on A5, which gets a right-aligned header with its badge at the left.
        case 5:
            s.header = HeaderAlign::Right;
            s.headDark = true;
            s.altRows = true;
            s.sideBar = !m_a5;
            s.badge = m_a5;
            break;
        default:
            break;
        }
        m_columns = makeColumns();
    }

    QSizeF pageSize() const override { return m_a5 ? QSizeF(mm(210), mm(148)) : QSizeF(mm(210), mm(297)); }
    // Lowest y the content may reach, the box bottom less its padding: 292 − 5 = 287 mm on a
    // default A4. footer() ends its lines here too.
    double contentLimit() const override { return box().bottom() - mm(m_style.padding); }

protected:
    double paint(const Canvas &c, int index) const override;

private:
    // The framed page box: 200 × 287 mm (A4) or 200 × 138 mm (A5), 5 mm from the paper's edges.
    QRectF box() const {
        return m_a5 ? QRectF(mm(5), mm(5), mm(200), mm(138)) : QRectF(mm(5), mm(5), mm(200), mm(287));
    }
    // The 12 mm side bar pushes the content right: a default A4 runs from 5 + 5 = 10 mm to 205 − 5
    // = 200 mm, 190 mm wide, while variant 5 starts at 5 + 12 + 5 = 22 mm.
    double barWidth() const { return m_style.sideBar ? mm(12) : 0; }
    double left() const { return box().left() + barWidth() + mm(m_style.padding); }
    double right() const { return box().right() - mm(m_style.padding); }
    double width() const { return right() - left(); }

    QFont font(double sizePt, bool bold = false, bool italic = false) const {
        return invoiceFont(FaceKind::Sans, pt(sizePt), bold, italic);
    }
    QFont base(bool bold = false) const { return font(m_style.base, bold); }
    QFont small(bool bold = false) const { return font(m_style.small, bold); }
    // With heavyRules every grid rule becomes a 2 px theme-colour rule; heavy() is 2 px either
    // way, in the theme colour or kInk.
    QPen rule() const { return m_style.heavyRules ? rulePen(themeColor(), 2) : rulePen(kGrid, 0.75); }
    QPen heavy() const { return rulePen(m_style.heavyRules ? themeColor() : kInk, 2); }

    double header(const Canvas &c, double y) const;
    double party(const Canvas &c, double y, int index) const;
    double table(const Canvas &c, double y, int index) const;
    double totals(const Canvas &c, double y) const;
    double footer(const Canvas &c) const;
    QList<Column> makeColumns() const;
    QStringList rowCells(const PrintItem &item, int serial) const;
    static constexpr double CellPad = units::mm(0.8);

    bool m_a5;
    SheetStyle m_style;
    QList<Column> m_columns;
};

// Cell texts in makeColumns' order; index 1 is an empty placeholder because table() draws the
// description itself. The tax cell is added under exactly the condition that adds the TAX column,
// so the indexes stay aligned.
QStringList SheetLayout::rowCells(const PrintItem &item, int serial) const {
    QStringList cells;
    cells << QString::number(serial) << QString();
    cells << (item.hsnCode.isEmpty() ? QStringLiteral("-") : item.hsnCode);
    cells << item.batchNo << formatExpiry(item.expiryDate) << formatQuantity(item.qty)
          << formatMoney(item.rate) << formatMoney(item.discountAmount);
    if (!m_a5 && gstOn())
        cells << formatMoney(item.taxAmount);
    cells << formatMoney(item.amount);
    return cells;
}

QList<Column> SheetLayout::makeColumns() const {
    QList<Column> cols;
    const auto col = [&](const char *title, double w, Qt::Alignment a) { cols.append({t(title), w, a}); };
    if (m_a5) {
        col("#", px(18), Qt::AlignHCenter);
        col("ITEM DESCRIPTION", 0, Qt::AlignLeft);
        col("HSN", mm(10), Qt::AlignHCenter);
        col("BATCH", mm(16), Qt::AlignLeft);
        col("EXP", mm(10), Qt::AlignHCenter);
        col("QTY", px(28), Qt::AlignHCenter);
        col("RATE", px(42), Qt::AlignRight);
        col("DISC", px(36), Qt::AlignRight);
        col("AMOUNT", px(55), Qt::AlignRight);
    } else {
        col("S#", px(24), Qt::AlignHCenter);
        col("DESCRIPTION", 0, Qt::AlignLeft);
        col("HSN", mm(12), Qt::AlignHCenter);
        col("BATCH", mm(16), Qt::AlignLeft);
        col("EXP", mm(11), Qt::AlignHCenter);
        col("QTY", px(36), Qt::AlignHCenter);
        col("RATE", px(60), Qt::AlignRight);
        col("DISC", mm(13), Qt::AlignRight);
        if (gstOn())
            col("TAX", mm(13), Qt::AlignRight);
        col("AMOUNT", px(70), Qt::AlignRight);
    }
    // A column is at least as wide as its widest cell on the whole invoice, so a serial number, a
    // quantity or an amount is never cut short; the description takes what is left.
    const QFont head = small(true);
    const QFont body = base();
    const QFont bold = base(true);
    for (int ci = 0; ci < cols.size(); ++ci) {
        if (ci == 1)
            continue;
        // Starts from the title in the bold head font, then takes each item's cell in the font it
        // prints in, the last column bold.
        double needed = Canvas::textWidth(cols[ci].title, head);
        for (int i = 0; i < data().items.size(); ++i) {
            const QString cell = rowCells(data().items.at(i), i + 1).at(ci);
            needed = std::max(needed, Canvas::textWidth(cell, ci == cols.size() - 1 ? bold : body));
        }
        cols[ci].width = std::max(cols[ci].width, needed + 2 * CellPad + mm(0.3));
    }
    // The sum includes the description's 0, so width() − fixed is exactly what is left; the
    // description is floored at 25 mm even if the columns then sum past width(). Fixed columns of
    // 140 mm on a 190 mm A4 leave it 50 mm.
    double fixed = 0;
    for (const Column &column : cols)
        fixed += column.width;
    cols[1].width = std::max(mm(25), width() - fixed);
    return cols;
}

// Returns the y below the header rule plus a gap; the name and address lines sit between the logo
// and the title badge.
double SheetLayout::header(const Canvas &c, double y) const {
    const PrintData &d = data();
    const BrandInfo &brand = d.brandInfo;
    const double top = y;

    // Logo, then the text block beside it, then the title badge on the far side.
    QSizeF logoSize;
    // The logo counts only when the settings enable it and one is given; it is scaled to fit 110 ×
    // 40 px on A4 or 90 × 35 px on A5, keeping its aspect ratio. Without it logoSize stays empty
    // and the text starts at left().
    if (d.settings.showLogo && !options().logo.isNull())
        logoSize = QSizeF(options().logo.size())
                       .scaled(m_a5 ? px(90) : px(110), m_a5 ? px(35) : px(40), Qt::KeepAspectRatio);
    const QFont titleFont = font(m_a5 ? m_style.base + 2 : m_style.base + 3.5, true);
    const double badgePad = mm(m_a5 ? 2 : 3);
    // A side bar carries the title itself, so no badge is laid out and badgeW is 0.
    const bool badgeShown = !m_style.sideBar;
    const double badgeW = badgeShown ? Canvas::textWidth(title(), titleFont) + 2 * badgePad : 0;
    const double badgeH = Canvas::lineHeight(titleFont, m_a5 ? 1.5 : 1.7);

    double textLeft = left();
    double textRight = right();
    double logoX = left();
    // Right alignment mirrors the layout: the logo at the right edge, the badge's room at the
    // left.
    if (m_style.header == HeaderAlign::Right) {
        logoX = right() - logoSize.width();
        textRight = logoSize.isEmpty() ? right() : logoX - mm(3);
        textLeft = left() + badgeW + mm(3);
    } else {
        textLeft = logoSize.isEmpty() ? left() : left() + logoSize.width() + mm(3);
        textRight = right() - badgeW - mm(3);
    }
    // Centred text keeps the wider of the two insets on both sides: a logo reserving 40 mm at the
    // left and a badge 30 mm at the right leave 40 mm each side, so the text centres on the page.
    if (m_style.header == HeaderAlign::Center) {
        // Centred on the page, clear of the logo and the badge on either side.
        const double side = std::max(textLeft - left(), right() - textRight);
        textLeft = left() + side;
        textRight = right() - side;
    }
    const Qt::Alignment align = m_style.header == HeaderAlign::Center  ? Qt::AlignHCenter
                                : m_style.header == HeaderAlign::Right ? Qt::AlignRight
                                                                       : Qt::AlignLeft;
    const double textW = textRight - textLeft;

    double ty = y;
    // Variants 2 and 4 set the shop name in the theme colour.
    const QColor nameColor = m_style.headFilledTheme || m_style.heavyRules ? themeColor() : kInk;
    ty += c.paragraph(textLeft, ty, textW, brand.name, font(m_style.name, true), align, nameColor, 1.15);
    const QString line1 =
        joinParts({brand.address, labelled(t("Ph:"), brand.phone), labelled(t("GST:"), brand.gstin)});
    ty += c.paragraph(textLeft, ty, textW, line1, base(), align, kMuted, 1.25);
    // The licence and registration line only on A4.
    if (!m_a5) {
        const QString line2 = joinParts({labelled(t("DL:"), brand.dlNo), labelled(t("FSSAI:"), brand.fssai),
                                         labelled(t("Reg:"), brand.regNo)});
        ty += c.paragraph(textLeft, ty, textW, line2, base(), align, kMuted, 1.25);
    }

    if (!logoSize.isEmpty())
        c.image(QRectF(QPointF(logoX, y), logoSize), options().logo);

    if (badgeShown) {
        // The badge sits opposite the logo: at the left for a right-aligned header, else at the
        // right.
        const double bx = m_style.header == HeaderAlign::Right ? left() : right() - badgeW;
        const QRectF badge(bx, y, badgeW, badgeH);
        QColor textColor = themeColor();
        if (!m_style.badge) {
            // Classic: the title as plain bold text, no badge.
            c.text(badge.x(), badge.y(), badge.width(), title(), titleFont, Qt::AlignRight, kInk,
                   m_a5 ? 1.5 : 1.7);
        } else {
            if (m_style.badgeFilled) {
                c.fill(badge, themeColor());
                textColor = Qt::white;
            } else {
                c.frame(badge, rulePen(themeColor(), m_style.badgeSquare ? 2 : 1.25),
                        m_style.badgeSquare ? 0 : mm(1.5));
            }
            c.text(badge.x(), badge.y(), badge.width(), title(), titleFont, Qt::AlignHCenter, textColor,
                   m_a5 ? 1.5 : 1.7);
        }
    }

    // The header ends 1.5 mm below the lowest of the text, the logo and the badge, and the rule is
    // drawn there.
    const double bottom = std::max({ty, y + logoSize.height(), y + (badgeShown ? badgeH : 0)}) + mm(1.5);
    c.hline(left(), right(), bottom, m_style.heavyRules ? heavy() : rulePen(themeColor(), 1));
    Q_UNUSED(top)
    return bottom + mm(m_a5 ? 1.5 : 2.5);
}

// Three equal boxes across the content width, (width − 2 gaps) / 3, about (190 − 6) / 3 = 61.3 mm
// each on a default A4. Returns the y below the boxes plus a gap.
double SheetLayout::party(const Canvas &c, double y, int index) const {
    const BillInfo &bill = data().billInfo;
    // The page line is added only when the invoice runs to more than one page.
    const bool paged = pageCount() > 1;
    const double gap = mm(m_a5 ? 2 : 3);
    const double w = (width() - 2 * gap) / 3;
    const double pad = mm(m_a5 ? 1 : 1.5);
    const QFont caption = small(true);
    const QFont body = base();
    const QFont bodyBold = base(true);

    struct Block {
        QString caption;
        QList<QPair<QString, bool>> lines; // text, bold
    };
    QList<Block> blocks(3);
    const QString customer =
        bill.customerName.isEmpty() ? (m_a5 ? t("Cash") : t("Cash Customer")) : bill.customerName;
    blocks[0].caption = t("BILL TO:");
    blocks[0].lines.append({customer, true});
    if (m_a5) {
        // The half sheet keeps the buyer to three lines, to leave room for the items: the name,
        // the address with the phone, the GSTIN with the place of supply.
        const QString mob = labelled(t("Mob:"), bill.customerPhone);
        blocks[0].lines.append({joinParts({bill.customerAddress.trimmed(), mob}), false});
        blocks[0].lines.append({joinParts({labelled(t("GSTIN:"), bill.customerGSTIN.trimmed()),
                                           labelled(t("Place of Supply:"), bill.placeOfSupply)}),
                                false});
        // Drops trailing empty lines but keeps the name; an empty address line is then removed so
        // the GSTIN line moves up under the name.
        while (blocks[0].lines.size() > 1 && blocks[0].lines.last().first.isEmpty())
            blocks[0].lines.removeLast();
        if (blocks[0].lines.size() > 1 && blocks[0].lines.at(1).first.isEmpty())
            blocks[0].lines.removeAt(1);
    } else {
        for (const QString &detail : buyerDetails())
            blocks[0].lines.append({detail, false});
        if (!bill.customerPhone.isEmpty())
            blocks[0].lines.append({t("Mob:") + QLatin1Char(' ') + bill.customerPhone, false});
    }

    blocks[1].caption = t("PRESCRIBED BY:");
    if (bill.doctorName.isEmpty()) {
        blocks[1].lines.append({m_a5 ? t("Self") : t("Self / Not Specified"), false});
    } else if (m_a5) {
        blocks[1].lines.append({t("Dr.") + QLatin1Char(' ') + bill.doctorName, true});
        if (!bill.doctorRegNo.isEmpty())
            blocks[1].lines.append({t("Reg:") + QLatin1Char(' ') + bill.doctorRegNo, false});
    } else {
        blocks[1].lines.append({t("Dr.") + QLatin1Char(' ') + bill.doctorName, true});
        if (!bill.doctorSpecialization.isEmpty())
            blocks[1].lines.append({bill.doctorSpecialization, false});
        if (!bill.doctorRegNo.isEmpty())
            blocks[1].lines.append({t("Reg No:") + QLatin1Char(' ') + bill.doctorRegNo, false});
    }

    // Trimmed so a bill without a time leaves no trailing space.
    const QString when = QStringList{bill.date, bill.time}.join(QLatin1Char(' ')).trimmed();
    if (m_a5) {
        blocks[2].caption = t("DETAILS:");
        blocks[2].lines.append(
            {joinParts({t("NO:") + QLatin1Char(' ') + bill.billNo, t("DATE:") + QLatin1Char(' ') + when}),
             false});
        blocks[2].lines.append(
            {joinParts({labelled(t("STAFF:"), bill.cashierName),
                        paged ? QString(t("PAGE:") + QLatin1Char(' ') + pageText(index)) : QString()}),
             false});
    } else {
        blocks[2].caption = t("INVOICE DETAILS:");
        blocks[2].lines.append({t("No:") + QLatin1Char(' ') + bill.billNo, true});
        blocks[2].lines.append({t("Date:") + QLatin1Char(' ') + when, false});
        if (!bill.cashierName.isEmpty())
            blocks[2].lines.append({t("Staff:") + QLatin1Char(' ') + bill.cashierName, false});
        if (paged)
            blocks[2].lines.append({t("Page:") + QLatin1Char(' ') + pageText(index), false});
    }

    // Every box is as tall as the fullest one; A4 keeps room for four lines so the boxes do not
    // change height from one bill to the next.
    qsizetype most = m_a5 ? 2 : 3;
    for (const Block &b : blocks)
        most = std::max(most, b.lines.size());
    const double lineH = Canvas::lineHeight(body, 1.25);
    // Both paddings, the caption line and most body lines, so all three boxes line up.
    const double h = 2 * pad + Canvas::lineHeight(caption, 1.3) + double(most) * lineH;
    for (int i = 0; i < 3; ++i) {
        const double x = left() + i * (w + gap);
        if (m_style.boxes)
            c.frame(QRectF(x, y, w, h),
                    m_style.heavyRules ? rulePen(themeColor(), 1.25) : rulePen(kGrid, 0.75), mm(1));
        double ly = y + pad;
        const QColor captionColor = m_style.boxes ? themeColor() : kMuted;
        ly += c.text(x + pad, ly, w - 2 * pad, blocks[i].caption, caption, Qt::AlignLeft, captionColor, 1.3);
        for (const auto &[text, bold] : blocks[i].lines)
            ly += c.fittedText(x + pad, ly, w - 2 * pad, text, bold ? bodyBold : body, Qt::AlignLeft, kInk,
                               1.25);
    }
    // Without boxes, one rule under the whole row of blocks instead.
    if (!m_style.boxes)
        c.hline(left(), right(), y + h, rulePen(kGrid, 0.75));
    return y + h + mm(m_a5 ? 1.5 : 3);
}

// Draws the head, this page's slice of items from pages(), the column rules and frame, and on
// pages before the last the carry-over lines; returns the y below them.
double SheetLayout::table(const Canvas &c, double y, int index) const {
    const PrintData &d = data();
    const PageSlice page = pages().at(index);
    const QList<Column> &cols = m_columns;
    const double cellPad = CellPad;
    const QFont headFont = small(true);
    const QFont body = base();
    const QFont bold = base(true);
    const QFont sub = small();

    // Head.
    const double headH = Canvas::lineHeight(headFont, m_a5 ? 1.8 : 2.0);
    QColor headText = kInk;
    // Head fill by precedence: the theme fill of variant 2, then the dark head of variant 5, then
    // kHeadFill whenever boxes are on; otherwise no fill.
    if (m_style.headFilledTheme) {
        c.fill(QRectF(left(), y, width(), headH), themeColor());
        headText = Qt::white;
    } else if (m_style.headDark) {
        c.fill(QRectF(left(), y, width(), headH), kDarkHead);
        headText = Qt::white;
    } else if (m_style.boxes) {
        c.fill(QRectF(left(), y, width(), headH), kHeadFill);
    }
    double x = left();
    for (const Column &col : cols) {
        c.fittedText(x + cellPad, y, col.width - 2 * cellPad, col.title, headFont, col.align, headText,
                     m_a5 ? 1.8 : 2.0);
        x += col.width;
    }
    const double headTop = y;
    y += headH;
    if (m_style.heavyRules) {
        c.hline(left(), right(), headTop, heavy());
        c.hline(left(), right(), y, heavy());
    } else if (!m_style.boxes) {
        c.hline(left(), right(), y, rulePen(kInk, 1));
    }

    // Rows: A4 has the manufacturer and unit on a second line; A5 keeps each item to one line.
    const double rowH = m_a5 ? Canvas::lineHeight(body, 1.25) + mm(0.9)
                             : Canvas::lineHeight(bold, 1.25) + Canvas::lineHeight(sub, 1.2) + mm(1.2);
    for (int i = 0; i < page.count; ++i) {
        const PrintItem &item = d.items.at(page.first + i);
        // Shading counts from the page's first row, so every page starts unshaded.
        if (m_style.altRows && i % 2 == 1)
            c.fill(QRectF(left(), y, width(), rowH), kShade);
        const QString unit = inBrackets(item.unit);
        const QString mfgUnit = QStringList{item.mfg, unit}.join(QLatin1Char(' ')).trimmed();
        const QStringList cells = rowCells(item, page.serialNumber(i));

        x = left();
        // On A4, single-line cells are centred in the two-line row, their top offset by (rowH −
        // one body line) / 2.
        const double lineTop = m_a5 ? y + mm(0.45) : y + (rowH - Canvas::lineHeight(body, 1.25)) / 2;
        for (int ci = 0; ci < cols.size(); ++ci) {
            const Column &col = cols.at(ci);
            const double cx = x + cellPad;
            const double cw = col.width - 2 * cellPad;
            if (ci == 1) {
                if (m_a5) {
                    // A5 gives the name at most 65% of the cell, and the manufacturer and unit
                    // follow 1.5 mm after it on the same line, their factor scaled by base /
                    // small, the ratio of the two sizes.
                    const double nameW = std::min(Canvas::textWidth(item.name, bold), cw * 0.65);
                    c.text(cx, lineTop, nameW, item.name, bold, Qt::AlignLeft, kInk, 1.25);
                    if (!mfgUnit.isEmpty())
                        c.text(cx + nameW + mm(1.5), lineTop, cw - nameW - mm(1.5), mfgUnit, sub,
                               Qt::AlignLeft, kMuted, 1.25 * m_style.base / m_style.small);
                } else {
                    const double top = y + mm(0.6);
                    const double h = c.text(cx, top, cw, item.name, bold, Qt::AlignLeft, kInk, 1.25);
                    c.text(cx, top + h, cw, mfgUnit, sub, Qt::AlignLeft, kMuted, 1.2);
                }
            } else {
                // The last column, the amount, is set in bold.
                const bool strong = ci == cols.size() - 1;
                c.text(cx, lineTop, cw, cells.at(ci), strong ? bold : body, col.align, kInk, 1.25);
            }
            x += col.width;
        }
        y += rowH;
        c.hline(left(), right(), y, m_style.boxes ? rulePen(kGrid, 0.5) : rulePen(kGrid, 0.4));
    }
    // An empty slice still gets one blank row so the frame has a body.
    if (page.count == 0)
        y += rowH;

    // Column rules and the table frame.
    if (m_style.boxes) {
        const QPen grid = m_style.heavyRules ? rulePen(themeColor(), 0.75) : rulePen(kGrid, 0.75);
        x = left();
        // Rules only between columns, none after the last; the frame draws the outer edges.
        for (int ci = 0; ci < cols.size() - 1; ++ci) {
            x += cols.at(ci).width;
            c.vline(x, headTop, y, grid);
        }
        c.frame(QRectF(left(), headTop, width(), y - headTop),
                m_style.heavyRules ? heavy() : rulePen(kGrid, 1));
    } else if (m_style.heavyRules) {
        c.hline(left(), right(), y, heavy());
    }
    y += mm(m_a5 ? 1 : 2);

    // Pages before the last say where the table continues; index is zero-based, so page 0 says
    // Continued on Page 2. Only A4 also prints that page's subtotal.
    if (!isLast(index)) {
        const QFont f = base(true);
        if (!m_a5) {
            const PageSlice slice = pages().at(index);
            y += c.text(left(), y, width(),
                        t("Page Subtotal:") + QLatin1Char(' ') + rupees(pageSubtotal(d.items, slice), true),
                        f, Qt::AlignRight, kInk, 1.4);
        }
        y += c.text(left(), y, width(),
                    t("Continued on Page") + QLatin1Char(' ') + QString::number(index + 2) +
                        QStringLiteral("..."),
                    font(m_style.base, true, true), Qt::AlignHCenter, kMuted, 1.4);
    }
    return y;
}

// Two columns from the same y: counts, GST summary, amount in words and savings on the left, the
// summary lines in a fixed width on the right; returns the lower end of the two. On a default A4
// the left column is 190 − 72 − 6 = 112 mm wide.
double SheetLayout::totals(const Canvas &c, double y) const {
    const PrintData &d = data();
    const PrintSummary &sum = d.summary;
    const double gap = mm(m_a5 ? 4 : 6);
    const double rightW = mm(m_a5 ? 52 : 72);
    const double rx = right() - rightW;
    const double lx = left();
    const double lw = width() - rightW - gap;
    const QFont body = base();
    const QFont bold = base(true);
    const double f = 1.35;

    // Left column.
    double ly = y;
    const QString counts = t("ITEMS:") + QLatin1Char(' ') + QString::number(sum.totalItems) +
                           QStringLiteral(" | ") + (m_a5 ? t("QTY:") : t("TOTAL QTY:")) + QLatin1Char(' ') +
                           formatQuantity(sum.totalQty);
    ly += c.text(lx, ly, lw, counts, bold, Qt::AlignLeft, kInk, f);

    // The GST summary needs GST on and at least one row; A4 draws it as a table here, A5 as text
    // lines after the savings box.
    const bool summary = gstOn() && !d.taxInfo.gstSummary.isEmpty();
    if (summary && !m_a5) {
        ly += mm(1);
        ly += c.text(lx, ly, lw, t("GST TAX SUMMARY"), small(true), Qt::AlignLeft, themeColor(), 1.4);
        // GST%, the taxable amount, then each tax with its own rate and the rate's total tax.
        const bool inter = interState();
        const QStringList heads =
            inter ? QStringList{t("GST%"), t("Taxable Amount"), t("IGST"), t("Tax Amount")}
                  : QStringList{t("GST%"), t("Taxable Amount"), t("CGST"), t("SGST"), t("Tax Amount")};
        // Column shares of the left width; each list adds up to 1, so the edges end at lx + lw. xs
        // holds one edge more than there are columns, so xs[i + 1] is the right edge of column i.
        const QList<double> shares =
            inter ? QList<double>{0.12, 0.3, 0.3, 0.28} : QList<double>{0.1, 0.24, 0.22, 0.22, 0.22};
        QList<double> xs{lx};
        for (double share : shares)
            xs.append(xs.last() + lw * share);
        const double rowH = Canvas::lineHeight(small(), 1.5);
        const double top = ly;
        c.fill(QRectF(lx, ly, lw, rowH), m_style.headDark ? kDarkHead : kHeadFill);
        for (int i = 0; i < heads.size(); ++i)
            c.fittedText(xs[i] + mm(1), ly, xs[i + 1] - xs[i] - mm(2), heads.at(i), small(true),
                         i == 0 ? Qt::AlignLeft : Qt::AlignRight, m_style.headDark ? QColor(Qt::white) : kInk,
                         1.5);
        ly += rowH;
        for (const GstSummaryRow &r : d.taxInfo.gstSummary) {
            // Within a state the rate is halved between CGST and SGST: a 12% row passes 6 to each
            // cell.
            const QStringList cells =
                inter ? QStringList{formatQuantity(r.rate) + QLatin1Char('%'), formatMoney(r.taxableAmount),
                                    taxCell(r.rate, r.igstAmount), formatMoney(r.totalTax)}
                      : QStringList{formatQuantity(r.rate) + QLatin1Char('%'), formatMoney(r.taxableAmount),
                                    taxCell(r.rate / 2, r.cgstAmount), taxCell(r.rate / 2, r.sgstAmount),
                                    formatMoney(r.totalTax)};
            for (int i = 0; i < cells.size(); ++i)
                c.text(xs[i] + mm(1), ly, xs[i + 1] - xs[i] - mm(2), cells.at(i), small(),
                       i == 0 ? Qt::AlignLeft : Qt::AlignRight, kInk, 1.5);
            ly += rowH;
            c.hline(lx, lx + lw, ly, rulePen(kGrid, 0.5));
        }
        c.frame(QRectF(lx, top, lw, ly - top), rulePen(kGrid, 0.75));
        ly += mm(1);
    }

    if (!sum.amountInWords.isEmpty()) {
        ly += mm(m_a5 ? 0.5 : 1);
        if (m_a5) {
            ly += c.paragraph(lx, ly, lw, sum.amountInWords, font(m_style.base, false, true), Qt::AlignLeft,
                              kInk, 1.3);
        } else {
            ly += c.text(lx, ly, lw, t("AMOUNT IN WORDS:"), small(true), Qt::AlignLeft, kMuted, 1.4);
            ly += c.paragraph(lx, ly, lw, sum.amountInWords, font(m_style.base, true, true), Qt::AlignLeft,
                              kInk, 1.3);
        }
    }
    // The savings box only appears for a positive saving.
    if (sum.totalSavings > 0) {
        ly += mm(1);
        const QString text = QStringLiteral("*** ") + t("YOU SAVED") + QLatin1Char(' ') +
                             rupees(sum.totalSavings, true) + QLatin1Char(' ') + t("ON THIS BILL!") +
                             QStringLiteral(" ***");
        const double h = Canvas::lineHeight(bold, 1.7);
        c.fill(QRectF(lx, ly, lw, h), kShade);
        c.frame(QRectF(lx, ly, lw, h), rulePen(kGrid, 0.75, Qt::DashLine));
        c.text(lx, ly, lw, text, bold, Qt::AlignHCenter, kInk, 1.7);
        ly += h;
    }
    if (summary && m_a5) {
        ly += mm(0.5);
        for (const GstSummaryRow &r : d.taxInfo.gstSummary)
            ly += c.paragraph(lx, ly, lw, gstRowText(r), small(), Qt::AlignLeft, kInk, 1.3);
    }

    // Right column: the totals.
    double ry = y;
    // A label on the left, its amount on the right; the amount always whole, the label set smaller
    // when a translation runs long.
    const auto pair = [&](double top, const QString &label, const QString &value, const QFont &font,
                          double factor) {
        // The amount gets its own width plus 1 mm, capped at 75% of the column (54 of 72 mm on
        // A4); the label gets the rest less 1 mm.
        const double valueW = std::min(Canvas::textWidth(value, font) + mm(1), rightW * 0.75);
        c.fittedText(rx, top, rightW - valueW - mm(1), label, font, Qt::AlignLeft, kInk, factor);
        c.text(right() - valueW, top, valueW, value, font, Qt::AlignRight, kInk, factor);
        return Canvas::lineHeight(font, factor);
    };
    // A5 sets its totals a size smaller: the half sheet holds fourteen items and every total line.
    const auto row = [&](const QString &label, const QString &value) {
        ry += m_a5 ? pair(ry, label, value, small(), 1.25) : pair(ry, label, value, body, f);
    };
    // Every format prints the same arithmetic: gross, discounts, the amount after them, its
    // taxable value and tax, round-off, loyalty, grand total.
    const QFont grand = font(m_style.base + (m_a5 ? 2 : 3), true);
    for (const SummaryLine &total : d.summaryLines(gstOn())) {
        if (total.kind != SummaryKind::GrandTotal) {
            row(summaryLabel(total.kind), summaryValue(total, true));
            continue;
        }
        // The grand total sits between two heavy rules in a larger font, after a 0.8 mm gap.
        ry += mm(0.8);
        c.hline(rx, right(), ry, heavy());
        ry += pair(ry, summaryLabel(total.kind), summaryValue(total, true), grand, 1.6);
        c.hline(rx, right(), ry, heavy());
    }
    return std::max(ly, ry);
}

// Collects the footer lines, sums their heights plus 1.5 mm and draws them upward from
// contentLimit(), so the last line ends at the box's inner bottom. Returns that height, or 0 when
// there is nothing, as on an A5 without footer text.
double SheetLayout::footer(const Canvas &c) const {
    const PrintData &d = data();
    QList<QPair<QString, QFont>> lines;
    if (d.settings.showFooter && !d.settings.footerText.isEmpty())
        lines.append({d.settings.footerText, font(m_style.base, false, true)});
    if (!m_a5) {
        if (!d.billInfo.pharmacistName.isEmpty())
            lines.append(
                {t("Registered Pharmacist:") + QLatin1Char(' ') + d.billInfo.pharmacistName, base(true)});
        lines.append({t("This is a computer generated invoice."), small()});
    }
    if (lines.isEmpty())
        return 0;
    // The footer sits at the foot of the page box.
    double h = mm(1.5);
    for (const auto &line : lines)
        h += Canvas::lineHeight(line.second, 1.35);
    double y = contentLimit() - h;
    c.hline(left(), right(), y, rulePen(kGrid, 0.75));
    y += mm(1.5);
    for (const auto &[text, f] : lines)
        y += c.text(left(), y, width(), text, f, Qt::AlignHCenter, kMuted, 1.35);
    return h;
}

// Paints one page: side bar and frame, then the header, party boxes and this page's table, each
// starting where the one before ended; only the last page adds the totals and the footer.
double SheetLayout::paint(const Canvas &c, int index) const {
    const QRectF page = box();
    // The bar is filled before the frame, so the frame's edge lies over it.
    if (m_style.sideBar) {
        const QRectF bar(page.left(), page.top(), barWidth(), page.height());
        c.fill(bar, themeColor());
        QFont titleFont = font(16, true);
        titleFont.setLetterSpacing(QFont::AbsoluteSpacing, mm(1.2));
        c.verticalText(bar, title(), titleFont, Qt::white);
    }
    c.frame(page, rulePen(themeColor(), m_style.frameWidth));

    double y = page.top() + mm(m_style.padding);
    y = header(c, y);
    y = party(c, y, index);
    y = table(c, y, index);
    if (!isLast(index))
        return y;
    // Returns the totals' end plus the footer height; since the footer ends at contentLimit(), a
    // result past contentLimit() means the totals run into the footer.
    y = totals(c, y + mm(m_a5 ? 1 : 2));
    const double footerHeight = footer(c);
    // The footer is drawn at the foot of the box: the content must end above it.
    return footerHeight > 0 ? y + footerHeight : y;
}

} // namespace

// SheetLayout is file-local, so these factories are the only way to create one from outside this
// file; the two differ only in the PrintFormat passed.
std::unique_ptr<InvoiceLayout> createA4Layout(const PrintData &data, const InvoiceOptions &options) {
    return std::make_unique<SheetLayout>(PrintFormat::A4, data, options);
}

std::unique_ptr<InvoiceLayout> createA5Layout(const PrintData &data, const InvoiceOptions &options) {
    return std::make_unique<SheetLayout>(PrintFormat::A5, data, options);
}

} // namespace velmo::printing
