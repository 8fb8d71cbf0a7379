#include "sales/billingcalculatorservice.h"

#include "core/money.h"
#include "sales/numbertext.h"

#include <algorithm>
#include <cmath>

namespace velmo::sales {

using core::r0;
using core::r2;

namespace {

bool sameUnit(const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

double finite(double v) {
    return std::isfinite(v) ? v : 0.0;
}

// A line discount is a percentage of the line, 0 to 100. The counter rules keep it in range; the
// calculator clamps as well so that no caller can price a line below zero.
double effectiveDiscountPercent(double d) {
    d = finite(d);
    return d > 0 ? std::min(d, 100.0) : 0.0;
}

} // namespace

double BillingCalculatorService::normalizePriceByUnit(const SaleLine &line, double price) {
    const QString purchased = line.purchasedUnitOrDefault();
    const QString &selected = line.selected_unit;
    const double size = line.effectivePackSize();

    if (selected.isEmpty() || sameUnit(selected, purchased))
        return r2(price);

    if (!line.base_unit.isEmpty() && sameUnit(selected, line.base_unit)) {
        const bool pricedPerPack = (!line.pack_type.isEmpty() && sameUnit(purchased, line.pack_type)) ||
                                   sameUnit(purchased, QStringLiteral("strip")) ||
                                   sameUnit(purchased, QStringLiteral("box"));
        if (pricedPerPack && size > 1)
            return r2(price / size);
        return r2(price);
    }

    if (!line.pack_type.isEmpty() && sameUnit(selected, line.pack_type) && !line.base_unit.isEmpty() &&
        sameUnit(purchased, line.base_unit))
        return r2(price * size);

    // A unit that is none of purchased, base or pack: the price is used as it is.
    return r2(price);
}

double BillingCalculatorService::calculatePOSUnitPrice(const SaleLine &line) {
    double p = 0;
    if (finite(line.selling_price_per_unit) != 0.0)
        p = line.selling_price_per_unit;
    else if (finite(line.mrp_per_unit) != 0.0)
        p = line.mrp_per_unit;
    return normalizePriceByUnit(line, p);
}

void BillingCalculatorService::priceLine(SaleLine &line, TaxMode taxMode, InvoiceType invoiceType) {
    const double q = finite(line.quantity);

    line.total_units = line.sellsPacks() ? q * line.effectivePackSize() : q;
    line.display_units = line.base_unit.isEmpty() ? plainNumber(line.total_units)
                                                  : plainNumber(line.total_units) + u' ' + line.base_unit;

    line.unit_price = calculatePOSUnitPrice(line);
    double mrp = 0;
    if (finite(line.mrp_per_unit) != 0.0)
        mrp = line.mrp_per_unit;
    else if (finite(line.mrp) != 0.0)
        mrp = line.mrp;
    line.normalized_mrp = normalizePriceByUnit(line, mrp);

    const double g = invoiceType == InvoiceType::NonGst ? 0.0 : finite(line.gst_percent);
    const double d = effectiveDiscountPercent(line.discount_percent);

    const double gross = line.unit_price * q;
    const double disc = d > 0 ? gross * d / 100.0 : 0.0;
    const double net = gross - disc;

    line.discount_amount = r2(disc);
    line.final_price = q > 0 ? r2(net / q) : 0.0;

    // Prices include the tax: take it out, never add it on top.
    const double taxable = g > 0 ? net / (1.0 + g / 100.0) : net;
    const double tax = net - taxable;

    if (taxMode == TaxMode::Inter) {
        line.igst_amount = r2(tax);
        line.cgst_amount = 0;
        line.sgst_amount = 0;
    } else {
        // Each half is rounded by itself, as it is printed; the bill total follows the halves.
        line.cgst_amount = r2(tax / 2.0);
        line.sgst_amount = r2(tax / 2.0);
        line.igst_amount = 0;
    }
    line.subtotal = r2(net);
    line.taxable_amount = r2(taxable);
    line.gst_amount = r2(tax);

    double costPrice = 0;
    if (finite(line.landed_cost) != 0.0)
        costPrice = line.landed_cost;
    else if (finite(line.purchase_price_per_unit) != 0.0)
        costPrice = line.purchase_price_per_unit;
    const double cost = normalizePriceByUnit(line, costPrice);
    line.total_profit = r2(line.taxable_amount - cost * q);
}

PaymentSummary BillingCalculatorService::calculatePOSTableSubtotal(QList<SaleLine> &lines, TaxMode taxMode,
                                                                   InvoiceType invoiceType) {
    PaymentSummary s;
    for (SaleLine &line : lines) {
        priceLine(line, taxMode, invoiceType);
        s.subtotal += line.subtotal;
        s.taxable_amount += line.taxable_amount;
        s.cgst_amount += line.cgst_amount;
        s.sgst_amount += line.sgst_amount;
        s.igst_amount += line.igst_amount;
        s.gst_amount += line.gst_amount;
        s.total_quantity += line.total_units;
        s.product_discount_total += line.discount_amount;
        s.total_profit += line.total_profit;
    }

    s.subtotal = r2(s.subtotal);
    s.taxable_amount = r2(s.taxable_amount);
    s.cgst_amount = r2(s.cgst_amount);
    s.sgst_amount = r2(s.sgst_amount);
    s.igst_amount = r2(s.igst_amount);
    s.gst_amount = r2(s.gst_amount);
    // Sums of two-decimal figures: r2 only removes the binary noise of the additions.
    s.product_discount_total = r2(s.product_discount_total);
    s.total_profit = r2(s.total_profit);
    s.total = s.subtotal;
    s.total_items = static_cast<int>(lines.size());

    // The bill total follows the rounded parts, not the subtotal, so the printed taxable amount
    // and tax add up to the printed total with the round-off. The parts are whole paise, so their
    // sum is taken back to two decimals before the rupee rounding: 375.46 + 4.02 + 4.02 adds up to
    // 383.49999999999994 in binary, and a bill of 383.50 must round up to 384.
    const double parts = r2(s.taxable_amount + s.cgst_amount + s.sgst_amount + s.igst_amount);
    s.total_amount = r0(parts);
    s.round_off = r2(s.total_amount - parts);
    s.discount = 0;
    return s;
}

PaymentSummary BillingCalculatorService::finalizePOSPaymentSummary(const PaymentSummary &summary,
                                                                   double billDiscount) {
    PaymentSummary out = summary;
    const double t = summary.total;
    if (!(t > 0)) {
        out.discount = 0;
        out.total_amount = 0;
        out.round_off = 0;
        return out;
    }

    // A bill discount is never negative (that would raise the bill) and never more than the bill.
    const double b = std::clamp(finite(billDiscount), 0.0, t);
    if (b == 0.0) {
        // No bill discount: the totals stay those of the lines, and subtotal stays equal to total.
        out.discount = 0;
        return out;
    }

    const double remaining = t - b;
    const double ratio = remaining > 0 ? remaining / t : 0.0;

    out.taxable_amount = r2(summary.taxable_amount * ratio);
    out.gst_amount = r2(summary.gst_amount * ratio);
    out.cgst_amount = r2(summary.cgst_amount * ratio);
    out.sgst_amount = r2(summary.sgst_amount * ratio);
    out.igst_amount = r2(summary.igst_amount * ratio);

    out.subtotal = r2(out.taxable_amount + out.cgst_amount + out.sgst_amount + out.igst_amount);
    out.total_amount = r0(out.subtotal);
    out.round_off = r2(out.total_amount - out.subtotal);
    // The whole discount comes off the profit, not only its taxable share.
    out.total_profit = r2(summary.total_profit - b);
    out.discount = b;
    return out;
}

PaymentSummary BillingCalculatorService::calculateWholesaleTableSubtotal(QList<WholesaleLine> &lines,
                                                                         TaxMode taxMode) {
    PaymentSummary s;
    for (WholesaleLine &line : lines) {
        const double q = finite(line.quantity);
        const double size = line.effectivePackSize();

        line.ptr_per_pack =
            r2(finite(line.ptr_per_pack) != 0.0 ? line.ptr_per_pack : finite(line.ptr_per_unit) * size);

        const double gross = line.ptr_per_pack * q;
        const double d = effectiveDiscountPercent(line.discount_percent);
        const double disc = d > 0 ? gross * d / 100.0 : 0.0;
        const double taxable = gross - disc;
        // Trade prices exclude the tax: it is added on top.
        const double tax = taxable * finite(line.gst_percent) / 100.0;

        line.discount_amount = r2(disc);
        line.taxable_amount = r2(taxable);
        line.gst_amount = r2(tax);
        if (taxMode == TaxMode::Inter) {
            line.igst_amount = r2(tax);
            line.cgst_amount = 0;
            line.sgst_amount = 0;
        } else {
            line.cgst_amount = r2(tax / 2.0);
            line.sgst_amount = r2(tax / 2.0);
            line.igst_amount = 0;
        }
        line.net_amount = r2(taxable + tax);
        line.subtotal = line.net_amount;
        line.total_base_units = q * size;

        s.total_quantity += line.total_base_units;
        s.taxable_amount += line.taxable_amount;
        s.gst_amount += line.gst_amount;
        s.cgst_amount += line.cgst_amount;
        s.sgst_amount += line.sgst_amount;
        s.igst_amount += line.igst_amount;
        s.product_discount_total += line.discount_amount;
        s.subtotal += line.net_amount;
    }

    s.taxable_amount = r2(s.taxable_amount);
    s.gst_amount = r2(s.gst_amount);
    s.cgst_amount = r2(s.cgst_amount);
    s.sgst_amount = r2(s.sgst_amount);
    s.igst_amount = r2(s.igst_amount);
    s.product_discount_total = r2(s.product_discount_total);
    s.subtotal = r2(s.subtotal);
    s.total = s.subtotal;
    s.total_items = static_cast<int>(lines.size());
    s.total_amount = r0(s.subtotal);
    s.round_off = r2(s.total_amount - s.subtotal);
    s.discount = 0;
    s.total_profit = 0; // wholesale lines carry no profit
    return s;
}

} // namespace velmo::sales
