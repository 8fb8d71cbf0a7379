/*
 * Builds GST counter bills as test fixtures and turns them into the print input a sale produces.
 * It does this by running the lines through the billing calculator's subtotal step and then its
 * finalize step. A GstBill holds the lines, tax mode, invoice type, bill discount, loyalty and
 * customer, and printInputOf prices it and adds a fixed shop, bill number and cashier. Two fixed
 * bills cover an intra-state walk-in sale and an inter-state sale to a registered buyer.
 * randomGstBill draws any number of bills from a generator the caller seeds.
 */
#pragma once

#include "../sales/salefixtures.h"
#include "sales/billingcalculatorservice.h"
#include "sales/saleprint.h"

#include <QJsonObject>
#include <QList>
#include <QRandomGenerator>

#include <algorithm>

// Counter bills priced by the calculator and turned into the print input the counter builds, so
// print tests see exactly the figures a real bill carries.
namespace velmo::test {

// The defaults describe an intra-state GST sale with no discount, loyalty or customer, so each
// fixture sets only what differs.
struct GstBill {
    QList<sales::SaleLine> lines;
    sales::TaxMode mode = sales::TaxMode::Intra;
    sales::InvoiceType type = sales::InvoiceType::Gst;
    double billDiscount = 0;
    double loyalty = 0;
    QJsonObject customer;
};

inline QJsonObject gstBusiness() {
    return {{QStringLiteral("shop_name"), QStringLiteral("Sri Murugan Medicals")},
            {QStringLiteral("address"), QStringLiteral("No. 14, Big Bazaar Street, Tiruchirappalli 620008")},
            {QStringLiteral("contact_number"), QStringLiteral("0431 270 1234")},
            {QStringLiteral("tax_id"), QStringLiteral("33AABCS1234K1Z9")},
            {QStringLiteral("tax_enabled"), true}};
}

// Prices the bill in two steps: the subtotal for the mode and type, then the bill discount applied
// to that result. The bill is taken by value, so the caller's GstBill stays as it was, whatever
// the calculator does with the lines.
inline sales::PrintInput printInputOf(GstBill bill) {
    using namespace sales;
    const PaymentSummary base =
        BillingCalculatorService::calculatePOSTableSubtotal(bill.lines, bill.mode, bill.type);
    const PaymentSummary totals =
        BillingCalculatorService::finalizePOSPaymentSummary(base, bill.billDiscount);
    sales::PrintInput input;
    input.company = gstBusiness();
    input.billInfo = {{QStringLiteral("billNo"), QStringLiteral("INV-000417")},
                      {QStringLiteral("date"), QStringLiteral("2026-12-15")},
                      {QStringLiteral("time"), QStringLiteral("10:42")},
                      {QStringLiteral("cashierName"), QStringLiteral("Kavitha")}};
    for (const SaleLine &line : std::as_const(bill.lines))
        input.items.append(line.toJson());
    input.summary = totals;
    // What the customer pays: the rounded bill less the loyalty points taken.
    input.loyaltyDiscount = std::min(bill.loyalty, totals.total_amount);
    input.summary.total_amount = totals.total_amount - input.loyaltyDiscount;
    input.taxMode = toWire(bill.mode);
    input.invoiceType = toWire(bill.type);
    input.customer = bill.customer;
    return input;
}

// The manufacturer, batch and expiry are fixed, so every line prints the same ones and only the
// name and HSN differ.
inline sales::SaleLine gstLine(const char *name, const char *hsn, sales::fixtures::LineInput in) {
    sales::SaleLine line = sales::fixtures::makeLine(in);
    line.product_name = QString::fromUtf8(name);
    line.hsn_code = QString::fromLatin1(hsn);
    line.manufacturer = QStringLiteral("Micro Labs Ltd");
    line.batch_no = QStringLiteral("B2417");
    line.expiry_date = QStringLiteral("2027-08-31");
    return line;
}

// A walk-in customer in the shop's own state: CGST and SGST, a bill discount.
inline GstBill b2cIntraBill() {
    GstBill bill;
    // The first two lines keep makeLine's default GST rate and the third asks for 5 %. This gives
    // the two rate rows that the paper test expects for this bill.
    bill.lines = {gstLine("Dolo 650 Tablet", "30049099",
                          {.packSize = 1, .quantity = 1, .sellingPrice = 55.5, .discountPercent = 10}),
                  gstLine("Cetirizine 10 mg Tablet", "30049069",
                          {.selectedUnit = "Tablet", .quantity = 3, .sellingPrice = 50}),
                  gstLine("ORS Sachet Orange", "21069099",
                          {.packSize = 1, .quantity = 2, .sellingPrice = 21.25, .gstPercent = 5})};
    bill.billDiscount = 5;
    bill.customer = {{QStringLiteral("name"), QStringLiteral("Meena Raghavan")},
                     {QStringLiteral("phone"), QStringLiteral("98400 12345")}};
    return bill;
}

// A registered buyer in Karnataka: IGST, buyer GSTIN and the place of supply, a bill discount and
// a loyalty deduction.
inline GstBill b2bInterBill() {
    GstBill bill;
    bill.mode = sales::TaxMode::Inter;
    // Three lines at three rates (makeLine's default, 5 % and 18 %) give the three IGST rows the
    // paper test counts. Only this bill takes loyalty, so only it prints a Loyalty line.
    bill.lines = {gstLine("Amoxicillin 500 mg Capsule", "30041090",
                          {.quantity = 4, .sellingPrice = 98, .discountPercent = 5}),
                  gstLine("Vitamin D3 60000 IU Capsule", "30045010",
                          {.packSize = 1, .quantity = 2, .sellingPrice = 128, .gstPercent = 5}),
                  gstLine("Hand Sanitizer 500 ml", "38089400",
                          {.packSize = 1, .quantity = 1, .sellingPrice = 249.99, .gstPercent = 18})};
    bill.billDiscount = 20;
    bill.loyalty = 12.5;
    bill.customer = {{QStringLiteral("name"), QStringLiteral("Bangalore Care Clinic")},
                     {QStringLiteral("address"), QStringLiteral("21 MG Road, Bengaluru 560001")},
                     {QStringLiteral("tax_id"), QStringLiteral("29AAACB1234C1Z5")},
                     {QStringLiteral("phone"), QStringLiteral("080 2555 0101")}};
    return bill;
}

// A random bill: packs and loose units, line discounts 0–100 %, a bill discount, GST 0 to 28 %.
inline GstBill randomGstBill(QRandomGenerator &rng, sales::TaxMode mode) {
    static const double rates[] = {0, 5, 12, 18, 28};
    static const double packs[] = {1, 6, 10, 15};
    GstBill bill;
    bill.mode = mode;
    // bounded(low, high) excludes high, so a bill has 1 to 11 lines and each line has 1 to 11
    // units.
    const int count = rng.bounded(1, 12);
    for (int i = 0; i < count; ++i) {
        sales::fixtures::LineInput in;
        in.packSize = packs[rng.bounded(4)];
        in.selectedUnit = rng.bounded(2) ? QStringLiteral("Tablet") : QStringLiteral("Strip");
        in.quantity = rng.bounded(1, 12);
        // The price is drawn in paise, from 1.00 to 2999.99. One line in three gets an MRP 0.01 to
        // 4.99 above the price.
        in.sellingPrice = rng.bounded(100, 300000) / 100.0;
        in.mrp = in.sellingPrice + (rng.bounded(3) == 0 ? rng.bounded(1, 500) / 100.0 : 0);
        in.gstPercent = rates[rng.bounded(5)];
        // One line in three takes a discount from 0.00 to 100.00 %, so fully discounted lines
        // occur.
        in.discountPercent = rng.bounded(3) == 0 ? rng.bounded(0, 10001) / 100.0 : 0;
        bill.lines.append(gstLine("Item", "3004", in));
    }
    // The subtotal is taken on a copy, so bill.lines stays as drawn for printInputOf to price.
    QList<sales::SaleLine> priced = bill.lines;
    const double total = sales::BillingCalculatorService::calculatePOSTableSubtotal(priced, mode).total;
    // Kind 0 gives no bill discount. Kind 1 draws an amount in paise up to the whole subtotal, so
    // 250.37 allows 0 to 25037 paise. Kind 2 draws a whole percentage from 0 to 100 of the
    // subtotal.
    const int kind = rng.bounded(3);
    if (kind == 1)
        bill.billDiscount = rng.bounded(0, int(total * 100) + 1) / 100.0;
    else if (kind == 2)
        bill.billDiscount = total * rng.bounded(0, 101) / 100.0;
    if (rng.bounded(4) == 0)
        bill.loyalty = rng.bounded(0, 5000) / 100.0;
    return bill;
}

} // namespace velmo::test
