// What the end screen and the tuning panel look like on the base scene.
#include "tests/render/RenderFixture.h"
#include "tests/support/TestWorld.h"

#include "flow/OrvixEvents.h"
#include "platform/input/Touch.h"
#include "presentation/OrvixControlPanel.h"

#include <gtest/gtest.h>

using namespace lx;

namespace {

void bootAndStart(lxtest::TestWorld& tw) {
    tw.boot();
    tw.step(2, 1.0f / 60);
    input::touchDown(5, 360, 1100);
    tw.step(1, 1.0f / 60);
    input::touchUp(5, 360, 1100);
    tw.step(2, 1.0f / 60);
}

bool greenish(lxtest::Rgba p) {
    return p.g > 110 && p.g < 180 && p.r < 80 && p.b < 110;
}
bool orangeish(lxtest::Rgba p) {
    return p.r > 150 && p.g > 60 && p.g < 130 && p.b < 60;
}

} // namespace

TEST(ScreensRender, TheEndScreenOfAWonRoundShowsItsButtonsOverTheDimmedGame) {
    lxtest::TestWorld tw;
    render::ensureContext();
    render::setScreenSize(tw.world(), 360, 640);
    bootAndStart(tw);
    auto win = Orvix::DataContainer::Make();
    win->Add("state", true).Add("trueScore", std::int32_t(40)).Add("failScore", std::int32_t(3));
    Orvix::OrvixEvents::EndGame(win);
    tw.advance(4.5, 1.0f / 60);
    lxtest::Frame f = lxtest::render(tw.world(), 360, 640);
    f.save("screens-end-win");
    // Next level (green) above retry (orange), both in the lower part of the screen.
    EXPECT_GT(f.count(0, 320, 360, 640, greenish), 2000);
    EXPECT_GT(f.count(0, 320, 360, 640, orangeish), 1000);
    EXPECT_LT(f.count(0, 0, 360, 320, greenish), 2000);
}

TEST(ScreensRender, TheTuningPanelSitsInTheTopOfTheScreen) {
    lxtest::TestWorld tw;
    render::ensureContext();
    render::setScreenSize(tw.world(), 360, 640);
    tw.boot();
    tw.step(2, 1.0f / 60);
    auto* panel = tw.scene().findObjectOfType<OrvixControlPanel>(true);
    ASSERT_NE(panel, nullptr);
    panel->TellumPanelClick();
    lxtest::Frame f = lxtest::render(tw.world(), 360, 640);
    f.save("screens-panel");
    auto red = [](lxtest::Rgba p) { return p.r > 160 && p.g < 90 && p.b < 80; };
    EXPECT_GT(f.count(180, 0, 360, 192, red), 300) << "the close button is in the top three tenths";
    auto dark = [](lxtest::Rgba p) { return p.r < 40 && p.g < 40 && p.b < 50; };
    EXPECT_GT(f.count(0, 0, 360, 192, dark), 360 * 192 / 4) << "the panel covers much of the top band";
    EXPECT_LT(f.count(0, 200, 360, 640, dark), 360 * 440 / 20) << "and little below it";
}
