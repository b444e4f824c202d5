/*
 * Drives Orvix::InputHandler with made-up touches in a 720 by 1280 window and checks what it
 * writes into a shared UserInput record. Each test sends a touch, steps the world so that the
 * handler can run, then reads the record. Touch calls count y down from the top while the record
 * counts it up from the bottom, hence the 1280 - y arguments.
 */
#include "tests/support/TestWorld.h"

#include "flow/InputHandler.h"
#include "flow/OrvixEvents.h"
#include "platform/input/Touch.h"

#include <gtest/gtest.h>

using namespace lx;

namespace {
struct Capture {
    lxtest::TestWorld tw;
    std::shared_ptr<Orvix::SOCodes::UserInput> record = std::make_shared<Orvix::SOCodes::UserInput>();
    Capture() {
        input::setScreenSize(720, 1280);
        auto* go = tw.scene().createObject("Input");
        // Keeping the object inactive while the component is added lets the record be assigned
        // before the handler is switched on.
        go->setActive(false);
        go->addComponent<Orvix::InputHandler>()->input = record;
        go->setActive(true);
    }
};
} // namespace

TEST(InputHandler, ATouchHeldOverFramesIsDownOnlyInItsFirstFrameWhileThePositionsFollowIt) {
    Capture c;
    EXPECT_EQ(c.record->fingerViewPortPoint, Vec2(0, 0));
    input::touchDown(3, 360, 1280 - 320);
    c.tw.step();
    EXPECT_TRUE(c.record->fingerDown);
    EXPECT_EQ(c.record->fingerScreenPoint, Vec2(360, 320));
    // 360 / 720 is 0.5 and 320 / 1280 is 0.25.
    EXPECT_NEAR(c.record->fingerViewPortPoint.x, 0.5f, 1e-5f);
    EXPECT_NEAR(c.record->fingerViewPortPoint.y, 0.25f, 1e-5f);

    c.tw.step();
    EXPECT_FALSE(c.record->fingerDown);
    input::touchMove(3, 370, 1280 - 340);
    c.tw.step();
    EXPECT_FALSE(c.record->fingerDown);
    EXPECT_EQ(c.record->fingerScreenPoint, Vec2(370, 340));
    EXPECT_EQ(c.record->screenDelta, Vec2(10, 20));

    // Lifted: the up notice clears the flag, the positions keep their last values.
    input::touchUp(3, 370, 1280 - 340);
    c.tw.step();
    c.tw.step();
    EXPECT_FALSE(c.record->fingerDown);
    EXPECT_EQ(c.record->fingerScreenPoint, Vec2(370, 340));
}

TEST(InputHandler, ViewportYIsNearOneAtTheTopEdgeAndNearZeroAtTheBottom) {
    Capture c;
    input::touchDown(1, 10, 0); // top row of the window
    c.tw.step();
    EXPECT_NEAR(c.record->fingerViewPortPoint.y, 1.0f, 1e-3f);
    // Row 1279 is one pixel above the bottom, so y is 1 / 1280, about 0.0008: within the tolerance
    // but not exactly zero.
    input::touchMove(1, 10, 1279);
    c.tw.step();
    EXPECT_NEAR(c.record->fingerViewPortPoint.y, 0.0f, 1e-3f);
}

TEST(InputHandler, BootClearsTheRecordAndDisablingStopsTheUpdates) {
    Capture c;
    input::touchDown(1, 100, 100);
    c.tw.step();
    ASSERT_TRUE(c.record->fingerDown);
    Orvix::OrvixEvents::OnBootGame.Raise(Orvix::UserData{});
    EXPECT_FALSE(c.record->fingerDown);
    EXPECT_EQ(c.record->fingerScreenPoint, Vec2(0, 0));

    c.tw.scene().roots().front()->setActive(false);
    // The finger is still down, so an enabled handler would follow this move.
    input::touchMove(1, 200, 200);
    c.tw.step();
    EXPECT_EQ(c.record->fingerScreenPoint, Vec2(0, 0));
}
