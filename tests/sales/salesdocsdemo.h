#pragma once

#include "posdemo.h"
#include "sales/billingcalculatorservice.h"
#include "sales/posservice.h"
#include "sales/salepayload.h"

#include <QJsonArray>

// A signed-in owner on the demo server with helpers to make counter bills and read stock.
namespace velmo::sales::docsdemo {

using counterdemo::resultOf;

struct Shop : counterdemo::DemoCounter {
    QSet<qint64> usedBatches;

    core::ApiResult call(core::ApiRequest *request) { return resultOf(request); }

    // A strip batch in date, of at least 50 rupees a strip, with `minimum` strips in stock that no
    // earlier step of the test sold from.
    QJsonObject stripBatch(double minimum) {
        QObject owner;
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("per_page"), QStringLiteral("500"));
        const core::ApiResult a = resultOf(api->get(QStringLiteral("/pos/stock/batches"), query, &owner));
        for (const QJsonValue &row : a.list()) {
            const QJsonObject batch = row.toObject();
            const qint64 id = batch.value(QStringLiteral("id")).toInteger();
            if (batch.value(QStringLiteral("pack_type"))
                        .toString()
                        .compare(QLatin1String("strip"), Qt::CaseInsensitive) == 0 &&
                batch.value(QStringLiteral("pack_size")).toDouble() > 1 && !usedBatches.contains(id) &&
                batch.value(QStringLiteral("expiry_date")).toString() > today.toString(Qt::ISODate) &&
                BillingCalculatorService::calculatePOSUnitPrice(stripLine(batch, 1)) >= 50 &&
                stockOf(id) >= minimum * batch.value(QStringLiteral("pack_size")).toDouble()) {
                usedBatches.insert(id);
                return batch;
            }
        }
        return {};
    }

    double stockOf(qint64 batchId) {
        QObject owner;
        return resultOf(api->get(QStringLiteral("/stock-batches/%1").arg(batchId), QUrlQuery(), &owner))
            .data.toObject()
            .value(QStringLiteral("current_quantity"))
            .toDouble(-1);
    }

    // The batch as a counter line of `packs` strips, priced by the counter's arithmetic.
    static SaleLine stripLine(const QJsonObject &batch, double packs) {
        SaleLine line = SaleLine::fromJson(batch);
        line.stock_batch_id = line.id;
        line.selected_unit = line.pack_type;
        line.quantity = packs;
        return line;
    }

    // A completed counter bill of `packs` strips of the batch for `paid` rupees: the line discount
    // that brings the batch's price down to `paid`, and the figures the counter works out from it
    // (the server checks them). The batch's strips must cost at least `paid`.
    QJsonObject sell(const QJsonObject &batch, double packs, double paid) {
        SaleLine line = stripLine(batch, packs);
        const double gross = BillingCalculatorService::calculatePOSUnitPrice(line) * packs;
        line.discount_percent = gross > paid ? (1.0 - paid / gross) * 100.0 : 0.0;
        QList<SaleLine> lines{line};
        const PaymentSummary totals = BillingCalculatorService::calculatePOSTableSubtotal(lines);
        const QJsonObject sale{{QStringLiteral("invoice_type"), QStringLiteral("gst")},
                               {QStringLiteral("customer_name"), QStringLiteral("Meena Raghavan")},
                               {QStringLiteral("customer_phone"), QStringLiteral("9840012345")},
                               {QStringLiteral("invoice_status"), QStringLiteral("completed")},
                               {QStringLiteral("payment_mode"), QStringLiteral("cash")},
                               {QStringLiteral("payment_status"), QStringLiteral("paid")},
                               {QStringLiteral("subtotal"), totals.subtotal},
                               {QStringLiteral("taxable_amount"), totals.taxable_amount},
                               {QStringLiteral("cgst_amount"), totals.cgst_amount},
                               {QStringLiteral("sgst_amount"), totals.sgst_amount},
                               {QStringLiteral("round_off"), totals.round_off},
                               {QStringLiteral("net_amount"), totals.total_amount},
                               {QStringLiteral("items"), QJsonArray{saleItem(lines.first(), 0)}}};
        PosService pos(api.get());
        QObject owner;
        const core::ApiResult answer = resultOf(pos.createPosEntry(sale, &owner));
        if (!answer.success())
            qWarning() << "the counter bill was refused:" << answer.failureText();
        return answer.data.toObject();
    }
};

} // namespace velmo::sales::docsdemo
