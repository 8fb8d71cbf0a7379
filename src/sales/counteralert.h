#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>

namespace velmo::sales {

// The counter's own words. Each is the English text and, at the same time, the key the screen
// looks up in the translation tables; placeholders are {{name}}.
namespace texts {
inline constexpr const char *CriticalError = "Critical Error";
inline constexpr const char *DiscountAboveHundred = "Discount cannot exceed 100%.";
inline constexpr const char *StockLimitExceeded = "Stock Limit Exceeded";
inline constexpr const char *StockLimitExceededText =
    "Quantity ({{qty}}) units exceeds available stock ({{avail}}) for {{name}}. Adjusted to max available.";
inline constexpr const char *DiscountLimitExceeded = "Discount Limit Exceeded";
inline constexpr const char *DiscountLimitExceededText = "Max discount for {{label}} is {{max}}%.";
inline constexpr const char *DoubleDiscount = "Double Discount Detected";
inline constexpr const char *DoubleDiscountText =
    "This product already has a pre-applied discount of {{pre}}%. "
    "You are adding an additional {{extra}}%.";
inline constexpr const char *HighDiscount = "High Discount Warning";
inline constexpr const char *HighLineDiscountText =
    "You are applying more than {{threshold}}% discount to this product.";
inline constexpr const char *MinimumDiscount = "Minimum Discount Applied";
inline constexpr const char *MinimumDiscountText = "Min discount for {{label}} is {{min}}%.";
inline constexpr const char *HighBillDiscountPercentText =
    "You are applying more than {{threshold}}% discount.";
inline constexpr const char *FlatAboveSubtotalText = "Flat discount cannot exceed subtotal.";
inline constexpr const char *HighBillDiscountFlatText =
    "You are applying a discount of more than {{threshold}}% of the subtotal.";
inline constexpr const char *DiscountExceedsProfit = "Discount Exceeds Profit";
inline constexpr const char *DiscountExceedsProfitText = "Discount exceeds total profit.";
inline constexpr const char *TotalProfit = "Total Profit";
inline constexpr const char *RequestedDiscount = "Requested Discount (product + bill)";
inline constexpr const char *AdditionalBillDiscount = "Additional Bill Discount";
inline constexpr const char *AdditionalBillDiscountText =
    "Product-wise discount of ₹{{amount}} is already applied. Do you still want to apply bill-wise discount? "
    "(Press 1 = Yes, 2 = No)";
} // namespace texts

enum class AlertCode {
    StockLimitExceeded,
    LineDiscountAboveHundred,
    LineDiscountAboveMax,
    DoubleDiscount,
    HighLineDiscount,
    MinimumDiscountApplied,
    BillDiscountAboveHundred,
    HighBillDiscountPercent,
    FlatDiscountAboveSubtotal,
    HighBillDiscountFlat,
    DiscountExceedsProfit,
    ConfirmAdditionalBillDiscount,
};

// Notice: information only. Warning: the value was kept or adjusted, the cashier should look.
// Error: the entry was refused or cut. Question: the screen must ask and report the answer back.
enum class AlertSeverity { Notice, Warning, Error, Question };

// An alert raised by a counter rule, as data: the screen decides how to show it.
struct CounterAlert {
    using Translate = std::function<QString(const QString &)>;

    AlertCode code;
    AlertSeverity severity;
    QString title;      // translation key
    QString message;    // translation key with {{placeholders}}
    QVariantMap params; // placeholder values, already formatted as text
    int lineIndex = -1; // the bill line it is about, or -1 for the bill

    QString param(const QString &name) const;
    // The title and the message as shown: looked up in the product's translation tables (or by
    // `translate` when given), with the placeholders filled in.
    QString titleText(const Translate &translate = {}) const;
    QString text(const Translate &translate = {}) const;
};

} // namespace velmo::sales
