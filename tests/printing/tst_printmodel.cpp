// Proves the print model: the print data built from a sale (prices per unit, tax completion, the
// GST summary sharing a bill discount by the tax rule, totals that add up over generated bills,
// brand and bill fields), the counter's print configuration, the input built
// from a saved sale, the paging rule with running serial numbers, the invoice texts (amount in
// words in lakh and crore, manufacturer, money) and the schedule register print store.

#include "gstbills.h"
#include "printing/invoicepaging.h"
#include "printing/posprintservice.h"
#include "printing/printtext.h"
#include "printing/sessionstore.h"
#include "printsession.h"
#include "sales/savedsaleprint.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QtTest>

using namespace velmo::printing;
using velmo::sales::PaymentSummary;
using velmo::sales::PrintInput;
using velmo::sales::printInputFromSavedSale;
using velmo::sales::SaleScreenState;

// Registers the print format enum with the meta-type system, which the data-driven tests need
// before they can put it in an addColumn column and read it back with QFETCH.
Q_DECLARE_METATYPE(velmo::printing::PrintFormat)

namespace {

// Wraps a C string as a QLatin1String. The JSON objects below use this short form for every key
// they build.
QLatin1String k(const char *key) {
    return QLatin1String(key);
}

using Session = velmo::test::PrintSession;

// Reduces each page slice to its item count, so that one QCOMPARE against a plain list can check a
// whole page split.
QList<int> counts(const QList<PageSlice> &pages) {
    QList<int> out;
    for (const PageSlice &p : pages)
        out.append(p.count);
    return out;
}

QJsonObject looseTabletLine() {
    return {{k("product_name"), QStringLiteral("Dolo 650")},
            {k("selected_unit"), QStringLiteral("Tablet")},
            {k("base_unit"), QStringLiteral("Tablet")},
            {k("pack_type"), QStringLiteral("Strip")},
            {k("pack_size"), 10},
            {k("quantity"), 4},
            {k("selling_price_per_unit"), QStringLiteral("50.00")},
            {k("mrp_per_unit"), 55}};
}

} // namespace

// Each private slot is one test case. A slot named with a _data suffix fills the table of rows
// that its same-named test slot then reads, row by row, with QFETCH.
class TestPrintModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row pins the page split for one item count under one format's paging rule, including
    // the empty case, which still prints one page with no rows.
    void paging_data() {
        QTest::addColumn<PrintFormat>("format");
        QTest::addColumn<int>("items");
        QTest::addColumn<QList<int>>("pages");
        QTest::newRow("A4 empty bill: one empty page") << PrintFormat::A4 << 0 << QList<int>{0};
        QTest::newRow("A4 18: one page") << PrintFormat::A4 << 18 << QList<int>{18};
        // On A4 a bill that fits a single page holds 18 items. At 19, and also at 25 (24 + 1), one
        // item moves onto a page of its own rather than the whole bill going on one page.
        QTest::newRow("A4 19: 18 + 1") << PrintFormat::A4 << 19 << QList<int>{18, 1};
        QTest::newRow("A4 25: 24 + 1") << PrintFormat::A4 << 25 << QList<int>{24, 1};
        QTest::newRow("A4 26: 25 + 1") << PrintFormat::A4 << 26 << QList<int>{25, 1};
        // From 26 items up, an A4 page other than the last takes 25. At 44 the last page keeps its
        // single item after 25 and 18.
        QTest::newRow("A4 44: 25 + 18 + 1") << PrintFormat::A4 << 44 << QList<int>{25, 18, 1};
        // A5 fits 14 items on a lone page, while its longer bills fill pages of 20. At 44 that
        // gives 20 + 20 + 4.
        QTest::newRow("A5 14: one page") << PrintFormat::A5 << 14 << QList<int>{14};
        QTest::newRow("A5 15: 14 + 1") << PrintFormat::A5 << 15 << QList<int>{14, 1};
        QTest::newRow("A5 44: 20 + 20 + 4") << PrintFormat::A5 << 44 << QList<int>{20, 20, 4};
        // Dot-matrix matches A5 at 44 items, but its lone-page limit is 12 rather than 14.
        QTest::newRow("dot 12: one page") << PrintFormat::Dot << 12 << QList<int>{12};
        QTest::newRow("dot 13: 12 + 1") << PrintFormat::Dot << 13 << QList<int>{12, 1};
        QTest::newRow("dot 44: 20 + 20 + 4") << PrintFormat::Dot << 44 << QList<int>{20, 20, 4};
        // A thermal roll has no page break, so any count prints as one slice.
        QTest::newRow("thermal 44: one roll") << PrintFormat::Thermal << 44 << QList<int>{44};
    }
    // Besides the per-page counts, this walks the slices to prove they are contiguous and start at
    // item 0. Together with the final sum, that means every item lands on exactly one page.
    void paging() {
        QFETCH(PrintFormat, format);
        QFETCH(int, items);
        QFETCH(QList<int>, pages);
        // pagingRule picks the per-format limits, and paginate turns an item count into the
        // {first, count} slices that the counts helper and the loop read.
        const QList<PageSlice> slices = paginate(items, pagingRule(format));
        QCOMPARE(counts(slices), pages);
        // The pages take the items in order, each exactly once.
        int next = 0;
        // Each slice must start where the previous one ended. A gap or overlap would show up here
        // as a first index that differs from the running total.
        for (const PageSlice &slice : slices) {
            QCOMPARE(slice.first, next);
            next += slice.count;
        }
        QCOMPARE(next, items);
    }

    // serialNumber converts a row index within a page into the serial printed on the bill. That
    // serial is the slice's first index plus the row plus one, so numbering carries on across
    // pages instead of restarting at 1.
    void serialNumbersRunOnAcrossPages() {
        const QList<PageSlice> nineteen = paginate(19, pagingRule(PrintFormat::A4));
        // The first of the 19 A4 items, and the 18th, on page one.
        QCOMPARE(nineteen.at(0).serialNumber(0), 1);
        QCOMPARE(nineteen.at(0).serialNumber(17), 18);
        QCOMPARE(nineteen.at(1).serialNumber(0), 19); // the last page's single item
        const QList<PageSlice> fortyFour = paginate(44, pagingRule(PrintFormat::A4));
        // For 44 items on A4, page two starts at index 25, so its first row is serial 26. Page
        // three starts at 43, so its single row is 44.
        QCOMPARE(fortyFour.at(1).serialNumber(0), 26);
        QCOMPARE(fortyFour.at(2).serialNumber(0), 44);
    }

    // pageSubtotal adds only the amounts inside the slice given as {first, count}. The rest of the
    // list must not leak in.
    void pageSubtotalSumsThePageOnly() {
        // Five default items whose amounts are set to 10.10, 20.20, 30.30, 40.40 and 50.50.
        QList<PrintItem> items(5);
        for (int i = 0; i < items.size(); ++i)
            items[i].amount = 10.10 * (i + 1);
        // The slice {0, 2} covers the first two items: 10.10 + 20.20 = 30.30.
        QCOMPARE(pageSubtotal(items, {0, 2}), 30.30);
        // The slice {2, 3} covers the last three: 30.30 + 40.40 + 50.50 = 121.20. QCOMPARE on
        // doubles is fuzzy, so binary rounding in the sum does not fail the check.
        QCOMPARE(pageSubtotal(items, {2, 3}), 121.20);
    }

    // The rows pin the Indian numbering (thousand, lakh, crore), the paise clause, rounding to the
    // paisa and the sign. A zero amount uses its own mixed-case wording, unlike the upper-case
    // text used otherwise.
    void amountToWords_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("words");
        QTest::newRow("zero") << 0.0 << QStringLiteral("Zero Rupees Only");
        // 0.004 rounds to no paise at all, so it takes the zero wording rather than a paise-only
        // sentence.
        QTest::newRow("below a paisa rounds to zero") << 0.004 << QStringLiteral("Zero Rupees Only");
        QTest::newRow("15") << 15.0 << QStringLiteral("RUPEES FIFTEEN ONLY");
        QTest::newRow("808") << 808.0 << QStringLiteral("RUPEES EIGHT HUNDRED EIGHT ONLY");
        QTest::newRow("1250") << 1250.0 << QStringLiteral("RUPEES ONE THOUSAND TWO HUNDRED FIFTY ONLY");
        QTest::newRow("1,00,000 is one lakh") << 100000.0 << QStringLiteral("RUPEES ONE LAKH ONLY");
        // 12,34,567.89 splits as 12 lakh, 34 thousand and 567 rupees, with 89 paise joined by AND.
        QTest::newRow("12,34,567.89") << 1234567.89
                                      << QStringLiteral("RUPEES TWELVE LAKH THIRTY FOUR THOUSAND FIVE "
                                                        "HUNDRED SIXTY SEVEN AND EIGHTY NINE PAISE ONLY");
        QTest::newRow("one crore") << 10000000.0 << QStringLiteral("RUPEES ONE CRORE ONLY");
        // 1,00,00,00,000 is 100 crore. The crore count itself is spelled as a number in words
        // instead of growing a larger unit.
        QTest::newRow("hundred crore counts its crores in words")
            << 1000000000.0 << QStringLiteral("RUPEES ONE HUNDRED CRORE ONLY");
        QTest::newRow("paise only") << 0.5 << QStringLiteral("RUPEES FIFTY PAISE ONLY");
        // 10.005 must round half up to one paisa, even though the double nearest 10.005 may sit
        // just below it.
        QTest::newRow("a paisa rounds half up") << 10.005 << QStringLiteral("RUPEES TEN AND ONE PAISE ONLY");
        // A negative amount keeps the normal wording, prefixed with MINUS.
        QTest::newRow("a refund") << -40.0 << QStringLiteral("MINUS RUPEES FORTY ONLY");
    }
    void amountToWords() {
        QFETCH(double, amount);
        QFETCH(QString, words);
        QCOMPARE(velmo::printing::amountToWords(amount), words);
    }

    // Each row pins one rewrite of a manufacturer's name: long words are shortened and
    // company-form suffixes are dropped.
    void shortenMfg_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("empty") << QString() << QString();
        // Laboratories becomes Labs, and the "Pvt. Ltd." suffix is removed completely.
        QTest::newRow("labs, pvt ltd")
            << QStringLiteral("ABC Laboratories Pvt. Ltd.") << QStringLiteral("ABC Labs");
        // A bare Limited with no Private before it is kept, while Pharmaceuticals is still
        // shortened to Pharma.
        QTest::newRow("Limited stays")
            << QStringLiteral("XYZ Pharmaceuticals Limited") << QStringLiteral("XYZ Pharma Limited");
        // Laboratory, in the singular, becomes Lab, and "Private Limited" as a pair is removed.
        QTest::newRow("private limited")
            << QStringLiteral("Alpha Laboratory Private Limited") << QStringLiteral("Alpha Lab");
        QTest::newRow("ltd with dot") << QStringLiteral("Cipla Ltd.") << QStringLiteral("Cipla");
        QTest::newRow("pharmaceutical")
            << QStringLiteral("Sun Pharmaceutical Industries") << QStringLiteral("Sun Pharma Industries");
        // The match works on whole words only. "ltd" inside "Saltdale" must survive.
        QTest::newRow("ltd inside a word stays")
            << QStringLiteral("Saltdale Remedies") << QStringLiteral("Saltdale Remedies");
    }
    void shortenMfg() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(velmo::printing::shortenMfg(in), out);
    }

    // Money uses Indian digit grouping: the last three digits, then pairs, so 123456789 prints as
    // 12,34,56,789.00. Amounts always carry two decimals.
    void formatMoney_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0.00");
        QTest::newRow("hundreds") << 999.0 << QStringLiteral("999.00");
        QTest::newRow("thousands") << 1500.5 << QStringLiteral("1,500.50");
        QTest::newRow("lakh") << 100000.0 << QStringLiteral("1,00,000.00");
        QTest::newRow("lakhs, rounded") << 1234567.891 << QStringLiteral("12,34,567.89");
        QTest::newRow("crore") << 123456789.0 << QStringLiteral("12,34,56,789.00");
        QTest::newRow("negative") << -1500.5 << QStringLiteral("-1,500.50");
        // Half a paisa rounds up to 0.01 instead of printing as zero.
        QTest::newRow("half a paisa") << 0.005 << QStringLiteral("0.01");
    }
    void formatMoney() {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(velmo::printing::formatMoney(amount), text);
    }

    // Expiry dates print as MM/YY. A full date or a year-month both shorten, while text already in
    // that form or empty text passes through unchanged.
    void formatExpiry_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("date") << QStringLiteral("2027-03-31") << QStringLiteral("03/27");
        QTest::newRow("month") << QStringLiteral("2027-11") << QStringLiteral("11/27");
        QTest::newRow("already short") << QStringLiteral("03/27") << QStringLiteral("03/27");
        QTest::newRow("empty") << QString() << QString();
    }
    void formatExpiry() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(velmo::printing::formatExpiry(in), out);
    }

    // Stored format names vary in case and spelling. Each row maps one spelling onto the format
    // enum.
    void normalizePrintFormat_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<PrintFormat>("format");
        // A missing value falls back to Thermal, and so does any name outside the known set (the
        // laser row).
        QTest::newRow("missing") << QString() << PrintFormat::Thermal;
        QTest::newRow("thermal-80") << QStringLiteral("thermal-80") << PrintFormat::Thermal;
        QTest::newRow("A5 Half") << QStringLiteral("A5 Half") << PrintFormat::A5;
        QTest::newRow("a4") << QStringLiteral("a4") << PrintFormat::A4;
        QTest::newRow("Dot Matrix") << QStringLiteral("Dot Matrix") << PrintFormat::Dot;
        QTest::newRow("unknown") << QStringLiteral("laser") << PrintFormat::Thermal;
    }
    void normalizePrintFormat() {
        QFETCH(QString, stored);
        QFETCH(PrintFormat, format);
        QCOMPARE(velmo::printing::normalizePrintFormat(stored), format);
        // The section id for the dot-matrix layout is checked in every row, because it does not
        // depend on the row's data.
        QCOMPARE(printSectionId(PrintFormat::Dot), QStringLiteral("pos-dot-print-section"));
    }

    // Printed rate and MRP follow the unit the customer bought. The three lines cover a price that
    // needs conversion, a price already given per unit, and a line sold in the pack unit itself.
    void ratesArePerSelectedUnit() {
        Session s;
        PrintInput input;
        // Left as built: the strip price 50.00 and MRP 55 must be divided by the pack size of 10
        // to get per-tablet values.
        QJsonObject converted = looseTabletLine();
        QJsonObject priced = looseTabletLine();
        // An explicit unit_price and normalized_mrp are already per tablet, so they are taken
        // directly instead of being converted again.
        priced.insert(k("unit_price"), 5.0);
        priced.insert(k("normalized_mrp"), 5.5);
        QJsonObject strip = looseTabletLine();
        // Sold by the strip, so the selected unit matches the pack and the stored 48.333 prints
        // unchanged.
        strip.insert(k("selected_unit"), QStringLiteral("Strip"));
        strip.insert(k("selling_price_per_unit"), 48.333);
        input.items = {converted, priced, strip};
        const PrintData d = velmo::sales::preparePrintData(s.service, input);
        QCOMPARE(d.items.at(0).rate, 5.00); // 50.00 a strip of 10, sold loose
        QCOMPARE(d.items.at(0).mrp, 5.50);
        // Savings per unit is MRP minus rate: 5.50 − 5.00 = 0.50.
        QCOMPARE(d.items.at(0).savings, 0.50);
        QCOMPARE(d.items.at(1).rate, 5.00);   // already per tablet: no conversion
        QCOMPARE(d.items.at(2).rate, 48.333); // no conversion needed: kept as stored
        QCOMPARE(d.items.at(0).unit, QStringLiteral("Tablet"));
    }

    // Lines can arrive with only part of their tax figures. Print preparation has to derive the
    // rest from what is present.
    void lineTaxIsCompleted() {
        Session s;
        PrintInput input;
        // Line A has a rate and a taxable value (12 % of 100 gives 12). Line B has tax_rate and a
        // tax-inclusive subtotal (105 / 1.05 gives 100 taxable and 5 tax). Line C is already
        // complete.
        input.items = {
            {{k("product_name"), QStringLiteral("A")}, {k("gst_percent"), 12}, {k("taxable_amount"), 100}},
            {{k("product_name"), QStringLiteral("B")}, {k("tax_rate"), 5}, {k("subtotal"), 105}},
            {{k("product_name"), QStringLiteral("C")},
             {k("gst_percent"), 12},
             {k("subtotal"), 112},
             {k("taxable_amount"), 100},
             {k("gst_amount"), 12}}};
        const PrintData d = velmo::sales::preparePrintData(s.service, input);
        QCOMPARE(d.items.at(0).taxAmount, 12.00);
        // For line B, tax_rate is accepted in place of gst_percent, and the taxable value is taken
        // back out of the inclusive 105.
        QCOMPARE(d.items.at(1).taxableAmount, 100.00);
        QCOMPARE(d.items.at(1).taxAmount, 5.00);
        QCOMPARE(d.items.at(1).taxPercent, 5.0);
        QCOMPARE(d.items.at(2).taxAmount, 12.00);
    }

    // A saved bill's GST rows are rebuilt from its lines and its bill discount by the tax rule:
    // the discount is shared over the rates by their amounts, and each rate adds up.
    void gstSummarySharesTheBillDiscount() {
        Session s;
        PrintInput input;
        input.company = {{k("tax_enabled"), true}};
        input.items = {{{k("gst_percent"), 12}, {k("subtotal"), 112}},
                       {{k("gst_percent"), 5}, {k("subtotal"), 210}},
                       {{k("gst_percent"), 12}, {k("subtotal"), 56}}};
        input.summary.discount = 37.8; // a tenth of the 378.00 bill
        input.summary.total_amount = 340;
        const PrintData d = velmo::sales::preparePrintData(s.service, input);
        const QList<GstSummaryRow> &rows = d.taxInfo.gstSummary;
        // The two 12 % lines merge into one row, so three lines give two rows, ordered by rate
        // ascending.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).rate, 5.0);
        QCOMPARE(rows.at(1).rate, 12.0);
        // 5 %: 210 − 21 = 189.00 → 180.00 + 4.50 + 4.50; 12 %: 168 − 16.80 = 151.20 → 135.00 + 8.10 + 8.10.
        QCOMPARE(rows.at(0).taxableAmount, 180.0);
        QCOMPARE(rows.at(0).cgstAmount, 4.5);
        QCOMPARE(rows.at(1).taxableAmount, 135.0);
        // The 12 % row's tax of 16.20 splits evenly, giving 8.10 CGST and 8.10 SGST on an
        // intra-state bill.
        QCOMPARE(rows.at(1).totalTax, 16.2);
        QCOMPARE(rows.at(1).cgstAmount, 8.1);
        QCOMPARE(rows.at(1).sgstAmount, 8.1);
        QCOMPARE(rows.at(1).igstAmount, 0.0);
        // The bill totals are the sums of the rows: taxable 180 + 135 = 315, tax 9 + 16.20 =
        // 25.20, and 315 + 25.20 = 340.20 as the amount before rounding.
        QCOMPARE(d.summary.taxableAmount, 315.0);
        QCOMPARE(d.summary.totalTax, 25.2);
        QCOMPARE(d.summary.subtotal, 340.2);
        // The stored total of 340 against the computed 340.20 leaves a round-off of −0.20.
        QCOMPARE(d.summary.roundOff, -0.2);
        QCOMPARE(d.taxInfo.taxType, QStringLiteral("GST"));

        // An inter-state mode moves the whole tax of each row into IGST and sets the tax type to
        // IGST.
        input.taxMode = QStringLiteral("inter");
        const PrintData inter = velmo::sales::preparePrintData(s.service, input);
        QCOMPARE(inter.taxInfo.taxType, QStringLiteral("IGST"));
        QCOMPARE(inter.taxInfo.gstSummary.at(1).igstAmount, 16.2);
        QCOMPARE(inter.taxInfo.gstSummary.at(1).cgstAmount, 0.0);

        // A non-GST invoice type prints no tax at all. The full 340.20 counts as taxable value and
        // the tax type reads NONE.
        input.invoiceType = QStringLiteral("non_gst");
        const PrintData supply = velmo::sales::preparePrintData(s.service, input);
        QCOMPARE(supply.taxInfo.taxType, QStringLiteral("NONE"));
        QCOMPARE(supply.summary.totalTax, 0.0);
        QCOMPARE(supply.summary.taxableAmount, 340.2);
    }

    // A line saved with figures that do not add up (or none) prints the tax rule's split of its
    // amount, so the printed tax is the lines' own, never a share of some other total.
    void linesThatDoNotAddUpAreSplitAgain() {
        Session s;
        PrintInput input;
        // The stored figures do not agree: 44.60 taxable + 5.36 tax = 49.96, not 49.95. So the
        // line is split again from its 49.95.
        input.items = {{{k("subtotal"), 49.95},
                        {k("gst_percent"), 12},
                        {k("taxable_amount"), 44.6},
                        {k("gst_amount"), 5.36},
                        {k("cgst_amount"), 2.68},
                        {k("sgst_amount"), 2.68}}};
        input.summary.gst_amount = 40; // a stored total that is not the line's
        input.summary.total_amount = 50;
        const PrintData d = velmo::sales::preparePrintData(s.service, input);
        // Each half of the tax is 49.95 × 6 / 112 ≈ 2.676, which rounds to 2.68. Both halves make
        // 5.36, and the taxable value is what remains: 49.95 − 5.36 = 44.59.
        QCOMPARE(d.items.at(0).taxableAmount, 44.59);
        QCOMPARE(d.items.at(0).cgstAmount, 2.68);
        QCOMPARE(d.taxInfo.gstSummary.size(), 1);
        QCOMPARE(d.taxInfo.gstSummary.at(0).totalTax, 5.36);
        // The bill's tax is the line's 5.36. The stored summary gst_amount of 40 has no effect on
        // it.
        QCOMPARE(d.summary.totalTax, 5.36);
        // Against the stored total of 50, the line's 49.95 leaves a round-off of 0.05.
        QCOMPARE(d.summary.roundOff, 0.05);
    }

    // Over thousands of generated counter bills the printed totals read as arithmetic: gross less
    // the discounts is the amount after discount, which is the taxable value plus the tax (and the
    // sum of the GST rows); that plus the round-off less the loyalty deduction is the grand total;
    // "You saved" is the MRP above the gross plus the printed deductions.
    void printedTotalsAddUp_data() {
        // Fixed seeds make the generated bills the same on every run, so a failing bill number can
        // be reproduced. One row covers intra-state bills and one covers inter-state bills.
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<bool>("inter");
        QTest::newRow("intra-state") << 20261215u << false;
        QTest::newRow("inter-state") << 20261216u << true;
    }
    // Each bill's summary lines are replayed as signed paise in the order they are printed, with
    // running tracking the amount so far. The totals and GST rows are then checked against that
    // replay.
    void printedTotalsAddUp() {
        QFETCH(quint32, seed);
        QFETCH(bool, inter);
        using velmo::sales::taxrule::toPaise;
        Session s;
        // The row's seed decides every generated bill, so a failure names a bill index that will
        // recur.
        QRandomGenerator rng(seed);
        // 1500 bills are generated per row, each of them built, printed and checked.
        for (int n = 0; n < 1500; ++n) {
            const velmo::test::GstBill bill = velmo::test::randomGstBill(
                rng, inter ? velmo::sales::TaxMode::Inter : velmo::sales::TaxMode::Intra);
            const PrintData d = velmo::sales::preparePrintData(s.service, velmo::test::printInputOf(bill));
            const QByteArray where = "bill " + QByteArray::number(n);
            // A value of −1 marks a line that has not been seen yet. This lets later checks tell
            // an absent MRP or after-discount line apart from a zero one.
            qint64 running = 0, after = -1, taxable = 0, tax = 0, grand = -1, mrp = -1, deductions = 0;
            for (const SummaryLine &line : d.summaryLines(true)) {
                // The printed amount is converted to paise and negated when the line shows a minus
                // sign. Working in whole paise avoids drift between double sums and printed text.
                const qint64 v = toPaise(line.amount) * (line.sign == QLatin1String("-") ? -1 : 1);
                // Amounts are printed unsigned. A deduction's direction is carried only by its
                // sign field.
                QVERIFY2(line.amount >= 0, where.constData());
                switch (line.kind) {
                // The MRP value is stored for the savings check and is not part of the running
                // total.
                case SummaryKind::MrpValue:
                    mrp = v;
                    break;
                case SummaryKind::Gross:
                    running = v;
                    break;
                // Every kind of discount, loyalty included, adds its (negative) value to the
                // running amount. Its magnitude builds up, as a positive number, in deductions.
                case SummaryKind::ProductDiscount:
                case SummaryKind::BillDiscount:
                case SummaryKind::Loyalty:
                    running += v;
                    deductions -= v;
                    break;
                case SummaryKind::AfterDiscount:
                    // The after-discount line has to equal gross minus every deduction printed
                    // before it.
                    QVERIFY2(v == running, where.constData());
                    after = v;
                    break;
                case SummaryKind::Taxable:
                    taxable = v;
                    break;
                case SummaryKind::Tax:
                    tax = v;
                    // Taxable plus tax must equal the after-discount amount. When no such line was
                    // printed, it must equal the running amount instead.
                    QVERIFY2(taxable + tax == (after >= 0 ? after : running), where.constData());
                    break;
                case SummaryKind::RoundOff:
                    running += v;
                    break;
                case SummaryKind::GrandTotal:
                    grand = v;
                    break;
                }
            }
            // After the round-off is added, the replayed amount must equal the printed grand
            // total, which must in turn equal the summary field.
            QVERIFY2(grand == running, where.constData());
            QVERIFY2(grand == toPaise(d.summary.grandTotal), where.constData());
            // Whole rupees, unless loyalty points took paise off.
            QVERIFY2(grand % 100 == 0 || bill.loyalty > 0, where.constData());
            // The round-off never moves the bill by more than half a rupee, meaning 50 paise in
            // either direction.
            QVERIFY2(std::abs(toPaise(d.summary.roundOff)) <= 50, where.constData());
            qint64 rowsTaxable = 0, rowsTax = 0;
            for (const GstSummaryRow &row : d.taxInfo.gstSummary) {
                rowsTaxable += toPaise(row.taxableAmount);
                rowsTax += toPaise(row.totalTax);
                // Each GST row must split evenly into CGST and SGST, and its three parts must add
                // up to the row's total tax.
                QVERIFY2(toPaise(row.cgstAmount) == toPaise(row.sgstAmount), where.constData());
                QVERIFY2(toPaise(row.cgstAmount) + toPaise(row.sgstAmount) + toPaise(row.igstAmount) ==
                             toPaise(row.totalTax),
                         where.constData());
                // An inter-state bill has no CGST, and an intra-state bill has no IGST.
                QVERIFY2(inter ? row.cgstAmount == 0 : row.igstAmount == 0, where.constData());
            }
            QVERIFY2(rowsTaxable == taxable && rowsTax == tax, where.constData());
            // The part saved below MRP is the MRP value minus gross, and only when an MRP line was
            // printed. Total savings must equal that plus the printed deductions.
            const qint64 belowMrp = mrp > 0 ? mrp - toPaise(d.summary.grossAmount) : 0;
            QVERIFY2(toPaise(d.summary.totalSavings) == belowMrp + deductions, where.constData());
        }
    }

    // Brand, bill and summary fields are taken from the company, counter, bill info, doctor and
    // summary inputs, using their defaults wherever a value is missing.
    void billAndBrandFields() {
        Session s;
        // The counter's print_logo is a relative path. The expected logo below joins it onto the
        // storage address prefix.
        s.auth.setCounter({{k("id"), 2}, {k("print_logo"), QStringLiteral("logos/counter.png")}});
        PrintInput input;
        // Both shop_name and name are present, and the brand uses shop_name. The licence and
        // registration numbers are read from the nested metadata object.
        input.company = {{k("name"), QStringLiteral("Velmo Branch")},
                         {k("shop_name"), QStringLiteral("Sri Murugan Medicals")},
                         {k("contact_number"), QStringLiteral("0431 270 1234")},
                         {k("tax_id"), QStringLiteral("33AABCS1234K1Z9")},
                         {k("tax_enabled"), QStringLiteral("1")},
                         {k("owner_name"), QStringLiteral("S. Arun Kumar")},
                         {k("metadata"), QJsonObject{{k("drug_license_number"), QStringLiteral("TN-15-20B")},
                                                     {k("pan_number"), QStringLiteral("AABCS1234K")}}}};
        input.billInfo = {{k("invoice_no"), QStringLiteral("INV-000417")},
                          {k("invoice_date"), QStringLiteral("2026-12-15")},
                          {k("payment_mode"), QStringLiteral("upi")},
                          {k("staff_name"), QStringLiteral("Kavitha")},
                          {k("customer_phone"), QStringLiteral("98400 55123")}};
        input.doctor = {{k("name"), QStringLiteral("R. Lakshmi")},
                        {k("reg_no"), QStringLiteral("TNMC 78812")}};
        input.summary.subtotal = 1250.4;
        input.summary.round_off = -0.4;
        input.summary.total_amount = 1250;
        input.summary.product_discount_total = 10;
        input.summary.discount = 5;
        input.items = {looseTabletLine()};
        input.settings = {{k("showFooter"), false}};
        const PrintData d = velmo::sales::preparePrintData(s.service, input);

        QCOMPARE(d.brandInfo.name, QStringLiteral("Sri Murugan Medicals"));
        QCOMPARE(d.brandInfo.phone, QStringLiteral("0431 270 1234"));
        QCOMPARE(d.brandInfo.gstin, QStringLiteral("33AABCS1234K1Z9"));
        QCOMPARE(d.brandInfo.dlNo, QStringLiteral("TN-15-20B"));
        QCOMPARE(d.brandInfo.regNo, QStringLiteral("AABCS1234K"));
        QCOMPARE(d.brandInfo.logo, QStringLiteral("https://files.example.in/storage/logos/counter.png"));
        // tax_enabled is the string "1" here, and it must still count as on.
        QVERIFY(d.taxInfo.enabled);

        const BillInfo &b = d.billInfo;
        QCOMPARE(b.billNo, QStringLiteral("INV-000417"));
        QCOMPARE(b.date, QStringLiteral("2026-12-15"));
        QCOMPARE(b.time, QStringLiteral("10:42")); // not given: the clock's
        // The payment mode is printed in upper case, so upi becomes UPI.
        QCOMPARE(b.paymentMode, QStringLiteral("UPI"));
        // No customer name is given, so the walk-in default is printed.
        QCOMPARE(b.customerName, QStringLiteral("Walk-in Customer"));
        QCOMPARE(b.customerPhone, QStringLiteral("98400 55123"));
        QCOMPARE(b.doctorName, QStringLiteral("R. Lakshmi"));
        QCOMPARE(b.doctorRegNo, QStringLiteral("TNMC 78812"));
        QCOMPARE(b.cashierName, QStringLiteral("Kavitha"));
        // The pharmacist printed is the company's owner_name.
        QCOMPARE(b.pharmacistName, QStringLiteral("S. Arun Kumar"));

        const PrintSummary &sum = d.summary;
        QCOMPARE(sum.totalItems, 1);
        // Total discount is product discount plus bill discount: 10 + 5 = 15.
        QCOMPARE(sum.totalDiscount, 15.0);
        QCOMPARE(sum.roundOff, -0.4);
        QCOMPARE(sum.grandTotal, 1250.0);
        QCOMPARE(sum.amountInWords, QStringLiteral("RUPEES ONE THOUSAND TWO HUNDRED FIFTY ONLY"));
        // The printed deductions (no line is priced below its MRP here).
        QCOMPARE(sum.grossAmount, 1265.4);
        // Gross is the subtotal plus the discounts taken off it: 1250.40 + 15 = 1265.40. Savings
        // equals those 15 because no line is below its MRP.
        QCOMPARE(sum.totalSavings, 15.0);

        QVERIFY(!d.settings.showFooter); // the caller's settings win
        // Settings the caller leaves out keep the default footer text and colour.
        QCOMPARE(d.settings.footerText, QStringLiteral("Thank you for your company!"));
        QCOMPARE(d.settings.primaryColor, QStringLiteral("#000000"));
    }

    // Each row offers a logo through one key of either the counter or the company, and gives the
    // address expected to be printed.
    void logoAddresses_data() {
        QTest::addColumn<QJsonObject>("counter");
        QTest::addColumn<QJsonObject>("company");
        QTest::addColumn<QString>("logo");
        const QString data = QStringLiteral("data:image/png;base64,iVBORw0KGgo=");
        // A bare file path is joined onto the storage address prefix.
        QTest::newRow("counter path joined")
            << QJsonObject{{k("print_logo"), QStringLiteral("a.png")}} << QJsonObject()
            << QStringLiteral("https://files.example.in/storage/a.png");
        // Full web addresses and data URLs are already complete, so they print as given.
        QTest::newRow("company web address as is")
            << QJsonObject() << QJsonObject{{k("print_logo"), QStringLiteral("https://cdn.example/l.png")}}
            << QStringLiteral("https://cdn.example/l.png");
        QTest::newRow("data URL as is") << QJsonObject{{k("print_logo"), data}} << QJsonObject() << data;
        QTest::newRow("logo_url path joined")
            << QJsonObject() << QJsonObject{{k("logo_url"), QStringLiteral("b.png")}}
            << QStringLiteral("https://files.example.in/storage/b.png");
        QTest::newRow("none") << QJsonObject() << QJsonObject() << QString();
    }
    void logoAddresses() {
        QFETCH(QJsonObject, counter);
        QFETCH(QJsonObject, company);
        QFETCH(QString, logo);
        Session s;
        QCOMPARE(s.service.prepareBrandInfo(company, counter).logo, logo);
        // No name is given in any row, so the brand name falls back to the default one.
        QCOMPARE(s.service.prepareBrandInfo(company, counter).name, QStringLiteral("Velmo Pharmacy"));
    }

    // The print configuration is resolved in three stages: defaults with nothing stored, then the
    // stored branch, then the counter's own settings. GST is the one setting the counter does not
    // decide.
    void printConfigFromCounterAndBranch() {
        Session s;
        // With nothing stored, the result is thermal, the first template, black, the default
        // footer, GST off and the header shown.
        PrintConfig none = s.service.getPrintConfig();
        QCOMPARE(none.format, PrintFormat::Thermal);
        QCOMPARE(none.variant, QStringLiteral("template_1"));
        QCOMPARE(none.primaryColor, QStringLiteral("#000000"));
        QCOMPARE(none.footerNote, QStringLiteral("Thank you for your company!"));
        QVERIFY(!none.gstEnabled);
        QVERIFY(none.showHeader);

        // No branch held: the stored active company, kept wrapped.
        s.storage.setItem(
            QStringLiteral("active_company"),
            QJsonObject{{k("branch"), QJsonObject{{k("id"), 4},
                                                  {k("default_print_format"), QStringLiteral("A5 Half")},
                                                  {k("tax_enabled"), 1},
                                                  {k("print_header"), false},
                                                  {k("logo"), QStringLiteral("shop.png")}}}});
        // The branch is unwrapped from the stored active_company. Its format name "A5 Half"
        // normalizes to A5, its numeric tax_enabled turns GST on, and its print_header false hides
        // the header.
        PrintConfig fromBranch = s.service.getPrintConfig();
        QCOMPARE(fromBranch.format, PrintFormat::A5);
        QVERIFY(fromBranch.gstEnabled);
        QVERIFY(!fromBranch.showHeader);
        // The branch logo is a relative path, so it gets the storage prefix too.
        QCOMPARE(fromBranch.logo, QStringLiteral("https://files.example.in/storage/shop.png"));

        // The counter's own choices win over the branch's.
        s.auth.setCounter({{k("default_print_format"), QStringLiteral("thermal-80")},
                           {k("print_template_variant"), QStringLiteral("template_3")},
                           {k("print_primary_color"), QStringLiteral("#0f766e")},
                           {k("footer_note"), QStringLiteral("Get well soon")},
                           {k("print_header"), QStringLiteral("1")}});
        // Each counter field overrides its branch counterpart, and the counter's "1" turns the
        // header back on.
        PrintConfig fromCounter = s.service.getPrintConfig();
        QCOMPARE(fromCounter.format, PrintFormat::Thermal);
        QCOMPARE(fromCounter.variant, QStringLiteral("template_3"));
        QCOMPARE(fromCounter.primaryColor, QStringLiteral("#0f766e"));
        QCOMPARE(fromCounter.footerNote, QStringLiteral("Get well soon"));
        QVERIFY(fromCounter.showHeader);
        QVERIFY(fromCounter.gstEnabled); // the GST mode is the business's

        // A branch held in the session replaces the stored one for the tax setting. Its "0" turns
        // GST off even though the counter said nothing about GST.
        s.auth.setBranch({{k("tax_enabled"), QStringLiteral("0")}});
        QVERIFY(!s.service.getPrintConfig().gstEnabled);
    }

    // The static default data is the blank bill, preview data uses a caller's company, and sample
    // data is a complete 10-line bill for a chosen format.
    void defaultAndSampleData() {
        Session s;
        const PrintData empty = PosPrintService::getDefaultPrintData();
        QVERIFY(empty.items.isEmpty());
        QCOMPARE(empty.billInfo.paymentMode, QStringLiteral("CASH"));
        QVERIFY(empty.taxInfo.enabled);
        QCOMPARE(empty.summary.grandTotal, 0.0);
        // By default the logo and footer are shown and bank details are hidden.
        QVERIFY(empty.settings.showLogo && empty.settings.showFooter && !empty.settings.showBankDetails);

        // The preview holds a single sample line under the given company's name and the fixed
        // sample bill number.
        const PrintData preview =
            velmo::sales::preparePreviewData(s.service, {{k("name"), QStringLiteral("My Shop")}});
        QCOMPARE(preview.items.size(), 1);
        QCOMPARE(preview.brandInfo.name, QStringLiteral("My Shop"));
        QCOMPARE(preview.billInfo.billNo, QStringLiteral("SAMPLE-123"));

        // The A4 sample has 10 lines, a fixed bill number and a fixed date, so printed layouts can
        // be compared.
        const PrintData sample = velmo::sales::getSamplePrintData(s.service, PrintFormat::A4);
        QCOMPARE(sample.items.size(), 10);
        QCOMPARE(sample.billInfo.billNo, QStringLiteral("INV/26-27/001"));
        QCOMPARE(sample.billInfo.date, QStringLiteral("2026-12-15"));
        // The sample's figures add up like a real bill.
        double amounts = 0;
        for (const PrintItem &item : sample.items) {
            QCOMPARE(item.hsnCode, QStringLiteral("3004"));
            QVERIFY(item.taxPercent == 5 || item.taxPercent == 12);
            amounts += item.amount;
        }
        // The grand total is the sum of the line amounts rounded to whole rupees, just as a real
        // bill is rounded off.
        QCOMPARE(sample.summary.grandTotal, std::round(amounts));
        // Every sample line carries either 5 % or 12 %, so the GST summary has one row for each
        // rate.
        QCOMPARE(sample.taxInfo.gstSummary.size(), 2);
    }

    // A saved sale from the server, merged with what is on the sales screen and the stored branch,
    // becomes a PrintInput. The same input then prints through the service.
    void savedSaleBecomesPrintInput() {
        Session s;
        // The company is read from the stored branch value's nested company object.
        s.storage.setItem(
            QStringLiteral("branch"),
            QJsonObject{{k("company"), QJsonObject{{k("name"), QStringLiteral("Stored Branch")}}}});
        const QJsonObject sale{
            {k("id"), 91},
            {k("invoice_no"), QStringLiteral("INV-000418")},
            {k("invoice_date"), QStringLiteral("2026-12-15 11:05:09")},
            {k("invoice_type"), QStringLiteral("gst")},
            {k("payment_mode"), QStringLiteral("card")},
            {k("customer_phone"), QStringLiteral("90000 11111")},
            {k("total_items"), 2},
            {k("subtotal"), QStringLiteral("212.00")},
            {k("discount"), 0},
            {k("igst"), QStringLiteral("22.00")},
            {k("round_off"), -0.4},
            {k("net_amount"), 190.0}, // after a loyalty deduction
            {k("items"), QJsonArray{QJsonObject{{k("id"), 501},
                                                {k("product_id"), 7},
                                                {k("stock_batch_id"), 70},
                                                {k("product_name"), QStringLiteral("Saved Name")},
                                                {k("quantity"), 2},
                                                {k("discount_amount"), 3}},
                                    QJsonObject{{k("id"), 502},
                                                {k("product_id"), 8},
                                                {k("batch_no"), QStringLiteral("B8")},
                                                {k("quantity"), 1},
                                                {k("discount_amount"), 1.5}}}}};
        SaleScreenState screen;
        screen.selectedCustomer = {{k("name"), QStringLiteral("Selected Customer")},
                                   {k("tax_id"), QStringLiteral("29ABCDE1234F1Z5")}};
        screen.headerDoctorName = QStringLiteral("Typed Doctor");
        screen.userName = QStringLiteral("Kavitha");
        QJsonObject screenLine{{k("id"), 70},
                               {k("product_id"), 7},
                               {k("stock_batch_id"), 70},
                               {k("product_name"), QStringLiteral("Screen Name")},
                               {k("unit_price"), 50}};
        screen.lines = {screenLine};

        // A fixed date and time are passed in for "now". Here the sale has its own date, so those
        // values are not expected on the bill.
        const PrintInput input =
            printInputFromSavedSale(sale, screen, &s.storage, QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
        QCOMPARE(input.company.value(k("name")).toString(), QStringLiteral("Stored Branch"));
        const QJsonObject &b = input.billInfo;
        QCOMPARE(b.value(k("billNo")).toString(), QStringLiteral("INV-000418"));
        // The saved invoice_date is split at the space into its date part and its time part, and
        // the time keeps its seconds.
        QCOMPARE(b.value(k("date")).toString(), QStringLiteral("2026-12-15"));
        QCOMPARE(b.value(k("time")).toString(), QStringLiteral("11:05:09"));
        QCOMPARE(b.value(k("paymentMode")).toString(), QStringLiteral("CARD"));
        // The customer name comes from the screen's selected customer, and the GSTIN from that
        // customer's tax_id. The phone is taken from the sale.
        QCOMPARE(b.value(k("customerName")).toString(), QStringLiteral("Selected Customer"));
        QCOMPARE(b.value(k("customerPhone")).toString(), QStringLiteral("90000 11111"));
        QCOMPARE(b.value(k("customerGSTIN")).toString(), QStringLiteral("29ABCDE1234F1Z5"));
        QCOMPARE(b.value(k("doctorName")).toString(), QStringLiteral("Typed Doctor"));
        QCOMPARE(b.value(k("cashierName")).toString(), QStringLiteral("Kavitha"));

        QCOMPARE(input.items.size(), 2);
        // Saved item 501 matches the screen line with the same product_id and stock_batch_id, so
        // it takes the screen's product name.
        QCOMPARE(input.items.at(0).value(k("product_name")).toString(), QStringLiteral("Screen Name"));
        QCOMPARE(input.items.at(0).value(k("id")).toInt(), 501); // the saved item's id is kept
        // Saved item 502 has no matching screen line and no product_name of its own, so its name
        // stays empty.
        QCOMPARE(input.items.at(1).value(k("product_name")).toString(), QString());

        const PaymentSummary &sum = input.summary;
        QCOMPARE(sum.total_items, 2);
        // Total quantity is 2 + 1 = 3, and the product discount is the sum of the items'
        // discount_amount: 3 + 1.5 = 4.5.
        QCOMPARE(sum.total_quantity, 3.0);
        QCOMPARE(sum.subtotal, 212.0);
        QCOMPARE(sum.product_discount_total, 4.5);
        // Only igst is present, so it becomes both the GST amount and the IGST amount. That also
        // makes the tax mode inter.
        QCOMPARE(sum.gst_amount, 22.0);
        QCOMPARE(sum.igst_amount, 22.0);
        // 190.00 − 22.00 − (−0.40) = 168.40.
        QCOMPARE(sum.taxable_amount, 168.4); // net − tax − round-off, the server sent none
        QCOMPARE(sum.total_amount, 190.0);
        QCOMPARE(input.invoiceType, QStringLiteral("gst"));
        QCOMPARE(input.taxMode, QStringLiteral("inter"));

        // The same sale printed through the service.
        const PrintData d = velmo::sales::preparePrintData(s.service, input);
        // The printed rate of 50 is the screen line's unit_price, carried over onto the merged
        // item.
        QCOMPARE(d.items.at(0).rate, 50.0);
        QCOMPARE(d.summary.grandTotal, 190.0);
        QCOMPARE(d.taxInfo.taxType, QStringLiteral("IGST"));
    }

    // A reprint from the sales area is a marked copy made by the bill's own cashier, with its
    // loyalty deduction printed; a deactivated bill's copy says so.
    void reprintIsAMarkedCopy_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("mark");
        QTest::newRow("completed") << QStringLiteral("completed") << QStringLiteral("DUPLICATE");
        QTest::newRow("deactivated") << QStringLiteral("cancelled") << QStringLiteral("CANCELLED");
    }
    // For both statuses the cashier is the sale's created_by_name, not the user who is reprinting.
    // The mark depends on the invoice status.
    void reprintIsAMarkedCopy() {
        QFETCH(QString, status);
        QFETCH(QString, mark);
        Session s;
        const QJsonObject sale{
            {k("invoice_no"), QStringLiteral("INV-000420")},
            {k("invoice_status"), status},
            {k("created_by_name"), QStringLiteral("Kavitha")},
            {k("subtotal"), 100},
            {k("round_off"), 0},
            {k("loyalty_discount"), 10},
            {k("net_amount"), 90},
            {k("items"), QJsonArray{QJsonObject{{k("product_name"), QStringLiteral("Dolo")},
                                                {k("quantity"), 2},
                                                {k("unit_price"), 50},
                                                {k("gst_percent"), 12},
                                                {k("subtotal"), 100}}}}};
        SaleScreenState screen;
        screen.userName = QStringLiteral("Admin Reprinting");
        screen.reprint = true;
        // No storage and a null time are passed. The sale has everything the print needs, so
        // neither is required here.
        const PrintInput input = printInputFromSavedSale(sale, screen, nullptr, QDateTime());
        QCOMPARE(input.billInfo.value(k("cashierName")).toString(), QStringLiteral("Kavitha"));
        QCOMPARE(input.copyMark, mark);
        const PrintData d = velmo::sales::preparePrintData(s.service, input);
        QCOMPARE(d.billInfo.copyMark, mark);
        QCOMPARE(d.items.at(0).rate, 50.0);
        // The loyalty discount of 10 is printed and takes the subtotal of 100 down to a grand
        // total of 90, with no round-off.
        QCOMPARE(d.summary.loyaltyDiscount, 10.0);
        QCOMPARE(d.summary.grandTotal, 90.0);
        QCOMPARE(d.summary.roundOff, 0.0);

        // The original print carries no mark.
        screen.reprint = false;
        // With reprint off, the same sale produces an input whose copy mark is empty.
        QVERIFY(printInputFromSavedSale(sale, screen, nullptr, QDateTime()).copyMark.isEmpty());
    }

    // Each row gives a code and the text printed for it: the state name followed by the two-digit
    // code in brackets.
    void placeOfSupply_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("printed");
        QTest::newRow("from a GSTIN")
            << QStringLiteral("29AAACB1234C1Z5") << QStringLiteral("Karnataka (29)");
        QTest::newRow("a state code") << QStringLiteral("33") << QStringLiteral("Tamil Nadu (33)");
        // A one-digit code is padded to two digits inside the brackets.
        QTest::newRow("one digit") << QStringLiteral("7") << QStringLiteral("Delhi (07)");
        // A code with no known state prints as it is. Empty input prints nothing.
        QTest::newRow("unknown code") << QStringLiteral("99") << QStringLiteral("99");
        QTest::newRow("nothing") << QString() << QString();
    }
    void placeOfSupply() {
        QFETCH(QString, code);
        QFETCH(QString, printed);
        QCOMPARE(velmo::printing::placeOfSupply(code), printed);
    }

    // The place of supply is printed for a registered buyer and for an inter-state bill.
    void placeOfSupplyOnTheBill() {
        // The business-to-business inter-state bill prints the buyer's GSTIN and the place of
        // supply derived from it.
        Session s;
        const PrintData b2b =
            velmo::sales::preparePrintData(s.service, velmo::test::printInputOf(velmo::test::b2bInterBill()));
        QCOMPARE(b2b.billInfo.customerGSTIN, QStringLiteral("29AAACB1234C1Z5"));
        QCOMPARE(b2b.billInfo.placeOfSupply, QStringLiteral("Karnataka (29)"));
        const PrintData b2c =
            velmo::sales::preparePrintData(s.service, velmo::test::printInputOf(velmo::test::b2cIntraBill()));
        // An intra-state bill to an unregistered buyer leaves the place of supply blank.
        QVERIFY(b2c.billInfo.placeOfSupply.isEmpty());
    }

    // An empty saved sale, with no storage and no screen lines, still produces a usable input from
    // the defaults and the screen's business details.
    void savedSaleWithoutScreenFallsBack() {
        const QJsonObject sale{{k("items"), QJsonArray{}}, {k("net_amount"), 0}};
        SaleScreenState screen;
        // The company name is taken from the branch inside the screen's businessDetails.
        screen.businessDetails = {{k("branch"), QJsonObject{{k("name"), QStringLiteral("Bulk Business")}}}};
        const PrintInput input =
            printInputFromSavedSale(sale, screen, nullptr, QDateTime(QDate(2026, 1, 2), QTime(8, 5)));
        QCOMPARE(input.company.value(k("name")).toString(), QStringLiteral("Bulk Business"));
        // With no invoice number, the bill number prints as a dash.
        QCOMPARE(input.billInfo.value(k("billNo")).toString(), QStringLiteral("—"));
        QCOMPARE(input.billInfo.value(k("date")).toString(), QStringLiteral("2026-01-02"));
        // Date and time come from the "now" that was passed in. The time is hours and minutes
        // only, unlike a saved time, which keeps its seconds.
        QCOMPARE(input.billInfo.value(k("time")).toString(), QStringLiteral("08:05"));
        // The customer, payment mode and cashier all default, since neither the sale nor the
        // screen gives them.
        QCOMPARE(input.billInfo.value(k("customerName")).toString(), QStringLiteral("CASH"));
        QCOMPARE(input.billInfo.value(k("paymentMode")).toString(), QStringLiteral("CASH"));
        QCOMPARE(input.billInfo.value(k("cashierName")).toString(), QStringLiteral("Admin"));
        // With no IGST in the sale, the tax mode is intra.
        QCOMPARE(input.taxMode, QStringLiteral("intra"));
    }

    // The schedule register's print data is kept as JSON in a SessionStore under a fixed key.
    // Reading back text that does not parse gives a warning and an empty optional instead of data.
    void scheduleRegisterStore() {
        SessionStore store;
        ScheduleRegisterPrintStore schedule(&store);
        // Before anything is set, the getter returns an empty optional.
        QVERIFY(!schedule.getScheduleData());
        const QJsonObject data{
            {k("entries"), QJsonArray{QJsonObject{{k("bill_no"), QStringLiteral("INV-1")}}}},
            {k("filters"), QJsonObject{{k("schedule"), QStringLiteral("ALL")}}}};
        schedule.setScheduleData(data);
        // What is set reads back as an equal JSON object.
        QCOMPARE(schedule.getScheduleData().value_or(QJsonObject()), data);
        // The data is stored under the velmo_schedule_print_data key, which the next steps
        // overwrite and clear directly.
        QVERIFY(store.getItem(QStringLiteral("velmo_schedule_print_data")).has_value());

        // Text that is not valid JSON is written straight into the store, bypassing the setter.
        store.setItem(QStringLiteral("velmo_schedule_print_data"), QStringLiteral("{not json"));
        // ignoreMessage has to be set up before the call. It hides the expected warning and also
        // fails the test if no warning matching "not readable" appears.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not readable")));
        QVERIFY(!schedule.getScheduleData());

        // clearData removes the key from the store rather than writing an empty value.
        schedule.clearData();
        QVERIFY(!store.getItem(QStringLiteral("velmo_schedule_print_data")));
    }
};

// The runner starts a core application with no GUI and runs every private slot of the test class.
QTEST_GUILESS_MAIN(TestPrintModel)
#include "tst_printmodel.moc"
