#pragma once
// The game's standard level (a 10 x 8 field, three runners) authored in memory, loaded through the
// shipped base scene and templates and played by the bot up to the round. Shared by the rendered
// frame benchmark and its bare-fill baseline, so both draw the same field from the same camera.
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
#include "tests/support/TestWorld.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <sys/resource.h>
#include <unistd.h>

namespace lxbench {

// CPU seconds of every thread of the process: the software renderer's workers included.
inline double processCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto sec = [](timeval t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return sec(u.ru_utime) + sec(u.ru_stime);
}

class StandardLevel {
  public:
    StandardLevel() : scratch_(lxtest::makeTempDir("render-bench")) {
        lx::render::ensureContext();
        lx::log::setEcho(std::getenv("LEXIRUN_BENCH_LOG") != nullptr);
        lx::random::seed(7);
        lx::SaveStore::get().open(scratch_);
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
        content.addPrefab(
            "LevelPrefabs/BenchStandard",
            content.prefabFromJson(Code::Authoring::buildLevel(plan), "LevelPrefabs/BenchStandard"));
        levels_ = content.load<Orvix::SOCodes::LevelsData>("LevelsData");
        shipped_ = levels_->levels;
        levels_->levels = {"BenchStandard"};

        world_ = std::make_unique<lx::World>();
        content.attach(*world_);
        target_ = std::make_unique<lx::render::OffscreenTarget>(720, 1280);
        content.load<Orvix::SOCodes::GameConfig>(Orvix::Editor::OrvixConsts::currentGameDataName);
        world_->loadSceneNow(0);
        bot.rounds = 1 << 30;
        // To the round without drawing: the bot taps play on the menu.
        auto& r = renderer();
        r.drawEveryFrame = false;
        for (int i = 0; i < 600 && Orvix::OrvixEvents::gameState != GameState::Game; ++i) {
            target_->run(*world_, 1, 1.0f / 140.0f);
            bot.step(*world_);
        }
        r.drawEveryFrame = true;
        started_ = Orvix::OrvixEvents::gameState == GameState::Game;
    }

    ~StandardLevel() {
        Orvix::OrvixEvents::gameState = GameState::Boot;
        target_.reset();
        world_.reset();
        levels_->levels = shipped_;
        std::error_code ec;
        std::filesystem::remove_all(scratch_, ec);
    }

    StandardLevel(const StandardLevel&) = delete;
    StandardLevel& operator=(const StandardLevel&) = delete;

    bool started() const { return started_; }
    lx::World& world() { return *world_; }
    lx::render::OffscreenTarget& target() { return *target_; }
    lx::render::Renderer& renderer() { return world_->system<lx::render::Renderer>(); }

    /// One round's frame: logic, physics and the full draw; the round never ends.
    void frame() {
        target_->run(*world_, 1, 1.0f / 140.0f);
        bot.step(*world_);
        Orvix::OrvixEvents::gameState = GameState::Game;
    }

    Code::Autoplay bot;

  private:
    std::filesystem::path scratch_;
    std::shared_ptr<Orvix::SOCodes::LevelsData> levels_;
    std::vector<std::string> shipped_;
    std::unique_ptr<lx::World> world_;
    std::unique_ptr<lx::render::OffscreenTarget> target_;
    bool started_ = false;
};

} // namespace lxbench
