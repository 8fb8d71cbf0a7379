// The sales area: saved bills as the sales list reads them (/sales), returns against them
// (/sales-returns), every sold line (/sales-items) and the administrator PIN check.
//
// Invariant: an approved return has put exactly the total_base_units of its items back into the
// batches they were sold from. Every change of a return first takes back what its old state put in,
// then applies its new state, inside one transaction, so a refused change leaves stock as it was.
// What may be returned of a line is what was sold minus what the other returns of the bill that are
// not cancelled (drafts included) already take back, so no two returns can refund the same item.
#include "backend.h"
#include "core/money.h"
#include "crypto.h"
#include "pdf.h"
#include "resource.h"
#include "sales/taxrule.h"

#include <QRegularExpression>

#include <cmath>

namespace velmo::demo {

namespace {

// The PIN every company of the demo pharmacy starts with; only its hash is stored.
const QString kDemoPosPin = QStringLiteral("1234");
constexpr double kEpsilon = 1e-6;
// Five minutes. issuePinProof sets each proof's expiry this far past the request time, and
// verifyPin sends the same figure to the client as expires_in.
constexpr int kPinProofLifetimeSecs = 5 * 60;

// The client's rounding (halves away from zero on the stored value), so both agree to the paisa.
double r2(double v) {
    // Return totals, stats figures and the client's claimed refund pass through this before they
    // are stored or compared, so the 0.005 tolerances below work on two-place values.
    return core::r2(v);
}

// Search and filters of a list: each filter key maps to trusted SQL; values are always bound.
struct ListSql {
    // Conditions collected so far. listOf hands them to listPage, and stats appends their sql()
    // text and args after its own placeholders.
    Where where;
    // A filter key is looked up in the four maps in turn: exact, like, from-date, to-date. The
    // first map that holds it decides the condition, and keys found in no map are ignored. Map
    // values are pasted into the SQL as column expressions, so callers pass only literal column
    // names.
    void addFilters(const ListOptions &options, const QHash<QString, QString> &exact,
                    const QHash<QString, QString> &like, const QHash<QString, QString> &fromDates,
                    const QHash<QString, QString> &toDates) {
        // Date filters compare only the first ten characters of both the column and the value. A
        // value carrying a time part therefore still selects whole days: a from value of
        // 'YYYY-MM-DD hh:mm' keeps every row of that day.
        for (const auto &[key, value] : options.filters) {
            if (exact.contains(key))
                where.add(exact.value(key) + QStringLiteral(" = ?"), {value});
            else if (like.contains(key))
                where.add(likeClause(like.value(key)), {likeContains(value)});
            else if (fromDates.contains(key))
                where.add(QStringLiteral("substr(%1, 1, 10) >= ?").arg(fromDates.value(key)),
                          {value.left(10)});
            else if (toDates.contains(key))
                where.add(QStringLiteral("substr(%1, 1, 10) <= ?").arg(toDates.value(key)), {value.left(10)});
        }
    }
    // Adds one parenthesised group that ORs a LIKE on each listed column with the same term, so a
    // row matches when any column contains it. The group is ANDed with the other conditions, and
    // an empty term adds nothing.
    void addSearch(const QString &term, const QStringList &columns) {
        if (term.isEmpty())
            return;
        QStringList parts;
        QVariantList args;
        for (const QString &column : columns) {
            parts << likeClause(column);
            args << likeContains(term);
        }
        where.add(u'(' + parts.join(QStringLiteral(" OR ")) + u')', args);
    }
};

// A document list through the server's one paging; 500 on a database failure.
Reply listOf(Database &db, const QString &from, const QString &select, const ListSql &sql,
             const QString &orderBy, const ListOptions &options) {
    // listPage yields nothing on a database failure; paging and counting are its own work.
    // pendingOld passes paged = false to get every row.
    const auto page = listPage(db, ListQuery{select, from, sql.where, orderBy}, options);
    return page ? Reply::ok(*page) : Reply::serverError();
}

// A one-page A4 PDF of plain text lines; the client's own print layout is the full document.
QByteArray plainPdf(const QStringList &lines) {
    constexpr int kMaxLines = 52;
    // 595 by 842 points is the A4 page size.
    PdfWriter pdf(595, 842);
    pdf.newPage();
    for (qsizetype i = 0; i < qMin<qsizetype>(lines.size(), kMaxLines); ++i)
        pdf.text(48, 800 - 14.0 * double(i), lines.at(i), 10);
    return pdf.finish();
}

// Wraps the PDF bytes with their media type and file name. The download and preview routes of
// bills and returns all come through here.
Reply pdfReply(const QStringList &lines, const QString &fileName, bool inline_) {
    Reply reply;
    reply.file = plainPdf(lines);
    reply.fileType = "application/pdf";
    // toLatin1 is enough for the names built in this file, which are ASCII literals plus a number.
    reply.fileName = fileName.toLatin1();
    Q_UNUSED(inline_)
    return reply;
}

// Gives two fixed decimals after the shared rounding, e.g. 7.5 → "7.50" and 12 → "12.00".
QString money(double v) {
    return QString::number(r2(v), 'f', 2);
}

// A bill or a return as a one-page document: its heading lines, a line per item with the item's
// amount under `amountKey`, and its total line.
Reply documentReply(QStringList lines, const QJsonArray &items, const QString &amountKey,
                    const QString &total, const QString &fileName, bool inline_) {
    // Each item becomes "name  x quantity  amount". QString::number prints the quantity without
    // trailing zeros, e.g. 2 → "2" and 1.5 → "1.5".
    for (const QJsonValue &v : items) {
        const QJsonObject i = v.toObject();
        lines << QStringLiteral("%1  x %2  %3")
                     .arg(i.value(QStringLiteral("product_name")).toString(),
                          QString::number(i.value(QStringLiteral("quantity")).toDouble()),
                          money(i.value(amountKey).toDouble()));
    }
    // A blank line separates the items from the total line.
    lines << QString() << total;
    return pdfReply(lines, fileName, inline_);
}

// One instance serves every route of this file. Apart from the database it keeps only the issued
// PIN proofs, held in memory, so they last no longer than this object.
class SalesDocs {
public:
    explicit SalesDocs(Backend &backend)
        : m_backend(backend) {}

    Database &db() { return m_backend.db(); }

    // ---- Bills ---------------------------------------------------------------------------------

    Reply listSales(RequestContext &ctx) {
        const ListOptions options = listOptions(ctx, true);
        // "audit" lists the bill history instead. "pending" shows parked bills, and "due" shows
        // saved, non-cancelled bills still owing. Any other value, empty included, shows every
        // saved bill, cancelled ones too.
        const QString tab = ctx.queryValue(QStringLiteral("tab")).trimmed().toLower();
        if (tab == u"audit")
            return listAudit(ctx, options);
        ListSql sql;
        sql.where.add(QStringLiteral("t.tenant_id = ? AND t.company_id = ?"), {ctx.tenantId, ctx.companyId});
        // A bill counts as owing when amount_due is above 0.004, so a rounding leftover under half
        // a paisa does not keep it on the due tab. An unpaid or partial payment status puts it
        // there whatever the amount.
        if (tab == u"pending")
            sql.where.add(QStringLiteral("t.invoice_status IN ('pending', 'hold')"));
        else if (tab == u"due")
            sql.where.add(
                QStringLiteral("t.invoice_status NOT IN ('pending', 'hold', 'cancelled') AND "
                               "(t.amount_due > 0.004 OR t.payment_status IN ('unpaid', 'partial'))"));
        else
            sql.where.add(QStringLiteral("t.invoice_status NOT IN ('pending', 'hold')"));
        // The search term is matched against the invoice number, customer, doctor and staff names
        // at once.
        sql.addSearch(options.search, {QStringLiteral("t.invoice_no"), QStringLiteral("t.customer_name"),
                                       QStringLiteral("t.doctor_name"), QStringLiteral("t.created_by_name")});
        addSaleFilters(sql, options);
        // Newest invoice date first; the id breaks ties between bills of the same date.
        return listOf(db(), QStringLiteral("pos_sales t"), saleColumns(), sql,
                      QStringLiteral("t.invoice_date DESC, t.id DESC"), options);
    }

    // Works out sales and profit of today and of the current month over saved, non-cancelled
    // bills, under the same filters as the list. Approved returns dated in each period are then
    // taken off the sales figures.
    Reply stats(RequestContext &ctx) {
        const ListOptions options = listOptions(ctx, false);
        ListSql sql;
        sql.where.add(QStringLiteral("t.tenant_id = ? AND t.company_id = ?"), {ctx.tenantId, ctx.companyId});
        sql.where.add(QStringLiteral("t.invoice_status NOT IN ('pending', 'hold', 'cancelled')"));
        addSaleFilters(sql, options);
        const QString today = ctx.today();
        // The month key is the first seven characters of today, the "YYYY-MM" part, matched
        // against substr(..., 1, 7) below.
        const QString month = today.left(7);
        // The four CASE placeholders come before the WHERE text in the SQL, so their values must
        // precede the filter arguments in this list.
        QVariantList args{today, today, month, month};
        args << sql.where.args;
        // Profit is summed per bill in the subquery first. Joining pos_sale_items directly would
        // repeat a bill's net_amount once for every line, e.g. a three-line bill of 300 would add
        // 900.
        auto query = db().exec(
            QStringLiteral(
                "SELECT COALESCE(SUM(CASE WHEN substr(t.invoice_date, 1, 10) = ? THEN t.net_amount END), 0), "
                "COALESCE(SUM(CASE WHEN substr(t.invoice_date, 1, 10) = ? THEN p.profit END), 0), "
                "COALESCE(SUM(CASE WHEN substr(t.invoice_date, 1, 7) = ? THEN t.net_amount END), 0), "
                "COALESCE(SUM(CASE WHEN substr(t.invoice_date, 1, 7) = ? THEN p.profit END), 0) "
                "FROM pos_sales t LEFT JOIN (SELECT sale_id, SUM(total_profit) AS profit FROM pos_sale_items "
                "GROUP BY sale_id) p ON p.sale_id = t.id") +
                sql.where.sql(),
            args);
        if (!query || !query->next())
            return Reply::serverError();
        // In order: today's sales, today's profit, the month's sales and the month's profit.
        double figures[4];
        for (int i = 0; i < 4; ++i)
            figures[i] = query->value(i).toDouble();
        query.reset();
        // Money refunded by approved returns is no longer turnover (dated by the return).
        QVariantList refundArgs{today, month};
        refundArgs << sql.where.args;
        auto refunds = db().exec(
            QStringLiteral(
                "SELECT COALESCE(SUM(CASE WHEN substr(r.return_date, 1, 10) = ? THEN r.net_amount END), 0), "
                "COALESCE(SUM(CASE WHEN substr(r.return_date, 1, 7) = ? THEN r.net_amount END), 0) FROM "
                "sales_returns r JOIN pos_sales t ON t.id = r.sales_invoice_id") +
                sql.where.sql() + QStringLiteral(" AND r.status = 'approved'"),
            refundArgs);
        if (!refunds || !refunds->next())
            return Reply::serverError();
        // Only the sales figures are reduced; the profit figures keep the profit of the returned
        // lines.
        figures[0] -= refunds->value(0).toDouble();
        figures[2] -= refunds->value(1).toDouble();
        return Reply::ok(QJsonObject{{QStringLiteral("today_sales"), r2(figures[0])},
                                     {QStringLiteral("today_profit"), r2(figures[1])},
                                     {QStringLiteral("month_sales"), r2(figures[2])},
                                     {QStringLiteral("month_profit"), r2(figures[3])}});
    }

    // Lists parked (pending or held) bills created at least `hours` ago. The default is 2 when the
    // value is missing, not a number, negative or infinite. E.g. hours=1.5 keeps bills created
    // 5400 seconds or more before now.
    Reply pendingOld(RequestContext &ctx) {
        bool ok = false;
        double hours = ctx.queryValue(QStringLiteral("hours")).toDouble(&ok);
        if (!ok || hours < 0 || !std::isfinite(hours))
            hours = 2;
        ListSql sql;
        sql.where.add(QStringLiteral("t.tenant_id = ? AND t.company_id = ?"), {ctx.tenantId, ctx.companyId});
        sql.where.add(QStringLiteral("t.invoice_status IN ('pending', 'hold')"));
        // The cutoff is written in the yyyy-MM-dd HH:mm:ss shape and compared as text. That orders
        // correctly only while created_at is stored in the same shape.
        sql.where.add(
            QStringLiteral("t.created_at <= ?"),
            {ctx.now.addSecs(qint64(-hours * 3600)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
        // A missing or non-numeric terminal_id reads as 0 and adds no terminal condition.
        const qint64 terminal = ctx.queryValue(QStringLiteral("terminal_id")).toLongLong();
        if (terminal > 0)
            sql.where.add(QStringLiteral("t.terminal_id = ?"), {terminal});
        // A fresh ListOptions with paging off; the request's own list options are not used here.
        ListOptions all;
        all.paged = false;
        return listOf(db(), QStringLiteral("pos_sales t"), saleColumns(), sql, QStringLiteral("t.id"), all);
    }

    // loadSale yields nullopt on a database failure, and an empty object when no bill has this id
    // in the caller's tenant and company. These map to 500 and 404.
    Reply getSale(RequestContext &ctx) {
        const auto sale = loadSale(ctx, ctx.idParam());
        if (!sale)
            return Reply::serverError();
        if (sale->isEmpty())
            return Reply::notFound(QStringLiteral("Sale"));
        return Reply::ok(*sale);
    }

    // Deactivation: the bill is cancelled (kept for the audit), the stock it still holds goes back.
    Reply deactivate(RequestContext &ctx) {
        const qint64 id = ctx.idParam();
        auto row = db().exec(QStringLiteral("SELECT invoice_no, invoice_status, stock_applied FROM pos_sales "
                                            "WHERE id = ? AND tenant_id = ? AND company_id = ?"),
                             {id, ctx.tenantId, ctx.companyId});
        if (!row)
            return Reply::serverError();
        if (!row->next())
            return Reply::notFound(QStringLiteral("Sale"));
        const QString invoiceNo = row->value(0).toString();
        const QString status = row->value(1).toString();
        // stock_applied tells whether the bill's lines took stock out of their batches; only then
        // is stock given back below.
        const bool applied = row->value(2).toLongLong() != 0;
        row.reset();
        // This check comes before the PIN proof is consumed, so asking to deactivate an already
        // cancelled bill does not spend the proof.
        if (status == u"cancelled")
            return Reply::fail(422, QStringLiteral("This invoice is already deactivated."));
        // From here on the proof is spent even if a later step fails with 500, so a retry needs a
        // fresh PIN check.
        if (!consumePinProof(ctx))
            return Reply::invalidField(
                QStringLiteral("pin_token"),
                QStringLiteral("The administrator PIN must be verified for this action."));

        // Stock, points, bill status and the audit row are all written inside this transaction and
        // committed by the single commit at the end.
        Transaction tx(db());
        if (!tx.isActive())
            return Reply::serverError();
        if (applied) {
            // What the bill took, less what approved returns already gave back.
            auto units = db().exec(
                QStringLiteral(
                    "SELECT i.stock_batch_id, i.total_base_units - COALESCE((SELECT SUM(ri.total_base_units) "
                    "FROM sales_return_items ri JOIN sales_returns r ON r.id = ri.return_id WHERE "
                    "ri.sales_invoice_item_id = i.id AND r.status = 'approved'), 0) FROM pos_sale_items i "
                    "WHERE i.sale_id = ? AND i.stock_batch_id IS NOT NULL"),
                {id});
            if (!units)
                return Reply::serverError();
            // Rows are copied out first so the query is released before addStock runs its updates.
            QList<QPair<qint64, double>> back;
            while (units->next())
                back.append({units->value(0).toLongLong(), units->value(1).toDouble()});
            units.reset();
            for (const auto &[batch, amount] : back) {
                // Lines with nothing left to give back, 0 or less within the tolerance, write
                // nothing.
                if (amount > kEpsilon && !addStock(ctx, batch, amount))
                    return Reply::serverError();
            }
            // The points the bill earned leave the customer's balance and the points it redeemed come
            // back, as for any bill that no longer stands.
            auto sale =
                db().exec(QStringLiteral("SELECT customer_id, loyalty_points_earned, "
                                         "loyalty_points_redeemed, net_amount FROM pos_sales WHERE id = ?"),
                          {id});
            if (!sale || !sale->next())
                return Reply::serverError();
            const qint64 customer = sale->value(0).toLongLong();
            const qint64 earned = sale->value(1).toLongLong();
            const qint64 redeemed = sale->value(2).toLongLong();
            const double net = sale->value(3).toDouble();
            sale.reset();
            if (customer > 0 &&
                !takeBackFromCustomer(db(), id, customer, earned, redeemed, net, ctx.timestamp()))
                return Reply::serverError();
        }
        // Inside the transaction, in order: mark the bill cancelled and clear its stock_applied
        // and earned points; write a 'deleted' audit row with the old and new status as small JSON
        // texts; call refreshCustomerAccount for the bill's customer, read afresh since the
        // earlier read only runs for applied bills; then commit. Any failure returns 500 without
        // committing.
        if (!db().exec(
                QStringLiteral("UPDATE pos_sales SET invoice_status = 'cancelled', stock_applied = 0, "
                               "loyalty_points_earned = 0, updated_by = ?, updated_by_name = ? WHERE id = ?"),
                {ctx.user.id, ctx.user.name, id}) ||
            !db().exec(QStringLiteral(
                           "INSERT INTO sales_audit (tenant_id, company_id, sale_id, invoice_no, user_name, "
                           "action, invoice_status, old_values, new_values, created_at, updated_at) "
                           "VALUES (?, ?, ?, ?, ?, 'deleted', 'cancelled', ?, ?, ?, ?)"),
                       {ctx.tenantId, ctx.companyId, id, invoiceNo, ctx.user.name,
                        QStringLiteral("{\"invoice_status\":\"%1\"}").arg(status),
                        QStringLiteral("{\"invoice_status\":\"cancelled\"}"), ctx.timestamp(),
                        ctx.timestamp()}) ||
            !refreshCustomerAccount(
                db(),
                db().scalar(QStringLiteral("SELECT customer_id FROM pos_sales WHERE id = ?"), {id})
                    .toLongLong(),
                ctx.timestamp()) ||
            !tx.commit())
            return Reply::serverError();
        qCInfo(lcDemo).noquote() << "bill" << invoiceNo << "deactivated";
        return Reply::ok(QJsonValue::Null, QStringLiteral("Invoice deactivated successfully."));
    }

    // Rebuilds the bill through loadSale, so the PDF shows the same data as GET /sales/{id}, with
    // each item's subtotal as its amount.
    Reply saleDocument(RequestContext &ctx, bool inline_) {
        const auto sale = loadSale(ctx, ctx.idParam());
        if (!sale)
            return Reply::serverError();
        if (sale->isEmpty())
            return Reply::notFound(QStringLiteral("Sale"));
        QStringList lines{
            QStringLiteral("Tax Invoice ") + sale->value(QStringLiteral("invoice_no")).toString(),
            QStringLiteral("Date: ") + sale->value(QStringLiteral("invoice_date")).toString(),
            QStringLiteral("Customer: ") + sale->value(QStringLiteral("customer_name")).toString(),
            QString()};
        // The file name uses the bill id, not its invoice number, e.g. Invoice_57.pdf.
        return documentReply(
            lines, sale->value(QStringLiteral("items")).toArray(), QStringLiteral("subtotal"),
            QStringLiteral("Net amount: ") + money(sale->value(QStringLiteral("net_amount")).toDouble()),
            QStringLiteral("Invoice_%1.pdf").arg(ctx.idParam()), inline_);
    }

    // Lists every sold line of saved, non-cancelled bills, newest bill first. unit_price takes
    // final_price unless it is 0, then sale_price, then mrp_per_unit: NULLIF turns a zero final
    // price into NULL so COALESCE moves on. E.g. final 0 and sale 12.5 give 12.5. gst_percent is
    // sent twice, the second time as gst_rate.
    Reply listItems(RequestContext &ctx) {
        const ListOptions options = listOptions(ctx, true);
        ListSql sql;
        sql.where.add(QStringLiteral("s.tenant_id = ? AND s.company_id = ?"), {ctx.tenantId, ctx.companyId});
        sql.where.add(QStringLiteral("s.invoice_status NOT IN ('pending', 'hold', 'cancelled')"));
        sql.addSearch(options.search, {QStringLiteral("i.product_name"), QStringLiteral("i.batch_no"),
                                       QStringLiteral("s.invoice_no")});
        return listOf(
            db(), QStringLiteral("pos_sale_items i JOIN pos_sales s ON s.id = i.sale_id"),
            QStringLiteral("i.id, i.sale_id, s.invoice_no, s.invoice_date, i.product_id, i.product_name, "
                           "i.batch_no, i.expiry_date, i.gst_percent, i.gst_percent AS gst_rate, i.subtotal, "
                           "i.quantity, i.sold_unit, COALESCE(NULLIF(i.final_price, 0), i.sale_price, "
                           "i.mrp_per_unit) AS unit_price, i.discount_amount"),
            sql, QStringLiteral("s.invoice_date DESC, i.id DESC"), options);
    }

    // ---- Returns -------------------------------------------------------------------------------

    Reply listReturns(RequestContext &ctx) {
        const ListOptions options = listOptions(ctx, true);
        ListSql sql;
        sql.where.add(QStringLiteral("t.tenant_id = ? AND t.company_id = ?"), {ctx.tenantId, ctx.companyId});
        sql.addSearch(options.search, {QStringLiteral("t.return_number"), QStringLiteral("t.customer_name")});
        // Exact filters apply to status and bill, contains filters to customer and return number,
        // and a day range to return_date.
        sql.addFilters(options,
                       {{QStringLiteral("status"), QStringLiteral("t.status")},
                        {QStringLiteral("sales_invoice_id"), QStringLiteral("t.sales_invoice_id")}},
                       {{QStringLiteral("customer_name"), QStringLiteral("t.customer_name")},
                        {QStringLiteral("return_number"), QStringLiteral("t.return_number")}},
                       {{QStringLiteral("return_date_from"), QStringLiteral("t.return_date")}},
                       {{QStringLiteral("return_date_to"), QStringLiteral("t.return_date")}});
        // The LEFT JOIN keeps a return whose bill row is gone, with invoice_no left null.
        return listOf(db(),
                      QStringLiteral("sales_returns t LEFT JOIN pos_sales s ON s.id = t.sales_invoice_id"),
                      QStringLiteral("t.*, s.invoice_no"), sql,
                      QStringLiteral("t.return_date DESC, t.id DESC"), options);
    }

    // Same nullopt and empty-object mapping to 500 and 404 as getSale.
    Reply getReturn(RequestContext &ctx) {
        const auto record = loadReturn(ctx, ctx.idParam());
        if (!record)
            return Reply::serverError();
        if (record->isEmpty())
            return Reply::notFound(QStringLiteral("Sales return"));
        return Reply::ok(*record);
    }

    Reply createReturn(RequestContext &ctx) {
        // The transaction spans writeReturn, and any refusal or failure below returns without
        // committing.
        Transaction tx(db());
        if (!tx.isActive())
            return Reply::serverError();
        // Accepts a JSON number or a numeric string; anything else reads as 0.
        const qint64 saleId = ctx.body.value(QStringLiteral("sales_invoice_id")).toVariant().toLongLong();
        std::optional<Reply> refusal;
        const auto written = writeReturn(ctx, 0, saleId, &refusal);
        if (refusal)
            return *refusal;
        if (!written || !tx.commit())
            return Reply::serverError();
        // The return is read back after commit, so a failure here reports 500 even though the
        // return is already saved.
        const auto record = loadReturn(ctx, *written);
        if (!record)
            return Reply::serverError();
        qCInfo(lcDemo).noquote() << "sales return"
                                 << record->value(QStringLiteral("return_number")).toString() << "saved as"
                                 << record->value(QStringLiteral("status")).toString();
        return Reply::created(*record, QStringLiteral("Return created successfully"));
    }

    // Replaces a return in place. Its old approved state is undone first, then the body is written
    // under the same id against the return's own bill; the body's sales_invoice_id is not read.
    // Example: turning an approved return of 5 units into a draft takes the 5 units out of the
    // batch and puts nothing back.
    Reply updateReturn(RequestContext &ctx) {
        const qint64 id = ctx.idParam();
        const auto existing = loadReturn(ctx, id);
        if (!existing)
            return Reply::serverError();
        if (existing->isEmpty())
            return Reply::notFound(QStringLiteral("Sales return"));
        Transaction tx(db());
        if (!tx.isActive())
            return Reply::serverError();
        std::optional<Reply> refusal;
        // A refusal here means the batch no longer holds the units to take out; no refusal means a
        // database failure.
        if (!undoReturn(ctx, *existing, &refusal))
            return refusal ? *refusal : Reply::serverError();
        const qint64 saleId = existing->value(QStringLiteral("sales_invoice_id")).toInteger();
        // writeReturn leaves this return's own lines out when counting what other returns take
        // back, since they are about to be rewritten.
        const auto written = writeReturn(ctx, id, saleId, &refusal);
        if (refusal)
            return *refusal;
        if (!written || !tx.commit())
            return Reply::serverError();
        const auto record = loadReturn(ctx, id);
        return record ? Reply::ok(*record, QStringLiteral("Return updated successfully"))
                      : Reply::serverError();
    }

    // Undoes the stock of an approved return and deletes its lines before its header. It then
    // recomputes the bill's status, all inside one transaction. Drafts and cancelled returns have
    // no stock to undo.
    Reply deleteReturn(RequestContext &ctx) {
        const qint64 id = ctx.idParam();
        const auto existing = loadReturn(ctx, id);
        if (!existing)
            return Reply::serverError();
        if (existing->isEmpty())
            return Reply::notFound(QStringLiteral("Sales return"));
        Transaction tx(db());
        std::optional<Reply> refusal;
        if (!tx.isActive())
            return Reply::serverError();
        if (!undoReturn(ctx, *existing, &refusal))
            return refusal ? *refusal : Reply::serverError();
        if (!db().exec(QStringLiteral("DELETE FROM sales_return_items WHERE return_id = ?"), {id}) ||
            !db().exec(QStringLiteral("DELETE FROM sales_returns WHERE id = ?"), {id}) ||
            !updateSaleStatus(existing->value(QStringLiteral("sales_invoice_id")).toInteger()) ||
            !tx.commit())
            return Reply::serverError();
        return Reply::ok(QJsonValue::Null, QStringLiteral("Sales return deleted successfully."));
    }

    Reply returnDocument(RequestContext &ctx, bool inline_) {
        const auto record = loadReturn(ctx, ctx.idParam());
        if (!record)
            return Reply::serverError();
        if (record->isEmpty())
            return Reply::notFound(QStringLiteral("Sales return"));
        // Same layout as the bill document, plus a reason line; each item's amount is its refund
        // total.
        QStringList lines{
            QStringLiteral("Sales Return ") + record->value(QStringLiteral("return_number")).toString(),
            QStringLiteral("Date: ") + record->value(QStringLiteral("return_date")).toString(),
            QStringLiteral("Customer: ") + record->value(QStringLiteral("customer_name")).toString(),
            QStringLiteral("Reason: ") + record->value(QStringLiteral("reason")).toString(), QString()};
        return documentReply(lines, record->value(QStringLiteral("items")).toArray(), QStringLiteral("total"),
                             QStringLiteral("Refund: ") +
                                 money(record->value(QStringLiteral("net_amount")).toDouble()),
                             QStringLiteral("SalesReturn_%1.pdf").arg(ctx.idParam()), inline_);
    }

    // The demo server sends no mail: it checks the return exists and the address looks like one.
    Reply emailReturn(RequestContext &ctx) {
        const auto record = loadReturn(ctx, ctx.idParam());
        if (!record)
            return Reply::serverError();
        if (record->isEmpty())
            return Reply::notFound(QStringLiteral("Sales return"));
        static const QRegularExpression address(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
        if (!address.match(ctx.body.value(QStringLiteral("to")).toString().trimmed()).hasMatch())
            return Reply::invalidField(QStringLiteral("to"),
                                       QStringLiteral("The to field must be a valid email address."));
        qCInfo(lcDemo).noquote() << "sales return"
                                 << record->value(QStringLiteral("return_number")).toString()
                                 << "e-mail accepted (not sent by the demo server)";
        return Reply::ok(QJsonValue::Null, QStringLiteral("Sales return emailed successfully"));
    }

    // ---- PIN -----------------------------------------------------------------------------------

    Reply verifyPin(RequestContext &ctx) {
        const QJsonValue pinValue = ctx.body.value(QStringLiteral("pin"));
        // The PIN must be a JSON string of 4 to 10 characters; an unquoted number reads as empty
        // and is refused.
        const QString pin = pinValue.isString() ? pinValue.toString() : QString();
        if (pin.size() < 4 || pin.size() > 10)
            return Reply::invalidField(QStringLiteral("pin"), QStringLiteral("Please enter a valid PIN"));
        // Guesses are limited per user of the company and per address.
        const QString holder =
            QStringLiteral("%1/%2/%3").arg(ctx.tenantId).arg(ctx.companyId).arg(ctx.user.id);
        // A non-zero wait refuses the request before any hashing or lookup. The holder is the same
        // key recordGuess counts against later.
        if (const qint64 wait = m_backend.guessWait(ctx, QStringLiteral("pin"), holder))
            return Reply::tooManyAttempts(wait);
        QString hash =
            db().scalar(QStringLiteral("SELECT pin_hash FROM pos_admin_pins WHERE tenant_id = ? AND "
                                       "company_id = ?"),
                        {ctx.tenantId, ctx.companyId})
                .toString();
        // On the first check for a company with no stored hash, the demo PIN's hash is inserted,
        // and the comparison below runs against it.
        if (hash.isEmpty()) {
            // A company of the demo data without a PIN yet gets the demo PIN, stored hashed.
            hash = crypto::hashPassword(kDemoPosPin);
            if (hash.isEmpty() ||
                !db().exec(
                    QStringLiteral("INSERT INTO pos_admin_pins (tenant_id, company_id, pin_hash, created_at, "
                                   "updated_at) VALUES (?, ?, ?, ?, ?)"),
                    {ctx.tenantId, ctx.companyId, hash, ctx.timestamp(), ctx.timestamp()}))
                return Reply::serverError();
        }
        // The reply is deferred because verifying the hash is slow. The check runs through
        // offThread and the answer is sent later, so the callbacks capture everything by value,
        // the request context included, since the handler returns before they run. `valid` is
        // shared between the worker job and the completion callback.
        Backend *backend = &m_backend;
        SalesDocs *self = this;
        Reply reply;
        reply.deferred = [backend, self, ctx, holder, hash, pin](std::function<void(const Reply &)> send) {
            auto valid = std::make_shared<bool>(false);
            const bool queued = backend->offThread(
                [valid, hash, pin] { *valid = crypto::verifyPassword(hash, pin); },
                [backend, self, ctx, holder, valid, send]() mutable {
                    // Time has passed since the request, so the clock is refreshed before the
                    // guess is recorded and the proof's expiry is set.
                    ctx.now = backend->now();
                    // Success and failure are both recorded, after the check, against the holder
                    // counted by guessWait.
                    backend->recordGuess(ctx, QStringLiteral("pin"), holder, *valid);
                    if (!*valid) {
                        send(Reply::fail(422, QStringLiteral("Invalid PIN")));
                        return;
                    }
                    send(Reply::ok(QJsonObject{{QStringLiteral("verified"), true},
                                               {QStringLiteral("pin_token"), self->issuePinProof(ctx)},
                                               {QStringLiteral("expires_in"), kPinProofLifetimeSecs}},
                                   QStringLiteral("PIN verified")));
                });
            // When offThread does not take the job, no guess is recorded and the client is asked
            // to retry.
            if (!queued)
                send(Reply::fail(503, QStringLiteral("The server is busy. Please try again in a moment.")));
        };
        return reply;
    }

    // A verified PIN gives a proof that one protected action of the same user and company may carry
    // within a few minutes; it is used once.
    QString issuePinProof(const RequestContext &ctx) {
        // Expired proofs are removed on each issue, so after this call the map holds only proofs
        // still valid at this request's time. Only the token's hash is kept, and the raw token
        // goes to the client this once.
        const QDateTime now = ctx.now;
        for (auto it = m_pinProofs.begin(); it != m_pinProofs.end();) {
            if (it->expires <= now)
                it = m_pinProofs.erase(it);
            else
                ++it;
        }
        const QString token = crypto::newToken();
        m_pinProofs.insert(crypto::tokenHash(token), PinProof{ctx.tenantId, ctx.companyId, ctx.user.id,
                                                              now.addSecs(kPinProofLifetimeSecs)});
        return token;
    }

    // Takes the request's PIN proof (the pin_token field); false when it is missing, expired, used or
    // another user's.
    bool consumePinProof(const RequestContext &ctx) {
        // The body's pin_token is read first, and the X-Pin-Token header only when that is empty.
        // A token of any length other than 64 characters is refused without a lookup.
        QString token = ctx.body.value(QStringLiteral("pin_token")).toString().trimmed();
        if (token.isEmpty())
            token = QString::fromLatin1(ctx.header("X-Pin-Token"));
        if (token.size() != 64)
            return false;
        const auto it = m_pinProofs.constFind(crypto::tokenHash(token));
        if (it == m_pinProofs.constEnd())
            return false;
        // The proof is removed before its owner and expiry are checked. So a proof shown by
        // another user, or after it expired, is spent as well.
        const PinProof proof = *it;
        m_pinProofs.erase(it);
        // All four must hold: same tenant, same company, same user, and an expiry still after the
        // request time.
        return proof.tenantId == ctx.tenantId && proof.companyId == ctx.companyId &&
               proof.userId == ctx.user.id && proof.expires > ctx.now;
    }

private:
    // The bill columns shown in lists; stock_applied and the lines are left out.
    static QString saleColumns() {
        return QStringLiteral(
            "t.id, t.invoice_no, t.invoice_date, t.customer_id, t.customer_name, t.customer_phone, "
            "t.doctor_name, t.created_by_name, t.terminal_id, t.subtotal, t.discount, "
            "t.taxable_amount, t.net_amount, t.payment_mode, t.invoice_status, t.payment_status, "
            "t.amount_paid, t.amount_due, t.created_at, t.updated_at");
    }

    // Shared by the sales list and the stats, so both honour the same filter keys.
    static void addSaleFilters(ListSql &sql, const ListOptions &options) {
        sql.addFilters(options,
                       {{QStringLiteral("terminal_id"), QStringLiteral("t.terminal_id")},
                        {QStringLiteral("payment_status"), QStringLiteral("t.payment_status")},
                        {QStringLiteral("invoice_status"), QStringLiteral("t.invoice_status")},
                        {QStringLiteral("payment_mode"), QStringLiteral("t.payment_mode")}},
                       {{QStringLiteral("invoice_no"), QStringLiteral("t.invoice_no")},
                        {QStringLiteral("customer_name"), QStringLiteral("t.customer_name")},
                        {QStringLiteral("doctor_name"), QStringLiteral("t.doctor_name")},
                        {QStringLiteral("created_by_name"), QStringLiteral("t.created_by_name")}},
                       {{QStringLiteral("invoice_date_from"), QStringLiteral("t.invoice_date")}},
                       {{QStringLiteral("invoice_date_to"), QStringLiteral("t.invoice_date")}});
    }

    Reply listAudit(RequestContext &ctx, const ListOptions &options) {
        // Builds the bill history from three sources. It takes a 'created' row for every bill, an
        // 'updated' row for a bill whose updated_at is later than created_at (its latest update
        // only), and the rows of sales_audit. Each row carries the bill id as id and is listed
        // newest first. The date filters act on the history row's time under either key name.
        const QString audit = QStringLiteral(
            "(SELECT s.created_at AS created_at, s.invoice_no, s.created_by_name AS user_name, 'created' AS "
            "action, "
            "s.invoice_status, NULL AS old_values, NULL AS new_values, s.id AS sale_id, s.tenant_id, "
            "s.company_id "
            "FROM pos_sales s UNION ALL SELECT s.updated_at, s.invoice_no, s.updated_by_name, 'updated', "
            "s.invoice_status, NULL, NULL, s.id, s.tenant_id, s.company_id FROM pos_sales s WHERE "
            "s.updated_at > "
            "s.created_at UNION ALL SELECT a.created_at, a.invoice_no, a.user_name, a.action, "
            "a.invoice_status, "
            "a.old_values, a.new_values, a.sale_id, a.tenant_id, a.company_id FROM sales_audit a) t");
        ListSql sql;
        sql.where.add(QStringLiteral("t.tenant_id = ? AND t.company_id = ?"), {ctx.tenantId, ctx.companyId});
        sql.addSearch(options.search, {QStringLiteral("t.user_name"), QStringLiteral("t.invoice_no")});
        sql.addFilters(options, {{QStringLiteral("action"), QStringLiteral("t.action")}},
                       {{QStringLiteral("user_name"), QStringLiteral("t.user_name")}},
                       {{QStringLiteral("invoice_date_from"), QStringLiteral("t.created_at")},
                        {QStringLiteral("from_date"), QStringLiteral("t.created_at")}},
                       {{QStringLiteral("invoice_date_to"), QStringLiteral("t.created_at")},
                        {QStringLiteral("to_date"), QStringLiteral("t.created_at")}});
        return listOf(db(), audit,
                      QStringLiteral("t.sale_id AS id, t.created_at, t.invoice_no, t.user_name, t.action, "
                                     "t.invoice_status, t.old_values, t.new_values"),
                      sql, QStringLiteral("t.created_at DESC"), options);
    }

    std::optional<QJsonObject> loadSale(const RequestContext &ctx, qint64 id) {
        auto row = db().exec(
            QStringLiteral("SELECT * FROM pos_sales WHERE id = ? AND tenant_id = ? AND company_id = ?"),
            {id, ctx.tenantId, ctx.companyId});
        if (!row)
            return std::nullopt;
        if (!row->next())
            return QJsonObject();
        QJsonObject sale = db().rowToJson(*row, nullptr);
        row.reset();
        // An internal flag, not sent to clients.
        sale.remove(QStringLiteral("stock_applied"));
        sale.insert(QStringLiteral("staff_name"), sale.value(QStringLiteral("created_by_name")));
        // A bill paid in full at the counter may not record the amount paid.
        const double paid = sale.value(QStringLiteral("amount_paid")).toDouble();
        const QString payment = sale.value(QStringLiteral("payment_status")).toString();
        // Example: amount_paid 0 with status paid and net 450 gives 450. amount_paid 0 with status
        // unpaid gives 0, and amount_paid 200 gives 200 whatever the status.
        sale.insert(QStringLiteral("paid_amount"), paid > 0 || (payment != u"paid" && payment != u"completed")
                                                       ? paid
                                                       : sale.value(QStringLiteral("net_amount")).toDouble());
        // The returned sums come from every return that is not cancelled, drafts included. That is
        // the same rule writeReturn uses for what is left to return.
        auto items = db().exec(
            QStringLiteral(
                "SELECT i.*, COALESCE(r.quantity, 0) AS returned_quantity, COALESCE(r.amount, 0) AS "
                "returned_amount, COALESCE(r.units, 0) AS returned_units FROM pos_sale_items i LEFT JOIN "
                "(SELECT ri.sales_invoice_item_id, SUM(ri.quantity) AS quantity, SUM(ri.total) AS amount, "
                "SUM(ri.total_base_units) AS units FROM sales_return_items ri JOIN "
                "sales_returns rr ON rr.id = ri.return_id WHERE rr.status != 'cancelled' GROUP BY "
                "ri.sales_invoice_item_id) r ON r.sales_invoice_item_id = i.id WHERE i.sale_id = ? "
                "ORDER BY i.id"),
            {id});
        if (!items)
            return std::nullopt;
        QJsonArray list;
        while (items->next()) {
            QJsonObject item = db().rowToJson(*items, nullptr);
            item.insert(QStringLiteral("mrp"), item.value(QStringLiteral("mrp_per_unit")));
            // A bill saved before the rate was kept: its rate is what the line cost before its
            // discount, per unit sold.
            const double quantity = item.value(QStringLiteral("quantity")).toDouble();
            // Example: subtotal 90, discount 10 and quantity 4 give 25 per unit.
            if (item.value(QStringLiteral("unit_price")).toDouble() == 0.0 && quantity > 0)
                item.insert(QStringLiteral("unit_price"),
                            r2((item.value(QStringLiteral("subtotal")).toDouble() +
                                item.value(QStringLiteral("discount_amount")).toDouble()) /
                               quantity));
            list.append(item);
        }
        items.reset();
        sale.insert(QStringLiteral("items"), list);
        const qint64 customerId = sale.value(QStringLiteral("customer_id")).toInteger();
        // customer is null when the bill has none or its row is missing; only a failed query gives
        // nullopt.
        if (customerId > 0) {
            auto customer = db().exec(QStringLiteral("SELECT * FROM customers WHERE id = ?"), {customerId});
            if (!customer)
                return std::nullopt;
            sale.insert(QStringLiteral("customer"),
                        customer->next() ? QJsonValue(db().rowToJson(*customer, nullptr)) : QJsonValue());
        } else {
            sale.insert(QStringLiteral("customer"), QJsonValue());
        }
        return sale;
    }

    // Same contract as loadSale: nullopt on failure, and an empty object when the return is not in
    // the caller's company. Lines come in id order and get client aliases: total_units, unit,
    // price and amount.
    std::optional<QJsonObject> loadReturn(const RequestContext &ctx, qint64 id) {
        auto row =
            db().exec(QStringLiteral("SELECT r.*, s.invoice_no FROM sales_returns r LEFT JOIN pos_sales s ON "
                                     "s.id = r.sales_invoice_id WHERE r.id = ? AND r.tenant_id = ? AND "
                                     "r.company_id = ?"),
                      {id, ctx.tenantId, ctx.companyId});
        if (!row)
            return std::nullopt;
        if (!row->next())
            return QJsonObject();
        QJsonObject record = db().rowToJson(*row, nullptr);
        row.reset();
        auto items = db().exec(
            QStringLiteral("SELECT * FROM sales_return_items WHERE return_id = ? ORDER BY id"), {id});
        if (!items)
            return std::nullopt;
        QJsonArray list;
        while (items->next()) {
            QJsonObject item = db().rowToJson(*items, nullptr);
            item.insert(QStringLiteral("total_units"), item.value(QStringLiteral("total_base_units")));
            item.insert(QStringLiteral("unit"), item.value(QStringLiteral("sold_unit")));
            item.insert(QStringLiteral("price"), item.value(QStringLiteral("mrp_per_unit")));
            item.insert(QStringLiteral("amount"), item.value(QStringLiteral("total")));
            list.append(item);
        }
        record.insert(QStringLiteral("items"), list);
        return record;
    }

    // Adds units to a batch of the caller's company, and negative units take them out. True only
    // means the statement ran: a batch id outside the company matches no row and still counts as
    // success.
    bool addStock(const RequestContext &ctx, qint64 batchId, double units) {
        return db()
            .exec(QStringLiteral(
                      "UPDATE stock_batches SET current_quantity = current_quantity + ?, updated_at = ? "
                      "WHERE id = ? AND tenant_id = ? AND company_id = ?"),
                  {units, ctx.timestamp(), batchId, ctx.tenantId, ctx.companyId})
            .has_value();
    }

    // Takes out of the batches what an approved return put in. Refused when the stock has been sold since.
    bool undoReturn(const RequestContext &ctx, const QJsonObject &existing, std::optional<Reply> *refusal) {
        // Drafts and cancelled returns put no stock in, so there is nothing to take out.
        if (existing.value(QStringLiteral("status")).toString() != u"approved")
            return true;
        for (const QJsonValue &v : existing.value(QStringLiteral("items")).toArray()) {
            const QJsonObject item = v.toObject();
            const qint64 batch = item.value(QStringLiteral("stock_batch_id")).toInteger();
            const double units = item.value(QStringLiteral("total_base_units")).toDouble();
            // Lines without a batch or without units gave nothing back.
            if (batch <= 0 || units <= 0)
                continue;
            const QVariant current = db().scalar(
                QStringLiteral("SELECT current_quantity FROM stock_batches WHERE id = ?"), {batch});
            // Example: 5 units were returned and the batch now holds 3, so the undo is refused.
            // When the batch row is not found, the check is skipped and the update changes
            // nothing.
            if (current.isValid() && current.toDouble() + kEpsilon < units) {
                *refusal = Reply::fail(422, QStringLiteral("Insufficient stock to undo the return of %1: the "
                                                           "returned units have been sold again.")
                                                .arg(item.value(QStringLiteral("product_name")).toString()));
                return false;
            }
            // A database failure returns false without a refusal, which callers answer with 500.
            if (!addStock(ctx, batch, -units))
                return false;
        }
        return true;
    }

    // One bill line, with what the bill's other non-cancelled returns already take back of it in
    // quantity, refund and base units.
    struct SoldLine {
        QJsonObject item;
        double quantity = 0, subtotal = 0, baseUnits = 0;
        double returnedQuantity = 0, returnedAmount = 0, returnedUnits = 0;
        double paidShare = 0; // the line's share of what the bill was paid
    };

    // Writes a return (id 0: a new one) for the bill from the request body, checked against what the
    // bill's other returns already take back. Returns the id; `refusal` set when the body is refused.
    std::optional<qint64> writeReturn(RequestContext &ctx, qint64 id, qint64 saleId,
                                      std::optional<Reply> *refusal) {
        // Order of work: check the bill, then read and check the body while collecting every
        // error, then write. Nothing is written while any error stands, and on an update the
        // caller has already undone the old state.
        const QJsonObject &body = ctx.body;
        auto sale =
            db().exec(QStringLiteral("SELECT id, invoice_status, stock_applied, customer_id, customer_name, "
                                     "customer_phone, customer_address, net_amount, igst_amount FROM "
                                     "pos_sales WHERE id = ? AND tenant_id = ? AND company_id = ?"),
                      {saleId, ctx.tenantId, ctx.companyId});
        if (!sale)
            return std::nullopt;
        if (!sale->next()) {
            *refusal = Reply::invalidField(QStringLiteral("sales_invoice_id"),
                                           QStringLiteral("The selected sales invoice does not exist."));
            return std::nullopt;
        }
        const QString saleStatus = sale->value(1).toString();
        const bool stockApplied = sale->value(2).toLongLong() != 0;
        const QVariant saleCustomer = sale->value(3);
        const QString saleCustomerName = sale->value(4).toString();
        const QString salePhone = sale->value(5).toString();
        const QString saleAddress = sale->value(6).toString();
        const double salePaid = sale->value(7).toDouble();
        // A return is taxed as its bill was: IGST on an inter-state bill, else CGST and SGST.
        const bool interState = sale->value(8).toDouble() > 0;
        sale.reset();
        // Pending, held or cancelled bills are refused. A bill already partly or fully returned
        // may still take a return, within the limits checked below.
        if (saleStatus != u"completed" && saleStatus != u"partially_returned" && saleStatus != u"returned") {
            *refusal = Reply::fail(422, QStringLiteral("Only a completed invoice can take a return."));
            return std::nullopt;
        }
        // A missing or non-string status means draft. The value is trimmed and lower-cased, so "
        // Approved" is accepted.
        const QString status =
            body.value(QStringLiteral("status")).toString(QStringLiteral("draft")).trimmed().toLower();
        FieldErrors errors;
        if (status != u"draft" && status != u"approved" && status != u"cancelled")
            errors.add(QStringLiteral("status"),
                       QStringLiteral("The status must be draft, approved or cancelled."));
        // Only the first ten characters are kept, so a full timestamp is cut to its day; an empty
        // value means today.
        QString returnDate = body.value(QStringLiteral("return_date")).toString().left(10);
        if (returnDate.isEmpty())
            returnDate = ctx.today();
        else if (!QDate::fromString(returnDate, Qt::ISODate).isValid())
            errors.add(QStringLiteral("return_date"),
                       QStringLiteral("The return date must be a date (YYYY-MM-DD)."));

        // What each line of the bill sold, and what the other returns take back.
        QHash<qint64, SoldLine> sold;
        // rr.id != ? leaves out the return being rewritten; for a new return the id is 0, which
        // leaves out none. Cancelled returns count for nothing.
        auto lines = db().exec(
            QStringLiteral(
                "SELECT i.*, COALESCE(r.quantity, 0) AS rq, COALESCE(r.amount, 0) AS ra, COALESCE(r.units, "
                "0) "
                "AS ru FROM pos_sale_items i LEFT JOIN (SELECT ri.sales_invoice_item_id, SUM(ri.quantity) "
                "AS quantity, SUM(ri.total) AS amount, SUM(ri.total_base_units) AS units FROM "
                "sales_return_items ri JOIN sales_returns rr ON rr.id = ri.return_id WHERE rr.status != "
                "'cancelled' AND rr.id != ? GROUP BY ri.sales_invoice_item_id) r ON "
                "r.sales_invoice_item_id = i.id WHERE i.sale_id = ? ORDER BY i.id"),
            {id, saleId});
        if (!lines)
            return std::nullopt;
        // order keeps the bill's line order, so the amounts and shares below stay aligned by
        // index.
        QList<qint64> order;
        while (lines->next()) {
            SoldLine line;
            line.item = db().rowToJson(*lines, nullptr);
            line.quantity = line.item.value(QStringLiteral("quantity")).toDouble();
            line.subtotal = line.item.value(QStringLiteral("subtotal")).toDouble();
            line.baseUnits = line.item.value(QStringLiteral("total_base_units")).toDouble();
            line.returnedQuantity = line.item.value(QStringLiteral("rq")).toDouble();
            line.returnedAmount = line.item.value(QStringLiteral("ra")).toDouble();
            line.returnedUnits = line.item.value(QStringLiteral("ru")).toDouble();
            sold.insert(line.item.value(QStringLiteral("id")).toInteger(), line);
            order.append(line.item.value(QStringLiteral("id")).toInteger());
        }
        lines.reset();
        // Each line's share of what the bill was paid: the bill discount, round-off and loyalty
        // deduction fall on the lines in proportion to their amounts, as the client reckons them.
        {
            QList<double> amounts;
            for (qint64 itemId : std::as_const(order))
                amounts.append(sold.value(itemId).subtotal);
            // The amount shared out is the bill's net_amount, read into salePaid above.
            const QList<double> shares = sales::taxrule::shareOut(amounts, salePaid);
            for (qsizetype i = 0; i < order.size(); ++i)
                sold[order[i]].paidShare = shares[i];
        }

        // One accepted body entry, with its units and the refund and tax the server worked out for
        // it.
        struct Out {
            qint64 itemId = 0;
            QJsonObject in;
            double quantity = 0, units = 0, total = 0, taxable = 0, cgst = 0, sgst = 0, igst = 0;
        };
        QList<Out> out;
        // Two body entries for the same bill line are added up here. The limits then apply to
        // their sum, and the second entry's refund continues from where the first left off.
        QHash<qint64, Out> perItem; // sums of one bill line within this return
        const QJsonValue itemsValue = body.value(QStringLiteral("items"));
        const QJsonArray items = itemsValue.toArray();
        if (!itemsValue.isArray() || items.isEmpty())
            errors.add(QStringLiteral("items"), QStringLiteral("Please select at least one item to return"));
        // Each problem adds an error and skips the entry, so a refused entry adds nothing to the
        // sums. Every entry is still checked, so the client gets all errors at once.
        for (qsizetype i = 0; i < items.size(); ++i) {
            const QString prefix = QStringLiteral("items.%1.").arg(i);
            const QJsonObject in = items.at(i).toObject();
            Out o;
            o.in = in;
            // Read as a number or numeric string, else 0, which is refused below as not a line of
            // this bill.
            o.itemId = in.value(QStringLiteral("sales_invoice_item_id")).toVariant().toLongLong();
            if (!sold.contains(o.itemId)) {
                errors.add(prefix + QStringLiteral("sales_invoice_item_id"),
                           QStringLiteral("The item is not a line of this invoice."));
                continue;
            }
            const SoldLine &line = sold.value(o.itemId);
            // Accepts a JSON number or a numeric string. A missing key, another type, a non-finite
            // or a negative value is an error under items.N.key, which makes quantity required.
            const auto number = [&](const char *key, double *target) {
                const QJsonValue v = in.value(QLatin1String(key));
                bool ok = v.isDouble();
                double d = v.toDouble();
                if (v.isString())
                    d = v.toString().toDouble(&ok);
                if (!ok || !std::isfinite(d) || d < 0) {
                    errors.add(prefix + QLatin1String(key),
                               QStringLiteral("The %1 must be a number of 0 or more.")
                                   .arg(fieldLabel(QLatin1String(key))));
                    return false;
                }
                *target = d;
                return true;
            };
            if (!number("quantity", &o.quantity))
                continue;
            // -1 marks that the client sent no total, so no comparison is made.
            double claimed = -1;
            if (in.contains(QStringLiteral("total")) && !number("total", &claimed))
                continue;
            // Zero passes number() but is refused here.
            if (o.quantity <= 0) {
                errors.add(prefix + QStringLiteral("quantity"),
                           QStringLiteral("The quantity must be above 0."));
                continue;
            }
            if (in.contains(QStringLiteral("total_base_units"))) {
                if (!number("total_base_units", &o.units))
                    continue;
            } else {
                // Without total_base_units, the units follow the line's own ratio. A line that
                // sold 2 packs as 20 base units turns a return of 1 pack into 10 units. A line
                // with no quantity uses the quantity as is.
                o.units = line.quantity > 0 ? o.quantity * line.baseUnits / line.quantity : o.quantity;
            }
            Out &sum = perItem[o.itemId];
            // The refund is the server's own reckoning of what was paid for these units.
            const double soldUnits = line.baseUnits > 0 ? line.baseUnits : line.quantity;
            const double units = line.baseUnits > 0 ? o.units : o.quantity;
            const double already =
                line.baseUnits > 0 ? line.returnedUnits + sum.units : line.returnedQuantity + sum.quantity;
            // lineRefund is given the line's paid share, the amount it sold, what is already back
            // and already refunded, and what this entry returns.
            o.total = sales::taxrule::lineRefund(line.paidShare, soldUnits, already,
                                                 line.returnedAmount + sum.total, units);
            const double gst = line.item.value(QStringLiteral("gst_percent")).toDouble();
            // The refund is taken as tax-inclusive and split at the line's GST rate, into IGST
            // alone or into CGST and SGST as the bill was taxed.
            const sales::taxrule::TaxSplit split = sales::taxrule::splitInclusive(o.total, gst, interState);
            o.taxable = split.taxable;
            o.cgst = split.cgst;
            o.sgst = split.sgst;
            o.igst = split.igst;
            // The client reckons the refund the same way; a different figure is refused, never
            // quietly replaced, so what the screen showed is what is stored.
            if (claimed >= 0 && std::fabs(r2(claimed) - o.total) > 0.005) {
                const QString name = line.item.value(QStringLiteral("product_name")).toString();
                errors.add(prefix + QStringLiteral("total"),
                           claimed > o.total
                               ? QStringLiteral("The refund for %1 exceeds what was paid for it (%2).")
                                     .arg(name, money(o.total))
                               : QStringLiteral("The refund for %1 should be %2, what was paid for it.")
                                     .arg(name, money(o.total)));
                continue;
            }
            sum.quantity += o.quantity;
            sum.units += o.units;
            sum.total += o.total;
            out.append(o);
        }
        // Limits are skipped for a cancelled return, since it takes nothing back and other returns
        // leave it out of their counts.
        if (status != u"cancelled") {
            for (auto it = perItem.constBegin(); it != perItem.constEnd(); ++it) {
                const SoldLine &line = sold.value(it.key());
                const QString name = line.item.value(QStringLiteral("product_name")).toString();
                // Example: 10 sold and 6 taken back by other returns leave 4, so asking 5 is
                // refused with both figures. When all 10 are already back, the message says
                // returned in full.
                const double left = line.quantity - line.returnedQuantity;
                if (it->quantity > left + kEpsilon) {
                    errors.add(QStringLiteral("items"),
                               left <= kEpsilon
                                   ? QStringLiteral("%1 has already been returned in full.").arg(name)
                                   : QStringLiteral(
                                         "Cannot return more than %1 of %2: sold %3, already returned %4.")
                                         .arg(QString::number(left), name, QString::number(line.quantity),
                                              QString::number(line.returnedQuantity)));
                    // Once the quantity is over its limit, the unit and refund checks would only
                    // repeat the error.
                    continue;
                }
                // Units are checked on their own because the body may send its own
                // total_base_units.
                if (line.baseUnits > 0 && it->units > line.baseUnits - line.returnedUnits + kEpsilon)
                    errors.add(QStringLiteral("items"),
                               QStringLiteral("The returned units of %1 exceed the units sold.").arg(name));
                // Example: a line whose share is 500, with 450 already refunded, allows up to
                // 50.005 more.
                if (it->total > r2(line.paidShare - line.returnedAmount) + 0.005)
                    errors.add(QStringLiteral("items"),
                               QStringLiteral("The refund for %1 exceeds what was paid for it.").arg(name));
            }
        }
        // Nothing has been written by this call yet. On an update, the stock already undone stays
        // uncommitted along with the refusal.
        if (!errors.isEmpty()) {
            *refusal = errors.reply();
            return std::nullopt;
        }

        // Header totals are sums of the unrounded line figures, rounded once when written;
        // net_amount is stored equal to total.
        double total = 0, taxable = 0, cgst = 0, sgst = 0, igst = 0;
        for (const Out &o : out) {
            total += o.total;
            taxable += o.taxable;
            cgst += o.cgst;
            sgst += o.sgst;
            igst += o.igst;
        }
        const QString reason = body.value(QStringLiteral("reason")).toString().left(1000);
        // The customer id comes from the bill. Name, phone and address come from the body when
        // given as strings, else from the bill.
        QVariant customerId = saleCustomer;
        const QString customerName = body.value(QStringLiteral("customer_name")).toString(saleCustomerName);
        const QString phone = body.value(QStringLiteral("phone")).toString(salePhone);
        const QString address = body.value(QStringLiteral("address")).toString(saleAddress);
        qint64 returnId = id;
        if (id == 0) {
            // Example: 41 returns already in the company give SR-000042. The count covers every
            // return of the company, whatever its bill or status.
            const qint64 count =
                db().scalar(QStringLiteral("SELECT COUNT(*) FROM sales_returns WHERE tenant_id = ? AND "
                                           "company_id = ?"),
                            {ctx.tenantId, ctx.companyId})
                    .toLongLong();
            const QString number = QStringLiteral("SR-%1").arg(count + 1, 6, 10, QLatin1Char('0'));
            returnId = db().insert(
                QStringLiteral(
                    "INSERT INTO sales_returns (tenant_id, company_id, return_number, sales_invoice_id, "
                    "customer_id, customer_name, phone, address, return_date, reason, status, total, "
                    "taxable_amount, igst_amount, cgst_amount, sgst_amount, net_amount, created_by, "
                    "created_by_name, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                    "?, ?, ?, ?, ?, ?, ?, ?)"),
                {ctx.tenantId,  ctx.companyId,   number,         saleId,   customerId, customerName,
                 phone,         address,         returnDate,     reason,   status,     r2(total),
                 r2(taxable),   r2(igst),        r2(cgst),       r2(sgst), r2(total),  ctx.user.id,
                 ctx.user.name, ctx.timestamp(), ctx.timestamp()});
            if (!returnId)
                return std::nullopt;
        } else {
            // An update keeps the number, bill, customer id and creator and rewrites the rest. It
            // replaces all lines by deleting them and inserting the new set below.
            if (!db().exec(
                    QStringLiteral("UPDATE sales_returns SET customer_name = ?, phone = ?, address = ?, "
                                   "return_date = ?, reason = ?, status = ?, total = ?, taxable_amount = ?, "
                                   "igst_amount = ?, cgst_amount = ?, sgst_amount = ?, net_amount = ?, "
                                   "updated_at = ? WHERE id = ?"),
                    {customerName, phone, address, returnDate, reason, status, r2(total), r2(taxable),
                     r2(igst), r2(cgst), r2(sgst), r2(total), ctx.timestamp(), id}) ||
                !db().exec(QStringLiteral("DELETE FROM sales_return_items WHERE return_id = ?"), {id}))
                return std::nullopt;
        }
        for (const Out &o : out) {
            const QJsonObject &s = sold.value(o.itemId).item;
            const QVariant batch = s.value(QStringLiteral("stock_batch_id")).toVariant();
            QString soldUnit = s.value(QStringLiteral("sold_unit")).toString();
            if (soldUnit.isEmpty())
                soldUnit = s.value(QStringLiteral("base_unit")).toString();
            // mrp_per_unit here holds the refund per returned quantity, e.g. 45 for 3 gives 15,
            // not the product's MRP; stock goes back only when the bill had stock applied and the
            // line has a batch.
            if (!db().exec(
                    QStringLiteral(
                        "INSERT INTO sales_return_items (tenant_id, company_id, return_id, "
                        "sales_invoice_item_id, stock_batch_id, product_id, product_name, brand_name, "
                        "manufacturer, hsn_code, batch_no, expiry_date, gst_percent, pack_size, pack_type, "
                        "base_unit, sold_unit, quantity, total_base_units, mrp_per_unit, "
                        "purchase_price_per_unit, landed_cost, taxable_amount, igst_amount, cgst_amount, "
                        "sgst_amount, total, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                        "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {ctx.tenantId,
                     ctx.companyId,
                     returnId,
                     o.itemId,
                     batch,
                     s.value(QStringLiteral("product_id")).toVariant(),
                     s.value(QStringLiteral("product_name")).toVariant(),
                     s.value(QStringLiteral("brand_name")).toVariant(),
                     s.value(QStringLiteral("manufacturer")).toVariant(),
                     s.value(QStringLiteral("hsn_code")).toVariant(),
                     s.value(QStringLiteral("batch_no")).toVariant(),
                     s.value(QStringLiteral("expiry_date")).toVariant(),
                     s.value(QStringLiteral("gst_percent")).toVariant(),
                     s.value(QStringLiteral("pack_size")).toVariant(),
                     s.value(QStringLiteral("pack_type")).toVariant(),
                     s.value(QStringLiteral("base_unit")).toVariant(),
                     soldUnit,
                     o.quantity,
                     o.units,
                     o.quantity > 0 ? r2(o.total / o.quantity) : 0.0,
                     s.value(QStringLiteral("purchase_price_per_unit")).toVariant(),
                     s.value(QStringLiteral("landed_cost")).toVariant(),
                     o.taxable,
                     o.igst,
                     o.cgst,
                     o.sgst,
                     o.total,
                     ctx.timestamp(),
                     ctx.timestamp()}))
                return std::nullopt;
            // An approved return puts the units back into the batch the line was sold from.
            if (status == u"approved" && stockApplied && !batch.isNull() && o.units > 0 &&
                !addStock(ctx, batch.toLongLong(), o.units))
                return std::nullopt;
        }
        // The bill's status is recomputed in the same transaction after the lines are written, so
        // it counts this return's new state.
        if (!updateSaleStatus(saleId))
            return std::nullopt;
        return returnId;
    }

    // A bill whose lines are all taken back by approved returns is "returned" (and refunded), partly
    // taken back "partially_returned", otherwise back to "completed".
    bool updateSaleStatus(qint64 saleId) {
        auto query = db().exec(
            QStringLiteral(
                "SELECT i.quantity, COALESCE((SELECT SUM(ri.quantity) FROM sales_return_items ri JOIN "
                "sales_returns r ON r.id = ri.return_id WHERE ri.sales_invoice_item_id = i.id AND r.status = "
                "'approved'), 0) FROM pos_sale_items i WHERE i.sale_id = ?"),
            {saleId});
        if (!query)
            return false;
        // any: some line has approved quantity back. all: every line is fully back. A bill with
        // lines of 2 and 3 and 2 and 0 back becomes partially_returned; with 2 and 3 back it
        // becomes returned.
        bool any = false, all = true;
        while (query->next()) {
            const double q = query->value(0).toDouble();
            const double back = query->value(1).toDouble();
            any = any || back > kEpsilon;
            all = all && back + kEpsilon >= q;
        }
        query.reset();
        const QString status =
            !any ? QStringLiteral("completed")
                 : (all ? QStringLiteral("returned") : QStringLiteral("partially_returned"));
        // payment_status becomes refunded when the bill is fully returned. It goes back to paid
        // when it was refunded and no longer is, and otherwise stays. The status guard leaves
        // pending, held and cancelled bills untouched, so a deactivated bill stays cancelled after
        // one of its returns is deleted.
        return db()
            .exec(QStringLiteral(
                      "UPDATE pos_sales SET invoice_status = ?, payment_status = CASE WHEN ? THEN 'refunded' "
                      "WHEN payment_status = 'refunded' THEN 'paid' ELSE payment_status END WHERE id = ? AND "
                      "invoice_status IN ('completed', 'partially_returned', 'returned')"),
                  {status, any && all, saleId})
            .has_value();
    }

    // Owner and expiry of an issued proof, checked by consumePinProof.
    struct PinProof {
        qint64 tenantId = 0;
        qint64 companyId = 0;
        qint64 userId = 0;
        QDateTime expires;
    };

    Backend &m_backend;
    QHash<QString, PinProof> m_pinProofs; // by token hash
};

} // namespace

void registerSalesDocsRoutes(Backend &backend) {
    // One SalesDocs serves all routes, kept alive by the shared_ptr the route lambdas hold.
    // Because of that, the proofs verify-pos-pin issues are the ones deactivate consumes.
    auto docs = std::make_shared<SalesDocs>(backend);
    Router &r = backend.router();
    // Adapts a member function to a route handler over the shared instance; document does the same
    // with the inline flag fixed per route.
    const auto on = [docs](Reply (SalesDocs::*fn)(RequestContext &)) {
        return [docs, fn](RequestContext &ctx) { return (*docs.*fn)(ctx); };
    };
    const auto document = [docs](Reply (SalesDocs::*fn)(RequestContext &, bool), bool inline_) {
        return [docs, fn, inline_](RequestContext &ctx) { return (*docs.*fn)(ctx, inline_); };
    };
    const QString viewSales = QStringLiteral("view_sales_invoices");
    const QString manageSales = QStringLiteral("manage_sales_invoices");
    const QString viewReturns = QStringLiteral("view_sales_returns");
    const QString manageReturns = QStringLiteral("manage_sales_returns");

    // The fourth argument names the permission a route asks for; pending-old and the PIN check are
    // added without one.
    r.add(Method::Get, QStringLiteral("/sales"), on(&SalesDocs::listSales), viewSales);
    r.add(Method::Get, QStringLiteral("/sales/stats"), on(&SalesDocs::stats), viewSales);
    r.add(Method::Get, QStringLiteral("/sales/pending-old"), on(&SalesDocs::pendingOld));
    r.add(Method::Get, QStringLiteral("/sales/{id}"), on(&SalesDocs::getSale), viewSales);
    // DELETE on a bill deactivates it; the bill row stays.
    r.add(Method::Delete, QStringLiteral("/sales/{id}"), on(&SalesDocs::deactivate), manageSales);
    // Download and preview share saleDocument and differ only in the inline_ flag.
    r.add(Method::Get, QStringLiteral("/sales/{id}/download-invoice"),
          document(&SalesDocs::saleDocument, false), viewSales);
    r.add(Method::Get, QStringLiteral("/sales/{id}/preview-invoice"),
          document(&SalesDocs::saleDocument, true), viewSales);
    r.add(Method::Get, QStringLiteral("/sales-items"), on(&SalesDocs::listItems), viewSales);

    r.add(Method::Get, QStringLiteral("/sales-returns"), on(&SalesDocs::listReturns), viewReturns);
    r.add(Method::Post, QStringLiteral("/sales-returns"), on(&SalesDocs::createReturn), manageReturns);
    r.add(Method::Get, QStringLiteral("/sales-returns/{id}"), on(&SalesDocs::getReturn), viewReturns);
    // PUT and POST both update a return.
    r.add(Method::Put, QStringLiteral("/sales-returns/{id}"), on(&SalesDocs::updateReturn), manageReturns);
    r.add(Method::Post, QStringLiteral("/sales-returns/{id}"), on(&SalesDocs::updateReturn), manageReturns);
    r.add(Method::Delete, QStringLiteral("/sales-returns/{id}"), on(&SalesDocs::deleteReturn), manageReturns);
    r.add(Method::Get, QStringLiteral("/sales-returns/{id}/download-invoice"),
          document(&SalesDocs::returnDocument, false), viewReturns);
    r.add(Method::Get, QStringLiteral("/sales-returns/{id}/preview-invoice"),
          document(&SalesDocs::returnDocument, true), viewReturns);
    r.add(Method::Post, QStringLiteral("/sales-returns/{id}/email-invoice"), on(&SalesDocs::emailReturn),
          viewReturns);

    r.add(Method::Post, QStringLiteral("/pos/settings/verify-pos-pin"), on(&SalesDocs::verifyPin));
}

} // namespace velmo::demo
