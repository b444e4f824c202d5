/*
 * Covers what outlives what: a Singleton's cached instance, objects kept across scene loads by
 * DontDestroy, and the log helper for objects. The kept-object tests write a scene file to a
 * temporary content folder, boot a TestWorld from it and load the same scene again. Surviving
 * objects are then counted by name among the scene's roots, and StepCounter shows whether a
 * discarded copy ever ran lifecycle code.
 */
#include "tests/support/TestWorld.h"

#include "utils/DontDestroy.h"
#include "utils/ObjectExtensions.h"
#include "utils/Singleton.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Orvix::Utils;

namespace lifetimeprobe {
// Lives in a named namespace because the shutdown warning prints the qualified type name, which a
// test below compares in full.
class Probe : public Singleton<Probe> {};
} // namespace lifetimeprobe

namespace {
using lifetimeprobe::Probe;

TEST(Singleton, FindsTheInstanceOnceItExistsAndSearchesAgainAfterItIsGone) {
    lxtest::TestWorld tw;
    EXPECT_EQ(Probe::Instance(), nullptr);
    // Asked twice on purpose: a search that found nothing must not be remembered as the answer
    // once a Probe exists.
    EXPECT_EQ(Probe::Instance(), nullptr);
    lx::GameObject* g = tw.scene().createObject("P");
    auto* p = g->addComponent<Probe>();
    EXPECT_EQ(Probe::Instance(), p);
    tw.scene().createObject("P2")->addComponent<Probe>();
    EXPECT_EQ(Probe::Instance(), p); // cached: no new search
    // Destroys the cached instance, so the next call has to search again and find the one on P2
    // instead of returning a dangling pointer.
    tw.scene().destroyImmediate(g);
    EXPECT_NE(Probe::Instance(), nullptr);
    EXPECT_NE(Probe::Instance(), p);
    EXPECT_TRUE(lx::log::lines().empty());
}

TEST(Singleton, WhileShuttingDownItWarnsAndReturnsNothing) {
    lxtest::TestWorld tw;
    tw.scene().createObject("P")->addComponent<Probe>();
    Probe::SetShuttingDown(true);
    EXPECT_EQ(Probe::Instance(), nullptr);
    // The flag is static and would carry over into later tests, so it is cleared before the first
    // ASSERT that could leave this one early.
    Probe::SetShuttingDown(false);
    ASSERT_EQ(lx::log::lines().size(), 1u);
    EXPECT_EQ(lx::log::lines()[0].text,
              "[Singleton] Instance 'lifetimeprobe::Probe' already destroyed. Returning null.");
    EXPECT_EQ(lx::log::lines()[0].level, lx::LogLevel::Warning);
}

// Counts the lifecycle steps of every object it sits on, whatever scene built it.
struct StepCounter : lx::Component {
    // Shared by all instances and not reset between tests, so a test must compare it with a value
    // taken earlier.
    static inline int steps = 0;
    void onCreate() override { ++steps; }
    void onEnable() override { ++steps; }
    void onStart() override { ++steps; }
};

// A base scene as designers write it: kept objects at the root and under a parent, two distinct
// kept objects with the same name, and a plain one.
lx::Json keptScene() {
    // The counter is listed before DontDestroy on purpose: it would be the first to run if a copy
    // were started before being recognised as a duplicate.
    auto kept = [](const char* name) {
        return lx::Json{
            {"name", name},
            {"components", lx::Json::array({{{"type", "LifetimeStepCounter"}}, {{"type", "DontDestroy"}}})}};
    };
    return {{"objects", lx::Json::array({kept("Music"),
                                         {{"name", "UI"}, {"children", lx::Json::array({kept("Click")})}},
                                         {{"name", "Plain"}},
                                         kept("Twin"),
                                         kept("Twin")})}};
}

// Holds the content folder for one test. The TestWorld is a local of the test body, so it is gone
// before the destructor deletes the folder.
struct KeptScene : ::testing::Test {
    std::filesystem::path root = lxtest::makeTempDir("kept-content");
    KeptScene() {
        std::filesystem::create_directories(root / "scenes");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a world reads it.
        std::ofstream(root / "scenes/Main.json") << keptScene().dump();
    }
    ~KeptScene() override { std::filesystem::remove_all(root); }
    // Looks only at top-level objects, so Click counts only once it has left its parent UI.
    static int roots(lxtest::TestWorld& tw, const std::string& name) {
        int n = 0;
        for (lx::GameObject* r : tw.scene().roots())
            n += r->name() == name;
        return n;
    }
};

TEST_F(KeptScene, KeepsOneCopyPerPlacedObjectAcrossReloads) {
    lxtest::TestWorld tw(root);
    tw.boot();
    // Remembered to show that the very same component survives the reloads, not an equal one built
    // later.
    DontDestroy* first = tw.scene().find("Music")->getComponent<DontDestroy>();
    for (int i = 0; i < 3; ++i) {
        tw.world().loadSceneNow(0);
        tw.step();
    }
    EXPECT_EQ(roots(tw, "Music"), 1);
    EXPECT_EQ(roots(tw, "Click"), 1); // kept children move to the root
    EXPECT_EQ(roots(tw, "Plain"), 1);
    EXPECT_EQ(tw.scene().find("Music")->getComponent<DontDestroy>(), first);
    EXPECT_TRUE(first->IsKept());
    // The key is still the path at which the object was placed, although it now sits at the root.
    EXPECT_EQ(tw.scene().find("Click")->getComponent<DontDestroy>()->Key(), "UI/Click");
}

TEST_F(KeptScene, TwoObjectsNamedAlikeBothSurviveAndAReloadedCopyRunsNoStep) {
    lxtest::TestWorld tw(root);
    tw.boot();
    // Lets any start still due run before the count is taken; otherwise the kept objects' own
    // steps would look like those of a copy.
    tw.step();
    EXPECT_EQ(roots(tw, "Twin"), 2);
    const int stepsOfTheKept = StepCounter::steps;
    for (int i = 0; i < 2; ++i) {
        tw.world().loadSceneNow(0);
        // Several frames give a wrongly surviving copy time to start and be counted.
        tw.step(3);
    }
    EXPECT_EQ(roots(tw, "Twin"), 2);
    // The reloads built four copies of kept objects; none of their components was created,
    // enabled or started, not even the one listed before DontDestroy.
    EXPECT_EQ(StepCounter::steps, stepsOfTheKept);
}

TEST(ObjectExtensions, LogWritesAnInformationLineWithAnOptionalContext) {
    lxtest::TestWorld tw;
    lx::GameObject* g = tw.scene().createObject("Ctx");
    // The value itself does not appear in the text; without a context object the context stays
    // empty.
    ObjectExtensions::Log(42, "plain");
    ObjectExtensions::Log(*g, "with context", g);
    ASSERT_EQ(lx::log::lines().size(), 2u);
    EXPECT_EQ(lx::log::lines()[0].text, "plain");
    EXPECT_EQ(lx::log::lines()[0].context, "");
    EXPECT_EQ(lx::log::lines()[1].context, "Ctx");
    EXPECT_EQ(lx::log::lines()[1].level, lx::LogLevel::Info);
}

} // namespace

// Lets the scene file create the component by name; the text must match the type used in
// keptScene.
LX_REGISTER_COMPONENT(StepCounter, "LifetimeStepCounter")
