#!/usr/bin/env bash
# Writes the folder a web server needs, and nothing else: the page, its script, wasm and data, the
# icons, the manifest and the service worker, each larger file with .gz and .br beside it.
# Usage: scripts/web-site.sh BUILD_WEB_DIR (writes BUILD_WEB_DIR/site)
set -euo pipefail
cd "$(dirname "$0")/.."
build="$1"
site="$build/site"
for f in index.html index.js index.wasm index.data; do
  [ -s "$build/$f" ] || { echo "web-site: $build/$f is missing (build the web page first)" >&2; exit 2; }
done
# Built whole beside the old folder, then swapped in, so a server never sees half a site.
next="$build/site.new"
rm -rf "$next"
mkdir -p "$next"
cp "$build"/index.html "$build"/index.js "$build"/index.wasm "$build"/index.data "$next/"
cp packaging/icons/192x192/lexirun.png "$next/icon-192.png"
cp packaging/icons/512x512/lexirun.png "$next/icon-512.png"
cp packaging/icons/32x32/lexirun.png "$next/favicon.png"
cp packaging/icons/apple-touch-icon.png "$next/apple-touch-icon.png"
cp packaging/web/manifest.webmanifest "$next/"
cp packaging/debian/copyright "$next/copyright.txt"
# The build's version: the files a player downloads, hashed together.
version="$(cd "$next" && cat index.html index.js index.wasm index.data manifest.webmanifest |
  sha256sum | cut -c1-16)"
files="$(cd "$next" && ls | sed 's/.*/"&"/' | paste -sd, -)"
sed -e "s/@VERSION@/$version/" -e "s/@FILES@/[$files]/" packaging/web/sw.js >"$next/sw.js"
# Compressed copies of everything worth compressing; pictures already are.
for f in "$next"/*; do
  case "$f" in *.png) continue ;; esac
  [ "$(stat -c %s "$f")" -ge 1024 ] || continue
  gzip -9 -n -k "$f"
  brotli -q 11 -k "$f"
done
rm -rf "$build/site.old"
[ -d "$site" ] && mv "$site" "$build/site.old"
chmod 0644 "$next"/*
mv "$next" "$site"
rm -rf "$build/site.old"
echo "$site: version $version"
