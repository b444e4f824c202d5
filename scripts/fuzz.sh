#!/usr/bin/env bash
# Builds the fuzz targets in build-fuzz and runs each for a bounded time on its seed corpus.
#   scripts/fuzz.sh [seconds per target, default 60] [target...]
# Crashing inputs land in build-fuzz/fuzz/findings/; the corpus grows in build-fuzz/fuzz/corpus/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
case "$seconds" in '' | *[!0-9]*) echo "fuzz.sh: seconds must be a whole number" >&2; exit 1 ;; esac
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_data_asset fuzz_template fuzz_scene fuzz_level fuzz_save fuzz_level_update fuzz_picture)

build=${LEXIRUN_FUZZ_BUILD_DIR:-build-fuzz}
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DLEXIRUN_FUZZ=ON -DLEXIRUN_WERROR=OFF \
  -DLEXIRUN_TESTS=OFF -DLEXIRUN_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build" "${targets[@]}"

out="$build/fuzz"
mkdir -p "$out/findings"

# A dictionary of the keys and type names the project's files use.
grep -rhoE '"[A-Za-z_][A-Za-z0-9_]*"' assets | sort -u >"$out/keys.dict"
printf '"{"\n"}"\n"["\n"]"\n":"\n","\n"null"\n"true"\n"false"\n"-1"\n"1e39"\n"\\x00"\n' >>"$out/keys.dict"

seed() { # target, then seed files
  local dir="$out/corpus/$1"
  shift
  mkdir -p "$dir"
  for f in "$@"; do cp -n "$f" "$dir/$(echo "$f" | tr '/' '_')"; done
}
seed fuzz_data_asset assets/data/*.json
seed fuzz_template $(find assets/templates assets/LevelPrefabs -name '*.json')
seed fuzz_scene assets/scenes/*.json
seed fuzz_level assets/LevelPrefabs/*.json
seed fuzz_save fuzz/seeds/save/*.json
seed fuzz_level_update assets/LevelPrefabs/*.json
seed fuzz_picture fuzz/seeds/picture/*.png

# Scratch content roots and save files, in memory where possible.
scratch=$( [ -d /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/lexirun-fuzz-$$
mkdir -p "$scratch"
trap 'rm -rf "$scratch"' EXIT
export LEXIRUN_FUZZ_SCRATCH=$scratch

status=0
for t in "${targets[@]}"; do
  echo "== $t: ${seconds} s"
  log="$out/$t.log"
  # A fixed seed makes a CI run repeat the same inputs (a slower machine runs a prefix of them);
  # LEXIRUN_FUZZ_SEED=0 picks a fresh seed for exploratory runs.
  if "$out/$t" "$out/corpus/$t" -seed="${LEXIRUN_FUZZ_SEED:-1}" -dict="$out/keys.dict" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -max_len=16384 -artifact_prefix="$out/findings/$t-" -print_final_stats=1 >"$log" 2>&1; then
    echo "   $(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}') executions," \
      "$(grep -E '^stat::new_units_added' "$log" | awk '{print $2}') new inputs, no findings"
  else
    status=1
    echo "   FINDING (see $log):"
    grep -E 'FINDING|ERROR:|SUMMARY:|Test unit written' "$log" | head -5 | sed 's/^/   /' || true
  fi
done
exit $status
