#pragma once

#include <QString>

namespace velmo::inventory {

// A quantity as the stock screens show it.
struct DisplayQuantity {
    double value = 0;
    QString unit;
    QString displayString; // "<value> <unit>"
};

// Stock is counted in base units; containers and measured goods are shown in packs ("2.5 BOT"),
// everything else in base units ("45 TAB").
class StockDisplayService {
public:
    StockDisplayService() = delete;

    // `packLabel` names the pack when given (the stock list passes the purchased unit); the pack
    // type names it otherwise.
    static DisplayQuantity getDisplayQuantity(double quantity, double packSize, const QString &packType,
                                              const QString &baseUnit, const QString &packLabel = {});

    // The first three characters of the first non-empty text, upper-cased ("Strip" gives "STR").
    static QString abbreviation(const QString &text);
    // The pack's abbreviation: of `packLabel`, else of the pack type, else of "Unit".
    static QString packAbbreviation(const QString &packLabel, const QString &packType);

    // The wholesale counter thinks in whole packs and loose units: "2 STR + 5 TAB", or "2 STR" when
    // nothing is loose. Used when the plain display would show base units of a multi-unit pack.
    static QString packsAndLooseText(double quantity, double packSize, const QString &packAbbreviation,
                                     const QString &looseAbbreviation);

    // Whole numbers without decimals, others rounded to two decimals ("2.5", "3", "3.33").
    static QString quantityText(double value);
};

} // namespace velmo::inventory
