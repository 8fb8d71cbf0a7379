// The 80 mm roll: one page as long as the bill, monospace, black only.

#include "core/i18n/languageservice.h"
#include "core/money.h"
#include "printing/printtext.h"
#include "printing/views/invoicelayout.h"

#include <algorithm>

namespace velmo::printing {

namespace {

using namespace units;
using core::t;

// Style values that differ between variants. Sizes are in pixels and pass through px() when fonts
// are made; the defaults are the style of any variant without its own case. Every constructor
// branch sets `rule`.
struct ThermalStyle {
    Qt::Alignment header = Qt::AlignHCenter;
    double base = 10;       // px
    double small = 8;       // px
    double name = 13;       // px
    double grandValue = 16; // px
    // Line spacing factor for every line and row this layout draws.
    double lineFactor = 1.2;
    double gap = 1.2; // mm between blocks
    QPen rule;        // the rules around the title and the totals
    // Boxed: the title is framed and centred. Spaced: the title gets letter spacing and goes left.
    // nameSpaced adds spacing and an underline to the shop name. logoRight puts the logo on the
    // right edge unless the header is left-aligned.
    bool titleBoxed = false;
    bool titleSpaced = false;
    bool nameSpaced = false;
    bool logoRight = false;
};

// Measures itself by painting: the constructor runs paint once and keeps the final y as the roll
// length, so the single page is exactly as long as the bill.
class ThermalLayout final : public InvoiceLayout {
public:
    ThermalLayout(const PrintData &data, const InvoiceOptions &options)
        : InvoiceLayout(PrintFormat::Thermal, data, options) {
        switch (variant()) {
        case 2:
            m_style.header = Qt::AlignLeft;
            m_style.name = 15;
            m_style.titleSpaced = true;
            m_style.rule = rulePen(Qt::black, 2, Qt::DashLine);
            break;
        case 3:
            m_style.header = Qt::AlignRight;
            m_style.logoRight = true;
            m_style.rule = rulePen(Qt::black, 1);
            break;
        case 4:
            m_style.base = 9;
            m_style.small = 7;
            m_style.name = 12;
            m_style.grandValue = 14;
            m_style.lineFactor = 1.1;
            m_style.gap = 0.7;
            // The title frame takes its colour from this pen, so variant 4's boxed title is drawn
            // in the theme colour.
            m_style.rule = rulePen(themeColor(), 2);
            m_style.titleBoxed = true;
            break;
        case 5:
            m_style.nameSpaced = true;
            m_style.titleBoxed = true;
            m_style.grandValue = 19;
            m_style.rule = rulePen(Qt::black, 1, Qt::DashLine);
            break;
        default:
            m_style.rule = rulePen(Qt::black, 1, Qt::DashLine);
            break;
        }
        // Must come after m_style is set, since every size feeds the measured height; the bottom
        // Padding is added to the y that paint returns.
        m_height = paint(Canvas(nullptr), 0) + Padding;
    }

    QSizeF pageSize() const override { return {mm(80), m_height}; }
    // Content ends where the bottom padding starts.
    double contentLimit() const override { return m_height - Padding; }

protected:
    double paint(const Canvas &c, int index) const override;

private:
    static constexpr double Padding = mm(3);
    // 4 mm + 72 mm ends at 76 mm, leaving 4 mm on each side.
    static constexpr double X0 = mm(4); // 72 mm of content centred on 80 mm
    static constexpr double Width = mm(72);

    QFont font(double sizePx, bool bold = false, bool italic = false) const {
        return invoiceFont(FaceKind::Mono, px(sizePx), bold, italic);
    }
    double line(const Canvas &c, double y, const QString &text, const QFont &f, Qt::Alignment a) const {
        // Returns the height drawn so callers can advance y by it.
        return c.paragraph(X0, y, Width, text, f, a, Qt::black, m_style.lineFactor);
    }
    // A label on the left and its value on the right of one row.
    double row(const Canvas &c, double y, const QString &label, const QString &value, const QFont &labelFont,
               const QFont &valueFont) const {
        // The value keeps its measured width plus 1 mm, capped at 70% of the width (about 50.4
        // mm); the label is fitted into what is left minus a 1 mm gap. The row height is the
        // taller of the two fonts' lines, and each text gets a factor that yields that height, so
        // both share one baseline band.
        const double valueWidth = std::min(Canvas::textWidth(value, valueFont) + mm(1), Width * 0.7);
        const double h = std::max(Canvas::lineHeight(labelFont, m_style.lineFactor),
                                  Canvas::lineHeight(valueFont, m_style.lineFactor));
        c.fittedText(X0, y, Width - valueWidth - mm(1), label, labelFont, Qt::AlignLeft, Qt::black,
                     h / labelFont.pixelSize());
        c.text(X0 + Width - valueWidth, y, valueWidth, value, valueFont, Qt::AlignRight, Qt::black,
               h / valueFont.pixelSize());
        return h;
    }
    // Draws the dashed rule in the middle of a 1.2 mm band and returns the band height; ruled
    // below does the same with the style's pen in 1.4 mm.
    double dashed(const Canvas &c, double y) const {
        c.hline(X0, X0 + Width, y + mm(0.6), rulePen(Qt::black, 1, Qt::DashLine));
        return mm(1.2);
    }
    double ruled(const Canvas &c, double y) const {
        c.hline(X0, X0 + Width, y + mm(0.7), m_style.rule);
        return mm(1.4);
    }

    ThermalStyle m_style;
    double m_height = 0;
};

// The page index is ignored because the roll is always one page; y grows by each block's height
// and the final y is returned.
double ThermalLayout::paint(const Canvas &c, int) const {
    const PrintData &d = data();
    const BrandInfo &brand = d.brandInfo;
    const BillInfo &bill = d.billInfo;
    const PrintSummary &sum = d.summary;
    const Qt::Alignment align = m_style.header;
    const QFont base = font(m_style.base);
    const QFont bold = font(m_style.base, true);
    const QFont small = font(m_style.small);
    double y = Padding;

    // Header.
    const QImage logo = monoLogo();
    // The logo is drawn only when enabled and a monochrome logo exists, scaled to fit a 35 px
    // square with its aspect kept.
    if (d.settings.showLogo && !logo.isNull()) {
        const QSizeF box = QSizeF(logo.size()).scaled(px(35), px(35), Qt::KeepAspectRatio);
        // Centred by default; a left header puts it at the left edge, otherwise logoRight puts it
        // at the right.
        double x = X0 + (Width - box.width()) / 2;
        if (align == Qt::AlignLeft)
            x = X0;
        else if (m_style.logoRight)
            x = X0 + Width - box.width();
        c.image(QRectF(QPointF(x, y), box), logo);
        y += box.height() + mm(1);
    }
    QFont nameFont = font(m_style.name, true);
    if (m_style.nameSpaced) {
        nameFont.setLetterSpacing(QFont::AbsoluteSpacing, px(1.5));
        nameFont.setUnderline(true);
    }
    y += line(c, y, brand.name.toUpper(), nameFont, align);
    y += line(c, y, brand.address, font(8), align);
    const QFont info = font(8);
    y += line(c, y, joinParts({labelled(t("Ph:"), brand.phone), brand.email}), info, align);
    y += line(c, y, joinParts({labelled(t("GST:"), brand.gstin), labelled(t("DL:"), brand.dlNo)}), info,
              align);
    y += line(c, y, joinParts({labelled(t("FSSAI:"), brand.fssai), labelled(t("REG:"), brand.regNo)}), info,
              align);

    // Title between rules.
    y += ruled(c, y);
    // One pixel larger than the base font.
    QFont titleFont = font(m_style.base + 1, true);
    Qt::Alignment titleAlign = Qt::AlignHCenter;
    if (m_style.titleSpaced) {
        titleFont.setLetterSpacing(QFont::AbsoluteSpacing, px(2));
        titleAlign = Qt::AlignLeft;
    }
    if (m_style.titleBoxed) {
        // Frame width is the title width plus 4 mm, its height 1.5 lines, centred and 0.5 mm below
        // y; y then moves past the frame plus 1 mm.
        const double w = Canvas::textWidth(title(), titleFont) + mm(4);
        const double h = Canvas::lineHeight(titleFont, 1.5);
        const QRectF box(X0 + (Width - w) / 2, y + mm(0.5), w, h);
        c.frame(box, rulePen(m_style.rule.color(), 1.5));
        c.text(box.x(), box.y(), box.width(), title(), titleFont, Qt::AlignHCenter, Qt::black, 1.5);
        y += h + mm(1);
    } else {
        y += line(c, y, title(), titleFont, titleAlign);
    }
    y += ruled(c, y);

    // Meta grid: two columns.
    const double half = Width / 2;
    // Left cell and right cell each take half the width. The row height always comes from the base
    // font, even when the left text is bold.
    const auto pair = [&](const QString &left, const QString &right, const QFont &leftFont) {
        const double h = Canvas::lineHeight(base, m_style.lineFactor);
        c.text(X0, y, half, left, leftFont, Qt::AlignLeft, Qt::black, m_style.lineFactor);
        c.text(X0 + half, y, half, right, base, Qt::AlignRight, Qt::black, m_style.lineFactor);
        y += h;
    };
    // Date and time are joined with a space and trimmed, so a missing time leaves no trailing
    // space.
    pair(t("Inv No:") + QLatin1Char(' ') + bill.billNo,
         t("Date:") + QLatin1Char(' ') + QStringList{bill.date, bill.time}.join(QLatin1Char(' ')).trimmed(),
         bold);
    // An empty payment mode prints as CASH.
    pair(t("Payment:") + QLatin1Char(' ') +
             (bill.paymentMode.isEmpty() ? QStringLiteral("CASH") : bill.paymentMode),
         labelled(t("Staff:"), bill.cashierName), base);
    y += dashed(c, y);

    // Party block.
    const QString customer = bill.customerName.isEmpty() ? t("Cash") : bill.customerName;
    y +=
        line(c, y,
             joinParts({t("BILL TO:") + QLatin1Char(' ') + customer, labelled(t("Ph:"), bill.customerPhone)}),
             base, Qt::AlignLeft);
    for (const QString &detail : buyerDetails())
        y += line(c, y, detail, base, Qt::AlignLeft);
    // With no customer name the bill is to Cash, and with no doctor it reads Self.
    const QString doctor =
        bill.doctorName.isEmpty() ? t("Self") : QString(t("Dr.") + QLatin1Char(' ') + bill.doctorName);
    y += line(c, y,
              joinParts({t("DOCTOR:") + QLatin1Char(' ') + doctor, labelled(t("Reg:"), bill.doctorRegNo)}),
              base, Qt::AlignLeft);
    y += dashed(c, y);

    // Items: the name, a line of details, then quantity, rate and amount under the head.
    // Each number column is as wide as its widest figure on the bill, so none is ever cut short.
    double amtW = std::max(mm(17), Canvas::textWidth(t("Amt"), bold) + mm(1));
    double rateW = std::max(mm(15), Canvas::textWidth(t("Rate"), bold) + mm(1));
    double qtyW = std::max(mm(10), Canvas::textWidth(t("Qty"), bold) + mm(1));
    for (const PrintItem &item : d.items) {
        amtW = std::max(amtW, Canvas::textWidth(formatMoney(item.amount), base) + mm(1.5));
        rateW = std::max(rateW, Canvas::textWidth(formatMoney(item.rate), base) + mm(1.5));
        qtyW = std::max(qtyW, Canvas::textWidth(formatQuantity(item.qty), bold) + mm(1.5));
    }
    // Columns are placed right to left from the right edge; Product gets everything left of Qty.
    const double amtX = X0 + Width - amtW, rateX = amtX - rateW, qtyX = rateX - qtyW;
    const double headH = Canvas::lineHeight(bold, m_style.lineFactor);
    c.text(X0, y, qtyX - X0, t("Product"), bold, Qt::AlignLeft, Qt::black, m_style.lineFactor);
    c.text(qtyX, y, qtyW, t("Qty"), bold, Qt::AlignRight, Qt::black, m_style.lineFactor);
    c.text(rateX, y, rateW, t("Rate"), bold, Qt::AlignRight, Qt::black, m_style.lineFactor);
    c.text(amtX, y, amtW, t("Amt"), bold, Qt::AlignRight, Qt::black, m_style.lineFactor);
    y += headH;
    y += dashed(c, y);
    for (const PrintItem &item : d.items) {
        // Each item takes a bold name line across the full width, a small details line, then a
        // line of figures under the column heads.
        y += line(c, y, item.name, bold, Qt::AlignLeft);
        const QString unit = inBrackets(item.unit);
        const QString details = joinParts(
            {QStringList{item.mfg, unit}.join(QLatin1Char(' ')).trimmed(),
             t("B:") + (item.batchNo.isEmpty() ? QStringLiteral("-") : item.batchNo),
             t("E:") + (item.expiryDate.isEmpty() ? QStringLiteral("-") : formatExpiry(item.expiryDate)),
             labelled(t("HSN:"), item.hsnCode)});
        y += line(c, y, details, small, Qt::AlignLeft);
        c.text(qtyX, y, qtyW, formatQuantity(item.qty), bold, Qt::AlignRight, Qt::black, m_style.lineFactor);
        c.text(rateX, y, rateW, formatMoney(item.rate), base, Qt::AlignRight, Qt::black, m_style.lineFactor);
        c.text(amtX, y, amtW, formatMoney(item.amount), base, Qt::AlignRight, Qt::black, m_style.lineFactor);
        // The figure line's height comes from the base font, even though the quantity is bold.
        y += Canvas::lineHeight(base, m_style.lineFactor);
        // Tax shows only with GST on and a positive amount; discount only when positive; both
        // share one right-aligned small line.
        const bool showTax = gstOn() && item.taxAmount > 0;
        if (item.discountAmount > 0 || showTax) {
            QStringList parts;
            if (item.discountAmount > 0)
                parts << t("Disc: -") + formatMoney(item.discountAmount) + QStringLiteral(" (") +
                             formatQuantity(item.discount) + QStringLiteral("%)");
            if (showTax)
                parts << t("Tax:") + QLatin1Char(' ') + formatMoney(item.taxAmount) + QStringLiteral(" (") +
                             formatQuantity(item.taxPercent) + QStringLiteral("%)");
            y += line(c, y, parts.join(QStringLiteral("  ")), small, Qt::AlignRight);
        }
        // Gap between items.
        y += mm(0.8);
    }
    y += dashed(c, y);

    // Counts, then totals.
    y += line(c, y,
              t("Items:") + QLatin1Char(' ') + QString::number(sum.totalItems) + QStringLiteral(" | ") +
                  t("Qty:") + QLatin1Char(' ') + formatQuantity(sum.totalQty),
              base, Qt::AlignHCenter);
    y += dashed(c, y);
    // The grand total sits between two style rules in larger bold fonts; every other total is a
    // plain base-font row.
    for (const SummaryLine &total : d.summaryLines(gstOn())) {
        if (total.kind == SummaryKind::GrandTotal) {
            y += ruled(c, y);
            y += row(c, y, summaryLabel(total.kind), summaryValue(total, false), font(13, true),
                     font(m_style.grandValue, true));
            y += ruled(c, y);
        } else {
            y += row(c, y, summaryLabel(total.kind), summaryValue(total, false), base, base);
        }
    }

    // The amount in words is followed by an extra 0.8 mm.
    if (!sum.amountInWords.isEmpty())
        y += line(c, y, sum.amountInWords, font(m_style.small + 1, false, true), Qt::AlignHCenter) + mm(0.8);
    // The savings banner prints only for positive savings, boxed by dashed rules.
    if (sum.totalSavings > 0) {
        y += dashed(c, y);
        y += line(c, y,
                  QStringLiteral("*** ") + t("YOU SAVED") + QLatin1Char(' ') +
                      rupees(sum.totalSavings, false) + QLatin1Char(' ') + t("ON THIS BILL!") +
                      QStringLiteral(" ***"),
                  bold, Qt::AlignHCenter);
        y += dashed(c, y);
    }

    // The GST summary needs GST on and at least one row.
    if (gstOn() && !d.taxInfo.gstSummary.isEmpty()) {
        y += mm(0.8);
        y += line(c, y, t("GST SUMMARY"), bold, Qt::AlignHCenter);
        for (const GstSummaryRow &r : d.taxInfo.gstSummary)
            y += line(c, y, gstRowText(r), font(m_style.small + 1), Qt::AlignLeft);
        y += dashed(c, y);
    }

    // Footer.
    y += mm(0.8);
    y += line(c, y, t("This is a computer generated bill."), font(7, false, true), Qt::AlignHCenter);
    if (d.settings.showFooter && !d.settings.footerText.isEmpty())
        y += line(c, y, d.settings.footerText, font(m_style.small + 1, false, true), Qt::AlignHCenter);
    if (!bill.pharmacistName.isEmpty())
        y += line(c, y, t("Pharmacist:") + QLatin1Char(' ') + bill.pharmacistName, small, Qt::AlignHCenter);
    y += line(c, y, QStringLiteral("*** ") + t("THANK YOU") + QStringLiteral(" ***"), bold, Qt::AlignHCenter);
    // The content bottom; the constructor adds the padding below it.
    return y;
}

} // namespace

// Hands the caller ownership of a layout already measured for this bill.
std::unique_ptr<InvoiceLayout> createThermalLayout(const PrintData &data, const InvoiceOptions &options) {
    return std::make_unique<ThermalLayout>(data, options);
}

} // namespace velmo::printing
