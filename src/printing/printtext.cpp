#include "printing/printtext.h"

#include "core/money.h"
#include "sales/numbertext.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace velmo::printing {

namespace {

const char *const kOnes[] = {"",         "ONE",     "TWO",     "THREE",     "FOUR",     "FIVE",    "SIX",
                             "SEVEN",    "EIGHT",   "NINE",    "TEN",       "ELEVEN",   "TWELVE",  "THIRTEEN",
                             "FOURTEEN", "FIFTEEN", "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN"};
const char *const kTens[] = {"",      "",      "TWENTY",  "THIRTY", "FORTY",
                             "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINETY"};

// 0 … 99; empty for 0.
QString belowHundred(unsigned n) {
    if (n < 20)
        return QString::fromLatin1(kOnes[n]);
    QString words = QString::fromLatin1(kTens[n / 10]);
    if (n % 10)
        words += QLatin1Char(' ') + QString::fromLatin1(kOnes[n % 10]);
    return words;
}

// 0 … 999; empty for 0.
QString belowThousand(unsigned n) {
    QStringList parts;
    if (n >= 100)
        parts << QString::fromLatin1(kOnes[n / 100]) + QStringLiteral(" HUNDRED");
    if (n % 100)
        parts << belowHundred(n % 100);
    return parts.join(QLatin1Char(' '));
}

} // namespace

QString indianNumberWords(quint64 number) {
    if (number == 0)
        return QStringLiteral("ZERO");
    QStringList parts;
    // Groups above a crore are themselves counted in the Indian system ("ONE HUNDRED CRORE").
    const quint64 crores = number / 10000000;
    if (crores)
        parts << indianNumberWords(crores) + QStringLiteral(" CRORE");
    number %= 10000000;
    const unsigned lakhs = unsigned(number / 100000);
    if (lakhs)
        parts << belowHundred(lakhs) + QStringLiteral(" LAKH");
    number %= 100000;
    const unsigned thousands = unsigned(number / 1000);
    if (thousands)
        parts << belowHundred(thousands) + QStringLiteral(" THOUSAND");
    number %= 1000;
    if (number)
        parts << belowThousand(unsigned(number));
    return parts.join(QLatin1Char(' '));
}

QString amountToWords(double amount) {
    const double rounded = core::r2(amount);
    if (rounded == 0.0)
        return QStringLiteral("Zero Rupees Only");
    const auto paiseTotal = static_cast<quint64>(std::llround(std::fabs(rounded) * 100.0));
    const quint64 rupees = paiseTotal / 100;
    const unsigned paise = unsigned(paiseTotal % 100);

    QString words = rounded < 0 ? QStringLiteral("MINUS RUPEES ") : QStringLiteral("RUPEES ");
    if (rupees > 0) {
        words += indianNumberWords(rupees);
        if (paise > 0)
            words += QStringLiteral(" AND ") + belowHundred(paise) + QStringLiteral(" PAISE");
    } else {
        words += belowHundred(paise) + QStringLiteral(" PAISE");
    }
    return words + QStringLiteral(" ONLY");
}

QString shortenMfg(const QString &manufacturer) {
    if (manufacturer.isEmpty())
        return {};
    using Re = QRegularExpression;
    static const Re pvtLtd(QStringLiteral("\\bpvt\\.?\\s+ltd\\b\\.?"), Re::CaseInsensitiveOption);
    static const Re privateLimited(QStringLiteral("\\bprivate\\s+limited\\b"), Re::CaseInsensitiveOption);
    static const Re ltd(QStringLiteral("\\bltd\\b\\.?"), Re::CaseInsensitiveOption);
    static const Re laboratory(QStringLiteral("laboratory"), Re::CaseInsensitiveOption);
    static const Re laboratories(QStringLiteral("laboratories"), Re::CaseInsensitiveOption);
    static const Re pharmaceuticals(QStringLiteral("pharmaceuticals"), Re::CaseInsensitiveOption);
    static const Re pharmaceutical(QStringLiteral("pharmaceutical"), Re::CaseInsensitiveOption);

    QString s = manufacturer;
    s.remove(pvtLtd);
    s.remove(privateLimited);
    s.remove(ltd);
    s.replace(laboratory, QStringLiteral("Lab"));
    s.replace(laboratories, QStringLiteral("Labs"));
    s.replace(pharmaceuticals, QStringLiteral("Pharma"));
    s.replace(pharmaceutical, QStringLiteral("Pharma"));
    return s.simplified();
}

QString formatMoney(double amount) {
    const double value = core::r2(amount);
    const auto paiseTotal = static_cast<quint64>(std::llround(std::fabs(value) * 100.0));
    const QString whole = QString::number(paiseTotal / 100);
    const QString paise = QStringLiteral("%1").arg(paiseTotal % 100, 2, 10, QLatin1Char('0'));

    // Indian grouping: the last three digits, then groups of two (12,34,567).
    QString grouped;
    const int n = int(whole.size());
    if (n <= 3) {
        grouped = whole;
    } else {
        grouped = whole.right(3);
        int end = n - 3;
        while (end > 0) {
            const int start = std::max(0, end - 2);
            grouped.prepend(whole.mid(start, end - start) + QLatin1Char(','));
            end = start;
        }
    }
    return (value < 0 ? QStringLiteral("-") : QString()) + grouped + QLatin1Char('.') + paise;
}

QString formatQuantity(double quantity) {
    return sales::plainNumber(quantity);
}

QString formatExpiry(const QString &expiry) {
    const QString text = expiry.trimmed();
    static const QRegularExpression isoDate(QStringLiteral("^(\\d{4})-(\\d{2})(?:-\\d{2})?"));
    const auto match = isoDate.match(text);
    if (match.hasMatch()) {
        const int month = match.captured(2).toInt();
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
    if (text.size() < 2 || !text.at(0).isDigit() || !text.at(1).isDigit())
        return text.size() == 1 && text.at(0).isDigit() ? placeOfSupply(QLatin1Char('0') + text) : QString();
    const QString code = text.left(2);
    const int number = code.toInt();
    for (const GstState &state : kGstStates) {
        if (state.code == number)
            return QString::fromLatin1(state.name) + QStringLiteral(" (") + code + QLatin1Char(')');
    }
    return code;
}

} // namespace velmo::printing
