#!/usr/bin/env bash
# Fails, naming each file and line, when a tracked C++ file is not as clang-format (with the
# repository's .clang-format) would write it. Fix with: clang-format -i FILE...
set -euo pipefail
cd "$(dirname "$0")/.."
CLANG_FORMAT="${CLANG_FORMAT:-clang-format}"
mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
if [ ${#files[@]} -eq 0 ]; then
  echo "format-check: no C++ files tracked" >&2
  exit 1
fi
"$CLANG_FORMAT" --dry-run --Werror "${files[@]}"
echo "format-check: ${#files[@]} files formatted"
