/*
 * Tests the boot: reading or creating the stored progress, choosing a level from it, loading that
 * level and announcing completion. Most tests describe a content root in a ContentPlan, build a
 * FlowWorld on it, store a level number if they need one, and only then boot. LevelIndex is also
 * called directly, to cover the wrap-around without a world for each number. Failures are checked
 * through the log, where one broken input must give exactly one error line.
 */
#include "flow/GameController.h"
#include "flow/LevelLoader.h"
#include "platform/content/Content.h"
#include "tests/flow/FlowFixture.h"

#include <gtest/gtest.h>

#include <limits>

using namespace flowtest;
using Code::Base::LevelLoader;

namespace {

// Counts boot-completed raises.
struct Completed {
    // Subscribes its own address, so an instance must stay where it was built and must exist
    // before the boot it is meant to count.
    int n = 0;
    void On(Orvix::DataContainerPtr) { ++n; }
    Completed() { Orvix::OrvixEvents::OnBootGameCompleted.Subscribe(this, &Completed::On); }
    ~Completed() { Orvix::OrvixEvents::OnBootGameCompleted.Unsubscribe(this, &Completed::On); }
};

constexpr int kMax = std::numeric_limits<int>::max();

} // namespace

TEST(Boot, FirstLaunchCreatesUserDataWithZeroAndPlaysTheFirstLevelAsLevel0000) {
    FlowWorld fw;
    ASSERT_FALSE(lx::SaveStore::get().hasKey("UserData"));
    Completed completed;
    fw.boot();
    EXPECT_EQ(fw.storedLevel(), 0);
    EXPECT_EQ(fw.data().currentUserData().levelNo, 0);
    ASSERT_NE(fw.data().LevelGo(), nullptr);
    EXPECT_EQ(fw.data().LevelGo()->name(), "L0");
    EXPECT_EQ(completed.n, 1);
    EXPECT_EQ(lx::time().targetFrameRate, 140);
    // Written through to disk, not only kept in memory.
    lx::SaveStore::get().open(fw.tw.dataDir());
    EXPECT_EQ(fw.storedLevel(), 0);

    Orvix::OrvixEvents::StartGame(nullptr);
    ASSERT_EQ(fw.tw.analytics().calls.size(), 1u);
    EXPECT_EQ(fw.tw.analytics().calls[0].event, "game_started");
    EXPECT_EQ(fw.tw.analytics().calls[0].level, "LEVEL0000");
}

// A number inside the list plays as it is, so level 9 is reached once. Past the end, the index is
// stored % (count - 1 - loop) + loop: for 10 that is 10 % 7 + 2 = 5, and for 14 it is 0 + 2 = 2.
// The largest int shows that nothing overflows on the way.
TEST(Boot, StoredNumbersPastTheListWrapBackFromTheLoopLevel) {
    // 10 levels, loop level 2: the cycle is levels 2..8.
    const std::pair<int, int> cases[] = {{0, 0},
                                         {9, 9},
                                         {10, 5},
                                         {11, 6},
                                         {12, 7},
                                         {13, 8},
                                         {14, 2},
                                         {15, 3},
                                         {16, 4},
                                         {17, 5},
                                         {kMax, kMax % 7 + 2}};
    for (auto [stored, played] : cases)
        EXPECT_EQ(LevelLoader::LevelIndex(stored, 10, 2), played) << stored;

    // The same rule through a real boot: 14 loads "L2".
    ContentPlan plan;
    plan.levels = levelNames(10);
    plan.loopLevel = 2;
    FlowWorld fw(plan);
    fw.storeLevel(14);
    fw.boot();
    ASSERT_NE(fw.data().LevelGo(), nullptr);
    EXPECT_EQ(fw.data().LevelGo()->name(), "L2");
    EXPECT_EQ(fw.storedLevel(), 14); // the stored number itself is kept
}

TEST(Boot, LevelListsThatBreakTheLoopRuleStillGiveAValidIndexWithAWarning) {
    struct Case {
        int levelNo;
        size_t count;
        int loopLevel;
        int expected;
        bool warns;
    };
    // An unusable loop level is moved to the nearest valid one and the usual formula applies: with
    // -3 it becomes 0, and 12 % 9 = 3; with 9 or 40 it becomes 8, the cycle is a single level, and
    // 10 % 1 + 8 = 8. The last case is inside the list, so its loop level is not even complained
    // about.
    const Case cases[] = {
        {0, 1, 0, 0, false},                        // one level, in range
        {5, 1, 0, 0, true},                         // one level, played again
        {12, 10, -3, 3, true},                      // negative loop level: from 0, cycle of 9
        {10, 10, 9, 8, true},                       // loop level at the last entry: nearest valid is 8
        {10, 10, 40, 8, true}, {3, 4, 9, 3, false}, // in range: no wrap, no complaint
    };
    for (const Case& c : cases) {
        std::string warning;
        EXPECT_EQ(LevelLoader::LevelIndex(c.levelNo, c.count, c.loopLevel, &warning), c.expected)
            << c.levelNo;
        EXPECT_EQ(!warning.empty(), c.warns) << c.levelNo << " " << warning;
    }
    // An empty list is an error in the content, a negative number an error of the caller, hence
    // the two exception types.
    EXPECT_THROW(LevelLoader::LevelIndex(0, 0, 0), lx::ContentError);
    EXPECT_THROW(LevelLoader::LevelIndex(-1, 10, 2), std::out_of_range);
}

TEST(Boot, AnEmptyLevelListIsOneClearErrorAndNoLevel) {
    ContentPlan plan;
    plan.levels = {};
    FlowWorld fw(plan);
    Completed completed;
    fw.boot();
    ASSERT_EQ(FlowWorld::errorLines(), 1u);
    EXPECT_NE(lx::log::lines().back().text.find("data/LevelsData.json: the level list is empty"),
              std::string::npos);
    EXPECT_EQ(fw.data().LevelGo(), nullptr);
    // A boot that cannot load a level must not announce itself as completed.
    EXPECT_EQ(completed.n, 0);
}

TEST(Boot, ALevelNameWithoutAnAssetOrLeavingTheContentRootIsOneClearError) {
    // The first name has no file; the others would resolve outside the content root, the last one
    // only after passing through a subfolder. "L1" does exist, but the boot must not fall back to
    // it.
    for (std::string bad : {"Missing", "../x", "/etc/passwd", "sub/../../x"}) {
        ContentPlan plan;
        plan.levels = {bad, "L1"};
        FlowWorld fw(plan);
        fw.boot();
        ASSERT_EQ(FlowWorld::errorLines(), 1u) << bad;
        const std::string& text = lx::log::lines().back().text;
        EXPECT_NE(text.find("level 0 \"" + bad + "\" cannot be loaded"), std::string::npos) << text;
        EXPECT_EQ(fw.data().LevelGo(), nullptr);
        fw.tw.step(3); // the game goes on
    }
}

TEST(Boot, ASavedLevelNumberOutOfRangeIsRepairedWithAWarning) {
    // Negative numbers and values that are not numbers become 0, numbers too large for an int
    // become the largest int (2147483648 is one past it), and 2.5 loses its fraction.
    const std::pair<nlohmann::json, int> cases[] = {
        {-3, 0},      {2147483648LL, kMax}, {nlohmann::json::parse("1e20"), kMax},
        {"seven", 0}, {nullptr, 0},         {2.5, 2},
    };
    for (auto& [stored, repaired] : cases) {
        FlowWorld fw;
        fw.storeLevel(stored);
        fw.boot();
        EXPECT_EQ(fw.data().currentUserData().levelNo, repaired) << stored;
        // The repaired number is also written back, so the next launch starts from a valid record.
        EXPECT_EQ(fw.storedLevel(), repaired) << stored;
        EXPECT_NE(fw.data().LevelGo(), nullptr) << stored;
        EXPECT_EQ(FlowWorld::errorLines(), 0u);
        EXPECT_EQ(lx::log::lines().at(0).level, lx::LogLevel::Warning);
    }
}

TEST(Boot, AutoLevelLoadOffInstantiatesNothingButStillCompletesTheBoot) {
    ContentPlan plan;
    plan.autoLevelLoad = false;
    FlowWorld fw(plan);
    Completed completed;
    auto* marker = fw.tw.scene().createObject("marker");
    // Loading the scene below would otherwise destroy the marker.
    fw.tw.scene().keepAcrossReloads(marker);
    fw.data().LevelGo(marker); // left from before: stays as it was
    // Loaded by hand instead of through fw.boot(), so that the objects can be counted after the
    // scene is built but before the frame that runs the boot.
    fw.tw.world().loadSceneNow(0);
    size_t objects = fw.tw.scene().objectCount();
    fw.tw.step();
    EXPECT_EQ(completed.n, 1);
    EXPECT_EQ(fw.tw.scene().objectCount(), objects);
    EXPECT_EQ(fw.tw.scene().find("L0"), nullptr);
    EXPECT_EQ(fw.data().LevelGo(), marker);
}

TEST(Boot, LevelNoGoesThroughTheSaveStoreAndLeavesTheBootRecordAlone) {
    FlowWorld fw;
    fw.boot();
    auto& levels = *fw.data().levelsData;
    levels.LevelNo(5);
    EXPECT_EQ(levels.LevelNo(), 5);
    EXPECT_EQ(fw.storedLevel(), 5);
    // The record read at boot is a separate copy and does not follow later changes to the store.
    EXPECT_EQ(fw.data().currentUserData().levelNo, 0);
    EXPECT_THROW(levels.LevelNo(-1), std::invalid_argument);
    // The rejected -1 must leave the stored number untouched.
    EXPECT_EQ(levels.LevelNo(), 5);
    lx::SaveStore::get().clearMemory();
    // The getter reads the store each time and keeps no fallback, so a missing record surfaces as
    // an exception, not as level 0.
    EXPECT_THROW(levels.LevelNo(), lx::MissingKeyError);
}

TEST(Boot, TheProjectsOwnContentBootsIntoItsFirstLevel) {
    lxtest::TestWorld tw;
    // The hub's flags are static and outlive a test; FlowWorld resets this one, but a plain
    // TestWorld is used here.
    Orvix::OrvixEvents::endGame = false;
    tw.boot();
    tw.step();
    auto config = lx::Content::get().load<Orvix::SOCodes::GameConfig>("GameData");
    ASSERT_TRUE(config->levelsData);
    ASSERT_GE(config->levelsData->levels.size(), 2u);
    ASSERT_NE(config->LevelGo(), nullptr);
    // Compares pointers: the config must refer to the one shared UserInput object, not to a second
    // copy.
    EXPECT_EQ(config->userInput, lx::Content::get().load<Orvix::SOCodes::UserInput>("UserInput"));
    EXPECT_EQ(FlowWorld::errorLines(), 0u);
}
