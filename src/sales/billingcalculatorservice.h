#pragma once

#include "sales/billingtypes.h"
#include "sales/paymentsummary.h"
#include "sales/saleline.h"
#include "sales/wholesaleline.h"

#include <QList>

namespace velmo::sales {

// The one calculator every bill goes through. It is pure: no I/O, no state. The line operations
// write their computed fields into the lines they are given; the summaries are returned.
//
// Counter prices are tax-inclusive: GST is taken out of the selling price, never added on top.
// Wholesale prices are tax-exclusive and per pack.
class BillingCalculatorService {
public:
    BillingCalculatorService() = delete;

    // Prices every line and returns the totals without a bill discount.
    static PaymentSummary calculatePOSTableSubtotal(QList<SaleLine> &lines, TaxMode taxMode = TaxMode::Intra,
                                                    InvoiceType invoiceType = InvoiceType::Gst);
    // Prices one line; returns nothing because the totals come from calculatePOSTableSubtotal.
    static void priceLine(SaleLine &line, TaxMode taxMode = TaxMode::Intra,
                          InvoiceType invoiceType = InvoiceType::Gst);

    // The selling price per selected unit.
    static double calculatePOSUnitPrice(const SaleLine &line);
    // Converts a price per purchased unit into a price per selected unit.
    static double normalizePriceByUnit(const SaleLine &line, double price);

    // A new summary with the bill discount spread over the taxable amount and the tax; `summary`
    // is not changed.
    static PaymentSummary finalizePOSPaymentSummary(const PaymentSummary &summary, double billDiscount = 0);

    static PaymentSummary calculateWholesaleTableSubtotal(QList<WholesaleLine> &lines,
                                                          TaxMode taxMode = TaxMode::Intra);
};

} // namespace velmo::sales
