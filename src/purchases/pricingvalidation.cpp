/*
 * Checks a purchase line's three prices against each other, fills in a missing MRP or selling
 * price before a line is saved, and keeps an entry row's selling price in step with its MRP until
 * the user types their own. validatePricing returns translated messages with amounts written to
 * two decimals. settleSalePrices edits the JSON line in place. SellingPriceFollower keeps the last
 * MRP it copied from one call to the next, and that value decides whether it follows again.
 */
#include "purchases/pricingvalidation.h"

#include "core/i18n/languageservice.h"
#include "core/moneytext.h"
#include "core/wirejson.h"

namespace velmo::purchases {

namespace {

QString money(double value) {
    return core::twoDecimals(value);
}

} // namespace

PricingCheck PricingValidationService::validatePricing(double p, double m, double s) {
    PricingCheck check;
    // A price of 0 counts as absent, so each rule below compares only two prices that are both
    // above 0; for example p=100, m=100, s=0 breaks the MRP rule alone.
    if (m == 0.0 && s == 0.0) {
        if (p > 0)
            check.errors.append(core::t("Must provide either MRP or Selling Price."));
    } else {
        if (p > 0 && m > 0 && p >= m)
            check.errors.append(
                core::t("Purchase Price (₹{{p}}) cannot be greater than or equal to MRP (₹{{m}}).",
                        {{QStringLiteral("p"), money(p)}, {QStringLiteral("m"), money(m)}}));
        if (s > 0 && m > 0 && s > m)
            check.errors.append(core::t("Selling Price (₹{{s}}) cannot exceed MRP (₹{{m}}).",
                                        {{QStringLiteral("s"), money(s)}, {QStringLiteral("m"), money(m)}}));
        if (p > 0 && s > 0 && p >= s)
            check.errors.append(core::t("Purchase Price (₹{{p}}) cannot be greater than or equal to Selling "
                                        "Price (₹{{s}}) to avoid negative profit.",
                                        {{QStringLiteral("p"), money(p)}, {QStringLiteral("s"), money(s)}}));
    }
    check.isValid = check.errors.isEmpty();
    return check;
}

std::optional<QString> PricingValidationService::settleSalePrices(QJsonObject &line) {
    const double mrp = core::wire::number(line, QLatin1String("mrp_per_unit"));
    const double selling = core::wire::number(line, QLatin1String("selling_price_per_unit"));
    if (mrp == 0.0 && selling == 0.0) {
        QString name = core::wire::text(line, QLatin1String("product_name")).trimmed();
        if (name.isEmpty())
            name = core::t("Unknown");
        return core::t("Item \"{{name}}\" must have either an MRP or a Selling Price.",
                       {{QStringLiteral("name"), name}});
    }
    // Exactly one of the two is 0 here, and it takes the other's value: mrp 0 with selling 50
    // stores mrp_per_unit 50.
    if (mrp == 0.0)
        line.insert(QStringLiteral("mrp_per_unit"), selling);
    else if (selling == 0.0)
        line.insert(QStringLiteral("selling_price_per_unit"), mrp);
    return std::nullopt;
}

double SellingPriceFollower::follow(double mrp, double sellingPrice) {
    // Trace: with m_copied 0, selling 0 and MRP 120, the call returns 120 and remembers it; MRP
    // 150 with selling still 120 gives 150; a typed 140 is kept and following stops. A selling
    // price cleared back to 0 equals the reset m_copied, so following starts again.
    if (sellingPrice != m_copied) {
        // The user typed a price of their own: leave it, and stop following.
        m_copied = 0;
        return sellingPrice;
    }
    if (mrp > 0) {
        m_copied = mrp;
        return mrp;
    }
    return sellingPrice;
}

double SellingPriceFollower::followInTable(double previousMrp, double mrp, double sellingPrice) {
    return mrp > 0 && mrp != previousMrp ? mrp : sellingPrice;
}

} // namespace velmo::purchases
