// Rendered frame rate of a round-like scene at 720 x 1280 offscreen: 300 lettered cubes,
// 3 runners and a HUD canvas. Run once as is (all cores) and once with LP_NUM_THREADS=2;
// the software renderer reads that variable when the GL context is made.
#include "bench/RenderPace.h"
#include "bench/StandardLevel.h"
#include "tests/render/DemoScene.h"
#include "tests/support/TestWorld.h"

#include "platform/render/Offscreen.h"
#include "platform/render/Renderer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using lxbench::processCpuSeconds;

void runScene(benchmark::State& state, int cubes, bool hud) {
    lx::render::ensureContext();
    lxtest::TestWorld tw;
    auto scene = lxtest::buildDemoScene(tw.scene(), cubes, 3, hud);
    lx::render::OffscreenTarget target(720, 1280);
    target.run(tw.world(), 2);
    lx::render::OffscreenTarget::finish();
    float t = 0;
    double cpu0 = processCpuSeconds();
    for (auto _ : state) {
        // Move the runners so every frame has fresh transforms, like a round.
        t += 1.0f / 140.0f;
        for (size_t i = 0; i < scene.runners.size(); ++i)
            scene.runners[i]->transform().setPosition(
                lx::Vec3(-3 + 3 * float(i), 0, -2.5f + std::sin(t + float(i))));
        target.run(tw.world(), 1, 1.0f / 140.0f);
        lx::render::OffscreenTarget::finish();
    }
    // On a shared machine the wall time swings with the load; the CPU cost per frame does not.
    state.counters["cpuMsPerFrame"] = benchmark::Counter((processCpuSeconds() - cpu0) * 1000.0 /
                                                         double(std::max<int64_t>(1, state.iterations())));
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    const char* threads = std::getenv("LP_NUM_THREADS");
    state.SetLabel(std::string("LP_NUM_THREADS=") + (threads ? threads : "all"));
}

// The game itself: the shipped base scene, HUD and templates, with a standard level (a 10 x 8
// field, three runners) authored in memory and played by the bot. Every frame is a round's frame:
// logic, physics and the full draw.
void BM_RenderStandardLevel(benchmark::State& state) {
    lxbench::StandardLevel level;
    if (!level.started()) state.SkipWithError("the round did not start");
    auto& target = level.target();
    auto& renderer = level.renderer();
    target.run(level.world(), 2, 1.0f / 140.0f);
    lx::render::OffscreenTarget::finish();
    double cpu0 = processCpuSeconds();
    for (auto _ : state) {
        level.frame();
        lx::render::OffscreenTarget::finish();
    }
    state.counters["cpuMsPerFrame"] = benchmark::Counter((processCpuSeconds() - cpu0) * 1000.0 /
                                                         double(std::max<int64_t>(1, state.iterations())));
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["meshes"] = renderer.stats().meshInstances;
    state.counters["glyphs"] = renderer.stats().glyphs;
    state.counters["bandReused"] = renderer.stats().bandReused ? 1 : 0;
    const char* threads = std::getenv("LP_NUM_THREADS");
    state.SetLabel(std::string("LP_NUM_THREADS=") + (threads ? threads : "all"));
    // LEXIRUN_BENCH_SHOT=FILE keeps the last measured frame, to see what was measured.
    if (const char* shot = std::getenv("LEXIRUN_BENCH_SHOT")) lx::render::savePng(target.read(), shot);
}

void BM_RenderRound(benchmark::State& state) {
    runScene(state, 300, true);
}
void BM_RenderFieldOnly(benchmark::State& state) {
    runScene(state, 300, false);
}

} // namespace

BENCHMARK(BM_RenderStandardLevel)->Apply(lxbench::paced);
BENCHMARK(BM_RenderRound)->Apply(lxbench::paced);
BENCHMARK(BM_RenderFieldOnly)->Apply(lxbench::paced);
