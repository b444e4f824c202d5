// The event counters the simulator reports: one knock-out per knock-out, one spawn per cube laid.
#include "tests/characters/RunnerFixture.h"

#include "characters/CollisionController.h"
#include "platform/core/Stats.h"
#include "utils/VelocityUtil.h"

#include <gtest/gtest.h>

namespace {

using lx::stats::Counter;

void setSpeed(Code::Character* c, float unitsPerSecond) {
    float dt = 0.02f;
    c->velocityUtil->Update(dt);
    c->transform().translate(lx::Vec3(unitsPerSecond * dt, 0, 0), lx::Space::World);
    c->velocityUtil->Update(dt);
}

TEST(SimCounters, CountAKnockOutOnlyWhenTheSlowerRunnerIsKnockedOut) {
    lxtest::RunnerWorld w;
    w.carrier("a");
    w.carrier("b");
    Code::Character* a = w.runner("a", {0, 0, 0});
    Code::Character* b = w.runner("b", {0, 0, 3});
    w.step();
    lx::stats::reset();
    setSpeed(a, 4);
    setSpeed(b, 4);
    Code::CollisionController::Collision(a, b); // equal speeds: nobody loses
    EXPECT_EQ(lx::stats::get(Counter::Knockouts), 0);
    setSpeed(a, 5);
    setSpeed(b, 1);
    Code::CollisionController::Collision(a, b);
    Code::CollisionController::Collision(b, a); // the same meeting seen from the other side
    EXPECT_EQ(lx::stats::get(Counter::Knockouts), 1);
}

} // namespace
