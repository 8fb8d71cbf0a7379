#pragma once

// The module reads its records with the shared lenient readers.
#include "core/wirejson.h"

namespace velmo::inventory {
namespace wire = core::wire;
} // namespace velmo::inventory
