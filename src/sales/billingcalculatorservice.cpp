#include "sales/billingcalculatorservice.h"

#include "core/money.h"
#include "sales/numbertext.h"
#include "sales/taxrule.h"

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

    // Prices include the tax: it is taken out of the line amount by the one tax rule, so the
    // line's taxable value and taxes add up to its amount to the paisa.
    line.subtotal = r2(net);
    const taxrule::TaxSplit split = taxrule::splitInclusive(line.subtotal, g, taxMode == TaxMode::Inter);
    line.taxable_amount = split.taxable;
    line.cgst_amount = split.cgst;
    line.sgst_amount = split.sgst;
    line.igst_amount = split.igst;
    line.gst_amount = split.tax();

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
    taxrule::TaxTotals tax;
    for (SaleLine &line : lines) {
        priceLine(line, taxMode, invoiceType);
        const double g = invoiceType == InvoiceType::NonGst ? 0.0 : finite(line.gst_percent);
        tax.add(g,
                {line.subtotal, line.taxable_amount, line.cgst_amount, line.sgst_amount, line.igst_amount});
        s.total_quantity += line.total_units;
        s.product_discount_total += line.discount_amount;
        s.total_profit += line.total_profit;
    }
    // Sums of two-decimal figures: r2 only removes the binary noise of the additions.
    s.product_discount_total = r2(s.product_discount_total);
    s.total_profit = r2(s.total_profit);
    s.total_items = static_cast<int>(lines.size());
    s.rate_totals = tax.rates();
    s.setTaxFigures(tax.sum());
    s.total = s.subtotal;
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
    const double b = r2(std::clamp(finite(billDiscount), 0.0, t));
    if (b == 0.0) {
        // No bill discount: the totals stay those of the lines, and subtotal stays equal to total.
        out.discount = 0;
        return out;
    }

    // The discount is shared over the GST rates by their amounts and each rate's discounted amount
    // is split again by the tax rule, so the bill and its per-rate rows still add up.
    const bool inter = summary.igst_amount != 0.0;
    if (summary.rate_totals.isEmpty()) {
        // A summary that did not come from its lines (a saved bill's totals): one rate that
        // reproduces its tax, so the split keeps the bill's own proportion.
        const double taxable = summary.taxable_amount;
        const double rate = taxable > 0 ? summary.gst_amount / taxable * 100.0 : 0.0;
        out.rate_totals = {{rate,
                            {r2(taxable + summary.gst_amount), taxable, summary.cgst_amount,
                             summary.sgst_amount, summary.igst_amount}}};
    }
    const taxrule::TaxTotals discounted = taxrule::TaxTotals(out.rate_totals).discounted(b, inter);
    out.rate_totals = discounted.rates();
    out.setTaxFigures(discounted.sum());
    // The whole discount comes off the profit, not only its taxable share.
    out.total_profit = r2(summary.total_profit - b);
    out.discount = b;
    return out;
}

PaymentSummary BillingCalculatorService::calculateWholesaleTableSubtotal(QList<WholesaleLine> &lines,
                                                                         TaxMode taxMode) {
    PaymentSummary s;
    taxrule::TaxTotals tax;
    for (WholesaleLine &line : lines) {
        const double q = finite(line.quantity);
        const double size = line.effectivePackSize();

        line.ptr_per_pack =
            r2(finite(line.ptr_per_pack) != 0.0 ? line.ptr_per_pack : finite(line.ptr_per_unit) * size);

        const double gross = line.ptr_per_pack * q;
        const double d = effectiveDiscountPercent(line.discount_percent);
        const double disc = d > 0 ? gross * d / 100.0 : 0.0;
        // Trade prices exclude the tax: it is added on top by the one tax rule.
        const taxrule::TaxSplit split =
            tax.addExclusive(gross - disc, finite(line.gst_percent), taxMode == TaxMode::Inter);

        line.discount_amount = r2(disc);
        line.taxable_amount = split.taxable;
        line.cgst_amount = split.cgst;
        line.sgst_amount = split.sgst;
        line.igst_amount = split.igst;
        line.gst_amount = split.tax();
        line.net_amount = split.amount;
        line.subtotal = line.net_amount;
        line.total_base_units = q * size;

        s.total_quantity += line.total_base_units;
        s.product_discount_total += line.discount_amount;
    }

    s.product_discount_total = r2(s.product_discount_total);
    s.total_items = static_cast<int>(lines.size());
    s.rate_totals = tax.rates();
    s.setTaxFigures(tax.sum());
    s.total = s.subtotal;
    s.discount = 0;
    s.total_profit = 0; // wholesale lines carry no profit
    return s;
}

} // namespace velmo::sales
