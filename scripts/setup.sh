#!/usr/bin/env bash
# Installs the Debian packages Lexirun needs (only the missing ones), then configures and builds.
# Usage: scripts/setup.sh [build-dir] [extra cmake args...]
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libepoxy-dev libglm-dev libbullet-dev
  nlohmann-json3-dev libcli11-dev libicu-dev libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-noto-color-emoji libgl1-mesa-dri xvfb xauth clang-format
)
# The web build and its browser test (./web sets LEXIRUN_WEB=1).
WEB_PACKAGES=(emscripten chromium python3)
if [ "${LEXIRUN_WEB:-0}" = 1 ]; then
  PACKAGES+=("${WEB_PACKAGES[@]}")
  # A node and npm from elsewhere will do.
  command -v npm >/dev/null || PACKAGES+=(npm)
fi
# Tools only CI needs (the fuzzers' clang, the Slurm test's slurm-wlm and munge) come in through
# LEXIRUN_EXTRA_PACKAGES.
read -r -a extra <<<"${LEXIRUN_EXTRA_PACKAGES:-}"
PACKAGES+=("${extra[@]}")

missing=()
for p in "${PACKAGES[@]}"; do
  [ -n "$p" ] || continue
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "${missing[@]}"
fi

# LEXIRUN_SETUP_PACKAGES_ONLY=1: the packages only, no build.
if [ "${LEXIRUN_SETUP_PACKAGES_ONLY:-0}" = 1 ]; then exit 0; fi

BUILD_DIR="${1:-build}"
shift || true
JOBS="$(nproc)"
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
cmake --build "$BUILD_DIR" -j "$JOBS"
