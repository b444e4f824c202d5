// Rendered frame rate of a round-like scene at 720 x 1280 offscreen: 300 lettered cubes,
// 3 runners and a HUD canvas. Run once as is (all cores) and once with LP_NUM_THREADS=2;
// the software renderer reads that variable when the GL context is made.
#include "tests/render/DemoScene.h"
#include "tests/support/TestWorld.h"

#include "characters/Autoplay.h"
#include "flow/GameConfig.h"
#include "flow/LevelsData.h"
#include "flow/OrvixConsts.h"
#include "flow/OrvixEvents.h"
#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/render/Offscreen.h"
#include "platform/render/Renderer.h"
#include "platform/services/SaveStore.h"
#include "puzzle/LevelAuthoring.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// CPU seconds of every thread of the process: the software renderer's workers included.
double processCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto sec = [](timeval t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return sec(u.ru_utime) + sec(u.ru_stime);
}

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
    lx::render::ensureContext();
    lx::log::setEcho(false);
    lx::random::seed(7);
    auto scratch =
        std::filesystem::temp_directory_path() / ("lexirun-render-bench-" + std::to_string(getpid()));
    lx::SaveStore::get().open(scratch);
    auto& content = lx::Content::get();
    content.setRoot(LEXIRUN_CONTENT_DIR);

    Code::Authoring::LevelPlan plan;
    plan.name = "BenchStandard";
    plan.word = "APPLE";
    plan.question = "Which red fruit grows on trees?";
    plan.picture = "emoji:\xF0\x9F\x8D\x8E";
    plan.size = {10, 8};
    plan.spacing = {1.5f, 1.5f};
    plan.runners = {{"player", ""}, {"enemy", ""}, {"rival2", ""}};
    content.addPrefab("LevelPrefabs/BenchStandard", content.prefabFromJson(Code::Authoring::buildLevel(plan),
                                                                           "LevelPrefabs/BenchStandard"));
    auto levels = content.load<Orvix::SOCodes::LevelsData>("LevelsData");
    const auto shippedLevels = levels->levels;
    levels->levels = {"BenchStandard"};

    {
        lx::World world;
        content.attach(world);
        lx::render::OffscreenTarget target(720, 1280);
        content.load<Orvix::SOCodes::GameConfig>(Orvix::Editor::OrvixConsts::currentGameDataName);
        world.loadSceneNow(0);
        auto& renderer = world.system<lx::render::Renderer>();
        Code::Autoplay bot;
        bot.rounds = 1 << 30;
        // To the round without drawing: the bot taps play on the menu.
        renderer.drawEveryFrame = false;
        for (int i = 0; i < 600 && Orvix::OrvixEvents::gameState != GameState::Game; ++i) {
            target.run(world, 1, 1.0f / 140.0f);
            bot.step(world);
        }
        renderer.drawEveryFrame = true;
        if (Orvix::OrvixEvents::gameState != GameState::Game) state.SkipWithError("the round did not start");
        target.run(world, 2, 1.0f / 140.0f);
        lx::render::OffscreenTarget::finish();
        double cpu0 = processCpuSeconds();
        for (auto _ : state) {
            target.run(world, 1, 1.0f / 140.0f);
            bot.step(world);
            // Keep the round going after a board completes, so every frame is a round's frame.
            Orvix::OrvixEvents::gameState = GameState::Game;
            lx::render::OffscreenTarget::finish();
        }
        state.counters["cpuMsPerFrame"] = benchmark::Counter(
            (processCpuSeconds() - cpu0) * 1000.0 / double(std::max<int64_t>(1, state.iterations())));
        state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
        state.counters["meshes"] = renderer.stats().meshInstances;
        state.counters["glyphs"] = renderer.stats().glyphs;
        const char* threads = std::getenv("LP_NUM_THREADS");
        state.SetLabel(std::string("LP_NUM_THREADS=") + (threads ? threads : "all"));
        // LEXIRUN_BENCH_SHOT=FILE keeps the last measured frame, to see what was measured.
        if (const char* shot = std::getenv("LEXIRUN_BENCH_SHOT")) lx::render::savePng(target.read(), shot);
        Orvix::OrvixEvents::gameState = GameState::Boot;
    }
    levels->levels = shippedLevels;
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
}

void BM_RenderRound(benchmark::State& state) {
    runScene(state, 300, true);
}
void BM_RenderFieldOnly(benchmark::State& state) {
    runScene(state, 300, false);
}

} // namespace

BENCHMARK(BM_RenderStandardLevel)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_RenderRound)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_RenderFieldOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
