// Reports: figures worked out from the stored bills, returns and stock; no tables of their own.
#include "areas.h"
#include "backend.h"

namespace velmo::demo {

Area reportsArea() {
    return Area{QStringLiteral("reports"), {}, registerReportRoutes, nullptr};
}

} // namespace velmo::demo
