/*
 * Turns a customer's invoices into the open bills a receipt can pay, shares the receipt over them
 * and builds the request that saves it. openBills parses and sorts the bills, allocateFifo or the
 * user's own edits set each bill's allocation, and allocated, unallocated and receiptProblem read
 * those shares. transactionBody turns the paise back into rupees only at the end. Money stays in
 * qint64 paise between parsing and the request body, so sums and remainders are exact. The
 * credit-gauge and receipt-type helpers do not touch the bill state.
 */
#include "customers/receiptallocation.h"

#include "core/widgets/jsonvalues.h"
#include "core/wirejson.h"

#include <algorithm>
#include <cmath>

namespace velmo::customers {

namespace {
// Values that are not numbers, and infinities, count as 0 paise. llround rounds halves away from
// zero, so 99.99 rupees gives 9999.
qint64 paiseFrom(const QJsonValue &value) {
    const std::optional<double> rupees = core::wire::optNumber(value);
    return rupees && std::isfinite(*rupees) ? std::llround(*rupees * 100.0) : 0;
}
} // namespace

QVector<OpenBill> openBills(const QJsonArray &invoices) {
    QVector<OpenBill> bills;
    for (const QJsonValue &value : invoices) {
        const QJsonObject invoice = value.toObject();
        const QString status =
            widgets::plainText(invoice.value(QStringLiteral("status"))).trimmed().toLower();
        const QJsonValue balance = invoice.value(QStringLiteral("balance_amount"));
        // Whether a number is present decides two things: where the open amount comes from, and
        // whether a positive balance alone admits the bill. A bill with neither number has 0 open.
        const bool hasBalance = core::wire::optNumber(balance).has_value();
        const qint64 open =
            hasBalance ? paiseFrom(balance) : paiseFrom(invoice.value(QStringLiteral("net_amount")));
        // A pending or overdue bill is kept even when its open amount is 0 or less. Any other
        // status needs a numeric balance_amount above 0, so a paid bill that has only net_amount
        // is dropped.
        if (status != u"pending" && status != u"overdue" && !(hasBalance && open > 0))
            continue;
        OpenBill bill;
        bill.id = core::wire::optInteger(invoice, QLatin1String("id")).value_or(0);
        bill.invoiceNo = widgets::plainText(invoice.value(QStringLiteral("invoice_no")));
        bill.date = widgets::wireDate(invoice.value(QStringLiteral("invoice_date")));
        // Clamped so that a negative balance on a pending bill can never take a share.
        bill.open = std::max<qint64>(0, open);
        bills.append(bill);
    }
    // Oldest date first and then lowest id, so FIFO pays the earliest bill first and equal dates
    // keep a fixed order.
    std::stable_sort(bills.begin(), bills.end(), [](const OpenBill &a, const OpenBill &b) {
        if (a.date != b.date)
            return a.date < b.date;
        return a.id < b.id;
    });
    return bills;
}

void allocateFifo(QVector<OpenBill> &bills, qint64 total) {
    // A negative total is treated as 0, which sets every share to 0. For example, 1500 paise over
    // bills open for 1000 and 800 gives shares of 1000 and 500.
    qint64 left = std::max<qint64>(0, total);
    for (OpenBill &bill : bills) {
        bill.allocation = std::min(left, bill.open);
        left -= bill.allocation;
    }
}

qint64 allocated(const QVector<OpenBill> &bills) {
    qint64 sum = 0;
    for (const OpenBill &bill : bills)
        sum += bill.allocation;
    return sum;
}

qint64 unallocated(const QVector<OpenBill> &bills, qint64 total) {
    // Clamped at 0, so shares above the total, which manual edits can produce, show nothing
    // unallocated instead of a negative figure.
    return std::max<qint64>(0, total - allocated(bills));
}

qint64 openTotal(const QVector<OpenBill> &bills) {
    qint64 sum = 0;
    for (const OpenBill &bill : bills)
        sum += bill.open;
    return sum;
}

// Commas and the rupee sign are removed first, so "₹1,250.50" gives 125050. Text that is empty
// after trimming gives 0. Other unparsable text, infinities and amounts above 1e12 rupees give -1.
qint64 paiseOf(const QString &rupees) {
    QString text = rupees.trimmed();
    text.remove(u',');
    text.remove(QStringLiteral("₹"));
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) > 1e12)
        return text.isEmpty() ? 0 : -1;
    return std::llround(value * 100.0);
}

QString rupeeText(qint64 paise) {
    // Formats the size of the amount and puts the sign in front, so -5 paise gives "-0.05".
    const qint64 magnitude = paise < 0 ? -paise : paise;
    return QStringLiteral("%1%2.%3")
        .arg(paise < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString receiptProblem(const QVector<OpenBill> &bills, qint64 total) {
    // The rules run in order and the first one that fails is returned; a total of 0 fails before
    // any bill is checked.
    if (total <= 0)
        return QStringLiteral("Please enter a valid amount");
    for (const OpenBill &bill : bills) {
        if (bill.allocation < 0)
            return QStringLiteral("An allocation cannot be negative");
        if (bill.allocation > bill.open)
            return QStringLiteral("An allocation cannot be more than the bill's balance");
    }
    if (allocated(bills) > total)
        return QStringLiteral("The allocations are more than the amount received");
    return {};
}

QJsonObject transactionBody(const QVector<OpenBill> &bills, qint64 total, const QString &type,
                            const QString &notes, const QString &idempotencyKey, bool allowAdvance) {
    // Only bills with a share above 0 are sent, with paise turned back into rupees: 125050 becomes
    // 1250.5.
    QJsonArray allocations;
    for (const OpenBill &bill : bills) {
        if (bill.allocation > 0)
            allocations.append(QJsonObject{{QStringLiteral("sales_invoice_id"), bill.id},
                                           {QStringLiteral("amount"), double(bill.allocation) / 100.0}});
    }
    QJsonObject body{{QStringLiteral("type"), type},
                     {QStringLiteral("amount"), double(total) / 100.0},
                     {QStringLiteral("notes"), notes},
                     {QStringLiteral("allocations"), allocations},
                     {QStringLiteral("idempotency_key"), idempotencyKey}};
    // When the advance is not confirmed the key is left out rather than sent as false.
    if (allowAdvance)
        body.insert(QStringLiteral("allow_advance"), true);
    return body;
}

int creditUsedPercent(double outstanding, double limit) {
    // No limit, a limit of 0 or less, or a value that is not finite gives 0. For example, 4500
    // outstanding over a 10000 limit gives 45, and 12000 gives 120, which is capped at 100. A
    // negative outstanding counts as 0.
    if (!std::isfinite(limit) || limit <= 0 || !std::isfinite(outstanding))
        return 0;
    const double percent = std::floor(std::max(0.0, outstanding) / limit * 100.0 + 0.5);
    return int(std::min(100.0, percent));
}

QString creditGaugeTone(int percent) {
    if (percent >= 90)
        return QStringLiteral("danger");
    if (percent >= 70)
        return QStringLiteral("warning");
    return QStringLiteral("success");
}

QStringList receiptTypesFor(const QString &customerType) {
    // The type is trimmed and lowercased, so " Wholesale " matches. Any other value, empty
    // included, gets the seven-type list.
    if (customerType.trimmed().toLower() == u"wholesale")
        return {QStringLiteral("cash"), QStringLiteral("cheque"),     QStringLiteral("pdc"),
                QStringLiteral("upi"),  QStringLiteral("neft"),       QStringLiteral("rtgs"),
                QStringLiteral("imps"), QStringLiteral("adjustment"), QStringLiteral("advance"),
                QStringLiteral("tds")};
    return {QStringLiteral("cash"),   QStringLiteral("upi"),  QStringLiteral("neft"),
            QStringLiteral("rtgs"),   QStringLiteral("imps"), QStringLiteral("adjustment"),
            QStringLiteral("advance")};
}

QString allocationModeFor(const QString &receiptType) {
    // The match is exact and case-sensitive; every other type, unknown ones included, is shared
    // FIFO.
    return receiptType == u"cheque" || receiptType == u"pdc" ? QStringLiteral("manual")
                                                             : QStringLiteral("fifo");
}

} // namespace velmo::customers
