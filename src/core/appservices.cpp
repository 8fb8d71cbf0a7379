/*
 * Holds one process-wide AppServices as a function-local static, created on the first call.
 */
#include "core/appservices.h"

namespace velmo::core {

AppServices &AppServices::get() {
    static AppServices services;
    return services;
}

} // namespace velmo::core
