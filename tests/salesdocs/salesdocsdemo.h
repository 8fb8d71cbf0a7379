/*
 * Adds three blocking helpers to the demo counter fixture, each sending a request through the
 * fixture's API client and waiting for the answer. stripBatch walks one listing of stock batches
 * and returns the first batch that is sold in strips, has enough stock and has not been handed out
 * before. It records that batch in usedBatches, so later steps of the same test each get a batch
 * nothing else has sold from. stockOf reads one batch's current quantity, and sell posts a
 * completed cash GST bill for strips of a batch through PosService.
 */
#pragma once

#include "../sales/posdemo.h"
#include "sales/posservice.h"

#include <QJsonArray>

// A signed-in owner on the demo server with helpers to make counter bills and read stock.
namespace velmo::sales::docsdemo {

using counterdemo::waitFor;

struct Shop : counterdemo::DemoCounter {
    // Ids already returned by stripBatch. The set is never cleared, so each call either gives a
    // new batch or an empty object.
    QSet<qint64> usedBatches;

    // Waits on any request the test builds itself, through the same waitFor as the helpers.
    core::ApiResult call(core::ApiRequest *request) { return waitFor(request); }

    // A strip batch with `minimum` strips in stock that no earlier step of the test sold from.
    QJsonObject stripBatch(double minimum) {
        // Passed as the owner of the request; it lives until waitFor has returned the answer.
        QObject owner;
        QUrlQuery query;
        // Only this one listing of up to 500 rows is searched; a suitable batch beyond it is never
        // found.
        query.addQueryItem(QStringLiteral("per_page"), QStringLiteral("500"));
        const core::ApiResult a = waitFor(api->get(QStringLiteral("/pos/stock/batches"), query, &owner));
        for (const QJsonValue &row : a.list()) {
            const QJsonObject batch = row.toObject();
            const qint64 id = batch.value(QStringLiteral("id")).toInteger();
            // A batch qualifies when its pack type is "strip" in any case, it has more than one
            // unit per pack, it is not in usedBatches, and its stock in units covers `minimum`
            // strips. For example, minimum 3 with pack_size 10 needs stockOf at least 30. Because
            // of short-circuiting, stockOf's extra request runs only for batches that pass the
            // cheaper checks.
            if (batch.value(QStringLiteral("pack_type"))
                        .toString()
                        .compare(QLatin1String("strip"), Qt::CaseInsensitive) == 0 &&
                batch.value(QStringLiteral("pack_size")).toDouble() > 1 && !usedBatches.contains(id) &&
                stockOf(id) >= minimum * batch.value(QStringLiteral("pack_size")).toDouble()) {
                // Recorded before returning so the same batch is never handed out twice.
                usedBatches.insert(id);
                return batch;
            }
        }
        // No batch qualified; the caller gets an object with no id.
        return {};
    }

    // Gives -1 when the answer carries no numeric current_quantity, as after a failed call or for
    // an unknown batch.
    double stockOf(qint64 batchId) {
        QObject owner;
        return waitFor(api->get(QStringLiteral("/stock-batches/%1").arg(batchId), QUrlQuery(), &owner))
            .data.toObject()
            .value(QStringLiteral("current_quantity"))
            .toDouble(-1);
    }

    // A completed counter bill of `packs` strips of the batch for `paid` rupees.
    QJsonObject sell(const QJsonObject &batch, double packs, double paid) {
        // Units per strip. With packs 2, size 10 and paid 50, the item says quantity 2,
        // total_units 20 and sale_price 25; `packs` must be non-zero.
        const double size = batch.value(QStringLiteral("pack_size")).toDouble();
        // The batch's pack type is both the sold and the selected unit, so the quantity counts
        // whole strips. GST is fixed at 12, and subtotal and total both equal `paid`.
        const QJsonObject item{{QStringLiteral("stock_batch_id"), batch.value(QStringLiteral("id"))},
                               {QStringLiteral("product_id"), batch.value(QStringLiteral("product_id"))},
                               {QStringLiteral("product_name"), batch.value(QStringLiteral("product_name"))},
                               {QStringLiteral("batch_no"), batch.value(QStringLiteral("batch_no"))},
                               {QStringLiteral("pack_type"), batch.value(QStringLiteral("pack_type"))},
                               {QStringLiteral("pack_size"), size},
                               {QStringLiteral("sold_unit"), batch.value(QStringLiteral("pack_type"))},
                               {QStringLiteral("selected_unit"), batch.value(QStringLiteral("pack_type"))},
                               {QStringLiteral("gst_percent"), 12},
                               {QStringLiteral("quantity"), packs},
                               {QStringLiteral("total_units"), packs * size},
                               {QStringLiteral("total_base_units"), packs * size},
                               {QStringLiteral("sale_price"), paid / packs},
                               {QStringLiteral("subtotal"), paid},
                               {QStringLiteral("total"), paid}};
        // One item, marked completed and paid in cash, with subtotal and net both equal to `paid`.
        const QJsonObject sale{{QStringLiteral("invoice_type"), QStringLiteral("gst")},
                               {QStringLiteral("customer_name"), QStringLiteral("Meena Raghavan")},
                               {QStringLiteral("customer_phone"), QStringLiteral("9840012345")},
                               {QStringLiteral("invoice_status"), QStringLiteral("completed")},
                               {QStringLiteral("payment_mode"), QStringLiteral("cash")},
                               {QStringLiteral("payment_status"), QStringLiteral("paid")},
                               {QStringLiteral("subtotal"), paid},
                               {QStringLiteral("net_amount"), paid},
                               {QStringLiteral("items"), QJsonArray{item}}};
        // Built over the fixture's API client for this single bill.
        PosService pos(api.get());
        QObject owner;
        const core::ApiResult answer = waitFor(pos.createPosEntry(sale, &owner));
        // A refusal only logs a warning; the caller still gets whatever `data` came back.
        if (!answer.success())
            qWarning() << "the counter bill was refused:" << answer.failureText();
        // An empty object when `data` is not an object, as after most refusals.
        return answer.data.toObject();
    }
};

} // namespace velmo::sales::docsdemo
