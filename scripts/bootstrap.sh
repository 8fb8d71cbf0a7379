#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs (only those missing) and
# configures a build folder. Used by both README commands and by CI.
#
#   scripts/bootstrap.sh [release|test] [BUILD_DIR]
set -euo pipefail

MODE="${1:-release}"
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${2:-$ROOT/build-$MODE}"

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-qpa-plugins
  qt6-httpserver-dev qt6-websockets-dev
  qt6-svg-dev qt6-charts-dev libqt6opengl6-dev
  qtkeychain-qt6-dev libsodium-dev
  libpoppler-qt6-dev libxlsxwriter-dev
  libgl-dev libxkbcommon-dev
  libbenchmark-dev
  minisign poppler-utils
  fonts-noto-core fonts-material-design-icons-iconfont
  xvfb xauth xdotool
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "bootstrap: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

case "$MODE" in
  release) BUILD_TYPE=RelWithDebInfo; SAN=OFF ;;
  test) BUILD_TYPE=Debug; SAN=ON ;;
  *) echo "bootstrap: unknown mode '$MODE' (release|test)" >&2; exit 2 ;;
esac

cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja \
  -DCMAKE_BUILD_TYPE="$BUILD_TYPE" \
  -DVELMO_SANITIZERS="$SAN" \
  -DVELMO_BUILD_TESTS=ON >/dev/null
echo "$BUILD_DIR"
