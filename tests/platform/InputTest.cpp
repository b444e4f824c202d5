/*
 * Checks how window input becomes per-finger state and notices in TouchSystem, and how Joystick
 * turns a finger or held keys into a direction. Touch tests send input, step the world, then read
 * the result, because a step is what turns the input into finger state. NoticeLog keeps the
 * notices in the order they come, and makeJoystick gives the joystick tests the same screen size,
 * radius and dead zone.
 */
#include "tests/support/TestWorld.h"

#include "platform/input/Joystick.h"
#include "platform/input/Touch.h"

#include <gtest/gtest.h>

using namespace lx;

namespace {

// Writes the three kinds of notice into one list, so that a test can compare their order across
// kinds. The callbacks capture this, so the log must stay at one address. Declare it after the
// TestWorld: it is then destroyed first and can still unsubscribe from the TouchSystem it refers
// to.
struct NoticeLog {
    std::vector<std::string> lines;
    Notice<const Finger&>::Id d, u, p;
    TouchSystem& touch;
    explicit NoticeLog(TouchSystem& t) : touch(t) {
        d = t.onFingerDown.add(
            [this](const Finger& f) { lines.push_back("down " + std::to_string(f.index)); });
        u = t.onFingerUpdate.add(
            [this](const Finger& f) { lines.push_back("update " + std::to_string(f.index)); });
        p = t.onFingerUp.add([this](const Finger& f) { lines.push_back("up " + std::to_string(f.index)); });
    }
    ~NoticeLog() {
        touch.onFingerDown.remove(d);
        touch.onFingerUpdate.remove(u);
        touch.onFingerUp.remove(p);
    }
    // Hands over the lines so far and leaves the list empty, so the next comparison covers later
    // steps only.
    std::vector<std::string> take() { return std::exchange(lines, {}); }
};

using Lines = std::vector<std::string>;

} // namespace

TEST(Touch, FingerGoesDownIsUpdatedEveryFrameAndGoesUpWithItsStateAcrossFrames) {
    lxtest::TestWorld tw;
    auto& touch = tw.world().system<TouchSystem>();
    input::setScreenSize(720, 1280);
    NoticeLog log(touch);

    input::touchDown(7, 100, 1280 - 200); // window pixels, top-left origin
    tw.step();
    EXPECT_EQ(log.take(), (Lines{"down 7", "update 7"}));
    const Finger* f = touch.find(7);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->set);
    // lastSet is the state one frame earlier, so set without lastSet marks the first frame of a
    // touch.
    EXPECT_FALSE(f->lastSet);
    EXPECT_EQ(f->screenPosition, Vec2(100, 200)); // bottom-left origin

    tw.step(); // held still: still updated
    EXPECT_EQ(log.take(), (Lines{"update 7"}));
    EXPECT_TRUE(touch.find(7)->set && touch.find(7)->lastSet);
    EXPECT_EQ(touch.find(7)->scaledDelta(), Vec2(0));

    input::touchMove(7, 110, 1280 - 205);
    tw.step();
    EXPECT_EQ(log.take(), (Lines{"update 7"}));
    EXPECT_EQ(touch.find(7)->screenDelta(), Vec2(10, 5));

    input::touchUp(7, 110, 1280 - 205);
    tw.step();
    // The frame of the lift still sends an update, and sends it before the up. The finger has left
    // touching() after that step, and find() returns null after the next one.
    EXPECT_EQ(log.take(), (Lines{"update 7", "up 7"}));
    EXPECT_TRUE(touch.touching().empty());
    tw.step();
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(touch.find(7), nullptr);
}

TEST(Touch, ATapShorterThanAFrameIsStillSeenForOneFrame) {
    lxtest::TestWorld tw;
    auto& touch = tw.world().system<TouchSystem>();
    NoticeLog log(touch);
    // Both calls land before a single step. The down is reported in that frame and the up is held
    // over to the next, so the tap is not lost. The mouse appears as finger -1.
    input::mouseDown(10, 10);
    input::mouseUp(10, 10);
    tw.step();
    EXPECT_EQ(log.take(), (Lines{"down -1", "update -1"}));
    ASSERT_EQ(touch.touching().size(), 1u);
    tw.step();
    EXPECT_EQ(log.take(), (Lines{"update -1", "up -1"}));
}

TEST(Touch, ScaledMovementIsTheSameFractionOfTheScreenAtAnyResolution) {
    struct Case {
        float w, h, dy, scaled;
    };
    // Each drag covers the same share of the height: 64 / 1280, 32 / 640 and 128 / 2560 are all
    // 0.05, so the scaled result is 64 each time.
    for (Case c : {Case{720, 1280, 64, 64}, Case{360, 640, 32, 64}, Case{1440, 2560, 128, 64}}) {
        lxtest::TestWorld tw;
        input::setScreenSize(c.w, c.h);
        input::touchDown(1, 50, 300);
        tw.step();
        // Window y grows downwards, so subtracting moves the finger up and gives a positive delta.
        input::touchMove(1, 50, 300 - c.dy);
        tw.step();
        const Finger* f = tw.world().system<TouchSystem>().find(1);
        ASSERT_NE(f, nullptr);
        EXPECT_FLOAT_EQ(f->scaledDelta().y, c.scaled) << c.w << "x" << c.h;
    }
}

TEST(Touch, TwoFingersAreListedInTheOrderTheyWentDown) {
    lxtest::TestWorld tw;
    auto& touch = tw.world().system<TouchSystem>();
    input::touchDown(5, 10, 10);
    tw.step();
    input::touchDown(2, 20, 20);
    tw.step();
    auto on = touch.touching();
    ASSERT_EQ(on.size(), 2u);
    // Finger 5 went down before finger 2, so sorting by index would fail here.
    EXPECT_EQ(on[0]->index, 5);
    EXPECT_EQ(on[1]->index, 2);
    input::touchUp(5, 10, 10);
    tw.step();
    tw.step();
    ASSERT_EQ(touch.touching().size(), 1u);
    EXPECT_EQ(touch.touching()[0]->index, 2);
}

namespace {
// The area is in fractions of the screen with y up, so the default covers all of it. The radius is
// in pixels, and the dead zone is a fraction of the radius.
Joystick* makeJoystick(lxtest::TestWorld& tw, Vec4 area = {0, 0, 1, 1}) {
    input::setScreenSize(720, 1280);
    auto* go = tw.scene().createObject("Joystick");
    auto* j = go->addComponent<Joystick>();
    j->area = area;
    j->radius = 100;
    j->deadZone = 0.1f;
    return j;
}
} // namespace

TEST(Joystick, DragFromAnywhereSteersWithTheStickFloatingUnderTheFinger) {
    lxtest::TestWorld tw;
    Joystick* j = makeJoystick(tw);
    input::touchDown(1, 500, 1280 - 300);
    tw.step();
    EXPECT_TRUE(j->held());
    EXPECT_EQ(j->basePosition(), Vec2(500, 300));
    EXPECT_EQ(j->direction(), Vec2(0));

    struct Case {
        Vec2 offset;    // pixels from the base, y up
        Vec2 direction; // expected
        Vec2 handle;    // expected handle offset
    };
    // The direction is the offset divided by the radius of 100, cut to length 1. An offset of (5,
    // 5) is about 7.1 pixels long, or 0.07, which is under the dead zone of 0.1: the direction is
    // zero though the handle still follows. Beyond the dead zone the value is not rescaled, so 50
    // pixels give exactly 0.5.
    for (Case c : {Case{{50, 0}, {0.5f, 0}, {50, 0}},   // half deflection
                   Case{{0, -100}, {0, -1}, {0, -100}}, // full
                   Case{{0, 300}, {0, 1}, {0, 100}},    // beyond the radius: handle stays on it
                   Case{{5, 5}, {0, 0}, {5, 5}},        // inside the dead zone
                   Case{{-60, 80}, {-0.6f, 0.8f}, {-60, 80}}}) {
        input::touchMove(1, 500 + c.offset.x, 1280 - (300 + c.offset.y));
        tw.step();
        EXPECT_NEAR(j->direction().x, c.direction.x, 1e-5f) << c.offset.x << "," << c.offset.y;
        EXPECT_NEAR(j->direction().y, c.direction.y, 1e-5f) << c.offset.x << "," << c.offset.y;
        EXPECT_NEAR(j->handlePosition().x - 500, c.handle.x, 1e-3f);
        EXPECT_NEAR(j->handlePosition().y - 300, c.handle.y, 1e-3f);
    }
    input::touchUp(1, 440, 1280 - 380);
    tw.step();
    EXPECT_FALSE(j->held());
    EXPECT_EQ(j->direction(), Vec2(0));
}

TEST(Joystick, IgnoresATouchThatStartsOutsideItsArea) {
    lxtest::TestWorld tw;
    Joystick* j = makeJoystick(tw, {0, 0, 1, 0.5f}); // lower half only
    // Row 100 is 1180 pixels above the bottom, and the area ends at 640.
    input::touchDown(1, 300, 100);                   // near the top of the window
    tw.step();
    input::touchMove(1, 400, 100);
    tw.step();
    EXPECT_FALSE(j->held());
    EXPECT_EQ(j->direction(), Vec2(0));
}

TEST(Joystick, ArrowKeysAndWasdSteerWhenNoFingerDoes) {
    lxtest::TestWorld tw;
    Joystick* j = makeJoystick(tw);
    input::keyDown(Key::Right);
    // No step is needed here, since direction() takes the held keys into account when it is
    // called.
    EXPECT_EQ(j->direction(), Vec2(1, 0));
    input::keyDown(Key::W);
    // Right and up together are brought back to length 1, so a diagonal is no faster than a
    // straight line.
    EXPECT_NEAR(j->direction().x, 0.70710677f, 1e-6f);
    EXPECT_NEAR(j->direction().y, 0.70710677f, 1e-6f);
    input::keyDown(Key::A); // left cancels right
    EXPECT_EQ(j->direction(), Vec2(0, 1));
    input::touchDown(1, 300, 600); // a finger wins over the keys
    tw.step();
    // The finger rests on its own base, so the direction is zero although W is still held.
    EXPECT_EQ(j->direction(), Vec2(0));
    // Keys are set through free functions, not through this world, so they are released to leave
    // none held for a later test.
    input::keyUp(Key::Right);
    input::keyUp(Key::W);
    input::keyUp(Key::A);
}
