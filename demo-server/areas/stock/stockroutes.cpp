// Stock batches: the stock list with its summary figures and report files, and the counter's batch
// search.
#include "backend.h"
#include "core/money.h"
#include "resource.h"

#include <cmath>

namespace velmo::demo {

namespace {

// Reads a query flag through the same Bool conversion used for JSON columns. Only a value that
// converts to 1 counts as true, and anything that does not convert gives false.
bool truthy(const QString &value) {
    const auto flag = fromJson(ColumnType::Bool, QJsonValue(value));
    return flag && flag->toInt() == 1;
}

// Fills gaps in a batch row before it is sent. display_name falls back to product_name and
// drug_schedule to NONE. If allowed_units is not already an array, it becomes the distinct
// non-empty base unit and pack type: base_unit "tablet" with pack_type "strip" gives
// ["tablet","strip"], and two equal values give one entry.
void decorateBatch(const RequestContext &ctx, QJsonObject &row) {
    if (row.value(QStringLiteral("display_name")).toString().isEmpty())
        row.insert(QStringLiteral("display_name"), row.value(QStringLiteral("product_name")));
    if (row.value(QStringLiteral("drug_schedule")).toString().isEmpty())
        row.insert(QStringLiteral("drug_schedule"), QStringLiteral("NONE"));
    if (!row.value(QStringLiteral("allowed_units")).isArray()) {
        QJsonArray units;
        for (const QString &key : {QStringLiteral("base_unit"), QStringLiteral("pack_type")}) {
            const QString unit = row.value(key).toString();
            if (!unit.isEmpty() && !units.contains(unit))
                units.append(unit);
        }
        row.insert(QStringLiteral("allowed_units"), units);
    }
    // Ready-made figures for screens that do not compute them: days left and the stock's worth.
    const QDate expiry = QDate::fromString(row.value(QStringLiteral("expiry_date")).toString(), Qt::ISODate);
    // The day count is negative for a batch already past expiry and null when expiry_date is not
    // an ISO date.
    row.insert(QStringLiteral("days_to_expire"),
               expiry.isValid() ? QJsonValue(ctx.now.date().daysTo(expiry)) : QJsonValue());
    // A pack size below 1, including 0 or a missing value, is treated as 1 so the division stays
    // finite. For example, 45 in stock, packs of 15 and a purchase price of 30 give 45 / 15 * 30 =
    // 90.
    const double packSize = std::max(1.0, row.value(QStringLiteral("pack_size")).toDouble());
    row.insert(QStringLiteral("total_value"),
               core::r2(row.value(QStringLiteral("current_quantity")).toDouble() / packSize *
                        row.value(QStringLiteral("purchase_price_per_unit")).toDouble()));
}

// Shorthand for a filter that matches its SQL expression with the LIKE kind.
Filter like(const char *expr) {
    return Filter{QString::fromLatin1(expr), FilterKind::Like};
}

// Describes the read-only batch listing. Each row is joined to its product and categories, so
// product fields can be searched, filtered and returned beside the batch columns.
Resource stockBatchResource() {
    Resource r;
    r.path = QStringLiteral("/stock-batches");
    r.table = QStringLiteral("stock_batches");
    r.label = QStringLiteral("Stock batch");
    r.scope = Scope::Company;
    // Batches change only as a consequence of documents (bills, purchases, adjustments).
    r.canCreate = r.canUpdate = r.canDelete = false;
    // c and sc both join categories, one for the product's category and one for its subcategory.
    // Both are LEFT joins, so batches of uncategorised products still appear. The plain JOIN drops
    // batches whose product row is absent.
    r.joins = QStringLiteral(
        "JOIN products p ON p.id = t.product_id LEFT JOIN categories c ON c.id = p.category_id "
        "LEFT JOIN categories sc ON sc.id = p.subcategory_id");
    r.selectExtra =
        QStringLiteral("p.product_name, p.display_name, p.generic_name, p.manufacturer, p.brand_name, "
                       "p.drug_schedule, p.prescription_required, p.product_type, p.category_id, "
                       "p.subcategory_id, p.allowed_units, p.allow_base_unit_sale, c.name AS category, "
                       "sc.name AS subcategory");
    // Gives the joined product columns types so they convert like table columns: the two flags as
    // booleans, allowed_units as JSON and the category ids as integers.
    r.extraTypes = {{QStringLiteral("prescription_required"), ColumnType::Bool},
                    {QStringLiteral("allow_base_unit_sale"), ColumnType::Bool},
                    {QStringLiteral("allowed_units"), ColumnType::Json},
                    {QStringLiteral("category_id"), ColumnType::Int},
                    {QStringLiteral("subcategory_id"), ColumnType::Int}};
    r.searchColumns = {QStringLiteral("p.product_name"), QStringLiteral("p.generic_name"),
                       QStringLiteral("p.manufacturer"), QStringLiteral("t.batch_no"),
                       QStringLiteral("t.barcode")};
    // The same search as searchColumns, shaped so that SQLite finds the matching products first and
    // then their batches by index: counting the matches of a word among hundreds of thousands of
    // batches would otherwise join every batch to its product.
    r.searchClause = [](Where &where, const QString &term) {
        // The same pattern is bound five times, once for each LIKE placeholder, in the order the
        // clauses appear in the text.
        const QString pattern = likeContains(term);
        where.add(
            QStringLiteral("t.id IN (SELECT b.id FROM stock_batches b WHERE b.product_id IN (SELECT id FROM "
                           "products WHERE %1 OR %2 OR %3) UNION SELECT b.id FROM stock_batches b WHERE %4 "
                           "OR %5)")
                .arg(likeClause(QStringLiteral("product_name")), likeClause(QStringLiteral("generic_name")),
                     likeClause(QStringLiteral("manufacturer")), likeClause(QStringLiteral("b.batch_no")),
                     likeClause(QStringLiteral("b.barcode"))),
            {pattern, pattern, pattern, pattern, pattern});
    };
    // Most filters are LIKE matches on product, category or batch text. product_id and barcode
    // name only the plain column with no kind. The custom entries build their own condition from
    // the trimmed value.
    r.filters = {
        {QStringLiteral("product_name"), like("p.product_name")},
        {QStringLiteral("generic_name"), like("p.generic_name")},
        {QStringLiteral("manufacturer"), like("p.manufacturer")},
        {QStringLiteral("category"), like("c.name")},
        {QStringLiteral("subcategory"), like("sc.name")},
        {QStringLiteral("batch_no"), like("t.batch_no")},
        {QStringLiteral("rack_number"), like("t.rack_number")},
        {QStringLiteral("supplier_name"), like("t.supplier_name")},
        {QStringLiteral("supplier_invoice_number"), like("t.supplier_invoice_number")},
        {QStringLiteral("product_id"), {QStringLiteral("t.product_id")}},
        {QStringLiteral("barcode"), {QStringLiteral("t.barcode")}},
        {QStringLiteral("drug_schedule"),
         {QString(), FilterKind::Custom,
          [](const RequestContext &, Where &where, const QString &value) {
              where.add(QStringLiteral("p.drug_schedule = ?"), {value.trimmed().toUpper()});
          }}},
        // Batches that expire on or before the given date.
        {QStringLiteral("expiry_date"),
         {QString(), FilterKind::Custom,
          [](const RequestContext &, Where &where, const QString &value) {
              where.add(QStringLiteral("t.expiry_date <= ?"), {value.trimmed()});
          }}},
        // Sellable: stock on hand and not yet expired.
        {QStringLiteral("valid_for_sale"),
         {QString(), FilterKind::Custom, [](const RequestContext &ctx, Where &where, const QString &value) {
              // A false or unreadable value adds no condition, so valid_for_sale=0 lists every
              // batch rather than only unsellable ones. The expiry check compares text with
              // today's date string, so a batch expiring today still counts as sellable.
              if (truthy(value))
                  where.add(QStringLiteral("t.current_quantity > 0 AND t.expiry_date >= ?"), {ctx.today()});
          }}}};
    // Handed to listOptions by both list routes below.
    r.queryFilters = {QStringLiteral("valid_for_sale"), QStringLiteral("product_id")};
    // The generic listing shows the newest batches first, while the counter search and the export
    // order by expiry.
    r.orderBy = QStringLiteral("t.id DESC");
    r.decorate = decorateBatch;
    return r;
}

// Serves the stock list with summary figures. The figures use the same where clause as the page,
// covering visibility, search and filters, but no paging, so they cover every matching batch and
// not only the shown page.
Reply inventoryList(Backend &backend, const ResourceStore &store, RequestContext &ctx) {
    const ListOptions options =
        listOptions(ctx, true, QStringLiteral("per_page"), store.resource().queryFilters);
    Where where = store.visibility(ctx);
    store.applyListOptions(ctx, options, where);
    auto page = store.page(ctx, where, options);
    if (!page)
        return Reply::serverError();

    // Stock is valued at purchase cost per pack; "near expiry" is the next 90 days, "low" 10 units or less.
    const QString worth = QStringLiteral("t.current_quantity / CASE WHEN t.pack_size > 1 THEN t.pack_size "
                                         "ELSE 1 END * t.purchase_price_per_unit");
    // Margin is taken against landed cost when that is set and non-zero, otherwise against the
    // purchase price.
    const QString cost = QStringLiteral("COALESCE(NULLIF(t.landed_cost, 0), t.purchase_price_per_unit)");
    // Computes four sums in one pass: stock worth; potential profit as packs times selling price
    // minus cost; worth of batches expiring from today through 90 days on; and the number of
    // batches with 10 or less in stock, zero included. Example: 20 units in packs of 10, selling
    // at 50 with a landed cost of 40, give 2 * (50 - 40) = 20 profit.
    const QString sql =
        QStringLiteral(
            "SELECT COALESCE(SUM(%1), 0), "
            "COALESCE(SUM(t.current_quantity / CASE WHEN t.pack_size > 1 THEN t.pack_size ELSE 1 END * "
            "(t.selling_price_per_unit - %2)), 0), "
            "COALESCE(SUM(CASE WHEN t.expiry_date >= ? AND t.expiry_date <= ? THEN %1 ELSE 0 END), 0), "
            "COALESCE(SUM(CASE WHEN t.current_quantity <= 10 THEN 1 ELSE 0 END), 0) "
            "FROM stock_batches t %3%4")
            .arg(worth, cost, store.joinsFor(where), where.sql());
    // The two date placeholders appear in the text before the where clause, so their values must
    // come first in the argument list.
    QVariantList args{ctx.today(), ctx.now.date().addDays(90).toString(Qt::ISODate)};
    args << where.args;
    auto query = backend.db().exec(sql, args);
    // An aggregate query yields one row even with no matches, because of the COALESCE defaults. So
    // failing to read that row is treated as a server error.
    if (!query || !query->next())
        return Reply::serverError();
    const QJsonObject kpis{{QStringLiteral("total_stock_worth"), core::r2(query->value(0).toDouble())},
                           {QStringLiteral("potential_profit_margin"), core::r2(query->value(1).toDouble())},
                           {QStringLiteral("near_expiry_worth"), core::r2(query->value(2).toDouble())},
                           {QStringLiteral("low_stock_count"), query->value(3).toLongLong()}};
    page->insert(QStringLiteral("kpis"), kpis);
    return Reply::ok(*page);
}

// The counter's batch search: batches with stock only, earliest expiry first (first expiry, first out).
// When nothing matches a search, batches of other products with the same generic are offered instead.
Reply posStockBatches(Backend &backend, const ResourceStore &store, RequestContext &ctx) {
    // The counter's batch search. Only batches with stock are shown, earliest expiry first. When a
    // search matches nothing, batches of other products with the same generic name are offered
    // instead.
    const ListOptions options =
        listOptions(ctx, true, QStringLiteral("per_page"), store.resource().queryFilters);
    Where where = store.visibility(ctx);
    where.add(QStringLiteral("t.current_quantity > 0"));
    // base keeps visibility and the stock-on-hand condition but not the search or filters. This
    // lets the alternatives be looked up by generic name rather than by the typed word.
    Where base = where;
    store.applyListOptions(ctx, options, where);
    // Ties on expiry date fall back to id, so the order stays stable from page to page.
    const QString order = QStringLiteral("t.expiry_date, t.id");
    const auto rows = store.rows(ctx, where, options, order);
    // total counts every match, not just the current page. Only it decides whether alternatives
    // are sought.
    const auto total = store.count(where);
    if (!rows || !total)
        return Reply::serverError();

    QJsonArray alternatives;
    QString warning;
    // Alternatives are sought only when a search term found nothing. An empty result with no
    // search gets no warning and no alternatives.
    if (*total == 0 && !options.search.isEmpty()) {
        // Fetches up to five distinct non-empty generic names from products of this tenant or
        // global products whose name or generic name matches the search, whatever their stock.
        auto generics = backend.db().exec(
            QStringLiteral(
                "SELECT DISTINCT generic_name FROM products WHERE (tenant_id = ? OR is_global = 1) "
                "AND generic_name <> '' AND (%1 OR %2) LIMIT 5")
                .arg(likeClause(QStringLiteral("product_name")), likeClause(QStringLiteral("generic_name"))),
            {ctx.tenantId, likeContains(options.search), likeContains(options.search)});
        if (!generics)
            return Reply::serverError();
        QVariantList names;
        while (generics->next())
            names << generics->value(0);
        // Releases the first query before the next one runs on the same database.
        generics.reset();
        if (!names.isEmpty()) {
            // Makes one placeholder per name, so two names give "p.generic_name IN (?, ?)".
            QStringList marks(names.size(), QStringLiteral("?"));
            base.add(QStringLiteral("p.generic_name IN (%1)").arg(marks.join(u", ")), names);
            // A fresh ListOptions drops the request's search, filters and page, so the offer is
            // the ten earliest-expiring matching batches.
            ListOptions few;
            few.perPage = 10;
            const auto offered = store.rows(ctx, base, few, order);
            if (!offered)
                return Reply::serverError();
            alternatives = *offered;
        }
        // The warning tells the two cases apart: nothing at all found, or only same-generic
        // batches shown.
        warning =
            alternatives.isEmpty()
                ? QStringLiteral("No stock found for \"%1\".").arg(options.search)
                : QStringLiteral("\"%1\" is out of stock. Batches with the same generic are shown instead.")
                      .arg(options.search);
    }
    // The paging figures come from the original request, while the alternatives and warning sit
    // beside the page.
    QJsonObject page = pageRecord(*rows, *total, options.page, options.perPage);
    page.insert(QStringLiteral("alternatives"), alternatives);
    page.insert(QStringLiteral("warning_message"), warning.isEmpty() ? QJsonValue() : QJsonValue(warning));
    return Reply::ok(page);
}

// Looks the batch up first, so an unknown id gives 404 instead of an UPDATE that touches nothing.
Reply updateReorderLevel(Backend &backend, const ResourceStore &store, RequestContext &ctx) {
    const auto existing = store.find(ctx, ctx.idParam());
    if (!existing)
        return Reply::serverError();
    if (existing->isEmpty())
        return Reply::notFound(QStringLiteral("Stock row"));
    const QJsonValue level = ctx.body.value(QStringLiteral("reorder_level"));
    const auto value = fromJson(ColumnType::Real, level);
    // Rejects a blank, non-numeric or negative level; 0 is accepted.
    if (isBlank(level) || !value || value->toDouble() < 0)
        return Reply::invalidField(QStringLiteral("reorder_level"),
                                   QStringLiteral("The reorder level must be a number of 0 or more."));
    // The UPDATE selects by id alone, so it relies on the find above having located the row for
    // this request.
    if (!backend.db().exec(
            QStringLiteral("UPDATE stock_batches SET reorder_level = ?, updated_at = ? WHERE id = ?"),
            {*value, ctx.timestamp(), ctx.idParam()}))
        return Reply::serverError();
    // Reads the row back so the reply carries the record with its new level.
    const auto row = store.find(ctx, ctx.idParam());
    return row ? Reply::ok(*row, QStringLiteral("Reorder level updated.")) : Reply::serverError();
}

QByteArray csvField(const QJsonValue &value) {
    QString text =
        value.isDouble() ? QString::number(value.toDouble(), 'f', 2) : spreadsheetSafe(value.toString());
    if (value.isDouble() && text.endsWith(QLatin1String(".00")))
        text.chop(3);
    if (text.contains(u',') || text.contains(u'"') || text.contains(u'\n')) {
        text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        text = u'"' + text + u'"';
    }
    return text.toUtf8();
}

// The stock report files: every batch of the company with its stock and prices, or only the
// batches already past their expiry. The columns are this server's choice.
Reply exportReport(const ResourceStore &store, RequestContext &ctx) {
    // A missing type means all, and any value other than all or expired is refused.
    const QString type = ctx.queryValue(QStringLiteral("type")).isEmpty()
                             ? QStringLiteral("all")
                             : ctx.queryValue(QStringLiteral("type"));
    if (type != QLatin1String("all") && type != QLatin1String("expired"))
        return Reply::invalidField(QStringLiteral("type"),
                                   QStringLiteral("The report type must be all or expired."));
    Where where = store.visibility(ctx);
    // Expired means strictly before today, so a batch expiring today is left out of the expired
    // report.
    if (type == QLatin1String("expired"))
        where.add(QStringLiteral("t.expiry_date < ?"), {ctx.today()});
    ListOptions options;
    // The export is unpaged, so the file holds every matching batch.
    options.paged = false;
    const auto rows = store.rows(ctx, where, options, QStringLiteral("t.expiry_date, t.id"));
    if (!rows)
        return Reply::serverError();
    // One fixed order serves both the header and every row. The product names come from the
    // resource's joined select.
    static const char *const columns[] = {
        "product_name", "generic_name", "batch_no",    "expiry_date",  "current_quantity",
        "pack_size",    "pack_type",    "base_unit",   "mrp_per_unit", "purchase_price_per_unit",
        "gst_percent",  "hsn_code",     "rack_number", "supplier_name"};
    QByteArray csv;
    // Each line is built with a trailing comma, which is then chopped. Lines end with CRLF.
    for (const char *column : columns)
        csv += QByteArray(column) + ',';
    csv.chop(1);
    csv += "\r\n";
    for (const QJsonValue &value : *rows) {
        const QJsonObject row = value.toObject();
        for (const char *column : columns)
            csv += csvField(row.value(QLatin1String(column))) + ',';
        csv.chop(1);
        csv += "\r\n";
    }
    Reply reply;
    reply.file = csv;
    reply.fileType = "text/csv; charset=utf-8";
    reply.fileName = "stock_report_" + type.toLatin1() + '_' + ctx.today().toLatin1() + ".csv";
    return reply;
}

} // namespace

// Registers the batch resource and five more routes that share its store. The handlers capture the
// backend by pointer, so the backend must outlive its router.
void registerStockRoutes(Backend &backend) {
    Backend *b = &backend;
    auto batches = registerResource(backend, stockBatchResource());
    Router &r = backend.router();
    r.add(Method::Get, QStringLiteral("/inventory/list"),
          [b, batches](RequestContext &ctx) { return inventoryList(*b, *batches, ctx); });
    r.add(Method::Get, QStringLiteral("/inventory/list/{id}"),
          [batches](RequestContext &ctx) { return batches->get(ctx); });
    // A POST on an inventory row changes only its reorder level and requires adjust_stock. The
    // export requires view_inventory, and the other routes here pass no permission name.
    r.add(
        Method::Post, QStringLiteral("/inventory/list/{id}"),
        [b, batches](RequestContext &ctx) { return updateReorderLevel(*b, *batches, ctx); },
        QStringLiteral("adjust_stock"));
    r.add(
        Method::Get, QStringLiteral("/inventory/export-report"),
        [batches](RequestContext &ctx) { return exportReport(*batches, ctx); },
        QStringLiteral("view_inventory"));
    r.add(Method::Get, QStringLiteral("/pos/stock/batches"),
          [b, batches](RequestContext &ctx) { return posStockBatches(*b, *batches, ctx); });
}

} // namespace velmo::demo
