// The round's mechanics at the frame rates a player's machine runs: frames of 1/140 s and 1/60 s
// (and an uneven mix) over physics steps of 0.02 s, through the shipped templates and levels.
#include "tests/characters/RunnerFixture.h"

#include "characters/ControllerBase.h"
#include "characters/EnemyController.h"
#include "flow/GameConfig.h"
#include "platform/core/Stats.h"
#include "platform/input/Joystick.h"
#include "platform/physics/Rigidbody.h"
#include "puzzle/AlphabetController.h"
#include "puzzle/WordArea.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace lx;
using Code::Character;

namespace {

// A schedule of frame durations, cycled.
struct Cadence {
    const char* name;
    std::vector<float> frames;
};

const std::vector<Cadence>& cadences() {
    static const std::vector<Cadence> all = {
        {"140 fps", {1.0f / 140}},
        {"60 fps", {1.0f / 60}},
        {"uneven", {1.0f / 240, 1.0f / 30, 1.0f / 140, 1.0f / 90, 1.0f / 45, 1.0f / 200}},
    };
    return all;
}

struct Clock {
    lxtest::TestWorld& w;
    const Cadence& c;
    size_t next = 0;
    void frame() { w.world().frame(c.frames[next++ % c.frames.size()]); }
    void advance(double seconds) {
        double end = w.world().time().time + seconds;
        while (w.world().time().time < end - 1e-9)
            frame();
    }
    // Frames until `done` holds or `seconds` of game time passed; whether it held.
    template <class F> bool until(F done, double seconds) {
        double end = w.world().time().time + seconds;
        while (!done()) {
            if (w.world().time().time >= end) return false;
            frame();
        }
        return true;
    }
};

bool inputOf(GameObject* runner) {
    return runner->getComponent<Code::ControllerBase>()->input;
}

GameObject* instantiate(lxtest::RunnerWorld& w, const char* path, const std::string& name, Vec3 at) {
    GameObject* go = w.scene().instantiate(*Content::get().loadPrefab(path));
    if (auto* t = go->getComponent<Code::Transporter>()) t->playerName = name;
    go->transform().setPosition(at);
    return go;
}

Code::LetterBlock* looseCube(lxtest::RunnerWorld& w, const std::string& letter, Vec3 at) {
    GameObject* go =
        w.scene().instantiate(*Content::get().loadPrefab("templates/LetterBlock"), at, Quat(1, 0, 0, 0));
    auto* b = go->getComponent<Code::LetterBlock>();
    b->SetLetter(letter);
    return b;
}

} // namespace

TEST(RealCadence, ARunnerRunningIntoAStandingRivalKnocksItOutAtEveryFrameRate) {
    for (const Cadence& c : cadences()) {
        SCOPED_TRACE(c.name);
        lxtest::RunnerWorld w;
        Clock clock{w, c};
        stats::reset();
        Joystick* stick = w.scene().createObject("Joystick")->addComponent<Joystick>();
        instantiate(w, "templates/RunnerCarrier", "player", {0, 0, 0});
        GameObject* player = instantiate(w, "templates/PlayerRunner", "player", {0, 0, 0});
        auto* rc =
            instantiate(w, "templates/RunnerCarrier", "enemy", {0, 0, 4})->getComponent<Code::Transporter>();
        GameObject* rival = instantiate(w, "templates/EnemyRunner", "enemy", {0, 0, 4});
        rival->getComponent<Character>()->transporter.reset(rc);
        clock.advance(0.1);
        rc->AddPart(&looseCube(w, "Q", {3, 0.5f, 4})->transform());
        stick->setExternalDirection({0, 1});
        EXPECT_TRUE(clock.until([] { return stats::get(stats::Counter::Knockouts) > 0; }, 2.0));
        EXPECT_EQ(stats::get(stats::Counter::Knockouts), 1);
        EXPECT_TRUE(rc->partList.empty());
        EXPECT_FALSE(inputOf(rival));
        EXPECT_TRUE(inputOf(player));
    }
}
