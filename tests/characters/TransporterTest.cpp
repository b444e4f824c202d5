/*
 * Tests how a carrier stacks letter cubes, hands them back, scatters them and sways as it moves.
 * The tests build a small RunnerWorld, set the tuning values they depend on, and then either
 * advance the world for jumps and falls or call the carrier's physics step directly for exact sway
 * numbers. stackIndex is the number of cubes held, and the cube at position i hangs from
 * transporterChilds[i]. The sway tests take one sample at rest before moving, because motion is
 * measured between samples.
 */
#include "tests/characters/RunnerFixture.h"

#include "platform/input/Touch.h"

#include <gtest/gtest.h>

using namespace lx;
using Code::Transporter;

// The cases sit on both sides of each limit: 0.25 * 10 is exactly 2.5, 0.25 * 11 = 2.75 is the
// first free value, 0.25 * 400 reaches 100, and 0.25 * 5000 = 1250 is cut back to 100.
TEST(Transporter, JumpHeightIsTheStackPositionTimesThePowerClampedTo2Point5Through100) {
    struct Case {
        int position;
        float height;
    };
    for (Case c : {Case{0, 2.5f}, Case{10, 2.5f}, Case{11, 2.75f}, Case{100, 25.0f}, Case{399, 99.75f},
                   Case{400, 100.0f}, Case{5000, 100.0f}})
        EXPECT_FLOAT_EQ(Transporter::JumpHeight(0.25f, c.position), c.height) << "position " << c.position;
}

TEST(Transporter, AFreshCarrierIsEmptyAndRunnersFindTheFirstOneByName) {
    lxtest::RunnerWorld w;
    Transporter* first = w.carrier("p");
    Transporter* second = w.carrier("p");
    w.carrier("q");
    EXPECT_EQ(first->stackIndex, 0);
    EXPECT_TRUE(first->partList.empty());
    EXPECT_EQ(Transporter::FindByPlayerName("p"), first);
    EXPECT_NE(Transporter::FindByPlayerName("p"), second);
    EXPECT_EQ(Transporter::FindByPlayerName("P"), nullptr); // names match exactly
}

TEST(Transporter, StacksCubesOnTheirAnchorsAndHandsThemOutTopFirst) {
    lxtest::RunnerWorld w;
    w.config().letterBagSpace = 1;
    w.config().stackOffset = Vec3(0, 0.5f, 0);
    Transporter* t = w.carrier("p");
    Code::LetterBlock* a = w.cube("A", {1, 0.5f, 0});
    Code::LetterBlock* b = w.cube("B", {2, 0.5f, 0});
    Code::LetterBlock* c = w.cube("C", {3, 0.5f, 0});
    for (auto* cube : {a, b, c})
        EXPECT_TRUE(t->AddPart(&cube->transform()));
    EXPECT_EQ(t->stackIndex, 3);
    EXPECT_TRUE(c->stacked);
    EXPECT_TRUE(c->getComponent<Rigidbody>()->isKinematic());
    // The cube belongs to its anchor as soon as it is added, while the jump is still running.
    EXPECT_EQ(c->transform().parent(), t->transporterChilds[2].get());

    // Adding a cube already on the stack changes nothing.
    EXPECT_FALSE(t->AddPart(&b->transform()));
    EXPECT_EQ(t->stackIndex, 3);
    EXPECT_EQ(t->partList.size(), 3u);

    w.advance(0.6); // the jumps land
    Vec3 landed = c->transform().localPosition();
    EXPECT_NEAR(landed.x, 0, 1e-4f);
    // The top cube has index 2, and 2 * 1 + 0.5 = 2.5: index times spacing plus the offset,
    // measured in the anchor's space.
    EXPECT_NEAR(landed.y, 2.5f, 1e-4f);
    EXPECT_NEAR(landed.z, 0, 1e-4f);

    EXPECT_EQ(t->TakeLetterBLock(), c);
    EXPECT_EQ(t->TakeLetterBLock(), b);
    EXPECT_EQ(t->TakeLetterBLock(), a);
    // Taking from an empty stack gives null and leaves stackIndex at 0 instead of driving it
    // negative.
    EXPECT_EQ(t->TakeLetterBLock(), nullptr);
    EXPECT_EQ(t->stackIndex, 0);
}

TEST(Transporter, RefusesACubeBeyondItsLastAnchorBeforeTouchingIt) {
    lxtest::RunnerWorld w;
    // Two anchors, so the third cube has nowhere to go.
    Transporter* t = w.carrier("p", 2);
    ASSERT_TRUE(t->AddPart(&w.cube("A")->transform()));
    ASSERT_TRUE(t->AddPart(&w.cube("B", {2, 0.5f, 0})->transform()));
    Code::LetterBlock* extra = w.cube("C", {4, 0.5f, 0});
    EXPECT_FALSE(t->CanTake(&extra->transform()));
    // The refusal has to come before any change to the cube; otherwise it would be left kinematic
    // or parented without being on the stack.
    EXPECT_FALSE(t->AddPart(&extra->transform()));
    EXPECT_EQ(t->stackIndex, 2);
    EXPECT_FALSE(extra->stacked);
    EXPECT_FALSE(extra->getComponent<Rigidbody>()->isKinematic());
    EXPECT_EQ(extra->transform().parent(), nullptr);
}

TEST(Transporter, DestructScattersEveryLiveCubeAndEmptiesTheStack) {
    lxtest::RunnerWorld w;
    Transporter* t = w.carrier("p");
    t->Destruct(); // empty: nothing to do
    EXPECT_EQ(t->stackIndex, 0);
    Code::LetterBlock* a = w.cube("A");
    Code::LetterBlock* b = w.cube("B", {2, 0.5f, 0});
    Code::LetterBlock* gone = w.cube("G", {3, 0.5f, 0});
    // The cube destroyed below goes in the middle, so Destruct has to pass over a dead entry and
    // still reach b above it.
    for (auto* cube : {a, gone, b})
        t->AddPart(&cube->transform());
    w.scene().destroyImmediate(&gone->gameObject());
    t->Destruct();
    EXPECT_EQ(t->stackIndex, 0);
    EXPECT_TRUE(t->partList.empty());
    for (auto* cube : {a, b}) {
        EXPECT_TRUE(cube->destructed);
        EXPECT_FALSE(cube->stacked);
        EXPECT_EQ(cube->transform().parent(), nullptr);
        // Back under physics; a cube left kinematic would hang in the air instead of falling.
        EXPECT_FALSE(cube->getComponent<Rigidbody>()->isKinematic());
    }
    // A cube knocked loose is stacked again like any other.
    EXPECT_TRUE(t->AddPart(&a->transform()));
    EXPECT_TRUE(a->stacked);
}

namespace {
// Moves the carrier along x at `speed` units per second for one physics step, then runs the sway.
void swayStep(Transporter* t, float speed) {
    // At speed 5 and a 0.02 s physics step the carrier moves 0.1 units. The step is called by hand
    // so that exactly one sway update follows each move.
    t->transform().translate(Vec3(speed * time().fixedDeltaTime, 0, 0), Space::World);
    t->onPhysicsStep();
}
} // namespace

TEST(Transporter, SwayTiltsOneCubeBy125AndTheTopOfFourBy35TimesTheAccumulator) {
    struct Case {
        int cubes;
        float factor; // tilt of the top anchor per unit of the accumulator
    };
    for (Case c : {Case{1, 125.0f}, Case{4, 35.0f}}) {
        lxtest::RunnerWorld w;
        w.config().oscillation = 2;
        w.config().oscillationCorrectSpeed = 0.85f;
        Transporter* t = w.carrier("p");
        for (int i = 0; i < c.cubes; ++i)
            t->AddPart(&w.cube(std::string(1, char('A' + i)), {i * 2.0f, 5, 5})->transform());
        // Without this sample the first move would have no earlier position to be measured from.
        t->onPhysicsStep(); // first sample at rest
        for (int s = 0; s < 3; ++s)
            swayStep(t, 5);
        // oscillationX is read after the step has decayed it, so dividing by 0.85, the rate with
        // no finger down, recovers the value the tilt was computed from.
        float before = t->oscillationX() / 0.85f; // the tilt is taken before the decay
        // The top cube's anchor; the angle is made signed so that a small negative tilt does not
        // read as nearly 360.
        float tilt = lxtest::signedDegrees(t->transporterChilds[c.cubes - 1]->localEulerAngles().z);
        EXPECT_NEAR(tilt, c.factor * before, 1e-3f) << c.cubes << " cubes";
        // Guards against a trivial pass in which both tilt and accumulator are zero.
        EXPECT_GT(before, 0);
    }
}

TEST(Transporter, SwayAccumulatesMotionTimesStrengthAndStackSize) {
    lxtest::RunnerWorld w;
    w.config().oscillation = 2;
    w.config().oscillationCorrectSpeed = 0.85f;
    Transporter* t = w.carrier("p");
    t->AddPart(&w.cube("A", {0, 5, 5})->transform());
    t->onPhysicsStep();
    swayStep(t, 5);
    // motion = 0.2 * 5 = 1; accumulator = 0.02 * 1 * 2 * (1 * 0.1) = 0.004, then decays by 15%.
    EXPECT_NEAR(t->smoothedMotion().x, 1.0f, 1e-4f);
    EXPECT_NEAR(t->oscillationX(), 0.004f * 0.85f, 1e-6f);
}

TEST(Transporter, SwayDecaysBy15PercentWithNoFingerAnd5PercentWhileTheFingerDrags) {
    lxtest::RunnerWorld w;
    w.config().oscillation = 2;
    w.config().oscillationSpeed = 0.95f;
    w.config().oscillationCorrectSpeed = 0.85f;
    Transporter* t = w.carrier("p");
    t->AddPart(&w.cube("A", {0, 5, 5})->transform());
    t->onPhysicsStep();
    for (int s = 0; s < 5; ++s)
        swayStep(t, 5);
    t->Destruct(); // empty stack: nothing is added any more, only the decay runs

    // Runs one more physics step and returns what share of the accumulator is left. It reads its
    // own starting value, so decay during the w.step() calls between measurements does not matter.
    auto ratio = [&] {
        float before = t->oscillationX();
        t->onPhysicsStep();
        return t->oscillationX() / before;
    };
    // A zero here would make every ratio 0 / 0.
    ASSERT_NE(t->oscillationX(), 0);
    EXPECT_NEAR(ratio(), 0.85f, 1e-5f);

    // The press gets a frame of its own, so the next frame sees a finger that is already down and
    // moving. Only that movement selects the slower decay; a finger held still decays like no
    // finger at all.
    input::touchDown(1, 100, 900);
    w.step();
    input::touchMove(1, 140, 900);
    w.step(); // the finger moved in this frame
    EXPECT_NEAR(ratio(), 0.95f, 1e-5f);
    w.step(); // held still
    EXPECT_NEAR(ratio(), 0.85f, 1e-5f);
}

TEST(Transporter, ACubeScatteredInMidJumpTumblesFromWhereItWas) {
    lxtest::RunnerWorld w;
    w.config().characterMovementBounds = {}; // no field edge to stop it at
    Transporter* t = w.carrier("p", 4, {20, 0, 20});
    Code::LetterBlock* a = w.cube("A", {18, 0.5f, 20});
    t->AddPart(&a->transform());
    w.advance(0.2); // half-way through the jump
    // Taken before Destruct, as the reference for both checks: the cube must not jump when
    // released, and must not drift sideways afterwards.
    Vec3 before = a->transform().position();
    t->Destruct();
    EXPECT_LT(glm::distance(a->transform().position(), before), 0.01f) << "knocked loose where it was";
    w.advance(0.5);
    Vec3 after = a->transform().position();
    // Falling straight down from there; finishing the jump first would carry it 0.7 units across.
    EXPECT_NEAR(after.x, before.x, 0.2f);
    EXPECT_NEAR(after.z, before.z, 0.2f);
}
