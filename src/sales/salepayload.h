#pragma once

#include "sales/paymentsummary.h"
#include "sales/saleline.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace velmo::sales {

// Where and by whom a bill is made: written into every payload the counter sends.
struct SaleContext {
    qint64 companyId = 0;
    qint64 terminalId = 0;     // the counter; counter_id always repeats it
    qint64 shiftSessionId = 0; // 0: the business runs without shifts (sent as null)
    qint64 employeeId = 0;
    std::optional<qint64> clinicPrescriptionId;
};

// The loyalty redemption carried by a new bill.
struct LoyaltyOnBill {
    double points = 0;
    double discount = 0;
};

// The header form of a new bill: defaults, today's date, a temporary invoice number and a token.
// `random` gives numbers below 1,000,000.
QJsonObject newBillHeader(const QString &isoDate, qint64 userId, const QString &userName,
                          const std::function<quint32()> &random);

// "INV" followed by a random number below 1,000,000.
QString temporaryInvoiceNumber(quint32 random);
// A random number below 1,000,000 as six digits ("000000" to "999999").
QString tokenNumber(quint32 random);

// Writes the totals of the bill into the header form, as every change of the totals does.
void writeTotals(QJsonObject &header, const PaymentSummary &totals, const QString &discountMethod,
                 int lineCount, double loyaltyDiscount);

// One sale item of the payload: the line's values under their wire names, with the defaults the
// server expects (product type "medicine", schedule "NONE", duration absent when not set).
QJsonObject saleItem(const SaleLine &line, qint64 companyId);

// The whole payload sent to create or update a bill, and queued as it is when offline. Loyalty is
// sent only when creating: an update keeps what the first save redeemed.
QJsonObject buildSalePayload(const QJsonObject &header, const QList<SaleLine> &lines,
                             const PaymentSummary &totals, const SaleContext &context,
                             const LoyaltyOnBill &loyalty, bool creating);

// The fields of a saved sale the counter takes back from the server's answer.
struct SavedSale {
    qint64 id = 0;
    QString invoice_no;
    QString token_number;
    QString invoice_status;
    QString payment_status;
    QJsonObject record;

    static SavedSale fromJson(const QJsonObject &json);
};

// A saved bill's items as bill lines: expiry as "MM/YY", the units already held remembered so the
// stock limit counts them as available again, quantity from quantity, a pivot, or qty.
QList<SaleLine> linesFromSavedItems(const QJsonArray &items);

// "MM/YY" of an expiry given as "YYYY-MM", "YYYY-MM-DD" or a timestamp; an "MM/YY" stays as it is.
QString expiryShort(const QString &expiry);

} // namespace velmo::sales
