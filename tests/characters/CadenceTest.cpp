// The round's mechanics at the frame rates a player's machine runs: frames of 1/140 s and 1/60 s
// (and an uneven mix) over physics steps of 0.02 s, through the shipped templates and levels.
#include "tests/characters/RunnerFixture.h"

#include "characters/ControllerBase.h"
#include "characters/EnemyController.h"
#include "flow/DataContainer.h"
#include "flow/GameConfig.h"
#include "platform/content/Content.h"
#include "platform/core/Stats.h"
#include "platform/input/Joystick.h"
#include "platform/physics/Rigidbody.h"
#include "platform/services/Audio.h"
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

namespace {
// Runs its object at a fixed velocity inside physics steps, as the controllers do.
struct Pusher : Component {
    Vec3 velocity{0};
    void onPhysicsStep() override {
        transform().translate(velocity * lx::time().fixedDeltaTime, Space::World);
    }
};
} // namespace

namespace {
// The player's and a rival's runner from the shipped templates, each with its carrier, facing each
// other along z; the rival stands still unless a test moves it.
struct Duel {
    lxtest::RunnerWorld w;
    Clock clock;
    Joystick* stick;
    GameObject* player;
    Code::Transporter* pc;
    GameObject* rival;
    Code::Transporter* rc;
    Duel(const Cadence& c, Vec3 playerAt, Vec3 rivalAt) : clock{w, c} {
        stats::reset();
        stick = w.scene().createObject("Joystick")->addComponent<Joystick>();
        pc = instantiate(w, "templates/RunnerCarrier", "player", playerAt)->getComponent<Code::Transporter>();
        player = instantiate(w, "templates/PlayerRunner", "player", playerAt);
        rc = instantiate(w, "templates/RunnerCarrier", "enemy", rivalAt)->getComponent<Code::Transporter>();
        rival = instantiate(w, "templates/EnemyRunner", "enemy", rivalAt);
        rival->getComponent<Character>()->transporter.reset(rc);
        // The round runs, the rival stands (it is steered by hand when it moves at all).
        rival->getComponent<Code::EnemyController>()->setEnabled(false);
        clock.advance(0.1);
    }
};
} // namespace

TEST(RealCadence, ARunnerRunningIntoAStandingRivalKnocksItOutAtEveryFrameRate) {
    for (const Cadence& c : cadences()) {
        SCOPED_TRACE(c.name);
        Duel d(c, {0, 0, 0}, {0, 0, 4});
        d.rc->AddPart(&looseCube(d.w, "Q", {3, 0.5f, 4})->transform());
        d.stick->setExternalDirection({0, 1});
        EXPECT_TRUE(d.clock.until([] { return stats::get(stats::Counter::Knockouts) > 0; }, 2.0));
        EXPECT_EQ(stats::get(stats::Counter::Knockouts), 1);
        EXPECT_TRUE(d.rc->partList.empty());
        EXPECT_FALSE(inputOf(d.rival));
        EXPECT_TRUE(inputOf(d.player));
    }
}

// A cube knocked loose while it is still hopping onto a stack tumbles from where it is: its hop
// never lands, so it makes no jump to the stack and no pick-up sound.
TEST(RealCadence, ACubeKnockedLooseInMidHopTumblesFromWhereItIsWithNoPickUpSound) {
    for (const Cadence& c : cadences()) {
        SCOPED_TRACE(c.name);
        auto audio = std::make_shared<RecordingAudio>();
        audio::setBackend(audio);
        Duel d(c, {0, 0, 1.5f}, {0, 0, 4});
        Code::LetterBlock* cube = looseCube(d.w, "H", {3, 0.5f, 4});
        d.stick->setExternalDirection({0, 1});
        d.clock.advance(0.2); // the player is 0.2 s from running into the rival
        d.rc->AddPart(&cube->transform());
        Vec3 before = cube->transform().position();
        bool hopping = false;
        ASSERT_TRUE(d.clock.until(
            [&] {
                if (stats::get(stats::Counter::Knockouts) > 0) return true;
                before = cube->transform().position();
                hopping = cube->stackJump.isActive();
                return false;
            },
            1.0));
        ASSERT_TRUE(hopping) << "the knock-out came after the hop";
        EXPECT_LT(glm::distance(cube->transform().position(), before), 0.5f);
        EXPECT_FALSE(cube->stacked);
        d.clock.advance(1.0);
        EXPECT_EQ(cube->transform().parent(), nullptr);
        for (const std::string& cue : audio->played)
            EXPECT_NE(cue, "pickup");
        audio::setBackend(nullptr);
    }
}

namespace {

// The first level booted, with the player's pieces at hand.
struct Round {
    lxtest::TestWorld w;
    Clock clock;
    Joystick* stick = nullptr;
    GameObject* player = nullptr;
    Code::Transporter* carrier = nullptr;
    Code::WordArea* board = nullptr;
    explicit Round(const Cadence& c) : clock{w, c} {
        w.boot();
        clock.frame();
        // The round runs (the player steers only then) with the rivals standing where they are.
        Orvix::OrvixEvents::StartGame(Orvix::DataContainer::Make());
        for (auto* rival : w.scene().findObjectsOfType<Code::EnemyController>())
            rival->setEnabled(false);
        stick = w.scene().findObjectOfType<Joystick>();
        player = &w.scene().findObjectOfType<Code::UserController>()->gameObject();
        carrier = player->getComponent<Character>()->transporter.get();
        for (auto* b : w.scene().findObjectsOfType<Code::WordArea>())
            if (b->playerName == "player") board = b;
    }
    int delivered() const { return board->truePoint / 10 + board->failPoint; }
    // Loads n cubes from the field onto the player's stack.
    void load(int n) {
        for (auto* cube : w.scene().findObjectsOfType<Code::LetterBlock>()) {
            if (n == 0) break;
            if (cube->stacked) continue;
            carrier->AddPart(&cube->transform());
            --n;
        }
    }
    bool insideBoard() const {
        Vec3 p = player->transform().position(), b = board->transform().position();
        return std::abs(p.x - b.x) < 1.5f && std::abs(p.z - b.z) < 1.0f;
    }
    // Steers the player at full speed straight at a world point until it is within `r` of it.
    bool runTo(Vec3 target, float r, double seconds = 6) {
        return clock.until(
            [&] {
                Vec3 d = target - player->transform().position();
                d.y = 0;
                if (glm::length(d) < r) return true;
                d = glm::normalize(d);
                stick->setExternalDirection({d.x, d.z});
                return false;
            },
            seconds);
    }
};

} // namespace

TEST(RealCadence, ARunnerThatStopsOnItsBoardUnloadsEverythingItCarries) {
    for (const Cadence& c : cadences()) {
        SCOPED_TRACE(c.name);
        Round r(c);
        r.load(4);
        r.clock.advance(0.6); // the jumps land
        Vec3 b = r.board->transform().position();
        // Across the whole first level, however wide its field is authored.
        ASSERT_TRUE(r.runTo({b.x, 0, b.z}, 0.3f, 20));
        r.stick->setExternalDirection({0, 0});
        int carried = r.delivered() + int(r.carrier->partList.size()); // more were picked up on the way
        EXPECT_TRUE(r.clock.until([&] { return r.carrier->partList.empty(); }, 0.1 * carried + 0.2))
            << r.carrier->partList.size() << " of " << carried << " cubes left";
        EXPECT_EQ(r.delivered(), carried);
    }
}

TEST(RealCadence, ARunnerCrossingItsBoardAtFullSpeedUnloadsOnTheWay) {
    for (const Cadence& c : cadences()) {
        SCOPED_TRACE(c.name);
        Round r(c);
        r.load(4);
        r.clock.advance(0.6);
        Vec3 b = r.board->transform().position();
        ASSERT_TRUE(r.runTo({b.x, 0, b.z - 3}, 0.3f));
        // Straight through the board and beyond, the stick held all the way: the runner is held
        // while its stack unloads, then runs on.
        r.stick->setExternalDirection({0, 1});
        EXPECT_TRUE(r.clock.until([&] { return r.delivered() >= 1; }, 1.0));
        EXPECT_TRUE(r.clock.until([&] { return r.carrier->partList.empty(); }, 2.0));
        // The area reaches the far edge: the runner runs on through it, a second at full speed.
        float emptiedAt = r.player->transform().position().z;
        r.clock.advance(1.0);
        EXPECT_GT(r.player->transform().position().z, emptiedAt + 2);
    }
}

// A runner that is already standing in its board when it gets a cube (one lying in the board's area,
// or a stack emptied and refilled there) unloads it without having to leave and come back.
TEST(RealCadence, ACubeTakenWhileStandingInTheBoardIsUnloadedThere) {
    for (const Cadence& c : cadences()) {
        SCOPED_TRACE(c.name);
        Round r(c);
        Vec3 b = r.board->transform().position();
        r.player->transform().setPosition({b.x, 0, b.z});
        r.clock.advance(0.3); // entered empty-handed
        ASSERT_TRUE(r.carrier->partList.empty());
        r.load(2);
        EXPECT_TRUE(r.clock.until([&] { return r.carrier->partList.empty(); }, 0.4));
        EXPECT_EQ(r.delivered(), 2);
    }
}

TEST(RealCadence, ALooseCubeFlyingIntoARunnerBouncesOffAndIsPickedUpOnceItLiesStill) {
    for (const Cadence& c : cadences()) {
        SCOPED_TRACE(c.name);
        lxtest::RunnerWorld w;
        Clock clock{w, c};
        GameObject* ground = w.scene().createObject("Ground");
        ground->transform().setPosition({0, -0.5f, 0});
        ground->addComponent<BoxCollider>()->setSize({40, 1, 40});
        Joystick* stick = w.scene().createObject("Joystick")->addComponent<Joystick>();
        auto* carrier =
            instantiate(w, "templates/RunnerCarrier", "player", {0, 0, 0})->getComponent<Code::Transporter>();
        GameObject* player = instantiate(w, "templates/PlayerRunner", "player", {0, 0, 0});
        Code::LetterBlock* cube = looseCube(w, "K", {2.2f, 0.6f, 0});
        clock.advance(0.2);
        cube->Destruct(); // knocked loose, as off a scattered stack
        cube->getComponent<Rigidbody>()->setVelocity({-5, 0, 0});
        float nearest = 10;
        clock.until(
            [&] {
                nearest = std::min(nearest, std::abs(cube->transform().position().x));
                return false;
            },
            0.6);
        EXPECT_LT(nearest, 1.1f) << "the cube never reached the runner's trigger";
        EXPECT_TRUE(carrier->partList.empty()) << "stacked at " << cube->speed() << " units/s";
        // Once it lies still, running into it again stacks it (only a new entry counts, so the runner
        // first steps back from where the cube came to rest).
        ASSERT_TRUE(clock.until([&] { return cube->speed() < 0.05f; }, 2.0));
        stick->setExternalDirection({-1, 0});
        clock.advance(0.5);
        EXPECT_TRUE(clock.until(
            [&] {
                Vec3 d = cube->transform().position() - player->transform().position();
                stick->setExternalDirection(glm::normalize(Vec2(d.x, d.z)));
                return !carrier->partList.empty();
            },
            2.0));
    }
}

TEST(RealCadence, RunnersMeetingAtTheSamePaceBounceOffWithNothingLost) {
    for (const Cadence& c : cadences()) {
        SCOPED_TRACE(c.name);
        Duel d(c, {0.3f, 0, 0}, {0, 0, 5});
        d.pc->AddPart(&looseCube(d.w, "P", {4, 0.5f, 0})->transform());
        d.rc->AddPart(&looseCube(d.w, "R", {4, 0.5f, 5})->transform());
        float pace = d.w.config().speed;
        d.stick->setExternalDirection({0, 1});
        d.rival->addComponent<Pusher>()->velocity = Vec3(0, 0, -pace);
        // Head on until they have passed through each other.
        EXPECT_TRUE(d.clock.until(
            [&] { return d.player->transform().position().z > d.rival->transform().position().z + 1; }, 2.0));
        EXPECT_EQ(stats::get(stats::Counter::Knockouts), 0);
        EXPECT_EQ(d.pc->partList.size(), 1u);
        EXPECT_EQ(d.rc->partList.size(), 1u);
    }
}

// A stack knocked loose at the edge of the field lands inside the runners' reach and on the ground.
TEST(RealCadence, AStackScatteredAtTheFieldsEdgeLandsWhereRunnersCanReachIt) {
    for (const Cadence& c : cadences()) {
        SCOPED_TRACE(c.name);
        Round r(c);
        stats::reset();
        const auto& bounds =
            r.w.scene().findObjectOfType<Code::WordArea>()->Data().config.characterMovementBounds;
        Character* rival = nullptr;
        for (auto* ch : r.w.scene().findObjectsOfType<Character>())
            if (ch->playerName == "enemy") rival = ch;
        ASSERT_NE(rival, nullptr);
        rival->transform().setPosition({bounds.xmax, 0, -4});
        r.player->transform().setPosition({bounds.xmax - 2.5f, 0, -4});
        r.clock.frame();
        std::vector<lx::Ref<Code::LetterBlock>> cubes;
        for (auto* cube : r.w.scene().findObjectsOfType<Code::LetterBlock>())
            if (!cube->stacked && cubes.size() < 8 && rival->transporter->AddPart(&cube->transform()))
                cubes.emplace_back(cube);
        r.clock.advance(0.6);
        r.stick->setExternalDirection({1, 0});
        ASSERT_TRUE(r.clock.until([] { return stats::get(stats::Counter::Knockouts) > 0; }, 2.0));
        r.stick->setExternalDirection({0, 0});
        r.clock.advance(3.0);
        for (auto& cube : cubes) {
            ASSERT_TRUE(cube);
            Vec3 p = cube->transform().position();
            // The edge is enforced before each step, so a cube may end a step a hair past it.
            const float hair = 0.05f;
            EXPECT_GE(p.x, bounds.xmin - hair);
            EXPECT_LE(p.x, bounds.xmax + hair);
            EXPECT_GE(p.z, bounds.zmin - hair);
            EXPECT_LE(p.z, bounds.zmax + hair);
            EXPECT_GT(p.y, 0.0f) << "below the ground";
        }
    }
}

// At its own board a runner is safe: a faster rival running into it while it unloads bounces off,
// and every cube it carried reaches the board.
TEST(RealCadence, ARunnerInItsOwnBoardsAreaKeepsItsStackWhenAFasterRivalRunsIntoIt) {
    for (const Cadence& c : cadences()) {
        SCOPED_TRACE(c.name);
        Round r(c);
        stats::reset();
        Character* rival = nullptr;
        for (auto* ch : r.w.scene().findObjectsOfType<Character>())
            if (ch->playerName == "enemy") rival = ch;
        ASSERT_NE(rival, nullptr);
        r.load(6);
        r.clock.advance(0.6);
        Character* me = r.player->getComponent<Character>();
        Vec3 home = r.board->HomePoint(r.player->transform().position());
        ASSERT_TRUE(r.clock.until(
            [&] {
                Vec3 d = home - r.player->transform().position();
                d.y = 0;
                if (me->insideOwnBoard()) return true;
                d = glm::normalize(d);
                r.stick->setExternalDirection({d.x, d.z});
                return false;
            },
            20));
        r.stick->setExternalDirection({0, 0});
        int carried = r.delivered() + int(r.carrier->partList.size());
        ASSERT_GE(r.carrier->partList.size(), 4u);
        // The rival comes in from the side at one and a half times the runners' pace.
        Vec3 p = r.player->transform().position();
        rival->transform().setPosition(p + Vec3(-1.5f, 0, 0));
        float pace = r.w.scene().findObjectOfType<Code::WordArea>()->Data().config.speed;
        rival->gameObject().addComponent<Pusher>()->velocity = Vec3(1.5f * pace, 0, 0);
        EXPECT_TRUE(r.clock.until([&] { return rival->transform().position().x > p.x + 1.5f; }, 2.0));
        EXPECT_EQ(stats::get(stats::Counter::Knockouts), 0);
        EXPECT_TRUE(r.clock.until([&] { return r.carrier->partList.empty(); }, 1.0));
        EXPECT_EQ(r.delivered(), carried);
        EXPECT_TRUE(inputOf(r.player));
    }
}

// No round is lost before the player could act: the rivals set off once the player first moves,
// or after the grace time if it stands still.
TEST(RealCadence, RivalsSetOffOnThePlayersFirstMoveOrAfterTheGraceTime) {
    const double grace = Code::EnemyController::kGraceSeconds;
    for (bool playerMoves : {false, true}) {
        SCOPED_TRACE(playerMoves ? "the player moves at 0.5 s" : "the player stands still");
        Round r(cadences()[0]);
        std::vector<std::pair<Character*, Vec3>> rivals;
        for (auto* ch : r.w.scene().findObjectsOfType<Character>())
            if (ch->getComponent<Code::EnemyController>())
                rivals.emplace_back(ch, ch->transform().position());
        ASSERT_FALSE(rivals.empty());
        auto anyRivalMoved = [&] {
            for (auto& [c, at] : rivals)
                if (glm::distance(c->transform().position(), at) > 0.01f) return true;
            return false;
        };
        // The round has started; the rivals are let go now, as at its start.
        for (auto& [c, at] : rivals)
            c->getComponent<Code::EnemyController>()->setEnabled(true);
        const double start = r.w.world().time().time;
        if (playerMoves) {
            r.clock.advance(0.5);
            EXPECT_FALSE(anyRivalMoved());
            r.stick->setExternalDirection({0, 1});
            EXPECT_TRUE(r.clock.until(anyRivalMoved, 0.1));
        } else {
            r.clock.advance(grace - 0.05);
            EXPECT_FALSE(anyRivalMoved());
            EXPECT_TRUE(r.clock.until(anyRivalMoved, 0.1));
            EXPECT_NEAR(r.w.world().time().time - start, grace, 0.06);
        }
    }
}
