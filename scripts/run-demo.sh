#!/usr/bin/env bash
# Builds the client and starts it against the bundled demo server (in-process, loopback only).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${VELMO_BUILD:-$ROOT/build-release}"
"$ROOT/scripts/bootstrap.sh" release "$BUILD" >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target velmo-billing
exec "$BUILD/src/host/velmo-billing" --demo "$@"
