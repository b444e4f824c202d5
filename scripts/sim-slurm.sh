#!/usr/bin/env bash
# Runs a balancing study on a Slurm cluster: a job array of `lexirun sim --shard K/N`, one task per
# shard, and a merge job that waits for the whole array and writes the JSON and HTML reports.
# Usage: scripts/sim-slurm.sh [--shards N] [--cpus-per-task C] [--out DIR] [--lexirun PATH]
#                             [--partition P] [--time LIMIT] -- SIM-ARGS...
#   e.g. scripts/sim-slurm.sh --shards 8 --out /shared/study -- --skill novice,casual,expert --rounds 40
# DIR and PATH must be reachable from the compute nodes (a shared file system).
set -euo pipefail

shards=4 cpus=1 out="" lx="" partition="" timelimit=""
usage() { sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
    --shards) shards=${2:?}; shift 2 ;;
    --cpus-per-task) cpus=${2:?}; shift 2 ;;
    --out) out=${2:?}; shift 2 ;;
    --lexirun) lx=${2:?}; shift 2 ;;
    --partition) partition=${2:?}; shift 2 ;;
    --time) timelimit=${2:?}; shift 2 ;;
    --) shift; break ;;
    -h|--help) usage ;;
    *) echo "sim-slurm.sh: unknown option $1 (sim's own options go after --)" >&2; exit 2 ;;
  esac
done
[[ "$shards" =~ ^[1-9][0-9]{0,4}$ ]] || { echo "sim-slurm.sh: --shards wants a positive number" >&2; exit 2; }
[[ "$cpus" =~ ^[1-9][0-9]{0,3}$ ]] || { echo "sim-slurm.sh: --cpus-per-task wants a positive number" >&2; exit 2; }
for a in "$@"; do
  case "$a" in
    --shard|--shard=*|--json|--json=*|--html|--html=*|--jobs|--jobs=*)
      echo "sim-slurm.sh: $a is set by the script itself" >&2; exit 2 ;;
  esac
done
command -v sbatch >/dev/null || { echo "sim-slurm.sh: sbatch not found (is Slurm installed?)" >&2; exit 1; }

here="$(cd "$(dirname "$0")/.." && pwd)"
lx="$(realpath "${lx:-$here/build/lexirun}")"
[ -x "$lx" ] || { echo "sim-slurm.sh: $lx is not an executable" >&2; exit 1; }
out="${out:-$PWD/sim-slurm-$(date -u +%Y%m%d-%H%M%S)}"
mkdir -p "$out"
out="$(realpath "$out")"

# The job scripts take everything as arguments: nothing from the command line is pasted into shell code.
cat >"$out/shard.sh" <<'JOB'
#!/usr/bin/env bash
set -euo pipefail
lx=$1 out=$2 n=$3; shift 3
k=${SLURM_ARRAY_TASK_ID:?not started as an array task}
exec "$lx" sim "$@" --jobs "${SLURM_CPUS_PER_TASK:-1}" --shard "$k/$n" --json "$out/shard-$k.json"
JOB
cat >"$out/merge.sh" <<'JOB'
#!/usr/bin/env bash
set -euo pipefail
lx=$1 out=$2 n=$3
files=()
for ((k = 1; k <= n; k++)); do files+=("$out/shard-$k.json"); done
exec "$lx" sim merge "${files[@]}" --json "$out/study.json" --html "$out/study.html"
JOB
chmod +x "$out/shard.sh" "$out/merge.sh"

common=(--parsable --chdir "$out")
[ -n "$partition" ] && common+=(--partition "$partition")
[ -n "$timelimit" ] && common+=(--time "$timelimit")

array=$(sbatch "${common[@]}" --job-name lexirun-sim --array "1-$shards" --cpus-per-task "$cpus" \
  --output "$out/shard-%a.log" "$out/shard.sh" "$lx" "$out" "$shards" "$@")
array=${array%%;*}
merge=$(sbatch "${common[@]}" --job-name lexirun-sim-merge --dependency "afterok:$array" \
  --output "$out/merge.log" "$out/merge.sh" "$lx" "$out" "$shards")
merge=${merge%%;*}

echo "array job: $array ($shards tasks)"
echo "merge job: $merge (after the array succeeds)"
echo "results:   $out/study.json and $out/study.html (logs: $out/shard-K.log, $out/merge.log)"
