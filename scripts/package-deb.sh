#!/usr/bin/env bash
# Builds lexirun_<version>_<arch>.deb from a built game (the build folder's lexirun, its manual page
# and emoji pictures; `cmake --build BUILD --target game` makes them): the game in /usr/games, its
# data in /usr/share/games/lexirun, with the desktop entry, metainfo, icons, manual page and copyright.
# Usage: scripts/package-deb.sh [build-dir] [out-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
OUT="${2:-$BUILD}"
for f in "$BUILD/lexirun" "$BUILD/lexirun.6" "$BUILD/emoji/.drawn"; do
  if [ ! -e "$f" ]; then
    echo "package-deb: $f is missing; build the game first (cmake --build $BUILD --target game)" >&2
    exit 2
  fi
done
for tool in dpkg-deb dpkg-shlibdeps strip; do
  command -v "$tool" >/dev/null || { echo "package-deb: $tool is missing (apt-get install dpkg-dev binutils)" >&2; exit 2; }
done

version="$("$BUILD/lexirun" --version | sed 's/^lexirun //')"
arch="$(dpkg --print-architecture)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
root="$work/root"
umask 022

install -d "$root/DEBIAN" "$root/usr/games" "$root/usr/share/games/lexirun/emoji" \
  "$root/usr/share/applications" "$root/usr/share/metainfo" "$root/usr/share/man/man6" \
  "$root/usr/share/doc/lexirun"
install -m 0755 "$BUILD/lexirun" "$root/usr/games/lexirun"
# A package ships the program without its debugging information.
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$root/usr/games/lexirun"
cp -R assets/. "$root/usr/share/games/lexirun/"
cp "$BUILD"/emoji/*.png "$root/usr/share/games/lexirun/emoji/"
install -m 0644 packaging/lexirun.desktop "$root/usr/share/applications/lexirun.desktop"
install -m 0644 packaging/org.lexirun.Lexirun.metainfo.xml "$root/usr/share/metainfo/"
for dir in packaging/icons/*x*/; do
  size="$(basename "$dir")"
  install -d "$root/usr/share/icons/hicolor/$size/apps"
  install -m 0644 "$dir/lexirun.png" "$root/usr/share/icons/hicolor/$size/apps/lexirun.png"
done
install -d "$root/usr/share/icons/hicolor/scalable/apps"
install -m 0644 packaging/icons/lexirun.svg "$root/usr/share/icons/hicolor/scalable/apps/lexirun.svg"
gzip -9n <"$BUILD/lexirun.6" >"$root/usr/share/man/man6/lexirun.6.gz"
install -m 0644 packaging/debian/copyright "$root/usr/share/doc/lexirun/copyright"
# The changelog's date is the newest commit's, so the same tree gives the same package.
when="$(git log -1 --format=%cD 2>/dev/null || date -R)"
sed -e "s/@VERSION@/$version/" -e "s/@DATE@/$when/" packaging/debian/changelog.in |
  gzip -9n >"$root/usr/share/doc/lexirun/changelog.gz"
find "$root" -type d -exec chmod 0755 {} +
find "$root/usr" -type f ! -path '*/usr/games/*' -exec chmod 0644 {} +

# The libraries the program links, as the packages that hold them; the fonts and GL it opens at
# run time are named by hand.
mkdir -p "$work/src/debian"
printf 'Source: lexirun\n\nPackage: lexirun\nArchitecture: any\n' >"$work/src/debian/control"
libs="$(cd "$work/src" && dpkg-shlibdeps -O "$root/usr/games/lexirun" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')"
if [ -z "$libs" ]; then
  echo "package-deb: dpkg-shlibdeps found no libraries for $BUILD/lexirun" >&2
  exit 1
fi
size="$(du -sk --exclude=DEBIAN "$root" | cut -f1)"
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@SIZE@/$size/" \
  -e "s/@DEPENDS@/$libs, fonts-dejavu-core, libgl1, libgl1-mesa-dri/" packaging/debian/control.in \
  >"$root/DEBIAN/control"
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum >DEBIAN/md5sums)
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

mkdir -p "$OUT"
deb="$OUT/lexirun_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "$deb"
