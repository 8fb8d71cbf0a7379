#pragma once

#include <QList>

namespace velmo::sales::taxrule {

// The one rule for the tax inside a figure. Every document that states a taxable value and its tax
// (the counter line, the bill, the printed invoice, a return, the server's stored copies) uses it,
// so that what is printed adds up to the paisa:
//
//   taxable + CGST + SGST + IGST = the amount, exactly;
//   intra-state, CGST = SGST (both are the same rate on the same taxable value), and the taxable
//   value takes the odd paisa; inter-state, IGST is the whole tax.
//
// The arithmetic is done in whole paise. The tax is first taken out exactly (amount × g ÷ (100 + g)
// for a tax-inclusive amount), then rounded once to the paisa (halves away from zero): intra-state
// each half is rounded, inter-state the whole tax. The taxable value is what is left.
struct TaxSplit {
    double amount = 0; // taxable + cgst + sgst + igst
    double taxable = 0;
    double cgst = 0;
    double sgst = 0;
    double igst = 0;

    double tax() const;
    friend bool operator==(const TaxSplit &, const TaxSplit &) = default;
};

// A tax-inclusive amount (a counter line, a refund) at `gstPercent`. The amount is taken to the
// paisa first; a rate of 0 or below gives no tax.
TaxSplit splitInclusive(double amount, double gstPercent, bool interState);

// A tax-exclusive taxable value (a wholesale line): the tax is added on top by the same rounding.
TaxSplit splitExclusive(double taxable, double gstPercent, bool interState);

// Splits `total` (to the paisa) over `weights` in proportion, so that the shares add up to the
// total exactly. Paise left after rounding each share down go, one each, to the largest
// remainders (the earlier entry on a tie). No positive weight: the shares are all 0.
QList<double> shareOut(const QList<double> &weights, double total);

// The figures of one GST rate on a bill.
struct RateTotals {
    double rate = 0;
    TaxSplit split;
    friend bool operator==(const RateTotals &, const RateTotals &) = default;
};

// The tax figures of one document per GST rate: the one place where lines are added up, for the
// counter's bills, wholesale bills, the printed invoice's GST rows, a return and the lines of a
// purchase (GST on the cost, by the same rule). Rows are kept sorted by rate and summed in whole
// paise, so each row is the sum of its lines and the document is the sum of its rows, exactly.
class TaxTotals {
public:
    TaxTotals() = default;
    // Rows as a document kept them (a bill's "gst_rates").
    explicit TaxTotals(QList<RateTotals> rates);

    // Adds a line already split by the rule to the row of `rate`. A line of nothing (no quantity
    // yet) adds no row.
    void add(double rate, const TaxSplit &split);
    // Splits a tax-inclusive amount (a counter line, a refund) at `rate`, adds it and returns the
    // line's split.
    TaxSplit addInclusive(double amount, double rate, bool interState);
    // Splits a tax-exclusive taxable value (a wholesale line, a purchase line at cost) at `rate`,
    // adds it and returns the line's split.
    TaxSplit addExclusive(double taxable, double rate, bool interState);

    const QList<RateTotals> &rates() const { return m_rates; }
    bool isEmpty() const { return m_rates.isEmpty(); }
    // The document's figures: the sum of the rows.
    TaxSplit sum() const;

    // A bill discount spread over the rows in proportion to their amounts (shareOut), each row's
    // amount after the discount split again by the rule. Without a discount the rows are returned
    // unchanged. The discount is capped to the document.
    TaxTotals discounted(double billDiscount, bool interState) const;

private:
    QList<RateTotals> m_rates;
};

// What returning `units` of a bill line refunds. `paidShare` is the line's share of what the bill
// was paid (shareOut of the paid amount over the line amounts: bill discount, round-off and
// loyalty deduction included); `soldUnits` the units the line sold; `returnedUnits` and `refunded`
// what earlier returns of the line already took back. A part refunds the share in proportion to its
// units, to the paisa; the part that takes back the last units refunds exactly what is left, so the
// parts add up to the share. Never below 0, never more than what is left.
double lineRefund(double paidShare, double soldUnits, double returnedUnits, double refunded, double units);

// Whole paise of a two-decimal figure, and back.
qint64 toPaise(double rupees);
double fromPaise(qint64 paise);

} // namespace velmo::sales::taxrule
