// The event counters the simulator reports: one knock-out per knock-out, one spawn per cube laid.
#include "tests/characters/RunnerFixture.h"

#include "characters/CollisionController.h"
#include "characters/EnemyController.h"
#include "characters/UserController.h"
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

// A rival as the levels make it: a runner driven by a rival's controller, not the player's.
Code::Character* rival(lxtest::RunnerWorld& w, const std::string& name, lx::Vec3 at) {
    lx::GameObject* go = w.scene().createObject("Runner-" + name);
    go->transform().setPosition(at);
    go->setActive(false);
    go->addComponent<Code::Character>()->playerName = name;
    go->addComponent<Code::EnemyController>();
    go->setActive(true);
    return go->getComponent<Code::Character>();
}

TEST(SimCounters, KnockOutsGivenAndTakenAreThePlayersOwn) {
    lxtest::RunnerWorld w;
    for (const char* n : {"player", "r1", "r2", "r3"})
        w.carrier(n);
    Code::Character* player = w.runner("player", {0, 0, 0});
    Code::Character* r1 = rival(w, "r1", {0, 0, 3});
    Code::Character* r2 = rival(w, "r2", {0, 0, 6});
    Code::Character* r3 = rival(w, "r3", {0, 0, 9});
    w.step();
    lx::stats::reset();
    setSpeed(r1, 5);
    setSpeed(r2, 1);
    Code::CollisionController::Collision(r1, r2); // between rivals: neither given nor taken
    setSpeed(player, 5);
    setSpeed(r3, 1);
    Code::CollisionController::Collision(player, r3);
    EXPECT_EQ(lx::stats::get(Counter::Knockouts), 2);
    EXPECT_EQ(lx::stats::get(Counter::KnockoutsGiven), 1);
    EXPECT_EQ(lx::stats::get(Counter::KnockoutsTaken), 0);
    w.advance(0.5); // the meetings are over
    lx::stats::reset();
    setSpeed(r1, 5);
    setSpeed(player, 1);
    Code::CollisionController::Collision(r1, player);
    EXPECT_EQ(lx::stats::get(Counter::Knockouts), 1);
    EXPECT_EQ(lx::stats::get(Counter::KnockoutsGiven), 0);
    EXPECT_EQ(lx::stats::get(Counter::KnockoutsTaken), 1);
}

} // namespace
