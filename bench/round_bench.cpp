// A round headless: game logic and physics together, frames per second of game time stepping.
#include "characters/Autoplay.h"
#include "characters/Character.h"
#include "characters/UserController.h"
#include "flow/GameConfig.h"
#include "flow/OrvixEvents.h"
#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/input/Joystick.h"
#include "puzzle/LetterBlock.h"
#include "puzzle/LevelAuthoring.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

// A level of `cols` x `rows` cubes and `runners` runners (the first is the player, steered by the bot).
void RoundFrames(benchmark::State& state) {
    const int cols = int(state.range(0)), rows = int(state.range(1)), runners = int(state.range(2));
    lx::log::setEcho(false);
    lx::random::seed(7);
    lx::Content::get().setRoot(LEXIRUN_CONTENT_DIR);

    // A crowded level needs more room than the shipped levels' bounds give.
    auto& bounds =
        lx::Content::get().load<Orvix::SOCodes::GameConfig>("GameData")->config.characterMovementBounds;
    const Orvix::Utils::Boundaries shipped = bounds;
    float half = std::max(7.5f, 0.75f * float(cols) + 2.0f);
    bounds.xmin = -half;
    bounds.xmax = half;
    bounds.zmax = std::max(shipped.zmax, bounds.zmin + 1.5f * float(rows) + 4.0f * float(runners) + 8.0f);

    Code::Authoring::LevelPlan plan;
    plan.name = "BenchLevel";
    plan.word = "ELEPHANT";
    plan.question = "Which animal has a trunk?";
    plan.picture = "emoji:🐘";
    plan.size = {cols, rows};
    plan.spacing = {1.5f, 1.5f};
    plan.runners.push_back({"player", ""});
    for (int i = 1; i < runners; ++i)
        plan.runners.push_back({i == 1 ? "enemy" : "enemy" + std::to_string(i), ""});
    lx::PrefabRef level = lx::Content::get().prefabFromJson(Code::Authoring::buildLevel(plan), "bench/level");

    // Each round lasts 30 s of game time, then a fresh level is built (outside the timing), so
    // the field never fills up with delivered cubes beyond what a real round holds.
    constexpr int kRoundFrames = 140 * 30;
    std::unique_ptr<lx::World> world;
    lx::Joystick* joystick = nullptr;
    Code::Character* player = nullptr;
    auto freshRound = [&] {
        world.reset();
        world = std::make_unique<lx::World>();
        lx::Content::get().attach(*world);
        joystick = world->scene().createObject("Joystick")->addComponent<lx::Joystick>();
        world->scene().instantiate(*level);
        Orvix::OrvixEvents::gameState = GameState::Game;
        world->frame(1.0f / 140);
        player = nullptr;
        for (auto* c : world->scene().findObjectsOfType<Code::Character>())
            if (c->getComponent<Code::UserController>()) player = c;
    };
    freshRound();

    long long frames = 0;
    double cubes = 0;
    for (auto _ : state) {
        if (frames > 0 && frames % kRoundFrames == 0) {
            state.PauseTiming();
            cubes = double(world->scene().findObjectsOfType<Code::LetterBlock>().size());
            freshRound();
            state.ResumeTiming();
        }
        // The bot re-aims 20 times a second, as often as a thumb would.
        if (player && frames % 7 == 0) joystick->setExternalDirection(Code::Autoplay::steer(*player));
        world->frame(1.0f / 140);
        // Keep everyone running after a board completes, so every frame does a round's work.
        Orvix::OrvixEvents::gameState = GameState::Game;
        ++frames;
    }
    if (cubes == 0) cubes = double(world->scene().findObjectsOfType<Code::LetterBlock>().size());
    state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["cubes"] = cubes;
    Orvix::OrvixEvents::gameState = GameState::Boot;
    bounds = shipped;
}

} // namespace

// The standard round: a 10 x 8 field and three runners.
BENCHMARK(RoundFrames)->Args({10, 8, 3})->Unit(benchmark::kMicrosecond)->MinTime(2.0);
// A crowded field: 1,600 cubes and 24 runners.
BENCHMARK(RoundFrames)->Args({40, 40, 24})->Unit(benchmark::kMicrosecond)->MinTime(2.0);
