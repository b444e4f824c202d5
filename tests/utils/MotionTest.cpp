/*
 * Drives the motion helpers with a small simulated world and compares the outcome with figures
 * worked out by hand. Two local components feed the tests: one moves its object at a set velocity
 * in the physics step, the other samples a speed tracker in that same step. Tests that need
 * simulated time build their objects first, advance the world with step(), then read back
 * rotations, speeds or velocities. The clamp test needs no world and runs from a table of points
 * and boxes.
 */
#include "tests/support/TestWorld.h"

#include "platform/physics/Physics.h"
#include "utils/LayerMaskExtensions.h"
#include "utils/RigidbodyFollower.h"
#include "utils/Rotate.h"
#include "utils/RotateBymotion.h"
#include "utils/VelocityUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace lx;
using Orvix::Utils::Boundaries;
using Orvix::Utils::LayerMaskExtensions;
using Orvix::Utils::VelocityUtil;

namespace {

constexpr float kStep = 0.02f;

// Gives an object a known, constant motion, so the speed or turn expected of the helper beside it
// can be computed exactly.
class Mover : public Component {
  public:
    Vec3 velocity{0};
    void onPhysicsStep() override {
        transform().setPosition(transform().position() + velocity * time().deltaTime);
    }
};

// Samples its tracker inside the physics step, like the carriers do.
class StepSampler : public Component {
  public:
    // Null until onCreate, because the tracker needs the transform of an object that already
    // exists.
    std::unique_ptr<VelocityUtil> tracker;
    void onCreate() override { tracker = std::make_unique<VelocityUtil>(&transform()); }
    void onPhysicsStep() override { tracker->Update(); }
};

// Gravity is off so that a velocity seen on the body comes from the component under test and not
// from falling.
GameObject* floatingBody(Scene& s, Vec3 pos) {
    GameObject* go = s.createObject("Body");
    go->transform().setPosition(pos);
    go->addComponent<Rigidbody>()->setUseGravity(false);
    go->addComponent<BoxCollider>();
    return go;
}

} // namespace

TEST(VelocityUtil, FirstSampleMeasuresFromTheOriginThenRealMotion) {
    lxtest::TestWorld tw;
    GameObject* go = tw.scene().createObject("Cube");
    go->transform().setPosition(Vec3(10, 0, 0));
    VelocityUtil v(&go->transform());
    EXPECT_EQ(v.speed, 0);
    // The tracker's previous position starts at the origin, so the first sample sees a jump of 10
    // units in 0.02 s, which is 500 per second.
    v.Update(0.02f);
    EXPECT_NEAR(v.Motion().x, 500, 1e-3f);
    EXPECT_NEAR(v.speed, 500, 1e-3f);
    // The object has not moved since the last sample, so the jump from the origin shows up in one
    // reading only.
    v.Update(0.02f);
    EXPECT_EQ(v.Motion(), Vec3(0));
    EXPECT_EQ(v.speed, 0);
    v.Update(0); // paused game time: nothing to measure over
    EXPECT_TRUE(std::isnan(v.speed));
    // The NaN must not stick: the next sample covers 0.5 units in 0.1 s and reads 5 again.
    go->transform().setPosition(Vec3(10, 0, 0.5f));
    v.Update(0.1f);
    EXPECT_NEAR(v.speed, 5, 1e-4f);
}

TEST(VelocityUtil, SamplesInsideThePhysicsStepUseTheStepDuration) {
    lxtest::TestWorld tw;
    GameObject* go = tw.scene().createObject("Carrier");
    auto* mover = go->addComponent<Mover>();
    mover->velocity = Vec3(0, 0, 3);
    auto* sampler = go->addComponent<StepSampler>();
    // Twenty frames of about 7 ms cover roughly 0.14 s, so several physics steps run but not one
    // per frame. Each step moves the carrier 3 * 0.02 = 0.06 units; dividing that by the frame
    // time instead of the step time would read about 8.4 rather than 3.
    tw.step(20, 1.0f / 140.0f); // frames shorter than the step
    EXPECT_NEAR(sampler->tracker->speed, 3, 1e-3f);
}

TEST(LayerMaskExtensions, ClampKeepsEveryAxisInsideTheBoundsLowerBoundFirst) {
    Boundaries open;
    // The y limits are equal, so this box pins y to 0 whatever the input.
    Boundaries box{0, 3, 0, 0, -10, 10};
    // Lower x limit above the upper one: the result then depends on which limit is tested first,
    // and the last two cases fix that order.
    Boundaries crossed{5, 1, -1, 1, -1, 1};
    float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Vec3 point;
        Boundaries bounds;
        Vec3 expected;
    } cases[] = {
        {{1e30f, -1e30f, 7}, open, {1e30f, -1e30f, 7}},
        {{5, 1, -20}, box, {3, 0, -10}},
        {{3, 0, 10}, box, {3, 0, 10}},
        {{-1, -1, 0}, box, {0, 0, 0}},
        {{6, 0, 0}, crossed, {1, 0, 0}}, // not below lo: takes hi
        {{2, 0, 0}, crossed, {5, 0, 0}}, // below lo: takes lo
    };
    for (auto& c : cases)
        EXPECT_EQ(LayerMaskExtensions::Clamp(c.point, c.bounds), c.expected);
    // NaN compares false with both limits, so it passes through the clamp instead of turning into
    // a bound.
    Vec3 r = LayerMaskExtensions::Clamp(Vec3(nan, 1, 1), box);
    EXPECT_TRUE(std::isnan(r.x));
}

TEST(RotateBymotion, TurnsTowardsItsMotionAtMostRotateSpeedPerSecond) {
    lxtest::TestWorld tw;
    // A control object with no motion: without a direction to turn to, it must keep its starting
    // rotation.
    GameObject* still = tw.scene().createObject("Still");
    still->transform().setPosition(Vec3(0));
    still->addComponent<Code::Utils::RotateBymotion>();
    GameObject* go = tw.scene().createObject("Runner");
    auto* mover = go->addComponent<Mover>();
    auto* rot = go->addComponent<Code::Utils::RotateBymotion>();
    EXPECT_EQ(rot->rotateSpeed, 45);
    tw.step(1, kStep); // physics steps start after the first-active calls
    mover->velocity = Vec3(1, 0, 0);
    tw.step(10, kStep);
    // 45 degrees per second over 0.02 s steps: 0.9 degrees a step towards +X.
    EXPECT_NEAR(angleBetween(go->transform().rotation(), Quat(1, 0, 0, 0)), 9.0f, 0.05f);
    EXPECT_GT(go->transform().forward().x, 0);
    EXPECT_EQ(still->transform().rotation(), Quat(1, 0, 0, 0));
    // At this speed one 0.02 s step allows 2000 degrees, far more than the 81 or so left, so the
    // turn must stop at the target and not overshoot.
    rot->rotateSpeed = 100000; // a short remaining angle lands exactly
    tw.step(1, kStep);
    EXPECT_NEAR(go->transform().forward().x, 1, 1e-5f);
}

TEST(RigidbodyFollower, PullsItsBodyTowardsTheTargetInProportionToDistance) {
    lxtest::TestWorld tw;
    GameObject* target = tw.scene().createObject("Target");
    target->transform().setPosition(Vec3(0, 0, 2));
    GameObject* follower = floatingBody(tw.scene(), Vec3(0));
    auto* f = follower->addComponent<RigidbodyFollower>();
    // Two bodies that must stay at rest: this one has nothing to follow, and the next already sits
    // on its target, where the distance and so the force are zero.
    GameObject* idle = floatingBody(tw.scene(), Vec3(5, 0, 0));
    idle->addComponent<RigidbodyFollower>(); // no target
    GameObject* there = floatingBody(tw.scene(), Vec3(0, 0, 2));
    there->addComponent<RigidbodyFollower>()->target = &target->transform();
    f->target = &target->transform();
    tw.step(1, kStep); // the force of this frame acts in the next step
    tw.step(1, kStep);
    // 300 per metre at 2 m on 1 kg over one 0.02 s step.
    EXPECT_NEAR(follower->getComponent<Rigidbody>()->velocity().z, 12, 0.05f);
    EXPECT_EQ(idle->getComponent<Rigidbody>()->velocity(), Vec3(0));
    EXPECT_EQ(there->getComponent<Rigidbody>()->velocity(), Vec3(0));
}

TEST(Rotate, SpinsAboutItsOwnAxesAtSpeedTimesEulerAnglesPerSecond) {
    lxtest::TestWorld tw;
    GameObject* go = tw.scene().createObject("Star");
    auto* r = go->addComponent<Rotate>();
    r->eulerAngles = Vec3(0, 45, 0);
    tw.step(10, kStep); // speed 0: still
    EXPECT_EQ(go->transform().rotation(), Quat(1, 0, 0, 0));
    r->speed = 2;
    // Ten steps make 0.2 s, and 45 degrees times speed 2 is 90 degrees per second, hence 18
    // degrees.
    tw.step(10, kStep);
    EXPECT_NEAR(go->transform().localEulerAngles().y, 18, 1e-3f);
}
