#!/usr/bin/env bash
# Installs the Debian packages Lexirun needs (only the missing ones), then configures and builds.
# Usage: scripts/setup.sh [--game] [build-dir] [extra cmake args...]
#   --game: only what the game needs to build and run, and only the game is built (./play);
#   otherwise the tests and benchmarks too (./test).
set -euo pipefail
cd "$(dirname "$0")/.."
GAME_ONLY=0
if [ "${1:-}" = --game ]; then
  GAME_ONLY=1
  shift
fi

# The game's build and run: compiler, libraries, the fonts (the colour emoji font draws the pictures
# an install ships) and a GL driver that works without a GPU.
PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libepoxy-dev libglm-dev libbullet-dev
  nlohmann-json3-dev libcli11-dev libicu-dev libfontconfig-dev
  fonts-dejavu-core fonts-noto-color-emoji libgl1-mesa-dri
)
# The tests, the benchmarks and the format check.
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth clang-format dpkg-dev)
[ "$GAME_ONLY" = 1 ] || PACKAGES+=("${TEST_PACKAGES[@]}")
# The web build and its browser test (./web sets LEXIRUN_WEB=1).
WEB_PACKAGES=(emscripten chromium python3 brotli)
if [ "${LEXIRUN_WEB:-0}" = 1 ]; then
  PACKAGES+=("${WEB_PACKAGES[@]}")
  # A node and npm from elsewhere will do.
  command -v npm >/dev/null || PACKAGES+=(npm)
fi
# Tools only CI needs (the fuzzers' clang, the Slurm test's slurm-wlm and munge, the package test's
# lintian and appstream-util) come in through LEXIRUN_EXTRA_PACKAGES.
read -r -a extra <<<"${LEXIRUN_EXTRA_PACKAGES:-}"
PACKAGES+=("${extra[@]}")

missing=()
for p in "${PACKAGES[@]}"; do
  [ -n "$p" ] || continue
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      # Nothing here can install for this user: say what to run as root, and stop.
      echo "Lexirun needs these Debian packages; as root, run:" >&2
      echo "  apt-get install ${missing[*]}" >&2
      exit 1
    fi
    SUDO="sudo"
  fi
  echo "Installing missing packages: ${missing[*]}"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "${missing[@]}"
fi

# LEXIRUN_SETUP_PACKAGES_ONLY=1: the packages only, no build.
if [ "${LEXIRUN_SETUP_PACKAGES_ONLY:-0}" = 1 ]; then exit 0; fi

BUILD_DIR="${1:-build}"
shift || true
JOBS="$(nproc)"
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  if [ "$GAME_ONLY" = 1 ]; then set -- -DLEXIRUN_TESTS=OFF -DLEXIRUN_BENCH=OFF "$@"; fi
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
elif [ "$GAME_ONLY" = 0 ] && grep -q '^LEXIRUN_TESTS:BOOL=OFF' "$BUILD_DIR/CMakeCache.txt"; then
  # A folder that ./play made: the tests and benchmarks join it now.
  cmake -S . -B "$BUILD_DIR" -DLEXIRUN_TESTS=ON -DLEXIRUN_BENCH=ON "$@"
fi
if [ "$GAME_ONLY" = 1 ]; then
  cmake --build "$BUILD_DIR" -j "$JOBS" --target game
else
  cmake --build "$BUILD_DIR" -j "$JOBS"
fi
