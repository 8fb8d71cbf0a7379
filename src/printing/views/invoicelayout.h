#pragma once

#include "printing/invoicepaging.h"
#include "printing/printdata.h"
#include "printing/printformat.h"
#include "printing/views/invoicecanvas.h"
#include "printing/views/pageddrawing.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

#include <memory>

class QPainter;

namespace velmo::printing {

// How an invoice is drawn, besides the print data itself.
struct InvoiceOptions {
    QString variant = DefaultVariant;
    // The business prints tax invoices. A bill whose own tax type is "NONE" (a non-GST invoice)
    // still prints as a bill of supply: a tax invoice title over a bill without tax would be wrong.
    bool gstEnabled = false;
    // Drawn in a preview (no print section id) or for printing.
    bool preview = false;
    // The decoded logo; a null image prints without a logo.
    QImage logo;
};

// One invoice format: cuts the items into pages and draws each page. Coordinates are layout units
// (hundredths of a millimetre, see units::) with the origin at the top left corner of the paper.
class InvoiceLayout : public PagedDrawing {
public:
    InvoiceLayout(PrintFormat format, const PrintData &data, const InvoiceOptions &options);

    PrintFormat format() const { return m_format; }
    const PrintData &data() const { return m_data; }
    const InvoiceOptions &options() const { return m_options; }
    const QList<PageSlice> &pages() const { return m_pages; }
    int pageCount() const override { return int(m_pages.size()); }
    // The thermal roll is one page as long as the bill.
    QPageLayout pageLayout() const override;
    void drawPage(QPainter *painter, int index) const override;
    // "Invoice INV-000417".
    QString documentTitle() const override;
    // Lowest point the page's content reaches, and the lowest point it may reach (inside the
    // page box): a layout whose content passes its limit has clipped or overlapping text.
    double contentBottom(int index) const;
    virtual double contentLimit() const = 0;

    // The print section this drawing is ("pos-a4-print-section"); empty in a preview.
    QString sectionId() const;
    // "TAX INVOICE", else "BILL OF SUPPLY" (A5: "BILL").
    QString title() const;
    // The caption of a printed total in this format's wording ("Gross Amount", "GROSS AMOUNT", …).
    QString summaryLabel(SummaryKind kind) const;
    // Whether tax lines print: the business prints tax invoices and this bill is not a non-GST one.
    bool gstOn() const;
    int variant() const { return m_variant; }
    QColor themeColor() const;

protected:
    // Draws (or with a measuring canvas only lays out) page `index`; returns the bottom y.
    virtual double paint(const Canvas &canvas, int index) const = 0;

    bool isLast(int index) const { return index == pageCount() - 1; }
    QString pageText(int index) const; // "2/3"
    // Amount texts: "₹1,234.00" (tight) or "₹ 1,234.00" (spaced), with a sign prefix when given.
    static QString rupees(double amount, bool spaced, const QString &sign = {});
    // The round-off with its own sign: "+" for rupees added, "-" for rupees taken off.
    static QString roundOffText(double amount, bool spaced);
    // A black-and-white copy of the logo for thermal and dot printers.
    QImage monoLogo() const;
    // The header info lines, each part only when it has a value, parts joined by " | ".
    static QString joinParts(const QStringList &parts);
    // "label value", or empty when there is no value.
    static QString labelled(const QString &label, const QString &value);
    // "(value)", or empty.
    static QString inBrackets(const QString &value);

    // A printed total's amount with its sign: "-₹5.55", "+ ₹ 0.05".
    static QString summaryValue(const SummaryLine &line, bool spaced);
    // One GST rate on one line: "GST 12%: Taxable 44.59 | CGST 6%: 2.68 | SGST 6%: 2.68", or with
    // "IGST 12%: 5.36" on an inter-state bill.
    QString gstRowText(const GstSummaryRow &row) const;
    // A tax of a GST summary cell: "6% 2.68" (the rate of that tax, then its amount).
    static QString taxCell(double rate, double amount);
    bool interState() const { return m_data.taxInfo.taxType == QLatin1String("IGST"); }
    // What a GST invoice says of the buyer besides the name and phone: the address, the GSTIN and
    // the place of supply, each when known.
    QStringList buyerDetails() const;

private:
    PrintFormat m_format;
    PrintData m_data;
    InvoiceOptions m_options;
    QList<PageSlice> m_pages;
    int m_variant;
};

std::unique_ptr<InvoiceLayout> createInvoiceLayout(PrintFormat format, const PrintData &data,
                                                   const InvoiceOptions &options);

// The layouts of each format (defined in their own files).
std::unique_ptr<InvoiceLayout> createThermalLayout(const PrintData &data, const InvoiceOptions &options);
std::unique_ptr<InvoiceLayout> createA4Layout(const PrintData &data, const InvoiceOptions &options);
std::unique_ptr<InvoiceLayout> createA5Layout(const PrintData &data, const InvoiceOptions &options);
std::unique_ptr<InvoiceLayout> createDotLayout(const PrintData &data, const InvoiceOptions &options);

} // namespace velmo::printing
