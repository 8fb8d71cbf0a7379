/*
 * Serialises each print structure to a JSON object with camelCase keys. Items, GST rows and the
 * parts of PrintData are nested into one object. It also holds the two pieces of logic the print
 * data carries: merging partial setting overrides into PrintSettings, and choosing which summary
 * lines an invoice shows. summaryLines keeps a fixed order, adds optional lines only when their
 * amount calls for them, and shows the round-off as a positive amount with its sign kept apart.
 */
#include "printing/printdata.h"

#include <QJsonArray>

namespace velmo::printing {

namespace {
QLatin1String k(const char *key) {
    return QLatin1String(key);
}
} // namespace

QJsonObject BrandInfo::toJson() const {
    return {{k("name"), name},   {k("address"), address}, {k("phone"), phone},
            {k("email"), email}, {k("website"), website}, {k("jurisdiction"), jurisdiction},
            {k("logo"), logo},   {k("gstin"), gstin},     {k("fssai"), fssai},
            {k("dlNo"), dlNo},   {k("regNo"), regNo}};
}

QJsonObject BillInfo::toJson() const {
    // Keys are written exactly as here, including the capitalised customerGSTIN, so anything
    // reading this JSON must use the same spelling.
    return {{k("billNo"), billNo},
            {k("date"), date},
            {k("time"), time},
            {k("paymentMode"), paymentMode},
            {k("customerName"), customerName},
            {k("customerPhone"), customerPhone},
            {k("customerAddress"), customerAddress},
            {k("customerGSTIN"), customerGSTIN},
            {k("stateCode"), stateCode},
            {k("doctorName"), doctorName},
            {k("doctorSpecialization"), doctorSpecialization},
            {k("doctorRegNo"), doctorRegNo},
            {k("cashierName"), cashierName},
            {k("pharmacistName"), pharmacistName},
            {k("placeOfSupply"), placeOfSupply},
            {k("copyMark"), copyMark}};
}

QJsonObject PrintItem::toJson() const {
    return {{k("name"), name},
            {k("brandName"), brandName},
            {k("mfg"), mfg},
            {k("unit"), unit},
            {k("qty"), qty},
            {k("rate"), rate},
            {k("mrp"), mrp},
            {k("savings"), savings},
            {k("amount"), amount},
            {k("discount"), discount},
            {k("discountAmount"), discountAmount},
            {k("taxPercent"), taxPercent},
            {k("taxRate"), taxRate},
            {k("taxableAmount"), taxableAmount},
            {k("taxAmount"), taxAmount},
            {k("cgstAmount"), cgstAmount},
            {k("sgstAmount"), sgstAmount},
            {k("igstAmount"), igstAmount},
            {k("hsnCode"), hsnCode},
            {k("batchNo"), batchNo},
            {k("expiryDate"), expiryDate},
            {k("pack"), pack}};
}

QJsonObject PrintSummary::toJson() const {
    return {{k("totalItems"), totalItems},
            {k("totalQty"), totalQty},
            {k("grossAmount"), grossAmount},
            {k("mrpValue"), mrpValue},
            {k("subtotal"), subtotal},
            {k("productDiscount"), productDiscount},
            {k("billDiscount"), billDiscount},
            {k("totalDiscount"), totalDiscount},
            {k("totalSavings"), totalSavings},
            {k("taxableAmount"), taxableAmount},
            {k("totalTax"), totalTax},
            {k("roundOff"), roundOff},
            {k("loyaltyDiscount"), loyaltyDiscount},
            {k("grandTotal"), grandTotal},
            {k("amountInWords"), amountInWords}};
}

QJsonObject GstSummaryRow::toJson() const {
    return {{k("rate"), rate},
            {k("taxableAmount"), taxableAmount},
            {k("totalTax"), totalTax},
            {k("cgstAmount"), cgstAmount},
            {k("sgstAmount"), sgstAmount},
            {k("igstAmount"), igstAmount}};
}

QJsonObject TaxInfo::toJson() const {
    // GST rows keep the order of gstSummary in the array.
    QJsonArray rows;
    for (const GstSummaryRow &row : gstSummary)
        rows.append(row.toJson());
    return {{k("enabled"), enabled},
            {k("taxType"), taxType},
            {k("totalTax"), totalTax},
            {k("taxableAmount"), taxableAmount},
            {k("gstSummary"), rows}};
}

// A field is replaced only by a value of the matching JSON type. A missing key, null, or the
// string "true" given for a flag leaves the current value, so overrides may name just the settings
// they change.
void PrintSettings::apply(const QJsonObject &overrides) {
    const auto flag = [&overrides](const char *key, bool &field) {
        const QJsonValue v = overrides.value(QLatin1String(key));
        if (v.isBool())
            field = v.toBool();
    };
    const auto text = [&overrides](const char *key, QString &field) {
        const QJsonValue v = overrides.value(QLatin1String(key));
        if (v.isString())
            field = v.toString();
    };
    flag("showLogo", showLogo);
    flag("showBarcodeQR", showBarcodeQR);
    flag("showFooter", showFooter);
    text("footerText", footerText);
    flag("showTermsConditions", showTermsConditions);
    flag("showBankDetails", showBankDetails);
    text("primaryColor", primaryColor);
}

QJsonObject PrintSettings::toJson() const {
    return {{k("showLogo"), showLogo},
            {k("showBarcodeQR"), showBarcodeQR},
            {k("showFooter"), showFooter},
            {k("footerText"), footerText},
            {k("showTermsConditions"), showTermsConditions},
            {k("showBankDetails"), showBankDetails},
            {k("primaryColor"), primaryColor}};
}

QList<SummaryLine> PrintData::summaryLines(bool withTax) const {
    const PrintSummary &s = summary;
    QList<SummaryLine> lines;
    // The MRP line appears only when it is above gross: MRP 120 against gross 100 shows it, while
    // equal values hide it.
    if (s.mrpValue > s.grossAmount)
        lines.append({SummaryKind::MrpValue, s.mrpValue, QString()});
    lines.append({SummaryKind::Gross, s.grossAmount, QString()});
    if (s.productDiscount > 0)
        lines.append({SummaryKind::ProductDiscount, s.productDiscount, QStringLiteral("-")});
    if (s.billDiscount > 0)
        lines.append({SummaryKind::BillDiscount, s.billDiscount, QStringLiteral("-")});
    // The after-discount subtotal is shown only when at least one discount line was shown above
    // it.
    if (s.productDiscount > 0 || s.billDiscount > 0)
        lines.append({SummaryKind::AfterDiscount, s.subtotal, QString()});
    // With tax, both lines are added even when their amounts are zero.
    if (withTax) {
        lines.append({SummaryKind::Taxable, s.taxableAmount, QString()});
        lines.append({SummaryKind::Tax, s.totalTax, QStringLiteral("+")});
    }
    // A round-off of -0.40 becomes the amount 0.40 with the sign "-". Only an exact zero hides the
    // line.
    if (s.roundOff != 0.0)
        lines.append({SummaryKind::RoundOff, s.roundOff < 0 ? -s.roundOff : s.roundOff,
                      s.roundOff < 0 ? QStringLiteral("-") : QStringLiteral("+")});
    if (s.loyaltyDiscount > 0)
        lines.append({SummaryKind::Loyalty, s.loyaltyDiscount, QStringLiteral("-")});
    // Gross and Grand Total are the only lines always present, and Grand Total is always last.
    lines.append({SummaryKind::GrandTotal, s.grandTotal, QString()});
    return lines;
}

QJsonObject PrintData::toJson() const {
    // Items keep their list order in the array. Every part is nested through its own toJson.
    QJsonArray list;
    for (const PrintItem &item : items)
        list.append(item.toJson());
    return {{k("brandInfo"), brandInfo.toJson()},
            {k("billInfo"), billInfo.toJson()},
            {k("items"), list},
            {k("summary"), summary.toJson()},
            {k("taxInfo"), taxInfo.toJson()},
            {k("settings"), settings.toJson()}};
}

} // namespace velmo::printing
