/*
 * Implements the tax rule in whole paise: each rupee figure is turned into paise by toPaise, a tax
 * is worked out exactly in double and rounded once by roundPaise, and fromParts builds a TaxSplit
 * back from paise. splitInclusive and splitExclusive split single lines, and TaxTotals adds those
 * lines into rows sorted by rate. discounted spreads a bill discount over the rows with shareOut
 * and splits each row again. lineRefund cuts a paid share into parts for partial returns, so that
 * the parts add up to the share.
 */
#include "sales/taxrule.h"

#include "core/money.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace velmo::sales::taxrule {

namespace {

// Halves away from zero. `x` is an exact quotient of whole paise, so a half is a true half.
qint64 roundPaise(double x) {
    // NaN or an infinite value gives 0, so it never reaches the integer cast.
    return std::isfinite(x) ? static_cast<qint64>(std::llround(x)) : 0;
}

// The amount is computed from the parts, so taxable + cgst + sgst + igst equals the amount by
// construction.
TaxSplit fromParts(qint64 taxable, qint64 cgst, qint64 sgst, qint64 igst) {
    TaxSplit s;
    s.amount = fromPaise(taxable + cgst + sgst + igst);
    s.taxable = fromPaise(taxable);
    s.cgst = fromPaise(cgst);
    s.sgst = fromPaise(sgst);
    s.igst = fromPaise(igst);
    return s;
}

// NaN, infinite, zero and negative rates all become 0, which makes the tax 0.
double rateOf(double gstPercent) {
    return std::isfinite(gstPercent) && gstPercent > 0 ? gstPercent : 0.0;
}

} // namespace

qint64 toPaise(double rupees) {
    // Scales to paise and rounds to a whole number, e.g. 12.34 becomes 1234.
    return roundPaise(core::r2(rupees) * 100.0);
}

double fromPaise(qint64 paise) {
    return static_cast<double>(paise) / 100.0 + 0.0;
}

// Adds the parts in paise so that the tax carries no binary noise.
double TaxSplit::tax() const {
    return fromPaise(toPaise(cgst) + toPaise(sgst) + toPaise(igst));
}

// Example: 100.00 at 12% intra-state gives a = 10000 and exactTax ≈ 1071.43. Each half rounds to
// 536, so CGST = SGST = 5.36 and the taxable value is 10000 − 1072 = 89.28.
TaxSplit splitInclusive(double amount, double gstPercent, bool interState) {
    const qint64 a = toPaise(amount);
    const double g = rateOf(gstPercent);
    // a × g is exact for any shop figure, and one division rounds once: a true half stays a half.
    const double exactTax = static_cast<double>(a) * g / (100.0 + g);
    if (interState) {
        const qint64 igst = roundPaise(exactTax);
        return fromParts(a - igst, 0, 0, igst);
    }
    // Intra-state, the halves are rounded and then doubled, so any odd paisa lands in the taxable
    // value and CGST equals SGST exactly.
    const qint64 half = roundPaise(exactTax / 2.0);
    return fromParts(a - 2 * half, half, half, 0);
}

TaxSplit splitExclusive(double taxable, double gstPercent, bool interState) {
    const qint64 t = toPaise(taxable);
    const double g = rateOf(gstPercent);
    if (interState)
        return fromParts(t, 0, 0, roundPaise(static_cast<double>(t) * g / 100.0));
    // Example: 100.00 at 18% gives half = 900, so CGST = SGST = 9.00 and the amount is 118.00.
    const qint64 half = roundPaise(static_cast<double>(t) * g / 200.0);
    return fromParts(t, half, half, 0);
}

// Example: weights [1,1,1] over 1.00 gives floors of 33 each, with 99 given. The remainders tie,
// and the stable sort keeps the first entry first, so the result is [0.34, 0.33, 0.33].
QList<double> shareOut(const QList<double> &weights, double total) {
    QList<double> shares(weights.size(), 0.0);
    double weightSum = 0;
    for (double w : weights)
        weightSum += std::isfinite(w) && w > 0 ? w : 0.0;
    if (!(weightSum > 0))
        return shares;

    const qint64 totalPaise = toPaise(total);
    // A negative total is shared by its magnitude, and the sign is put back on each share at the
    // end.
    const qint64 sign = totalPaise < 0 ? -1 : 1;
    const qint64 magnitude = totalPaise * sign;

    QList<qint64> paise(weights.size(), 0);
    QList<double> remainders(weights.size(), 0.0);
    qint64 given = 0;
    for (qsizetype i = 0; i < weights.size(); ++i) {
        const double w = std::isfinite(weights[i]) && weights[i] > 0 ? weights[i] : 0.0;
        const double exact = static_cast<double>(magnitude) * w / weightSum;
        paise[i] = static_cast<qint64>(std::floor(exact));
        // Entries with no weight get a remainder of −1, so they sort last and are skipped when
        // leftover paise are handed out.
        remainders[i] = w > 0 ? exact - static_cast<double>(paise[i]) : -1.0;
        given += paise[i];
    }
    // Binary noise could leave the floors a paisa over; never give more than the total.
    for (qsizetype i = weights.size() - 1; i >= 0 && given > magnitude; --i) {
        if (paise[i] > 0) {
            --paise[i];
            --given;
        }
    }
    QList<qsizetype> order(weights.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype l, qsizetype r) { return remainders[l] > remainders[r]; });
    // The cycle ends because weightSum > 0 guarantees at least one remainder ≥ 0. The modulo lets
    // the hand-out wrap around if needed.
    for (qsizetype k = 0; given < magnitude; k = (k + 1) % order.size()) {
        if (remainders[order[k]] < 0)
            continue; // no weight, no share
        ++paise[order[k]];
        ++given;
    }
    for (qsizetype i = 0; i < weights.size(); ++i)
        shares[i] = fromPaise(sign * paise[i]);
    return shares;
}

TaxTotals::TaxTotals(QList<RateTotals> rates)
    : m_rates(std::move(rates)) {}

void TaxTotals::add(double rate, const TaxSplit &split) {
    // A line that is zero in amount, taxable value and tax leaves the rows unchanged.
    if (split.amount == 0.0 && split.taxable == 0.0 && split.tax() == 0.0)
        return;
    // lower_bound keeps m_rates sorted by rate. A rate not already present, by exact double
    // comparison, gets a new empty row at its sorted place.
    auto it = std::lower_bound(m_rates.begin(), m_rates.end(), rate,
                               [](const RateTotals &r, double value) { return r.rate < value; });
    if (it == m_rates.end() || it->rate != rate)
        it = m_rates.insert(it, RateTotals{rate, {}});
    TaxSplit &s = it->split;
    // The row is summed part by part in paise, so it stays the exact sum of its lines.
    s = fromParts(toPaise(s.taxable) + toPaise(split.taxable), toPaise(s.cgst) + toPaise(split.cgst),
                  toPaise(s.sgst) + toPaise(split.sgst), toPaise(s.igst) + toPaise(split.igst));
}

TaxSplit TaxTotals::addInclusive(double amount, double rate, bool interState) {
    const TaxSplit split = splitInclusive(amount, rate, interState);
    add(rate, split);
    return split;
}

TaxSplit TaxTotals::addExclusive(double taxable, double rate, bool interState) {
    const TaxSplit split = splitExclusive(taxable, rate, interState);
    add(rate, split);
    return split;
}

TaxSplit TaxTotals::sum() const {
    qint64 taxable = 0, cgst = 0, sgst = 0, igst = 0;
    for (const RateTotals &r : m_rates) {
        taxable += toPaise(r.split.taxable);
        cgst += toPaise(r.split.cgst);
        sgst += toPaise(r.split.sgst);
        igst += toPaise(r.split.igst);
    }
    return fromParts(taxable, cgst, sgst, igst);
}

TaxTotals TaxTotals::discounted(double billDiscount, bool interState) const {
    const TaxSplit whole = sum();
    // The discount is held between 0 and the document's amount. A negative discount becomes 0 and
    // the rows come back unchanged.
    const double discount = std::clamp(core::r2(billDiscount), 0.0, std::max(0.0, whole.amount));
    if (discount == 0.0)
        return *this;

    QList<double> amounts;
    for (const RateTotals &r : m_rates)
        amounts.append(r.split.amount);
    const QList<double> shares = shareOut(amounts, discount);

    TaxTotals out;
    for (qsizetype i = 0; i < m_rates.size(); ++i) {
        // Because the shares add up to the discount exactly, the new rows' amounts add up to the
        // old total minus the discount. Each row is then split again at its own rate.
        const double after = fromPaise(toPaise(m_rates[i].split.amount) - toPaise(shares[i]));
        out.m_rates.append(RateTotals{m_rates[i].rate, splitInclusive(after, m_rates[i].rate, interState)});
    }
    return out;
}

// Example: a share of 10.00 over 3 units returned one at a time refunds 3.33, then 3.33. The last
// return meets soldUnits, so it refunds what is left: 10.00 − 6.66 = 3.34.
double lineRefund(double paidShare, double soldUnits, double returnedUnits, double refunded, double units) {
    // What is left is held at 0 or more, even if earlier refunds exceeded the share.
    const qint64 left = std::max<qint64>(0, toPaise(paidShare) - toPaise(refunded));
    // Zero, negative or NaN unit counts refund nothing.
    if (!(units > 0) || !(soldUnits > 0))
        return 0.0;
    // A hair of binary noise in the units must not leave a paisa behind on the last part.
    constexpr double UnitTolerance = 1e-9;
    if (returnedUnits + units >= soldUnits - UnitTolerance)
        return fromPaise(left);
    const qint64 part = toPaise(paidShare * units / soldUnits);
    return fromPaise(std::clamp<qint64>(part, 0, left));
}

} // namespace velmo::sales::taxrule
