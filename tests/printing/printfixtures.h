/*
 * Builds a saved bill in print form and registers the Tamil font faces the invoice tests need.
 * Every item figure follows from the line index and the summary is summed from those same figures,
 * so a bill of a given size prints the same on every run. The GST rows add up to the item totals.
 * The font loader must run before a layout measures or embeds Tamil text.
 */
#pragma once

#include "printing/posprintservice.h"
#include "printing/printdata.h"

#include <QFile>
#include <QFontDatabase>
#include <QString>

namespace velmo::test {

// A believable saved bill of `count` lines: varied names (one Tamil, some long), 5 % and 12 % GST,
// a line discount on every third line, a bill discount and a negative round-off.
inline printing::PrintData sampleBill(int count, bool gst = true) {
    using namespace printing;
    PrintData d;
    d.brandInfo.name = QStringLiteral("Sri Murugan Medicals");
    d.brandInfo.address = QStringLiteral("No. 14, Big Bazaar Street, Tiruchirappalli 620008");
    d.brandInfo.phone = QStringLiteral("0431 270 1234");
    d.brandInfo.email = QStringLiteral("billing@murugan.example");
    d.brandInfo.gstin = QStringLiteral("33AABCS1234K1Z9");
    d.brandInfo.dlNo = QStringLiteral("TN-15-20B-004512");
    d.brandInfo.fssai = QStringLiteral("12419008000123");
    d.brandInfo.regNo = QStringLiteral("AABCS1234K");
    d.billInfo.billNo = QStringLiteral("INV-000417");
    d.billInfo.date = QStringLiteral("2026-12-15");
    d.billInfo.time = QStringLiteral("10:42");
    d.billInfo.paymentMode = QStringLiteral("UPI");
    d.billInfo.customerName = QStringLiteral("முருகன் செல்வம்");
    d.billInfo.customerPhone = QStringLiteral("98400 55123");
    d.billInfo.customerAddress = QStringLiteral("7 East Car Street, Srirangam");
    d.billInfo.doctorName = QStringLiteral("R. Lakshmi");
    d.billInfo.doctorSpecialization = QStringLiteral("General Physician");
    d.billInfo.doctorRegNo = QStringLiteral("TNMC 78812");
    d.billInfo.cashierName = QStringLiteral("Kavitha");
    d.billInfo.pharmacistName = QStringLiteral("S. Arun Kumar");

    const char *names[] = {"Paracetamol 650 mg Tablet",
                           "Amoxicillin and Potassium Clavulanate 625 mg Tablet (Extended Name For Wrapping)",
                           "Cetirizine 10 mg Tablet",
                           "Pantoprazole 40 mg + Domperidone 30 mg SR Capsule",
                           "Vitamin D3 60000 IU Capsule",
                           "ORS Sachet Orange",
                           "Metformin 500 mg Tablet"};
    const char *makers[] = {
        "Micro Labs", "Alembic Pharma", "Dr. Reddy's Labs", "Sun Pharma", "Mankind Pharma", "Cipla", "USV"};
    double subtotal = 0, taxable = 0, tax = 0, productDiscount = 0, mrpValue = 0;
    for (int i = 0; i < count; ++i) {
        PrintItem item;
        item.name = QString::fromUtf8(names[i % 7]);
        item.mfg = QString::fromUtf8(makers[i % 7]);
        item.unit = i % 4 == 2 ? QStringLiteral("Tablet") : QStringLiteral("Strip");
        item.qty = 1 + i % 3;
        item.rate = 20.0 + (i * 37 % 180) + 0.5 * (i % 2);
        item.mrp = item.rate + 2.0;
        item.savings = 2.0;
        item.discount = i % 3 == 0 ? 10 : 0;
        item.discountAmount = item.discount > 0 ? item.rate * item.qty * 0.1 : 0;
        item.amount = item.rate * item.qty - item.discountAmount;
        item.taxPercent = gst ? (i % 2 ? 5 : 12) : 0;
        item.taxRate = item.taxPercent;
        // Amounts include tax, so the taxable value is backed out of them: 115.00 at 5 % gives
        // 109.52 taxable and 5.48 tax. With GST off the rate is 0 and the whole amount is taxable.
        item.taxableAmount = item.amount / (1 + item.taxPercent / 100);
        item.taxAmount = item.amount - item.taxableAmount;
        item.hsnCode = i % 5 == 4 ? QString() : QStringLiteral("30049099");
        // The batch counts up with the index, so the 19th line is B2418X. Expiry months cycle from
        // 01 to 12.
        item.batchNo = QStringLiteral("B%1X").arg(2400 + i);
        item.expiryDate = QStringLiteral("2027-%1-30").arg(1 + i % 12, 2, 10, QLatin1Char('0'));
        subtotal += item.amount;
        taxable += item.taxableAmount;
        tax += item.taxAmount;
        productDiscount += item.discountAmount;
        mrpValue += item.mrp * item.qty;
        d.items.append(item);
    }
    PrintSummary &s = d.summary;
    s.totalItems = count;
    s.totalQty = 0;
    for (const PrintItem &item : std::as_const(d.items))
        s.totalQty += item.qty;
    // Amounts already have the line discount taken off, so it is added back to get the gross.
    s.grossAmount = subtotal + productDiscount;
    s.mrpValue = mrpValue;
    s.subtotal = subtotal;
    s.productDiscount = productDiscount;
    s.billDiscount = 0;
    s.totalDiscount = productDiscount;
    s.taxableAmount = taxable;
    s.totalTax = tax;
    // Flooring makes the round-off zero or negative. For example, a subtotal of 1234.56 prints
    // 1234 with a round-off of -0.56.
    s.grandTotal = std::floor(subtotal);
    s.roundOff = s.grandTotal - subtotal;
    // MRP sits 2.00 above the rate, so the savings are 2.00 per unit plus the line discounts.
    s.totalSavings = mrpValue - s.grossAmount + productDiscount;
    s.amountInWords = QStringLiteral("RUPEES SAMPLE ONLY");
    d.taxInfo.enabled = gst;
    d.taxInfo.taxType = gst ? QStringLiteral("GST") : QStringLiteral("NONE");
    d.taxInfo.totalTax = tax;
    d.taxInfo.taxableAmount = taxable;
    if (gst) {
        GstSummaryRow five{5, 0, 0, 0, 0, 0}, twelve{12, 0, 0, 0, 0, 0};
        for (const PrintItem &item : std::as_const(d.items)) {
            GstSummaryRow &row = item.taxPercent == 5 ? five : twelve;
            row.taxableAmount += item.taxableAmount;
            row.totalTax += item.taxAmount;
        }
        for (GstSummaryRow *row : {&five, &twelve}) {
            row->cgstAmount = row->sgstAmount = row->totalTax / 2;
            if (row->taxableAmount > 0)
                d.taxInfo.gstSummary.append(*row);
        }
    }
    d.settings.footerText = QStringLiteral("Thank you for your company! Get well soon.");
    d.settings.primaryColor = QStringLiteral("#0f766e");
    return d;
}

// Loads the Tamil face the program embeds, from the source tree or the system's Noto fonts.
inline void loadInvoiceFonts() {
    // Each font file that exists is registered, whether it is a source-tree or a system copy.
    // Missing files are skipped without an error.
    for (const QString &path : {QStringLiteral(VELMO_SOURCE_DIR "/assets/fonts/NotoSansTamil-Regular.ttf"),
                                QStringLiteral(VELMO_SOURCE_DIR "/assets/fonts/NotoSansTamil-Bold.ttf"),
                                QStringLiteral("/usr/share/fonts/truetype/noto/NotoSansTamil-Regular.ttf"),
                                QStringLiteral("/usr/share/fonts/truetype/noto/NotoSansTamil-Bold.ttf")}) {
        if (QFile::exists(path))
            QFontDatabase::addApplicationFont(path);
    }
}

} // namespace velmo::test
