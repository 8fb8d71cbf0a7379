/*
 * Implements the shared base of the invoice formats. The constructor cuts the bill's items into
 * page slices by the format's paging rule. drawPage wraps each subclass's paint() with render
 * hints, a white sheet and, for copies, a copy watermark. contentBottom runs the same paint()
 * through a Canvas with no painter, so measuring and drawing follow one code path. The other
 * helpers build texts the formats share: titles, total captions in each format's wording, rupee
 * amounts, GST rows and buyer lines. createInvoiceLayout picks the subclass for a format.
 */
#include "printing/views/invoicelayout.h"

#include "core/i18n/languageservice.h"
#include "printing/printtext.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velmo::printing {

// The paging is fixed here from the item count and the format's rule; m_pages is never recomputed
// afterwards, so the page count is settled once the layout exists.
InvoiceLayout::InvoiceLayout(PrintFormat format, const PrintData &data, const InvoiceOptions &options)
    : m_format(format)
    , m_data(data)
    , m_options(options)
    , m_pages(paginate(int(data.items.size()), pagingRule(format)))
    , m_variant(variantNumber(options.variant)) {}

// An index outside the pages draws nothing and leaves the painter untouched.
void InvoiceLayout::drawPage(QPainter *painter, int index) const {
    if (index < 0 || index >= pageCount())
        return;
    // save()/restore() bracket the render hints, font, pen and the watermark's translate and
    // rotate, so a caller's painter (such as the preview's scaled one) comes back as it was given.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // The sheet is painted white first, because the surface below may not be white (the preview's
    // backdrop is grey-blue).
    painter->fillRect(QRectF(QPointF(0, 0), pageSize()), Qt::white);
    paint(Canvas(painter), index);
    // The copy marks are drawn after paint(), so they sit over the page content.
    if (!m_data.billInfo.copyMark.isEmpty()) {
        // A copy is marked across every page, so it is never taken for the original.
        const QSizeF size = pageSize();
        const QString mark = core::t(m_data.billInfo.copyMark);
        // Also in plain words at the head of the page, in the margin above the content.
        const QFont small = invoiceFont(FaceKind::Sans, units::mm(2), true);
        painter->setFont(small);
        painter->setPen(Qt::black);
        // The plain mark sits in a band 0.4 mm below the top edge and 2.6 mm tall, ending 5 mm
        // short of the right edge.
        painter->drawText(QRectF(0, units::mm(0.4), size.width() - units::mm(5), units::mm(2.6)),
                          Qt::AlignRight | Qt::AlignVCenter, mark);
        // The watermark starts at a ninth of the paper's shorter side, e.g. 21000 / 9 ≈ 2333 units
        // (about 23 mm) on A4 portrait.
        QFont f = invoiceFont(FaceKind::Sans, std::min(size.width(), size.height()) / 9, true);
        // Its centre is the page's middle, but never lower than 0.9 × the width. On a roll 80 mm
        // wide and 400 mm long it lands at min(200, 72) = 72 mm rather than halfway down the roll.
        painter->translate(size.width() / 2, std::min(size.height() / 2, size.width() * 0.9));
        painter->rotate(-30);
        QFontMetricsF metrics(f);
        const double w = metrics.horizontalAdvance(mark);
        // A mark wider than 90% of the paper is scaled down in proportion. The max(1, …) keeps the
        // pixel size at least 1 after the int cast.
        if (w > size.width() * 0.9) {
            f.setPixelSize(std::max(1, int(f.pixelSize() * size.width() * 0.9 / w)));
            metrics = QFontMetricsF(f);
        }
        painter->setFont(f);
        painter->setPen(QColor(0, 0, 0, 70));
        // Half the advance moves the text left so it centres on the rotated origin, and half the
        // ascent lowers the baseline so it sits roughly mid-height; alpha 70 keeps it faint.
        painter->drawText(QPointF(-metrics.horizontalAdvance(mark) / 2, metrics.ascent() / 2), mark);
    }
    painter->restore();
}

// No margins: the layout's coordinates already start at the paper corner. A5 prints landscape,
// while Dot and Thermal keep the base class's page layout.
QPageLayout InvoiceLayout::pageLayout() const {
    const QMarginsF none(0, 0, 0, 0);
    switch (m_format) {
    case PrintFormat::A4:
        return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, none);
    case PrintFormat::A5:
        return QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, none);
    case PrintFormat::Dot:
    case PrintFormat::Thermal:
        break;
    }
    return PagedDrawing::pageLayout();
}

QString InvoiceLayout::documentTitle() const {
    return core::t("Invoice") + QLatin1Char(' ') + m_data.billInfo.billNo;
}

// With a null painter nothing is drawn, so this only returns the bottom y that paint() computes
// for the page.
double InvoiceLayout::contentBottom(int index) const {
    return paint(Canvas(nullptr), index);
}

QString InvoiceLayout::sectionId() const {
    // A preview gets an empty id, so only real print jobs carry the format's section id.
    return m_options.preview ? QString() : printSectionId(m_format);
}

bool InvoiceLayout::gstOn() const {
    // Both conditions are needed: the business setting and a bill whose own tax type is not
    // "NONE".
    return m_options.gstEnabled && m_data.taxInfo.taxType != QLatin1String("NONE");
}

QString InvoiceLayout::title() const {
    if (gstOn())
        return core::t("TAX INVOICE");
    return m_format == PrintFormat::A5 ? core::t("BILL") : core::t("BILL OF SUPPLY");
}

QColor InvoiceLayout::themeColor() const {
    // An empty or unparsable colour setting falls back to black.
    const QColor c(m_data.settings.primaryColor);
    return c.isValid() ? c : QColor(Qt::black);
}

QString InvoiceLayout::pageText(int index) const {
    return QString::number(index + 1) + QLatin1Char('/') + QString::number(pageCount());
}

// The sign, when given, comes before the rupee sign. For example, (5.55, false, "-") gives
// "-₹5.55", and (0.05, true, "+") gives "+ ₹ 0.05", with the gap placed after each piece.
QString InvoiceLayout::rupees(double amount, bool spaced, const QString &sign) {
    const QString rupee = QStringLiteral("\u20B9");
    const QString value = formatMoney(amount);
    const QString gap = spaced ? QStringLiteral(" ") : QString();
    if (sign.isEmpty())
        return QString(rupee + gap + value);
    return QString(sign + gap + rupee + gap + value);
}

QString InvoiceLayout::roundOffText(double amount, bool spaced) {
    // The magnitude is printed with a sign chosen from the amount; zero counts as not negative and
    // prints with "+".
    return rupees(std::fabs(amount), spaced, amount < 0 ? QStringLiteral("-") : QStringLiteral("+"));
}

QImage InvoiceLayout::monoLogo() const {
    if (m_options.logo.isNull())
        return {};
    // Converting to ARGB32 keeps the alpha channel, so drawing onto a white RGB32 sheet blends
    // transparent pixels into white before the grayscale conversion.
    QImage gray = m_options.logo.convertToFormat(QImage::Format_ARGB32);
    // Transparent parts become paper white before the colour goes.
    QImage flat(gray.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter p(&flat);
    p.drawImage(0, 0, gray);
    p.end();
    return flat.convertToFormat(QImage::Format_Grayscale8);
}

QString InvoiceLayout::joinParts(const QStringList &parts) {
    QStringList present;
    for (const QString &part : parts) {
        // Whitespace-only parts are dropped, but kept parts are joined untrimmed; e.g. {"A", " ",
        // "B"} gives "A | B".
        if (!part.trimmed().isEmpty())
            present.append(part);
    }
    return present.join(QStringLiteral(" | "));
}

QString InvoiceLayout::labelled(const QString &label, const QString &value) {
    // A value that is only whitespace counts as missing, whereas inBrackets below tests emptiness
    // only.
    return value.trimmed().isEmpty() ? QString() : QString(label + QLatin1Char(' ') + value);
}

QString InvoiceLayout::inBrackets(const QString &value) {
    return value.isEmpty() ? QString() : QString(QLatin1Char('(') + value + QLatin1Char(')'));
}

QString InvoiceLayout::summaryLabel(SummaryKind kind) const {
    using core::t;
    // Thermal captions are in title case, the page formats in capitals, and a few captions also
    // differ between A4, A5 and Dot.
    const bool thermal = m_format == PrintFormat::Thermal;
    switch (kind) {
    case SummaryKind::MrpValue:
        return thermal ? t("MRP Value") : t("MRP VALUE");
    case SummaryKind::Gross:
        if (thermal)
            return t("Gross Amount");
        return m_format == PrintFormat::A5 ? t("GROSS") : t("GROSS AMOUNT");
    case SummaryKind::ProductDiscount:
        if (thermal)
            return t("Product Discount");
        return m_format == PrintFormat::A4 ? t("TOTAL PRODUCT DISCOUNT") : t("PRODUCT DISCOUNT");
    case SummaryKind::BillDiscount:
        return thermal ? t("Bill Discount") : t("BILL DISCOUNT");
    case SummaryKind::AfterDiscount:
        return thermal ? t("Amount after Discount") : t("AMOUNT AFTER DISCOUNT");
    case SummaryKind::Taxable:
        if (thermal)
            return t("Taxable Amount");
        return m_format == PrintFormat::Dot ? t("TAXABLE") : t("TAXABLE AMOUNT");
    case SummaryKind::Tax:
        return thermal ? t("Total Tax") : t("TOTAL TAX");
    case SummaryKind::RoundOff:
        return thermal ? t("Round Off") : t("ROUND OFF");
    case SummaryKind::Loyalty:
        return thermal ? t("Loyalty Discount") : t("LOYALTY DISCOUNT");
    case SummaryKind::GrandTotal:
        return m_format == PrintFormat::Dot ? t("NET AMOUNT") : t("GRAND TOTAL");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

QString InvoiceLayout::summaryValue(const SummaryLine &line, bool spaced) {
    return rupees(line.amount, spaced, line.sign);
}

QString InvoiceLayout::taxCell(double rate, double amount) {
    return formatQuantity(rate) + QStringLiteral("% ") + formatMoney(amount);
}

QString InvoiceLayout::gstRowText(const GstSummaryRow &row) const {
    using core::t;
    QStringList parts{t("GST") + QLatin1Char(' ') + formatQuantity(row.rate) + QStringLiteral("%: ") +
                      t("Taxable") + QLatin1Char(' ') + formatMoney(row.taxableAmount)};
    // An inter-state bill shows a single IGST part at the full rate. Otherwise the rate is split
    // in half between CGST and SGST, so a 12% row prints "CGST 6%" and "SGST 6%".
    if (interState()) {
        parts << t("IGST") + QLatin1Char(' ') + formatQuantity(row.rate) + QStringLiteral("%: ") +
                     formatMoney(row.igstAmount);
    } else {
        const QString half = formatQuantity(row.rate / 2) + QStringLiteral("%: ");
        parts << t("CGST") + QLatin1Char(' ') + half + formatMoney(row.cgstAmount)
              << t("SGST") + QLatin1Char(' ') + half + formatMoney(row.sgstAmount);
    }
    return parts.join(QStringLiteral(" | "));
}

QStringList InvoiceLayout::buyerDetails() const {
    using core::t;
    const BillInfo &bill = m_data.billInfo;
    QStringList lines;
    // The address and GSTIN are tested and printed trimmed; the place of supply is tested and
    // printed as stored.
    if (!bill.customerAddress.trimmed().isEmpty())
        lines << bill.customerAddress.trimmed();
    if (!bill.customerGSTIN.trimmed().isEmpty())
        lines << t("GSTIN:") + QLatin1Char(' ') + bill.customerGSTIN.trimmed();
    if (!bill.placeOfSupply.isEmpty())
        lines << t("Place of Supply:") + QLatin1Char(' ') + bill.placeOfSupply;
    return lines;
}

std::unique_ptr<InvoiceLayout> createInvoiceLayout(PrintFormat format, const PrintData &data,
                                                   const InvoiceOptions &options) {
    // An unrecognised format value falls through to the thermal layout after the switch.
    switch (format) {
    case PrintFormat::Thermal:
        return createThermalLayout(data, options);
    case PrintFormat::A4:
        return createA4Layout(data, options);
    case PrintFormat::A5:
        return createA5Layout(data, options);
    case PrintFormat::Dot:
        return createDotLayout(data, options);
    }
    return createThermalLayout(data, options);
}

} // namespace velmo::printing
