#pragma once

#include <QJsonObject>
#include <QStringList>

#include <optional>

namespace velmo::purchases {

struct PricingCheck {
    bool isValid = true;
    QStringList errors; // translated, one per broken rule
};

// The check of a purchase line's prices against each other: a purchase at or above the MRP or the
// selling price sells at a loss, and no one may sell above the MRP.
class PricingValidationService {
public:
    // Each value is taken as a number. With no MRP and no selling price the line is wrong only when
    // it has a purchase price; otherwise every rule that applies adds its message.
    static PricingCheck validatePricing(double purchasePrice, double mrp, double sellingPrice);

    // Before a line is saved: with neither an MRP nor a selling price it cannot be sold, and the
    // answer is the translated "Item "<name>" must have either an MRP or a Selling Price."; with one
    // of them missing, the line takes the other for it (mrp_per_unit, selling_price_per_unit).
    static std::optional<QString> settleSalePrices(QJsonObject &line);
};

// The selling price follows the MRP in the entry row: while the selling price is still the MRP last
// copied into it (at first 0), a new MRP above 0 is copied again; once the user types a selling
// price of their own, it stays.
class SellingPriceFollower {
public:
    // Returns the selling price the entry row should hold after a change.
    double follow(double mrp, double sellingPrice);
    void reset() { m_copied = 0; }

    // In the table, a line whose MRP changed to a value above 0 takes the new MRP as its selling
    // price.
    static double followInTable(double previousMrp, double mrp, double sellingPrice);

private:
    double m_copied = 0;
};

} // namespace velmo::purchases
