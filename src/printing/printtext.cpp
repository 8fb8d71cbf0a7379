/*
 * Turns raw bill fields into the short text invoices print. Manufacturer names are cut down by a
 * chain of case-insensitive regular expressions. Quantities are formatted by core::plainNumber.
 * ISO-style expiry dates become MM/YY. A state code or GSTIN prefix is looked up in a fixed table
 * of GST states to name the place of supply.
 */
#include "printing/printtext.h"

#include "core/money.h"
#include "core/moneytext.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace velmo::printing {

QString shortenMfg(const QString &manufacturer) {
    if (manufacturer.isEmpty())
        return {};
    using Re = QRegularExpression;
    // The patterns are function-local statics, so each is compiled once. The combined "Pvt Ltd"
    // pattern runs before the bare "Ltd" one; otherwise "Pvt. Ltd." would leave a stray "Pvt.".
    static const Re pvtLtd(QStringLiteral("\\bpvt\\.?\\s+ltd\\b\\.?"), Re::CaseInsensitiveOption);
    static const Re privateLimited(QStringLiteral("\\bprivate\\s+limited\\b"), Re::CaseInsensitiveOption);
    static const Re ltd(QStringLiteral("\\bltd\\b\\.?"), Re::CaseInsensitiveOption);
    static const Re laboratory(QStringLiteral("laboratory"), Re::CaseInsensitiveOption);
    static const Re laboratories(QStringLiteral("laboratories"), Re::CaseInsensitiveOption);
    static const Re pharmaceuticals(QStringLiteral("pharmaceuticals"), Re::CaseInsensitiveOption);
    // "pharmaceutical" is a prefix of "pharmaceuticals", which is why the plural is replaced
    // first. In the other order "Pharmaceuticals" would become "Pharmas".
    static const Re pharmaceutical(QStringLiteral("pharmaceutical"), Re::CaseInsensitiveOption);

    QString s = manufacturer;
    s.remove(pvtLtd);
    s.remove(privateLimited);
    s.remove(ltd);
    s.replace(laboratory, QStringLiteral("Lab"));
    s.replace(laboratories, QStringLiteral("Labs"));
    s.replace(pharmaceuticals, QStringLiteral("Pharma"));
    s.replace(pharmaceutical, QStringLiteral("Pharma"));
    // simplified() collapses the gaps the removals leave. For example, "Acme Laboratories Pvt.
    // Ltd." becomes "Acme Labs " and then "Acme Labs".
    return s.simplified();
}

QString formatQuantity(double quantity) {
    return core::plainNumber(quantity);
}

QString formatExpiry(const QString &expiry) {
    const QString text = expiry.trimmed();
    // Anchored only at the start and never checking the day, so "2027-03-31" and "2027-03" both
    // match and use only year and month.
    static const QRegularExpression isoDate(QStringLiteral("^(\\d{4})-(\\d{2})(?:-\\d{2})?"));
    const auto match = isoDate.match(text);
    if (match.hasMatch()) {
        const int month = match.captured(2).toInt();
        // An impossible month such as "2027-13" falls through, and the trimmed text is returned
        // unchanged.
        if (month >= 1 && month <= 12)
            return match.captured(2) + QLatin1Char('/') + match.captured(1).right(2);
    }
    return text;
}

namespace {

// The GST state codes (the first two digits of every GSTIN).
struct GstState {
    int code;
    const char *name;
};
// Looked up linearly by number. A code absent from the table, such as 25, ends up printed as the
// bare code.
constexpr GstState kGstStates[] = {
    {1, "Jammu and Kashmir"},
    {2, "Himachal Pradesh"},
    {3, "Punjab"},
    {4, "Chandigarh"},
    {5, "Uttarakhand"},
    {6, "Haryana"},
    {7, "Delhi"},
    {8, "Rajasthan"},
    {9, "Uttar Pradesh"},
    {10, "Bihar"},
    {11, "Sikkim"},
    {12, "Arunachal Pradesh"},
    {13, "Nagaland"},
    {14, "Manipur"},
    {15, "Mizoram"},
    {16, "Tripura"},
    {17, "Meghalaya"},
    {18, "Assam"},
    {19, "West Bengal"},
    {20, "Jharkhand"},
    {21, "Odisha"},
    {22, "Chhattisgarh"},
    {23, "Madhya Pradesh"},
    {24, "Gujarat"},
    {26, "Dadra and Nagar Haveli and Daman and Diu"},
    {27, "Maharashtra"},
    {29, "Karnataka"},
    {30, "Goa"},
    {31, "Lakshadweep"},
    {32, "Kerala"},
    {33, "Tamil Nadu"},
    {34, "Puducherry"},
    {35, "Andaman and Nicobar Islands"},
    {36, "Telangana"},
    {37, "Andhra Pradesh"},
    {38, "Ladakh"},
    {97, "Other Territory"},
};

} // namespace

QString placeOfSupply(const QString &stateCodeOrGstin) {
    const QString text = stateCodeOrGstin.trimmed();
    // A lone digit is padded with a leading zero and retried, so "7" is read like "07". Any other
    // text under two characters, or not starting with two digits, gives empty text.
    if (text.size() < 2 || !text.at(0).isDigit() || !text.at(1).isDigit())
        return text.size() == 1 && text.at(0).isDigit() ? placeOfSupply(QLatin1Char('0') + text) : QString();
    // Only the first two characters are used, which is what lets a full GSTIN stand in for a state
    // code.
    const QString code = text.left(2);
    // toInt drops the leading zero so "07" matches code 7. The printed code keeps the original two
    // digits: "Delhi (07)".
    const int number = code.toInt();
    for (const GstState &state : kGstStates) {
        if (state.code == number)
            return QString::fromLatin1(state.name) + QStringLiteral(" (") + code + QLatin1Char(')');
    }
    return code;
}

} // namespace velmo::printing
