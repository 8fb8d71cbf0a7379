/*
 * Builds the JSON body of a counter bill from one stock batch. BillOptions carries the bill-level
 * choices. pricedSalePayload turns the batch into a SaleLine and repeats it lineCount times. It
 * runs BillingCalculatorService over that list for the bill totals, then reads the item fields
 * from the first line of the list after that call. Every item in the result is a copy of that one
 * line, so the items and the totals come from the same list.
 */
#pragma once

// A counter bill as the counter sends it: the lines priced by the counter's own bill arithmetic from
// the batch's prices, pack and tax rate, and the totals of those lines.
#include "core/money.h"
#include "sales/billingcalculatorservice.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace velmo::demo::testing {

// Bill-level choices for pricedSalePayload. Call sites fill it by position in braces, so the order
// of the fields matters: moving one shifts every later value at those call sites.
struct BillOptions {
    // Quantity of each line, counted in the batch's pack type, because the line's selected unit is
    // set to that pack type.
    double packs = 1;
    // Any text other than "completed" makes payment_status "pending" and amount_paid 0.
    QString status = QStringLiteral("completed");
    // Sent as both terminal_id and counter_id.
    qint64 counterId = 0;
    QString date; // "YYYY-MM-DD"
    double discountPercent = 0;
    // A value below 1 still gives one line.
    int lineCount = 1; // the same line this many times
};

inline QJsonObject pricedSalePayload(const QJsonObject &batch, const BillOptions &options) {
    // The batch's own id becomes the line's stock_batch_id, and its pack type becomes the unit
    // sold.
    sales::SaleLine line = sales::SaleLine::fromJson(batch);
    line.stock_batch_id = line.id;
    line.selected_unit = line.pack_type;
    line.quantity = options.packs;
    line.discount_percent = options.discountPercent;
    QList<sales::SaleLine> lines;
    // std::max keeps at least one line, so lines.first() below always has an element. With
    // lineCount 2 the list holds two equal lines, and the totals cover both.
    for (int i = 0; i < std::max(1, options.lineCount); ++i)
        lines << line;
    const sales::PaymentSummary totals = sales::BillingCalculatorService::calculatePOSTableSubtotal(lines);
    const sales::SaleLine &priced = lines.first();

    // Several keys carry one value under two names: sold_unit and selected_unit, total_units and
    // total_base_units, sale_price and final_price, subtotal and total.
    const QJsonObject item{{QStringLiteral("stock_batch_id"), priced.stock_batch_id},
                           {QStringLiteral("product_id"), priced.product_id},
                           {QStringLiteral("product_name"), priced.product_name},
                           {QStringLiteral("batch_no"), priced.batch_no},
                           {QStringLiteral("pack_type"), priced.pack_type},
                           {QStringLiteral("pack_size"), priced.pack_size},
                           {QStringLiteral("base_unit"), priced.base_unit},
                           {QStringLiteral("gst_percent"), priced.gst_percent},
                           {QStringLiteral("mrp_per_unit"), priced.mrp_per_unit},
                           {QStringLiteral("selected_unit"), priced.selected_unit},
                           {QStringLiteral("sold_unit"), priced.selected_unit},
                           {QStringLiteral("quantity"), priced.quantity},
                           {QStringLiteral("total_units"), priced.total_units},
                           {QStringLiteral("total_base_units"), priced.total_units},
                           {QStringLiteral("discount_percent"), priced.discount_percent},
                           {QStringLiteral("discount_amount"), priced.discount_amount},
                           {QStringLiteral("sale_price"), priced.final_price},
                           {QStringLiteral("final_price"), priced.final_price},
                           {QStringLiteral("taxable_amount"), priced.taxable_amount},
                           {QStringLiteral("cgst_amount"), priced.cgst_amount},
                           {QStringLiteral("sgst_amount"), priced.sgst_amount},
                           {QStringLiteral("igst_amount"), priced.igst_amount},
                           {QStringLiteral("subtotal"), priced.subtotal},
                           {QStringLiteral("total"), priced.subtotal}};
    QJsonArray items;
    for (qsizetype i = 0; i < lines.size(); ++i)
        items.append(item);
    // Only the exact text "completed" counts as paid.
    const bool done = options.status == u"completed";
    // The bill-level discount is always 0; any discount travels in the items' discount_percent and
    // discount_amount.
    return QJsonObject{
        {QStringLiteral("invoice_no"), QStringLiteral("INV123456")},
        {QStringLiteral("invoice_type"), QStringLiteral("gst")},
        {QStringLiteral("invoice_date"), options.date},
        {QStringLiteral("terminal_id"), options.counterId},
        {QStringLiteral("counter_id"), options.counterId},
        {QStringLiteral("customer_id"), 0},
        {QStringLiteral("customer_name"), QStringLiteral("Walk-in")},
        {QStringLiteral("invoice_status"), options.status},
        {QStringLiteral("payment_mode"), QStringLiteral("cash")},
        {QStringLiteral("payment_status"), done ? QStringLiteral("completed") : QStringLiteral("pending")},
        {QStringLiteral("subtotal"), totals.subtotal},
        {QStringLiteral("discount"), 0},
        {QStringLiteral("taxable_amount"), totals.taxable_amount},
        {QStringLiteral("cgst_amount"), totals.cgst_amount},
        {QStringLiteral("sgst_amount"), totals.sgst_amount},
        {QStringLiteral("igst_amount"), totals.igst_amount},
        {QStringLiteral("round_off"), totals.round_off},
        {QStringLiteral("net_amount"), totals.total_amount},
        {QStringLiteral("amount_paid"), done ? totals.total_amount : 0.0},
        {QStringLiteral("items"), items}};
}

} // namespace velmo::demo::testing
