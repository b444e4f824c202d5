#!/usr/bin/env bash
# The web set-up's npm cache entry (scripts/web-node.sh) is written whole or not at all, under a
# lock, and judged by loading it: each case starts from a cache in a given state and runs the real
# script with an npm that installs whole, is cut short, or "succeeds" leaving a module that cannot
# load. Needs node; nothing is downloaded.
# Usage: node_cache_test.sh SOURCE
set -uo pipefail
src="$(cd "$1" && pwd)"
command -v node >/dev/null || { echo "SKIP: no node"; exit 77; }
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0
check() { # check WHAT COMMAND...
  local what="$1"
  shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}
version="$(sed -n 's/^PUPPETEER_VERSION=//p' "$src/scripts/web-node.sh")"

# An npm that records each run and installs as FAKE_NPM says: whole, cut (a package.json and exit
# 1), broken (a package.json, "up to date" and exit 0), slow (whole, after a second).
mkdir -p "$scratch/bin"
cat >"$scratch/bin/npm" <<'NPM'
#!/usr/bin/env bash
echo run >>"$FAKE_NPM_LOG"
pkg="${!#}"
mod="node_modules/${pkg%@*}"
mkdir -p "$mod"
printf '{"name": "%s", "version": "%s", "main": "index.js"}\n' "${pkg%@*}" "${pkg##*@}" >"$mod/package.json"
case "$FAKE_NPM" in
cut) exit 1 ;;
broken) echo "up to date"; exit 0 ;;
slow) sleep 1 ;;
esac
echo 'module.exports = {};' >"$mod/index.js"
NPM
chmod +x "$scratch/bin/npm"

# A cache folder in state $1: empty, good (a whole entry), halfway (a package.json without its module).
make_cache() {
  local cache="$scratch/cache-$2"
  mkdir -p "$cache"
  local mod="$cache/node/node_modules/puppeteer-core"
  case "$1" in
  good | halfway)
    mkdir -p "$mod"
    printf '{"name": "puppeteer-core", "version": "%s", "main": "index.js"}\n' "$version" >"$mod/package.json"
    [ "$1" = good ] && echo 'module.exports = {kept: true};' >"$mod/index.js"
    ;;
  esac
  echo "$cache"
}
loads() { # loads CACHE: node can load the cached module
  node -e "require('module').createRequire(process.argv[1] + '/node/')('puppeteer-core')" "$1" 2>/dev/null
}
export -f loads
run() { # run CACHE NPM-MODE: the script's status
  LEXIRUN_WEB_CACHE="$1" FAKE_NPM="$2" FAKE_NPM_LOG="$1.npm" PATH="$scratch/bin:$PATH" \
    "$src/scripts/web-node.sh" >/dev/null 2>"$1.err"
}
npm_runs() { [ -f "$1.npm" ] && wc -l <"$1.npm" || echo 0; }
no_leftovers() { ! compgen -G "$1/node.tmp-*" >/dev/null && [ ! -e "$1/node.old" ]; }

n=0
# state, npm, status, npm runs, whether the entry loads after, whether it is the old one
while read -r state mode want runs after kept <&3; do
  n=$((n + 1))
  cache="$(make_cache "$state" "$n")"
  run "$cache" "$mode" </dev/null
  status=$?
  what="from a $state cache with an npm that goes $mode"
  check "$what: status $status" test "$status" -eq "$want"
  check "$what: npm ran $(npm_runs "$cache") time(s)" test "$(npm_runs "$cache")" -eq "$runs"
  case "$after" in
  loads) check "$what: the entry loads" loads "$cache" ;;
  none) check "$what: there is still no entry" test ! -e "$cache/node" ;;
  *) check "$what: the entry is as it was, and does not load" bash -c '! loads "$1"' _ "$cache" ;;
  esac
  [ "$kept" = kept ] && check "$what: the old entry is kept as it was" \
    grep -q kept "$cache/node/node_modules/puppeteer-core/index.js"
  check "$what: no half install is left" no_leftovers "$cache"
done 3<<'CASES'
empty whole 0 1 loads new
good whole 0 0 loads kept
halfway whole 0 1 loads new
halfway broken 1 1 halfway new
empty cut 1 1 none new
empty broken 1 1 none new
CASES
# A halfway entry stays halfway when the repair fails, and is never taken for a good one.
check "a failed repair leaves the halfway entry as it was" test ! -e "$scratch/cache-4/node/node_modules/puppeteer-core/index.js"

# Two runs at once on one cache: both succeed, npm runs once, the entry loads.
cache="$(make_cache empty twice)"
run "$cache" slow &
first=$!
run "$cache" slow
second=$?
wait "$first"
first=$?
check "two runs at once both succeed ($first and $second)" test "$first" -eq 0 -a "$second" -eq 0
check "two runs at once install once ($(npm_runs "$cache") npm runs)" test "$(npm_runs "$cache")" -eq 1
check "two runs at once leave an entry that loads" loads "$cache"
check "two runs at once leave no half install" no_leftovers "$cache"
[ "$failures" -eq 0 ]
