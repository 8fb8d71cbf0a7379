#pragma once

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

// What a receipt pays off: the customer's open bills and the share of the money each gets. Money is
// held in whole paise, so the shares add up to the amount received exactly.
namespace velmo::customers {

struct OpenBill {
    qint64 id = 0;
    QString invoiceNo;
    QDate date;
    qint64 open = 0;       // paise still to be paid
    qint64 allocation = 0; // paise of this receipt set against it
};

// The bills a receipt may pay off, oldest first: those pending or overdue or with a balance above 0.
// A bill's open amount is its `balance_amount`, or its `net_amount` when the balance is missing.
QVector<OpenBill> openBills(const QJsonArray &invoices);

// Shares `total` paise over the bills oldest first: each gets what is left, up to its open amount;
// once nothing is left the rest get 0. A total of 0 or less clears every share.
void allocateFifo(QVector<OpenBill> &bills, qint64 total);

// The sum of the shares, and what is left of `total` once they are set against it (never below 0).
qint64 allocated(const QVector<OpenBill> &bills);
qint64 unallocated(const QVector<OpenBill> &bills, qint64 total);
// What the bills still owe before this receipt.
qint64 openTotal(const QVector<OpenBill> &bills);

// Rupees as typed or sent, in whole paise (halves away from zero); -1 when the text is not a number.
qint64 paiseOf(const QString &rupees);
// Paise as rupees with two decimals ("1250.50").
QString rupeeText(qint64 paise);

// Why the receipt cannot be saved as it stands (a message key), or empty: the amount must be above 0,
// no share may be negative or above its bill's open amount, and the shares may not exceed the amount.
QString receiptProblem(const QVector<OpenBill> &bills, qint64 total);

// The body of POST /customer-ledgers/{id}/transactions: `type`, `amount`, `notes`, the bills with a
// share above 0 as `allocations`, the key that makes a repeated request find the first receipt, and
// `allow_advance` when the amount is above what is owed and the user has confirmed it.
QJsonObject transactionBody(const QVector<OpenBill> &bills, qint64 total, const QString &type,
                            const QString &notes, const QString &idempotencyKey, bool allowAdvance);

// The percent of the credit limit in use: 0 without a limit, otherwise the outstanding balance over
// the limit rounded half up to a whole number, never above 100.
int creditUsedPercent(double outstanding, double limit);
// The gauge's tone: "success" below 70, "warning" from 70 to below 90, "danger" from 90.
QString creditGaugeTone(int percent);

// The receipt types a customer is offered, in order: all ten for a trade party; for a retail customer
// neither cheques, post-dated cheques nor TDS.
QStringList receiptTypesFor(const QString &customerType);
// How a receipt of a type is shared over the bills: "manual" for cheques and PDCs, else "fifo".
QString allocationModeFor(const QString &receiptType);

} // namespace velmo::customers
