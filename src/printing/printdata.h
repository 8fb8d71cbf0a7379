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
    QString hsnCode;
    QString batchNo;
    QString expiryDate;
    QString pack;

    QJsonObject toJson() const;
};

struct PrintSummary {
    int totalItems = 0;
    double totalQty = 0;
    double subtotal = 0;
    double productDiscount = 0;
    double billDiscount = 0;
    double totalDiscount = 0;
    double totalSavings = 0;
    double taxableAmount = 0;
    double totalTax = 0;
    double roundOff = 0;
    double grandTotal = 0;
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

// Everything an invoice layout draws; the layouts read nothing else.
struct PrintData {
    BrandInfo brandInfo;
    BillInfo billInfo;
    QList<PrintItem> items;
    PrintSummary summary;
    TaxInfo taxInfo;
    PrintSettings settings;

    QJsonObject toJson() const;
};

} // namespace velmo::printing
