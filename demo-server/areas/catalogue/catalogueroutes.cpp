// Categories (tax classes) and products, each with a shared master visible to every tenant.
#include "backend.h"
#include "productroutes.h"
#include "resource.h"
#include "schema.h"

#include <QRegularExpression>

#include <iterator>
#include <string_view>

namespace velmo::demo {

namespace {

// Schedule codes accepted after trimming and upper-casing. An empty schedule is stored as NONE.
const QStringList kSchedules{QStringLiteral("NONE"), QStringLiteral("OTC"), QStringLiteral("H"),
                             QStringLiteral("H1"),   QStringLiteral("X"),   QStringLiteral("G")};

// Example: "  Pain Relief & Fever " lowers and trims to "pain relief & fever". Blanks become
// dashes, the & is dropped, leaving "pain-relief--fever", and the double dash collapses to
// "pain-relief-fever".
QString slugOf(const QString &name) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QRegularExpression other(QStringLiteral("[^a-z0-9_-]"));
    static const QRegularExpression dashes(QStringLiteral("-{2,}"));
    QString slug = name.toLower().trimmed();
    slug.replace(blanks, QStringLiteral("-"));
    slug.remove(other);
    slug.replace(dashes, QStringLiteral("-"));
    // Dashes left at either end are trimmed. A name made only of symbols gives an empty slug.
    while (slug.startsWith(u'-'))
        slug.remove(0, 1);
    while (slug.endsWith(u'-'))
        slug.chop(1);
    return slug;
}

// Also accepts the underscored spellings main_category and sub_category. Anything else is only
// trimmed and lower-cased, so an invalid type passes through for the caller to reject.
QString canonicalCategoryType(const QString &type) {
    const QString t = type.trimmed().toLower();
    if (t == u"main_category")
        return QStringLiteral("maincategory");
    if (t == u"sub_category")
        return QStringLiteral("subcategory");
    return t;
}

// True when the id names a category of the caller's tenant or a master row of the shared tenant. A
// non-empty type also requires that category_type. kSharedTenant is written into the SQL text,
// while the id and tenant are bound.
bool categoryVisible(Database &db, const RequestContext &ctx, qint64 id, const QString &type = QString()) {
    QString sql =
        QStringLiteral("SELECT COUNT(*) FROM categories WHERE id = ? AND (tenant_id = ? OR (tenant_id = %1 "
                       "AND is_master = 1))")
            .arg(kSharedTenant);
    QVariantList args{id, ctx.tenantId};
    if (!type.isEmpty()) {
        sql += QStringLiteral(" AND category_type = ?");
        args << type;
    }
    return db.scalar(sql, args).toLongLong() > 0;
}

Resource categoryResource(Backend &backend) {
    Database *db = &backend.db();
    Resource r;
    r.path = QStringLiteral("/categories");
    r.table = QStringLiteral("categories");
    r.label = QStringLiteral("Category");
    r.scope = Scope::Tenant;
    r.sharedFlag = QStringLiteral("is_master");
    r.required = {QStringLiteral("name")};
    r.searchColumns = {QStringLiteral("t.name"), QStringLiteral("t.slug"), QStringLiteral("t.hsn_code")};
    // The category_type filter goes through canonicalCategoryType, so main_category finds the rows
    // stored as maincategory.
    r.filters = {
        {QStringLiteral("name"), {QStringLiteral("t.name"), FilterKind::Like}},
        {QStringLiteral("hsn_code"), {QStringLiteral("t.hsn_code"), FilterKind::Like}},
        {QStringLiteral("gst_percent"), {QStringLiteral("t.gst_percent")}},
        {QStringLiteral("parent_id"), {QStringLiteral("t.parent_id")}},
        {QStringLiteral("is_master"), {QStringLiteral("t.is_master"), FilterKind::Bool}},
        {QStringLiteral("category_type"),
         {QString(), FilterKind::Custom, [](const RequestContext &, Where &where, const QString &value) {
              where.add(QStringLiteral("t.category_type = ?"), {canonicalCategoryType(value)});
          }}}};
    r.uniqueKeys = {{QStringLiteral("name"), QStringLiteral("category_type")}};
    r.orderBy = QStringLiteral("t.id");
    // Each row joins its parent, so lists carry parent_name.
    r.joins = QStringLiteral("LEFT JOIN categories pc ON pc.id = t.parent_id");
    r.selectExtra = QStringLiteral("pc.name AS parent_name");
    r.createPermission = r.updatePermission = r.deletePermission = QStringLiteral("manage_categories");
    // prepare runs on create, where existing is null, and on update. It may rewrite body, and
    // returns a Reply to refuse the write or nullopt to let it through.
    r.prepare = [db](const RequestContext &ctx, QJsonObject &body,
                     const QJsonObject *existing) -> std::optional<Reply> {
        // On create, or whenever the body names a type, the type is normalised, and a blank one
        // becomes maincategory.
        if (body.contains(QStringLiteral("category_type")) || !existing)
            body.insert(
                QStringLiteral("category_type"),
                canonicalCategoryType(body.value(QStringLiteral("category_type")).toString()).isEmpty()
                    ? QStringLiteral("maincategory")
                    : canonicalCategoryType(body.value(QStringLiteral("category_type")).toString()));
        const QString type = body.value(QStringLiteral("category_type")).toString();
        if (type != u"maincategory" && type != u"subcategory")
            return Reply::invalidField(
                QStringLiteral("category_type"),
                QStringLiteral("The category type must be maincategory or subcategory."));
        // A blank slug is filled from the name only when the body carries a name.
        if (isBlank(body.value(QStringLiteral("slug"))) && body.contains(QStringLiteral("name")))
            body.insert(QStringLiteral("slug"), slugOf(body.value(QStringLiteral("name")).toString()));
        // A main category never keeps a parent, whatever the body sent.
        if (type == u"maincategory") {
            body.insert(QStringLiteral("parent_id"), QJsonValue::Null);
        } else {
            // On an update without parent_id, the stored parent is checked again.
            const QJsonValue parent =
                body.contains(QStringLiteral("parent_id"))
                    ? body.value(QStringLiteral("parent_id"))
                    : (existing ? existing->value(QStringLiteral("parent_id")) : QJsonValue());
            const auto parentId = fromJson(ColumnType::Int, parent);
            if (!parentId || parentId->isNull())
                return Reply::invalidField(QStringLiteral("parent_id"),
                                           QStringLiteral("A subcategory needs its parent category."));
            // The parent must be visible to the tenant and must itself be a main category, so
            // categories nest only one level deep.
            if (!categoryVisible(*db, ctx, parentId->toLongLong(), QStringLiteral("maincategory")))
                return Reply::invalidField(QStringLiteral("parent_id"),
                                           QStringLiteral("The selected parent category does not exist."));
        }
        return std::nullopt;
    };
    return r;
}

// Counts the tenant's own categories plus the shared masters, summing each kind from 1/0
// comparisons.
Reply categoryStats(Backend &backend, RequestContext &ctx) {
    auto query = backend.db().exec(
        QStringLiteral(
            "SELECT COUNT(*), SUM(category_type = 'maincategory'), SUM(category_type = 'subcategory') "
            "FROM categories WHERE tenant_id = ? OR (tenant_id = %1 AND is_master = 1)")
            .arg(kSharedTenant),
        {ctx.tenantId});
    if (!query || !query->next())
        return Reply::serverError();
    return Reply::ok(QJsonObject{{QStringLiteral("total_categories"), query->value(0).toLongLong()},
                                 {QStringLiteral("main_categories"), query->value(1).toLongLong()},
                                 {QStringLiteral("sub_categories"), query->value(2).toLongLong()}});
}

// The derived product fields are recomputed on every write so that the stored record stays coherent
// whatever the client sent.
std::optional<Reply> prepareProduct(Database &db, const RequestContext &ctx, QJsonObject &body,
                                    const QJsonObject *existing) {
    // These two keys are dropped before anything else, so they never reach the stored row.
    body.remove(QStringLiteral("custom_pack_type"));
    body.remove(QStringLiteral("custom_base_unit"));
    // Units and schedule are trimmed and upper-cased before any check, so " h1 " is accepted as
    // H1.
    for (const QString &key :
         {QStringLiteral("pack_type"), QStringLiteral("base_unit"), QStringLiteral("drug_schedule")}) {
        if (body.value(key).isString())
            body.insert(key, body.value(key).toString().trimmed().toUpper());
    }
    // All field errors are gathered and returned together in one reply.
    FieldErrors errors;
    // Only a body that carries drug_schedule gets it checked. prescription_required is then
    // rewritten from the schedule, overriding the client: H, H1, X and G need a prescription,
    // while NONE and OTC do not.
    if (body.contains(QStringLiteral("drug_schedule"))) {
        QString schedule = body.value(QStringLiteral("drug_schedule")).toString();
        if (schedule.isEmpty())
            schedule = QStringLiteral("NONE");
        if (!kSchedules.contains(schedule))
            errors.add(QStringLiteral("drug_schedule"),
                       QStringLiteral("The drug schedule must be one of NONE, OTC, H, "
                                      "H1, X or G."));
        body.insert(QStringLiteral("drug_schedule"), schedule);
        // Scheduled drugs are sold only against a prescription.
        body.insert(QStringLiteral("prescription_required"),
                    schedule == u"H" || schedule == u"H1" || schedule == u"X" || schedule == u"G");
    }
    if (body.contains(QStringLiteral("product_type"))) {
        const QString type = body.value(QStringLiteral("product_type")).toString().trimmed().toLower();
        if (type != u"branded" && type != u"generic")
            errors.add(QStringLiteral("product_type"),
                       QStringLiteral("The product type must be branded or generic."));
        body.insert(QStringLiteral("product_type"), type);
    }
    // A null or unconvertible pack size passes this check. Only a number below 1 is an error.
    if (body.contains(QStringLiteral("pack_size"))) {
        const auto size = fromJson(ColumnType::Real, body.value(QStringLiteral("pack_size")));
        if (size && !size->isNull() && size->toDouble() < 1)
            errors.add(QStringLiteral("pack_size"), QStringLiteral("The pack size must be at least 1."));
    }
    if (body.contains(QStringLiteral("gst_percent"))) {
        const auto gst = fromJson(ColumnType::Real, body.value(QStringLiteral("gst_percent")));
        // The bounds 0 and 28 themselves are allowed.
        if (gst && !gst->isNull() && (gst->toDouble() < 0 || gst->toDouble() > 28))
            errors.add(QStringLiteral("gst_percent"),
                       QStringLiteral("The GST percentage must be between 0 and 28."));
    }
    // Category and subcategory ids only need to be visible. Their types are not checked here.
    for (const QString &key : {QStringLiteral("category_id"), QStringLiteral("subcategory_id")}) {
        const auto id = fromJson(ColumnType::Int, body.value(key));
        if (body.contains(key) && id && !id->isNull() && !categoryVisible(db, ctx, id->toLongLong()))
            errors.add(key, QStringLiteral("The selected %1 does not exist.").arg(fieldLabel(key)));
    }
    if (!errors.isEmpty())
        return errors.reply();

    // Countable units can always be sold loose; measured ones (ML, GM) keep the user's choice.
    QString baseUnit = body.value(QStringLiteral("base_unit")).toString();
    // On an update without base_unit, the stored one decides.
    if (baseUnit.isEmpty() && existing)
        baseUnit = existing->value(QStringLiteral("base_unit")).toString();
    const QString lower = baseUnit.toLower();
    // Matches substrings of the lower-cased unit. "TABLETS" contains tablet, so the flag is set to
    // true. No match leaves whatever the body held, and this loop never sets the flag to false.
    for (const char *countable :
         {"tablet", "capsule", "piece", "pill", "tab", "cap", "suppository", "vial", "ampoule", "patch"}) {
        if (lower.contains(QLatin1String(countable))) {
            body.insert(QStringLiteral("allow_base_unit_sale"), true);
            break;
        }
    }
    return std::nullopt;
}

// The newest batch of a product at the working company: which of its columns a product row carries,
// under which name, and how each reads. One plain subquery each (an object is built of them in
// decorateProduct), since building JSON in SQL is spelt differently by every database.
struct LastBatchField {
    // Column read from stock_batches.
    const char *column;
    // Key the value takes on the product row, so batch_no appears as batch_number.
    const char *key;
    // How the selected value is converted into the JSON row.
    ColumnType type;
};
// The first entry must stay id, because decorateProduct reads a null last_batch_id as meaning the
// product has no batch.
constexpr LastBatchField kLastBatchFields[] = {
    {"id", "id", ColumnType::Int},
    {"ptr_per_unit", "ptr_per_unit", ColumnType::Real},
    {"mrp_per_unit", "mrp_per_unit", ColumnType::Real},
    {"selling_price_per_unit", "selling_price_per_unit", ColumnType::Real},
    {"purchase_price_per_unit", "purchase_price_per_unit", ColumnType::Real},
    {"batch_no", "batch_number", ColumnType::Text},
    {"expiry_date", "expiry_date", ColumnType::Text}};

// For example, batch_no gets the alias last_batch_batch_number.
QString lastBatchAlias(const LastBatchField &field) {
    return QStringLiteral("last_batch_") + QLatin1String(field.key);
}

// Each subquery binds tenant and then company, two placeholders per field. selectArgs must supply
// them in the same order.
QString lastBatchSelect() {
    QStringList parts;
    for (const LastBatchField &field : kLastBatchFields)
        parts << QStringLiteral(
                     "(SELECT b.%1 FROM stock_batches b WHERE b.product_id = t.id AND b.tenant_id = ? "
                     "AND b.company_id = ? ORDER BY b.id DESC LIMIT 1) AS %2")
                     .arg(QLatin1String(field.column), lastBatchAlias(field));
    return parts.join(QStringLiteral(", "));
}

// Reshapes a product row after it is read. Category columns become nested objects, a default unit
// list is filled in, and the newest batch's fields are lifted to plain keys.
void decorateProduct(const RequestContext &, QJsonObject &row) {
    // The prefixed columns are always taken off the row, so they never reach the response, even
    // when the id is null.
    auto embed = [&row](const QString &prefix, const QString &idKey, const QString &objectKey) {
        const QJsonValue name = row.take(prefix + QStringLiteral("_name"));
        const QJsonValue hsn = row.take(prefix + QStringLiteral("_hsn_code"));
        const QJsonValue gst = row.take(prefix + QStringLiteral("_gst_percent"));
        if (row.value(idKey).isNull()) {
            row.insert(objectKey, QJsonValue::Null);
            return;
        }
        row.insert(objectKey, QJsonObject{{QStringLiteral("id"), row.value(idKey)},
                                          {QStringLiteral("name"), name},
                                          {QStringLiteral("hsn_code"), hsn},
                                          {QStringLiteral("gst_percent"), gst}});
        if (prefix == u"cat")
            row.insert(QStringLiteral("category_name"), name);
    };
    embed(QStringLiteral("cat"), QStringLiteral("category_id"), QStringLiteral("category"));
    embed(QStringLiteral("sub"), QStringLiteral("subcategory_id"), QStringLiteral("subcategory"));
    if (!row.contains(QStringLiteral("category_name")))
        row.insert(QStringLiteral("category_name"), QJsonValue::Null);

    // A stored unit list wins. Otherwise base_unit and then pack_type form the list, skipping
    // blanks and duplicates, so TABLET and STRIP give ["TABLET","STRIP"].
    if (!row.value(QStringLiteral("allowed_units")).isArray()) {
        QJsonArray units;
        for (const QString &key : {QStringLiteral("base_unit"), QStringLiteral("pack_type")}) {
            const QString unit = row.value(key).toString();
            if (!unit.isEmpty() && !units.contains(unit))
                units.append(unit);
        }
        row.insert(QStringLiteral("allowed_units"), units);
    }
    // The newest batch's prices and dates sit on the row itself; a product with no batch has none.
    const bool hasBatch = !row.value(lastBatchAlias(kLastBatchFields[0])).isNull();
    for (const LastBatchField &field : kLastBatchFields) {
        const QJsonValue value = row.take(lastBatchAlias(field));
        // The batch id is dropped rather than copied, because the product's own id already sits
        // under id.
        if (hasBatch && field.key != std::string_view("id"))
            row.insert(QLatin1String(field.key), value);
    }
    // An empty display name falls back to product_name.
    if (row.value(QStringLiteral("display_name")).toString().isEmpty())
        row.insert(QStringLiteral("display_name"), row.value(QStringLiteral("product_name")));
}

// storeSlot is still empty while this runs. It is filled after registration, and the correction
// handler depends on that.
Resource productResource(Backend &backend, std::shared_ptr<std::weak_ptr<ResourceStore>> storeSlot) {
    Database *db = &backend.db();
    Resource r;
    r.path = QStringLiteral("/products");
    r.table = QStringLiteral("products");
    r.label = QStringLiteral("Product");
    r.scope = Scope::Tenant;
    r.sharedFlag = QStringLiteral("is_global");
    r.required = {QStringLiteral("product_name"), QStringLiteral("manufacturer"), QStringLiteral("pack_size"),
                  QStringLiteral("gst_percent")};
    // Only the correction path writes these two columns.
    r.readOnly = {QStringLiteral("corrected_from"), QStringLiteral("source_product_id")};
    r.searchColumns = {QStringLiteral("t.product_name"), QStringLiteral("t.generic_name"),
                       QStringLiteral("t.manufacturer"), QStringLiteral("t.barcode")};
    r.filters = {
        {QStringLiteral("product_name"), {QStringLiteral("t.product_name"), FilterKind::Like}},
        {QStringLiteral("generic_name"), {QStringLiteral("t.generic_name"), FilterKind::Like}},
        {QStringLiteral("manufacturer"), {QStringLiteral("t.manufacturer"), FilterKind::Like}},
        {QStringLiteral("hsn_code"), {QStringLiteral("t.hsn_code"), FilterKind::Like}},
        {QStringLiteral("drug_schedule"),
         {QString(), FilterKind::Custom,
          [](const RequestContext &, Where &where, const QString &value) {
              where.add(QStringLiteral("t.drug_schedule = ?"), {value.trimmed().toUpper()});
          }}},
        {QStringLiteral("product_type"), {QStringLiteral("t.product_type")}},
        {QStringLiteral("prescription_required"),
         {QStringLiteral("t.prescription_required"), FilterKind::Bool}},
        {QStringLiteral("is_discontinued"), {QStringLiteral("t.is_discontinued"), FilterKind::Bool}},
        {QStringLiteral("category_id"), {QStringLiteral("t.category_id")}},
        {QStringLiteral("subcategory_id"), {QStringLiteral("t.subcategory_id")}},
        {QStringLiteral("barcode"), {QStringLiteral("t.barcode")}},
        // "mine", "Mine", "global", "Global": own products are never global, so the flag decides.
        {QStringLiteral("origin"),
         {QString(), FilterKind::Custom, [](const RequestContext &, Where &where, const QString &value) {
              const QString origin = value.trimmed().toLower();
              if (origin == u"mine")
                  where.add(QStringLiteral("t.is_global = 0"));
              else if (origin == u"global")
                  where.add(QStringLiteral("t.is_global = 1"));
          }}}};
    // Rowid order keeps deep pages cheap on a catalogue of hundreds of thousands.
    r.orderBy = QStringLiteral("t.id");
    r.joins = QStringLiteral("LEFT JOIN categories c ON c.id = t.category_id "
                             "LEFT JOIN categories sc ON sc.id = t.subcategory_id");
    // total_stock sums the current quantity over the company's batches, and is 0 when there are
    // none.
    r.selectExtra =
        QStringLiteral(
            "c.name AS cat_name, c.hsn_code AS cat_hsn_code, c.gst_percent AS cat_gst_percent, "
            "sc.name AS sub_name, sc.hsn_code AS sub_hsn_code, sc.gst_percent AS sub_gst_percent, "
            "(SELECT COALESCE(SUM(b.current_quantity), 0) FROM stock_batches b WHERE b.product_id = t.id AND "
            "b.tenant_id = ? AND b.company_id = ?) AS total_stock, ") +
        lastBatchSelect();
    // Two arguments for total_stock, then two for each last-batch field, 16 in all with 7 fields.
    // The order matches the placeholders in selectExtra.
    r.selectArgs = [](const RequestContext &ctx) {
        QVariantList args{ctx.tenantId, ctx.companyId};
        for (qsizetype i = 0; i < qsizetype(std::size(kLastBatchFields)); ++i)
            args << ctx.tenantId << ctx.companyId;
        return args;
    };
    // Types for the computed columns, so sums and prices come out as numbers.
    r.extraTypes = {{QStringLiteral("total_stock"), ColumnType::Real},
                    {QStringLiteral("cat_gst_percent"), ColumnType::Real},
                    {QStringLiteral("sub_gst_percent"), ColumnType::Real}};
    for (const LastBatchField &field : kLastBatchFields)
        r.extraTypes.insert(lastBatchAlias(field), field.type);
    r.createPermission = r.updatePermission = r.deletePermission = QStringLiteral("manage_products");
    r.prepare = [db](const RequestContext &ctx, QJsonObject &body, const QJsonObject *existing) {
        return prepareProduct(*db, ctx, body, existing);
    };
    r.decorate = decorateProduct;
    // A tenant cannot change the shared master: its correction becomes a product of its own that
    // records where it came from.
    r.updateShared = [db, storeSlot](RequestContext &ctx, const QJsonObject &existing) -> Reply {
        // The slot is locked at call time. If the store is gone, the correction answers 500.
        const auto self = storeSlot->lock();
        if (!self)
            return Reply::serverError();
        const ResourceStore &store = *self;
        // Request fields are laid over the master row. prepareProduct then sees the full product
        // as the tenant wants it, with the master as existing.
        QJsonObject merged = existing;
        for (auto it = ctx.body.begin(); it != ctx.body.end(); ++it)
            merged.insert(it.key(), it.value());
        if (auto refusal = prepareProduct(*db, ctx, merged, &existing))
            return *refusal;
        FieldErrors errors;
        // columnValues turns the merged object into column values and collects any conversion
        // errors.
        auto values = store.columnValues(merged, errors);
        if (!errors.isEmpty())
            return errors.reply();
        // Master #42 named X, for example, stores "X (global #42)" here and 42 in
        // source_product_id.
        values.insert(QStringLiteral("corrected_from"),
                      QStringLiteral("%1 (global #%2)")
                          .arg(existing.value(QStringLiteral("product_name")).toString())
                          .arg(existing.value(QStringLiteral("id")).toInteger()));
        values.insert(QStringLiteral("source_product_id"), existing.value(QStringLiteral("id")).toInteger());
        // The copy belongs to the tenant and is never global. The master row itself is left
        // untouched.
        values.insert(QStringLiteral("is_global"), 0);
        const qint64 id = store.insert(ctx, values);
        if (id <= 0)
            return Reply::serverError();
        // The new row is read back through find, so the reply has the same decorated shape as a
        // normal read.
        const auto row = store.find(ctx, id);
        if (!row)
            return Reply::serverError();
        return Reply::ok(*row, QStringLiteral("The correction was saved as a product of your own."));
    };
    return r;
}

// Three counts: the tenant's own products, those plus the shared masters, and the company's
// batches that still hold stock.
Reply productSummary(Backend &backend, RequestContext &ctx) {
    Database &db = backend.db();
    const QVariant mine =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM products WHERE tenant_id = ? AND is_global = 0"),
                  {ctx.tenantId});
    const QVariant all = db.scalar(
        QStringLiteral(
            "SELECT COUNT(*) FROM products WHERE tenant_id = ? OR (tenant_id = %1 AND is_global = 1)")
            .arg(kSharedTenant),
        {ctx.tenantId});
    const QVariant batches =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM stock_batches WHERE tenant_id = ? AND "
                                 "company_id = ? AND current_quantity > 0"),
                  {ctx.tenantId, ctx.companyId});
    // One ok check after all three queries turns any failure into 500.
    if (!db.ok())
        return Reply::serverError();
    return Reply::ok(QJsonObject{{QStringLiteral("my_products"), mine.toLongLong()},
                                 {QStringLiteral("total_products"), all.toLongLong()},
                                 {QStringLiteral("total_stock_batches"), batches.toLongLong()}});
}

} // namespace

// Categories register first. Products follow with the store slot filled right after, then come the
// product routes and two extra GET routes.
void registerCatalogueRoutes(Backend &backend) {
    Backend *b = &backend;
    registerResource(backend, categoryResource(backend));
    backend.router().add(Method::Get, QStringLiteral("/categories/stats"),
                         [b](RequestContext &ctx) { return categoryStats(*b, ctx); });

    // The correction handler needs the store it belongs to; it is filled in right after registration.
    auto storeSlot = std::make_shared<std::weak_ptr<ResourceStore>>();
    auto products = registerResource(backend, productResource(backend, storeSlot));
    *storeSlot = products;
    registerProductRoutes(backend, products);
    backend.router().add(Method::Get, QStringLiteral("/products/summary"),
                         [b](RequestContext &ctx) { return productSummary(*b, ctx); });
    backend.router().add(Method::Get, QStringLiteral("/products/search/name"),
                         [products](RequestContext &ctx) {
                             const QString term = ctx.queryValue(QStringLiteral("term")).trimmed();
                             // A blank term answers an empty list without running a query.
                             if (term.isEmpty())
                                 return Reply::ok(QJsonArray());
                             // Starts from the store's visibility filter, so only rows that filter
                             // admits are searched, then adds a LIKE match on product_name built
                             // by likePrefix.
                             Where where = products->visibility(ctx);
                             where.add(likeClause(QStringLiteral("t.product_name")), {likePrefix(term)});
                             ListOptions options;
                             options.perPage = 20;
                             const auto rows = products->rows(ctx, where, options);
                             return rows ? Reply::ok(*rows) : Reply::serverError();
                         });
}

} // namespace velmo::demo
