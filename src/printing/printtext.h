#pragma once

#include "core/moneytext.h"

#include <QString>

namespace velmo::printing {

// Money on an invoice reads as everywhere else: two decimals in Indian grouping, and in words.
using core::amountToWords;
using core::formatMoney;
using core::indianNumberWords;

// A manufacturer's name as it fits a bill line: the company-form suffixes dropped (Pvt Ltd, Private
// Limited, Ltd) and the long trade words shortened (Laboratories → Labs, Pharmaceuticals → Pharma).
QString shortenMfg(const QString &manufacturer);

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
