#include "customers/views/customersmodule.h"

#include "core/appservices.h"
#include "core/widgets/views/resourcescreens.h"
#include "customers/doctorfields.h"
#include "customers/doctorservice.h"
#include "reporting/views/reportlauncher.h"

namespace velmo::customers {

void registerCustomersModule(core::Router &router) {
    widgets::registerResourceScreens(
        router, doctorDefinition(),
        [] { return new DoctorService(core::services().api, core::services().auth); },
        {&reporting::launchReport});
}

} // namespace velmo::customers
