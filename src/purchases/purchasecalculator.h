#pragma once

#include "sales/taxrule.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace velmo::purchases {

// How the rates on a supplier's bill are written: with the GST inside them, GST added on top, or no
// GST at all (a shop not registered for GST, where the rate of every line counts as 0).
enum class TaxType { Inclusive, Exclusive, NoTax };
TaxType taxTypeFromWire(const QString &text); // "inclusive", "exclusive", "no"; anything else inclusive
QString taxTypeToWire(TaxType type);

// The trade discount of a line is typed as a percentage on every purchase screen; a document that
// carries a discount amount instead caps it at the line's gross.
enum class DiscountMode { Percent, Amount };

// What a purchase line is keyed with. Quantities are in `selectedUnit`; the price is per
// `selectedUnit`.
struct PurchaseLineInput {
    double quantity = 0;
    double freeQuantity = 0;
    double packSize = 0;
    QString packType;
    QString selectedUnit;
    QString baseUnit;
    double purchasePrice = 0;
    double discountPercent = 0; // Percent mode
    double discountAmount = 0;  // Amount mode
    double gstPercent = 0;

    // Read leniently from a grid row or a saved line: a missing or non-numeric value counts 0; the
    // percentage is `purchase_discount_percent`, else `discount_percent`, the amount
    // `purchase_discount_amount`, else `discount_amount`.
    static PurchaseLineInput fromJson(const QJsonObject &line);
};

// A line's figures. Money is to the paisa and the tax split follows the shared tax rule, so on
// every line taxable + CGST + SGST + IGST = subtotal exactly.
struct PurchaseLineAmounts {
    double quantity = 0;        // quantity + free, in the selected unit
    double totalUnits = 0;      // base units received, the free ones included
    double gross = 0;           // price × quantity: free units are not charged
    double discount = 0;        // trade discount
    double discountPercent = 0; // the rate that discount is of the gross
    double gstPercent = 0;      // the rate the line was taxed at (0 without GST)
    sales::taxrule::TaxSplit split;
    double subtotal = 0;   // what the line costs: gross − discount, with GST
    double landedCost = 0; // one base unit's cost, rounded to the paisa

    // The cost of `units` of the line's base units: the subtotal shared in proportion, to the
    // paisa. All the line's units cost exactly its subtotal, whereas landedCost × totalUnits may
    // miss it by up to half a paisa a unit, the rounding of the per-unit figure.
    double costOfUnits(double units) const;

    // Writes the computed wire fields into a line: total_units, display_units, taxable_amount, the
    // three tax amounts, subtotal, net_amount, landed_cost and the discount as amount and percentage
    // under both their names.
    void writeTo(QJsonObject &line, const QString &baseUnit) const;
};

// The bill's figures. Before rounding, discount + taxable + CGST + SGST + IGST = total, and the
// taxes per rate are in `rates`.
struct PurchaseSummary {
    int totalItems = 0;
    double total = 0;                // the sum of the line subtotals
    double productDiscountTotal = 0; // the sum of the trade discounts
    double discount = 0;             // the bill discount
    double taxable = 0;
    double cgst = 0;
    double sgst = 0;
    double igst = 0;
    double roundOff = 0;  // what raising to the next rupee added (never negative)
    double netAmount = 0; // payable to the supplier, in whole rupees
    double totalQuantity = 0;
    double totalUnits = 0;
    QList<sales::taxrule::RateTotals> rates;

    QJsonObject toJson() const; // the wire names of the summary
};

// The purchase arithmetic of every purchase document in one place: packs to base units, the trade
// discount, GST on the cost, the landed cost of a base unit and the bill with its discount and
// rounding.
class PurchaseCalculator {
public:
    explicit PurchaseCalculator(TaxType taxType = TaxType::Exclusive, bool interState = false,
                                DiscountMode mode = DiscountMode::Percent);

    // Base units of a line: (quantity + free) × pack size when the quantity is counted in packs
    // (the selected unit is the pack type, the same text exactly), else the quantity itself. A pack
    // size of 0 counts as 1.
    static double totalUnits(const PurchaseLineInput &line);

    PurchaseLineAmounts lineAmounts(const PurchaseLineInput &line) const;

    // The bill of `lines` with a bill discount of `billDiscountPercent` on the total.
    PurchaseSummary summary(const QList<PurchaseLineAmounts> &lines, double billDiscountPercent) const;
    // The same with the bill discount as an amount (a saved bill's `discount`), capped to the total.
    PurchaseSummary summaryWithDiscount(const QList<PurchaseLineAmounts> &lines, double discountAmount) const;

    // Recomputes every line of a grid in place and returns the bill.
    PurchaseSummary recalculate(QList<QJsonObject> &lines, double billDiscountPercent) const;

private:
    TaxType m_taxType;
    bool m_interState;
    DiscountMode m_mode;
};

} // namespace velmo::purchases
