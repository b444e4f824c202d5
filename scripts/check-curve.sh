#!/usr/bin/env bash
# Plays the shipped levels at every skill (40 rounds each, default seed) and checks the designed
# difficulty curve; prints the curve table and one line per target. Exit 1 when a target is missed.
# Usage: scripts/check-curve.sh [path/to/lexirun] [extra sim options, e.g. --jobs 6]
set -euo pipefail
cd "$(dirname "$0")/.."
LX="${1:-build/lexirun}"
shift || true
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
echo "playing every level at three skills, 40 rounds each..." >&2
"$LX" sim --skill novice,casual,expert --rounds 40 "$@" --json "$out/curve.json" >/dev/null 2>"$out/sim.log" ||
  { tail -5 "$out/sim.log" >&2; exit 2; }
python3 - "$out/curve.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
by = {}
for l in d["levels"]:
    by.setdefault(l["skill"], {})[l["level"]] = l
nov, cas, exp = by["novice"], by["casual"], by["expert"]
levels = sorted(cas)
print("level  name       novice  casual  expert  median s  p95 s  knock-outs")
for i in levels:
    c = cas[i]
    print(f"{i + 1:>5}  {c['name']:<9} {100 * nov[i]['winRate']:6.1f}% {100 * c['winRate']:6.1f}% "
          f"{100 * exp[i]['winRate']:6.1f}%  {c['seconds']['median']:8.1f} {c['seconds']['p95']:6.1f}  {c['knockouts']:10.2f}")
win = lambda m, i: m[i]["winRate"]
last = [win(cas, i) for i in levels[-10:]]
medians = [cas[i]["seconds"]["median"] for i in levels]
# Knock-outs are asked for only where three or more runners play.
def runners(name):
    try:
        return json.dumps(json.load(open(f"assets/LevelPrefabs/{name}.json"))).count('"Character"')
    except OSError:
        return 0
crowded = [i for i in levels if runners(cas[i]["name"]) >= 3]
checks = [
    ("casual wins levels 1-3 in at least 80 % of rounds", all(win(cas, i) >= 0.8 for i in levels[:3])),
    ("casual wins every level in at least 35 % of rounds", all(win(cas, i) >= 0.35 for i in levels)),
    ("casual wins the last ten levels in at most 80 % on average", sum(last) / len(last) <= 0.8),
    ("casual median round 10-40 s on at least 90 % of levels",
     sum(10 <= m <= 40 for m in medians) >= 0.9 * len(medians)),
    ("casual 95th percentile under 90 s everywhere", all(cas[i]["seconds"]["p95"] < 90 for i in levels)),
    ("novice wins levels 1-3 in at least 60 % of rounds", all(win(nov, i) >= 0.6 for i in levels[:3])),
    ("expert wins every level in at least 85 % of rounds", all(win(exp, i) >= 0.85 for i in levels)),
    ("at least 0.3 knock-outs a round with three or more runners",
     bool(crowded) and all(cas[i]["knockouts"] >= 0.3 for i in crowded)),
]
for text, ok in checks:
    print(("ok    " if ok else "MISS  ") + text)
sys.exit(0 if all(ok for _, ok in checks) else 1)
PY
