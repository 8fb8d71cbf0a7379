#!/usr/bin/env bash
# Builds everything with AddressSanitizer + UBSan and runs every test.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${VELMO_TEST_BUILD:-$ROOT/build-test}"
# Paths inside the checkout are rewritten relative, so another clone reuses the compiler cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"
# Debug builds would otherwise key every object on the build folder too, so no two folders share.
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
"$ROOT/scripts/bootstrap.sh" test "$BUILD" >/dev/null
# Unformatted code fails before anything is built.
bash "$ROOT/scripts/check-format.sh"
# So does a "/dashboard…" path written outside the route table.
bash "$ROOT/scripts/check-routes.sh"
cmake --build "$BUILD" -j "$(nproc)"
ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)"
