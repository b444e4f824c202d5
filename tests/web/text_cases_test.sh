#!/usr/bin/env bash
# Runs the web build's table of upper case and letters under node. Skips (77) when there is no
# web build, unless LEXIRUN_REQUIRE_WEB=1 says there must be one.
set -euo pipefail
node="$1"
table="$2/text_cases.js"
if [ ! -f "$table" ]; then
  if [ "${LEXIRUN_REQUIRE_WEB:-0}" = 1 ]; then
    echo "no web build's text table at $table (run ./web --build-only)" >&2
    exit 1
  fi
  echo "no web build at $2: skipped"
  exit 77
fi
exec "$node" "$table"
