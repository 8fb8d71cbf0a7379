// The working context: companies, branches, counters, the header's data and the notification summary.
#include "backend.h"
#include "resource.h"
#include "schema.h"

namespace velmo::demo {

namespace {

// Copies each key of the stored metadata object onto the top level of the row, unless the row
// already has that key. A real column therefore always wins: pan_number stays the column's value,
// while drug_license_number is added. Metadata that is not a JSON object yields nothing.
void liftMetadata(const RequestContext &, QJsonObject &row) {
    const QJsonObject metadata = row.value(QStringLiteral("metadata")).toObject();
    for (auto it = metadata.begin(); it != metadata.end(); ++it) {
        if (!row.contains(it.key()))
            row.insert(it.key(), it.value());
    }
}

// One builder serves both /companies and /branches. The branches flag picks the label, the
// parent_id test in baseWhere, the extra company_id filter and whether single-record GET is
// enabled.
Resource companyResource(const QString &path, bool branches) {
    Resource r;
    r.path = path;
    r.table = QStringLiteral("companies");
    r.label = branches ? QStringLiteral("Branch") : QStringLiteral("Company");
    r.scope = Scope::Tenant;
    r.pagedByDefault = false;
    r.orderBy = QStringLiteral("t.id");
    r.searchColumns = {QStringLiteral("t.name"), QStringLiteral("t.legal_name"), QStringLiteral("t.location"),
                       QStringLiteral("t.address")};
    r.filters = {{QStringLiteral("status"), {QStringLiteral("t.status")}},
                 {QStringLiteral("operation_mode"), {QStringLiteral("t.operation_mode")}},
                 {QStringLiteral("type"), {QStringLiteral("t.type")}},
                 {QStringLiteral("name"), {QStringLiteral("t.name"), FilterKind::Like}}};
    // For branches, a company_id query value filters on parent_id, so /branches?company_id=1 lists
    // company 1's branches.
    if (branches) {
        r.filters.insert(QStringLiteral("company_id"), {QStringLiteral("t.parent_id")});
        r.queryFilters = {QStringLiteral("company_id")};
    }
    // Counts the direct children of each row. Because of the baseWhere split, this is 0 on branch
    // rows unless a branch has branches of its own.
    r.selectExtra =
        QStringLiteral("(SELECT COUNT(*) FROM companies b WHERE b.parent_id = t.id) AS branch_count");
    r.baseWhere = [branches](const RequestContext &, Where &where) {
        where.add(branches ? QStringLiteral("t.parent_id IS NOT NULL")
                           : QStringLiteral("t.parent_id IS NULL"));
    };
    r.decorate = liftMetadata;
    // The structure is kept in the settings area of a later issue; here it is read only.
    r.canCreate = r.canUpdate = r.canDelete = false;
    // Single-company GET is served by the separate /companies/{id} route below, through
    // companyRecord.
    r.canGet = branches;
    return r;
}

// Counters of a company, or of one branch (with the company's counters that have no branch).
std::optional<QJsonArray> countersOf(Database &db, const RequestContext &ctx, qint64 companyOrBranchId,
                                     bool *known) {
    // The lookup is limited to the request's tenant, so an id from another tenant counts as
    // unknown. The known pointer must not be null.
    auto company =
        db.exec(QStringLiteral("SELECT id, parent_id FROM companies WHERE id = ? AND tenant_id = ?"),
                {companyOrBranchId, ctx.tenantId});
    // A database failure gives nullopt. An unknown id gives an empty array with *known false, so
    // callers can tell the two apart.
    if (!company)
        return std::nullopt;
    *known = company->next();
    if (!*known)
        return QJsonArray();
    // The id counts as a branch only when parent_id is present and positive. In that case the
    // parent is the company whose counters are read.
    const bool isBranch = !company->value(1).isNull() && company->value(1).toLongLong() > 0;
    const qint64 parent = company->value(1).toLongLong();
    // Releases the lookup query before the counters query is run.
    company.reset();

    std::optional<QSqlQuery> query;
    if (isBranch) {
        // For example, branch 5 of company 1 gets company 1's counters whose branch_id is NULL or
        // 5.
        query = db.exec(QStringLiteral("SELECT * FROM counters WHERE tenant_id = ? AND company_id = ? AND "
                                       "(branch_id IS NULL OR branch_id = ?) ORDER BY id"),
                        {ctx.tenantId, parent, companyOrBranchId});
    } else {
        // A company id returns every counter of the company, including those of each of its
        // branches.
        query = db.exec(
            QStringLiteral("SELECT * FROM counters WHERE tenant_id = ? AND company_id = ? ORDER BY id"),
            {ctx.tenantId, companyOrBranchId});
    }
    if (!query)
        return std::nullopt;
    QJsonArray rows;
    while (query->next())
        rows.append(db.rowToJson(*query, &table(u"counters")));
    return rows;
}

// Maps countersOf's three outcomes to replies: database failure becomes a server error, an unknown
// id becomes Company not found, and anything else is the array, which may be empty.
Reply countersReply(Backend &backend, RequestContext &ctx) {
    bool known = false;
    const auto rows = countersOf(backend.db(), ctx, ctx.idParam(), &known);
    if (!rows)
        return Reply::serverError();
    if (!known)
        return Reply::notFound(QStringLiteral("Company"));
    return Reply::ok(*rows);
}

// Collects all ids first and frees the query. Only then does it build each record with
// companyRecord, which runs its own statements. Rows come in id order. With branchesOnly false,
// companies and branches are mixed.
std::optional<QJsonArray> allCompanyRecords(Database &db, const RequestContext &ctx, bool branchesOnly) {
    auto query = db.exec(QStringLiteral("SELECT id FROM companies WHERE tenant_id = ? %1 ORDER BY id")
                             .arg(branchesOnly ? QStringLiteral("AND parent_id IS NOT NULL") : QString()),
                         {ctx.tenantId});
    if (!query)
        return std::nullopt;
    QList<qint64> ids;
    while (query->next())
        ids << query->value(0).toLongLong();
    query.reset();
    QJsonArray records;
    for (qint64 id : ids)
        records.append(companyRecord(db, ctx.tenantId, id));
    return records;
}

// Takes company_id from the query string and falls back to the request's company. If neither is
// positive, counters stay empty and current_company is null. The companies key holds branches
// only.
Reply headerData(Backend &backend, RequestContext &ctx) {
    qint64 companyId = ctx.queryValue(QStringLiteral("company_id")).toLongLong();
    if (companyId <= 0)
        companyId = ctx.companyId;
    const auto branches = allCompanyRecords(backend.db(), ctx, true);
    if (!branches)
        return Reply::serverError();
    QJsonArray counters;
    QJsonObject current;
    if (companyId > 0) {
        bool known = false;
        const auto rows = countersOf(backend.db(), ctx, companyId, &known);
        if (!rows)
            return Reply::serverError();
        if (!known)
            return Reply::notFound(QStringLiteral("Company"));
        counters = *rows;
        // An empty record from companyRecord becomes null in the reply.
        current = companyRecord(backend.db(), ctx.tenantId, companyId);
    }
    return Reply::ok(
        QJsonObject{{QStringLiteral("companies"), *branches},
                    {QStringLiteral("counters"), counters},
                    {QStringLiteral("current_company"), current.isEmpty() ? QJsonValue() : current}});
}

// Counts, for the request's company: completed bills of today, expired and soon-expiring batches
// still in stock, and pending or held bills. Dates are compared as ISO text.
Reply notificationSummary(Backend &backend, RequestContext &ctx) {
    Database &db = backend.db();
    const QString today = ctx.today();
    // The window is inclusive at both ends. A batch expiring exactly 30 days from today counts as
    // expiring, and one dated before today counts as expired.
    const QString in30Days = ctx.now.date().addDays(30).toString(Qt::ISODate);
    const QVariant salesToday =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM pos_sales WHERE tenant_id = ? AND company_id = ? AND "
                                 "invoice_status = 'completed' AND substr(invoice_date, 1, 10) = ?"),
                  {ctx.tenantId, ctx.companyId, today});
    const QVariant expired =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM stock_batches WHERE tenant_id = ? AND "
                                 "company_id = ? AND current_quantity > 0 AND expiry_date < ?"),
                  {ctx.tenantId, ctx.companyId, today});
    const QVariant expiring = db.scalar(
        QStringLiteral("SELECT COUNT(*) FROM stock_batches WHERE tenant_id = ? AND company_id = ? AND "
                       "current_quantity > 0 AND expiry_date >= ? AND expiry_date <= ?"),
        {ctx.tenantId, ctx.companyId, today, in30Days});
    const QVariant pending =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM pos_sales WHERE tenant_id = ? AND "
                                 "company_id = ? AND invoice_status IN ('pending', 'hold')"),
                  {ctx.tenantId, ctx.companyId});
    // Checked once after all four scalars: any failed query among them turns the whole reply into
    // a server error.
    if (!db.ok())
        return Reply::serverError();

    QJsonArray groups;
    qint64 total = 0;
    // Groups with a zero count are left out. total sums only the listed groups, so today's sales
    // never add to it.
    auto addGroup = [&](const QString &label, qint64 count, const QString &urgency, const QString &route) {
        if (count <= 0)
            return;
        total += count;
        groups.append(QJsonObject{{QStringLiteral("label"), label},
                                  {QStringLiteral("count"), count},
                                  {QStringLiteral("urgency"), urgency},
                                  {QStringLiteral("route"), route}});
    };
    addGroup(QStringLiteral("Expired stock still on the shelf"), expired.toLongLong(),
             QStringLiteral("danger"), QStringLiteral("stock_expiries"));
    addGroup(QStringLiteral("Batches expiring within 30 days"), expiring.toLongLong(),
             QStringLiteral("warning"), QStringLiteral("stock_expiries"));
    addGroup(QStringLiteral("Bills pending or on hold"), pending.toLongLong(), QStringLiteral("info"),
             QStringLiteral("pos"));
    // Today's sales are reported only as a yes/no flag.
    return Reply::ok(QJsonObject{{QStringLiteral("has_sales_today"), salesToday.toLongLong() > 0},
                                 {QStringLiteral("total_count"), total},
                                 {QStringLiteral("groups"), groups}});
}

} // namespace

void registerContextRoutes(Backend &backend) {
    // The lambdas below keep this raw pointer, so the backend must outlive its routes.
    Backend *b = &backend;
    registerResource(backend, companyResource(QStringLiteral("/companies"), false));
    registerResource(backend, companyResource(QStringLiteral("/branches"), true));

    Resource counters;
    counters.path = QStringLiteral("/counters");
    counters.table = QStringLiteral("counters");
    counters.label = QStringLiteral("Counter");
    counters.scope = Scope::Tenant;
    counters.pagedByDefault = false;
    counters.orderBy = QStringLiteral("t.id");
    counters.searchColumns = {QStringLiteral("t.name"), QStringLiteral("t.counter_code")};
    counters.filters = {{QStringLiteral("company_id"), {QStringLiteral("t.company_id")}},
                        {QStringLiteral("branch_id"), {QStringLiteral("t.branch_id")}},
                        {QStringLiteral("is_active"), {QStringLiteral("t.is_active"), FilterKind::Bool}}};
    counters.queryFilters = {QStringLiteral("company_id"), QStringLiteral("branch_id")};
    // The plain /counters listing is read-only; changes go through the managed resource below.
    counters.canCreate = counters.canUpdate = counters.canDelete = false;
    registerResource(backend, counters);

    // The counters of the request's company, managed from the settings. The company comes from the
    // request's context, never from the body; a branch named in the body must be one of the company's.
    Resource managed = counters;
    // The managed resource starts as a copy of the listing and then changes scope to the request's
    // company and turns paging on. counter_code must be unique, and the warehouse columns cannot
    // be written.
    managed.path = QStringLiteral("/zunt/counters");
    managed.scope = Scope::Company;
    managed.pagedByDefault = true;
    managed.required = {QStringLiteral("counter_code"), QStringLiteral("name")};
    managed.readOnly = {QStringLiteral("warehouse_id"), QStringLiteral("stock_from_id")};
    managed.uniqueKeys = {{QStringLiteral("counter_code")}};
    managed.searchColumns = {QStringLiteral("t.name"), QStringLiteral("t.counter_code"),
                             QStringLiteral("t.device_name")};
    // Adds a substring filter for each text column listed.
    for (const char *column :
         {"counter_code", "name", "device_uid", "device_name", "ip_address", "location_note"})
        managed.filters.insert(QLatin1String(column),
                               {QStringLiteral("t.") + QLatin1String(column), FilterKind::Like});
    managed.filters.insert(QStringLiteral("is_locked"), {QStringLiteral("t.is_locked"), FilterKind::Bool});
    managed.prepare = [b](const RequestContext &ctx, QJsonObject &body,
                          const QJsonObject *existing) -> std::optional<Reply> {
        // Without a company in the context there is nothing to attach a counter to, so any write
        // is refused with 422.
        if (ctx.companyId <= 0)
            return Reply::fail(422, QStringLiteral("Choose a company before managing its counters."));
        body.remove(QStringLiteral("company_id"));
        // On create, a body without branch_id takes the context's branch. On update it takes 0,
        // which leaves branch_id out of the body. Any value at or below 0 is treated the same way.
        qint64 branch = body.contains(QStringLiteral("branch_id"))
                            ? body.value(QStringLiteral("branch_id")).toInteger()
                            : (existing ? 0 : ctx.branchId);
        if (branch > 0) {
            // Accepts the company itself or one of its direct children within the tenant. A
            // missing row gives an invalid QVariant, and db().ok() is checked first so a failure
            // is not mistaken for a foreign branch.
            const QVariant known = b->db().scalar(
                QStringLiteral(
                    "SELECT id FROM companies WHERE id = ? AND tenant_id = ? AND (parent_id = ? OR id = ?)"),
                {branch, ctx.tenantId, ctx.companyId, ctx.companyId});
            if (!b->db().ok())
                return Reply::serverError();
            if (!known.isValid())
                return Reply::invalidField(QStringLiteral("branch_id"),
                                           QStringLiteral("The branch is not one of this company's."));
            // Writes the checked id back, replacing whatever JSON form the body held.
            body.insert(QStringLiteral("branch_id"), branch);
        } else {
            body.remove(QStringLiteral("branch_id"));
        }
        return std::nullopt;
    };
    managed.canCreate = managed.canUpdate = managed.canDelete = true;
    managed.readPermission = QStringLiteral("view_counters");
    managed.createPermission = QStringLiteral("create_counters");
    managed.updatePermission = QStringLiteral("update_counters");
    managed.deletePermission = QStringLiteral("delete_counters");
    registerResource(backend, managed);

    Router &r = backend.router();
    // Returns not found when companyRecord yields an empty object, for example for an id outside
    // the tenant.
    r.add(Method::Get, QStringLiteral("/companies/{id}"), [b](RequestContext &ctx) {
        const QJsonObject record = companyRecord(b->db(), ctx.tenantId, ctx.idParam());
        return record.isEmpty() ? Reply::notFound(QStringLiteral("Company")) : Reply::ok(record);
    });
    r.add(Method::Get, QStringLiteral("/counters/company/{id}"),
          [b](RequestContext &ctx) { return countersReply(*b, ctx); });
    // Two paths share the same handler and therefore give the same reply.
    r.add(Method::Get, QStringLiteral("/pos/settings/counters/{id}"),
          [b](RequestContext &ctx) { return countersReply(*b, ctx); });
    // Returns every company and branch of the tenant, in id order.
    r.add(Method::Get, QStringLiteral("/pos/settings/companies"), [b](RequestContext &ctx) {
        const auto records = allCompanyRecords(b->db(), ctx, false);
        return records ? Reply::ok(*records) : Reply::serverError();
    });
    r.add(Method::Get, QStringLiteral("/pos/settings/header-data"),
          [b](RequestContext &ctx) { return headerData(*b, ctx); });
    r.add(Method::Get, QStringLiteral("/system-notifications/summary"),
          [b](RequestContext &ctx) { return notificationSummary(*b, ctx); });
}

} // namespace velmo::demo
