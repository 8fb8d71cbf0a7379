#pragma once

#include "printing/printconfig.h"
#include "printing/printdata.h"
#include "sales/paymentsummary.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace velmo::core {
class AuthService;
class Clock;
} // namespace velmo::core

namespace velmo::printing {

// What a print is built from: the business, the bill header, the lines and the totals.
struct PrintInput {
    QJsonObject company;      // empty: the session's branch
    QJsonObject billInfo;     // header fields under their print names or wire names (billNo / invoice_no …)
    QList<QJsonObject> items; // SaleLine::toJson() of screen lines, or the items of a saved sale
    sales::PaymentSummary summary;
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

// Builds the print data every invoice layout draws, and reads how the counter prints. One instance
// for the application; it holds no state of its own besides what it reads from the session.
class PosPrintService {
public:
    // `auth` gives the session's counter and branch (may be null: no session); `imageUrl` is the
    // base address of stored files; `clock` gives "now" for a bill without a time.
    PosPrintService(const core::AuthService *auth, QString imageUrl, const core::Clock *clock = nullptr);

    PrintData preparePrintData(const PrintInput &input) const;
    BrandInfo prepareBrandInfo(const QJsonObject &company, const QJsonObject &counter) const;
    PrintConfig getPrintConfig() const;
    static PrintData getDefaultPrintData();
    // One sample line on the business's own header, for the template preview.
    PrintData preparePreviewData(const QJsonObject &company) const;
    // A ten-line sample bill for a test print in `format`.
    PrintData getSamplePrintData(PrintFormat format) const;

    // A stored path as a printable address: as is when it is a data: URL or an http(s) address,
    // else the image base + "storage/" + the path. Empty stays empty.
    QString resolveImage(const QString &path) const;

    // The current counter and branch of the session (the branch unwrapped from a stored
    // {branch: …} or {company: …} record).
    QJsonObject currentCounter() const;
    QJsonObject currentBranch() const;

private:
    QString imageBase() const;

    const core::AuthService *m_auth;
    QString m_imageUrl;
    const core::Clock *m_clock;
};

// A stored business record as it is kept ({branch: …}, {company: …} or the record itself).
QJsonObject unwrapCompany(const QJsonObject &stored);

} // namespace velmo::printing
