#include "areas.h"

namespace velmo::demo {

const QList<Area> &areas() {
    // The organisation comes first: every other row belongs to one of its companies.
    static const QList<Area> list{contextArea(),   authArea(),      catalogueArea(), stockArea(),
                                  peopleArea(),    posArea(),       salesDocsArea(), reportsArea(),
                                  customersArea(), purchasesArea(), complianceArea()};
    return list;
}

} // namespace velmo::demo
