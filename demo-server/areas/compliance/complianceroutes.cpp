// The scheduled-drug register: entries written with completed bills (or sent after them by the
// counter), read back as the register an inspector asks for.
#include "areas/compliance/scheduleentries.h"
#include "backend.h"
#include "database.h"
#include "schema.h"

#include <QDate>
#include <QJsonArray>
#include <QSqlQuery>

namespace velmo::demo {

namespace {

// A JSON number is rendered with QString::number, so a bill number sent as 1001 becomes "1001".
// Strings are trimmed, and any other or missing value yields an empty string, which the callers
// treat as not given.
QString textOf(const QJsonObject &o, const char *key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isDouble())
        return QString::number(v.toDouble());
    return v.toString().trimmed();
}

// Matching ignores case and surrounding spaces; drugs of any other schedule never enter the
// register.
bool isRegistered(const QString &schedule) {
    const QString s = schedule.trimmed().toUpper();
    return s == u"H" || s == u"H1" || s == u"X";
}

// The sold line of a stored bill for a batch: the register's drug columns and quantity.
struct SoldLine {
    qint64 productId = 0;
    QString drugName;
    QString batchNo;
    QString schedule;
    QString expiry;
    QString manufacturer;
    // Total over every bill line carrying this batch, not only the first.
    double quantity = 0;
};

// Returns nullopt both when the bill has no line for the batch and when the query fails. Only the
// failure sets *failed, so failed must point to a flag the caller reads. Every field except
// quantity comes from the first matching line by id.
std::optional<SoldLine> soldLine(Database &db, qint64 saleId, qint64 batchId, bool *failed) {
    // The schedule is the product's (the law classes the drug), else what the bill line recorded.
    auto q = db.exec(
        QStringLiteral("SELECT i.product_id, i.product_name, i.batch_no, COALESCE(NULLIF(p.drug_schedule, "
                       "''), i.drug_schedule), i.expiry_date, i.manufacturer, i.quantity FROM "
                       "pos_sale_items i LEFT JOIN products p ON p.id = i.product_id WHERE i.sale_id = ? "
                       "AND i.stock_batch_id = ? ORDER BY i.id"),
        {saleId, batchId});
    if (!q) {
        *failed = true;
        return std::nullopt;
    }
    if (!q->next())
        return std::nullopt;
    SoldLine line;
    line.productId = q->value(0).toLongLong();
    line.drugName = q->value(1).toString();
    line.batchNo = q->value(2).toString();
    line.schedule = q->value(3).toString().trimmed().toUpper();
    line.expiry = q->value(4).toString();
    line.manufacturer = q->value(5).toString();
    line.quantity = q->value(6).toDouble();
    // A bill listing the same batch on two lines, for example with 2 and 3 units, gives one
    // register entry of 5.
    while (q->next())
        line.quantity += q->value(6).toDouble();
    return line;
}

QString registerExpiry(const QString &expiry) {
    const QDate date = QDate::fromString(expiry.left(10), Qt::ISODate);
    // An ISO date is shown as MM/yy; an expiry that is not ISO is kept as stored.
    return date.isValid() ? date.toString(QStringLiteral("MM/yy")) : expiry;
}

// The inclusive day range of the register's period, relative to today.
std::pair<QDate, QDate> periodOf(const RequestContext &ctx) {
    const QDate today = ctx.now.date();
    const QString range = ctx.queryValue(QStringLiteral("range")).trimmed().toLower();
    if (range == u"this_week")
        return {today.addDays(1 - today.dayOfWeek()), today};
    if (range == u"this_month")
        return {QDate(today.year(), today.month(), 1), today};
    if (range == u"custom") {
        const QDate from = QDate::fromString(ctx.queryValue(QStringLiteral("from")).left(10), Qt::ISODate);
        const QDate to = QDate::fromString(ctx.queryValue(QStringLiteral("to")).left(10), Qt::ISODate);
        // A missing or unparsable bound falls back to 2000-01-01 for from and today for to.
        return {from.isValid() ? from : QDate(2000, 1, 1), to.isValid() ? to : today};
    }
    if (range == u"all")
        return {QDate(2000, 1, 1), today};
    // A missing or unrecognised range gives today only.
    return {today, today};
}

// Holds only the backend reference; one instance is shared by both route handlers.
class ComplianceService {
public:
    explicit ComplianceService(Backend &backend)
        : m_backend(backend) {}

    // POST /pos/compliance/schedule-registers {registers: [...]}: the counter's entries after a sale.
    Reply saveRegisters(RequestContext &ctx) {
        const QJsonValue registers = ctx.body.value(QStringLiteral("registers"));
        if (!registers.isArray() || registers.toArray().isEmpty())
            return Reply::invalidField(QStringLiteral("registers"),
                                       QStringLiteral("No register entries given."));
        Database &db = m_backend.db();
        // Every entry must name a completed bill of this company; they are taken all or none.
        QHash<QString, qint64> sales;
        FieldErrors errors;
        const QJsonArray entries = registers.toArray();
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const QJsonObject entry = entries.at(i).toObject();
            const QString bill = textOf(entry, "bill_no");
            // Prefix for the error keys of entry i, for example "registers.2.bill_no".
            const QString at = QStringLiteral("registers.%1.").arg(i);
            if (bill.isEmpty()) {
                errors.add(at + QStringLiteral("bill_no"), QStringLiteral("The bill number is required."));
                // An entry without a bill number skips its other field checks, so it reports only
                // this error.
                continue;
            }
            if (!sales.contains(bill)) {
                auto q =
                    db.exec(QStringLiteral("SELECT id FROM pos_sales WHERE tenant_id = ? AND company_id = ? "
                                           "AND invoice_no = ? AND invoice_status = 'completed'"),
                            {ctx.tenantId, ctx.companyId, bill});
                if (!q)
                    return Reply::serverError();
                sales.insert(bill, q->next() ? q->value(0).toLongLong() : 0);
            }
            if (sales.value(bill) == 0)
                errors.add(at + QStringLiteral("bill_no"),
                           QStringLiteral("No completed bill has this number."));
            // doctor_reg_no is optional here and at write time.
            for (const char *key : {"patient_name", "patient_address", "doctor_name", "pharmacist"}) {
                if (textOf(entry, key).isEmpty())
                    errors.add(at + QString::fromLatin1(key), QStringLiteral("This field is required."));
            }
        }
        // Every entry is validated before anything is written, so one bad entry stores none of
        // them.
        if (!errors.isEmpty())
            return errors.reply();
        Transaction tx(db);
        if (!tx.isActive())
            return Reply::serverError();
        for (const QJsonValue &v : entries) {
            const QJsonObject entry = v.toObject();
            // Each entry is written with its own bill's sale id. writeScheduleEntries silently
            // skips an entry whose batch is not on the bill or whose drug is not scheduled, so the
            // count below reports entries received, not rows stored.
            if (!writeScheduleEntries(db, ctx, sales.value(textOf(entry, "bill_no")), QJsonArray{entry}))
                return Reply::serverError();
        }
        if (!tx.commit())
            return Reply::serverError();
        return Reply::created(QJsonObject{{QStringLiteral("count"), entries.size()}},
                              QStringLiteral("Schedule register saved."));
    }

    // GET /schedule-registers: the register for a period, newest first, paged (per_page -1: all).
    Reply list(RequestContext &ctx) {
        const auto [from, to] = periodOf(ctx);
        // Comparing the first ten characters ignores any time part, so entries on the last day of
        // the range still match.
        QStringList where{QStringLiteral("tenant_id = ?"), QStringLiteral("company_id = ?"),
                          QStringLiteral("substr(entry_date, 1, 10) >= ?"),
                          QStringLiteral("substr(entry_date, 1, 10) <= ?")};
        QVariantList args{ctx.tenantId, ctx.companyId, from.toString(Qt::ISODate), to.toString(Qt::ISODate)};
        const QString schedule = ctx.queryValue(QStringLiteral("schedule")).trimmed().toUpper();
        // Stored schedules are upper case, so the filter is uppercased to let "h1" match. An empty
        // value or "ALL" disables the filter.
        if (!schedule.isEmpty() && schedule != u"ALL") {
            where << QStringLiteral("drug_schedule = ?");
            args << schedule;
        }
        const QString search = ctx.queryValue(QStringLiteral("search")).trimmed().toLower();
        if (!search.isEmpty()) {
            // The search term and the columns are both lowercased, making this a case-insensitive
            // substring match across all four columns.
            const QString like = u'%' + search + u'%';
            where << QStringLiteral(
                "(lower(patient_name) LIKE ? OR lower(doctor_name) LIKE ? OR lower(drug_name) "
                "LIKE ? OR lower(bill_no) LIKE ?)");
            args << like << like << like << like;
        }
        const QString condition = where.join(QStringLiteral(" AND "));
        Database &db = m_backend.db();
        // The total uses the same condition and arguments as the page query, so it counts every
        // matching row regardless of paging.
        auto count =
            db.exec(QStringLiteral("SELECT COUNT(*) FROM schedule_registers WHERE ") + condition, args);
        if (!count || !count->next())
            return Reply::serverError();
        const qint64 total = count->value(0).toLongLong();
        int perPage = ctx.queryValue(QStringLiteral("per_page")).toInt();
        int page = std::max(1, ctx.queryValue(QStringLiteral("page")).toInt());
        // A missing or non-numeric per_page parses as 0 and becomes 15. A negative value adds no
        // LIMIT and returns every row, and a positive one is capped at 500.
        if (perPage == 0)
            perPage = 15;
        QString sql = QStringLiteral("SELECT * FROM schedule_registers WHERE ") + condition +
                      QStringLiteral(" ORDER BY entry_date DESC, id DESC");
        QVariantList rowArgs = args;
        if (perPage > 0) {
            perPage = std::min(perPage, 500);
            sql += QStringLiteral(" LIMIT ? OFFSET ?");
            // For page 3 with per_page 20 the offset is 40; page is at least 1, so the offset is
            // never negative.
            rowArgs << perPage << qint64(page - 1) * perPage;
        }
        auto rows = db.exec(sql, rowArgs);
        if (!rows)
            return Reply::serverError();
        QJsonArray data;
        while (rows->next()) {
            // Alongside the stored columns, each row gets "date" (the day part of entry_date) and
            // "mfrs" (a copy of manufacturer).
            QJsonObject row = db.rowToJson(*rows, &table(QStringLiteral("schedule_registers")));
            row.insert(QStringLiteral("date"), row.value(QStringLiteral("entry_date")).toString().left(10));
            row.insert(QStringLiteral("mfrs"), row.value(QStringLiteral("manufacturer")));
            data.append(row);
        }
        QJsonObject answer{{QStringLiteral("data"), data},
                           {QStringLiteral("total"), total},
                           {QStringLiteral("per_page"), perPage},
                           {QStringLiteral("current_page"), page}};
        // With include_shop=1 the company's row is added as "branch"; if that lookup fails, the
        // register is still returned without it.
        if (ctx.queryValue(QStringLiteral("include_shop")) == u"1") {
            auto shop = db.exec(QStringLiteral("SELECT * FROM companies WHERE id = ?"), {ctx.companyId});
            if (shop && shop->next())
                answer.insert(QStringLiteral("branch"),
                              db.rowToJson(*shop, &table(QStringLiteral("companies"))));
        }
        return Reply::ok(answer);
    }

private:
    Backend &m_backend;
};

} // namespace

// Returns false only on a database failure and true in every other case, including an unknown sale
// id, a sale of another tenant, or entries that are not a list. Company, bill number and date are
// taken from the stored sale, not from the request. Each kept entry deletes any existing row for
// the same company, bill and batch before inserting, so resending an entry replaces it rather than
// tripping the unique index on those three columns.
bool writeScheduleEntries(Database &db, const RequestContext &ctx, qint64 saleId, const QJsonValue &entries) {
    if (saleId <= 0 || !entries.isArray())
        return true;
    auto sale =
        db.exec(QStringLiteral("SELECT invoice_no, invoice_date, company_id FROM pos_sales WHERE id = ? AND "
                               "tenant_id = ?"),
                {saleId, ctx.tenantId});
    if (!sale)
        return false;
    if (!sale->next())
        return true;
    const QString bill = sale->value(0).toString();
    const QString date = sale->value(1).toString();
    const qint64 company = sale->value(2).toLongLong();
    for (const QJsonValue &v : entries.toArray()) {
        const QJsonObject entry = v.toObject();
        // The batch id is read as a JSON number, so a missing or string value gives 0 and the
        // entry is skipped.
        const qint64 batch = qint64(entry.value(QStringLiteral("stock_batch_id")).toDouble());
        bool failed = false;
        const auto line = batch > 0 ? soldLine(db, saleId, batch, &failed) : std::nullopt;
        if (failed)
            return false;
        // An entry is kept only if the batch is on the bill, the drug's schedule is registered and
        // the patient, doctor and pharmacist are present.
        if (!line || !isRegistered(line->schedule) || textOf(entry, "patient_name").isEmpty() ||
            textOf(entry, "doctor_name").isEmpty() || textOf(entry, "pharmacist").isEmpty())
            continue;
        if (!db.exec(QStringLiteral("DELETE FROM schedule_registers WHERE company_id = ? AND bill_no = ? AND "
                                    "stock_batch_id = ?"),
                     {company, bill, batch}))
            return false;
        const qint64 id = db.insert(
            QStringLiteral(
                "INSERT INTO schedule_registers (tenant_id, company_id, sale_id, bill_no, entry_date, "
                "stock_batch_id, product_id, drug_name, batch_no, drug_schedule, exp_date, manufacturer, "
                "qty_sold, patient_name, patient_address, doctor_name, doctor_reg_no, pharmacist, "
                "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                "?)"),
            {ctx.tenantId,
             company,
             saleId,
             bill,
             date,
             batch,
             line->productId,
             line->drugName,
             line->batchNo,
             line->schedule,
             registerExpiry(line->expiry),
             line->manufacturer,
             line->quantity,
             textOf(entry, "patient_name"),
             textOf(entry, "patient_address"),
             textOf(entry, "doctor_name"),
             textOf(entry, "doctor_reg_no"),
             textOf(entry, "pharmacist"),
             ctx.timestamp(),
             ctx.timestamp()});
        if (id <= 0)
            return false;
    }
    return true;
}

// One service instance serves both routes. Saving needs use_pos and reading needs
// view_sales_invoices.
void registerComplianceRoutes(Backend &backend) {
    auto service = std::make_shared<ComplianceService>(backend);
    Router &r = backend.router();
    r.add(
        Method::Post, QStringLiteral("/pos/compliance/schedule-registers"),
        [service](RequestContext &ctx) { return service->saveRegisters(ctx); }, QStringLiteral("use_pos"));
    r.add(
        Method::Get, QStringLiteral("/schedule-registers"),
        [service](RequestContext &ctx) { return service->list(ctx); }, QStringLiteral("view_sales_invoices"));
}

} // namespace velmo::demo
