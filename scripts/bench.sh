#!/usr/bin/env bash
# The performance suite: builds in Release, runs the benchmarks once and a 1,000-round sim on all
# cores, then prints one table of the project's figures against their targets.
#
#   scripts/bench.sh                  build into build-bench/ and run everything
#   BENCH_BUILD=dir scripts/bench.sh  another build directory
#   BENCH_NO_BUILD=1                  run the binaries already in the build directory
#   BENCH_SKIP_RENDER=1               leave out the offscreen rendering figures
#   BENCH_SKIP_WEB=1                  leave out the web page's figures (they need ./web --build-only)
#   BENCH_ONLY_SIDE=1                 only the window and the web page side by side (their frame rates
#                                     and the page's heap)
#   BENCH_SIM_ROUNDS=N                rounds of the sim figure (default 1000)
#   BENCH_GL_THREADS=N                rasterizer threads of both software GLs in the web / window
#                                     comparison (default 4; 0: one per core)
#   BENCH_SAVE_BASELINE=1             write this run's figures to bench/baseline.json
#
# Each figure is printed beside the committed baseline with the ratio now / baseline, so a
# regression shows at a glance. The physics step and the rendered frame also print their ratio to
# the libraries' own cost of the same scene (raw Bullet; a bare instanced fill), from the same run.
#
# Logic, physics and tweens run on the game's single thread; the sim uses every core.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD:-$root/build-bench}
sim_rounds=${BENCH_SIM_ROUNDS:-1000}

command -v python3 >/dev/null || { echo "bench.sh: python3 is needed to read the results" >&2; exit 2; }

if [[ -z "${BENCH_NO_BUILD:-}" ]]; then
    echo "== building (Release) in $build" >&2
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLEXIRUN_BENCH=ON >/dev/null
    if [[ -n "${BENCH_ONLY_SIDE:-}" ]]; then ninja -C "$build" lexirun >&2; else ninja -C "$build" lexirun lexirun_bench >&2; fi
fi

out=$(mktemp -d "${TMPDIR:-/tmp}/lexirun-bench-XXXXXX")
trap 'rm -rf "$out"' EXIT

# One run per family, so a benchmark that fails leaves the other figures standing. Frame rates are
# the median of three repetitions: on a shared machine one run can land in someone else's burst.
# The rendered frames and their bare fill make ratios: their repetitions alternate in one run, five
# each, so a slow spell of the machine falls on both sides rather than on one.
run() {
    local name=$1 filter=$2 reps=${BENCH_REPETITIONS:-3} mix=false
    shift 2
    if [[ $name == render* ]]; then
        reps=${BENCH_REPETITIONS:-5}
        mix=true
    fi
    echo "== $name" >&2
    env "$@" "$build/lexirun_bench" --benchmark_filter="$filter" --benchmark_format=json \
        --benchmark_repetitions="$reps" --benchmark_enable_random_interleaving="$mix" \
        --benchmark_out="$out/$name.json" --benchmark_out_format=json >/dev/null ||
        { echo "bench.sh: the $name benchmarks failed" >&2; rm -f "$out/$name.json"; }
}
if [[ -z "${BENCH_ONLY_SIDE:-}" ]]; then
    run round-standard '^RoundFrames/10/8/3(/|$)'
    run round-crowded '^RoundFrames/40/40/24(/|$)'
    run physics '^BM_PhysicsStep(RawBullet)?/'
    run tweens '^BM_TweenUpdate/5000(/|$)'
    run reload '^BM_SceneReloadWithALevel(/|$)'
fi
if [[ -z "${BENCH_SKIP_RENDER:-}" && -z "${BENCH_ONLY_SIDE:-}" ]]; then
    run render '^BM_Render(StandardLevel|Round|BareFill)(/|$)' SDL_VIDEODRIVER=offscreen
    run render-2 '^BM_Render(StandardLevel|BareFill)(/|$)' SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=2
fi

# The window (offscreen, Mesa's llvmpipe) and the web page (headless Chromium, SwiftShader) play the
# same round side by side: first level, seed 1, 1/140 s of game time per frame, 720 x 1280, the same
# number of rasterizer threads, neither capped to a display. Each times the same 600 frames of the
# round itself after a 120-frame warm-up (--time-frames; the page's ?time-frames), so start-up,
# shader compiles and the menu stay out. Runs alternate, and each side's figure is the median.
gl_threads=${BENCH_GL_THREADS:-4}
if [[ -z "${BENCH_SKIP_RENDER:-}" ]]; then
    have_web=
    if [[ -z "${BENCH_SKIP_WEB:-}" ]]; then
        if [[ -f "$root/build-web/index.html" ]] && command -v node >/dev/null; then
            have_web=1
        else
            echo "bench.sh: no web build (./web --build-only makes one): its figures are left out" >&2
        fi
    fi
    echo "== the window and the web page side by side, 720 x 1280, $gl_threads rasterizer threads" >&2
    : >"$out/side.txt"
    for ((i = 0; i < ${BENCH_REPETITIONS:-3}; i++)); do
        data=$(mktemp -d "$out/data-XXXXXX")
        lp=()
        [[ "$gl_threads" -gt 0 ]] && lp=(LP_NUM_THREADS="$gl_threads")
        env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "${lp[@]}" "$build/lexirun" --autoplay --seed 1 \
            --frame-dt 0.00714286 --width 720 --height 1280 --time-frames 600 --data-dir "$data" 2>/dev/null |
            sed -n 's/^timed: 600 frames in \([0-9.]*\) s.*/native \1/p' >>"$out/side.txt" ||
            echo "bench.sh: the window's timed run failed" >&2
        rm -rf "$data"
        if [[ -n "$have_web" ]]; then
            # The web tools' cache is shared by every clone on the machine: one user at a time.
            # The page times itself, so waiting for the lock does not count.
            LEXIRUN_GL_THREADS=$gl_threads flock /tmp/lexirun-web.lock node "$root/bench/web_bench.mjs" \
                "$root/build-web" 720 1280 600 0.00714286 1 >"$out/web-$i.json" ||
                { echo "bench.sh: the web page's run failed" >&2; rm -f "$out/web-$i.json"; }
        fi
    done
    python3 - "$out" "$gl_threads" <<'EOF3'
import glob, json, os, statistics, sys
out, threads = sys.argv[1], int(sys.argv[2])
native = [600 / float(l.split()[1]) for l in open(os.path.join(out, "side.txt")) if l.startswith("native ")]
web = []
for p in sorted(glob.glob(os.path.join(out, "web-*.json"))):
    try:
        web.append(json.load(open(p)))
    except ValueError:
        pass
result = {"threads": threads}
if native:
    result["nativeFps"] = statistics.median(native)
if web:
    result["webFps"] = statistics.median(w["fps"] for w in web)
    result["heapMiB"] = max(w["heapMiB"] for w in web)
json.dump(result, open(os.path.join(out, "side.json"), "w"))
EOF3
fi
if [[ -z "${BENCH_SKIP_RENDER:-}" && -z "${BENCH_ONLY_SIDE:-}" ]]; then
    echo "== the window's peak memory, 720 x 1280 offscreen" >&2
    python3 - "$build/lexirun" "$out/native.json" <<'EOF2' || echo "bench.sh: the window runs failed" >&2
import json, os, resource, subprocess, sys, tempfile, time
exe, dest = sys.argv[1], sys.argv[2]
env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
runs = {}
for frames in (1200,):
    with tempfile.TemporaryDirectory() as data:
        t = time.monotonic()
        p = subprocess.Popen([exe, "--autoplay", "--width", "720", "--height", "1280", "--frames", str(frames),
                              "--data-dir", data], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(p.pid, 0)
        if status != 0:
            sys.exit(1)
        runs[frames] = (time.monotonic() - t, usage.ru_maxrss / 1024)
result = {"peakMiB": max(r[1] for r in runs.values())}
# The same round in a real window on a private X display, with the sound device running (the
# offscreen run opens none): what a player's window holds.
import shutil
if shutil.which("Xvfb"):
    free = [n for n in range(120, 200) if not os.path.exists(f"/tmp/.X{n}-lock")]
    if free:
        n = free[0]
        x = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "800x1400x24", "-nolisten", "tcp"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            for _ in range(100):
                if os.path.exists(f"/tmp/.X11-unix/X{n}"):
                    break
                time.sleep(0.1)
            time.sleep(0.5)
            xenv = dict(os.environ, DISPLAY=f":{n}", SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy")
            with tempfile.TemporaryDirectory() as data:
                p = subprocess.Popen([exe, "--autoplay", "--width", "720", "--height", "1280", "--frames", "1200",
                                      "--data-dir", data], env=xenv, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
                _, status, usage = os.wait4(p.pid, 0)
                if status == 0:
                    result["windowPeakMiB"] = usage.ru_maxrss / 1024
        finally:
            x.terminate()
            x.wait()
json.dump(result, open(dest, "w"))
EOF2
fi
if [[ -z "${BENCH_ONLY_SIDE:-}" ]]; then
# Every authored level gets its share of the rounds.
levels=$(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))["levels"]))' \
    "$root/assets/data/LevelsData.json")
per_level=$(((sim_rounds + levels - 1) / levels))
echo "== sim: $per_level rounds on each of $levels levels, all cores" >&2
start=$(date +%s.%N)
"$build/lexirun" sim --skill casual --rounds "$per_level" --seed 1 --json "$out/sim.json" >"$out/sim.txt" 2>"$out/sim.err" ||
    { echo "bench.sh: the sim failed:" >&2; tail -3 "$out/sim.err" >&2; }
end=$(date +%s.%N)
echo "$start $end" >"$out/sim.time"
fi

python3 - "$out" "$root/bench/baseline.json" <<'EOF'
import json, os, sys

out, baseline_path = sys.argv[1], sys.argv[2]
try:
    baseline = json.load(open(baseline_path))
except (OSError, ValueError):
    baseline = {}
figures = {}

def load(name):
    p = os.path.join(out, name)
    if not os.path.exists(p) or os.path.getsize(p) == 0:
        return []
    return json.load(open(p)).get("benchmarks", [])

benches = []
for name in ("round-standard", "round-crowded", "physics", "tweens", "reload", "render"):
    benches += load(name + ".json")

def find(prefix, aggregate=None):
    for b in benches:
        name = b.get("run_name", b["name"])
        if not (name == prefix or name.startswith(prefix + "/")):
            continue
        if aggregate and b.get("aggregate_name") != aggregate:
            continue
        if not aggregate and b.get("run_type") == "aggregate":
            continue
        return b
    return None

# CPU time of the game's one thread: on a busy machine the wall clock also counts the waits.
def us(b):
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b.get("time_unit", "ns")]
    return b["cpu_time"] * scale

rows = []

def row(figure, value, unit, target=None, ok=None, num=None):
    was, ratio, key = "", "", figure.strip()
    if num is not None:
        figures[key] = num
        if baseline.get(key):
            was = f"{baseline[key]:,.3g}" if baseline[key] < 100 else f"{baseline[key]:,.0f}"
            ratio = f"{num / baseline[key]:.2f}"
    rows.append((figure, value, unit, was, ratio, target or "", "" if ok is None else ("yes" if ok else "NO")))

def missing(figure, target=None):
    row(figure, "-", "(failed)", target, False if target else None)

for args, label, goal in (("10/8/3", "standard round, 10 x 8 field, 3 runners", 8000),
                          ("40/40/24", "1,600 cubes and 24 runners", 400)):
    b = find("RoundFrames/" + args, "median") or find("RoundFrames/" + args)
    if b:
        fps = b["fps"]
        row(label, f"{fps:,.0f}", "frames/s", f">= {goal:,}", fps >= goal, fps)
        row("  time per frame", f"{1000.0 / fps:.3f}", "ms")
    else:
        missing(label, f">= {goal:,}")
for n in (100, 2000):
    b = find(f"BM_PhysicsStep/{n}", "median")
    raw = find(f"BM_PhysicsStepRawBullet/{n}", "median")
    if b:
        row(f"physics step, {n:,} cubes", f"{us(b):.1f}", "us/step", num=us(b))
    else:
        missing(f"physics step, {n:,} cubes")
    if raw:
        row(f"  raw Bullet, same {n:,} cubes", f"{us(raw):.1f}", "us/step", num=us(raw))
    if b and raw:
        r = us(b) / us(raw)
        row(f"  ours / raw Bullet, {n:,} cubes", f"{r:.2f}", "x", "<= 1.3", r <= 1.3)
b = find("BM_TweenUpdate/5000")
if b:
    row("tween update, 5,000 tweens", f"{us(b):.1f}", "us/frame", num=us(b))
else:
    missing("tween update, 5,000 tweens")
b = find("BM_SceneReloadWithALevel")
if b:
    row("scene reload with a level", f"{us(b) / 1000:.2f}", "ms", num=us(b) / 1000)
else:
    missing("scene reload with a level")
def render_row(prefix, label, goal=None):
    b = find(prefix, "median") or find(prefix)
    target = f">= {goal}" if goal else None
    if b:
        row(label, f"{b['fps']:.0f}", "frames/s", target, b["fps"] >= goal if goal else None, b["fps"])
    elif not os.environ.get("BENCH_SKIP_RENDER"):
        missing(label, target)
    return b

# Frame time of the game's frame over the bare fill's.
def fill_ratio(ours, fill, label, goal):
    if ours and fill:
        r = fill["fps"] / ours["fps"]
        row(label, f"{r:.2f}", "x", f"<= {goal}", r <= goal)

# The game's own standard level (10 x 8 field, 3 runners, HUD), then a heavier scene of 300 cubes.
ours = render_row("BM_RenderStandardLevel", "rendered standard level, 720 x 1280 offscreen, all cores", 250)
fill = render_row("BM_RenderBareFill", "  bare fill of its meshes, all cores")
fill_ratio(ours, fill, "  frame time / bare fill, all cores", 1.8)
render_row("BM_RenderRound", "  300 lettered cubes and a HUD, all cores")
if not os.environ.get("BENCH_SKIP_RENDER"):
    benches[:] = [b for b in benches if not b.get("run_name", b["name"]).startswith("BM_Render")]
    benches += load("render-2.json")
    ours = render_row("BM_RenderStandardLevel", "rendered standard level, LP_NUM_THREADS=2", 60)
    fill = render_row("BM_RenderBareFill", "  bare fill of its meshes, LP_NUM_THREADS=2")
    fill_ratio(ours, fill, "  frame time / bare fill, LP_NUM_THREADS=2", 2.0)

def load_one(name):
    try:
        return json.load(open(os.path.join(out, name)))
    except (OSError, ValueError):
        return None

side_rows = len(rows)
if not os.environ.get("BENCH_SKIP_RENDER"):
    side = load_one("side.json") or {}
    threads = side.get("threads", 0)
    budget = f"{threads} GL threads" if threads else "GL threads per core"
    if "nativeFps" in side:
        row(f"the window, first level's round, 720 x 1280, {budget}", f"{side['nativeFps']:.0f}", "frames/s",
            num=side["nativeFps"])
    else:
        missing(f"the window, first level's round, 720 x 1280, {budget}")
    web = None if os.environ.get("BENCH_SKIP_WEB") else side
    if web and "webFps" in web:
        row("  the web page, same round, frames and size, headless Chromium", f"{web['webFps']:.0f}", "frames/s",
            num=web["webFps"])
        if "nativeFps" in side:
            r = web["webFps"] / side["nativeFps"]
            row("  web / window frames per second", f"{r:.2f}", "x", ">= 0.5", r >= 0.5)
        row("  wasm heap after the round (HEAP8.length)", f"{web['heapMiB']:.0f}", "MiB", "<= 64",
            web["heapMiB"] <= 64, web["heapMiB"])
    elif not os.environ.get("BENCH_SKIP_WEB"):
        missing("  the web page, same round, frames and size, headless Chromium", ">= 0.5 x the window")
if os.environ.get("BENCH_ONLY_SIDE"):
    rows[:] = rows[side_rows:]
if not os.environ.get("BENCH_SKIP_RENDER") and not os.environ.get("BENCH_ONLY_SIDE"):
    native = load_one("native.json")
    if native:
        row("the window's peak resident memory, 720 x 1280 offscreen", f"{native['peakMiB']:.0f}", "MiB", "<= 140",
            native["peakMiB"] <= 140, native["peakMiB"])
        if "windowPeakMiB" in native:
            row("  the same in a window on X, with sound", f"{native['windowPeakMiB']:.0f}", "MiB", "<= 140",
                native["windowPeakMiB"] <= 140, native["windowPeakMiB"])
    else:
        missing("the window's peak resident memory, 720 x 1280 offscreen", "<= 140")

if not os.environ.get("BENCH_ONLY_SIDE"):
    start, end = map(float, open(os.path.join(out, "sim.time")).read().split())
    try:
        rounds = len(json.load(open(os.path.join(out, "sim.json")))["rounds"])
    except (OSError, ValueError, KeyError):
        rounds = 0
    secs = end - start
    row(f"sim of {rounds:,} rounds, {os.cpu_count()} cores", f"{secs:.1f}", "s", "< 60",
        rounds > 0 and secs < 60, secs if rounds > 0 else None)

head = ("figure", "value", "unit", "baseline", "ratio", "target", "met")
w = [max(len(r[i]) for r in rows + [head]) for i in range(len(head))]
line = lambda r: (f"{r[0]:<{w[0]}}  {r[1]:>{w[1]}}  {r[2]:<{w[2]}}  {r[3]:>{w[3]}}  {r[4]:>{w[4]}}  "
                  f"{r[5]:<{w[5]}}  {r[6]}").rstrip()
print(line(head))
print("-" * (sum(w) + 12))
for r in rows:
    print(line(r))
if os.environ.get("BENCH_SAVE_BASELINE") and os.environ.get("BENCH_ONLY_SIDE"):
    print("baseline not written: BENCH_ONLY_SIDE measures only part of it")
elif os.environ.get("BENCH_SAVE_BASELINE"):
    with open(baseline_path, "w") as f:
        json.dump({k: round(v, 4) for k, v in figures.items()}, f, indent=2, sort_keys=True)
        f.write("\n")
    print(f"baseline written to {baseline_path}")
EOF
