/*
 * Checks that state reached through static calls belongs to the world that is current, not to the
 * process. A world becomes current when it is built, and the one before it takes over again when
 * it ends; World::Enter switches for the length of a block. The tests give worlds a and b
 * different values, step back into a while b is alive, and two of them check a once more after b
 * has gone. Instances, layer names, dice, the event hub, the round state and the booted progress
 * are covered this way.
 */
#include "flow/DataBehaviour.h"
#include "flow/GameConfig.h"
#include "flow/OrvixEvents.h"
#include "platform/core/Layers.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "utils/Singleton.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A scene's one-of-a-kind components, as the letter field and the tuning panel are.
class FieldProbe : public Orvix::DataBehaviour<FieldProbe> {};
class PanelProbe : public Orvix::Utils::Singleton<PanelProbe> {};

} // namespace

// Tools and tests run several worlds in one process: each keeps its own instance lookups, layer
// names and dice, whichever world is current.
TEST(Worlds, TwoWorldsInOneProcessDoNotSeeEachOthersInstancesLayersOrDice) {
    lx::World a;
    FieldProbe* fieldA = a.scene().createObject("FieldA")->addComponent<FieldProbe>();
    PanelProbe* panelA = a.scene().createObject("PanelA")->addComponent<PanelProbe>();
    // A layer's index is its place in this list, so OnlyA is 2 here, while in world b OnlyB
    // becomes 1 and an unknown name gives -1.
    lx::layers::setNames({"Default", "Character", "OnlyA"});
    lx::random::seed(99);
    ASSERT_EQ(FieldProbe::Instance(), fieldA);
    ASSERT_EQ(PanelProbe::Instance(), panelA);
    // Leaves a's generator one draw into the sequence of seed 99; the check made inside the inner
    // block relies on that position.
    const std::uint64_t firstOfA = lx::random::next();
    {
        lx::World b; // current from here
        EXPECT_EQ(FieldProbe::Instance(), nullptr) << "world B has no field of its own yet";
        EXPECT_EQ(PanelProbe::Instance(), nullptr);
        FieldProbe* fieldB = b.scene().createObject("FieldB")->addComponent<FieldProbe>();
        EXPECT_EQ(FieldProbe::Instance(), fieldB);
        EXPECT_EQ(lx::layers::fromName("OnlyA"), -1) << "world A's layer names are its own";
        lx::layers::setNames({"Default", "OnlyB"});
        lx::random::seed(99);
        std::vector<std::uint64_t> drawsOfB;
        // Ten draws take b's generator well past a's. With one shared generator the next draw in a
        // would be the eleventh number, not the second, and the check below would fail.
        for (int i = 0; i < 10; ++i)
            drawsOfB.push_back(lx::random::next());
        EXPECT_EQ(drawsOfB[0], firstOfA) << "the same seed, the same dice";
        {
            lx::World::Enter inA(a);
            EXPECT_EQ(FieldProbe::Instance(), fieldA);
            EXPECT_EQ(PanelProbe::Instance(), panelA);
            EXPECT_EQ(lx::layers::fromName("OnlyA"), 2);
            EXPECT_EQ(lx::layers::fromName("OnlyB"), -1);
            EXPECT_EQ(lx::random::next(), drawsOfB[1]) << "world B's draws did not move world A's generator";
        }
        EXPECT_EQ(FieldProbe::Instance(), fieldB);
        EXPECT_EQ(lx::layers::fromName("OnlyB"), 1);
    }
    EXPECT_EQ(FieldProbe::Instance(), fieldA) << "with world B gone, world A is current again";
    EXPECT_EQ(lx::layers::fromName("OnlyA"), 2);
}

namespace {
struct EndListener {
    int heard = 0;
    bool won = false;
    void OnEnd(Orvix::DataContainerPtr data) {
        ++heard;
        won = Orvix::RoundEnd::Read(data).playerWon;
    }
};
} // namespace

// Each world has its own hub and round: an end in one is neither heard nor latched in the other.
TEST(Worlds, EachWorldHasItsOwnHubAndRound) {
    lx::World a;
    EndListener inA;
    Orvix::OrvixEvents::OnEndGame.Subscribe(&inA, &EndListener::OnEnd);
    Orvix::OrvixEvents::StartGame(nullptr);
    {
        lx::World b;
        EXPECT_EQ(Orvix::OrvixEvents::gameState, GameState::Boot) << "world B has not started";
        EndListener inB;
        Orvix::OrvixEvents::OnEndGame.Subscribe(&inB, &EndListener::OnEnd);
        Orvix::RoundEnd end;
        end.playerWon = true;
        end.finisherPoints = Orvix::PlayerPoints{40, 3};
        Orvix::OrvixEvents::EndGame(end);
        EXPECT_EQ(inB.heard, 1);
        EXPECT_TRUE(inB.won);
        EXPECT_EQ(Orvix::OrvixEvents::gameState, GameState::Win);
        EXPECT_EQ(inA.heard, 0) << "world A heard world B's end";
        // Declared after b, so it is destroyed before b at the end of the block, and world b still
        // exists when the switch is undone.
        lx::World::Enter backInA(a);
        EXPECT_EQ(Orvix::OrvixEvents::gameState, GameState::Game);
        EXPECT_FALSE(Orvix::OrvixEvents::endGame) << "world B's end latched world A's round";
    }
    // An end can also travel as a plain container: RoundEnd::Read takes the false under "state" as
    // playerWon, so a goes from Game to Fail.
    auto lost = Orvix::DataContainer::Make();
    lost->Add("state", false);
    Orvix::OrvixEvents::EndGame(lost);
    EXPECT_EQ(inA.heard, 1);
    EXPECT_FALSE(inA.won);
    EXPECT_EQ(Orvix::OrvixEvents::gameState, GameState::Fail);
    Orvix::OrvixEvents::OnEndGame.Unsubscribe(&inA, &EndListener::OnEnd);
}

// The configuration is one cached asset for the whole process; the progress a boot put into it is
// the booting world's own.
TEST(Worlds, TwoWorldsSharingTheConfigurationEachKeepTheProgressTheyBootedWith) {
    Orvix::SOCodes::GameConfig shared;
    lx::World a;
    // The value is kept for the current world, a, although the object holding it is shared and
    // outlives both worlds.
    shared.currentUserData(Orvix::UserData{3});
    {
        lx::World b;
        EXPECT_EQ(shared.currentUserData().levelNo, 0) << "world B has not booted";
        shared.currentUserData(Orvix::UserData{7});
        lx::World::Enter inA(a);
        EXPECT_EQ(shared.currentUserData().levelNo, 3) << "world B's boot replaced world A's progress";
    }
    EXPECT_EQ(shared.currentUserData().levelNo, 3);
}
