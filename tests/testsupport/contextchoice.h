#pragma once

#include "core/session/companycounterselector.h"

namespace velmo::test {

// Makes `selector` take the first company, branch and counter as soon as each list is in, and
// confirm: the working context a person picks on a fresh till when the choice is not under test.
inline void chooseFirstContext(core::CompanyCounterSelector *selector) {
    selector->chooseFirstWhenLoaded();
}

} // namespace velmo::test
