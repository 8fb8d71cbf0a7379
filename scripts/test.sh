#!/usr/bin/env bash
# Builds everything with AddressSanitizer + UBSan and runs every test.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${VELMO_TEST_BUILD:-$ROOT/build-test}"
"$ROOT/scripts/bootstrap.sh" test "$BUILD" >/dev/null
cmake --build "$BUILD" -j "$(nproc)"
ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)"
