/*
 * Plays whole rounds in a small world and checks what the game keeps of them: the state in the
 * shared data, the saved level, the analytics calls and the scene after a reload. A round goes
 * through boot, StartGame and EndGame, then NextLevel or RestartGame; these last two reload the
 * scene within one frame, and the new level appears on the step after it. A probe component placed
 * in the scene and in every level records when old components go and new ones arrive. Content
 * files are rewritten between rounds to show which of them are read again.
 */
#include "flow/GameController.h"
#include "flow/LevelLoader.h"
#include "flow/PlayerScore.h"
#include "tests/flow/FlowFixture.h"

#include <gtest/gtest.h>

using namespace flowtest;
using Orvix::DataContainer;
using Orvix::OrvixEvents;

namespace {

// Null whenever no Round test is active; probes then record nothing.
std::vector<std::string>* gTrace = nullptr;
// Each probe copies this number when it is built. A test raises it after the boot and before a
// reload, so "disable0" comes from an old component and "enable1" from a new one. It has to go
// back to 0 for the next test.
int gGeneration = 0;

// Sits in every level: traces its enable and disable steps and subscribes like a game component.
class FlowProbe : public Orvix::DataBehaviour<FlowProbe> {
  public:
    int generation = gGeneration;
    void onEnable() override {
        OrvixEvents::OnStartGame.Subscribe(this, &FlowProbe::OnStart);
        note("enable");
    }
    void onDisable() override {
        OrvixEvents::OnStartGame.Unsubscribe(this, &FlowProbe::OnStart);
        note("disable");
    }
    void OnStart(Orvix::DataContainerPtr) {}
    void note(const char* what) {
        if (gTrace) gTrace->push_back(std::string(what) + std::to_string(generation));
    }
};
// Content names components by a type string, so the probe needs one before the JSON below can
// place it.
LX_REGISTER_COMPONENT(FlowProbe, "FlowProbe")

ContentPlan probed() {
    // One probe comes with every level and one with the base scene, so each boot builds two.
    ContentPlan s;
    s.levelComponents = nlohmann::json::array({{{"type", "FlowProbe"}}});
    s.sceneObjects = nlohmann::json::array({{{"name", "Probe"}, {"components", {{{"type", "FlowProbe"}}}}}});
    return s;
}

// The points given here are those of the board that finished, which need not be the player's.
Orvix::DataContainerPtr ending(bool state, int trueScore, int failScore) {
    auto c = DataContainer::Make();
    c->Add("state", state).Add("trueScore", trueScore).Add("failScore", failScore);
    return c;
}

struct Round : ::testing::Test {
    FlowWorld fw{probed()};
    std::vector<std::string> trace;
    // The trace is destroyed before the world, because it is declared after it. The destructor
    // therefore clears the pointer first, and probes disabled during the world's teardown don't
    // write to a dead vector.
    Round() { gTrace = &trace; }
    ~Round() override { gTrace = nullptr; }
    // The state in the shared data, kept apart from OrvixEvents::gameState: the two can differ,
    // for instance when a round ends before it has started.
    GameState state() { return fw.data().GameState(); }
    const std::vector<lx::RecordingAnalytics::Call>& calls() { return fw.tw.analytics().calls; }
    // A raise from inside a frame, as a button would.
    void raiseInFrame(std::function<void()> raise) {
        struct Once : lx::Component {
            std::function<void()> fn;
            void onFrame() override {
                // The function is taken out before it is called, so it runs once even if more
                // frames follow.
                if (fn) std::exchange(fn, nullptr)();
            }
        };
        auto* go = fw.tw.scene().createObject("button");
        go->addComponent<Once>()->fn = std::move(raise);
        fw.tw.step();
    }
};

} // namespace

TEST_F(Round, StartMovesBootToGameOnceAndReportsEveryStart) {
    fw.boot();
    EXPECT_EQ(state(), GameState::Boot);
    OrvixEvents::StartGame(nullptr);
    OrvixEvents::StartGame(nullptr);
    EXPECT_EQ(state(), GameState::Game);
    // Booting reports nothing; the two calls are the two starts, although the second one changed
    // no state.
    ASSERT_EQ(calls().size(), 2u);
    EXPECT_EQ(calls()[1].event, "game_started");
    EXPECT_EQ(calls()[1].level, "LEVEL0000");
}

// As in play: the player's board is in the scene with 40 + 3 points, while the end-of-round
// container holds the finishing board's points, a rival's after a loss.
struct PlayersBoard {
    // The source is shared by the whole process, so the one found here has to be put back.
    Orvix::PlayerScore::Source saved = Orvix::PlayerScore::source();
    PlayersBoard() {
        Orvix::PlayerScore::source() = [] { return std::optional<Orvix::PlayerPoints>({40, 3}); };
    }
    ~PlayersBoard() { Orvix::PlayerScore::source() = saved; }
};

TEST_F(Round, EndRecordsTheResultAndReportsTheSummedScore) {
    PlayersBoard board;
    fw.storeLevel(12);
    fw.boot();
    OrvixEvents::StartGame(nullptr);
    // Container and board hold the same points here, 40 + 3 = 43, so this test can't tell which
    // were reported; the loss below can.
    OrvixEvents::EndGame(ending(true, 40, 3));
    EXPECT_EQ(state(), GameState::Win);
    EXPECT_EQ(OrvixEvents::gameState, GameState::Win);
    ASSERT_EQ(calls().size(), 2u);
    EXPECT_EQ(calls()[1].event, "game_finished");
    EXPECT_TRUE(calls()[1].complete);
    EXPECT_DOUBLE_EQ(calls()[1].score, 43.0);
    EXPECT_EQ(calls()[1].level, "LEVEL0012");
}

TEST_F(Round, ALossReportsThePlayersOwnPointsNotTheRivals) {
    PlayersBoard board;
    fw.boot();
    OrvixEvents::StartGame(nullptr);
    // The container says 60 and the player's board 43; the report must carry 43.
    OrvixEvents::EndGame(ending(false, 60, 0));
    EXPECT_EQ(state(), GameState::Fail);
    ASSERT_EQ(calls().size(), 2u);
    EXPECT_FALSE(calls()[1].complete);
    EXPECT_DOUBLE_EQ(calls()[1].score, 43.0);
}

TEST_F(Round, AForcedFailureWithoutScoresReportsZero) {
    fw.boot();
    OrvixEvents::StartGame(nullptr);
    auto c = DataContainer::Make();
    c->Add("state", false); // what the heads-up display's Fail sends
    OrvixEvents::EndGame(c);
    EXPECT_EQ(state(), GameState::Fail);
    ASSERT_EQ(calls().size(), 2u);
    EXPECT_FALSE(calls()[1].complete);
    EXPECT_DOUBLE_EQ(calls()[1].score, 0.0);
    EXPECT_EQ(FlowWorld::errorLines(), 0u);
}

TEST_F(Round, ScoresAreSummedWithoutOverflow) {
    fw.boot();
    OrvixEvents::StartGame(nullptr);
    // With no player's board set up, the points come from the container. The sum, 4294967294, is
    // twice the largest 32-bit int and would not fit in one.
    OrvixEvents::EndGame(ending(true, 2147483647, 2147483647));
    EXPECT_DOUBLE_EQ(calls().back().score, 4294967294.0);
}

TEST_F(Round, AnEndBeforeTheStartIsReportedButLeavesBootAndBlocksNextAndRestart) {
    fw.boot();
    int loads = fw.tw.world().sceneLoads();
    // The hub accepts an end at any time, so it is reported, but the shared data stays in Boot.
    // From there neither a next level nor a restart reloads the scene, and the win leaves the
    // saved level at 0.
    OrvixEvents::EndGame(ending(true, 1, 1));
    EXPECT_EQ(state(), GameState::Boot);
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].event, "game_finished");
    raiseInFrame([] { OrvixEvents::NextLevel(nullptr); });
    raiseInFrame([] { OrvixEvents::RestartGame(nullptr); });
    EXPECT_EQ(fw.tw.world().sceneLoads(), loads);
    EXPECT_EQ(fw.storedLevel(), 0);
}

TEST_F(Round, NextLevelAfterAFailureAdvancesAndReloadsWithEveryComponentDisabledFirst) {
    fw.boot();
    OrvixEvents::StartGame(nullptr);
    // A loss leaves the saved level alone, so the step from 0 to 1 below is the work of NextLevel.
    OrvixEvents::EndGame(ending(false, 0, 2));
    // Drops the enable entries of the first boot, leaving only what the reload causes.
    trace.clear();
    gGeneration = 1;
    int loads = fw.tw.world().sceneLoads();
    raiseInFrame([] { OrvixEvents::NextLevel(nullptr); });
    EXPECT_EQ(fw.tw.world().sceneLoads(), loads + 1);
    EXPECT_EQ(fw.storedLevel(), 1);
    fw.tw.step(); // the new boot brings the new level
    // Base scene and level alike: every old component is disabled before a new one subscribes.
    EXPECT_EQ(trace, (std::vector<std::string>{"disable0", "disable0", "enable1", "enable1"}));
    ASSERT_NE(fw.data().LevelGo(), nullptr);
    EXPECT_EQ(fw.data().LevelGo()->name(), "L1");
    EXPECT_EQ(state(), GameState::Boot);
    EXPECT_EQ(OrvixEvents::gameState, GameState::Boot);
    EXPECT_FALSE(OrvixEvents::endGame);
    // Only the new scene's controller and probe listen to the start.
    EXPECT_EQ(OrvixEvents::OnStartGame.Count(), 3u);
    // The probes subscribe to the start only: two of them make up part of the 3 above, and none
    // counts here. More would mean that handlers of the old scene were left behind.
    EXPECT_EQ(OrvixEvents::OnEndGame.Count(), 1u);
    gGeneration = 0;
}

TEST_F(Round, RestartReloadsTheSameLevel) {
    fw.storeLevel(2);
    fw.boot();
    OrvixEvents::StartGame(nullptr);
    OrvixEvents::EndGame(ending(true, 30, 0));
    // The win has already moved the saved level on, so a restart has to take it back to 2.
    raiseInFrame([] { OrvixEvents::RestartGame(nullptr); });
    fw.tw.step();
    EXPECT_EQ(fw.storedLevel(), 2);
    EXPECT_EQ(fw.data().LevelGo()->name(), "L2");
    EXPECT_EQ(state(), GameState::Boot);
}

// A win is kept as soon as it happens: closed on the end screen, the game starts the next level on
// its next launch; "Next level" on that screen moves on one level, and "Retry" plays the won one.
TEST_F(Round, AWinIsKeptWhenTheGameClosesOnTheEndScreenAndNextLevelSkipsNone) {
    // The win itself stores 1. Closing keeps that, NextLevel must not add another one to make 2,
    // and Retry puts 0 back.
    enum class Then { Close, NextLevel, Retry };
    for (Then then : {Then::Close, Then::NextLevel, Then::Retry}) {
        SCOPED_TRACE(static_cast<int>(then));
        // All three cases share one world, so each begins by resetting the saved level.
        fw.storeLevel(0);
        fw.boot();
        OrvixEvents::StartGame(nullptr);
        OrvixEvents::EndGame(ending(true, 30, 0));
        fw.tw.advance(2.5, 1.0f / 140); // the end screen is up
        if (then == Then::NextLevel) raiseInFrame([] { OrvixEvents::NextLevel(nullptr); });
        if (then == Then::Retry) raiseInFrame([] { OrvixEvents::RestartGame(nullptr); });
        // The next launch reads the file alone.
        lx::SaveStore::get().clearMemory();
        lx::SaveStore::get().open(fw.tw.dataDir());
        fw.boot();
        ASSERT_NE(fw.data().LevelGo(), nullptr);
        EXPECT_EQ(fw.data().LevelGo()->name(), then == Then::Retry ? "L0" : "L1");
        EXPECT_EQ(fw.storedLevel(), then == Then::Retry ? 0 : 1);
    }
}

// The boot checks every level, then keeps only the one in play parsed: each next level or retry
// reads its own file again, and one that broke since is a clear error, not a stale level.
TEST_F(Round, OnlyTheLevelInPlayStaysParsedAndEveryLoadReadsItsOwnFile) {
    // Lists which of the three levels the content store holds parsed at this moment.
    auto held = [] {
        std::vector<std::string> names;
        for (auto& n : levelNames(3))
            if (lx::Content::get().holdsPrefab("LevelPrefabs/" + n)) names.push_back(n);
        return names;
    };
    // One complete won round. It has to start and end first, since the next level and the restart
    // are ignored in Boot.
    auto play = [&](std::function<void()> then) {
        OrvixEvents::StartGame(nullptr);
        OrvixEvents::EndGame(ending(true, 30, 0));
        raiseInFrame(std::move(then));
        fw.tw.step(); // the new boot brings the level
    };
    using Names = std::vector<std::string>;
    // An empty answer means that no level was found at fault.
    EXPECT_TRUE(Code::Base::LevelLoader::CheckLevelList(*fw.data().levelsData).empty());
    EXPECT_EQ(held(), Names{}) << "a level read for its check alone is let go";
    fw.storeLevel(1);
    fw.boot();
    ASSERT_NE(fw.data().LevelGo(), nullptr);
    EXPECT_EQ(fw.data().LevelGo()->name(), "L1");
    EXPECT_EQ(held(), Names{"L1"});
    play([] { OrvixEvents::NextLevel(nullptr); });
    EXPECT_EQ(fw.data().LevelGo()->name(), "L2");
    EXPECT_EQ(held(), Names{"L2"});
    play([] { OrvixEvents::RestartGame(nullptr); });
    EXPECT_EQ(fw.data().LevelGo()->name(), "L2");
    EXPECT_EQ(held(), Names{"L2"});
    // Past the end play comes round from the loop level; L0's file changed since the boot.
    writeFile(fw.root / "LevelPrefabs/L0.json", R"({"name": "L0 again"})");
    // The saved number is now 3, one past the three levels, and plays L1; the next one, 4, plays
    // L0, and 5 plays L1 again.
    play([] { OrvixEvents::NextLevel(nullptr); });
    EXPECT_EQ(fw.data().LevelGo()->name(), "L1");
    EXPECT_EQ(held(), Names{"L1"});
    play([] { OrvixEvents::NextLevel(nullptr); });
    EXPECT_EQ(fw.storedLevel(), 4);
    ASSERT_NE(fw.data().LevelGo(), nullptr);
    EXPECT_EQ(fw.data().LevelGo()->name(), "L0 again");
    EXPECT_EQ(held(), Names{"L0"});
    EXPECT_EQ(FlowWorld::errorLines(), 0u);
    writeFile(fw.root / "LevelPrefabs/L1.json", "{");
    play([] { OrvixEvents::NextLevel(nullptr); });
    // The message names the place in the list, 1, and not the saved number 5. The boot's check had
    // accepted this file, so the error can only come from reading it again.
    ASSERT_EQ(FlowWorld::errorLines(), 1u);
    EXPECT_NE(
        lx::log::lines().back().text.find("level 1 \"L1\" cannot be loaded: LevelPrefabs/L1.json: bad JSON"),
        std::string::npos)
        << lx::log::lines().back().text;
    EXPECT_EQ(fw.data().LevelGo(), nullptr);
    fw.tw.step(3); // the game goes on
}

TEST_F(Round, NextLevelAtTheHighestNumberStaysThereAndStillReloads) {
    // The largest 32-bit int: one more would overflow, so neither the win nor NextLevel may count
    // up. The reload still has to happen, or the player would be stuck on the end screen.
    fw.storeLevel(2147483647);
    fw.boot();
    OrvixEvents::StartGame(nullptr);
    OrvixEvents::EndGame(ending(true, 1, 0));
    int loads = fw.tw.world().sceneLoads();
    raiseInFrame([] { OrvixEvents::NextLevel(nullptr); });
    EXPECT_EQ(fw.tw.world().sceneLoads(), loads + 1);
    EXPECT_EQ(fw.storedLevel(), 2147483647);
    EXPECT_EQ(FlowWorld::errorLines(), 0u);
}

TEST_F(Round, InstanceFindsTheNewScenesComponentAfterAReload) {
    fw.boot();
    FlowProbe* first = FlowProbe::Instance();
    ASSERT_NE(first, nullptr);
    // Repeated calls within one scene give the same component.
    EXPECT_EQ(FlowProbe::Instance(), first);
    OrvixEvents::StartGame(nullptr);
    OrvixEvents::EndGame(ending(true, 1, 0));
    gGeneration = 1;
    raiseInFrame([] { OrvixEvents::RestartGame(nullptr); });
    fw.tw.step();
    FlowProbe* second = FlowProbe::Instance();
    ASSERT_NE(second, nullptr);
    // Compared by generation and not by address, as a new component may be placed where the old
    // one was.
    EXPECT_EQ(second->generation, 1);
    gGeneration = 0;
}

TEST_F(Round, DataIsOneSharedObjectForEveryComponent) {
    fw.boot();
    auto* controller = fw.tw.scene().findObjectOfType<Orvix::GameController>();
    auto* loader = fw.tw.scene().findObjectOfType<Code::Base::LevelLoader>();
    ASSERT_TRUE(controller && loader);
    EXPECT_EQ(&controller->Data(), &loader->Data());
    // Written through one component and read through the other, so two equal copies would not
    // pass.
    loader->Data().GameState(GameState::Fail);
    EXPECT_EQ(controller->Data().GameState(), GameState::Fail);
}

TEST(RoundLabel, HasAtLeastFourDigits) {
    EXPECT_EQ(Orvix::GameController::LevelLabel(0), "LEVEL0000");
    // Shorter numbers are filled with zeros to four digits; 12345 is longer and is not cut.
    EXPECT_EQ(Orvix::GameController::LevelLabel(12), "LEVEL0012");
    EXPECT_EQ(Orvix::GameController::LevelLabel(12345), "LEVEL12345");
}
