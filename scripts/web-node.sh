#!/usr/bin/env bash
# Puts puppeteer-core (the browser test drives Chromium with it) into the web cache beside the
# libraries, once: installed whole or not at all, into a fresh folder, checked by loading it, then
# renamed into place, under the cache's lock, so two runs on one machine never see or make half an
# install, and an entry that does not load is made again rather than trusted for being there.
# Usage: scripts/web-node.sh
set -euo pipefail

CACHE="${LEXIRUN_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lexirun-web}"
PUPPETEER_VERSION=22.15.0

# Whether folder $1 holds puppeteer-core of our version that node can load (a file's presence
# says nothing: an install cut short leaves its package.json behind).
puppeteer_loads() {
  node -e "const r = require('module').createRequire(process.argv[1] + '/');
    if (r('puppeteer-core/package.json').version !== process.argv[2]) process.exit(1);
    r('puppeteer-core');" "$1" "$PUPPETEER_VERSION" >/dev/null 2>&1
}

mkdir -p "$CACHE"
(
  flock 9
  puppeteer_loads "$CACHE/node" && exit 0
  tmp="$(mktemp -d "$CACHE/node.tmp-XXXXXX")"
  trap 'rm -rf "$tmp"' EXIT
  echo '{"private": true}' >"$tmp/package.json"
  if ! (cd "$tmp" && npm install --no-audit --no-fund --no-save "puppeteer-core@$PUPPETEER_VERSION" >&2); then
    echo "web: npm could not install puppeteer-core $PUPPETEER_VERSION; the cache is as it was" >&2
    exit 1
  fi
  if ! puppeteer_loads "$tmp"; then
    echo "web: puppeteer-core $PUPPETEER_VERSION does not load after installing it; the cache is as it was" >&2
    exit 1
  fi
  rm -rf "$CACHE/node.old"
  if [ -e "$CACHE/node" ]; then mv "$CACHE/node" "$CACHE/node.old"; fi
  mv "$tmp" "$CACHE/node"
  rm -rf "$CACHE/node.old"
) 9>"$CACHE/.node.lock"
