/*
 * Turns a bill, either the counter's own or a saved one, into the PrintData the printing layouts
 * draw, and builds sample bills for previews and test prints. itemFromLine reads each line under
 * its various wire names, converts prices to the sold unit, and re-splits taxes that do not add
 * up. preparePrintData then fills the bill header from bill, customer and doctor objects, builds
 * per-rate GST totals through billRates and gstSummary, and derives totals whose printed lines add
 * up exactly in paise. sampleInput fabricates a PrintInput from a fixed table, which
 * preparePreviewData and getSamplePrintData feed through the same preparePrintData path.
 */
#include "sales/saleprint.h"

#include "core/i18n/languageservice.h"
#include "core/money.h"
#include "core/moneytext.h"
#include "printing/printtext.h"
#include "sales/taxrule.h"
#include "sales/wirejson.h"

#include <QJsonArray>

#include <optional>

namespace velmo::sales {

using core::r2;
using printing::BillInfo;
using printing::GstSummaryRow;
using printing::PrintData;
using printing::PrintItem;
using printing::PrintSummary;
using printing::TaxInfo;
using wire::firstText;

namespace {

QLatin1String k(const char *key) {
    return QLatin1String(key);
}

// Returns the value of the first listed key that is present and nonzero, or nothing when none is.
std::optional<double> firstNumber(const QJsonObject &o, std::initializer_list<const char *> keys) {
    return wire::firstNonZero(o, keys);
}

// Unit names arrive in mixed case ("Strip", "strip"), so every unit comparison here ignores case.
bool sameUnit(const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The counter's pack/loose conversion as printing applies it: the purchased unit defaults to the
// pack type, else a strip; a price that needs no conversion is kept exactly as stored.
double toSelectedUnit(const QJsonObject &line, double price) {
    const QString pack = wire::text(line, k("pack_type"));
    const QString purchased =
        firstText(line, {"purchased_unit"}, pack.isEmpty() ? QStringLiteral("strip") : pack);
    const QString base = wire::text(line, k("base_unit"));
    const QString selected = wire::text(line, k("selected_unit"));
    // A missing or zero pack size counts as 1.
    const double size = wire::nonZero(line, k("pack_size")).value_or(1.0);

    // With no selected unit, or when selling in the purchased unit, the price is already per sold
    // unit.
    if (selected.isEmpty() || sameUnit(selected, purchased))
        return price;
    if (!base.isEmpty() && sameUnit(selected, base)) {
        const bool pricedPerPack = (!pack.isEmpty() && sameUnit(purchased, pack)) ||
                                   sameUnit(purchased, QStringLiteral("strip")) ||
                                   sameUnit(purchased, QStringLiteral("box"));
        // Only a pack price is divided down to a loose unit, and only when the pack holds more
        // than one. Otherwise the price is returned as it is.
        return pricedPerPack && size > 1 ? r2(price / size) : price;
    }
    // This is the reverse case: a price per base unit is multiplied up when whole packs are sold.
    if (!pack.isEmpty() && sameUnit(selected, pack) && !base.isEmpty() && sameUnit(purchased, base))
        return r2(price * size);
    return price;
}

// interState only matters when the line's taxes must be split again, as IGST instead of CGST plus
// SGST.
PrintItem itemFromLine(const QJsonObject &line, bool interState) {
    PrintItem item;
    item.name = wire::text(line, k("product_name"));
    item.brandName = wire::text(line, k("brand_name"));
    item.mfg = printing::shortenMfg(wire::text(line, k("manufacturer")));
    item.unit = firstText(line, {"selected_unit"}, QStringLiteral("Unit"));
    item.qty = wire::number(line, k("quantity"));

    // A stored nonzero unit_price (or normalized_mrp) was already saved per sold unit, so it is
    // used without conversion. Only older fields such as selling_price_per_unit or mrp go through
    // toSelectedUnit.
    const auto unitPrice = wire::nonZero(line, k("unit_price"));
    const double rateBasis =
        firstNumber(line, {"unit_price", "selling_price_per_unit", "rate"}).value_or(0.0);
    const auto normalizedMrp = wire::nonZero(line, k("normalized_mrp"));
    // With no MRP at all, the MRP equals the rate, so the line shows no savings.
    const double mrpBasis = firstNumber(line, {"normalized_mrp", "mrp", "mrp_per_unit"}).value_or(rateBasis);
    item.rate = unitPrice ? rateBasis : toSelectedUnit(line, rateBasis);
    item.mrp = normalizedMrp ? mrpBasis : toSelectedUnit(line, mrpBasis);
    // The savings are clamped at zero when the rate is above the MRP.
    item.savings = item.mrp - item.rate > 0 ? item.mrp - item.rate : 0.0;

    item.amount = firstNumber(line, {"subtotal", "final_price"}).value_or(0.0);
    item.discount = wire::number(line, k("discount_percent"));
    item.discountAmount = firstNumber(line, {"discount_amount", "discount_amt"}).value_or(0.0);
    item.taxPercent = firstNumber(line, {"gst_percent", "gst_rate", "tax_percent", "tax_rate"}).value_or(0.0);
    item.taxRate = item.taxPercent;
    item.taxableAmount = firstNumber(line, {"taxable_amount", "taxable_amt"}).value_or(0.0);
    item.cgstAmount = wire::number(line, k("cgst_amount"));
    item.sgstAmount = wire::number(line, k("sgst_amount"));
    item.igstAmount = wire::number(line, k("igst_amount"));
    item.taxAmount = firstNumber(line, {"gst_amount", "tax_amount"}).value_or(0.0);

    // A printed line states its taxable value and taxes, and they add up to its amount. A line
    // saved without them, or with figures that do not add up, is split again by the tax rule.
    using taxrule::toPaise;
    // Both checks are made in whole paise: taxable plus the three taxes must equal the amount, and
    // the three taxes must equal the stated tax.
    const bool addsUp = toPaise(item.taxableAmount) + toPaise(item.cgstAmount) + toPaise(item.sgstAmount) +
                                toPaise(item.igstAmount) ==
                            toPaise(item.amount) &&
                        toPaise(item.cgstAmount) + toPaise(item.sgstAmount) + toPaise(item.igstAmount) ==
                            toPaise(item.taxAmount);
    if (!addsUp) {
        // The amount is split as tax-inclusive when it is known, or when there is no taxable value
        // either. Otherwise the taxable value is grossed up, e.g. taxable 100.00 at 12 % gives the
        // amount 112.00.
        const auto split = item.amount != 0.0 || item.taxableAmount == 0.0
                               ? taxrule::splitInclusive(item.amount, item.taxPercent, interState)
                               : taxrule::splitExclusive(item.taxableAmount, item.taxPercent, interState);
        item.taxableAmount = split.taxable;
        item.cgstAmount = split.cgst;
        item.sgstAmount = split.sgst;
        item.igstAmount = split.igst;
        item.taxAmount = split.tax();
        // Only a line that had no amount takes the amount from the split; a known amount is never
        // replaced.
        if (item.amount == 0.0)
            item.amount = split.amount;
    }

    item.hsnCode = wire::text(line, k("hsn_code"));
    item.batchNo = wire::text(line, k("batch_no"));
    item.expiryDate = wire::text(line, k("expiry_date"));
    item.pack = wire::text(line, k("pack_size"));
    return item;
}

// The bill's figures per GST rate. The counter's own totals carry them (with any bill discount
// already shared over the rates); a saved bill's are rebuilt from its lines and its bill discount
// by the same rule, so the rows add up to the printed totals.
taxrule::TaxTotals billRates(const QList<PrintItem> &items, const PaymentSummary &bill, bool interState,
                             bool nonGst) {
    // The counter's own totals already hold per-rate figures with the bill discount spread over
    // them, so these are used as they are.
    if (!bill.rate_totals.isEmpty())
        return taxrule::TaxTotals(bill.rate_totals);
    taxrule::TaxTotals rates;
    for (const PrintItem &item : items) {
        taxrule::TaxSplit split;
        split.amount = item.amount;
        // A non-GST bill puts each line's whole amount at rate 0 with no taxes, so its summary
        // shows one untaxed row.
        split.taxable = nonGst ? item.amount : item.taxableAmount;
        if (!nonGst) {
            split.cgst = item.cgstAmount;
            split.sgst = item.sgstAmount;
            split.igst = item.igstAmount;
        }
        rates.add(nonGst ? 0.0 : item.taxPercent, split);
    }
    // A saved bill's discount is spread over the rates here, so the rows match the bill-level
    // totals.
    return rates.discounted(bill.discount, interState);
}

QList<GstSummaryRow> gstSummary(const QList<taxrule::RateTotals> &rates) {
    QList<GstSummaryRow> rows;
    for (const taxrule::RateTotals &r : rates) {
        GstSummaryRow row;
        row.rate = r.rate;
        row.taxableAmount = r.split.taxable;
        row.totalTax = r.split.tax();
        row.cgstAmount = r.split.cgst;
        row.sgstAmount = r.split.sgst;
        row.igstAmount = r.split.igst;
        rows.append(row);
    }
    return rows;
}

} // namespace

// input.company overrides the current branch when it is given. The counter record always comes
// from the service.
PrintData preparePrintData(const printing::PosPrintService &service, const PrintInput &input) {
    const QJsonObject company = input.company.isEmpty() ? service.currentBranch() : input.company;
    const QJsonObject counter = service.currentCounter();
    const QJsonObject &bill = input.billInfo;
    const QJsonObject &customer = input.customer;
    const QJsonObject &doctor = input.doctor;

    PrintData d;
    d.brandInfo = service.prepareBrandInfo(company, counter);

    BillInfo &b = d.billInfo;
    // Each field is looked up under the counter's camelCase key first, then the saved bill's
    // snake_case key. Customer and doctor objects take precedence over both.
    b.billNo = firstText(bill, {"billNo", "invoice_no"});
    b.date = firstText(bill, {"date", "invoice_date"});
    b.time = firstText(bill, {"time", "invoice_time"}, service.now().toString(QStringLiteral("HH:mm")));
    b.paymentMode = firstText(bill, {"paymentMode", "payment_mode"}, QStringLiteral("CASH")).toUpper();
    b.customerName = firstText(customer, {"name"}, firstText(bill, {"customerName", "customer_name"}));
    if (b.customerName.isEmpty())
        b.customerName = core::t("Walk-in Customer");
    b.customerPhone = firstText(customer, {"phone"}, firstText(bill, {"customerPhone", "customer_phone"}));
    b.customerAddress =
        firstText(customer, {"address"}, firstText(bill, {"customerAddress", "customer_address"}));
    b.customerGSTIN = firstText(customer, {"tax_id"}, firstText(bill, {"customerGSTIN", "customer_gstin"}));
    b.stateCode = firstText(customer, {"state_code"}, firstText(bill, {"stateCode", "state_code"}));
    b.doctorName = firstText(doctor, {"name"}, firstText(bill, {"doctorName", "doctor_name"}));
    b.doctorSpecialization = firstText(doctor, {"specialization"},
                                       firstText(bill, {"doctorSpecialization", "doctor_specialization"}));
    b.doctorRegNo = firstText(doctor, {"registration_number", "reg_no"},
                              firstText(bill, {"doctorRegNo", "doctor_reg_no"}));
    b.cashierName = firstText(bill, {"cashierName", "staff_name", "created_by_name"});
    b.pharmacistName = firstText(bill, {"pharmacistName"}, firstText(company, {"owner_name"}));

    // Both modes are matched case-insensitively; any taxMode other than "inter" is treated as
    // intra-state.
    const bool interState = input.taxMode.compare(QLatin1String("inter"), Qt::CaseInsensitive) == 0;
    const bool nonGst = input.invoiceType.compare(QLatin1String("non_gst"), Qt::CaseInsensitive) == 0;
    for (const QJsonObject &line : input.items)
        d.items.append(itemFromLine(line, interState));

    // The place of supply: the buyer's state, from the GSTIN when the buyer has one.
    if (!b.customerGSTIN.isEmpty() || interState)
        b.placeOfSupply = printing::placeOfSupply(b.customerGSTIN.isEmpty() ? b.stateCode : b.customerGSTIN);
    b.copyMark = input.copyMark;

    // The totals, built so that the printed lines are arithmetic: gross - discounts = the amount
    // after discount = taxable + tax; that + round-off - loyalty = the grand total.
    using taxrule::fromPaise;
    using taxrule::toPaise;
    const PaymentSummary &s = input.summary;
    PrintSummary &sum = d.summary;
    // A total_items of 0 falls back to the number of printed lines.
    sum.totalItems = s.total_items ? s.total_items : int(d.items.size());
    sum.totalQty = s.total_quantity;
    qint64 linesAmount = 0, lineDiscounts = 0;
    double mrpValue = 0;
    for (const PrintItem &item : std::as_const(d.items)) {
        linesAmount += toPaise(item.amount);
        lineDiscounts += toPaise(item.discountAmount);
        // A line with quantity 0 counts its MRP once.
        mrpValue += item.mrp * (item.qty != 0.0 ? item.qty : 1.0);
    }
    // Lines that carry no amounts (a bill known only by its totals) print the bill's own figures.
    if (linesAmount == 0)
        linesAmount = toPaise(s.total != 0.0 ? s.total : s.subtotal + s.discount);
    // A positive product discount total in the summary replaces the sum of the line discounts.
    if (s.product_discount_total > 0)
        lineDiscounts = toPaise(s.product_discount_total);
    const taxrule::TaxTotals rates = billRates(d.items, s, interState, nonGst);
    const taxrule::TaxSplit afterDiscount = rates.sum();
    sum.productDiscount = fromPaise(lineDiscounts);
    // The gross amount is the line amounts plus their discounts, that is, the value before any
    // product discount.
    sum.grossAmount = fromPaise(linesAmount + lineDiscounts);
    sum.billDiscount = r2(s.discount);
    sum.totalDiscount = r2(sum.productDiscount + sum.billDiscount);
    // The subtotal is the amount after both discounts. The bill discount is not part of the line
    // amounts, so it is taken off here.
    sum.subtotal = fromPaise(linesAmount - toPaise(sum.billDiscount));
    sum.taxableAmount = afterDiscount.taxable;
    sum.totalTax = afterDiscount.tax();
    sum.loyaltyDiscount = r2(input.loyaltyDiscount);
    sum.grandTotal = s.total_amount;
    // The round-off is what takes the amount after discount to the whole-rupee bill.
    sum.roundOff = fromPaise(toPaise(sum.grandTotal) + toPaise(sum.loyaltyDiscount) - toPaise(sum.subtotal));
    sum.mrpValue = r2(mrpValue);
    // What the customer saved is what the printed lines show: the MRP above the rates, the
    // discounts and the loyalty deduction.
    const double belowMrp = sum.mrpValue > sum.grossAmount ? sum.mrpValue - sum.grossAmount : 0.0;
    sum.totalSavings = r2(belowMrp + sum.totalDiscount + sum.loyaltyDiscount);
    sum.amountInWords = core::amountToWords(sum.grandTotal);

    TaxInfo &tax = d.taxInfo;
    // A company record without tax_enabled prints with tax disabled.
    tax.enabled = wire::boolean(company, k("tax_enabled"), false);
    if (nonGst)
        tax.taxType = QStringLiteral("NONE");
    else
        tax.taxType = interState ? QStringLiteral("IGST") : QStringLiteral("GST");
    tax.totalTax = sum.totalTax;
    tax.taxableAmount = sum.taxableAmount;
    tax.gstSummary = gstSummary(rates.rates());

    const printing::PrintConfig config = service.getPrintConfig();
    d.settings.showLogo = config.showHeader;
    d.settings.showBarcodeQR = false;
    d.settings.showFooter = true;
    d.settings.footerText = config.footerNote;
    d.settings.showTermsConditions = false;
    d.settings.showBankDetails = false;
    d.settings.primaryColor = config.primaryColor;
    // The print configuration sets the defaults first, and input.settings is applied last so its
    // values win.
    d.settings.apply(input.settings);
    return d;
}

namespace {

// One row of the sample table. Prices are per sold unit and gst is a percent.
struct SampleLine {
    const char *name;
    const char *manufacturer;
    const char *unit;
    const char *batch;
    const char *expiry;
    double qty;
    double rate;
    double mrp;
    double gst;
};

// Placeholder lines for previews and test prints: tablets and capsules at 5 % and 12 %.
const SampleLine kSampleLines[] = {
    {"Paracetamol 650 mg Tablet", "Micro Labs Ltd", "Strip", "PCM2401", "2027-08-31", 2, 32.50, 34.00, 12},
    {"Amoxicillin 500 mg Capsule", "Cipla Ltd", "Strip", "AMX1187", "2026-11-30", 1, 98.00, 105.00, 12},
    {"Cetirizine 10 mg Tablet", "Dr. Reddy's Laboratories Ltd", "Tablet", "CTZ0921", "2027-02-28", 10, 2.10,
     2.25, 12},
    {"Metformin 500 mg Tablet", "USV Pvt. Ltd.", "Strip", "MTF5530", "2027-05-31", 3, 21.00, 23.10, 12},
    {"Pantoprazole 40 mg Tablet", "Sun Pharmaceutical Industries", "Strip", "PAN7712", "2026-12-31", 2,
     118.00, 125.40, 12},
    {"Vitamin D3 60000 IU Capsule", "Mankind Pharma", "Strip", "VD30455", "2027-09-30", 1, 128.00, 135.00, 5},
    {"Azithromycin 500 mg Tablet", "Alembic Pharmaceuticals Limited", "Strip", "AZI3321", "2027-01-31", 1,
     71.25, 75.00, 12},
    {"Omeprazole 20 mg Capsule", "Torrent Pharmaceuticals Ltd", "Strip", "OME8842", "2027-04-30", 2, 52.00,
     55.50, 12},
    {"Iron Folic Acid Tablet", "Emcure Pharmaceuticals Ltd", "Strip", "IFA2290", "2027-07-31", 2, 30.00,
     32.00, 5},
    {"B-Complex Capsule", "Abbott India Ltd", "Strip", "BCX6611", "2027-10-31", 1, 40.00, 42.00, 5},
};

// Company record with tax enabled and a drug licence under metadata, used when no real company is
// given or the branch has no name.
QJsonObject sampleCompany() {
    return {{k("name"), QStringLiteral("Velmo Sample Pharmacy")},
            {k("address"), QStringLiteral("12 Gandhi Road, T. Nagar, Chennai 600017")},
            {k("contact_number"), QStringLiteral("044 2434 5678")},
            {k("tax_id"), QStringLiteral("33ABCDE1234F1Z5")},
            {k("tax_enabled"), true},
            {k("metadata"), QJsonObject{{k("drug_license_number"), QStringLiteral("TN-02-20B-12345")}}}};
}

// namedParty adds a customer and a doctor, so the bill header's party fields can be previewed.
PrintInput sampleInput(int lineCount, const QJsonObject &company, const QString &invoiceNo, bool namedParty,
                       const QDateTime &now) {
    PrintInput input;
    input.company = company;
    input.billInfo = {{k("billNo"), invoiceNo},
                      {k("date"), now.date().toString(QStringLiteral("yyyy-MM-dd"))},
                      {k("time"), now.time().toString(QStringLiteral("HH:mm"))},
                      {k("paymentMode"), QStringLiteral("CASH")},
                      {k("cashierName"), QStringLiteral("Staff")}};
    if (namedParty) {
        input.customer = {{k("name"), QStringLiteral("Priya Raman")},
                          {k("phone"), QStringLiteral("98400 12345")}};
        input.doctor = {{k("name"), QStringLiteral("S. Kumar")},
                        {k("specialization"), QStringLiteral("General Physician")},
                        {k("registration_number"), QStringLiteral("TNMC 45678")}};
    }
    PaymentSummary &s = input.summary;
    for (int i = 0; i < lineCount; ++i) {
        // The index wraps around the table, so a count above its size repeats rows.
        const SampleLine &l = kSampleLines[i % std::size(kSampleLines)];
        const double amount = r2(l.qty * l.rate);
        // The taxable value is backed out of a tax-inclusive amount. Example: 2 × 32.50 = 65.00 at
        // 12 % gives a taxable value of 58.04 and tax of 6.96.
        const double taxable = r2(amount / (1.0 + l.gst / 100.0));
        input.items.append({{k("product_name"), QString::fromUtf8(l.name)},
                            {k("manufacturer"), QString::fromUtf8(l.manufacturer)},
                            {k("selected_unit"), QString::fromUtf8(l.unit)},
                            {k("hsn_code"), QStringLiteral("3004")},
                            {k("batch_no"), QString::fromUtf8(l.batch)},
                            {k("expiry_date"), QString::fromUtf8(l.expiry)},
                            {k("quantity"), l.qty},
                            {k("unit_price"), l.rate},
                            {k("normalized_mrp"), l.mrp},
                            {k("gst_percent"), l.gst},
                            {k("taxable_amount"), taxable},
                            {k("gst_amount"), r2(amount - taxable)},
                            {k("subtotal"), amount}});
        s.total_quantity += l.qty;
        s.total += amount;
        s.taxable_amount += taxable;
        // The tax is summed before rounding and rounded once after the loop, so per-line rounding
        // does not pile up.
        s.gst_amount += amount - taxable;
    }
    s.total_items = lineCount;
    s.total = r2(s.total);
    s.subtotal = s.total;
    s.taxable_amount = r2(s.taxable_amount);
    s.gst_amount = r2(s.gst_amount);
    // The grand total is the total passed through core::r0, and the round-off is the difference.
    // preparePrintData derives its own round-off from these same figures.
    s.total_amount = core::r0(s.total);
    s.round_off = r2(s.total_amount - s.total);
    return input;
}

} // namespace

// A single line and no named party keep the preview short.
PrintData preparePreviewData(const printing::PosPrintService &service, const QJsonObject &company) {
    const QJsonObject source = company.isEmpty() ? sampleCompany() : company;
    return preparePrintData(service,
                            sampleInput(1, source, QStringLiteral("SAMPLE-123"), false, service.now()));
}

PrintData getSamplePrintData(const printing::PosPrintService &service, printing::PrintFormat format) {
    // Every print format receives the same sample bill.
    Q_UNUSED(format) // one sample bill serves every paper; the layouts page it
    QJsonObject company = service.currentBranch();
    // A branch with neither a shop name nor a name is replaced by the sample company, so the test
    // print always has a header.
    if (firstText(company, {"shop_name", "name"}).isEmpty())
        company = sampleCompany();
    return preparePrintData(service,
                            sampleInput(10, company, QStringLiteral("INV/26-27/001"), true, service.now()));
}

} // namespace velmo::sales
