// The counter's server side apart from bills: counter sessions, cash shifts and the bulk data.
#include "backend.h"
#include "core/money.h"
#include "resource.h"
#include "schema.h"

#include <cmath>

namespace velmo::demo {

namespace {

// Permission for counter work: starting sessions and shifts, validating the stored context and
// updating shifts.
const QString kUsePos = QStringLiteral("use_pos");
// Permission for cash control: deleting shifts, editing others' or closed shifts, and approving a
// shift's cash.
const QString kManageCash = QStringLiteral("manage_cash");

// True only when a counters row with this id exists for the request's tenant and company, so a
// counter from another company is reported as not existing.
bool counterInCompany(Database &db, const RequestContext &ctx, qint64 counterId) {
    return db.scalar(QStringLiteral(
                         "SELECT COUNT(*) FROM counters WHERE id = ? AND tenant_id = ? AND company_id = ?"),
                     {counterId, ctx.tenantId, ctx.companyId})
               .toLongLong() > 0;
}

// Turns a JSON value into a positive id. It returns 0 for a missing, unparsable, null, zero or
// negative value, such as -3, so callers treat 0 as "not given" and fall back to another source.
qint64 idFrom(const QJsonValue &value) {
    const auto id = fromJson(ColumnType::Int, value);
    return id && !id->isNull() && id->toLongLong() > 0 ? id->toLongLong() : 0;
}

// Has three outcomes: nullopt when the query fails, an empty object when no row has this id, and
// otherwise the row converted through the pos_sessions schema.
std::optional<QJsonObject> sessionRecord(Database &db, qint64 id) {
    auto query = db.exec(QStringLiteral("SELECT * FROM pos_sessions WHERE id = ?"), {id});
    if (!query)
        return std::nullopt;
    if (!query->next())
        return QJsonObject();
    QJsonObject session = db.rowToJson(*query, &table(u"pos_sessions"));
    // The counter always receives items as an array, even when the stored value is null or not an
    // array.
    if (!session.value(QStringLiteral("items")).isArray())
        session.insert(QStringLiteral("items"), QJsonArray());
    return session;
}

// The open session of a counter, or (without a counter) the user's own open session in the company.
QVariant openSessionId(Database &db, const RequestContext &ctx, qint64 counterId) {
    // With a counter, any user's open session on that counter counts; ORDER BY id DESC takes the
    // newest if several are open. Callers treat an invalid result as "no session" and check
    // db.ok() separately for a failed query.
    if (counterId > 0)
        return db.scalar(
            QStringLiteral("SELECT id FROM pos_sessions WHERE tenant_id = ? AND company_id = ? AND "
                           "counter_id = ? AND status = 'open' ORDER BY id DESC LIMIT 1"),
            {ctx.tenantId, ctx.companyId, counterId});
    // Without a counter, only sessions opened by the calling user in this company are considered.
    return db.scalar(
        QStringLiteral("SELECT id FROM pos_sessions WHERE tenant_id = ? AND company_id = ? AND user_id = ? "
                       "AND status = 'open' ORDER BY id DESC LIMIT 1"),
        {ctx.tenantId, ctx.companyId, ctx.user.id});
}

// Takes the counter from the terminal_id query parameter, then from the request context; when both
// are 0, the user's own open session is looked up instead.
Reply currentSession(Backend &backend, RequestContext &ctx) {
    qint64 counter = idFrom(QJsonValue(ctx.queryValue(QStringLiteral("terminal_id"))));
    if (counter == 0)
        counter = ctx.counterId;
    const QVariant id = openSessionId(backend.db(), ctx, counter);
    // Checking ok() first keeps a failed query from being answered as "no open session".
    if (!backend.db().ok())
        return Reply::serverError();
    if (!id.isValid())
        return Reply::ok(QJsonValue::Null, QStringLiteral("No open session for this counter."));
    const auto session = sessionRecord(backend.db(), id.toLongLong());
    return session ? Reply::ok(*session) : Reply::serverError();
}

// Takes the counter from counter_id, then terminal_id, then the request context, and requires it
// to belong to the company. A repeated start answers the running session with 200, while a new one
// is answered with 201.
Reply startSession(Backend &backend, RequestContext &ctx) {
    qint64 counter = idFrom(ctx.body.value(QStringLiteral("counter_id")));
    if (counter == 0)
        counter = idFrom(ctx.body.value(QStringLiteral("terminal_id")));
    if (counter == 0)
        counter = ctx.counterId;
    if (counter == 0)
        return Reply::invalidField(QStringLiteral("counter_id"),
                                   QStringLiteral("The counter id field is required."));
    if (!counterInCompany(backend.db(), ctx, counter))
        return Reply::invalidField(QStringLiteral("counter_id"),
                                   QStringLiteral("The selected counter does not exist."));

    // One open session per counter: starting again answers the running one.
    const QVariant existing = openSessionId(backend.db(), ctx, counter);
    if (!backend.db().ok())
        return Reply::serverError();
    if (existing.isValid()) {
        const auto session = sessionRecord(backend.db(), existing.toLongLong());
        return session ? Reply::ok(*session, QStringLiteral("The counter session is already open."))
                       : Reply::serverError();
    }
    // The same counter id goes into counter_id and terminal_id. Branch and employee are stored as
    // null unless positive, items starts as '[]', and opened_at, created_at and updated_at share
    // one timestamp.
    const qint64 id = backend.db().insert(
        QStringLiteral(
            "INSERT INTO pos_sessions (tenant_id, company_id, counter_id, terminal_id, branch_id, user_id, "
            "employee_id, status, opened_at, items, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, 'open', ?, '[]', ?, ?)"),
        {ctx.tenantId, ctx.companyId, counter, counter,
         ctx.branchId > 0 ? QVariant(ctx.branchId) : QVariant(), ctx.user.id,
         ctx.user.employeeId > 0 ? QVariant(ctx.user.employeeId) : QVariant(), ctx.timestamp(),
         ctx.timestamp(), ctx.timestamp()});
    if (!id)
        return Reply::serverError();
    // The new row is read back so that the answer has the same shape as currentSession's.
    const auto session = sessionRecord(backend.db(), id);
    return session ? Reply::created(*session, QStringLiteral("Counter session started."))
                   : Reply::serverError();
}

// Cash expected in the drawer: the opening cash plus the shift's completed cash bills.
double systemBalance(Database &db, qint64 shiftId, double openingCash) {
    // Only completed bills whose payment_mode is "cash" in any letter case count; COALESCE makes
    // the sum 0 when the shift has none. For example, opening cash 500 with cash bills of 300 and
    // 200 gives 1000, which is then passed through core::r2.
    const double cash = db.scalar(QStringLiteral("SELECT COALESCE(SUM(net_amount), 0) FROM pos_sales WHERE "
                                                 "shift_session_id = ? AND invoice_status = 'completed' AND "
                                                 "lower(payment_mode) = 'cash'"),
                                  {shiftId})
                            .toDouble();
    return core::r2(openingCash + cash);
}

// Generic CRUD for /pos/shifts. Listing filters on status, cash_status, counter_id, employee_id
// and session_date, and search covers shift_code and remarks. Creation goes through
// /pos/shifts/start instead. prepare guards every write, and it keeps the db pointer, so the
// database must outlive the resource.
Resource shiftResource(Database *db) {
    Resource r;
    r.path = QStringLiteral("/pos/shifts");
    r.table = QStringLiteral("pos_shifts");
    r.label = QStringLiteral("Shift");
    r.readOnly = {QStringLiteral("user_id")};
    // The writable columns are checked in prepare below; approved_by is set there only.
    for (const char *key : {"status", "cash_status", "counter_id", "employee_id", "session_date"})
        r.filters.insert(QString::fromLatin1(key), Filter{QStringLiteral("t.") + QString::fromLatin1(key)});
    // The filters accepted in the query string are exactly the filter keys built above.
    r.queryFilters = r.filters.keys();
    r.searchColumns = {QStringLiteral("t.shift_code"), QStringLiteral("t.remarks")};
    r.canCreate = false; // POST /pos/shifts/start
    r.updatePermission = kUsePos;
    r.deletePermission = QStringLiteral("manage_cash");
    // Runs before a write and edits body in place; returning a Reply rejects the write, and
    // nullopt lets it proceed. When existing is null, the ownership and lock checks are skipped.
    r.prepare = [db](const RequestContext &ctx, QJsonObject &body,
                     const QJsonObject *existing) -> std::optional<Reply> {
        // Where the shift ran, who ran it, what it opened with, the expected cash, the difference and
        // who approved it are the server's record, never the client's to rewrite.
        for (const char *key : {"system_balance", "difference", "approved_by", "counter_id", "employee_id",
                                "user_id", "session_date", "start_time", "opening_cash", "shift_code"})
            body.remove(QString::fromLatin1(key));
        // Holders of manage_cash may edit other cashiers' shifts and closed shifts, and may
        // approve cash.
        const bool manager = ctx.user.can(kManageCash);
        // The checks run in order: ownership first, then the approval lock, then the closed lock.
        if (existing) {
            if (existing->value(QStringLiteral("user_id")).toInteger() != ctx.user.id && !manager)
                return Reply::forbidden(QStringLiteral("Only the cashier of this shift or a cash manager "
                                                       "may change it."));
            // An approved shift is frozen even for a cash manager.
            if (existing->value(QStringLiteral("cash_status")).toString() == u"approved")
                return Reply::invalidField(QStringLiteral("cash_status"),
                                           QStringLiteral("An approved shift cannot be changed."));
            if (existing->value(QStringLiteral("status")).toString() == u"closed" && !manager)
                return Reply::invalidField(
                    QStringLiteral("status"),
                    QStringLiteral("The shift is closed; a cash manager may change it."));
        }
        FieldErrors errors;
        if (body.contains(QStringLiteral("status"))) {
            // Status is trimmed and lower-cased and then written back, so " Closed" is stored as
            // "closed".
            const QString status = body.value(QStringLiteral("status")).toString().trimmed().toLower();
            if (status != u"active" && status != u"closed" && status != u"paused")
                errors.add(QStringLiteral("status"),
                           QStringLiteral("The status must be active, closed or paused."));
            body.insert(QStringLiteral("status"), status);
        }
        // cashStatus stays empty unless the body sends it, so the approval branch below runs only
        // when approval is asked for.
        QString cashStatus;
        if (body.contains(QStringLiteral("cash_status"))) {
            cashStatus = body.value(QStringLiteral("cash_status")).toString().trimmed().toLower();
            if (cashStatus != u"open" && cashStatus != u"closed" && cashStatus != u"approved")
                errors.add(QStringLiteral("cash_status"),
                           QStringLiteral("The cash status must be open, closed or approved."));
            body.insert(QStringLiteral("cash_status"), cashStatus);
        }
        const auto closing = fromJson(ColumnType::Real, body.value(QStringLiteral("closing_cash")));
        // The drawer counts as counted only when closing_cash is present, parses as a number and
        // is not null; negative, NaN and infinite amounts are then rejected.
        const bool counted = body.contains(QStringLiteral("closing_cash")) && closing && !closing->isNull();
        if (counted && (closing->toDouble() < 0 || !std::isfinite(closing->toDouble())))
            errors.add(QStringLiteral("closing_cash"),
                       QStringLiteral("The closing cash must be a number of 0 or more."));
        // All field errors are collected first and returned together.
        if (!errors.isEmpty())
            return errors.reply();
        // Approval needs manage_cash and a counted drawer, counted either in this body or already
        // stored on the shift. approved_by is taken from the caller, since the client's own value
        // was removed at the top.
        if (cashStatus == u"approved") {
            if (!manager)
                return Reply::forbidden(
                    QStringLiteral("Approving a shift's cash needs the cash permission."));
            const bool closed =
                counted || (existing && !existing->value(QStringLiteral("closing_cash")).isNull());
            if (!closed)
                return Reply::invalidField(QStringLiteral("cash_status"),
                                           QStringLiteral("The cash must be counted before it is approved."));
            body.insert(QStringLiteral("approved_by"), ctx.user.id);
        }
        // For example, opening cash 500, completed cash bills of 1200 and 1690 counted gives
        // system_balance 1700 and difference 1690 - 1700 = -10 before core::r2. cash_status
        // becomes "closed" unless the body set one.
        if (existing && counted) {
            // Counting the drawer at the end of a shift settles the expected cash and the difference.
            const double expected = systemBalance(*db, existing->value(QStringLiteral("id")).toInteger(),
                                                  existing->value(QStringLiteral("opening_cash")).toDouble());
            body.insert(QStringLiteral("system_balance"), expected);
            body.insert(QStringLiteral("difference"), core::r2(closing->toDouble() - expected));
            if (!body.contains(QStringLiteral("cash_status")))
                body.insert(QStringLiteral("cash_status"), QStringLiteral("closed"));
        }
        return std::nullopt;
    };
    return r;
}

// Validates opening cash, counter and employee, collecting every error before answering. It then
// reuses the active shift for the same counter and employee, or creates one and gives it a shift
// code. Either way it answers the stored row wrapped under "data".
Reply startShift(Backend &backend, const ResourceStore &shifts, RequestContext &ctx) {
    Database &db = backend.db();
    FieldErrors errors;
    const QJsonValue opening = ctx.body.value(QStringLiteral("opening_cash"));
    const auto openingCash = fromJson(ColumnType::Real, opening);
    // The blank check comes before the parse check, so a missing value and a malformed one get
    // different messages. openingCash is read later only when no error was recorded.
    if (isBlank(opening))
        errors.add(QStringLiteral("opening_cash"), QStringLiteral("The opening cash field is required."));
    else if (!openingCash || openingCash->toDouble() < 0)
        errors.add(QStringLiteral("opening_cash"),
                   QStringLiteral("The opening cash must be a number of 0 or more."));
    qint64 counter = idFrom(ctx.body.value(QStringLiteral("counter_id")));
    if (counter == 0)
        counter = ctx.counterId;
    if (counter == 0)
        errors.add(QStringLiteral("counter_id"), QStringLiteral("The counter id field is required."));
    else if (!counterInCompany(db, ctx, counter))
        errors.add(QStringLiteral("counter_id"), QStringLiteral("The selected counter does not exist."));
    // An employee_id in the body takes precedence over the user's own employee link.
    qint64 employee = idFrom(ctx.body.value(QStringLiteral("employee_id")));
    if (employee == 0)
        employee = ctx.user.employeeId;
    if (employee == 0)
        errors.add(QStringLiteral("employee_id"), QStringLiteral("The user is not linked to an employee."));
    if (!errors.isEmpty())
        return errors.reply();

    // A cashier has one active shift per counter; starting again answers it.
    const QVariant running =
        db.scalar(QStringLiteral("SELECT id FROM pos_shifts WHERE tenant_id = ? AND company_id = ? "
                                 "AND counter_id = ? AND employee_id = ? AND status = 'active' "
                                 "ORDER BY id DESC LIMIT 1"),
                  {ctx.tenantId, ctx.companyId, counter, employee});
    if (!db.ok())
        return Reply::serverError();
    // running.toLongLong() is 0 when no shift is running, and the id of the newly inserted shift
    // replaces it below.
    qint64 id = running.toLongLong();
    if (!running.isValid()) {
        // Keeps the first five characters and requires HH:mm, so "09:30:15" becomes "09:30";
        // anything else falls back to the current time.
        QString startTime = ctx.body.value(QStringLiteral("start_time")).toString().left(5);
        if (QTime::fromString(startTime, QStringLiteral("HH:mm")).isNull())
            startTime = ctx.now.time().toString(QStringLiteral("HH:mm"));
        // Keeps the first ten characters and requires an ISO date, falling back to today.
        QString sessionDate = ctx.body.value(QStringLiteral("session_date")).toString().left(10);
        if (!QDate::fromString(sessionDate, Qt::ISODate).isValid())
            sessionDate = ctx.today();
        QHash<QString, QVariant> values{
            {QStringLiteral("counter_id"), counter},
            {QStringLiteral("employee_id"), employee},
            {QStringLiteral("user_id"), ctx.user.id},
            {QStringLiteral("session_date"), sessionDate},
            {QStringLiteral("start_time"), startTime},
            {QStringLiteral("opening_cash"), openingCash->toDouble()},
            {QStringLiteral("status"), QStringLiteral("active")},
            {QStringLiteral("cash_status"), QStringLiteral("open")},
            {QStringLiteral("remarks"), ctx.body.value(QStringLiteral("remarks")).toString()}};
        // The shift code needs the new id, so it is set by a second statement: "SH-" plus the
        // session date without dashes plus the id. For id 42 that is "SH-<yyyyMMdd>-42".
        id = shifts.insert(ctx, values);
        if (id <= 0 || !db.exec(QStringLiteral("UPDATE pos_shifts SET shift_code = ? WHERE id = ?"),
                                {QStringLiteral("SH-%1-%2").arg(sessionDate.remove(u'-')).arg(id), id}))
            return Reply::serverError();
    }
    // The row is read back through the store so the answer includes the shift code and the stored
    // values; a missing or empty row is a server error.
    const auto shift = shifts.find(ctx, id);
    if (!shift || shift->isEmpty())
        return Reply::serverError();
    // The counter reads the new shift from data.data.
    const QJsonObject answer{{QStringLiteral("data"), *shift}};
    // A shift that was already running is answered with 200, and a new one with 201.
    return running.isValid() ? Reply::ok(answer, QStringLiteral("The shift is already running."))
                             : Reply::created(answer, QStringLiteral("Shift started."));
}

// The counter checks at opening that its stored company, counter and shift still stand together.
Reply validateShift(Backend &backend, RequestContext &ctx) {
    Database &db = backend.db();
    // Each id passes through idFrom, so a bad value becomes 0. Company and counter are required,
    // while the shift is optional.
    const qint64 company = idFrom(ctx.body.value(QStringLiteral("company_id")));
    const qint64 counter = idFrom(ctx.body.value(QStringLiteral("counter_id")));
    const qint64 shift = idFrom(ctx.body.value(QStringLiteral("shift_session_id")));
    FieldErrors errors;
    if (company == 0)
        errors.add(QStringLiteral("company_id"), QStringLiteral("The company id field is required."));
    if (counter == 0)
        errors.add(QStringLiteral("counter_id"), QStringLiteral("The counter id field is required."));
    if (!errors.isEmpty())
        return errors.reply();

    // The body's company must be the session company or a child whose parent_id is the session
    // company. For example, with session company 1, company 7 with parent_id 1 resolves to root 1
    // and is accepted. A company with no row is rejected.
    const QJsonObject companyRow = companyRecord(db, ctx.tenantId, company);
    const qint64 root = companyRow.value(QStringLiteral("parent_id")).toInteger() > 0
                            ? companyRow.value(QStringLiteral("parent_id")).toInteger()
                            : company;
    if (companyRow.isEmpty() || root != ctx.companyId)
        return Reply::invalidField(QStringLiteral("company_id"),
                                   QStringLiteral("The company is not valid for this session."));
    // The counter is checked against the session company, not the company sent in the body.
    if (!counterInCompany(db, ctx, counter))
        return Reply::invalidField(QStringLiteral("counter_id"),
                                   QStringLiteral("The counter does not belong to the company."));
    QJsonValue shiftRecord;
    // A given shift must exist in the session company, run on the same counter and still be
    // active.
    if (shift > 0) {
        auto query = db.exec(
            QStringLiteral("SELECT * FROM pos_shifts WHERE id = ? AND tenant_id = ? AND company_id = ?"),
            {shift, ctx.tenantId, ctx.companyId});
        if (!query)
            return Reply::serverError();
        if (!query->next())
            return Reply::invalidField(QStringLiteral("shift_session_id"),
                                       QStringLiteral("The shift does not exist."));
        const QJsonObject row = db.rowToJson(*query, &table(u"pos_shifts"));
        if (row.value(QStringLiteral("counter_id")).toInteger() != counter)
            return Reply::invalidField(QStringLiteral("shift_session_id"),
                                       QStringLiteral("The shift belongs to another counter."));
        if (row.value(QStringLiteral("status")).toString() != u"active")
            return Reply::invalidField(QStringLiteral("shift_session_id"),
                                       QStringLiteral("The shift has ended."));
        shiftRecord = row;
    }
    // When no shift id is sent, "shift" is JSON null.
    return Reply::ok(QJsonObject{{QStringLiteral("valid"), true}, {QStringLiteral("shift"), shiftRecord}},
                     QStringLiteral("The session context is valid."));
}

// Runs the query and converts each row through the named table's schema. It returns nullopt on
// failure and an empty array when there are no rows.
std::optional<QJsonArray> tableRows(Database &db, const QString &sql, const QVariantList &args,
                                    const QString &tableName) {
    auto query = db.exec(sql, args);
    if (!query)
        return std::nullopt;
    QJsonArray rows;
    while (query->next())
        rows.append(db.rowToJson(*query, &table(tableName)));
    return rows;
}

// Everything the counter keeps for offline work in one answer.
Reply bulkSync(Backend &backend, RequestContext &ctx) {
    Database &db = backend.db();
    // Every list is limited to the request's tenant and company.
    const QVariantList scope{ctx.tenantId, ctx.companyId};
    // Only customers with status 1, "Active" doctors and active policies are sent; policies are
    // ordered by priority and then id.
    const auto customers =
        tableRows(db,
                  QStringLiteral("SELECT * FROM customers WHERE tenant_id = ? AND company_id = ? "
                                 "AND status = 1 ORDER BY name"),
                  scope, QStringLiteral("customers"));
    const auto doctors =
        tableRows(db,
                  QStringLiteral("SELECT * FROM doctors WHERE tenant_id = ? AND company_id = ? AND "
                                 "status = 'Active' ORDER BY name"),
                  scope, QStringLiteral("doctors"));
    const auto policies = tableRows(db,
                                    QStringLiteral("SELECT * FROM discount_policies WHERE tenant_id = ? AND "
                                                   "company_id = ? AND is_active = 1 ORDER BY priority, id"),
                                    scope, QStringLiteral("discount_policies"));
    // If any query fails, the whole answer fails rather than sending partial lists.
    if (!customers || !doctors || !policies)
        return Reply::serverError();
    // Business details come from the branch when one is set, fall back to the company if the
    // branch has no record, and are null when neither has one.
    const qint64 business = ctx.branchId > 0 ? ctx.branchId : ctx.companyId;
    QJsonObject details = companyRecord(db, ctx.tenantId, business);
    if (details.isEmpty())
        details = companyRecord(db, ctx.tenantId, ctx.companyId);
    // POS settings come from the company's metadata, not the branch's. A missing
    // high_discount_warning_threshold is filled with 50, while a stored value is kept.
    const QJsonObject metadata =
        companyRecord(db, ctx.tenantId, ctx.companyId).value(QStringLiteral("metadata")).toObject();
    QJsonObject settings = metadata.value(QStringLiteral("pos_settings")).toObject();
    if (!settings.contains(QStringLiteral("high_discount_warning_threshold")))
        settings.insert(QStringLiteral("high_discount_warning_threshold"), 50);
    return Reply::ok(
        QJsonObject{{QStringLiteral("customers"), *customers},
                    {QStringLiteral("doctors"), *doctors},
                    {QStringLiteral("discount_policies"), *policies},
                    {QStringLiteral("pos_settings"), settings},
                    {QStringLiteral("business_details"), details.isEmpty() ? QJsonValue() : details}});
}

// Clinic prescriptions written for this company and not yet dispensed at the counter. The clinic
// desk keeps them; a pharmacy without that desk has none, and the count is 0, not a missing route.
Reply pendingPrescriptionCount(Backend &backend, RequestContext &ctx) {
    Database &db = backend.db();
    qint64 count = 0;
    // The table is looked for in the connection's table list before it is queried, so a database
    // without the clinic tables answers 0 instead of a SQL error.
    if (db.handle().tables().contains(QStringLiteral("clinic_prescriptions"))) {
        const QVariant n =
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM clinic_prescriptions WHERE tenant_id = ? "
                                     "AND company_id = ? AND status = 'pending'"),
                      {ctx.tenantId, ctx.companyId});
        // Only a failed count query turns into a server error.
        if (!db.ok())
            return Reply::serverError();
        count = n.toLongLong();
    }
    return Reply::ok(QJsonObject{{QStringLiteral("count"), count}});
}

} // namespace

// Registers the counter routes. sessions/current, bulk-sync and pending-count take no permission
// argument, while the other routes need use_pos. The lambdas hold a raw Backend pointer, so the
// backend must outlive the router.
void registerPosRoutes(Backend &backend) {
    Backend *b = &backend;
    Router &r = backend.router();
    r.add(Method::Get, QStringLiteral("/pos/sessions/current"),
          [b](RequestContext &ctx) { return currentSession(*b, ctx); });
    r.add(
        Method::Post, QStringLiteral("/pos/sessions/start"),
        [b](RequestContext &ctx) { return startSession(*b, ctx); }, kUsePos);

    // The shift resource is registered before the start route because startShift inserts and reads
    // through the store it returns, which the lambda captures by value.
    auto shifts = registerResource(backend, shiftResource(&backend.db()));
    r.add(
        Method::Post, QStringLiteral("/pos/shifts/start"),
        [b, shifts](RequestContext &ctx) { return startShift(*b, *shifts, ctx); }, kUsePos);
    r.add(
        Method::Post, QStringLiteral("/pos/shifts/validate"),
        [b](RequestContext &ctx) { return validateShift(*b, ctx); }, kUsePos);
    r.add(Method::Get, QStringLiteral("/pos/bulk-sync"),
          [b](RequestContext &ctx) { return bulkSync(*b, ctx); });
    // The pending-count route sits under the clinic path but is registered here, so it answers 0
    // even where the clinic tables do not exist.
    r.add(Method::Get, QStringLiteral("/clinic/pharmacy/prescriptions/pending-count"),
          [b](RequestContext &ctx) { return pendingPrescriptionCount(*b, ctx); });
}

} // namespace velmo::demo
