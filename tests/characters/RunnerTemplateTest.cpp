/*
 * Checks the shipped runner and carrier prefabs as they load, without building runners by hand.
 * The first test goes through their components and the link from player to carrier, the second
 * watches a leg while the runner is moved, and the third walks the player into a rival until a
 * knockout is counted. The carrier is instantiated before the player where the two must be linked,
 * because the player looks for it by name on creation.
 */
#include "tests/characters/RunnerFixture.h"

#include "characters/CharacterAnimationController.h"
#include "characters/EnemyController.h"
#include "flow/OrvixFeel.h"
#include "platform/anim/Animator.h"
#include "platform/content/Content.h"
#include "platform/core/Layers.h"
#include "platform/core/Stats.h"

#include <gtest/gtest.h>

using namespace lx;

TEST(RunnerTemplates, PlayerAndRivalComeWithTheirColliderSetupControllerAndCarrier) {
    lxtest::RunnerWorld w;
    Content& content = Content::get();
    GameObject* carrier = w.scene().instantiate(*content.loadPrefab("templates/RunnerCarrier"));
    auto* t = carrier->getComponent<Code::Transporter>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->playerName, "player");
    EXPECT_EQ(t->transporterChilds.size(), 8u);
    for (auto& a : t->transporterChilds)
        EXPECT_TRUE(a);

    struct Case {
        const char* path;
        const char* name;
        bool player;
    };
    for (Case c :
         {Case{"templates/PlayerRunner", "player", true}, Case{"templates/EnemyRunner", "enemy", false}}) {
        SCOPED_TRACE(c.path);
        GameObject* go = w.scene().instantiate(*content.loadPrefab(c.path));
        auto* ch = go->getComponent<Code::Character>();
        ASSERT_NE(ch, nullptr);
        EXPECT_EQ(ch->playerName, c.name);
        EXPECT_EQ(go->layer(), layers::fromName("Character"));
        ASSERT_NE(go->getComponent<Rigidbody>(), nullptr);
        EXPECT_TRUE(go->getComponent<Rigidbody>()->isKinematic());
        ASSERT_NE(go->getComponent<BoxCollider>(), nullptr);
        // The two colliders have different jobs: the box only reports overlaps, while the capsule
        // is solid and can make contact with another body.
        EXPECT_TRUE(go->getComponent<BoxCollider>()->isTrigger());
        ASSERT_NE(go->getComponent<CapsuleCollider>(), nullptr);
        EXPECT_FALSE(go->getComponent<CapsuleCollider>()->isTrigger());
        // Counting through the base class catches a template with two controllers; the next two
        // checks tell which one it has.
        EXPECT_EQ(go->getComponents<Code::ControllerBase>().size(), 1u);
        EXPECT_EQ(go->getComponent<Code::UserController>() != nullptr, c.player);
        EXPECT_EQ(go->getComponent<Code::EnemyController>() != nullptr, !c.player);
        ASSERT_NE(go->getComponent<Code::OrvixFeel>(), nullptr);
        // find gives null when the child is missing, so the address is taken only after a check
        // and the assertion can report it.
        GameObject* figure =
            go->transform().find("Figure") ? &go->transform().find("Figure")->gameObject() : nullptr;
        ASSERT_NE(figure, nullptr);
        EXPECT_NE(figure->getComponent<Animator>(), nullptr);
        EXPECT_NE(figure->getComponent<Code::CharacterAnimationController>(), nullptr);
    }
    // The player found its carrier by name when it was created.
    EXPECT_EQ(w.scene()
                  .findObjectOfType<Code::UserController>()
                  ->getComponent<Code::Character>()
                  ->transporter.get(),
              t);
}

TEST(RunnerTemplates, TheRunCycleSwingsTheLimbsOnlyWhileTheRunnerMoves) {
    lxtest::RunnerWorld w;
    GameObject* go = w.scene().instantiate(*Content::get().loadPrefab("templates/PlayerRunner"));
    Transform* leg = go->transform().find("Figure/LeftLeg");
    ASSERT_NE(leg, nullptr);
    w.step(20);
    // After 20 frames of standing the leg must be back at, or still in, its rest pose.
    EXPECT_NEAR(glm::angle(leg->localRotation()), 0, 1e-3f);
    float largest = 0;
    for (int i = 0; i < 70; ++i) {
        // 4/140 a frame is 4 units per second at 140 frames a second; the 70 frames cover half a
        // second and 2 units.
        go->transform().translate(Vec3(0, 0, 4.0f / 140), Space::World);
        w.step();
        // The angle has no sign, so swings forward and back both count.
        largest = std::max(largest, glm::degrees(glm::angle(leg->localRotation())));
    }
    EXPECT_GT(largest, 15.0f);
    EXPECT_LE(largest, 40.5f);
}

// Two runners from the real templates, the player running into a standing rival: the faster one
// knocks the other out through the solid contact of their bodies.
TEST(RunnerTemplates, ARunnerRunningIntoAStandingRivalKnocksItOut) {
    lxtest::RunnerWorld w;
    Content& content = Content::get();
    // The counters are shared by the whole process, so knockouts from earlier tests would end the
    // loop below before it began.
    lx::stats::reset();
    GameObject* pc = w.scene().instantiate(*content.loadPrefab("templates/RunnerCarrier"));
    GameObject* player = w.scene().instantiate(*content.loadPrefab("templates/PlayerRunner"));
    GameObject* rival = w.scene().instantiate(*content.loadPrefab("templates/EnemyRunner"));
    (void)pc;
    rival->getComponent<Code::EnemyController>()->setEnabled(false); // it stands
    player->transform().setPosition({0, 0, 0});
    rival->transform().setPosition({0, 0, 3});
    w.step(2);
    // Walk the player straight at the rival at 5 units per second, one physics step at a time.
    for (int i = 0; i < 60 && lx::stats::get(lx::stats::Counter::Knockouts) == 0; ++i) {
        // 0.1 units per 0.02 s step is the 5 units per second. Sixty steps cover up to 6 units,
        // enough to reach the rival at z 3, and the loop stops at the first knockout.
        player->transform().setPosition(player->transform().position() + Vec3(0, 0, 0.1f));
        w.world().frame(0.02f);
    }
    // Exactly one: a miss leaves 0, and a contact that knocked out both runners would give 2.
    EXPECT_EQ(lx::stats::get(lx::stats::Counter::Knockouts), 1);
}
