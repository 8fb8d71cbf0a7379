/*
 * Registers the product routes that the plain resource store does not serve: a product's
 * received-batch history, a twelve-month sales trend, and create, update and bulk-create variants.
 * Both GET handlers first ask the shared ResourceStore whether the product is visible to the
 * request, then query the database directly and scope every row to the request's tenant and
 * company. The write routes all require kManage and delegate to ResourceStore::create or update,
 * so they apply the same checks as the plain resource routes. correct moves the product id from
 * the body into the route parameters before delegating, and bulkStore calls create once per list
 * item on its own copy of the context.
 */
#include "productroutes.h"

#include "resource.h"

#include <QLocale>
#include <QSqlQuery>

namespace velmo::demo {

namespace {

// Permission name passed as the last argument of router.add on every write route; the two GET
// routes are added without one.
const QString kManage = QStringLiteral("manage_products");

// The product must be visible to the request; anything else answers 404.
std::optional<Reply> checkVisible(const ResourceStore &products, RequestContext &ctx) {
    const auto product = products.find(ctx, ctx.idParam());
    // A disengaged result from find is treated as a database failure (500), while an engaged but
    // empty object means no row is visible to this request (404).
    if (!product)
        return Reply::serverError();
    if (product->isEmpty())
        return Reply::notFound(QStringLiteral("Product"));
    return std::nullopt;
}

// The batches received for the product at the request's company, newest first: the purchase
// history as the product view lists it.
Reply history(Backend &backend, const ResourceStore &products, RequestContext &ctx) {
    if (auto refusal = checkVisible(products, ctx))
        return *refusal;
    ListOptions options = listOptions(ctx, true);
    // The default of 10 applies only when the caller sent no per_page, so an explicit per_page is
    // left to listOptions.
    if (!ctx.hasQuery(QStringLiteral("per_page")))
        options.perPage = 10;
    ListQuery query;
    query.select = QStringLiteral(
        "b.invoice_date, p.product_name, p.manufacturer, b.supplier_name, b.supplier_invoice_number, "
        "b.batch_no, b.expiry_date, b.received_quantity, b.id");
    query.from = QStringLiteral("stock_batches b JOIN products p ON p.id = b.product_id");
    // Scoping by tenant and company as well as product keeps batches received by other companies
    // for the same product out of this history.
    query.where.add(QStringLiteral("b.product_id = ? AND b.tenant_id = ? AND b.company_id = ?"),
                    {ctx.idParam(), ctx.tenantId, ctx.companyId});
    // b.id DESC orders batches that share an invoice date, so rows keep a fixed order across
    // pages.
    query.orderBy = QStringLiteral("b.invoice_date DESC, b.id DESC");
    const auto page = listPage(backend.db(), query, options, [](const QSqlQuery &row) {
        return QJsonObject{{QStringLiteral("invoice_date"), row.value(0).toString()},
                           {QStringLiteral("product_name"), row.value(1).toString()},
                           {QStringLiteral("manufacturer"), row.value(2).toString()},
                           {QStringLiteral("supplier_name"), row.value(3).toString()},
                           {QStringLiteral("supplier_invoice_number"), row.value(4).toString()},
                           {QStringLiteral("batch_number"), row.value(5).toString()},
                           {QStringLiteral("expiry_date"), row.value(6).toString()},
                           {QStringLiteral("quantity"), row.value(7).toDouble()},
                           {QStringLiteral("stock_batch_id"), row.value(8).toLongLong()},
                           // Batches here are not linked to a stored purchase invoice.
                           {QStringLiteral("purchase_invoice_id"), QJsonValue()}};
    });
    return page ? Reply::ok(*page) : Reply::serverError();
}

// Units sold per month over the last twelve months at the request's company, oldest first; months
// without a sale count 0.
Reply trend(Backend &backend, const ResourceStore &products, RequestContext &ctx) {
    if (auto refusal = checkVisible(products, ctx))
        return *refusal;
    // The window is the current calendar month plus the eleven before it. For a request in March,
    // first is April of the previous year and the loop below yields twelve entries.
    const QDate thisMonth(ctx.now.date().year(), ctx.now.date().month(), 1);
    const QDate first = thisMonth.addMonths(-11);
    Database &db = backend.db();
    // substr(..., 1, 7) yields a "yyyy-MM" key, which must match month.toString("yyyy-MM") below
    // for the totals to line up. The >= test compares ISO date strings.
    auto query = db.exec(QStringLiteral("SELECT substr(s.invoice_date, 1, 7) AS ym, SUM(i.quantity) "
                                        "FROM pos_sale_items i JOIN pos_sales s ON s.id = i.sale_id "
                                        "WHERE i.product_id = ? AND s.tenant_id = ? AND s.company_id = ? "
                                        "AND s.invoice_date >= ? GROUP BY ym"),
                         {ctx.idParam(), ctx.tenantId, ctx.companyId, first.toString(Qt::ISODate)});
    if (!query || !db.ok())
        return Reply::serverError();
    QHash<QString, double> sold;
    while (query->next())
        sold.insert(query->value(0).toString(), query->value(1).toDouble());
    QJsonArray months;
    // A fixed English locale keeps month labels such as "Mar" independent of the server's system
    // locale.
    const QLocale english(QLocale::English);
    for (QDate month = first; month <= thisMonth; month = month.addMonths(1)) {
        months.append(QJsonObject{
            {QStringLiteral("month"), english.toString(month, QStringLiteral("MMM yyyy"))},
            {QStringLiteral("total_qty"), sold.value(month.toString(QStringLiteral("yyyy-MM")))}});
    }
    return Reply::ok(months);
}

// POST /products/correct names the product in its body ("id" or "product_id").
Reply correct(const ResourceStore &products, RequestContext &ctx) {
    QJsonValue id = ctx.body.value(QStringLiteral("id"));
    // "id" takes precedence, and "product_id" is read only when "id" is absent or null.
    if (id.isUndefined() || id.isNull())
        id = ctx.body.value(QStringLiteral("product_id"));
    // Through QVariant a numeric string such as "12" is accepted, while a missing value or
    // non-numeric text converts to 0 and is refused below.
    const qint64 productId = id.toVariant().toLongLong();
    if (productId <= 0)
        return Reply::invalidField(QStringLiteral("id"),
                                   QStringLiteral("The product to correct is required."));
    // update reads the product from the route's id parameter, so the id is moved there. Both body
    // keys are then dropped so neither reaches update as a field.
    ctx.params.insert(QStringLiteral("id"), QString::number(productId));
    ctx.body.remove(QStringLiteral("id"));
    ctx.body.remove(QStringLiteral("product_id"));
    return products.update(ctx);
}

// {products: [...]}: each created as POST /products would; the answer lists what was created and
// what was refused (by position), so one bad line does not lose the others.
Reply bulkStore(const ResourceStore &products, RequestContext &ctx) {
    QJsonValue list = ctx.body.value(QStringLiteral("products"));
    // A list under "data" is accepted when "products" is not a list.
    if (!list.isArray())
        list = ctx.body.value(QStringLiteral("data"));
    if (!list.isArray())
        return Reply::invalidField(QStringLiteral("products"),
                                   QStringLiteral("The products field must be a list."));
    QJsonArray created;
    QJsonArray failed;
    const QJsonArray items = list.toArray();
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Each item gets its own copy of the context, so one item's body never leaks into
        // another's create call and ctx itself is left unchanged.
        RequestContext one = ctx;
        one.body = items.at(i).toObject();
        const Reply reply = products.create(one);
        // Any 2xx counts as created. Failures keep their position in the input: for three items
        // where items 0 and 2 are refused, failed holds indices 0 and 2 and created_count is 1.
        if (reply.status >= 200 && reply.status < 300) {
            created.append(reply.body.value(QStringLiteral("data")));
        } else {
            failed.append(
                QJsonObject{{QStringLiteral("index"), qint64(i)},
                            {QStringLiteral("message"), reply.body.value(QStringLiteral("message"))},
                            {QStringLiteral("errors"), reply.body.value(QStringLiteral("errors"))}});
        }
    }
    // The reply is 200 even when every item failed, so callers must read failed_count.
    return Reply::ok(QJsonObject{{QStringLiteral("created"), created},
                                 {QStringLiteral("failed"), failed},
                                 {QStringLiteral("created_count"), qint64(created.size())},
                                 {QStringLiteral("failed_count"), qint64(failed.size())}},
                     QStringLiteral("%1 product(s) stored.").arg(created.size()));
}

} // namespace

// The handlers keep the store alive through their shared_ptr copies but hold Backend only as a raw
// pointer, so backend must outlive the router's handlers.
void registerProductRoutes(Backend &backend, const std::shared_ptr<ResourceStore> &products) {
    Backend *b = &backend;
    Router &router = backend.router();
    router.add(Method::Get, QStringLiteral("/products/{id}/history"),
               [b, products](RequestContext &ctx) { return history(*b, *products, ctx); });
    router.add(Method::Get, QStringLiteral("/products/{id}/trend"),
               [b, products](RequestContext &ctx) { return trend(*b, *products, ctx); });
    router.add(
        Method::Post, QStringLiteral("/products/with-category"),
        [products](RequestContext &ctx) { return products->create(ctx); }, kManage);
    router.add(
        Method::Post, QStringLiteral("/products/correct"),
        [products](RequestContext &ctx) { return correct(*products, ctx); }, kManage);
    router.add(
        Method::Post, QStringLiteral("/products/{id}/correction"),
        [products](RequestContext &ctx) { return products->update(ctx); }, kManage);
    router.add(
        Method::Post, QStringLiteral("/products/bulk-store"),
        [products](RequestContext &ctx) { return bulkStore(*products, ctx); }, kManage);
}

} // namespace velmo::demo
