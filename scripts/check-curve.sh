#!/usr/bin/env bash
# Plays the shipped levels at every skill over several seeds and checks the designed difficulty curve
# on seeds the levels were not tuned on; prints the curve table and, for each target, its 95% interval
# and whether it holds. Exit 1 when a target is missed, 2 when the study fails.
#
# Usage: scripts/check-curve.sh [--tune] [--seeds A,B,C] [--rounds N] [--jobs N] [--out DIR]
#                               [--levels 0,1,...] [--skill LIST] [path/to/lexirun] [-- extra sim options]
#   --tune     play the tuning seeds instead (what the levels were tuned on; never a proof)
#   --seeds    checking seeds (default: 101,202,303); a tuning seed is refused here
#   --rounds   rounds per level, skill and seed (default 70: 210 per level and skill over three seeds)
#   --out DIR  keep the pooled JSON (curve.json), the HTML report (curve.html) and the table there
#
# A target holds only if its 95% interval lies on the right side of it; a band holds if the point
# estimate lies inside it and its interval overlaps it. Differences between skills or blocks use the
# interval of the difference of two proportions (Newcombe's hybrid score interval).
set -euo pipefail
cd "$(dirname "$0")/.."

# The seeds the levels were tuned on. Checking seeds must differ from them.
TUNE_SEEDS="1,2,7,8"
seeds="101,202,303"
rounds=70
jobs=6
out=""
levels=""
skills="novice,casual,expert"
tune=0
LX="build/lexirun"
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --tune) tune=1; shift ;;
    --seeds) seeds="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --levels) levels="$2"; shift 2 ;;
    --skill) skills="$2"; shift 2 ;;
    --) shift; extra=("$@"); break ;;
    -*) echo "check-curve: unknown option $1" >&2; exit 2 ;;
    *) LX="$1"; shift ;;
  esac
done
if [ "$tune" = 1 ]; then
  seeds="$TUNE_SEEDS"
else
  IFS=, read -ra check <<<"$seeds"
  IFS=, read -ra tuned <<<"$TUNE_SEEDS"
  for s in "${check[@]}"; do
    for t in "${tuned[@]}"; do
      if [ "$s" = "$t" ]; then
        echo "check-curve: seed $s was used for tuning; check on other seeds (or pass --tune)" >&2
        exit 2
      fi
    done
  done
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
levelArgs=()
[ -n "$levels" ] && levelArgs=(--levels "$levels")
IFS=, read -ra seedList <<<"$seeds"
for s in "${seedList[@]}"; do
  echo "seed $s: playing every level at $skills, $rounds rounds each..." >&2
  "$LX" sim --skill "$skills" --rounds "$rounds" --seed "$s" --jobs "$jobs" "${levelArgs[@]}" "${extra[@]}" \
    --json "$work/seed-$s.json" >/dev/null 2>"$work/sim.log" || { tail -5 "$work/sim.log" >&2; exit 2; }
done

status=0
python3 - "$work" "$rounds" "$tune" "${seedList[@]}" <<'PY' || status=$?
import json, math, sys
work, rounds, tune, seeds = sys.argv[1], int(sys.argv[2]), sys.argv[3] == "1", sys.argv[4:]
# Pool the seeds into one study, each seed's rounds numbered after the previous seed's, so the game's
# own report (lexirun sim merge) can draw it.
pooled = None
for k, s in enumerate(seeds):
    d = json.load(open(f"{work}/seed-{s}.json"))
    for r in d["rounds"]:
        r["round"] += k * rounds
    if pooled is None:
        pooled = d
    else:
        pooled["rounds"] += d["rounds"]
pooled["roundsPerLevel"] = rounds * len(seeds)
pooled["shard"] = "1/1"
json.dump(pooled, open(f"{work}/pooled.json", "w"))

Z = 1.959964
def wilson(w, n):
    if n == 0: return (0.0, 1.0)
    p = w / n
    c = (p + Z * Z / (2 * n)) / (1 + Z * Z / n)
    h = Z * math.sqrt(p * (1 - p) / n + Z * Z / (4 * n * n)) / (1 + Z * Z / n)
    return (max(0.0, c - h), min(1.0, c + h))
def diff(a, b):
    """Interval of p_a - p_b (Newcombe's hybrid score interval); a, b are (wins, n)."""
    (wa, na), (wb, nb) = a, b
    pa, pb = wa / na, wb / nb
    la, ua = wilson(wa, na); lb, ub = wilson(wb, nb)
    d = pa - pb
    return (d, d - math.sqrt((pa - la) ** 2 + (ub - pb) ** 2), d + math.sqrt((ua - pa) ** 2 + (pb - lb) ** 2))

by = {}
for r in pooled["rounds"]:
    if r.get("error"): continue
    e = by.setdefault(r["skill"], {}).setdefault(r["level"], {"w": 0, "n": 0, "secs": [], "lost": 0, "near": 0,
                                                              "ko": 0, "kg": 0, "kt": 0,
                                                              "name": r.get("levelName", "")})
    e["n"] += 1
    e["w"] += 1 if r["win"] else 0
    e["secs"].append(r["seconds"])
    e["ko"] += r.get("knockouts", 0)
    e["kg"] += r.get("knockoutsGiven", 0)
    e["kt"] += r.get("knockoutsTaken", 0)
    if not r["win"]:
        e["lost"] += 1
        e["near"] += 1 if 2 * r.get("playerFilled", 0) >= 1 else 0
def pct(v, p):
    v = sorted(v)
    return v[max(1, math.ceil(p * len(v))) - 1] if v else 0
def pool(skill, levels):
    m = by.get(skill, {})
    return (sum(m[i]["w"] for i in levels if i in m), sum(m[i]["n"] for i in levels if i in m))

skillsPlayed = [s for s in ("novice", "casual", "expert") if s in by]
levels = sorted(set().union(*[set(by[s]) for s in skillsPlayed]))
lines = []
head = "level  name      " + "".join(f"{s:>20}" for s in skillsPlayed) + "  casual: median s  p95 s  near misses  KOs given taken"
lines.append(head)
for i in levels:
    row = f"{i + 1:>5}  {next((by[s][i]['name'] for s in skillsPlayed if i in by[s]), ''):<9}"
    for s in skillsPlayed:
        e = by[s].get(i)
        if not e or not e["n"]:
            row += f"{'-':>20}"; continue
        lo, hi = wilson(e["w"], e["n"])
        row += f"  {100 * e['w'] / e['n']:5.1f}% ({100 * lo:4.1f}-{100 * hi:5.1f})"
    c = by.get("casual", {}).get(i)
    if c and c["n"]:
        near = f"{100 * c['near'] / c['lost']:5.0f}%" if c["lost"] else "    -"
        row += (f"  {pct(c['secs'], .5):15.1f} {pct(c['secs'], .95):6.1f}  {near:>11} {c['ko'] / c['n']:4.2f}"
                f" {c['kg'] / c['n']:5.2f} {c['kt'] / c['n']:5.2f}")
    lines.append(row)
# Blocks of eight levels as the game numbers them (1-8, 9-16, ...), of the levels played.
blocks = [[i for i in levels if i // 8 == k] for k in sorted({i // 8 for i in levels})]
lines.append("")
lines.append("block   " + "".join(f"{s:>22}" for s in skillsPlayed))
for b, lv in enumerate(blocks):
    row = f"{lv[0] + 1:>2}-{lv[-1] + 1:<3}  "
    for s in skillsPlayed:
        w, n = pool(s, lv)
        lo, hi = wilson(w, n)
        row += f"  {100 * w / max(n, 1):5.1f}% ({100 * lo:4.1f}-{100 * hi:5.1f})" if n else f"{'-':>22}"
    lines.append(row)
table = "\n".join(lines)
print(table)
open(f"{work}/table.txt", "w").write(table + "\n")

checks = []
def atLeast(text, wins_n, target):
    w, n = wins_n
    if not n: checks.append((text, None, "no rounds")); return
    lo, hi = wilson(w, n)
    checks.append((text, lo >= target, f"{100 * w / n:.1f}% ({100 * lo:.1f}-{100 * hi:.1f})"))
def band(text, wins_n, a, b):
    w, n = wins_n
    if not n: checks.append((text, None, "no rounds")); return
    p = w / n; lo, hi = wilson(w, n)
    checks.append((text, a <= p <= b and lo <= b and hi >= a, f"{100 * p:.1f}% ({100 * lo:.1f}-{100 * hi:.1f})"))
def ahead(text, a, b, points):
    if not a[1] or not b[1]: checks.append((text, None, "no rounds")); return
    d, lo, hi = diff(a, b)
    checks.append((text, lo >= points, f"{100 * d:+.1f} points ({100 * lo:+.1f} to {100 * hi:+.1f})"))

if "casual" in by and blocks:
    atLeast("casual wins the first block (levels 1-8) in at least 85 % of rounds", pool("casual", blocks[0]), 0.85)
    if len(blocks) > 1:
        band(f"casual wins the last block (levels {blocks[-1][0] + 1}-{blocks[-1][-1] + 1}) in 55-70 % of rounds",
             pool("casual", blocks[-1]), 0.55, 0.70)
    for b in range(1, len(blocks)):
        ahead(f"casual block {b + 1} at least 4 points below block {b}",
              pool("casual", blocks[b - 1]), pool("casual", blocks[b]), 0.04)
if "novice" in by and blocks:
    atLeast("novice wins level 1 in at least 90 % of rounds", pool("novice", [levels[0]]), 0.90)
    atLeast("novice wins the first block in at least 70 % of rounds", pool("novice", blocks[0]), 0.70)
if "expert" in by:
    for i in levels:
        atLeast(f"expert wins level {i + 1} in at least 85 % of rounds", pool("expert", [i]), 0.85)
late = [i for i in levels if i >= 8]
if late and "casual" in by:
    # Averaged over the levels: every level weighs the same, and so do the pooled rounds here.
    if "expert" in by:
        ahead("from level 9, expert at least 10 points above casual", pool("expert", late), pool("casual", late), 0.10)
    if "novice" in by:
        ahead("from level 9, casual at least 10 points above novice", pool("casual", late), pool("novice", late), 0.10)
report = []
for text, ok, fig in checks:
    report.append(("ok    " if ok else "MISS  ") + f"{text}: {fig}")
if "casual" in by and blocks:
    lost = sum(by["casual"][i]["lost"] for i in blocks[-1] if i in by["casual"])
    near = sum(by["casual"][i]["near"] for i in blocks[-1] if i in by["casual"])
    if lost:
        report.append(("aim   " if near / lost >= 0.4 else "below ") +
                      f"near misses in casual losses on the last block (aim: at least 40 %): {100 * near / lost:.0f}%")
print()
print("\n".join(report))
print(f"\n{'tuning' if tune else 'checking'} seeds {', '.join(seeds)}; {rounds * len(seeds)} rounds per level and skill")
open(f"{work}/checks.txt", "w").write("\n".join(report) + "\n")
sys.exit(0 if all(ok for _, ok, _ in checks) else 1)
PY
if [ -n "$out" ]; then
  mkdir -p "$out"
  "$LX" sim merge "$work/pooled.json" --json "$out/curve.json" --html "$out/curve.html" >/dev/null
  cp "$work/table.txt" "$work/checks.txt" "$out/"
fi
exit $status
