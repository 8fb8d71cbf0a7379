#pragma once

// The module shows numbers and money with the shared texts.
#include "core/moneytext.h"

namespace velmo::sales {
using core::plainNumber;
using core::rupees;
using core::twoDecimals;
} // namespace velmo::sales
