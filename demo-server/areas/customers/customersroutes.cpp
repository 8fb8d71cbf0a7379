// A customer's account: the bills bought on credit, the receipts paid in and their share over the
// bills, the statement with its running balance, and who is to be reminded. Every figure is worked out
// in whole paise from the stored bills and receipts.
#include "backend.h"
#include "core/money.h"
#include "resource.h"
#include "schema.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace velmo::demo {

namespace {

// Every route this file registers is guarded by this one permission name.
const QString kManage = QStringLiteral("manage_customers");
// The receipt_type values a posted transaction may carry, all lower case because postTransaction
// lowercases its input before the check; retail customers are further barred from cheque, pdc and
// tds.
const QStringList kReceiptTypes{
    QStringLiteral("cash"),    QStringLiteral("cheque"), QStringLiteral("pdc"),  QStringLiteral("upi"),
    QStringLiteral("neft"),    QStringLiteral("rtgs"),   QStringLiteral("imps"), QStringLiteral("adjustment"),
    QStringLiteral("advance"), QStringLiteral("tds")};
// A bill counts on the account once it is completed and has taken its stock; a cancelled one no longer.
const char *const kBillOnAccount = "s.customer_id = ? AND s.tenant_id = ? AND s.company_id = ? AND "
                                   "s.stock_applied = 1 AND s.invoice_status <> 'cancelled'";
// A receipt counts unless it was reversed, bounced or cancelled.
const char *const kReceiptStands = "r.status IN ('cleared', 'pending')";

// Converts rupees to whole paise, rounding to the nearest paisa with halves away from zero; for
// example 12.34 gives 1234. Sums are then taken over integers, so they do not drift the way
// repeated double additions can.
qint64 paise(double rupees) {
    return std::llround(rupees * 100.0);
}

// The inverse used for every figure sent out, e.g. 1234 paise becomes 12.34.
double rupees(qint64 paise) {
    return double(paise) / 100.0;
}

// Two decimals after the rupee sign, e.g. 150000 paise gives "₹1500.00"; used in error texts and
// reminder messages.
QString rupeeText(qint64 amount) {
    return QStringLiteral("₹") + QString::number(rupees(amount), 'f', 2);
}

// Turns the Latin-1 SQL fragments above into QString so they can be joined into one statement.
QString sql(const char *text) {
    return QString::fromLatin1(text);
}

// Gives three outcomes that callers keep apart: nullopt when the query fails (a server error), an
// empty object when no customer with this id exists in the caller's tenant and company (not
// found), otherwise the row as JSON.
std::optional<QJsonObject> customerOf(Database &db, const RequestContext &ctx, qint64 id) {
    auto query =
        db.exec(QStringLiteral("SELECT * FROM customers WHERE id = ? AND tenant_id = ? AND company_id = ?"),
                {id, ctx.tenantId, ctx.companyId});
    if (!query)
        return std::nullopt;
    if (!query->next())
        return QJsonObject();
    return db.rowToJson(*query, &table(u"customers"));
}

// One credit bill from pos_sales, with every amount held in paise.
struct Bill {
    qint64 id = 0;
    QString invoiceNo;
    QString invoiceDate;
    qint64 net = 0;
    qint64 paid = 0;
    qint64 due = 0;       // still open
    qint64 allocated = 0; // paid in by receipts that stand
    QString paymentStatus;
    QString paymentMode;
};

// Loads the customer's bills that count on the account, oldest first by invoice date and then id.
// A subquery adds up the shares of standing receipts for each bill. Returns nullopt if the query
// fails, and an empty list if the customer has no such bills.
std::optional<QList<Bill>> billsOf(Database &db, const RequestContext &ctx, qint64 customerId) {
    auto query = db.exec(
        sql("SELECT s.id, s.invoice_no, s.invoice_date, s.net_amount, s.amount_paid, s.amount_due, "
            "s.payment_status, s.payment_mode, (SELECT COALESCE(SUM(a.amount), 0) FROM receipt_allocations a "
            "JOIN customer_receipts r ON r.id = a.receipt_id WHERE a.sale_id = s.id AND ") +
            sql(kReceiptStands) + sql(") FROM pos_sales s WHERE ") + sql(kBillOnAccount) +
            sql(" ORDER BY s.invoice_date, s.id"),
        {customerId, ctx.tenantId, ctx.companyId});
    if (!query)
        return std::nullopt;
    QList<Bill> bills;
    while (query->next()) {
        Bill bill;
        bill.id = query->value(0).toLongLong();
        bill.invoiceNo = query->value(1).toString();
        bill.invoiceDate = query->value(2).toString();
        bill.net = paise(query->value(3).toDouble());
        bill.paid = paise(query->value(4).toDouble());
        // The stored open amount is clamped at zero, so a negative value never lowers the account
        // totals.
        bill.due = std::max<qint64>(0, paise(query->value(5).toDouble()));
        bill.paymentStatus = query->value(6).toString();
        bill.paymentMode = query->value(7).toString();
        // Only shares from receipts that still stand are counted here, so a bounced or reversed
        // receipt no longer lowers what the statement shows as having gone on credit.
        bill.allocated = paise(query->value(8).toDouble());
        bills << bill;
    }
    return bills;
}

// The bill's state as the customer's invoice list shows it.
QString billStatus(const Bill &bill, const QDate &today, int creditDays) {
    // A bill with nothing open is paid whatever its date or credit terms.
    if (bill.due <= 0)
        return QStringLiteral("paid");
    // Only the first ten characters are parsed, so a date followed by a time still reads; a date
    // that does not parse skips the overdue test.
    const QDate day = QDate::fromString(bill.invoiceDate.left(10), Qt::ISODate);
    // Overdue needs positive credit days and a strictly later day: with 30 credit days a bill 30
    // days old is not overdue, while one 31 days old is.
    if (creditDays > 0 && day.isValid() && day.addDays(creditDays) < today)
        return QStringLiteral("overdue");
    // Partial when some of the net has been paid off, pending when the whole net is still open.
    return bill.due < bill.net ? QStringLiteral("partial") : QStringLiteral("pending");
}

// One standing receipt in paise; allocated is the part set against bills that still count.
struct Receipt {
    qint64 id = 0;
    QString number;
    QString createdAt;
    QString type;
    QString receiptType;
    qint64 amount = 0;
    qint64 allocated = 0;
    QString notes;
};

// Loads the customer's standing receipts, oldest first by creation time and then id; nullopt if
// the query fails.
std::optional<QList<Receipt>> receiptsOf(Database &db, const RequestContext &ctx, qint64 customerId) {
    auto query = db.exec(
        sql("SELECT r.id, r.receipt_number, r.created_at, r.transaction_type, r.receipt_type, r.amount, "
            // Money set against a bill that was cancelled since is the customer's again.
            "(SELECT COALESCE(SUM(a.amount), 0) FROM receipt_allocations a JOIN pos_sales s ON s.id = "
            "a.sale_id "
            "WHERE a.receipt_id = r.id AND s.stock_applied = 1 AND s.invoice_status <> 'cancelled'), "
            "r.notes "
            "FROM customer_receipts r WHERE r.customer_id = ? AND r.tenant_id = ? AND r.company_id = ? "
            "AND ") +
            sql(kReceiptStands) + sql(" ORDER BY r.created_at, r.id"),
        {customerId, ctx.tenantId, ctx.companyId});
    if (!query)
        return std::nullopt;
    QList<Receipt> receipts;
    while (query->next()) {
        receipts << Receipt{query->value(0).toLongLong(),      query->value(1).toString(),
                            query->value(2).toString(),        query->value(3).toString(),
                            query->value(4).toString(),        paise(query->value(5).toDouble()),
                            paise(query->value(6).toDouble()), query->value(7).toString()};
    }
    return receipts;
}

// The customer's position worked out from bills and receipts; nothing here is read from the cached
// customer columns.
struct Account {
    qint64 due = 0;         // open on the bills
    qint64 unallocated = 0; // paid in and not yet set against a bill
    int unpaidBills = 0;
    // For example 80000 paise open on bills and 20000 paise unallocated give 60000 (₹600.00); a
    // negative result means the customer holds an advance.
    qint64 outstanding() const { return due - unallocated; }
};

// Fails as a whole if either list cannot be loaded, so a partial account is never returned.
std::optional<Account> accountOf(Database &db, const RequestContext &ctx, qint64 customerId) {
    const auto bills = billsOf(db, ctx, customerId);
    const auto receipts = receiptsOf(db, ctx, customerId);
    if (!bills || !receipts)
        return std::nullopt;
    Account account;
    for (const Bill &bill : *bills) {
        account.due += bill.due;
        // Bills with nothing open still count toward the total above, but not toward the
        // unpaid-bill count.
        account.unpaidBills += bill.due > 0 ? 1 : 0;
    }
    for (const Receipt &receipt : *receipts)
        account.unallocated += receipt.amount - receipt.allocated;
    return account;
}

// Amounts go back to rupees; the status is derived on each call and never read from the stored
// payment_status.
QJsonObject billJson(const Bill &bill, qint64 customerId, const QDate &today, int creditDays) {
    return QJsonObject{{QStringLiteral("id"), bill.id},
                       {QStringLiteral("invoice_no"), bill.invoiceNo},
                       {QStringLiteral("customer_id"), customerId},
                       {QStringLiteral("invoice_date"), bill.invoiceDate},
                       {QStringLiteral("net_amount"), rupees(bill.net)},
                       {QStringLiteral("paid_amount"), rupees(bill.paid)},
                       {QStringLiteral("balance_amount"), rupees(bill.due)},
                       {QStringLiteral("payment_mode"), bill.paymentMode},
                       {QStringLiteral("status"), billStatus(bill, today, creditDays)}};
}

// The customer is checked first, so an unknown id answers not found rather than an empty list.
Reply customerInvoices(Backend &backend, RequestContext &ctx) {
    Database &db = backend.db();
    const auto customer = customerOf(db, ctx, ctx.idParam());
    if (!customer)
        return Reply::serverError();
    if (customer->isEmpty())
        return Reply::notFound(QStringLiteral("Customer"));
    const auto bills = billsOf(db, ctx, ctx.idParam());
    if (!bills)
        return Reply::serverError();
    // A missing credit_days reads as 0, which turns the overdue status off for every bill.
    const int creditDays = customer->value(QStringLiteral("credit_days")).toInt();
    QJsonArray rows;
    // Walks billsOf's oldest-first list backwards so the newest bill comes first.
    for (auto it = bills->crbegin(); it != bills->crend(); ++it)
        rows.append(billJson(*it, ctx.idParam(), ctx.now.date(), creditDays));
    return Reply::ok(rows);
}

// Spreads the open amount of each bill over four age bands counted from its invoice date to today.
Reply customerAging(Backend &backend, RequestContext &ctx) {
    Database &db = backend.db();
    const auto customer = customerOf(db, ctx, ctx.idParam());
    if (!customer)
        return Reply::serverError();
    if (customer->isEmpty())
        return Reply::notFound(QStringLiteral("Customer"));
    const auto bills = billsOf(db, ctx, ctx.idParam());
    if (!bills)
        return Reply::serverError();
    qint64 buckets[4] = {0, 0, 0, 0};
    for (const Bill &bill : *bills) {
        const QDate day = QDate::fromString(bill.invoiceDate.left(10), Qt::ISODate);
        // A date that does not parse ages as 0 and falls in the current band, as does a future
        // date, which gives a negative age.
        const qint64 age = day.isValid() ? day.daysTo(ctx.now.date()) : 0;
        // Age 30 goes to current, 45 to days_31_60, 75 to days_61_90 and 91 to over_90; paid bills
        // add 0 to their band.
        buckets[age <= 30 ? 0 : age <= 60 ? 1 : age <= 90 ? 2 : 3] += bill.due;
    }
    // The total is summed in paise before conversion, so it matches the four bands exactly.
    return Reply::ok(
        QJsonObject{{QStringLiteral("customer_id"), ctx.idParam()},
                    {QStringLiteral("current"), rupees(buckets[0])},
                    {QStringLiteral("days_31_60"), rupees(buckets[1])},
                    {QStringLiteral("days_61_90"), rupees(buckets[2])},
                    {QStringLiteral("over_90"), rupees(buckets[3])},
                    {QStringLiteral("total"), rupees(buckets[0] + buckets[1] + buckets[2] + buckets[3])}});
}

// Returns the receipt row with its allocations, or an empty object if the row is missing or the
// query fails.
QJsonObject receiptJson(Database &db, qint64 id) {
    auto query = db.exec(QStringLiteral("SELECT * FROM customer_receipts WHERE id = ?"), {id});
    if (!query || !query->next())
        return {};
    QJsonObject receipt = db.rowToJson(*query, &table(u"customer_receipts"));
    // The key is dropped from every receipt this returns, including the answer to a repeated
    // request.
    receipt.remove(QStringLiteral("idempotency_key"));
    // The first result is released before the allocation query runs on the same database.
    query.reset();
    auto allocations =
        db.exec(QStringLiteral(
                    "SELECT a.sale_id, a.amount, s.invoice_no FROM receipt_allocations a JOIN pos_sales s ON "
                    "s.id = a.sale_id WHERE a.receipt_id = ? ORDER BY a.id"),
                {id});
    QJsonArray list;
    // If the allocation query fails, the receipt is still returned with an empty allocation list.
    while (allocations && allocations->next())
        list.append(QJsonObject{{QStringLiteral("sales_invoice_id"), allocations->value(0).toLongLong()},
                                {QStringLiteral("amount"), allocations->value(1).toDouble()},
                                {QStringLiteral("invoice_no"), allocations->value(2).toString()}});
    receipt.insert(QStringLiteral("allocations"), list);
    return receipt;
}

// POST /customer-ledgers/{id}/transactions: money paid in by the customer (or a balance adjustment),
// shared over the bills the body names. Each share lowers exactly that bill's open amount.
Reply postTransaction(Backend &backend, RequestContext &ctx) {
    Database &db = backend.db();
    const qint64 customerId = ctx.idParam();
    const auto customer = customerOf(db, ctx, customerId);
    if (!customer)
        return Reply::serverError();
    if (customer->isEmpty())
        return Reply::notFound(QStringLiteral("Customer"));
    const QJsonObject &body = ctx.body;

    // The same request sent again (its answer was lost) finds the receipt the first one made.
    const QString key = body.value(QStringLiteral("idempotency_key")).toString().trimmed();
    // Keys over 100 characters are refused before any lookup.
    if (key.size() > 100)
        return Reply::invalidField(QStringLiteral("idempotency_key"), QStringLiteral("The key is too long."));
    // A matching key for this customer answers ok with the earlier receipt and writes nothing, so
    // a repeat is neither validated nor posted twice; a match for another customer is refused.
    if (!key.isEmpty()) {
        auto earlier = db.exec(
            QStringLiteral(
                "SELECT id, customer_id FROM customer_receipts WHERE company_id = ? AND tenant_id = ? "
                "AND idempotency_key = ?"),
            {ctx.companyId, ctx.tenantId, key});
        if (!earlier)
            return Reply::serverError();
        if (earlier->next()) {
            if (earlier->value(1).toLongLong() != customerId)
                return Reply::invalidField(QStringLiteral("idempotency_key"),
                                           QStringLiteral("This key belongs to another customer's receipt."));
            return Reply::ok(receiptJson(db, earlier->value(0).toLongLong()),
                             QStringLiteral("The receipt was already recorded."));
        }
    }

    FieldErrors errors;
    // An absent type defaults to payment.
    const QString type = body.value(QStringLiteral("type")).toString(QStringLiteral("payment")).trimmed();
    if (type != u"payment" && type != u"adjustment")
        errors.add(QStringLiteral("type"), QStringLiteral("The type must be payment or adjustment."));
    const auto amountValue = fromJson(ColumnType::Real, body.value(QStringLiteral("amount")));
    const qint64 amount = amountValue && !amountValue->isNull() ? paise(amountValue->toDouble()) : 0;
    // The amount must round to between 1 paisa and paise(1e9), i.e. one billion rupees; an amount
    // of 0.004 rounds to 0 paise and is refused.
    if (!amountValue || amountValue->isNull() || !std::isfinite(amountValue->toDouble()) || amount <= 0 ||
        amount > paise(1e9))
        errors.add(QStringLiteral("amount"), QStringLiteral("Please enter a valid amount above 0."));
    QString receiptType = body.value(QStringLiteral("receipt_type")).toString().trimmed().toLower();
    // An empty receipt_type follows the transaction type: adjustment for adjustments, cash
    // otherwise.
    if (receiptType.isEmpty())
        receiptType = type == u"adjustment" ? QStringLiteral("adjustment") : QStringLiteral("cash");
    if (!kReceiptTypes.contains(receiptType))
        errors.add(QStringLiteral("receipt_type"), QStringLiteral("The payment type is not known."));
    // Any customer_type other than wholesale, an empty one included, counts as retail.
    const bool retail = customer->value(QStringLiteral("customer_type")).toString() != u"wholesale";
    if (retail && (receiptType == u"cheque" || receiptType == u"pdc" || receiptType == u"tds"))
        errors.add(QStringLiteral("receipt_type"),
                   QStringLiteral("Cheques, post-dated cheques and TDS are taken from trade parties only."));
    const QString notes = body.value(QStringLiteral("notes")).toString().trimmed();
    if (notes.size() > 500)
        errors.add(QStringLiteral("notes"), QStringLiteral("The notes may have at most 500 characters."));
    // Field errors answer before the account is loaded, so bad input costs no further queries.
    if (!errors.isEmpty())
        return errors.reply();

    const auto bills = billsOf(db, ctx, customerId);
    const auto account = accountOf(db, ctx, customerId);
    if (!bills || !account)
        return Reply::serverError();
    // Every bill that counts is keyed here, fully paid ones included; any positive share on one of
    // those then fails the open-amount check.
    QHash<qint64, Bill> open;
    for (const Bill &bill : *bills)
        open.insert(bill.id, bill);
    QList<QPair<qint64, qint64>> shares;
    qint64 shared = 0;
    const QJsonArray allocations = body.value(QStringLiteral("allocations")).toArray();
    // Each failed allocation records its error and moves on, so all bad entries are reported in
    // one answer.
    for (qsizetype i = 0; i < allocations.size(); ++i) {
        const QJsonObject a = allocations.at(i).toObject();
        const QString field = QStringLiteral("allocations.%1.amount").arg(i);
        const auto billId = fromJson(ColumnType::Int, a.value(QStringLiteral("sales_invoice_id")));
        const auto shareValue = fromJson(ColumnType::Real, a.value(QStringLiteral("amount")));
        if (!billId || billId->isNull() || !open.contains(billId->toLongLong())) {
            errors.add(QStringLiteral("allocations.%1.sales_invoice_id").arg(i),
                       QStringLiteral("The bill is not an open bill of this customer."));
            continue;
        }
        const Bill &bill = open.value(billId->toLongLong());
        // A missing or null share becomes -1, so it falls into the above-zero error.
        const qint64 share = shareValue && !shareValue->isNull() ? paise(shareValue->toDouble()) : -1;
        if (share <= 0) {
            errors.add(field, QStringLiteral("An allocation must be above 0."));
            continue;
        }
        // For a bill with 25000 paise open, a share of 300 rupees is refused with "has only
        // ₹250.00 open".
        if (share > bill.due) {
            errors.add(field,
                       QStringLiteral("Bill %1 has only %2 open.").arg(bill.invoiceNo, rupeeText(bill.due)));
            continue;
        }
        // A bill named twice is refused even if each share fits, because every share is checked
        // against the open amount from before this receipt.
        if (std::any_of(shares.cbegin(), shares.cend(), [&](const auto &s) { return s.first == bill.id; })) {
            errors.add(field, QStringLiteral("Bill %1 is named twice.").arg(bill.invoiceNo));
            continue;
        }
        shares.append({bill.id, share});
        shared += share;
    }
    // Shares of 600 and 500 rupees against a 1000-rupee receipt are refused; shares below the
    // amount leave the rest unallocated on the account. This check and the advance check run only
    // when nothing failed before them.
    if (errors.isEmpty() && shared > amount)
        errors.add(QStringLiteral("allocations"),
                   QStringLiteral("The allocations (%1) are more than the amount received (%2).")
                       .arg(rupeeText(shared), rupeeText(amount)));
    // Money beyond what the customer owes is an advance, and only on purpose.
    if (errors.isEmpty() && amount > std::max<qint64>(0, account->outstanding()) &&
        !body.value(QStringLiteral("allow_advance")).toBool(false))
        errors.add(QStringLiteral("amount"),
                   QStringLiteral("The amount of %1 is above the outstanding balance of %2. Confirm it as an "
                                  "advance to record it.")
                       .arg(rupeeText(amount), rupeeText(std::max<qint64>(0, account->outstanding()))));
    // The message shown is the first error under the first key of the error object, in that
    // object's own key order.
    if (!errors.isEmpty()) {
        const QJsonObject found = errors.toJson();
        return Reply::invalid(found, found.constBegin().value().toArray().first().toString());
    }

    // The receipt, its shares, the bill updates and the account refresh are all written in this
    // one transaction, which is committed only at the end.
    Transaction tx(db);
    if (!tx.isActive())
        return Reply::serverError();
    const QString timestamp = ctx.timestamp();
    // The receipt number starts empty and is set once the id is known. The amount is stored both
    // in rupees and in paise. A missing key is stored as NULL, which the partial unique index
    // skips, so receipts without keys never collide.
    const qint64 receiptId = db.insert(
        QStringLiteral(
            "INSERT INTO customer_receipts (tenant_id, company_id, customer_id, receipt_number, "
            "receipt_date, amount, amount_paise, transaction_type, receipt_type, payment_metadata, notes, "
            "status, allocation_mode, idempotency_key, created_by, created_by_name, created_at, "
            "updated_at) VALUES (?, ?, ?, '', ?, ?, ?, ?, ?, ?, ?, 'cleared', ?, ?, ?, ?, ?, ?)"),
        {ctx.tenantId, ctx.companyId, customerId, ctx.today(), rupees(amount), amount, type, receiptType,
         fromJson(ColumnType::Json, body.value(QStringLiteral("payment_metadata"))).value_or(QVariant()),
         notes,
         body.value(QStringLiteral("allocation_mode")).toString() == u"manual" ? QStringLiteral("manual")
                                                                               : QStringLiteral("fifo"),
         key.isEmpty() ? QVariant() : QVariant(key), ctx.user.id, ctx.user.name, timestamp, timestamp});
    // The number comes from the id padded to six digits, e.g. id 42 gives RCP-000042.
    if (receiptId <= 0 ||
        !db.exec(QStringLiteral("UPDATE customer_receipts SET receipt_number = ? WHERE id = ?"),
                 {QStringLiteral("RCP-%1").arg(receiptId, 6, 10, QLatin1Char('0')), receiptId}))
        return Reply::serverError();
    // Each share becomes an allocation row and lowers its bill: a bill with 50000 paise open and a
    // 20000 share is left with 30000 open and marked partial, while one brought to 0 is marked
    // paid.
    for (const auto &[billId, share] : std::as_const(shares)) {
        const Bill &bill = open.value(billId);
        const qint64 due = bill.due - share;
        if (!db.exec(
                QStringLiteral("INSERT INTO receipt_allocations (tenant_id, company_id, receipt_id, sale_id, "
                               "amount, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {ctx.tenantId, ctx.companyId, receiptId, billId, rupees(share), timestamp, timestamp}) ||
            !db.exec(
                QStringLiteral("UPDATE pos_sales SET amount_due = ?, amount_paid = ?, payment_status = ?, "
                               "updated_at = ? WHERE id = ?"),
                {rupees(due), rupees(bill.paid + share),
                 due == 0 ? QStringLiteral("paid") : QStringLiteral("partial"), timestamp, billId}))
            return Reply::serverError();
    }
    // The cached customer totals are recomputed inside the same transaction, so they include this
    // receipt before it is committed.
    if (!refreshCustomerAccount(db, customerId, timestamp) || !tx.commit())
        return Reply::serverError();
    // The answer reloads the stored receipt so that it shows its number and its allocations.
    return Reply::created(receiptJson(db, receiptId), QStringLiteral("Receipt recorded successfully."));
}

// GET /customer-ledgers/{id}/statement: every entry of the account, oldest first, with the balance
// after it. A bill's entry is what went on credit: what is open now and what receipts paid of it.
Reply statement(Backend &backend, RequestContext &ctx) {
    Database &db = backend.db();
    const qint64 customerId = ctx.idParam();
    const auto customer = customerOf(db, ctx, customerId);
    if (!customer)
        return Reply::serverError();
    if (customer->isEmpty())
        return Reply::notFound(QStringLiteral("Customer"));
    const auto bills = billsOf(db, ctx, customerId);
    const auto receipts = receiptsOf(db, ctx, customerId);
    if (!bills || !receipts)
        return Reply::serverError();
    // Order 0 for bills and 1 for receipts puts a bill before a receipt that has the same
    // timestamp.
    struct Entry {
        QString at;
        int order;
        qint64 id;
        QString type, referenceType, referenceId, notes;
        qint64 amount;
    };
    QList<Entry> entries;
    for (const Bill &bill : *bills) {
        // What a bill put on credit is what is open now plus what receipts paid: 40000 paise open
        // and 20000 from receipts give 60000. Bills with nothing on credit are left out.
        const qint64 credit = bill.due + bill.allocated;
        if (credit > 0)
            entries << Entry{bill.invoiceDate,
                             0,
                             bill.id,
                             QStringLiteral("sale"),
                             QStringLiteral("sales_invoice"),
                             bill.invoiceNo,
                             QStringLiteral("Credit bill %1").arg(bill.invoiceNo),
                             credit};
    }
    // A receipt enters at its whole amount, negative, including any part not set against a bill.
    for (const Receipt &receipt : *receipts)
        entries << Entry{receipt.createdAt,
                         1,
                         receipt.id,
                         receipt.type,
                         QStringLiteral("receipt"),
                         receipt.number,
                         receipt.notes,
                         -receipt.amount};
    // Timestamps are compared as strings, invoice dates for bills and created_at for receipts,
    // then by entry kind and id.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return std::tie(a.at, a.order, a.id) < std::tie(b.at, b.order, b.id);
    });
    QJsonArray ledgers;
    qint64 balance = 0;
    for (const Entry &e : std::as_const(entries)) {
        // A bill of 60000 paise followed by a receipt of 20000 paise gives running balances of
        // 600.00 and then 400.00.
        balance += e.amount;
        ledgers.append(QJsonObject{{QStringLiteral("created_at"), e.at},
                                   {QStringLiteral("type"), e.type},
                                   {QStringLiteral("reference_type"), e.referenceType},
                                   {QStringLiteral("reference_id"), e.referenceId},
                                   {QStringLiteral("amount"), rupees(e.amount)},
                                   {QStringLiteral("running_balance"), rupees(balance)},
                                   {QStringLiteral("notes"), e.notes}});
    }
    QJsonObject shown = *customer;
    // The final balance equals the account's outstanding figure, because the bills' allocated sums
    // and the receipts' allocated sums count the same allocations.
    shown.insert(QStringLiteral("outstanding_balance"), rupees(balance));
    return Reply::ok(QJsonObject{{QStringLiteral("customer"), shown}, {QStringLiteral("ledgers"), ledgers}});
}

Reply reminders(Backend &backend, RequestContext &ctx) {
    // Reads the cached outstanding_balance that refreshCustomerAccount keeps. The 0.004 floor
    // skips balances that round to zero paise, and the largest balances come first.
    auto query = backend.db().exec(
        QStringLiteral(
            "SELECT id, name, phone, credit_days, outstanding_balance, credit_limit FROM customers "
            "WHERE tenant_id = ? AND company_id = ? AND outstanding_balance > 0.004 "
            "ORDER BY outstanding_balance DESC, id"),
        {ctx.tenantId, ctx.companyId});
    if (!query)
        return Reply::serverError();
    QJsonArray rows;
    while (query->next()) {
        const QString name = query->value(1).toString();
        QString digits = query->value(2).toString();
        // Only digits are kept; a ten-digit number gets 91 in front, and a link is made only when
        // exactly twelve digits result.
        digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
        if (digits.size() == 10)
            digits.prepend(QStringLiteral("91"));
        // The cached balance is rounded to paise so the message and the outstanding_balance field
        // agree.
        const qint64 owed = paise(query->value(4).toDouble());
        const QString text =
            QStringLiteral(
                "Dear %1, a balance of %2 is outstanding on your account with us. Kindly arrange the "
                "payment at the earliest. Thank you.")
                .arg(name.isEmpty() ? QStringLiteral("Customer") : name, rupeeText(owed));
        rows.append(QJsonObject{{QStringLiteral("id"), query->value(0).toLongLong()},
                                {QStringLiteral("name"), name},
                                {QStringLiteral("phone"), query->value(2).toString()},
                                {QStringLiteral("credit_days"), query->value(3).toLongLong()},
                                {QStringLiteral("outstanding_balance"), rupees(owed)},
                                {QStringLiteral("credit_limit"), query->value(5).toDouble()},
                                {QStringLiteral("wa_link"),
                                 digits.size() == 12
                                     ? QStringLiteral("https://wa.me/%1?text=%2")
                                           .arg(digits, QString::fromLatin1(QUrl::toPercentEncoding(text)))
                                     : QString()}});
    }
    return Reply::ok(rows);
}

Reply receiptList(Backend &backend, RequestContext &ctx) {
    // A missing customer_id reads as 0, and the query then matches every customer of the company;
    // the list holds at most the 500 highest ids.
    const qint64 customerId = ctx.queryValue(QStringLiteral("customer_id")).toLongLong();
    auto query = backend.db().exec(
        QStringLiteral(
            "SELECT id FROM customer_receipts WHERE tenant_id = ? AND company_id = ? AND (? = 0 OR "
            "customer_id = ?) ORDER BY id DESC LIMIT 500"),
        {ctx.tenantId, ctx.companyId, customerId, customerId});
    if (!query)
        return Reply::serverError();
    QList<qint64> ids;
    while (query->next())
        ids << query->value(0).toLongLong();
    // The ids are collected and the query released before receiptJson runs its own queries for
    // each row.
    query.reset();
    QJsonArray rows;
    for (qint64 id : std::as_const(ids))
        rows.append(receiptJson(backend.db(), id));
    // The total is the number of rows returned, so it never exceeds 500.
    return Reply::ok(QJsonObject{{QStringLiteral("data"), rows}, {QStringLiteral("total"), rows.size()}});
}

} // namespace

// Recomputes the cached customer totals from bills and receipts. A non-positive id or a missing
// customer leaves nothing to do and counts as success; only a failed query returns false.
bool refreshCustomerAccount(Database &db, qint64 customerId, const QString &timestamp) {
    if (customerId <= 0)
        return true;
    auto owner =
        db.exec(QStringLiteral("SELECT tenant_id, company_id FROM customers WHERE id = ?"), {customerId});
    if (!owner)
        return false;
    if (!owner->next())
        return true;
    // The context is built from the customer's own tenant and company, since this runs outside any
    // request.
    RequestContext ctx;
    ctx.tenantId = owner->value(0).toLongLong();
    ctx.companyId = owner->value(1).toLongLong();
    owner.reset();
    const auto account = accountOf(db, ctx, customerId);
    if (!account)
        return false;
    // Both outstanding_balance and due_amount get the outstanding figure, so both go negative when
    // the customer holds an advance.
    return db
        .exec(QStringLiteral("UPDATE customers SET outstanding_balance = ?, due_amount = ?, "
                             "number_of_unpaid_invoices = ?, updated_at = ? WHERE id = ?"),
              {rupees(account->outstanding()), rupees(account->outstanding()), account->unpaidBills,
               timestamp, customerId})
        .has_value();
}

// The handlers capture a pointer to the backend, so the backend must outlive the routes registered
// here.
void registerCustomerAccountRoutes(Backend &backend) {
    Backend *b = &backend;
    Router &r = backend.router();
    r.add(
        Method::Get, QStringLiteral("/customers/{id}/invoices"),
        [b](RequestContext &ctx) { return customerInvoices(*b, ctx); }, kManage);
    r.add(
        Method::Get, QStringLiteral("/customers/{id}/aging"),
        [b](RequestContext &ctx) { return customerAging(*b, ctx); }, kManage);
    r.add(
        Method::Post, QStringLiteral("/customer-ledgers/{id}/transactions"),
        [b](RequestContext &ctx) { return postTransaction(*b, ctx); }, kManage);
    r.add(
        Method::Get, QStringLiteral("/customer-ledgers/{id}/statement"),
        [b](RequestContext &ctx) { return statement(*b, ctx); }, kManage);
    r.add(
        Method::Get, QStringLiteral("/customer-ledgers/reminders"),
        [b](RequestContext &ctx) { return reminders(*b, ctx); }, kManage);
    r.add(
        Method::Get, QStringLiteral("/receipts"), [b](RequestContext &ctx) { return receiptList(*b, ctx); },
        kManage);
}

} // namespace velmo::demo
