#!/usr/bin/env bash
# What each assumption of the casual model costs: plays the shipped levels as casual with every
# assumption on, then once per assumption switched off (sim --without NAME), and prints the win rate
# per block of eight levels for each study and its change from the baseline.
#
# Usage: scripts/assumption-study.sh [--rounds N] [--seed S] [--jobs N] [--skill NAME] [path/to/lexirun]
#   --rounds  rounds per level in each study (default 24)
#   --seed    the studies' seed (default 404; every study deals the same rounds)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=24
seed=404
jobs=6
skill=casual
LX="build/lexirun"
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --skill) skill="$2"; shift 2 ;;
    -*) echo "assumption-study: unknown option $1" >&2; exit 2 ;;
    *) LX="$1"; shift ;;
  esac
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
names=$(python3 -c 'import json; print(" ".join(a["name"] for a in json.load(open("assets/data/SkillModels.json"))["assumptions"]))')
run() { # label [sim options...]
  local label=$1
  shift
  echo "$label..." >&2
  "$LX" sim --skill "$skill" --rounds "$rounds" --seed "$seed" --jobs "$jobs" "$@" --json "$work/$label.json" \
    >/dev/null 2>"$work/sim.log" || { tail -5 "$work/sim.log" >&2; exit 2; }
}
run all
for n in $names; do run "$n" --without "$n"; done
python3 - "$work" "$rounds" "$skill" all $names <<'PY'
import json, sys
work, rounds, skill, labels = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4:]
def blocks(label):
    d = json.load(open(f"{work}/{label}.json"))
    by = {}
    for r in d["rounds"]:
        if r.get("error"): continue
        b = by.setdefault(r["level"] // 8, [0, 0])
        b[0] += r["win"]; b[1] += 1
    return [100 * by[k][0] / by[k][1] for k in sorted(by)]
base = blocks("all")
head = f"{skill} win %, {rounds} rounds per level"
print(f"{'switched off':<14}" + "".join(f"{f'{8 * k + 1}-{8 * k + 8}':>14}" for k in range(len(base))))
print(f"{'(none)':<14}" + "".join(f"{v:13.1f}%" for v in base))
for label in labels[1:]:
    row = blocks(label)
    print(f"{label:<14}" + "".join(f"{v:6.1f}% ({v - b:+5.1f})" for v, b in zip(row, base)))
print(f"\n{head}, seed as given; in brackets the change from every assumption on")
PY
