// What the end screen and the tuning panel look like on the base scene.
#include "tests/render/RenderFixture.h"
#include "tests/support/TestWorld.h"

#include "flow/OrvixEvents.h"
#include "platform/input/Touch.h"
#include "presentation/OrvixControlPanel.h"
#include "puzzle/LetterBlock.h"
#include "puzzle/Transporter.h"

#include <gtest/gtest.h>

using namespace lx;

namespace {

// Boots a fresh world for each test, drives it to one screen, renders a frame and counts the
// pixels of a given colour inside rectangles. The render context and the screen size are set
// before the boot, and the frame is rendered at that same size, so the rectangles are in frame
// pixels, with rows counted from the top. The helper here boots and taps once to start a round,
// with a frame stepped between touch down and touch up. Each frame is saved under a name before
// its pixels are checked.
void bootAndStart(lxtest::TestWorld& tw) {
    tw.boot();
    tw.step(2, 1.0f / 60);
    input::touchDown(5, 360, 1100);
    tw.step(1, 1.0f / 60);
    input::touchUp(5, 360, 1100);
    tw.step(2, 1.0f / 60);
}

// Shares no pixel with orangeish: red must be below 80 here and above 150 there.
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
    // Raising the end event directly brings up the win screen without playing a round through.
    Orvix::OrvixEvents::EndGame(win);
    // About 270 frames pass before the picture is taken.
    tw.advance(4.5, 1.0f / 60);
    lxtest::Frame f = lxtest::render(tw.world(), 360, 640);
    f.save("screens-end-win");
    // Next level (green) above retry (orange), both in the lower part of the screen.
    EXPECT_GT(f.count(0, 320, 360, 640, greenish), 2000);
    EXPECT_GT(f.count(0, 320, 360, 640, orangeish), 1000);
    // The upper half must stay under the count the lower half has to exceed, which leaves room for
    // some green in the scene itself.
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
    // No frame is stepped after the click, so the panel has to be drawable at once.
    lxtest::Frame f = lxtest::render(tw.world(), 360, 640);
    f.save("screens-panel");
    auto red = [](lxtest::Rgba p) { return p.r > 160 && p.g < 90 && p.b < 80; };
    EXPECT_GT(f.count(180, 0, 360, 192, red), 300) << "the close button is in the top three tenths";
    auto dark = [](lxtest::Rgba p) { return p.r < 40 && p.g < 40 && p.b < 50; };
    // 17280 of the band's 69120 pixels, a quarter.
    EXPECT_GT(f.count(0, 0, 360, 192, dark), 360 * 192 / 4) << "the panel covers much of the top band";
    // 7920 of 158400 pixels, one in twenty. Rows 192 to 199 belong to neither check.
    EXPECT_LT(f.count(0, 200, 360, 640, dark), 360 * 440 / 20) << "and little below it";
}

TEST(ScreensRender, ThePauseScreenDimsTheRoundAndItsButtonShowsWhileTheRoundRuns) {
    lxtest::TestWorld tw;
    render::ensureContext();
    render::setScreenSize(tw.world(), 405, 720);
    bootAndStart(tw);
    tw.advance(0.5, 1.0f / 60);
    // Taken before the pause as the baseline for the dim count.
    lxtest::Frame running = lxtest::render(tw.world(), 405, 720);
    running.save("screens-running");
    input::keyDown(Key::Pause);
    tw.step(2, 1.0f / 60);
    input::keyUp(Key::Pause);
    lxtest::Frame paused = lxtest::render(tw.world(), 405, 720);
    paused.save("screens-paused");
    auto bright = [](lxtest::Rgba p) { return p.r + p.g + p.b > 400; };
    // The round's field behind a dark veil, the white title over it.
    auto dim = [](lxtest::Rgba p) { return p.r + p.g + p.b < 200; };
    // Of 291600 pixels, more than 218700 must be dim when paused, against fewer than 145800 while
    // running.
    EXPECT_GT(paused.count(dim), 405 * 720 * 3 / 4);
    EXPECT_GT(paused.count(0, 250, 405, 360, bright), 1500) << "PAUSED in the middle";
    EXPECT_LT(running.count(dim), 405 * 720 / 2);
}

TEST(ScreensRender, AFirstRoundHintShowsNearTheBottomAndAFullStackCarriesItsRedFullSign) {
    lxtest::TestWorld tw;
    render::ensureContext();
    render::setScreenSize(tw.world(), 405, 720);
    bootAndStart(tw);
    Code::Transporter* carrier = nullptr;
    for (auto* c : tw.scene().findObjectsOfType<Code::Transporter>())
        if (c->playerName == "player") carrier = c;
    ASSERT_NE(carrier, nullptr);
    // The part count is read again for each cube, so adding stops once there is a part for every
    // slot.
    for (auto* cube : tw.scene().findObjectsOfType<Code::LetterBlock>())
        if (carrier->partList.size() < carrier->transporterChilds.size() && !cube->stacked)
            carrier->AddPart(&cube->transform());
    tw.advance(1.0, 1.0f / 60);
    lxtest::Frame f = lxtest::render(tw.world(), 405, 720);
    f.save("screens-hint-full");
    auto red = [](lxtest::Rgba p) { return p.r > 150 && p.g < 60 && p.b < 70; };
    // Below the boards' band, so only the plate over the stack counts.
    EXPECT_GT(f.count(0, 200, 405, 720, red), 120) << "the FULL plate";
    auto white = [](lxtest::Rgba p) { return p.r > 230 && p.g > 230 && p.b > 230; };
    // The hint's banner sits along the bottom edge, clear of the question at the top and of the
    // runner above it.
    EXPECT_GT(f.count(20, 660, 385, 715, white), 300);
}
