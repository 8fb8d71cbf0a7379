#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace velmo::printing {

// The business printed at the top of an invoice.
struct BrandInfo {
    QString name;
    QString address;
    QString phone;
    QString email;
    QString website;
    QString jurisdiction;
    QString logo; // a data: URL, an http(s) address, or empty
    QString gstin;
    QString fssai;
    QString dlNo;
    QString regNo;

    QJsonObject toJson() const;
};

// The bill header.
struct BillInfo {
    QString billNo;
    QString date;
    QString time;
    QString paymentMode = QStringLiteral("CASH");
    QString customerName;
    QString customerPhone;
    QString customerAddress;
    QString customerGSTIN;
    QString stateCode;
    QString doctorName;
    QString doctorSpecialization;
    QString doctorRegNo;
    QString cashierName;
    QString pharmacistName;
    // "State (code)" of the buyer, printed on every bill to a GST-registered buyer and every
    // inter-state bill; empty otherwise.
    QString placeOfSupply;
    // "DUPLICATE" on a reprint, "CANCELLED" on a reprint of a deactivated bill; empty on the
    // original. Drawn across the bill so a copy is never taken for the original.
    QString copyMark;

    QJsonObject toJson() const;
};

// One printed bill line; prices are per selected unit.
struct PrintItem {
    QString name;
    QString brandName;
    QString mfg;
    QString unit = QStringLiteral("Unit");
    double qty = 0;
    double rate = 0;
    double mrp = 0;
    double savings = 0;
    double amount = 0;
    double discount = 0; // percent
    double discountAmount = 0;
    double taxPercent = 0;
    double taxRate = 0;
    double taxableAmount = 0;
    double taxAmount = 0;
    double cgstAmount = 0;
    double sgstAmount = 0;
    double igstAmount = 0;
    QString hsnCode;
    QString batchNo;
    QString expiryDate;
    QString pack;

    QJsonObject toJson() const;
};

struct PrintSummary {
    int totalItems = 0;
    double totalQty = 0;
    double grossAmount = 0; // the lines at their rates, before any discount
    double mrpValue = 0;    // the lines at MRP
    double subtotal = 0;    // after every discount: the taxable amount plus the tax
    double productDiscount = 0;
    double billDiscount = 0;
    double totalDiscount = 0;
    double totalSavings = 0;
    double taxableAmount = 0;
    double totalTax = 0;
    double roundOff = 0;
    double loyaltyDiscount = 0; // loyalty points taken off the rounded bill
    double grandTotal = 0;      // what the customer pays
    QString amountInWords;

    QJsonObject toJson() const;
};

// One row of the GST summary: the items of one rate.
struct GstSummaryRow {
    double rate = 0;
    double taxableAmount = 0;
    double totalTax = 0;
    double cgstAmount = 0;
    double sgstAmount = 0;
    double igstAmount = 0;

    QJsonObject toJson() const;
};

struct TaxInfo {
    bool enabled = true;
    QString taxType = QStringLiteral("GST"); // "GST", "IGST" or "NONE"
    double totalTax = 0;
    double taxableAmount = 0;
    QList<GstSummaryRow> gstSummary;

    QJsonObject toJson() const;
};

struct PrintSettings {
    bool showLogo = true;
    bool showBarcodeQR = false;
    bool showFooter = true;
    QString footerText;
    bool showTermsConditions = false;
    bool showBankDetails = false;
    QString primaryColor;

    // Replaces the fields the object names; others stay.
    void apply(const QJsonObject &overrides);
    QJsonObject toJson() const;
};

// One line of the printed totals. The lines read as arithmetic: each amount with its sign, from
// the gross down to the grand total (see summaryLines).
enum class SummaryKind {
    MrpValue,        // the lines at MRP, when above the gross (what "You saved" is counted from)
    Gross,           // +
    ProductDiscount, // -
    BillDiscount,    // -
    AfterDiscount,   // = gross - discounts
    Taxable,         // of which taxable value ...
    Tax,             // ... plus tax = after discount
    RoundOff,        // + or -
    Loyalty,         // -
    GrandTotal,      // = after discount + round-off - loyalty
};

struct SummaryLine {
    SummaryKind kind;
    double amount; // as printed, never negative; `sign` says which way it goes
    QString sign;  // "", "-" or "+"
};

// Everything an invoice layout draws; the layouts read nothing else.
struct PrintData {
    BrandInfo brandInfo;
    BillInfo billInfo;
    QList<PrintItem> items;
    PrintSummary summary;
    TaxInfo taxInfo;
    PrintSettings settings;

    QJsonObject toJson() const;

    // The totals every format prints, in order: the gross, the discounts (when any), the amount
    // after discount, with tax on its taxable value and tax, the round-off (when any), the loyalty
    // deduction (when any) and the grand total. Gross - discounts = after discount = taxable +
    // tax; after discount + round-off - loyalty = grand total.
    QList<SummaryLine> summaryLines(bool withTax) const;
};

} // namespace velmo::printing
