#pragma once

#include <QString>

namespace velmo::printing {

// "Zero Rupees Only" for exactly 0; any other amount in words in the Indian system (lakh, crore),
// in capitals, with the paise when there are any: 1234567.89 gives "RUPEES TWELVE LAKH THIRTY FOUR
// THOUSAND FIVE HUNDRED SIXTY SEVEN AND EIGHTY NINE PAISE ONLY". The amount is taken to the paisa
// first (halves away from zero), so the words match the printed figure.
QString amountToWords(double amount);

// The whole-number part of amountToWords: 100000 gives "ONE LAKH". Exposed for the tests of the
// lakh and crore groups.
QString indianNumberWords(quint64 number);

// A manufacturer's name as it fits a bill line: the company-form suffixes dropped (Pvt Ltd, Private
// Limited, Ltd) and the long trade words shortened (Laboratories → Labs, Pharmaceuticals → Pharma).
QString shortenMfg(const QString &manufacturer);

// Money with two decimals and Indian digit grouping: 1234567.891 gives "12,34,567.89".
QString formatMoney(double amount);

// A quantity as a person reads it: 2 gives "2", 2.5 gives "2.5".
QString formatQuantity(double quantity);

// An expiry date as bills show it, "MM/YY" ("2027-03-31" and "2027-03" give "03/27"); text that is
// not a date is returned as it is.
QString formatExpiry(const QString &expiry);

// The place of supply as a GST invoice states it, "Tamil Nadu (33)", from a two-digit state code
// or a GSTIN (whose first two digits are the code). Unknown codes print as the code alone; no
// code gives empty text.
QString placeOfSupply(const QString &stateCodeOrGstin);

} // namespace velmo::printing
