#pragma once

#include "core/session/companycounterselector.h"

#include <QObject>

namespace velmo::test {

// Makes `selector` take the first company, branch and counter as soon as each list is in, and
// confirm: the working context a person picks on a fresh till when the choice is not under test.
inline void chooseFirstContext(core::CompanyCounterSelector *selector) {
    QObject::connect(selector, &core::CompanyCounterSelector::changed, selector, [selector] {
        if (selector->isLoading())
            return;
        if (selector->company().isEmpty() && !selector->companies().isEmpty())
            selector->chooseCompany(0);
        else if (selector->branch().isEmpty() && !selector->branches().isEmpty())
            selector->chooseBranch(0);
        else if (selector->counter().isEmpty() && !selector->counters().isEmpty())
            selector->chooseCounter(0);
        else if (selector->canConfirm())
            selector->confirm();
    });
}

} // namespace velmo::test
