#pragma once

// The module reads its records with the shared lenient readers.
#include "core/wirejson.h"

namespace velmo::sales {
namespace wire = core::wire;
} // namespace velmo::sales
