#!/usr/bin/env bash
# Builds the libraries the web build links (SDL2, SDL2_image, FreeType, SDL2_ttf, Bullet) from
# Debian's source packages with emscripten, once per version, into a cache outside the clone.
# Prints the cache folder's prefixes, one a line, for CMAKE_PREFIX_PATH.
# Usage: scripts/web-libs.sh
set -euo pipefail

CACHE="${LEXIRUN_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lexirun-web}"
JOBS="$(nproc)"
if [ "$JOBS" -gt 6 ]; then JOBS=6; fi
mkdir -p "$CACHE"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# Source packages come through apt, which needs a deb-src entry.
src_list=/etc/apt/sources.list.d/lexirun-src.sources
if ! apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Version:'; then
  echo "Adding Debian's source packages to apt ($src_list)" >&2
  $SUDO tee "$src_list" >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  $SUDO apt-get update -q >&2
fi

# Upstream version of a source package, without Debian's suffixes ("2.26.5").
upstream_version() {
  apt-cache showsrc "$1" | sed -n 's/^Version: //p' | head -n1 | sed -e 's/^[0-9]*://' -e 's/[+~-].*//'
}

# Unpacks the upstream tarball of source package $1 into $2 (one top folder stripped).
fetch_source() {
  local pkg="$1" dest="$2" dl
  dl="$(mktemp -d)"
  (cd "$dl" && apt-get source --download-only -q "$pkg" >&2)
  local tarball
  tarball="$(ls "$dl"/*.orig.tar.* | grep -v -e '\.asc$' -e 'orig-' | head -n1)"
  mkdir -p "$dest"
  tar -xf "$tarball" -C "$dest" --strip-components=1
  rm -rf "$dl"
}

# One run at a time builds into the cache: another run on this machine waits here.
exec 8>"$CACHE/.libs.lock"
flock 8

# Whether the cached entry $1 is whole: its stamp, and every archive in it readable.
entry_loads() {
  local prefix="$1" lib found=0
  [ -f "$prefix/.built" ] || return 1
  for lib in "$prefix"/lib/*.a; do
    [ -e "$lib" ] || continue
    emar t "$lib" >/dev/null 2>&1 || return 1
    found=1
  done
  [ "$found" = 1 ]
}

PREFIXES=()
# Builds library $1 (a name) from source package $2 with cmake arguments after them. The entry is
# installed into a temporary folder (at its final path below it, so the paths written into its
# files stay right), checked, and renamed into place: the cache holds whole entries or none.
build_lib() {
  local name="$1" pkg="$2"
  shift 2
  local version prefix work
  version="$(upstream_version "$pkg")"
  [ -n "$version" ] || {
    echo "web-libs: no source package $pkg" >&2
    exit 1
  }
  prefix="$CACHE/$name-$version"
  if ! entry_loads "$prefix"; then
    echo "Building $name $version for the web (once; cached in $prefix)" >&2
    # In the cache's own file system, so the last step is a rename.
    work="$(mktemp -d "$CACHE/.work-XXXXXX")"
    local stage="$work/stage$prefix"
    fetch_source "$pkg" "$work/src"
    local roots
    roots="$(IFS=';'; echo "${PREFIXES[*]:-}")"
    emcmake cmake -S "$work/src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
      -DCMAKE_PREFIX_PATH="$roots" -DCMAKE_FIND_ROOT_PATH="$roots" "$@" >&2
    if [ "$name" = bullet ]; then
      # Only the three libraries the game links; their install rules pull in the rest.
      cmake --build "$work/build" -j "$JOBS" --target BulletDynamics BulletCollision LinearMath >&2
      mkdir -p "$stage/lib" "$stage/include/bullet"
      find "$work/build" -name '*.a' -exec cp {} "$stage/lib/" \;
      (cd "$work/src/src" && find . -name '*.h' -exec cp --parents {} "$stage/include/bullet/" \;)
    else
      cmake --build "$work/build" -j "$JOBS" >&2
      DESTDIR="$work/stage" cmake --install "$work/build" >&2
    fi
    touch "$stage/.built"
    if ! entry_loads "$stage"; then
      echo "web-libs: the build of $name $version is not whole; nothing cached" >&2
      rm -rf "$work"
      exit 1
    fi
    rm -rf "$prefix.old"
    if [ -e "$prefix" ]; then mv "$prefix" "$prefix.old"; fi
    mv "$stage" "$prefix"
    rm -rf "$prefix.old" "$work"
  fi
  PREFIXES+=("$prefix")
}

build_lib sdl2 libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
build_lib sdl2-image libsdl2-image -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF
build_lib freetype freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
build_lib sdl2-ttf libsdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
build_lib bullet bullet -DUSE_DOUBLE_PRECISION=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF \
  -DBUILD_UNIT_TESTS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_PYBULLET=OFF \
  -DBUILD_BULLET3=OFF -DINSTALL_LIBS=ON

printf '%s\n' "${PREFIXES[@]}"
