/*
 * Applies the counter's billing rules without holding any state: matching a discount policy to a
 * line, correcting and flagging each line, taking a bill discount, choosing the tax mode, and
 * redeeming loyalty points. A bill normally passes through applyLineRules, which changes the lines
 * in place and returns alerts plus a subtotal summary. That summary then becomes the base for
 * applyDiscount. A bill discount may stop at AwaitingConfirmation, and resolveBillDiscount must
 * then settle it before its totals count. The tax-setting helpers return the next settings and a
 * changed flag rather than changing anything themselves.
 */
#include "sales/counterrules.h"

#include "core/money.h"
#include "sales/billingcalculatorservice.h"
#include "sales/numbertext.h"
#include "sales/wirejson.h"

#include <algorithm>
#include <cmath>

namespace velmo::sales::counter {

namespace {

using Params = QVariantMap;

// Bill-wide alerts leave lineIndex at -1; line alerts pass the index of the line they concern.
CounterAlert makeAlert(AlertCode code, AlertSeverity severity, const char *title, const char *message,
                       Params params = {}, int lineIndex = -1) {
    return CounterAlert{
        code, severity, QString::fromUtf8(title), QString::fromUtf8(message), std::move(params), lineIndex};
}

// NaN or infinity becomes 0, so one broken number counts as zero instead of spreading into every
// later sum.
double finite(double v) {
    return std::isfinite(v) ? v : 0.0;
}

// A line id of 0 never matches, and neither does a policy without an id, so such lines can only
// match by product type.
bool matchesId(const std::optional<qint64> &policyId, qint64 lineId) {
    return policyId && lineId != 0 && *policyId == lineId;
}

// "generic medicines", "branded medicines": how a policy's range is named to the cashier.
QString policyLabel(const SaleLine &line) {
    return line.product_type + QStringLiteral(" medicines");
}

// A product or category policy is saved with a range of 0 - 0 unless someone typed one (the form
// shows the range only for a medicine type), so for those a maximum of 0 means "no cap": capping
// at 0 would take away the very discount the policy gives. A medicine-type policy is its range.
bool capsDiscount(const DiscountPolicy &policy) {
    return policy.scope_type == DiscountPolicy::Scope::ProductType || policy.max_discount_percent > 0;
}

} // namespace

// DefaultHighDiscountThreshold is passed to wire::number as the value to use when the setting
// cannot be read.
double highDiscountThreshold(const QJsonObject &posSettings) {
    return wire::number(posSettings, QLatin1String("high_discount_warning_threshold"),
                        DefaultHighDiscountThreshold);
}

// The tiers are tried in a fixed order: product first, then category, then product type. Within a
// tier, the first match in list order wins. A line with a blank product type skips the last tier
// entirely.
std::optional<DiscountPolicy> resolveDiscountPolicy(const SaleLine &line,
                                                    const QList<DiscountPolicy> &policies) {
    for (const DiscountPolicy &p : policies) {
        if (p.scope_type == DiscountPolicy::Scope::Product && matchesId(p.product_id, line.product_id))
            return p;
    }
    for (const DiscountPolicy &p : policies) {
        if (p.scope_type == DiscountPolicy::Scope::Category && matchesId(p.category_id, line.category_id))
            return p;
    }
    const QString type = line.product_type.trimmed();
    if (!type.isEmpty()) {
        for (const DiscountPolicy &p : policies) {
            if (p.scope_type == DiscountPolicy::Scope::ProductType &&
                p.product_type.trimmed().compare(type, Qt::CaseInsensitive) == 0)
                return p;
        }
    }
    return std::nullopt;
}

// A flat policy sets only discount_amount and leaves the percentage untouched. A percentage policy
// for a medicine type gives the top of its range, for example 12 for a 5–12 range; any other
// percentage policy gives its discount_value.
void applyDefaultDiscount(SaleLine &line, const QList<DiscountPolicy> &policies) {
    const auto policy = resolveDiscountPolicy(line, policies);
    if (!policy)
        return;
    if (policy->discount_type == DiscountPolicy::Type::Flat) {
        line.discount_amount = policy->discount_value;
        return;
    }
    line.discount_percent = policy->scope_type == DiscountPolicy::Scope::ProductType
                                ? policy->max_discount_percent
                                : policy->discount_value;
}

// Each line goes through the checks in a fixed order: stock cap, clamp to 100, policy cap,
// pre-discount warning, high-discount warning, then the minimum raise. Each check sees the
// percentage left by the one before it. Only the first stock overrun in a call raises an alert,
// although every overrunning line is still cut back.
LineRulesOutcome applyLineRules(QList<SaleLine> &lines, const QList<DiscountPolicy> &policies,
                                TaxMode taxMode, InvoiceType invoiceType, double highDiscountThreshold) {
    LineRulesOutcome out;
    bool stockWarned = false;

    for (int i = 0; i < lines.size(); ++i) {
        SaleLine &line = lines[i];

        // Stock limit: what the line already held on a loaded bill is available again.
        if (line.current_quantity) {
            // Base units take priority over plain units when both were recorded for the line.
            double held = 0;
            if (line.original_total_base_units != 0.0)
                held = line.original_total_base_units;
            else if (line.original_total_units != 0.0)
                held = line.original_total_units;
            const double available = held + finite(*line.current_quantity);
            const double size = line.effectivePackSize();
            const bool packs = line.sellsPacks();
            // Packs are compared in base units. For example, 10 held plus 20 in stock gives 30
            // available. Four packs of 10 is 40 requested, so the quantity drops to floor(30/10) =
            // 3 packs.
            const double requested = finite(line.quantity) * (packs ? size : 1.0);
            if (requested > available) {
                // If available is negative, the quantity becomes 0 rather than a negative amount.
                line.quantity = std::max(0.0, packs ? std::floor(available / size) : available);
                if (!stockWarned) {
                    stockWarned = true;
                    out.alerts.append(makeAlert(AlertCode::StockLimitExceeded, AlertSeverity::Warning,
                                                texts::StockLimitExceeded, texts::StockLimitExceededText,
                                                {{QStringLiteral("qty"), plainNumber(requested)},
                                                 {QStringLiteral("avail"), plainNumber(available)},
                                                 {QStringLiteral("name"), line.product_name}},
                                                i));
                }
            }
        }

        line.discount_percent = finite(line.discount_percent);
        const auto policy = resolveDiscountPolicy(line, policies);

        // The policy cap below then compares against at most 100.
        if (line.discount_percent > 100) {
            line.discount_percent = 100;
            out.alerts.append(makeAlert(AlertCode::LineDiscountAboveHundred, AlertSeverity::Error,
                                        texts::CriticalError, texts::DiscountAboveHundred, {}, i));
        }

        // This cap applies only when capsDiscount allows it, so a product or category policy saved
        // with a maximum of 0 leaves the discount alone.
        if (policy && capsDiscount(*policy) && line.discount_percent > policy->max_discount_percent) {
            line.discount_percent = policy->max_discount_percent;
            out.alerts.append(makeAlert(AlertCode::LineDiscountAboveMax, AlertSeverity::Warning,
                                        texts::DiscountLimitExceeded, texts::DiscountLimitExceededText,
                                        {{QStringLiteral("label"), policyLabel(line)},
                                         {QStringLiteral("max"), plainNumber(policy->max_discount_percent)}},
                                        i));
        }

        // A selling price below the MRP is already a discount; a line discount comes on top of it.
        // Without a selling price the line is priced at the MRP, so nothing was pre-applied.
        const double mrp = finite(line.mrp_per_unit);
        const double selling = finite(line.selling_price_per_unit);
        if (selling > 0 && mrp > selling && line.discount_percent > 0) {
            // For example, an MRP of 100 with a selling price of 90 gives a pre-applied discount
            // of 10%, and the alert reports that alongside the cashier's extra percentage.
            const double pre = (mrp - selling) / mrp * 100.0;
            if (pre > 0) {
                out.alerts.append(makeAlert(AlertCode::DoubleDiscount, AlertSeverity::Warning,
                                            texts::DoubleDiscount, texts::DoubleDiscountText,
                                            {{QStringLiteral("pre"), twoDecimals(pre)},
                                             {QStringLiteral("extra"), plainNumber(line.discount_percent)}},
                                            i));
            }
        }

        // This check comes after both caps, so it measures the discount that will actually be
        // charged.
        if (line.discount_percent > highDiscountThreshold && line.discount_percent <= 100) {
            out.alerts.append(makeAlert(AlertCode::HighLineDiscount, AlertSeverity::Warning,
                                        texts::HighDiscount, texts::HighLineDiscountText,
                                        {{QStringLiteral("threshold"), plainNumber(highDiscountThreshold)}},
                                        i));
        }

        // Only a discount the cashier gave is raised to the minimum; no discount stays none.
        if (policy && line.discount_percent > 0 && line.discount_percent < policy->min_discount_percent) {
            // The raise runs after the policy cap, so this is the final value set for the line.
            line.discount_percent = policy->min_discount_percent;
            out.alerts.append(makeAlert(AlertCode::MinimumDiscountApplied, AlertSeverity::Notice,
                                        texts::MinimumDiscount, texts::MinimumDiscountText,
                                        {{QStringLiteral("label"), policyLabel(line)},
                                         {QStringLiteral("min"), plainNumber(policy->min_discount_percent)}},
                                        i));
        }
    }

    // The summary is taken only after every line has been corrected, so its totals reflect the
    // clamped quantities and discounts.
    out.summary = BillingCalculatorService::calculatePOSTableSubtotal(lines, taxMode, invoiceType);
    return out;
}

// Any text other than "percentage", including an empty string, is read as Flat.
BillDiscountType billDiscountTypeFromWire(const QString &text) {
    return text.trimmed().compare(QLatin1String("percentage"), Qt::CaseInsensitive) == 0
               ? BillDiscountType::Percentage
               : BillDiscountType::Flat;
}

QString toWire(BillDiscountType type) {
    return type == BillDiscountType::Percentage ? QStringLiteral("percentage") : QStringLiteral("flat");
}

// The entry is cleaned up first. A percentage entry is clamped to 100. A flat entry is clamped to
// the subtotal; for example, with a subtotal of 1000 and a threshold of 20, a flat entry above 200
// warns. The entry then becomes an amount r. A refusal or a pending confirmation returns with
// totals still equal to base.
BillDiscountOutcome applyDiscount(const PaymentSummary &base, double entry, BillDiscountType type,
                                  double highDiscountThreshold) {
    BillDiscountOutcome out;
    out.type = type;
    out.base = base;
    out.totals = base;

    // A negative bill discount would raise the bill: it counts as none.
    entry = std::max(0.0, finite(entry));

    if (type == BillDiscountType::Percentage) {
        if (entry > 100) {
            entry = 100;
            out.alerts.append(makeAlert(AlertCode::BillDiscountAboveHundred, AlertSeverity::Error,
                                        texts::CriticalError, texts::DiscountAboveHundred));
        } else if (entry > highDiscountThreshold) {
            out.alerts.append(makeAlert(AlertCode::HighBillDiscountPercent, AlertSeverity::Warning,
                                        texts::HighDiscount, texts::HighBillDiscountPercentText,
                                        {{QStringLiteral("threshold"), plainNumber(highDiscountThreshold)}}));
        }
    } else {
        if (entry > base.subtotal) {
            entry = std::max(0.0, base.subtotal);
            out.alerts.append(makeAlert(AlertCode::FlatDiscountAboveSubtotal, AlertSeverity::Error,
                                        texts::CriticalError, texts::FlatAboveSubtotalText));
        } else if (base.subtotal > 0 && entry > base.subtotal * highDiscountThreshold / 100.0) {
            out.alerts.append(makeAlert(AlertCode::HighBillDiscountFlat, AlertSeverity::Warning,
                                        texts::HighDiscount, texts::HighBillDiscountFlatText,
                                        {{QStringLiteral("threshold"), plainNumber(highDiscountThreshold)}}));
        }
    }

    const double t = base.total;
    const double p = base.total_profit;
    const double d = base.product_discount_total;
    // As an example, 10% of a total of 500 gives r = 50.
    const double r = type == BillDiscountType::Percentage ? t * entry / 100.0 : entry;
    out.entry = entry;
    out.requested = r;

    // The profit rule guards a bill discount; clearing the discount is never refused.
    if (r > 0 && p > 0 && d + r > p) {
        out.alerts.append(makeAlert(
            AlertCode::DiscountExceedsProfit, AlertSeverity::Error, texts::DiscountExceedsProfit,
            texts::DiscountExceedsProfitText,
            {{QStringLiteral("profit"), twoDecimals(p)}, {QStringLiteral("requested"), twoDecimals(d + r)}}));
        out.state = BillDiscountState::Refused;
        // Resetting entry and requested makes a refused discount read as no discount if it is
        // shown or resolved later.
        out.entry = 0;
        out.requested = 0;
        return out;
    }

    // Product discounts are already on the bill, so the cashier must confirm adding a bill
    // discount on top. The requested amount is kept for resolveBillDiscount.
    if (r > 0 && d > 0) {
        out.alerts.append(makeAlert(AlertCode::ConfirmAdditionalBillDiscount, AlertSeverity::Question,
                                    texts::AdditionalBillDiscount, texts::AdditionalBillDiscountText,
                                    {{QStringLiteral("amount"), twoDecimals(d)}}));
        out.state = BillDiscountState::AwaitingConfirmation;
        return out;
    }

    // The amount passed on is capped at the bill total, so the discount cannot push the total
    // below zero.
    out.totals = BillingCalculatorService::finalizePOSPaymentSummary(base, std::min(r, t));
    out.discount = out.totals.discount;
    out.state = BillDiscountState::Applied;
    return out;
}

// An outcome that is not waiting for confirmation comes back unchanged. Otherwise the question
// alert is dropped, and the amount is either applied from the stored base or wiped back to the
// base totals.
BillDiscountOutcome resolveBillDiscount(const BillDiscountOutcome &pending, bool apply) {
    if (pending.state != BillDiscountState::AwaitingConfirmation)
        return pending;
    BillDiscountOutcome out = pending;
    out.alerts.clear();
    out.state = BillDiscountState::Applied;
    if (apply) {
        out.totals = BillingCalculatorService::finalizePOSPaymentSummary(
            pending.base, std::min(pending.requested, pending.base.total));
        out.discount = out.totals.discount;
    } else {
        out.entry = 0;
        out.requested = 0;
        out.discount = 0;
        out.totals = pending.base;
    }
    return out;
}

// An explicit Intra or Inter setting always wins. With Auto, a blank GSTIN on either side falls
// back to Intra. A business GSTIN starting "27" and a customer GSTIN starting "29" give Inter.
TaxMode updateTaxModeFromGstins(TaxDetermination determination, const QString &businessGstin,
                                const QString &customerGstin) {
    switch (determination) {
    case TaxDetermination::Intra:
        return TaxMode::Intra;
    case TaxDetermination::Inter:
        return TaxMode::Inter;
    case TaxDetermination::Auto:
        break;
    }
    const QString business = businessGstin.trimmed();
    const QString customer = customerGstin.trimmed();
    if (business.isEmpty() || customer.isEmpty())
        return TaxMode::Intra;
    // The first two characters of a GSTIN are the state code.
    return business.left(2) == customer.left(2) ? TaxMode::Intra : TaxMode::Inter;
}

namespace {
// Only the tax mode and the invoice type count as a change. Switching the determination while the
// tax mode stays the same reports nothing changed.
TaxSettingsChange changeTo(const BillTaxSettings &current, const BillTaxSettings &next) {
    return {next, next.taxMode != current.taxMode || next.invoiceType != current.invoiceType};
}
} // namespace

TaxSettingsChange setInvoiceType(const BillTaxSettings &current, InvoiceType type) {
    BillTaxSettings next = current;
    next.invoiceType = type;
    return changeTo(current, next);
}

TaxSettingsChange setTaxDeterminationMode(const BillTaxSettings &current, TaxDetermination mode,
                                          const QString &businessGstin, const QString &customerGstin) {
    BillTaxSettings next = current;
    next.determination = mode;
    next.taxMode = updateTaxModeFromGstins(mode, businessGstin, customerGstin);
    return changeTo(current, next);
}

// Keeps the current determination and works the tax mode out again, for use when either GSTIN
// changes.
TaxSettingsChange rederiveTaxMode(const BillTaxSettings &current, const QString &businessGstin,
                                  const QString &customerGstin) {
    return setTaxDeterminationMode(current, current.determination, businessGstin, customerGstin);
}

LoyaltySummary LoyaltySummary::fromJson(const QJsonObject &json) {
    using namespace wire;
    const auto k = [](const char *key) { return QLatin1String(key); };
    LoyaltySummary s;
    s.is_active = boolean(json, k("is_active"));
    s.balance = number(json, k("balance"));
    s.max_redeemable_points = optNumber(json, k("max_redeemable_points"));
    s.max_discount_amount = number(json, k("max_discount_amount"));
    // A point is worth 1.0 when the value cannot be read. The maximum is optional, so a missing
    // limit puts no cap on points.
    s.points_value = number(json, k("points_value"), 1.0);
    s.allow_redemption_as_discount = boolean(json, k("allow_redemption_as_discount"));
    return s;
}

// An inactive account redeems nothing, so the payable amount is the whole total.
LoyaltyRedemption applyLoyaltyRedemption(double totalAmount, const LoyaltySummary &loyalty,
                                         double enteredPoints) {
    LoyaltyRedemption out;
    totalAmount = finite(totalAmount);
    if (loyalty.is_active) {
        // For example, 250.7 entered becomes 250. A maximum of 200 lowers it to 200, and a balance
        // of 150 lowers it to 150. At a value of 0.5 each, that is a discount of 75.
        double points = std::max(0.0, std::floor(finite(enteredPoints)));
        if (loyalty.max_redeemable_points)
            points = std::min(points, std::max(0.0, *loyalty.max_redeemable_points));
        points = std::min(points, std::max(0.0, finite(loyalty.balance)));

        const double value = finite(loyalty.points_value);
        double discount = std::max(0.0, core::r2(points * value));
        // If the total is only 60 in the example above, the discount drops to 60 and the points to
        // floor(60/0.5) = 120. A value of 0 or less redeems no points.
        if (discount > totalAmount) {
            discount = std::max(0.0, totalAmount);
            points = value > 0 ? std::floor(discount / value) : 0.0;
        }
        out.points = points;
        out.discount = discount;
    }
    // amountPayable keeps any negative total as it is; netAmount is the same figure floored at
    // zero.
    out.amountPayable = totalAmount - out.discount;
    out.netAmount = std::max(0.0, out.amountPayable);
    return out;
}

} // namespace velmo::sales::counter
