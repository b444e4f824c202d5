/*
 * Drives a 200 by 100 button with pointer events and stepped frames, and checks its click lock,
 * its squash and spring, and that pressing leaves its colours alone. The fixture counts clicks
 * through a listener. Scale is animated, so the tests advance time between an input and the scale
 * they expect.
 */
#include "tests/support/TestWorld.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Ui.h"
#include "presentation/OrvixButton.h"

#include <gtest/gtest.h>

using namespace lx;
using Orvix::Utils::UI::OrvixButton;

namespace {
constexpr float kDt = 1.0f / 140.0f;
const Vec2 kCentre(360, 640);

struct OrvixButtonTest : ::testing::Test {
    lxtest::TestWorld tw;
    OrvixButton* button = nullptr;
    Image* image = nullptr;
    int clicks = 0;
    OrvixButtonTest() {
        GameObject* canvas = tw.scene().createObject("Canvas");
        canvas->addComponent<Canvas>();
        GameObject* b = tw.scene().createObject("Next", &canvas->transform());
        b->addComponent<RectTransform>()->sizeDelta = Vec2(200, 100);
        image = b->addComponent<Image>();
        image->color = Color(0.2f, 0.6f, 1, 1);
        button = b->addComponent<OrvixButton>();
        button->addListener([this] { ++clicks; });
    }
    void tap() {
        ui::pointerDown(kCentre);
        ui::pointerUp(kCentre);
    }
};

TEST_F(OrvixButtonTest, ClicksWithinTheLockRunOnceAndLaterOnesRunAgain) {
    struct Case {
        // A second tap 0.1 s after the first falls within the lock and adds nothing; after 0.4 s
        // it counts, giving 2.
        double gap;
        int clicks;
    } cases[] = {{0.1, 1}, {0.4, 2}};
    for (auto& c : cases) {
        clicks = 0;
        tap();
        tw.advance(c.gap, kDt);
        tap();
        EXPECT_EQ(clicks, c.clicks) << c.gap;
        // Lets the lock set by this case run out, or it could swallow the next case's first tap.
        tw.advance(1.0, kDt);
    }
}

TEST_F(OrvixButtonTest, PressSquashesToNinetyPercentAndReleaseSpringsBackPastOne) {
    ui::pointerDown(kCentre);
    EXPECT_FALSE(button->pressed());
    // One frame more than 0.2 s, so the squash has ended before the scale is read.
    tw.advance(0.2 + kDt, kDt);
    EXPECT_NEAR(button->transform().localScale().x, 0.9f, 1e-4f);
    EXPECT_TRUE(button->pressed());        // the base's pressed state starts when the squash ends
    ui::pointerUp(kCentre + Vec2(300, 0)); // released outside: no click
    float peak = 0;
    // 40 frames cover about 0.29 s. The scale is sampled on each one because the overshoot is gone
    // by the time the spring settles at exactly 1.
    for (int i = 0; i < 40; ++i) {
        tw.step(1, kDt);
        peak = std::max(peak, button->transform().localScale().x);
    }
    EXPECT_GT(peak, 1.035f); // overshoot 4 from 0.9: about 1.038 (the standard 1.7 gives about 1.01)
    EXPECT_EQ(button->transform().localScale(), Vec3(1));
    EXPECT_FALSE(button->pressed());
    EXPECT_EQ(clicks, 0);
}

TEST_F(OrvixButtonTest, PressFeedbackIsPureScaling) {
    EXPECT_EQ(button->transition, ButtonTransition::None);
    ui::pointerDown(kCentre);
    tw.advance(0.3, kDt);
    EXPECT_EQ(button->tint(), Color::white());
    EXPECT_EQ(image->color, Color(0.2f, 0.6f, 1, 1));
    ui::pointerUp(kCentre);
    EXPECT_EQ(clicks, 1);
}

TEST_F(OrvixButtonTest, QuickTapEndsAtScaleOneEvenWhileTheSquashStillRuns) {
    tap();
    tw.advance(0.5, kDt);
    EXPECT_EQ(button->transform().localScale(), Vec3(1));
    EXPECT_FALSE(button->pressed());
}

} // namespace
