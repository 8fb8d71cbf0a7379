#pragma once

#include "printing/posprintservice.h"
#include "printing/printdata.h"
#include "printing/printformat.h"
#include "sales/paymentsummary.h"

#include <QJsonObject>
#include <QList>
#include <QString>

// A sale as an invoice prints it. Sales owns the mapping, since it owns the bill's figures and the
// tax rule; printing only renders the print data it is handed.
namespace velmo::sales {

// What a print is built from: the business, the bill header, the lines and the totals.
struct PrintInput {
    QJsonObject company;      // empty: the session's branch
    QJsonObject billInfo;     // header fields under their print names or wire names (billNo / invoice_no …)
    QList<QJsonObject> items; // SaleLine::toJson() of screen lines, or the items of a saved sale
    PaymentSummary summary;
    QString invoiceType = QStringLiteral("gst"); // "gst" or "non_gst"
    QString taxMode = QStringLiteral("intra");   // "intra" or "inter"
    QJsonObject customer;
    QJsonObject doctor;
    QJsonObject settings; // print settings that replace the configured ones
    // Rupees of loyalty points taken off the rounded bill: summary.total_amount is then what the
    // customer paid (the bill's total less this).
    double loyaltyDiscount = 0;
    QString copyMark; // "DUPLICATE" or "CANCELLED" on a reprint; empty on the original
};

// The print data every invoice layout draws, for a sale: the header from `service` (the session's
// business and counter, its print settings), each line's taxable value and taxes, and the GST rows
// and totals by the tax rule, so that what is printed adds up to the paisa.
printing::PrintData preparePrintData(const printing::PosPrintService &service, const PrintInput &input);

// One sample line on the business's own header, for the template preview.
printing::PrintData preparePreviewData(const printing::PosPrintService &service, const QJsonObject &company);

// A ten-line sample bill for a test print in `format`.
printing::PrintData getSamplePrintData(const printing::PosPrintService &service,
                                       printing::PrintFormat format);

} // namespace velmo::sales
