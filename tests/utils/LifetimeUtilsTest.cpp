#include "tests/support/TestWorld.h"

#include "utils/DontDestroy.h"
#include "utils/ObjectExtensions.h"
#include "utils/Singleton.h"

#include <gtest/gtest.h>

using namespace Orvix::Utils;

namespace lifetimeprobe {
class Probe : public Singleton<Probe> {};
} // namespace lifetimeprobe

namespace {
using lifetimeprobe::Probe;

TEST(Singleton, FindsTheInstanceOnceItExistsAndSearchesAgainAfterItIsGone) {
    lxtest::TestWorld tw;
    EXPECT_EQ(Probe::Instance(), nullptr);
    EXPECT_EQ(Probe::Instance(), nullptr);
    lx::GameObject* g = tw.scene().createObject("P");
    auto* p = g->addComponent<Probe>();
    EXPECT_EQ(Probe::Instance(), p);
    tw.scene().createObject("P2")->addComponent<Probe>();
    EXPECT_EQ(Probe::Instance(), p); // cached: no new search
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
    Probe::SetShuttingDown(false);
    ASSERT_EQ(lx::log::lines().size(), 1u);
    EXPECT_EQ(lx::log::lines()[0].text,
              "[Singleton] Instance 'lifetimeprobe::Probe' already destroyed. Returning null.");
    EXPECT_EQ(lx::log::lines()[0].level, lx::LogLevel::Warning);
}

TEST(DontDestroy, KeepsOneCopyPerPlacedObjectAcrossReloads) {
    lxtest::TestWorld tw;
    tw.world().setSceneBuilder([](lx::World& w, int) {
        w.scene().createObject("Music")->addComponent<DontDestroy>();
        lx::GameObject* ui = w.scene().createObject("UI");
        w.scene().createObject("Click", &ui->transform())->addComponent<DontDestroy>();
        w.scene().createObject("Plain");
    });
    tw.world().loadSceneNow(0);
    DontDestroy* first = tw.scene().find("Music")->getComponent<DontDestroy>();
    for (int i = 0; i < 3; ++i) {
        tw.world().loadSceneNow(0);
        tw.step();
    }
    int music = 0, click = 0, plain = 0;
    for (lx::GameObject* r : tw.scene().roots()) {
        music += r->name() == "Music";
        click += r->name() == "Click";
        plain += r->name() == "Plain";
    }
    EXPECT_EQ(music, 1);
    EXPECT_EQ(click, 1); // kept children move to the root
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(tw.scene().find("Music")->getComponent<DontDestroy>(), first);
    EXPECT_TRUE(first->IsKept());
    EXPECT_EQ(tw.scene().find("Click")->getComponent<DontDestroy>()->Key(), "UI/Click");
}

TEST(ObjectExtensions, LogWritesAnInformationLineWithAnOptionalContext) {
    lxtest::TestWorld tw;
    lx::GameObject* g = tw.scene().createObject("Ctx");
    ObjectExtensions::Log(42, "plain");
    ObjectExtensions::Log(*g, "with context", g);
    ASSERT_EQ(lx::log::lines().size(), 2u);
    EXPECT_EQ(lx::log::lines()[0].text, "plain");
    EXPECT_EQ(lx::log::lines()[0].context, "");
    EXPECT_EQ(lx::log::lines()[1].context, "Ctx");
    EXPECT_EQ(lx::log::lines()[1].level, lx::LogLevel::Info);
}

} // namespace
