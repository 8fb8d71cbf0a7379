#pragma once

#include "sales/billingtypes.h"
#include "sales/counteralert.h"
#include "sales/discountpolicy.h"
#include "sales/paymentsummary.h"
#include "sales/saleline.h"

#include <QJsonObject>
#include <QList>

#include <optional>

// The rules the billing screen runs around the calculator: discount policies with their caps and
// warnings, the bill discount with the profit rule and its confirmation, the tax mode from the two
// GSTINs, and the loyalty deduction. All are pure: they return what changed and the alerts to show.
namespace velmo::sales::counter {

inline constexpr double DefaultHighDiscountThreshold = 50.0;

// The high-discount threshold: the POS settings' `high_discount_warning_threshold` when they give
// one, else 50.
double highDiscountThreshold(const QJsonObject &posSettings);

// ---- Discount policies -------------------------------------------------------------------------

// The first policy for the line's product, else the first for its category, else the first for its
// medicine type (compared without case). The order received is the order of precedence.
std::optional<DiscountPolicy> resolveDiscountPolicy(const SaleLine &line,
                                                    const QList<DiscountPolicy> &policies);

// The default discount of a line just added from a batch: a percentage policy sets
// discount_percent (its value for product and category scope, its maximum for a medicine type);
// a flat policy's rupees go into discount_amount, which the line arithmetic does not read.
void applyDefaultDiscount(SaleLine &line, const QList<DiscountPolicy> &policies);

struct LineRulesOutcome {
    PaymentSummary summary; // the re-priced bill, without a bill discount
    QList<CounterAlert> alerts;
};

// Runs the stock limit and the discount checks over every line in order, then re-prices the bill.
// Lines are adjusted in place.
LineRulesOutcome applyLineRules(QList<SaleLine> &lines, const QList<DiscountPolicy> &policies,
                                TaxMode taxMode, InvoiceType invoiceType,
                                double highDiscountThreshold = DefaultHighDiscountThreshold);

// ---- Bill discount -----------------------------------------------------------------------------

enum class BillDiscountType { Flat, Percentage };
BillDiscountType billDiscountTypeFromWire(const QString &text); // "percentage", else flat
QString toWire(BillDiscountType type);

enum class BillDiscountState {
    Applied,              // totals carry the bill discount (possibly 0)
    Refused,              // the profit rule refused it; entry reset to 0, totals are the base
    AwaitingConfirmation, // the screen must ask the question alert and call resolveBillDiscount
};

struct BillDiscountOutcome {
    BillDiscountState state = BillDiscountState::Applied;
    BillDiscountType type = BillDiscountType::Flat;
    double entry = 0;     // what the discount field must now show
    double requested = 0; // the bill discount in rupees the entry asks for
    double discount = 0;  // the bill discount applied
    PaymentSummary base;  // the bill without a bill discount, remembered for the confirmation
    PaymentSummary totals;
    QList<CounterAlert> alerts;
};

// `base` is the bill re-priced from its lines (calculatePOSTableSubtotal); `entry` is the number
// the cashier typed, in rupees or percent by `type`.
BillDiscountOutcome applyDiscount(const PaymentSummary &base, double entry, BillDiscountType type,
                                  double highDiscountThreshold = DefaultHighDiscountThreshold);

// The cashier's answer to the "Additional Bill Discount" question: yes applies the discount to the
// remembered base; no resets the entry to 0 and keeps the base totals.
BillDiscountOutcome resolveBillDiscount(const BillDiscountOutcome &pending, bool apply);

// ---- Tax mode ----------------------------------------------------------------------------------

// In auto mode: intra-state unless both GSTINs are known and their state codes (first two
// characters after trimming) differ. A fixed mode is returned as it is.
TaxMode updateTaxModeFromGstins(TaxDetermination determination, const QString &businessGstin,
                                const QString &customerGstin);

// The billing screen's tax settings. Every change of tax mode or invoice type re-prices all lines;
// the setters say whether that is needed.
struct BillTaxSettings {
    TaxDetermination determination = TaxDetermination::Auto;
    TaxMode taxMode = TaxMode::Intra;
    InvoiceType invoiceType = InvoiceType::Gst;

    friend bool operator==(const BillTaxSettings &, const BillTaxSettings &) = default;
};

struct TaxSettingsChange {
    BillTaxSettings settings;
    bool repriceNeeded = false;
};

TaxSettingsChange setInvoiceType(const BillTaxSettings &current, InvoiceType type);
TaxSettingsChange setTaxDeterminationMode(const BillTaxSettings &current, TaxDetermination mode,
                                          const QString &businessGstin, const QString &customerGstin);
// Re-derives the mode after a customer is chosen or a saved bill is loaded.
TaxSettingsChange rederiveTaxMode(const BillTaxSettings &current, const QString &businessGstin,
                                  const QString &customerGstin);

// ---- Loyalty -----------------------------------------------------------------------------------

// The customer's loyalty summary as the counter reads it.
struct LoyaltySummary {
    bool is_active = false;
    double balance = 0;
    std::optional<double> max_redeemable_points; // no cap of its own when absent
    double max_discount_amount = 0;
    double points_value = 1; // rupees per point
    bool allow_redemption_as_discount = false;

    static LoyaltySummary fromJson(const QJsonObject &json);
};

struct LoyaltyRedemption {
    double points = 0;        // the points redeemed, as the entry must now show them
    double discount = 0;      // the loyalty discount in rupees
    double amountPayable = 0; // total_amount less the loyalty discount
    double netAmount = 0;     // the sale's net_amount: the amount payable, never below 0
};

LoyaltyRedemption applyLoyaltyRedemption(double totalAmount, const LoyaltySummary &loyalty,
                                         double enteredPoints);

} // namespace velmo::sales::counter
