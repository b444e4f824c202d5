/*
 * Drives the player's and the rival's controllers in a small world and checks where they go.
 * Player and Rival set the speed and bounds first, then make the carrier, then the runner that
 * looks for it. The movement tests call onPhysicsStep by hand and compare positions, so one call
 * is one step; the targeting tests call GetNewTarget many times from a fixed spot and count how
 * often a given point comes back. The game state they set is shared by the whole process, and
 * RunnerWorld puts it back when the fixture is destroyed.
 */
#include "tests/characters/RunnerFixture.h"

#include "characters/EnemyController.h"
#include "platform/input/Joystick.h"
#include "platform/physics/BoxCollider.h"
#include "puzzle/AlphabetController.h"
#include "puzzle/WordArea.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace lx;

namespace {

struct Player {
    lxtest::RunnerWorld w;
    Joystick* joystick;
    Code::UserController* controller;
    Player() {
        w.config().speed = 5;
        // The order is x, y, z, each as a low and a high bound. With both y bounds at 0, a clamped
        // runner ends on the ground whatever height it had.
        w.config().characterMovementBounds = {-4, 4, 0, 0, -6, 6};
        joystick = w.scene().createObject("Joystick")->addComponent<Joystick>();
        w.carrier("p");
        controller = w.runner("p")->getComponent<Code::UserController>();
    }
    Vec3 pos() const { return controller->transform().position(); }
};

struct Rival {
    lxtest::RunnerWorld w;
    Code::EnemyController* controller;
    Code::Transporter* carrier;
    Rival() {
        w.config().speed = 5;
        w.config().characterMovementBounds = {-4, 4, 0, 0, -6, 6};
        carrier = w.carrier("enemy");
        GameObject* go = w.scene().createObject("Rival");
        // The components go on while the object is inactive, so playerName is already set when the
        // rival becomes active.
        go->setActive(false);
        go->addComponent<Code::Character>()->playerName = "enemy";
        controller = go->addComponent<Code::EnemyController>();
        go->setActive(true);
        w.step();
    }
    Vec3 pos() const { return controller->transform().position(); }
    // Its board at (2, 0, 9), the area 4 wide from z 6 to 12, and a field that knows the board.
    void addBoardAndField() {
        GameObject* boardGo = w.scene().createObject("EnemyBoard");
        boardGo->transform().setPosition(Vec3(2, 0, 9));
        boardGo->addComponent<Code::WordArea>()->playerName = "enemy";
        auto* area = boardGo->addComponent<lx::BoxCollider>();
        area->setIsTrigger(true);
        // Centred on (2, 0, 9), this spans x 0 to 4 and z 6 to 12; the tests below derive their
        // expected targets from these edges.
        area->setSize({4, 3, 6});
        GameObject* fieldGo = w.scene().createObject("Field");
        // The board exists before the field becomes active, so the field can find it by the name
        // "enemy".
        fieldGo->setActive(false);
        fieldGo->addComponent<Code::AlphabetController>();
        fieldGo->setActive(true);
    }
};

} // namespace

TEST(UserController, MovesPointOneUnitPerStepAtSpeedFiveForAnyDeflection) {
    // Only the direction counts, not how far the stick is pushed: (0.03, 0.04) has length 0.05,
    // normalizes to (0.6, 0.8) and must move the runner by 0.06 in x and 0.08 in z.
    for (Vec2 d : {Vec2(0.2f, 0), Vec2(1, 0), Vec2(0.03f, 0.04f), Vec2(0, -0.5f)}) {
        Player p;
        p.joystick->setExternalDirection(d);
        Vec3 before = p.pos();
        // One step lasts 0.02 s, so speed 5 gives 0.1 units.
        p.controller->onPhysicsStep();
        Vec3 moved = p.pos() - before;
        EXPECT_NEAR(glm::length(moved), 0.1f, 1e-5f) << d.x << "," << d.y;
        EXPECT_NEAR(moved.x, 0.1f * normalized(d).x, 1e-5f); // joystick right is world +x
        EXPECT_NEAR(moved.z, 0.1f * normalized(d).y, 1e-5f); // joystick up is world +z
        EXPECT_EQ(moved.y, 0);
    }
}

TEST(UserController, StaysOnTheBoundsOnAllThreeAxesAndStandsStillWithoutInput) {
    Player p;
    // The first step would reach x 4.05 and is cut to 4, while the height of 2 drops to 0. The two
    // further steps show that the runner does not creep past the edge.
    p.controller->transform().setPosition(Vec3(3.95f, 2, 0));
    p.joystick->setExternalDirection(Vec2(1, 0));
    for (int i = 0; i < 3; ++i)
        p.controller->onPhysicsStep();
    EXPECT_EQ(p.pos(), Vec3(4, 0, 0));
    // The stick now points back into the field, where a step would be free to reach 3.9, so only
    // the input flag can hold the runner.
    p.controller->input = false;
    p.joystick->setExternalDirection(Vec2(-1, 0));
    p.controller->onPhysicsStep();
    EXPECT_EQ(p.pos(), Vec3(4, 0, 0));
}

TEST(EnemyController, RunsPoint095UnitsPerStepAndDrawsANewTargetOnArrival) {
    Rival r;
    Orvix::OrvixEvents::gameState = GameState::Game;
    r.controller->transform().setPosition(Vec3(0, 0, 0));
    Vec3 far(0, 0, 3);
    r.controller->target = far;
    r.controller->onPhysicsStep();
    // At the same configured speed a rival covers 0.95 of the player's 0.1 units.
    EXPECT_NEAR(r.pos().z, 0.095f, 1e-6f);
    EXPECT_EQ(r.controller->target, far);

    Vec3 near(0.15f, 0, 0.095f); // 0.15 units away
    r.controller->target = near;
    r.controller->onPhysicsStep();
    // Measured against the local copy, because the step has already replaced the controller's own
    // target. 0.15 less 0.095 leaves 0.055.
    EXPECT_NEAR(glm::distance(r.pos(), near), 0.055f, 1e-5f);
    EXPECT_NE(r.controller->target, near); // 0.055 < 0.2: a new target in the same step
    Vec3 t = r.controller->target;
    EXPECT_TRUE(t.x >= -4 && t.x <= 4 && t.z >= -6 && t.z <= 6);
}

TEST(EnemyController, StandsStillOutsideTheRoundOrWithoutInputButKeepsChangingTargets) {
    Rival r;
    // Read after the frame the constructor runs, so a move made there does not count.
    Vec3 start = r.pos();
    for (GameState s : {GameState::Boot, GameState::Win, GameState::Fail}) {
        Orvix::OrvixEvents::gameState = s;
        r.controller->onPhysicsStep();
        EXPECT_EQ(r.pos(), start);
    }
    Orvix::OrvixEvents::gameState = GameState::Game;
    r.controller->input = false;
    r.controller->onPhysicsStep();
    EXPECT_EQ(r.pos(), start);
    Vec3 before = r.controller->target;
    // The rival cannot arrive anywhere while it stands, so the change of target must come from
    // time passing.
    r.w.advance(2.05);
    EXPECT_EQ(r.pos(), start);
    EXPECT_NE(r.controller->target, before);
}

TEST(EnemyController, HeadsShortOfItsBoardSevenTimesInTenOnlyWithSixCubesOrMore) {
    Rival r;
    r.addBoardAndField();
    ASSERT_NE(Code::AlphabetController::Instance(), nullptr);
    ASSERT_NE(Code::AlphabetController::Instance()->GetWordAreaByName("enemy"), nullptr);

    // Relies on the caller having put the rival at x 1.5: going straight ahead keeps that x
    // exactly, and z 6.6 lies 0.6 inside the area's near edge at 6.
    auto boardTargets = [&] {
        int n = 0;
        for (int i = 0; i < 2000; ++i)
            // Straight ahead into its own area, just past the edge nearest the field.
            if (Vec3 t = r.controller->GetNewTarget(); std::abs(t.z - 6.6f) < 1e-4f && t.x == 1.5f) ++n;
        return n;
    };
    for (int i = 0; i < 5; ++i)
        r.carrier->AddPart(&r.w.cube(std::string(1, char('A' + i)), {float(i), 0.5f, -20})->transform());
    EXPECT_EQ(boardTargets(), 0);
    // The sixth cube reaches the number from which the rival may head home.
    r.carrier->AddPart(&r.w.cube("F", {9, 0.5f, -20})->transform());
    // The round's first seconds are for gathering only.
    r.controller->SetOff();
    r.controller->input = false; // it stands where it is put
    // SetOff starts the clock, so this stops 0.1 s short of the limit and the later advance of 0.1
    // s reaches it.
    r.w.advance(Code::EnemyController::kFirstHomeSeconds - 0.1);
    r.controller->transform().setPosition({1.5f, 0, 0});
    EXPECT_EQ(boardTargets(), 0) << "home before the round's first "
                                 << Code::EnemyController::kFirstHomeSeconds << " s";
    r.w.advance(0.1);
    int n = boardTargets();
    // Seven in ten of 2000 draws is 1400. The spread of such a count is about 20, so a margin of
    // 100 leaves room for chance but not for another share.
    EXPECT_GT(n, 1300);
    EXPECT_LT(n, 1500);
    // From beside its lane it first heads for the front of the lane, outside every area.
    r.controller->transform().setPosition({-3, 0, 0});
    int ahead = 0;
    for (int i = 0; i < 2000; ++i)
        if (Vec3 t = r.controller->GetNewTarget();
            std::abs(t.z - 5.0f) < 1e-4f && std::abs(t.x - 0.8f) < 1e-4f)
            ++ahead;
    EXPECT_GT(ahead, 1300);
    EXPECT_LT(ahead, 1500);
}

// A needing or hunting rival goes straight for what it wants, but the round's first seconds are for
// gathering with every style: no chase after a stack and no trip home before they are over.
TEST(EnemyController, NeitherHuntsNorHeadsHomeInTheRoundsFirstSeconds) {
    Rival r;
    r.controller->style = "hunter";
    r.addBoardAndField();
    // Prey: the player two units away with two cubes; the rival itself carries one cube and its
    // board needs nothing more from the field.
    Code::Transporter* preyCarrier = r.w.carrier("p", 16, {-2, 0, 0});
    // This runner has no joystick to steer it, so the prey is still at (-2, 0, 0) when the targets
    // are counted.
    r.w.runner("p", {-2, 0, 0});
    r.w.step();
    for (int i = 0; i < 2; ++i)
        preyCarrier->AddPart(&r.w.cube(std::string(1, char('A' + i)), {float(i), 0.5f, -20})->transform());
    r.carrier->AddPart(&r.w.cube("Z", {5, 0.5f, -20})->transform());
    r.controller->SetOff();
    r.controller->input = false;
    r.controller->transform().setPosition({1.5f, 0, 0});
    // Sets the style anew for each count, so one rival serves both styles at the same moment of
    // the round.
    auto count = [&](const char* style, Vec3 at) {
        r.controller->style = style;
        int n = 0;
        for (int i = 0; i < 200; ++i)
            if (Vec3 t = r.controller->GetNewTarget();
                std::abs(t.z - at.z) < 1e-4f && std::abs(t.x - at.x) < 1e-4f)
                ++n;
        return n;
    };
    const Vec3 prey(-2, 0, 0), home(1.5f, 0, 6.6f);
    r.w.advance(Code::EnemyController::kFirstHomeSeconds - 0.1);
    EXPECT_EQ(count("hunter", prey), 0) << "hunting while the others still gather";
    EXPECT_EQ(count("needed", home), 0) << "home before the others may go";
    r.w.advance(0.1);
    // All 200 draws must agree: these styles leave nothing to chance here, unlike the seven in ten
    // above.
    EXPECT_EQ(count("hunter", prey), 200);
    EXPECT_EQ(count("needed", home), 200);
}
