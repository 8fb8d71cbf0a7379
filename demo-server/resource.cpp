/*
 * Turns a Resource description into REST routes over one table, and provides the list paging that
 * other handlers share through listOptions, pageRecord and listPage. registerResource builds a
 * ResourceStore and adds routes whose lambdas keep the store alive. Every read starts from
 * visibility (tenant, optional company, shared rows, base condition). list then adds search and
 * filters, and rows, count and page run the SQL. create and update check the JSON body through
 * columnValues and checkUnique before writing, then read the row back through find, so the reply
 * has the same shape as a listed row.
 */
#include "resource.h"

#include "schema.h"

#include <QRegularExpression>

#include <cmath>

namespace velmo::demo {

// A null, missing or whitespace-only string is blank. Zero, false and empty arrays are not.
bool isBlank(const QJsonValue &value) {
    return value.isNull() || value.isUndefined() ||
           (value.isString() && value.toString().trimmed().isEmpty());
}

ListOptions listOptions(const RequestContext &ctx, bool pagedByDefault, const QString &perPageKey,
                        const QStringList &queryFilters) {
    ListOptions options;
    // Paging is on when the resource pages by default or the client sends page or the per-page
    // key.
    const bool pageAsked = ctx.hasQuery(QStringLiteral("page")) || ctx.hasQuery(perPageKey);
    options.paged = pagedByDefault || pageAsked;

    bool ok = false;
    const int page = ctx.queryValue(QStringLiteral("page")).toInt(&ok);
    // Bad or non-positive numbers fall back to defaults: page=abc gives 1 and per_page=0 gives
    // kDefaultPerPage. A large per_page is cut to kMaxPerPage.
    options.page = ok && page > 0 ? page : 1;
    const int perPage = ctx.queryValue(perPageKey).toInt(&ok);
    options.perPage = ok && perPage > 0 ? std::min(perPage, kMaxPerPage) : kDefaultPerPage;

    // search falls back to name when it is missing or blank.
    options.search = ctx.queryValue(QStringLiteral("search")).trimmed();
    if (options.search.isEmpty())
        options.search = ctx.queryValue(QStringLiteral("name")).trimmed();

    // Filters arrive as filters[key]=value, or as key=value for names listed in queryFilters. For
    // example, ?filters[category_id]=3&status=open with status listed gives two pairs. Blank
    // values are dropped, and keys the resource does not know are ignored later in
    // applyListOptions.
    static const QRegularExpression filterKey(QStringLiteral("^filters\\[([^\\]]+)\\]$"));
    for (const auto &item : ctx.query.queryItems(QUrl::FullyDecoded)) {
        const auto match = filterKey.match(item.first);
        if (match.hasMatch() && !item.second.trimmed().isEmpty())
            options.filters.append({match.captured(1), item.second.trimmed()});
        else if (queryFilters.contains(item.first) && !item.second.trimmed().isEmpty())
            options.filters.append({item.first, item.second.trimmed()});
    }
    return options;
}

QJsonObject pageRecord(const QJsonArray &rows, qint64 total, int page, int perPage) {
    // The last page is the total divided by perPage, rounded up and at least 1. With total 45 and
    // perPage 20 it is 3, and page 3 holding 5 rows gives from 41 and to 45. An empty page reports
    // from and to as 0. listOptions keeps perPage positive, which this division relies on.
    const qint64 lastPage = std::max<qint64>(1, (total + perPage - 1) / perPage);
    const qint64 from = rows.isEmpty() ? 0 : qint64(page - 1) * perPage + 1;
    return QJsonObject{{QStringLiteral("data"), rows},
                       {QStringLiteral("total"), total},
                       {QStringLiteral("per_page"), perPage},
                       {QStringLiteral("current_page"), page},
                       {QStringLiteral("last_page"), lastPage},
                       {QStringLiteral("from"), from},
                       {QStringLiteral("to"), rows.isEmpty() ? 0 : from + rows.size() - 1}};
}

ResourceStore::ResourceStore(Backend &backend, Resource resource)
    : m_backend(backend)
    , m_resource(std::move(resource))
    , m_spec(&table(m_resource.table)) {
    // Join aliases are collected once. The word after JOIN and the table name is taken, so "LEFT
    // JOIN products p ON ..." yields p.
    static const QRegularExpression join(QStringLiteral("JOIN\\s+\\w+\\s+(\\w+)"));
    for (auto it = join.globalMatch(m_resource.joins); it.hasNext();)
        m_joinAliases << it.next().captured(1);
}

bool ResourceStore::referencesJoins(const QString &sql) const {
    for (const QString &alias : m_joinAliases) {
        // The word boundary keeps one alias from matching inside another name: with alias p,
        // "p.name" matches but "shop.name" does not.
        const QRegularExpression use(QStringLiteral("\\b%1\\.").arg(alias));
        if (use.match(sql).hasMatch())
            return true;
    }
    return false;
}

std::shared_ptr<ResourceStore> registerResource(Backend &backend, Resource resource) {
    // Routes are added after construction because shared_from_this needs an owning shared_ptr,
    // which does not yet exist inside the constructor.
    auto store = std::make_shared<ResourceStore>(backend, std::move(resource));
    store->registerRoutes();
    return store;
}

void ResourceStore::registerRoutes() {
    // Each handler holds a strong reference, so the store lives as long as the router.
    auto store = shared_from_this();
    Router &router = m_backend.router();
    const QString path = m_resource.path;
    // Single-record routes carry an {id} segment, which handlers read through ctx.idParam().
    const QString item = path + QStringLiteral("/{id}");
    // Each route is added only when the resource allows the action, together with the permission
    // the router is given for it.
    if (m_resource.canList)
        router.add(
            Method::Get, path, [store](RequestContext &ctx) { return store->list(ctx); },
            m_resource.readPermission);
    if (m_resource.canGet)
        router.add(
            Method::Get, item, [store](RequestContext &ctx) { return store->get(ctx); },
            m_resource.readPermission);
    if (m_resource.canCreate)
        router.add(
            Method::Post, path, [store](RequestContext &ctx) { return store->create(ctx); },
            m_resource.createPermission);
    if (m_resource.canUpdate) {
        // Updates are a POST to the record; PUT is accepted too for the services that use it.
        router.add(
            Method::Post, item, [store](RequestContext &ctx) { return store->update(ctx); },
            m_resource.updatePermission);
        router.add(
            Method::Put, item, [store](RequestContext &ctx) { return store->update(ctx); },
            m_resource.updatePermission);
    }
    if (m_resource.canDelete)
        router.add(
            Method::Delete, item, [store](RequestContext &ctx) { return store->remove(ctx); },
            m_resource.deletePermission);
}

QString ResourceStore::selectSql() const {
    // The main table is always aliased t, so conditions, search columns and filters refer to it as
    // t.
    QString sql = QStringLiteral("SELECT t.*");
    if (!m_resource.selectExtra.isEmpty())
        sql += QStringLiteral(", ") + m_resource.selectExtra;
    sql += QStringLiteral(" FROM ") + m_resource.table + QStringLiteral(" t");
    if (!m_resource.joins.isEmpty())
        sql += u' ' + m_resource.joins;
    return sql;
}

// With a shared flag set, rows of kSharedTenant whose flag is 1 are visible to every tenant as
// well as the tenant's own rows. Company scope narrows further, and baseWhere adds its own
// conditions last.
Where ResourceStore::visibility(const RequestContext &ctx) const {
    Where where;
    if (!m_resource.sharedFlag.isEmpty()) {
        where.add(QStringLiteral("(t.tenant_id = ? OR (t.tenant_id = %1 AND t.%2 = 1))")
                      .arg(kSharedTenant)
                      .arg(m_resource.sharedFlag),
                  {ctx.tenantId});
    } else {
        where.add(QStringLiteral("t.tenant_id = ?"), {ctx.tenantId});
    }
    if (m_resource.scope == Scope::Company)
        where.add(QStringLiteral("t.company_id = ?"), {ctx.companyId});
    if (m_resource.baseWhere)
        m_resource.baseWhere(ctx, where);
    return where;
}

void ResourceStore::applyListOptions(const RequestContext &ctx, const ListOptions &options,
                                     Where &where) const {
    // A custom searchClause takes precedence over searchColumns. Search columns are joined with OR
    // inside parentheses so they do not mix with the surrounding AND conditions, and each column
    // gets its own copy of the pattern value.
    if (!options.search.isEmpty() && m_resource.searchClause) {
        m_resource.searchClause(where, options.search);
    } else if (!options.search.isEmpty() && !m_resource.searchColumns.isEmpty()) {
        QStringList parts;
        QVariantList values;
        const QString pattern = likeContains(options.search);
        for (const QString &column : m_resource.searchColumns) {
            parts << likeClause(column);
            values << pattern;
        }
        where.add(u'(' + parts.join(QStringLiteral(" OR ")) + u')', values);
    }
    for (const auto &[key, value] : options.filters) {
        auto it = m_resource.filters.constFind(key);
        if (it == m_resource.filters.constEnd())
            continue;
        const Filter &filter = it.value();
        switch (filter.kind) {
        case FilterKind::Exact:
            where.add(filter.expr + QStringLiteral(" = ?"), {value});
            break;
        case FilterKind::Like:
            where.add(likeClause(filter.expr), {likeContains(value)});
            break;
        // Whatever fromJson cannot read as a flag is compared as 0.
        case FilterKind::Bool: {
            const auto flag = fromJson(ColumnType::Bool, QJsonValue(value));
            where.add(filter.expr + QStringLiteral(" = ?"), {flag ? *flag : QVariant(0)});
            break;
        }
        case FilterKind::Custom:
            // A custom filter gets the request and the raw value and adds its own condition.
            filter.custom(ctx, where, value);
            break;
        }
    }
}

std::optional<QJsonArray> ResourceStore::rows(const RequestContext &ctx, const Where &where,
                                              const ListOptions &options, const QString &orderBy) const {
    const QString order = QStringLiteral(" ORDER BY ") + (orderBy.isEmpty() ? m_resource.orderBy : orderBy);
    // selectArgs come first because placeholders in selectExtra appear before the WHERE ones in
    // the SQL text, followed by the WHERE values and finally limit and offset.
    QVariantList args = m_resource.selectArgs ? m_resource.selectArgs(ctx) : QVariantList();
    args << where.args;
    QString sql;
    // The subquery form is used only when neither the condition nor the order mentions a joined
    // alias, since the inner select has no joins. The outer ORDER BY is repeated because IN keeps
    // no order. Page 3 at 50 per page gives LIMIT 50 OFFSET 100.
    if (options.paged && !referencesJoins(where.sql()) && !referencesJoins(order)) {
        // The page is cut on the table alone, which an index walk answers, and only its rows are joined
        // and decorated: deep pages of a catalogue of hundreds of thousands stay cheap.
        sql = selectSql() + QStringLiteral(" WHERE t.id IN (SELECT t.id FROM ") + m_resource.table +
              QStringLiteral(" t") + where.sql() + order + QStringLiteral(" LIMIT ? OFFSET ?)") + order;
        args << options.perPage << qint64(options.page - 1) * options.perPage;
    } else {
        sql = selectSql() + where.sql() + order;
        if (options.paged) {
            sql += QStringLiteral(" LIMIT ? OFFSET ?");
            args << options.perPage << qint64(options.page - 1) * options.perPage;
        }
    }
    // A failed query gives nullopt, which callers turn into a server error.
    auto query = m_backend.db().exec(sql, args);
    if (!query)
        return std::nullopt;
    QJsonArray result;
    while (query->next()) {
        // rowToJson types columns from the table spec plus extraTypes for joined or extra columns,
        // and decorate then adjusts each row.
        QJsonObject row = m_backend.db().rowToJson(*query, m_spec, m_resource.extraTypes);
        if (m_resource.decorate)
            m_resource.decorate(ctx, row);
        result.append(row);
    }
    return result;
}

std::optional<qint64> ResourceStore::count(const Where &where) const {
    QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + m_resource.table + QStringLiteral(" t");
    // Joined tables only add columns (every batch has its product), so a count needs them only when
    // the condition looks at them.
    if (!m_resource.joins.isEmpty() && referencesJoins(where.sql()))
        sql += u' ' + m_resource.joins;
    sql += where.sql();
    auto query = m_backend.db().exec(sql, where.args);
    if (!query || !query->next())
        return std::nullopt;
    return query->value(0).toLongLong();
}

std::optional<QJsonObject> ResourceStore::page(const RequestContext &ctx, const Where &where,
                                               const ListOptions &options, const QString &orderBy) const {
    // Rows and count use the same condition, and if either query fails the whole page fails.
    const auto found = rows(ctx, where, options, orderBy);
    const auto total = count(where);
    if (!found || !total)
        return std::nullopt;
    return pageRecord(*found, *total, options.page, options.perPage);
}

// Lists for queries not tied to a ResourceStore: the caller gives select, from, where and order.
// Unpaged results come back as a bare array; paged ones as a page record counted over the same
// from and where. Without toRow, rows go through rowToJson with no table spec.
std::optional<QJsonValue> listPage(Database &db, const ListQuery &query, const ListOptions &options,
                                   const std::function<QJsonObject(const QSqlQuery &)> &toRow) {
    QVariantList args = query.where.args;
    QString statement = QStringLiteral("SELECT ") + query.select + QStringLiteral(" FROM ") + query.from +
                        query.where.sql() + QStringLiteral(" ORDER BY ") + query.orderBy;
    if (options.paged) {
        statement += QStringLiteral(" LIMIT ? OFFSET ?");
        args << options.perPage << qint64(options.page - 1) * options.perPage;
    }
    QJsonArray rows;
    {
        // The query lives only inside this block, so it is finished before the count runs.
        auto found = db.exec(statement, args);
        if (!found)
            return std::nullopt;
        while (found->next())
            rows.append(toRow ? toRow(*found) : db.rowToJson(*found, nullptr));
    }
    if (!options.paged)
        return rows;
    const QVariant total =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + query.from + query.where.sql(), query.where.args);
    if (!total.isValid())
        return std::nullopt;
    return pageRecord(rows, total.toLongLong(), options.page, options.perPage);
}

std::optional<QJsonObject> ResourceStore::find(const RequestContext &ctx, qint64 id) const {
    // An empty object means no visible row has this id, while nullopt means the query failed; get,
    // update and remove handle the two cases differently.
    Where where = visibility(ctx);
    where.add(QStringLiteral("t.id = ?"), {id});
    ListOptions one;
    one.paged = false;
    const auto found = rows(ctx, where, one);
    if (!found)
        return std::nullopt;
    return found->isEmpty() ? QJsonObject() : found->first().toObject();
}

Reply ResourceStore::list(RequestContext &ctx) const {
    const ListOptions options =
        listOptions(ctx, m_resource.pagedByDefault, QStringLiteral("per_page"), m_resource.queryFilters);
    Where where = visibility(ctx);
    applyListOptions(ctx, options, where);
    // An unpaged list returns a bare array with no count, while a paged one returns the page
    // record.
    if (!options.paged) {
        const auto found = rows(ctx, where, options);
        return found ? Reply::ok(*found) : Reply::serverError();
    }
    const auto found = page(ctx, where, options);
    return found ? Reply::ok(*found) : Reply::serverError();
}

Reply ResourceStore::get(RequestContext &ctx) const {
    const auto row = find(ctx, ctx.idParam());
    if (!row)
        return Reply::serverError();
    // A row that exists but is not visible to this tenant gets the same not-found reply as a
    // missing one.
    if (row->isEmpty())
        return Reply::notFound(m_resource.label);
    return Reply::ok(*row);
}

// Only the spec's columns present in the body are taken. Read-only columns and the shared flag are
// skipped, so a client cannot set them. Conversion failures get a message by type. Text over
// kMaxTextLength is refused, and numbers must be finite and within any bounds: with bounds 0 to
// 100, 150 is refused. Null numbers skip the checks. Every error is collected rather than stopping
// at the first.
QHash<QString, QVariant> ResourceStore::columnValues(const QJsonObject &body, FieldErrors &errors) const {
    QHash<QString, QVariant> values;
    for (const Column &column : m_spec->columns) {
        if (m_resource.readOnly.contains(column.name) || column.name == m_resource.sharedFlag)
            continue;
        auto it = body.constFind(column.name);
        if (it == body.constEnd())
            continue;
        const auto value = fromJson(column.type, it.value());
        if (!value) {
            switch (column.type) {
            case ColumnType::Int:
                errors.add(column.name,
                           QStringLiteral("The %1 must be a whole number.").arg(fieldLabel(column.name)));
                break;
            case ColumnType::Real:
                errors.add(column.name,
                           QStringLiteral("The %1 must be a number.").arg(fieldLabel(column.name)));
                break;
            case ColumnType::Bool:
                errors.add(column.name,
                           QStringLiteral("The %1 must be true or false.").arg(fieldLabel(column.name)));
                break;
            default:
                errors.add(column.name, QStringLiteral("The %1 must be text.").arg(fieldLabel(column.name)));
                break;
            }
            continue;
        }
        if (column.type == ColumnType::Text && value->toString().size() > kMaxTextLength) {
            errors.add(column.name, QStringLiteral("The %1 may not be longer than %2 characters.")
                                        .arg(fieldLabel(column.name))
                                        .arg(kMaxTextLength));
            continue;
        }
        if ((column.type == ColumnType::Real || column.type == ColumnType::Int) && !value->isNull()) {
            const double number = value->toDouble();
            const auto bounds = m_resource.bounds.constFind(column.name);
            if (!std::isfinite(number)) {
                errors.add(column.name,
                           QStringLiteral("The %1 must be a number.").arg(fieldLabel(column.name)));
                continue;
            }
            if (bounds != m_resource.bounds.constEnd() && (number < bounds->min || number > bounds->max)) {
                errors.add(column.name, QStringLiteral("The %1 must be between %2 and %3.")
                                            .arg(fieldLabel(column.name))
                                            .arg(bounds->min)
                                            .arg(bounds->max));
                continue;
            }
        }
        values.insert(column.name, *value);
    }
    return values;
}

void ResourceStore::dropPrivileged(const RequestContext &ctx, QJsonObject &body) const {
    // Privileged columns are removed quietly, not reported as errors, unless the user holds the
    // permission.
    if (m_resource.privilegedColumns.isEmpty() || ctx.user.can(m_resource.privilegedPermission))
        return;
    for (const QString &column : m_resource.privilegedColumns)
        body.remove(column);
}

// Each unique key is a set of columns checked within the tenant, and within the company for
// company-scoped resources. A key with any blank column is skipped, so partly filled keys never
// clash. exceptId leaves out the row being updated.
std::optional<Reply> ResourceStore::checkUnique(const RequestContext &ctx,
                                                const QHash<QString, QVariant> &values,
                                                qint64 exceptId) const {
    for (const QStringList &key : m_resource.uniqueKeys) {
        Where where;
        where.add(QStringLiteral("tenant_id = ?"), {ctx.tenantId});
        if (m_resource.scope == Scope::Company)
            where.add(QStringLiteral("company_id = ?"), {ctx.companyId});
        bool complete = true;
        for (const QString &column : key) {
            const QVariant value = values.value(column);
            if (value.isNull() || value.toString().trimmed().isEmpty()) {
                complete = false;
                break;
            }
            where.add(column + QStringLiteral(" = ?"), {value});
        }
        if (!complete)
            continue;
        if (exceptId > 0)
            where.add(QStringLiteral("id <> ?"), {exceptId});
        const QVariant clash = m_backend.db().scalar(QStringLiteral("SELECT id FROM ") + m_resource.table +
                                                         where.sql() + QStringLiteral(" LIMIT 1"),
                                                     where.args);
        // A failed lookup gives a server error rather than being read as no clash.
        if (!m_backend.db().ok())
            return Reply::serverError();
        if (clash.isValid()) {
            QStringList labels;
            for (const QString &column : key)
                labels << fieldLabel(column);
            // A clash gives 409, naming the resource and the labels of the key's columns.
            return Reply::fail(409,
                               QStringLiteral("A %1 with this %2 already exists.")
                                   .arg(m_resource.label.toLower(), labels.join(QStringLiteral(" and "))));
        }
    }
    return std::nullopt;
}

qint64 ResourceStore::insert(const RequestContext &ctx, const QHash<QString, QVariant> &values) const {
    QStringList columns{QStringLiteral("tenant_id"), QStringLiteral("company_id")};
    // tenant_id is always written, and company_id becomes NULL when the context has no company (0
    // or less).
    QVariantList args{ctx.tenantId, ctx.companyId > 0 ? QVariant(ctx.companyId) : QVariant()};
    for (const Column &column : m_spec->columns) {
        if (values.contains(column.name)) {
            columns << column.name;
            args << values.value(column.name);
        } else if (!column.defaultValue.isUndefined()) {
            columns << column.name;
            args << fromJson(column.type, column.defaultValue).value_or(QVariant());
        }
    }
    columns << QStringLiteral("created_at") << QStringLiteral("updated_at");
    // created_at and updated_at get the same request timestamp.
    args << ctx.timestamp() << ctx.timestamp();
    QStringList marks(columns.size(), QStringLiteral("?"));
    return m_backend.db().insert(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                     .arg(m_resource.table, columns.join(u", "), marks.join(u", ")),
                                 args);
}

// The steps run in order: drop privileged fields, let prepare refuse or edit the body (a null
// existing row marks a create), check required fields, convert values, check uniqueness, insert,
// then read back. A zero or negative id counts as a failed insert.
Reply ResourceStore::create(RequestContext &ctx) const {
    QJsonObject body = ctx.body;
    dropPrivileged(ctx, body);
    if (m_resource.prepare) {
        if (auto refusal = m_resource.prepare(ctx, body, nullptr))
            return *refusal;
    }
    FieldErrors errors;
    for (const QString &field : m_resource.required) {
        if (isBlank(body.value(field)))
            errors.add(field, QStringLiteral("The %1 field is required.").arg(fieldLabel(field)));
    }
    const auto values = columnValues(body, errors);
    if (!errors.isEmpty())
        return errors.reply();
    if (auto clash = checkUnique(ctx, values, 0))
        return *clash;
    const qint64 id = insert(ctx, values);
    if (id <= 0)
        return Reply::serverError();
    const auto row = find(ctx, id);
    if (!row)
        return Reply::serverError();
    return Reply::created(*row, QStringLiteral("%1 created successfully.").arg(m_resource.label));
}

Reply ResourceStore::update(RequestContext &ctx) const {
    const qint64 id = ctx.idParam();
    const auto existing = find(ctx, id);
    if (!existing)
        return Reply::serverError();
    if (existing->isEmpty())
        return Reply::notFound(m_resource.label);
    // Another tenant's shared row either goes to the updateShared hook or is refused, and is never
    // written by the generic code.
    if (!m_resource.sharedFlag.isEmpty() &&
        existing->value(QStringLiteral("tenant_id")).toInteger() != ctx.tenantId) {
        if (m_resource.updateShared)
            return m_resource.updateShared(ctx, *existing);
        return Reply::forbidden(QStringLiteral("Shared master records cannot be changed."));
    }

    QJsonObject body = ctx.body;
    dropPrivileged(ctx, body);
    if (m_resource.prepare) {
        if (auto refusal = m_resource.prepare(ctx, body, &*existing))
            return *refusal;
    }
    FieldErrors errors;
    for (const QString &field : m_resource.required) {
        // Required fields are checked only when present, since an update may send just the fields
        // it changes.
        if (body.contains(field) && isBlank(body.value(field)))
            errors.add(field, QStringLiteral("The %1 field is required.").arg(fieldLabel(field)));
    }
    const auto values = columnValues(body, errors);
    if (!errors.isEmpty())
        return errors.reply();

    // Unique keys are checked against the row as it will be after the update.
    QHash<QString, QVariant> merged;
    // Unchanged key columns are taken from the existing row. If the key is code and the body
    // changes only name, code still comes from the row and is checked against other rows.
    for (const QStringList &key : m_resource.uniqueKeys) {
        for (const QString &column : key) {
            if (values.contains(column))
                merged.insert(column, values.value(column));
            else if (const Column *c = m_spec->column(column))
                merged.insert(column, fromJson(c->type, existing->value(column)).value_or(QVariant()));
        }
    }
    if (auto clash = checkUnique(ctx, merged, id))
        return *clash;

    // A body with no writable columns skips the UPDATE, leaving updated_at as it was, but the
    // current row is still returned.
    if (!values.isEmpty()) {
        QStringList sets;
        QVariantList args;
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            sets << it.key() + QStringLiteral(" = ?");
            args << it.value();
        }
        sets << QStringLiteral("updated_at = ?");
        // The tenant condition matches the check above, so only the tenant's own rows are written.
        args << ctx.timestamp() << id << ctx.tenantId;
        if (!m_backend.db().exec(QStringLiteral("UPDATE %1 SET %2 WHERE id = ? AND tenant_id = ?")
                                     .arg(m_resource.table, sets.join(u", ")),
                                 args))
            return Reply::serverError();
    }
    const auto row = find(ctx, id);
    if (!row)
        return Reply::serverError();
    return Reply::ok(*row, QStringLiteral("%1 updated successfully.").arg(m_resource.label));
}

Reply ResourceStore::remove(RequestContext &ctx) const {
    const qint64 id = ctx.idParam();
    const auto existing = find(ctx, id);
    if (!existing)
        return Reply::serverError();
    if (existing->isEmpty())
        return Reply::notFound(m_resource.label);
    // Shared rows from another tenant are visible but cannot be deleted.
    if (existing->value(QStringLiteral("tenant_id")).toInteger() != ctx.tenantId)
        return Reply::forbidden(QStringLiteral("Shared master records cannot be deleted."));
    if (!m_backend.db().exec(
            QStringLiteral("DELETE FROM %1 WHERE id = ? AND tenant_id = ?").arg(m_resource.table),
            {id, ctx.tenantId}))
        return Reply::serverError();
    // A delete replies with null data and only the message.
    return Reply::ok(QJsonValue::Null, QStringLiteral("%1 deleted successfully.").arg(m_resource.label));
}

} // namespace velmo::demo
