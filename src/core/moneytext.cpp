/*
 * Turns money into its two printed forms: figures with Indian digit grouping, and capitalised
 * words in the lakh and crore system. Both forms first pass the amount through r2 and then work on
 * a whole count of paise, so the figures and the words agree. The words are built from two word
 * tables by belowHundred and belowThousand, which indianNumberWords calls once per group.
 */
#include "core/moneytext.h"

#include <QStringList>

#include <algorithm>

namespace velmo::core {

namespace {

const char *const kOnes[] = {"",         "ONE",     "TWO",     "THREE",     "FOUR",     "FIVE",    "SIX",
                             "SEVEN",    "EIGHT",   "NINE",    "TEN",       "ELEVEN",   "TWELVE",  "THIRTEEN",
                             "FOURTEEN", "FIFTEEN", "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN"};
const char *const kTens[] = {"",      "",      "TWENTY",  "THIRTY", "FORTY",
                             "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINETY"};

// 0 … 99; empty for 0.
QString belowHundred(unsigned n) {
    // Below twenty the word comes straight from kOnes, whose entry 0 is empty, so 0 yields an
    // empty string.
    if (n < 20)
        return QString::fromLatin1(kOnes[n]);
    QString words = QString::fromLatin1(kTens[n / 10]);
    // A zero unit adds nothing: 40 gives FORTY, while 47 gives FORTY SEVEN.
    if (n % 10)
        words += QLatin1Char(' ') + QString::fromLatin1(kOnes[n % 10]);
    return words;
}

// 0 … 999; empty for 0.
QString belowThousand(unsigned n) {
    QStringList parts;
    // For n below 1000, n / 100 is 1 to 9 and indexes kOnes directly, so 305 gives THREE HUNDRED
    // FIVE.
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
    // After the modulo the rest is below 10000000, so lakhs and thousands are each at most 99 and
    // belowHundred covers them; 1234567 splits into TWELVE LAKH, THIRTY FOUR THOUSAND and FIVE
    // HUNDRED SIXTY SEVEN.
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
    // Amounts that round to zero, such as 0.004, get this mixed-case text instead of the capitals
    // below.
    if (rounded == 0.0)
        return QStringLiteral("Zero Rupees Only");
    // The sign is dropped here and put back by the MINUS prefix. For 0.5 the count is 50 paise, so
    // rupees is 0 and the else branch writes FIFTY PAISE.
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
        // Traced for 1234567: grouped starts as 567, then end 4 takes 34 and end 2 takes 12,
        // giving 12,34,567.
        while (end > 0) {
            const int start = std::max(0, end - 2);
            grouped.prepend(whole.mid(start, end - start) + QLatin1Char(','));
            end = start;
        }
    }
    // r2 never returns -0.0, so an amount that rounds to zero gets no minus sign.
    return (value < 0 ? QStringLiteral("-") : QString()) + grouped + QLatin1Char('.') + paise;
}

} // namespace velmo::core
