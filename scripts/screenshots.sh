#!/usr/bin/env bash
# Renders the signed-in shell offscreen against the demo server, in English and Tamil at 100 % and
# 150 % font size, so a person can look at them: scripts/screenshots.sh OUTPUT_FOLDER [ROUTE...]
# Uses the client built in $VELMO_BUILD (default build-release; run scripts/run-demo.sh once, or
# point VELMO_BUILD at any build folder). Each run works in a scratch home folder.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${VELMO_BUILD:-$ROOT/build-release}"
OUT="${1:?usage: scripts/screenshots.sh OUTPUT_FOLDER [ROUTE...]}"
shift
ROUTES=("$@")
[ ${#ROUTES[@]} -gt 0 ] || ROUTES=(/dashboard/support-help/help-center /dashboard/inventory/stock-transfer)
BIN="$BUILD/src/host/velmo-billing"
[ -x "$BIN" ] || { echo "no client at $BIN; build the velmo-billing target first" >&2; exit 1; }
mkdir -p "$OUT"
SCRATCH="$(mktemp -d)"
trap 'rm -rf "$SCRATCH"' EXIT

# The demo owner sees every section of a retail branch.
export VELMO_SCREENSHOT_LOGIN="${VELMO_SCREENSHOT_LOGIN:-owner}"
export VELMO_SCREENSHOT_PASSWORD="${VELMO_SCREENSHOT_PASSWORD:-Owner@123}"
export QT_QPA_PLATFORM=offscreen ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"

shot() { # language size route file
    local home="$SCRATCH/$1-$2"
    mkdir -p "$home/config/Velmo" "$home/data"
    printf '[storage]\napp_lang=%s\napp_font_size=%s\n' "$1" "$2" >"$home/config/Velmo/velmo-billing-state.ini"
    HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
        timeout 90 "$BIN" --demo --screenshot "$3" "$4" >/dev/null 2>"$home/log.txt" || true
    if [ -s "$4" ]; then echo "$4"; else echo "failed: $4 (see $home/log.txt)" >&2; cat "$home/log.txt" >&2; fi
}

for lang in en ta; do
    for size in 100 150; do
        for route in "${ROUTES[@]}"; do
            name="$(echo "$route" | tr '/' '_' | sed 's/^_//')"
            shot "$lang" "$size" "$route" "$OUT/shell-$lang-$size-$name.png"
        done
    done
done
